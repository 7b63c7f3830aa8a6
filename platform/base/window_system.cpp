// SPDX-License-Identifier: MIT
#include "platform/base/window_system.h"

#include <QtGlobal>

namespace WindowSystem {

QByteArray choosePlatform(const QByteArray& qtQpaPlatform, const QByteArray& waylandDisplay, const QByteArray& display)
{
    if (!qtQpaPlatform.isEmpty() || waylandDisplay.isEmpty())
        return {};
    // On Wayland alone the compositor places the windows; the stored places are then not used.
    return display.isEmpty() ? QByteArrayLiteral("wayland") : QByteArrayLiteral("xcb");
}

bool hasDisplay(const QByteArray& qtQpaPlatform, const QByteArray& waylandDisplay, const QByteArray& display)
{
    return !qtQpaPlatform.isEmpty() || !waylandDisplay.isEmpty() || !display.isEmpty();
}

void applyToEnvironment()
{
    const QByteArray platform =
        choosePlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace WindowSystem
