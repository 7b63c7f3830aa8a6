// SPDX-License-Identifier: MIT
#include "platform/media/audio_log.h"

#include <QByteArray>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

// Info and above by default: the debug messages only when asked for.
Q_LOGGING_CATEGORY(lcAudio, "kario.audio", QtInfoMsg)

namespace {

// ALSA's handler type (alsa/error.h), declared here so the build needs no ALSA headers: the program
// runs without ALSA as well, and SDL loads it only where it is there.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(AlsaErrorHandler);

void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qCDebug(lcAudio, "ALSA %s:%d (%s) %s%s%s", file != nullptr ? file : "?", line, function != nullptr ? function : "?",
            text, err != 0 ? ": " : "", err != 0 ? std::strerror(err < 0 ? -err : err) : "");
}

} // namespace

namespace AudioLog {

void routeAlsaMessages()
{
    static const bool routed = [] {
        // The library stays loaded for the program's life: SDL's own loading of it finds this one,
        // handler and all.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr)
            return false;
        const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set != nullptr && set(&alsaMessage) == 0;
    }();
    Q_UNUSED(routed);
}

void noteNoDevice(const QString& reason)
{
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    qCInfo(lcAudio).noquote() << QStringLiteral("音声の出力装置を開けません。音は鳴りません") +
                                     (reason.isEmpty() ? QString()
                                                       : QStringLiteral("（") + reason + QStringLiteral("）"));
}

} // namespace AudioLog
