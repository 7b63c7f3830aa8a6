// SPDX-License-Identifier: MIT
// Display model 905: the fare display and the driver's control panel.
#include "core/app_windows.h"
#include "core/deferred_media.h"
#include "core/first_paint.h"
#include "platform/display_language.h"
#include "platform/media.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    DisplayLanguage::installJapanese(app);
    // The program ends through the panel's close sequence only.
    QApplication::setQuitOnLastWindowClosed(false);
    // The audio device is opened once the panel has been painted: connecting to the sound server, or
    // trying one driver after another where there is none, takes up to a tenth of a second.
    DeferredMedia media([] { return std::make_unique<Media>(); });
    int code = 0;
    {
        AppWindows windows(media);
        afterFirstPaint(windows.ctl(), [&media] { media.realize(); });
        windows.start();
        code = QApplication::exec();
    }
    // The close sequence has stopped the sound, ended the speech process and written the settings,
    // and the windows are gone. Closing the audio device and freeing the synthesiser's sound font
    // waits on the audio thread for nothing the system does not do at once when the process ends.
    std::fflush(nullptr);
    std::_Exit(code);
}
