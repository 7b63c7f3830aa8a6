// SPDX-License-Identifier: MIT
// The sound channels on top of the media layer.
#include "sound/snd_api.h"

#include "platform/base/blocking_wait.h"
#include "platform/base/data_path.h"
#include "platform/base/program_name.h"
#include "platform/media/media.h"

#include <QFileInfo>

namespace {

/// The path to open: the name itself when it is a file, else a file of its folder whose name
/// differs only in letter case (a name typed on a system that ignores case); empty when neither.
QString existingFile(const QString& file)
{
    if (QFileInfo(file).isFile())
        return file;
    const QFileInfo info(file);
    QString other = DataPath::resolve(info.path(), info.fileName());
    if (other != DataPath::withSeparator(info.path()) + info.fileName() && QFileInfo(other).isFile())
        return other;
    return {};
}

/// The last three characters upper-cased, with spaces (only spaces) trimmed from both ends.
QString ending(const QString& file)
{
    QString tail = file.right(3).toUpper();
    while (tail.startsWith(u' '))
        tail.remove(0, 1);
    while (tail.endsWith(u' '))
        tail.chop(1);
    return tail;
}

} // namespace

namespace mdlSndAPI {

QString Alias(const QString& channel)
{
    return programName() + channel;
}

void PlaySnd(MediaPlayer& media, const QString& file, const QString& channel, int16_t wait, int16_t pause)
{
    if (file.isEmpty())
        return;
    const QString path = existingFile(file);
    if (path.isEmpty())
        return;

    const QString alias = Alias(channel);
    media.close(alias);

    const QString kind = ending(file);
    MediaType type = MediaType::WaveAudio;
    if (kind == u"WAV")
        type = MediaType::WaveAudio;
    else if (kind == u"MID")
        type = MediaType::Sequencer;
    else
        return;

    media.open(path, type, alias);
    if (wait != 0) {
        media.play(alias, PlayMode::Wait);
        // A negative pause would have been an endless sleep; it holds nothing here.
        if (pause > 0) {
            BlockingWait hold;
            hold.exec(pause);
        }
    } else {
        media.stop(alias);
        media.play(alias, PlayMode::NoWait);
    }
}

void PrepareSounds(MediaPlayer& media, const QStringList& files)
{
    bool prepared = false;
    for (const QString& file : files) {
        if (file.isEmpty() || ending(file) != u"MID")
            continue;
        if (!prepared)
            media.prepare(MediaType::Sequencer);
        prepared = true;
        if (const QString path = existingFile(file); !path.isEmpty())
            media.prepareFile(path);
    }
}

void CloseAllSnd(MediaPlayer& media)
{
    for (const auto* channel : {u"S1", u"S2", u"S3", u"S4"})
        media.close(Alias(QString::fromUtf16(channel)));
}

} // namespace mdlSndAPI
