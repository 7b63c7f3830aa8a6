// SPDX-License-Identifier: MIT
// The dialog seams' guard: whatever a test left queued or recorded is gone when its guard ends, and
// every seam is back to its real dialog.
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/digit_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/pickers.h"

#include <QTest>

class DialogSeamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guardEnd_dropsWhatATestLeftQueued()
    {
        {
            const DialogSeam::Guard seams;
            MsgBox::setNextAnswer(MsgBox::Answer::No);
            MsgBox::plain(nullptr, QStringLiteral("記録される"));
            Pickers::setNextFileName(QStringLiteral("/残り.wav"));
            Pickers::setNextFolder(QStringLiteral("/残り"));
            DigitDialogSeam::setNextAnswer({});
            QVERIFY(MsgBox::inTestMode() && Pickers::inTestMode());
            QCOMPARE(MsgBox::shown().size(), 1);
            QCOMPARE(DigitDialogSeam::pending(), 1);
        }
        QVERIFY(!MsgBox::inTestMode());
        QVERIFY(MsgBox::shown().isEmpty());
        QVERIFY(!Pickers::inTestMode());
        QCOMPARE(DigitDialogSeam::pending(), 0);

        // A later test that queues nothing of its own gets no leftover answer.
        const DialogSeam::Guard next;
        MsgBox::beginTestMode();
        QCOMPARE(
            MsgBox::show({nullptr, QStringLiteral("質問"), QString(), MsgBox::Icon::Question, MsgBox::Buttons::YesNo}),
            MsgBox::Answer::Yes);
        Pickers::beginTestMode();
        QCOMPARE(Kx3FileDlg(nullptr, 0, QString(), QString(), QStringLiteral("選択")), QString());
        QCOMPARE(Kx3FolderDlg(nullptr, QStringLiteral("選択")), QString());
    }

    void guardStart_dropsWhatCameBefore()
    {
        MsgBox::setNextAnswer(MsgBox::Answer::Cancel);
        const DialogSeam::Guard seams;
        QVERIFY(!MsgBox::inTestMode());
        MsgBox::beginTestMode();
        QCOMPARE(
            MsgBox::show({nullptr, QStringLiteral("確認"), QString(), MsgBox::Icon::None, MsgBox::Buttons::OkCancel}),
            MsgBox::Answer::Ok);
    }
};

QTEST_MAIN(DialogSeamTest)
#include "test_dialog_seam.moc"
