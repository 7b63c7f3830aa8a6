// SPDX-License-Identifier: MIT
#include "editor/editor_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace EditorSettings {
namespace {

// A static inside a function is built at first use, so the path can be set and read regardless of
// the order in which other statics are built.
QString& overridePath()
{
    static QString path;
    return path;
}

const QString kRecentKey = QStringLiteral("recent/folders");

} // namespace

QString path()
{
    // Setting an empty override brings back the normal location.
    if (!overridePath().isEmpty())
        return overridePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("editor.ini"));
}

void setPathForTests(const QString& file)
{
    overridePath() = file;
}

QStringList recentFolders()
{
    // The settings are opened anew on each call, so a changed path() takes effect at once.
    const QSettings settings(path(), QSettings::IniFormat);
    QStringList out;
    for (const QString& f : settings.value(kRecentKey).toStringList()) {
        // Only the returned list is filtered. A folder that is missing for now stays in the file
        // and shows up again when it is back.
        if (QFileInfo(f).isDir() && !out.contains(f))
            out << f;
    }
    return out.mid(0, kRecentCount);
}

void addRecentFolder(const QString& folder)
{
    // The absolute, cleaned path makes "a/../b" and "b" one entry. Symbolic links are not
    // resolved, so a link and its target remain two.
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QSettings settings(path(), QSettings::IniFormat);
    QStringList list = settings.value(kRecentKey).toStringList();
    // Removing before prepending moves a known folder to the front instead of listing it twice.
    list.removeAll(absolute);
    list.prepend(absolute);
    settings.setValue(kRecentKey, list.mid(0, kRecentCount));
}

namespace {

// Reading and writing both build the key here and must keep doing so, or stored choices are no
// longer found. "/a" becomes "tape/2f61".
QString folderKey(const QString& fareFolder)
{
    // Keys of an ini file cannot hold every character of a path: the path goes in hexadecimal.
    return QStringLiteral("tape/") +
           QString::fromLatin1(QDir::cleanPath(QFileInfo(fareFolder).absoluteFilePath()).toUtf8().toHex());
}

} // namespace

QString tapeFolderFor(const QString& fareFolder)
{
    const QSettings settings(path(), QSettings::IniFormat);
    const QString folder = settings.value(folderKey(fareFolder)).toString();
    // A stored folder that has since disappeared gives the same empty result as no entry.
    return QFileInfo(folder).isDir() ? folder : QString();
}

void setTapeFolderFor(const QString& fareFolder, const QString& tapeFolder)
{
    QSettings settings(path(), QSettings::IniFormat);
    settings.setValue(folderKey(fareFolder), QDir::cleanPath(QFileInfo(tapeFolder).absoluteFilePath()));
}

} // namespace EditorSettings
