// SPDX-License-Identifier: MIT
// Which of Qt's window-system plug-ins the program asks for. The windows' places are part of the
// settings, and a Wayland window cannot place itself, so on a Wayland desktop that also serves X
// (XWayland) the program runs on xcb. Only a QT_QPA_PLATFORM set by the user overrides that.
#pragma once

#include <QByteArray>

namespace WindowSystem {

/// The plug-in for a start in this environment: "xcb" when Wayland and an X display are both there,
/// "wayland" when Wayland alone is, empty (Qt's own choice) when QT_QPA_PLATFORM is set or there is
/// no Wayland display.
QByteArray choosePlatform(const QByteArray& qtQpaPlatform, const QByteArray& waylandDisplay, const QByteArray& display);

/// False when nothing names a window system to open: no QT_QPA_PLATFORM, no Wayland display and no
/// X display. Qt would end the program without a word of ours then.
bool hasDisplay(const QByteArray& qtQpaPlatform, const QByteArray& waylandDisplay, const QByteArray& display);

/// Sets QT_QPA_PLATFORM from choosePlatform() of the process's environment. Call it before the
/// application object exists.
void applyToEnvironment();

} // namespace WindowSystem
