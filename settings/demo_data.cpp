// SPDX-License-Identifier: MIT
#include "settings/demo_data.h"

#include "platform/base/safe_file.h"
#include "platform/base/text.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace DemoData {
namespace {

// A settings file holds at most 17 texts of 65535 bytes each; anything larger is not one.
constexpr qint64 kMaxSettingsBytes = qint64(2) * 1024 * 1024;
// A larger record is refused by readRegularFile, so recordedFolder() answers empty and prepare()
// starts from the preset.
constexpr qint64 kMaxFolderRecordBytes = qint64(64) * 1024;

/// Every path text of the file, in file order.
std::array<QString*, 16> pathTexts(SettingsFile::Settings& s)
{
    // The pointers lead into `s` itself, so repoint() edits the settings in place; they hold only
    // as long as `s` lives.
    return {&s.folder.FareDataDir, &s.folder.TapeDataDir, &s.panel.OffPanelFile, &s.panel.On1PanelFile,
            &s.panel.On2PanelFile, &s.sound.KeitouSound,  &s.sound.ResetSound,   &s.sound.StepSound,
            &s.sound.StepSound1,   &s.sound.StepSound2,   &s.sound.StepSound3,   &s.sound.PreSound,
            &s.sound.PreSound1,    &s.sound.PreSound2,    &s.sound.PreSound3,    &s.seiriken.PlgFile};
}

QString withoutTrailingSeparator(QString folder)
{
    // "/demo//" becomes "/demo", while a lone "/" stays, being the root folder.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

/// A whole, undamaged settings file; anything else is not taken.
bool readSettings(const QString& path, SettingsFile::Settings& settings)
{
    QByteArray bytes;
    if (!SafeFile::readRegularFile(path, kMaxSettingsBytes, bytes))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Read into a local first: a refused file leaves the caller's `settings` as they were.
    SettingsFile::Settings read;
    const SettingsFile::ReadResult result = SettingsFile::read(buffer, read);
    if (!result.complete() || !result.issues.isEmpty())
        return false;
    settings = read;
    return true;
}

/// The demo folder the settings file was last pointed at; empty when unknown.
QString recordedFolder(const QString& recordPath)
{
    QByteArray bytes;
    if (!SafeFile::readRegularFile(recordPath, kMaxFolderRecordBytes, bytes))
        return {};
    // Trimming drops the newline prepare() writes after the path, which would otherwise spoil the
    // comparison with the current folder.
    return QString::fromUtf8(bytes).trimmed();
}

Outcome failed(const QString& error)
{
    return {false, error};
}

} // namespace

QString folderBeside(const QString& executableFolder)
{
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/905/demo"));
}

QString settingsPath(const QString& configFolder, const QString& fileName)
{
    return QDir::cleanPath(configFolder + QStringLiteral("/demo/") + fileName);
}

void repoint(SettingsFile::Settings& settings, const QString& from, const QString& to)
{
    // Both are copies taken before the loop: `from` may refer to FareDataDir of these same
    // settings, which the loop rewrites.
    const QString oldFolder = withoutTrailingSeparator(from);
    const QString newFolder = withoutTrailingSeparator(to);
    // An empty prefix would match every path that starts with '/'.
    if (oldFolder.isEmpty())
        return;
    const auto inside = [&oldFolder](const QString& text) {
        // Equality goes first, so a longer text is sure to have a character at that index. The '/'
        // test keeps a sibling out: "/a/demo" covers "/a/demo/x" but not "/a/demo2/x".
        return text == oldFolder || (text.startsWith(oldFolder) && text.at(oldFolder.size()) == QLatin1Char('/'));
    };
    for (QString* text : pathTexts(settings))
        if (inside(*text))
            *text = newFolder + text->mid(oldFolder.size());
}

Outcome prepare(const QString& demoFolder, const QString& settingsFile)
{
    const QFileInfo folderInfo(demoFolder);
    // Links are resolved, so one folder reached by two routes compares equal to its record; a
    // folder that does not exist gives an empty path.
    const QString folder = folderInfo.canonicalFilePath();
    if (folder.isEmpty() || !folderInfo.isDir())
        return failed(QStringLiteral("デモのデータが見つかりません: ") + QDir::toNativeSeparators(demoFolder));
    // The settings file stores its paths in code page 932; a folder it cannot hold would be lost.
    if (!Sjis::canEncode(folder))
        return failed(QStringLiteral("デモのデータのフォルダ名に、設定ファイルに書けない文字があります: ") +
                      QDir::toNativeSeparators(folder));

    const QString recordPath = QFileInfo(settingsFile).dir().filePath(QString::fromUtf16(kFolderRecordName));
    const QString recorded = recordedFolder(recordPath);
    const bool haveFile = QFileInfo::exists(settingsFile);
    if (haveFile && recorded == folder)
        return {true, {}};

    SettingsFile::Settings settings;
    // Keeping the user's file takes the recorded folder too: without it the prefix to replace is
    // unknown.
    if (!(haveFile && !recorded.isEmpty() && readSettings(settingsFile, settings))) {
        const QString preset = QDir(folder).filePath(QString::fromUtf16(kPresetName));
        if (!readSettings(preset, settings))
            return failed(QStringLiteral("デモの設定を読めません: ") + QDir::toNativeSeparators(preset));
        // The preset names the folder it was made for in its fare-data folder.
        repoint(settings, settings.folder.FareDataDir, folder);
    } else {
        // Paths the user set outside the recorded folder do not match and stay.
        repoint(settings, recorded, folder);
    }

    // Stays empty when mkpath fails, and the message then carries no bracketed reason.
    QString error;
    // The record goes last: if writing the settings fails, it still names the old folder, and the
    // next start tries again.
    if (!QDir().mkpath(QFileInfo(settingsFile).absolutePath()) ||
        !SafeFile::writeFile(settingsFile, SettingsFile::serialize(settings), &error) ||
        !SafeFile::writeFile(recordPath, folder.toUtf8() + '\n', &error))
        return failed(QStringLiteral("デモの設定ファイルを書けません: ") + QDir::toNativeSeparators(settingsFile) +
                      (error.isEmpty() ? QString() : QStringLiteral("（") + error + QStringLiteral("）")));
    return {true, {}};
}

} // namespace DemoData
