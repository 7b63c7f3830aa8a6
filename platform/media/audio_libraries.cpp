// SPDX-License-Identifier: MIT
#include "platform/media/audio_libraries.h"

#include "platform/media/audio_log.h"

#include <QString>

#include <dlfcn.h>

namespace AudioLibraries {

Library::Library(const char* soname, std::span<const char* const> names)
{
    // dlerror() is the calling thread's own, so two libraries opening at once do not mix theirs.
    dlerror();
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    QByteArray missing;
    if (handle == nullptr) {
        const char* why = dlerror();
        missing = why != nullptr ? QByteArray(why) : QByteArray(soname);
    } else {
        std::vector<void*> functions;
        functions.reserve(names.size());
        for (const char* name : names) {
            void* function = dlsym(handle, name);
            if (function == nullptr) {
                const char* why = dlerror();
                missing = why != nullptr ? QByteArray(why) : QByteArray(soname) + ": " + name;
                break;
            }
            functions.push_back(function);
        }
        if (missing.isEmpty())
            m_functions = std::move(functions);
        // A library without one of the functions is of no use; it is not closed all the same, as
        // its initialisers may have registered what a later call of the process would run.
    }
    if (missing.isEmpty())
        return;
    m_error = QString::fromLocal8Bit(missing).toUtf8();
    qCWarning(lcAudio).noquote() << QStringLiteral("音声ライブラリ %1 を読み込めません。音は鳴りません（%2）")
                                        .arg(QString::fromUtf8(soname), QString::fromUtf8(m_error));
}

} // namespace AudioLibraries
