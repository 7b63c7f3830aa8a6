// SPDX-License-Identifier: MIT
// Builds without Qt TextToSpeech have no fallback engine.
#include "platform/media/speech.h"

std::unique_ptr<SpeechEngine> createQtSpeechEngine()
{
    return nullptr;
}
