// SPDX-License-Identifier: MIT
// The view file. QSettings reads and writes files by their names only, so the bytes go through our
// own safe reader and writer and QSettings works on a private temporary copy of them.
#include "settings/view_settings.h"

#include "platform/base/safe_file.h"
#include "platform/base/temp_folders.h"

#include <QDir>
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
    if (!dir.isValid() || !SafeFile::writeFile(copyName(dir), ini))
        return choice;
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
    const QTemporaryDir dir(TempFolders::pattern(TempFolders::kViewCopy));
    if (!dir.isValid())
        return {};
    {
        QSettings settings(copyName(dir), QSettings::IniFormat);
        settings.setValue(kScaleKey, choice.scale);
        settings.setValue(kFullScreenKey, choice.fullScreen);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return {};
    }
    QByteArray bytes;
    if (!SafeFile::readRegularFile(copyName(dir), kMaxBytes, bytes))
        return {};
    return bytes;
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
    return SafeFile::writeFile(path, bytes, error);
}

} // namespace ViewSettings
