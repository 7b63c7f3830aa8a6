// SPDX-License-Identifier: MIT
// Compiled as a file of the controls layer by the layering test, which expects it not to compile:
// controls links the platform layer only, so the core's headers are not on its path.
#include "core/fare_table.h"
