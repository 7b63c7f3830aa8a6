// SPDX-License-Identifier: MIT
// make_demo_settings DEMO-FOLDER OUTPUT [--keep-existing]: writes the demo's settings file.
// With --keep-existing a file already at OUTPUT is left alone: beside the program it is the user's.
#include "platform/base/safe_file.h"
#include "platform/base/text.h"
#include "settings/settings_record.h"
#include "tools/make_demo_settings/demo_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "make_demo_settings: %s\n", text.toLocal8Bit().constData());
    return 1;
}

/// Every text of the preset must survive code page 932, or the program would look for a
/// different path than the build made.
QString unencodable(const SettingsFile::Settings& s)
{
    const QStringList texts{s.folder.FareDataDir, s.sound.KeitouSound,  s.sound.ResetSound,  s.sound.StepSound,
                            s.sound.StepSound1,   s.sound.StepSound2,   s.sound.StepSound3,  s.sound.PreSound,
                            s.sound.PreSound1,    s.sound.PreSound2,    s.sound.PreSound3,   s.seiriken.PlgFile,
                            s.panel.OffPanelFile, s.panel.On1PanelFile, s.panel.On2PanelFile};
    for (const QString& text : texts)
        if (!Sjis::canEncode(text))
            return text;
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool keepExisting = args.removeAll(QStringLiteral("--keep-existing")) > 0;
    if (args.size() != 2)
        return fail(QStringLiteral("usage: make_demo_settings DEMO-FOLDER OUTPUT [--keep-existing]"));

    const QString output = args.at(1);
    if (keepExisting && QFileInfo::exists(output))
        return 0;

    const SettingsFile::Settings settings = DemoSettings::preset(QDir(args.at(0)).absolutePath());
    if (const QString bad = unencodable(settings); !bad.isEmpty())
        return fail(QStringLiteral("the path %1 has characters that code page 932 cannot hold").arg(bad));

    QString error;
    if (!SafeFile::writeFile(output, SettingsFile::serialize(settings), &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(output, error));
    return 0;
}
