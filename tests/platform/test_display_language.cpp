// SPDX-License-Identifier: MIT
#include "platform/base/display_language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

// Builds a question box after installing the Japanese texts and reads its button labels. The
// install has to come first, so that the standard buttons are labelled with the translation
// already in place.
class DisplayLanguageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageBoxButtons_areJapanese()
    {
        QVERIFY(DisplayLanguage::installJapanese(*QCoreApplication::instance()));
        QMessageBox box(QMessageBox::Question, QStringLiteral("カリオの終了確認"),
                        QStringLiteral("カリオを終了しますか？"), QMessageBox::Yes | QMessageBox::No);
        // contains() leaves room for a mnemonic beside the word.
        QVERIFY2(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("はい")),
                 qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY(box.button(QMessageBox::No)->text().contains(QStringLiteral("いいえ")));
    }
};

QTEST_MAIN(DisplayLanguageTest)
#include "test_display_language.moc"
