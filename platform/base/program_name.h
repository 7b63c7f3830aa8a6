// SPDX-License-Identifier: MIT
// The program's name: the executable's file name without its extension, which is the display
// model. The main window's caption, the sound aliases and the settings file's name come from it.
#pragma once

#include <QString>

/// "905" for the usual executable; the same before the application object exists.
QString programName();
