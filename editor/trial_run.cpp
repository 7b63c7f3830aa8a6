// SPDX-License-Identifier: MIT
#include "editor/trial_run.h"

#include "platform/base/safe_file.h"
#include "settings/demo_data.h"
#include "settings/settings_record.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace TrialRun {

QString settingsPath(const QString& configFolder)
{
    return QDir(configFolder).filePath(QStringLiteral("trial/905.in4"));
}

bool prepareSettings(const QString& settingsFile, const QString& demoFolder, const RoutePlace& place, QString* error)
{
    const QString folder = QFileInfo(settingsFile).absolutePath();
    // mkpath also succeeds when the folder is already there, so later runs pass through here
    // unchanged.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QDir::toNativeSeparators(folder) + QStringLiteral(": フォルダーを作れません。");
        return false;
    }
    if (!QFileInfo::exists(settingsFile) &&
        QFileInfo::exists(QDir(demoFolder).filePath(QString::fromUtf16(DemoData::kPresetName)))) {
        // Runs before the settings are read, so that what it puts into the file is picked up
        // below.
        const DemoData::Outcome demo = DemoData::prepare(demoFolder, settingsFile);
        if (!demo.ok && error)
            *error = demo.error; // the empty settings below still make a usable file
    }
    SettingsFile::Settings settings;
    QByteArray bytes;
    // If the read fails, the default settings stay and the write below still makes a file.
    if (SafeFile::readRegularFile(settingsFile, qint64(1) << 20, bytes)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        SettingsFile::read(buffer, settings);
    }
    // Made absolute because a relative path would depend on the working folder the simulator is
    // started in.
    settings.folder.FareDataDir = QDir::toNativeSeparators(QFileInfo(place.fareFolder).absoluteFilePath());
    settings.folder.TapeDataDir = QDir::toNativeSeparators(QFileInfo(place.tapeFolder).absoluteFilePath());
    // The return value decides: error may already hold the demo's message although this write
    // succeeds.
    return SafeFile::writeFile(settingsFile, SettingsFile::serialize(settings), error);
}

QString simulatorPath(const QString& editorFolder)
{
    const QDir dir(editorFolder);
    // The first match wins, and it has to be an executable file, so a folder named 905 is passed
    // over.
    for (const QString& candidate : {dir.filePath(QStringLiteral("905")), dir.filePath(QStringLiteral("../app/905"))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("905"));
}

} // namespace TrialRun
