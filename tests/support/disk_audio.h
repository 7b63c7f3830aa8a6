// SPDX-License-Identifier: MIT
// What SDL's disk audio driver wrote to the file SDL_DISKAUDIOFILE names.
#pragma once

#include <QByteArray>
#include <QFile>

#include <cstring>
#include <vector>

namespace DiskAudio {

/// Interleaved float stereo as the disk driver wrote it; empty when there is no such file.
inline std::vector<float> written()
{
    QFile file(qEnvironmentVariable("SDL_DISKAUDIOFILE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace DiskAudio
