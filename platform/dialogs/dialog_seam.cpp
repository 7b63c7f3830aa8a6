// SPDX-License-Identifier: MIT
#include "platform/dialogs/dialog_seam.h"

#include <vector>

namespace DialogSeam {
namespace {

// Keeps the registered resets in a list built on first use, needing no set-up, and runs them in
// the order added.
std::vector<std::function<void()>>& resets()
{
    static std::vector<std::function<void()>> all;
    return all;
}

} // namespace

void addReset(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
}

void resetAll()
{
    for (const std::function<void()>& reset : resets())
        reset();
}

} // namespace DialogSeam
