// SPDX-License-Identifier: MIT
// Paths of the data files named by the options' folder texts.
#pragma once

#include <QString>

namespace DataPath {

/// The folder text with a separator appended, unless it is empty or already ends in "/" or "\".
/// An empty folder thus names files relative to the current directory.
QString withSeparator(const QString& folder);

/// The path of a data file: `folder` (as withSeparator gives it) + `fileName`. When no file of that
/// exact name exists, the folder is searched for one whose name differs only in letter case
/// (12.HY3 for 12.hy3); the exact path is returned when neither exists.
QString resolve(const QString& folder, const QString& fileName);

} // namespace DataPath
