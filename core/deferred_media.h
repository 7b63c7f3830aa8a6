// SPDX-License-Identifier: MIT
// A media player whose audio device is opened after the windows have been painted: opening it
// (the sound server's connection, or the probing of one driver after another when there is none)
// takes from a few to over a hundred milliseconds, which the first paint should not wait for.
#pragma once

#include "platform/media/media.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class DeferredMedia final : public MediaPlayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredMedia)

public:
    using Factory = std::function<std::unique_ptr<MediaPlayer>()>;

    /// `create` makes the real player; it is called once, by open() or realize(), whichever comes
    /// first.
    explicit DeferredMedia(Factory create, QObject* parent = nullptr);
    ~DeferredMedia() override;

    /// Makes the real player now, if it does not exist yet.
    void realize() const;
    bool isRealized() const { return m_player != nullptr; }

    bool isAvailable() const override;
    bool open(const QString& file, MediaType type, const QString& alias) override;
    bool openPcm(const PcmBuffer& pcm, const QString& alias) override;
    bool play(const QString& alias, PlayMode mode) override;
    // Before the player exists nothing is open or sounding, so these ask nothing of it.
    void stop(const QString& alias) override;
    void close(const QString& alias) override;
    void closeAll() override;
    bool isPlaying(const QString& alias) const override;
    bool isWaiting() const override;
    /// Passed on at once when the player exists, otherwise as soon as it is made: a sound font
    /// loaded in the background should not wait for the first paint either.
    void prepare(MediaType type) override;
    void prepareFile(const QString& file) override;

private:
    MediaPlayer& player() const;

    Factory m_create;
    // Made by the first call that needs it, const ones included (isAvailable()).
    mutable std::unique_ptr<MediaPlayer> m_player;
    // Asked for before the player existed, in order.
    QList<MediaType> m_prepared;
    QStringList m_preparedFiles;
};
