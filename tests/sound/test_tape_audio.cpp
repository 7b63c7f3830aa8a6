// SPDX-License-Identifier: MIT
// An announcement heard: "送り" on a real route file, Open JTalk, and the media layer writing
// through SDL's disk driver; the written output must hold the spoken sentence.
#include "sound/tape.h"

#include "platform/media/media.h"
#include "platform/media/speech.h"
#include "platform/media/speech_openjtalk.h"
#include "platform/base/text.h"
#include "tape_fakes.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

class TapeAudioTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void nextAnnouncement_isHeardOnTheSpeechVoice()
    {
        QCOMPARE(qEnvironmentVariable("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        if (!OpenJTalkInstallation::find().isComplete())
            QSKIP("Open JTalk with a dictionary and a voice is not installed");
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("1tp.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Sjis::encode(QStringLiteral("次は、市役所前です。,1,0\r\n")));
        file.close();

        QStringList log;
        FakeTapeHost host(log);
        {
            Media media;
            QVERIFY(media.isAvailable());
            mdlQ_Tape::Tape tape(host, media);
            tape.InitTape();
            QVERIFY(tape.TapeAvailable());
            tape.LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("1"));
            tape.cmdTapeNext_Click();
            QCOMPARE(log.last(), QStringLiteral("Command2_Click(1)"));
            QVERIFY(tape.TapeVoice()->isSpeaking());
            QTRY_VERIFY_WITH_TIMEOUT(!tape.TapeVoice()->isSpeaking(), 30000);
        }

        // Interleaved float stereo at the mixer's rate.
        QFile out(qEnvironmentVariable("SDL_DISKAUDIOFILE"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        const qsizetype frames = bytes.size() / 8;
        qsizetype loud = 0;
        double sum = 0;
        for (qsizetype i = 0; i < frames; ++i) {
            float left = 0;
            std::memcpy(&left, bytes.constData() + i * 8, 4);
            sum += double(left) * left;
            loud += std::abs(left) > 0.02f;
        }
        const double loudSeconds = double(loud) / Audio::kOutputRate;
        // The sentence lasts about 1.5 s; its voiced parts most of that.
        QVERIFY2(loudSeconds > 0.4 && loudSeconds < 10.0, qPrintable(QString::number(loudSeconds)));
        QVERIFY(std::sqrt(sum / double(std::max<qsizetype>(frames, 1))) > 0.01);
    }
};

QTEST_MAIN(TapeAudioTest)
#include "test_tape_audio.moc"
