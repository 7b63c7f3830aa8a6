// SPDX-License-Identifier: MIT
// The sound output's messages: the log category "kario.audio", and ALSA's own messages routed into
// it. ALSA prints to standard error whenever a driver probes a machine without a sound card; here
// those lines are debug messages (QT_LOGGING_RULES="kario.audio.debug=true" shows them).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAudio)

namespace AudioLog {

/// Routes ALSA's messages into lcAudio at debug level, where the ALSA library is installed. Once;
/// later calls do nothing. Must come before ALSA is first used.
void routeAlsaMessages();

/// Notes once that no audio device could be opened, and why.
void noteNoDevice(const QString& reason);

} // namespace AudioLog
