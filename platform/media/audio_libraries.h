// SPDX-License-Identifier: MIT
// The sound libraries (SDL2, libsndfile, FluidSynth, libebur128) are opened on their first call,
// not by the dynamic linker at start: with them come some forty more (sound servers, codecs,
// GLib), which the program would otherwise load and relocate before its first window, and which
// every later symbol lookup (Qt's plug-ins) would search, though nothing needs them until the audio
// device opens after the first paint. Each library has a shim (audio_library_*.cpp) that defines
// the functions the code calls, declared by the library's own header, and forwards them to the
// library's own, resolved here; the code calls the libraries' C functions as it would when linked.
// Where a library or one of its functions is missing, the shim returns the library's own failure
// values, so the program goes on silent, as without an audio device or a sound font.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace AudioLibraries {

/// One shared library opened by its SONAME with all the functions asked for, or none of them.
class Library
{
public:
    /// Opens `soname` (RTLD_NOW | RTLD_LOCAL: it sees its own dependencies, and nothing else sees
    /// it) and resolves every one of `names`. When the library or any name is missing, nothing is
    /// resolved and the reason is logged (kario.audio, a warning) and kept for error(). The
    /// library stays loaded for the program's life.
    Library(const char* soname, std::span<const char* const> names);

    bool isLoaded() const { return !m_functions.empty(); }

    /// The function names[index] as the type the library declares it with; only when loaded.
    template <typename Function> Function function(std::size_t index) const
    {
        return reinterpret_cast<Function>(m_functions.at(index));
    }

    /// Why the library is not loaded, as the dynamic linker says it (naming the library); empty
    /// when it is.
    const QByteArray& error() const { return m_error; }

private:
    std::vector<void*> m_functions;
    QByteArray m_error;
};

/// A library's functions as the shim's table of typed pointers (Table::resolve fills one from a
/// loaded library), or nothing where the library could not be loaded.
template <typename Table> struct Loaded
{
    Loaded(const char* soname, std::span<const char* const> names) : library(soname, names)
    {
        if (library.isLoaded())
            functions = Table::resolve(library);
    }

    Library library;
    std::optional<Table> functions;
};

/// The library of Table, opened on the first call from whichever thread makes it (the others wait
/// for it), and never destroyed: a library's thread may still call in while the program exits.
template <typename Table> const Loaded<Table>& load(const char* soname, std::span<const char* const> names)
{
    static const Loaded<Table>& loaded = *new Loaded<Table>(soname, names);
    return loaded;
}

} // namespace AudioLibraries

// A shim lists its library's functions once, as LIST(F) calling F(name) for each; these make from
// that list the table's members (typed from the library's header), the names, and the resolving.
// The name is the member's name as well: it cannot be put in parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KARIO_AUDIO_MEMBER(name) decltype(&::name) name = nullptr;
#define KARIO_AUDIO_NAME(name) #name,
#define KARIO_AUDIO_RESOLVE(name) table.name = library.function<decltype(&::name)>(index++);

/// Declares `struct Table` for LIST, with `static Table resolve(const AudioLibraries::Library&)`.
#define KARIO_AUDIO_TABLE(LIST)                                                                                        \
    struct Table                                                                                                       \
    {                                                                                                                  \
        LIST(KARIO_AUDIO_MEMBER)                                                                                       \
        static Table resolve(const AudioLibraries::Library& library)                                                   \
        {                                                                                                              \
            Table table;                                                                                               \
            std::size_t index = 0;                                                                                     \
            LIST(KARIO_AUDIO_RESOLVE)                                                                                  \
            return table;                                                                                              \
        }                                                                                                              \
    };                                                                                                                 \
    constexpr const char* kNames[] = {LIST(KARIO_AUDIO_NAME)}
