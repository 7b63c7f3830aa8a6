// SPDX-License-Identifier: MIT
#include "platform/base/data_path.h"

#include <QDir>
#include <QFileInfo>

namespace DataPath {

// Builds data file paths by joining texts; resolve() tries the exact name first and lists the
// folder only when that file does not exist.
QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + QDir::separator();
}

QString resolve(const QString& folder, const QString& fileName)
{
    QString exact = withSeparator(folder) + fileName;
    if (QFileInfo::exists(exact))
        return exact;
    // withSeparator() leaves an empty folder empty, so the listing needs "." to search the same
    // current directory.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return withSeparator(folder) + entry;
    }
    return exact;
}

} // namespace DataPath
