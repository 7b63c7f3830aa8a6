// SPDX-License-Identifier: MIT
// Display model 905: the fare display and the driver's control panel.
#include "core/app_windows.h"
#include "platform/media.h"
#include "platform/display_language.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    DisplayLanguage::installJapanese(app);
    // The program ends through the panel's close sequence only.
    QApplication::setQuitOnLastWindowClosed(false);
    Media media;
    AppWindows windows(media);
    windows.start();
    return QApplication::exec();
}
