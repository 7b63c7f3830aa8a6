// SPDX-License-Identifier: MIT
// Giving memory freed after a burst of work back to the system. The C library keeps what a
// burst (reading a route, making a voice, starting up) freed in its own lists, most of it in the
// middle of the heap where its automatic trimming never reaches, so an idle program would hold
// megabytes it no longer uses.
#pragma once

namespace MemoryTrim {

/// Asks for the freed memory to go back to the system once the program has been without such
/// requests for a moment (kQuietMs), on the calling thread's event loop. Requests in a row are
/// served once; nothing happens where the C library has no such call.
void soon();

/// The quiet after the last request before the memory goes back.
inline constexpr int kQuietMs = 300;

/// Gives the freed memory back now; true where the C library released anything.
bool now();

} // namespace MemoryTrim
