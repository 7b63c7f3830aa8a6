// SPDX-License-Identifier: MIT
#include "core/deferred_media.h"

#include <utility>

// Stands in for a real player that the factory makes on first need. Opening, playing and asking
// for availability go through player(), which calls realize(); stopping, closing and the two state
// queries test the pointer and leave the player unmade. Preparation requests are queued until
// realize() hands them over.
DeferredMedia::DeferredMedia(Factory create, QObject* parent) : MediaPlayer(parent), m_create(std::move(create)) {}

DeferredMedia::~DeferredMedia() = default;

void DeferredMedia::realize() const
{
    if (m_player)
        return;
    m_player = m_create();
    // realize() is const because isAvailable() needs it, but emptying the queues and relaying
    // signals need a non-const object.
    auto* self = const_cast<DeferredMedia*>(this);
    // Relayed, so that a listener connected to this object before the player existed still hears
    // the real player's signals.
    connect(m_player.get(), &MediaPlayer::finished, self, &MediaPlayer::finished);
    connect(m_player.get(), &MediaPlayer::waitEnded, self, &MediaPlayer::waitEnded);
    // Each queue is emptied as it is taken, and types go before files, whatever order the two
    // kinds were requested in.
    for (const MediaType type : std::exchange(self->m_prepared, {}))
        m_player->prepare(type);
    for (const QString& file : std::exchange(self->m_preparedFiles, {}))
        m_player->prepareFile(file);
}

MediaPlayer& DeferredMedia::player() const
{
    realize();
    return *m_player;
}

bool DeferredMedia::isAvailable() const
{
    // Asking is a use: the device has to be tried to answer.
    return player().isAvailable();
}

bool DeferredMedia::open(const QString& file, MediaType type, const QString& alias)
{
    return player().open(file, type, alias);
}

bool DeferredMedia::openPcm(const PcmBuffer& pcm, const QString& alias)
{
    return player().openPcm(pcm, alias);
}

bool DeferredMedia::play(const QString& alias, PlayMode mode)
{
    return player().play(alias, mode);
}

void DeferredMedia::stop(const QString& alias)
{
    if (m_player)
        m_player->stop(alias);
}

void DeferredMedia::close(const QString& alias)
{
    if (m_player)
        m_player->close(alias);
}

void DeferredMedia::closeAll()
{
    if (m_player)
        m_player->closeAll();
}

bool DeferredMedia::isPlaying(const QString& alias) const
{
    return m_player && m_player->isPlaying(alias);
}

bool DeferredMedia::isWaiting() const
{
    return m_player && m_player->isWaiting();
}

void DeferredMedia::prepareFile(const QString& file)
{
    if (m_player)
        m_player->prepareFile(file);
    else if (!m_preparedFiles.contains(file))
        m_preparedFiles.append(file);
}

void DeferredMedia::prepare(MediaType type)
{
    if (m_player)
        m_player->prepare(type);
    else if (!m_prepared.contains(type))
        m_prepared.append(type);
}
