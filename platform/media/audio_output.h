// SPDX-License-Identifier: MIT
// The audio device that the mixer plays through: SDL2, or nothing.
#pragma once

#include <QString>

#include <functional>
#include <memory>

/// An open output stream of interleaved float stereo at Audio::kOutputRate. The render function is
/// called on the device's own thread until the object is destroyed.
class AudioOutput
{
public:
    using RenderFn = std::function<void(float* interleaved, int frames)>;

    virtual ~AudioOutput() = default;
    virtual bool isAvailable() const = 0;
    /// The back end's name ("sdl:pulseaudio", "sdl:disk", "null").
    virtual QString name() const = 0;
    /// A paused output stops calling the render function (the device plays silence); resuming
    /// calls it again from its next buffer on, so nothing rendered after the resume is lost.
    virtual void setPaused(bool paused) { (void)paused; }
    virtual bool isPaused() const { return false; }
    /// Lets the device go while paused (a paused device still wakes every buffer to play
    /// silence); the next setPaused(false) opens it again, so the sound is late by the open but
    /// starts at its first sample.
    virtual void closeWhilePaused() {}

    /// The system's device through SDL; the null output when SDL cannot open one.
    static std::unique_ptr<AudioOutput> createDefault(RenderFn render);
    static std::unique_ptr<AudioOutput> createNull();

protected:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
};

/// No device: never renders, reports itself unavailable.
class NullAudioOutput final : public AudioOutput
{
public:
    bool isAvailable() const override { return false; }
    QString name() const override { return QStringLiteral("null"); }
};
