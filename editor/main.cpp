// SPDX-License-Identifier: MIT
// The route editor 905-editor: a route's fares, stops, announcements and readings in one window.
#include "editor/editor_command_line.h"
#include "editor/route_window.h"
#include "platform/base/command_line.h"
#include "platform/base/display_language.h"
#include "platform/base/window_system.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

namespace {

using CommandLine::print;

QString programName(const QStringList& arguments)
{
    return CommandLine::programName(arguments, QStringLiteral("905-editor"));
}

int answer(const EditorCommandLine::Request& request, const QStringList& arguments)
{
    switch (request.action) {
    case EditorCommandLine::Action::Help:
        print(stdout, EditorCommandLine::helpText(programName(arguments)));
        return 0;
    case EditorCommandLine::Action::Version:
        print(stdout, CommandLine::versionText(programName(arguments), QStringLiteral(KARIO_VERSION)));
        return 0;
    case EditorCommandLine::Action::Error:
        print(stderr, CommandLine::errorText(programName(arguments), request.message));
        return 2;
    case EditorCommandLine::Action::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    // --help, --version and mistakes are answered before a display is opened, as 905 does; Qt's own
    // options (-platform, -display, …) are left to Qt.
    if (const EditorCommandLine::Request early = EditorCommandLine::parse(CommandLine::withoutToolkitOptions(raw));
        early.action != EditorCommandLine::Action::Run)
        return answer(early, raw);

    QCoreApplication::setApplicationName(QStringLiteral("905-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KARIO_VERSION));
    WindowSystem::applyToEnvironment();
    QApplication app(argc, argv);
    DisplayLanguage::installJapanese(app);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("運賃データエディタ"));
    QGuiApplication::setDesktopFileName(QStringLiteral(KARIO_APP_ID ".Editor"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KARIO_APP_ID)));
    const QStringList arguments = QCoreApplication::arguments();
    const EditorCommandLine::Request request = EditorCommandLine::parse(arguments);
    if (const int code = answer(request, arguments); code >= 0)
        return code;

    RouteWindow window;
    // The route is opened before the window is shown, so its first paint is the route's grid.
    if (!request.path.isEmpty()) {
        const QFileInfo target(request.path);
        const bool opened =
            target.isDir() ? window.openFolder(target.absoluteFilePath()) : window.openFile(target.absoluteFilePath());
        if (!opened)
            window.showStart();
    } else {
        window.showStart();
    }
    window.show();
    return QApplication::exec();
}
