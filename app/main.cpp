// SPDX-License-Identifier: MIT
// Display model 905: the fare display and the driver's control panel.
#include "core/app_windows.h"
#include "core/deferred_media.h"
#include "core/first_paint.h"
#include "platform/base/command_line.h"
#include "platform/base/display_language.h"
#include "platform/base/memory_trim.h"
#include "platform/base/temp_folders.h"
#include "platform/base/window_system.h"
#include "platform/dialogs/message_box.h"
#include "platform/media/media.h"
#include "settings/demo_data.h"
#include "settings/ini_io.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

// In a sanitizer build the program looks for leaks itself before it ends (see the end of main).
#if defined(__SANITIZE_ADDRESS__)
#define KARIO_LEAK_CHECK
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KARIO_LEAK_CHECK
#endif
#endif
#ifdef KARIO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using CommandLine::print;

/// The windows after a complete close sequence, still reachable for the sanitizer's leak check.
AppWindows* volatile g_leftToTheSystem = nullptr; // volatile: a store no code reads is kept

QString programName(const QStringList& arguments)
{
    return CommandLine::programName(arguments, QStringLiteral("905"));
}

/// Answers --help and --version; -1 when the request starts the program.
int answer(const CommandLine::Request& request, const QStringList& arguments)
{
    switch (request.action) {
    case CommandLine::Action::Help:
        print(stdout, CommandLine::helpText(programName(arguments)));
        return 0;
    case CommandLine::Action::Version:
        print(stdout, CommandLine::versionText(programName(arguments), QStringLiteral(KARIO_VERSION)));
        return 0;
    case CommandLine::Action::Error:
        print(stderr, CommandLine::errorText(programName(arguments), request.message));
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    // --help, --version and every mistake on the command line are answered before a display is
    // opened: without one, Qt would end the program before it could say what was wrong. Qt's own
    // options (-platform, -display, …) are left to Qt.
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const QStringList ours = CommandLine::withoutToolkitOptions(raw);
    if (const CommandLine::Request early = CommandLine::parse(ours); early.action != CommandLine::Action::Run)
        return answer(early, raw);
    // No window system to open and none asked for on the command line (-platform): said in our words.
    const bool platformAsked = raw.size() != ours.size() && (raw.contains(QStringLiteral("-platform")) ||
                                                             raw.contains(QStringLiteral("--platform")));
    if (!platformAsked &&
        !WindowSystem::hasDisplay(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"))) {
        print(stderr, programName(raw) +
                          QStringLiteral(": 画面がありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）\n"));
        return 1;
    }

    // The name and version the program reports (the sound server, the desktop). No organisation: it
    // would move the configuration folder away from ~/.config/905/ and lose the settings file and the
    // voice settings kept there.
    QCoreApplication::setApplicationName(QStringLiteral("905"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KARIO_VERSION));
    WindowSystem::applyToEnvironment();
    QApplication app(argc, argv);
    DisplayLanguage::installJapanese(app);
    // The desktop entry's name: Wayland compositors and task bars find the menu entry and its icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(KARIO_APP_ID));
    const QStringList arguments = QCoreApplication::arguments();
    const CommandLine::Request request = CommandLine::parse(arguments);
    if (const int code = answer(request, arguments); code >= 0)
        return code;
    if (request.demo) {
        const QString settings = DemoData::settingsPath(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), mdlIniIoEx::fileName());
        const DemoData::Outcome demo =
            DemoData::prepare(DemoData::folderBeside(QCoreApplication::applicationDirPath()), settings);
        if (!demo.ok) {
            print(stderr, programName(arguments) + QStringLiteral(": ") + demo.error + QLatin1Char('\n'));
            MsgBox::plain(nullptr, demo.error);
            return 1;
        }
        mdlIniIoEx::setPathOverride(settings);
    } else if (!request.settingsFile.isEmpty()) {
        mdlIniIoEx::setPathOverride(request.settingsFile);
    }

    // The program ends through the panel's close sequence only.
    QApplication::setQuitOnLastWindowClosed(false);
    // The audio device is opened once the panel has been painted: connecting to the sound server, or
    // trying one driver after another where there is none, takes up to a tenth of a second.
    DeferredMedia media([] { return std::make_unique<Media>(); });
    auto* windows = new AppWindows(media);
    // The speech engine and its caption first (quick), the icon, then the audio device.
    afterFirstPaint(windows->ctl(), [&media, windows] {
        windows->completeStartup();
        // The icon theme's folders are searched in a few milliseconds that the first paint need
        // not wait for; the shown windows take the icon when it is set.
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KARIO_APP_ID)));
        media.realize();
        // What an earlier run that was killed left in the temporary folder: only folders of ended
        // processes go, so this run's own are safe whenever it runs, and reading a full temporary
        // folder need not hold up the first paint.
        TempFolders::removeStaleOfOurs();
        MemoryTrim::soon();
    });
    windows->start();
    const int code = QApplication::exec();
    // The close sequence has stopped the sound, ended the speech process and written the settings,
    // and the windows are hidden. What is left (the windows, closing the audio device, freeing the
    // synthesiser's sound font) the system frees at once when the process ends; taking hundreds of
    // widgets apart one by one would only keep the process a few milliseconds longer. An end
    // that did not go through that sequence takes the windows apart as usual.
    if (windows->hasEnded())
        g_leftToTheSystem = windows;
    else
        delete windows;
    std::fflush(nullptr);
#ifdef KARIO_LEAK_CHECK
    // _Exit skips the sanitizer's own check at exit; the program's leaks are looked for here, with
    // what is left to the system still held.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}
