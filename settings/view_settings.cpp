// SPDX-License-Identifier: MIT
// The view file. QSettings reads files by their names only, so the bytes go through our own safe
// reader and QSettings parses a private temporary copy of them. The two lines are written without
// it: QSettings would lock and sync a temporary file of its own twice at every end of the program.
#include "settings/view_settings.h"

#include "platform/base/safe_file.h"
#include "platform/base/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace ViewSettings {
namespace {

constexpr qint64 kMaxBytes = qint64{64} * 1024;
constexpr int kMaxScale = 4;

const QString kScaleKey = QStringLiteral("view/scale");
const QString kFullScreenKey = QStringLiteral("view/fullScreen");

QString copyName(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("view.ini"));
}

} // namespace

QString pathBeside(const QString& settingsFile)
{
    const QFileInfo info(settingsFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-view.ini"));
}

Choice parse(const QByteArray& ini)
{
    Choice choice;
    const QTemporaryDir dir(TempFolders::pattern(TempFolders::kViewCopy));
    if (!dir.isValid())
        return choice;
    // A copy that lives for this parse only: it needs no sync to the disk, as the real file does.
    QFile copy(copyName(dir));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(ini) != ini.size() || !copy.flush())
        return choice;
    copy.close();
    const QSettings settings(copyName(dir), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return choice;

    bool ok = false;
    const int scale = settings.value(kScaleKey).toInt(&ok);
    if (ok && scale >= 1 && scale <= kMaxScale)
        choice.scale = scale;
    const QString full = settings.value(kFullScreenKey).toString().trimmed();
    if (full.compare(u"true", Qt::CaseInsensitive) == 0)
        choice.fullScreen = true;
    return choice;
}

QByteArray format(const Choice& choice)
{
    // QSettings' own text for the group: its keys in the order of their names, one a line.
    return QByteArrayLiteral("[view]\nfullScreen=") + (choice.fullScreen ? "true" : "false") +
           QByteArrayLiteral("\nscale=") + QByteArray::number(choice.scale) + '\n';
}

Choice read(const QString& path)
{
    QByteArray bytes;
    if (path.isEmpty() || !QFileInfo::exists(path) || !SafeFile::readRegularFile(path, kMaxBytes, bytes))
        return {};
    return parse(bytes);
}

bool write(const QString& path, const Choice& choice, QString* error)
{
    const QByteArray bytes = format(choice);
    if (bytes.isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("表示の設定を書き出せません");
        return false;
    }
    // Most ends keep the choice the start read: the file holding these bytes already is left as it
    // is, which spares the end a sync of the disk.
    QByteArray old;
    if (QFileInfo(path).isFile() && SafeFile::readRegularFile(path, kMaxBytes, old) && old == bytes)
        return true;
    return SafeFile::writeFile(path, bytes, error);
}

} // namespace ViewSettings
