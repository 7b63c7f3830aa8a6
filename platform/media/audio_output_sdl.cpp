// SPDX-License-Identifier: MIT
// SDL2 audio output: PulseAudio, PipeWire or ALSA at home, the dummy or disk driver in tests.
#include "platform/media/audio_decoder.h"
#include "platform/media/audio_log.h"
#include "platform/media/audio_output.h"

#include <QCoreApplication>

#include <SDL.h>

namespace {

class SdlAudioOutput final : public AudioOutput
{
public:
    explicit SdlAudioOutput(RenderFn render) : m_render(std::move(render))
    {
        // The program handles its own signals; the sound server shows the program's name.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const QByteArray appName = QCoreApplication::applicationName().toUtf8();
        if (!appName.isEmpty())
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, appName.constData());
        // Sound failures are silent; SDL's own notes (of the disk driver, say) would go to stderr.
        SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
        // So are ALSA's, which it prints itself while SDL probes a machine without a sound card.
        AudioLog::routeAlsaMessages();
        // The audio subsystem is counted by SDL, so every output inits and quits it once.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        m_subsystem = true;
        if (!openDevice())
            return;
        const char* driver = SDL_GetCurrentAudioDriver();
        m_name = QStringLiteral("sdl:") + QString::fromUtf8(driver ? driver : "");
        m_available = true;
    }

    ~SdlAudioOutput() override
    {
        // Closing waits for a running callback, so nothing renders after this.
        if (m_device != 0)
            SDL_CloseAudioDevice(m_device);
        if (m_subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool isAvailable() const override { return m_available; }
    QString name() const override { return m_name; }

    void setPaused(bool paused) override
    {
        if (!m_available || paused == m_paused)
            return;
        if (!paused && m_device == 0 && !openDevice())
            return; // the device has gone: silent, as where none could be opened
        m_paused = paused;
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    }
    bool isPaused() const override { return m_paused; }

    void closeWhilePaused() override
    {
        if (m_device == 0 || !m_paused)
            return;
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

private:
    /// Opens the device paused.
    bool openDevice()
    {
        SDL_AudioSpec wanted{};
        wanted.freq = Audio::kOutputRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = Audio::kOutputChannels;
        // 10 ms a buffer: a sound starts soon after its call, and drivers that pace themselves by
        // whole milliseconds (SDL's dummy and disk drivers) keep real time.
        wanted.samples = Audio::kOutputRate / 100;
        wanted.callback = &SdlAudioOutput::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No format changes allowed: SDL converts to what the device wants.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        m_paused = true;
        return m_device != 0;
    }

    static void callback(void* userdata, Uint8* stream, int bytes)
    {
        auto* self = static_cast<SdlAudioOutput*>(userdata);
        const int frames = bytes / int(sizeof(float) * Audio::kOutputChannels);
        self->m_render(reinterpret_cast<float*>(stream), frames);
    }

    RenderFn m_render;
    bool m_subsystem = false;
    SDL_AudioDeviceID m_device = 0;
    bool m_available = false;
    bool m_paused = true;
    QString m_name;
};

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::createDefault(RenderFn render)
{
    auto sdl = std::make_unique<SdlAudioOutput>(std::move(render));
    if (sdl->isAvailable())
        return sdl;
    AudioLog::noteNoDevice(QString::fromUtf8(SDL_GetError()));
    return createNull();
}

std::unique_ptr<AudioOutput> AudioOutput::createNull()
{
    return std::make_unique<NullAudioOutput>();
}
