// SPDX-License-Identifier: MIT
// The audio device opened after the first paint: nothing is asked of it before, the first real use
// or the paint makes it, and its signals come through.
#include "core/deferred_media.h"
#include "core/first_paint.h"

#include <QTest>
#include <QWidget>

namespace {

// A player without sound that records the calls passed on to it. The tests keep a plain pointer to
// it while DeferredMedia owns it, so that pointer is good only as long as the DeferredMedia object
// lives.
class CountingMedia final : public MediaPlayer
{
public:
    bool isAvailable() const override { return true; }
    bool open(const QString&, MediaType, const QString& alias) override
    {
        opened = alias;
        return true;
    }
    bool openPcm(const PcmBuffer&, const QString&) override { return true; }
    bool play(const QString& alias, PlayMode) override
    {
        // Both signals are sent before play() returns, so a listener has to be connected to the
        // wrapper beforehand, and no event loop is needed to hear them.
        Q_EMIT finished(alias);
        Q_EMIT waitEnded();
        return true;
    }
    void stop(const QString&) override {}
    void close(const QString&) override {}
    void closeAll() override { ++closeAllCalls; }
    // This and isWaiting() say yes at all times. A "no" from DeferredMedia can then only be its
    // own answer, given without a player.
    bool isPlaying(const QString&) const override { return true; }
    bool isWaiting() const override { return true; }
    void prepare(MediaType type) override { prepared.append(type); }
    void prepareFile(const QString& file) override { preparedFiles.append(file); }

    QString opened;
    QList<MediaType> prepared;
    QStringList preparedFiles;
    int closeAllCalls = 0;
};

class DeferredMediaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void beforeUse_nothingIsMade()
    {
        int made = 0;
        // The factory counts its calls, which shows whether and how often a player was made.
        DeferredMedia media([&] {
            ++made;
            return std::make_unique<CountingMedia>();
        });
        // What the startup asks before the paint: nothing is open, so nothing needs the device.
        media.closeAll();
        media.close(QStringLiteral("S1"));
        media.stop(QStringLiteral("S1"));
        QVERIFY(!media.isPlaying(QStringLiteral("S1")));
        QVERIFY(!media.isWaiting());
        QCOMPARE(made, 0);
        QVERIFY(!media.isRealized());
    }

    void firstUse_makesThePlayerOnce()
    {
        int made = 0;
        CountingMedia* real = nullptr;
        DeferredMedia media([&] {
            ++made;
            auto player = std::make_unique<CountingMedia>();
            real = player.get();
            return player;
        });
        // open() is the first call that needs a player and so makes it. Until then real is null,
        // so this check has to come before real is used.
        QVERIFY(media.open(QStringLiteral("a.wav"), MediaType::WaveAudio, QStringLiteral("S2")));
        QCOMPARE(real->opened, QStringLiteral("S2"));
        QVERIFY(media.isAvailable());
        // A player exists by now, so realize() must not make a second one; the count at the end
        // confirms it.
        media.realize();
        media.closeAll();
        // With a player present closeAll() is passed on, whereas before the first use it is
        // answered without making one.
        QCOMPARE(real->closeAllCalls, 1);
        QVERIFY(media.isPlaying(QStringLiteral("S2")));
        QCOMPARE(made, 1);
    }

    // The sound font's background load is asked for before the paint; it must reach the player
    // once it exists, and go straight through afterwards.
    void prepare_beforeThePlayer_isPassedOnWhenItIsMade()
    {
        CountingMedia* real = nullptr;
        DeferredMedia media([&] {
            auto player = std::make_unique<CountingMedia>();
            real = player.get();
            return player;
        });
        media.prepare(MediaType::Sequencer);
        // Asked for twice before the player exists, but expected to reach it once; the same goes
        // for the file below.
        media.prepare(MediaType::Sequencer);
        media.prepareFile(QStringLiteral("melody.mid"));
        media.prepareFile(QStringLiteral("melody.mid"));
        QVERIFY(!media.isRealized());
        media.realize();
        // Compared right after realize(), so the kept requests have to be handed over while the
        // player is being made and not at some later call.
        QCOMPARE(real->prepared, QList<MediaType>{MediaType::Sequencer});
        QCOMPARE(real->preparedFiles, QStringList{QStringLiteral("melody.mid")});
        media.prepare(MediaType::WaveAudio);
        QCOMPARE(real->prepared, (QList<MediaType>{MediaType::Sequencer, MediaType::WaveAudio}));
        media.prepareFile(QStringLiteral("bells.mid"));
        QCOMPARE(real->preparedFiles, (QStringList{QStringLiteral("melody.mid"), QStringLiteral("bells.mid")}));
    }

    void signals_comeThrough()
    {
        DeferredMedia media([] { return std::make_unique<CountingMedia>(); });
        QStringList heard;
        connect(&media, &MediaPlayer::finished, this, [&](const QString& alias) { heard << alias; });
        connect(&media, &MediaPlayer::waitEnded, this, [&] { heard << QStringLiteral("waitEnded"); });
        // No player exists yet. This call makes it, and its signals have to be linked to the
        // wrapper before play() is passed on, or they would be lost.
        media.play(QStringLiteral("S3"), PlayMode::NoWait);
        QCOMPARE(heard, (QStringList{QStringLiteral("S3"), QStringLiteral("waitEnded")}));
    }

    void afterFirstPaint_runsOnceAfterThePaint()
    {
        QWidget window;
        window.resize(100, 50);
        int runs = 0;
        // Registered while the window is still hidden, so processing events must not be enough to
        // run the callback.
        afterFirstPaint(window, [&] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0); // not shown, not painted
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        // Further paints are provoked in two ways, update() through the event loop and repaint()
        // at once; neither may run the callback again.
        window.update();
        QTest::qWait(50);
        window.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(runs, 1);
    }
};

} // namespace

QTEST_MAIN(DeferredMediaTest)
#include "test_deferred_media.moc"
