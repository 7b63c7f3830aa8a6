// SPDX-License-Identifier: MIT
// Sound file decoding through libsndfile, read through a QFile, and rate conversion through SDL's
// audio stream (which needs no audio device).
#include "platform/audio_decoder.h"

#include "platform/safe_file.h"

#include <QFile>

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Turns a sound file or a block of raw samples into 16-bit stereo at the mixer's rate, cut at
// Audio::kMaxSeconds. Both ways in check the channel count and the rate, reduce the input to
// chunks of stereo floats, hand each chunk to a StereoSink and take the result from its finish().
// The sink copies the samples when the rates match and otherwise runs them through an SDL audio
// stream. Input that is refused gives an empty buffer, with no separate error.
constexpr int kMinRate = 2000;
constexpr int kMaxRate = 384000;
constexpr int kChunkFrames = 4096;

// Has to run before toInt16(): std::clamp lets a NaN through, and lrint has no defined result for
// one. An infinity becomes silence too, not a full-scale click.
float finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// Scales by 32767 on both sides, so -1.0 gives -32767 and the result fits int16_t. 0.5 gives
// 16383.5, which the default rounding mode takes to the even 16384.
int16_t toInt16(float v)
{
    const float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return int16_t(std::lrint(scaled));
}

/// Collects stereo float frames at the source rate and writes them out at the mixer's rate.
class StereoSink
{
public:
    explicit StereoSink(int sampleRate) : m_sameRate(sampleRate == Audio::kOutputRate), m_rate(sampleRate)
    {
        if (!m_sameRate)
            m_stream.reset(SDL_NewAudioStream(AUDIO_F32SYS, 2, sampleRate, AUDIO_S16SYS, 2, Audio::kOutputRate));
        m_maxSamples = std::size_t(Audio::kMaxSeconds) * Audio::kOutputRate * Audio::kOutputChannels;
    }

    // False when the rates differ and SDL made no converter. Check it before put(), which uses the
    // stream without testing it.
    bool isValid() const { return m_sameRate || m_stream; }
    bool isFull() const { return m_pcm.samples.size() >= m_maxSamples; }

    void put(const float* stereo, int frames)
    {
        // finish() works out the exact converted length from this count, so it has to cover every
        // frame the caller hands in.
        m_inputFrames += frames;
        if (m_sameRate) {
            const std::size_t count = std::min(std::size_t(frames) * 2, m_maxSamples - m_pcm.samples.size());
            for (std::size_t i = 0; i < count; ++i)
                m_pcm.samples.push_back(toInt16(stereo[i]));
            return;
        }
        if (SDL_AudioStreamPut(m_stream.get(), stereo, int(std::size_t(frames) * 2 * sizeof(float))) != 0) {
            // What was converted before the failure is kept; finish() sees the flag and leaves out
            // the flush and the cut.
            m_failed = true;
            return;
        }
        drain();
    }

    // Moves the samples out, so the sink is spent after this call.
    PcmBuffer finish()
    {
        if (m_stream && !m_failed) {
            // SDL keeps back the resampler's look-ahead when its staging buffer happens to be
            // empty at the flush: push silence through, then cut to the exact converted length.
            const std::vector<float> silence(std::size_t(kChunkFrames) * 2, 0.0f);
            // Goes straight to SDL and not through put(), so the padding stays out of
            // m_inputFrames and the cut below removes it.
            SDL_AudioStreamPut(m_stream.get(), silence.data(), int(silence.size() * sizeof(float)));
            SDL_AudioStreamFlush(m_stream.get());
            drain();
            // Multiplies before dividing, in 64 bits, so no fraction is lost early. 1000 frames at
            // half the output rate give 2000 frames, so 4000 samples are kept.
            const auto frames = std::size_t(m_inputFrames * Audio::kOutputRate / m_rate);
            m_pcm.samples.resize(std::min(m_pcm.samples.size(), std::min(frames * 2, m_maxSamples)));
        }
        // Whole frames only.
        m_pcm.samples.resize(m_pcm.samples.size() & ~std::size_t(1));
        return std::move(m_pcm);
    }

private:
    void drain()
    {
        int16_t buffer[kChunkFrames * 2];
        // Reads until SDL has no more to give. Once the cap is reached count is 0, and the rest is
        // still taken out of the stream but thrown away.
        for (;;) {
            const int got = SDL_AudioStreamGet(m_stream.get(), buffer, sizeof buffer);
            if (got <= 0)
                break;
            const std::size_t count = std::min(std::size_t(got) / sizeof(int16_t), m_maxSamples - m_pcm.samples.size());
            m_pcm.samples.insert(m_pcm.samples.end(), buffer, buffer + count);
        }
    }

    struct StreamFree
    {
        void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
    };

    bool m_sameRate;
    qint64 m_rate;
    qint64 m_inputFrames = 0;
    bool m_failed = false;
    std::unique_ptr<SDL_AudioStream, StreamFree> m_stream;
    std::size_t m_maxSamples = 0;
    PcmBuffer m_pcm;
};

