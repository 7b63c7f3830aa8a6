// SPDX-License-Identifier: MIT
// Work that waits until a window has been painted once, so that slow set-up (the audio device)
// comes after the user sees the window, not before.
#pragma once

#include <functional>

class QWidget;

/// Runs `work` once, from the event loop, after `window`'s first paint has been done.
void afterFirstPaint(QWidget& window, std::function<void()> work);
