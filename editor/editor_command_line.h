// SPDX-License-Identifier: MIT
// The editor's command line: `905-editor [FOLDER | FILE.hy3]`, --help, --version.
#pragma once

#include <QString>
#include <QStringList>

namespace EditorCommandLine {

enum class Action
{
    Run,
    Help,
    Version,
    Error,
};

struct Request
{
    Action action = Action::Run;
    QString path;    ///< a folder or a route file; empty for the start page
    QString message; ///< for Action::Error, in Japanese
};

/// Reads the arguments, the program's name first.
Request parse(const QStringList& arguments);

QString helpText(const QString& programName);

} // namespace EditorCommandLine