// Shared by both fromSamples() overloads. The range check comes first because the frame count
// below divides by channels. Mono is copied to both sides; of more than two channels only the
// first two are used.
template <typename Sample> PcmBuffer convert(std::span<const Sample> interleaved, int channels, int sampleRate)
{
    if (channels < 1 || sampleRate < kMinRate || sampleRate > kMaxRate)
        return {};
    StereoSink sink(sampleRate);
    if (!sink.isValid())
        return {};
    // Rounds down, so a trailing partial frame is dropped: 7 stereo samples make 3 frames.
    const qsizetype frames = qsizetype(interleaved.size()) / channels;
    float stereo[kChunkFrames * 2];
    for (qsizetype start = 0; start < frames && !sink.isFull(); start += kChunkFrames) {
        // The last chunk may be short: 10000 frames go out as 4096, 4096 and 1808.
        const int n = int(std::min<qsizetype>(kChunkFrames, frames - start));
        for (int i = 0; i < n; ++i) {
            const Sample* frame = interleaved.data() + (start + i) * channels;
            float left = 0;
            float right = 0;
            if constexpr (std::is_same_v<Sample, int16_t>) {
                left = float(frame[0]) / 32768.0f;
                right = channels > 1 ? float(frame[1]) / 32768.0f : left;
            } else {
                left = finite(frame[0]);
                right = channels > 1 ? finite(frame[1]) : left;
            }
            stereo[std::size_t(2) * i] = left;
            stereo[std::size_t(2) * i + 1] = right;
        }
        sink.put(stereo, n);
    }
    return sink.finish();
}

// libsndfile reads through these, so the file is opened by Qt (any file name the system can
// name) and closed by the QFile's destructor.
sf_count_t vioLength(void* user)
{
    return static_cast<QFile*>(user)->size();
}

// Turns the three kinds of offset into an absolute position, which is what QFile::seek() takes: -4
// from the end of a 100-byte file is 96. A target before the start is refused with -1.
sf_count_t vioSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<QFile*>(user);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += file->pos();
    else if (whence == SEEK_END)
        target += file->size();
    if (target < 0 || !file->seek(target))
        return -1;
    return file->pos();
}

sf_count_t vioRead(void* ptr, sf_count_t count, void* user)
{
    const qint64 got = static_cast<QFile*>(user)->read(static_cast<char*>(ptr), count);
    // libsndfile expects a count of bytes, so a read error is reported as 0, like the end of the
    // file.
    return got < 0 ? 0 : got;
}

// Fills the write slot of the callback table; the file is opened with SFM_READ.
sf_count_t vioWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t vioTell(void* user)
{
    return static_cast<QFile*>(user)->pos();
}

struct SndFileClose
{
    void operator()(SNDFILE* f) const { sf_close(f); }
};

} // namespace

namespace AudioDecoder {

PcmBuffer decodeFile(const QString& path)
{
    // Only a regular file: opening a FIFO or a device could block or never end.
    QFile file;
    if (!SafeFile::openRegularFile(file, path))
        return {};

    SF_VIRTUAL_IO io{vioLength, vioSeek, vioRead, vioWrite, vioTell};
    SF_INFO sfInfo{};
    // Declared after the QFile, so it is destroyed first: sf_close() runs while the callbacks'
    // file still exists.
    const std::unique_ptr<SNDFILE, SndFileClose> sound(sf_open_virtual(&io, SFM_READ, &sfInfo, &file));
    if (!sound || sfInfo.channels < 1 || sfInfo.samplerate < kMinRate || sfInfo.samplerate > kMaxRate)
        return {};

    StereoSink sink(sfInfo.samplerate);
    if (!sink.isValid())
        return {};
    const int channels = sfInfo.channels;
    std::vector<float> raw(std::size_t(kChunkFrames) * channels);
    float stereo[kChunkFrames * 2];
    while (!sink.isFull()) {
        // Counts in frames, not samples, which is why raw holds kChunkFrames times channels. At
        // most kChunkFrames come back, so stereo cannot overflow.
        const sf_count_t got = sf_readf_float(sound.get(), raw.data(), kChunkFrames);
        if (got <= 0)
            break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = raw.data() + i * channels;
            stereo[2 * i] = finite(frame[0]);
            stereo[2 * i + 1] = finite(channels > 1 ? frame[1] : frame[0]);
        }
        sink.put(stereo, int(got));
    }
    // A file without a single frame ends here with an empty buffer, as the cut to the converted
    // length removes the padding as well.
    return sink.finish();
}

PcmBuffer fromSamples(std::span<const float> interleaved, int channels, int sampleRate)
{
    return convert(interleaved, channels, sampleRate);
}

PcmBuffer fromSamples(std::span<const int16_t> interleaved, int channels, int sampleRate)
{
    return convert(interleaved, channels, sampleRate);
}

} // namespace AudioDecoder
