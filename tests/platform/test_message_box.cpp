// SPDX-License-Identifier: MIT
// Message box texts broken at Japanese phrase boundaries before the box would break them anywhere.
#include "platform/message_box.h"

#include <QTest>

namespace {

// Gives MsgBox::breakAtPhrases one text and one line width per data row and compares the whole
// result, line ends included. The picture error text runs through three widths, so the same
// phrases are seen unbroken, broken once and broken twice. Width is counted in characters, so the
// expected lines hold without a font.
class MessageBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void breakAtPhrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width"); // characters per line
        QTest::addColumn<QString>("expected");
        const QString picture = QStringLiteral(
            "エラーです。\r\n\r\nエラーコード：481　指定した画像の内容が不正です。この部分では扱えません。");
        QTest::newRow("fits as it is") << picture << 60
                                       << QString(picture).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Broken anywhere at 30 characters the last line would be "ん。".
        QTest::newRow("picture error")
            << picture << 30
            << QStringLiteral(
                   "エラーです。\n\nエラーコード：481　指定した画像の内容が不正です。\nこの部分では扱えません。");
        // The code with its number takes 10 characters and the next phrase 15, so at 16 they part;
        // the ideographic space between them is dropped at the break.
        QTest::newRow("one phrase a line")
            << picture << 16
            << QStringLiteral(
                   "エラーです。\n\nエラーコード：481\n指定した画像の内容が不正です。\nこの部分では扱えません。");
        QTest::newRow("a phrase longer than a line stands alone")
            << QStringLiteral("短い。とても長くて一行には入りきらない句です。終わり。") << 8
            << QStringLiteral("短い。\nとても長くて一行には入りきらない句です。\n終わり。");
        // 右へ、左へ、 is 6 characters and 前へ！ would make it 9; 前へ！後ろへ？ is exactly 7 and still fits.
        QTest::newRow("commas and marks")
            << QStringLiteral("右へ、左へ、前へ！後ろへ？") << 7 << QStringLiteral("右へ、左へ、\n前へ！後ろへ？");
    }

    void breakAtPhrases()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        const QString broken = MsgBox::breakAtPhrases(text, [width](QStringView line) { return line.size() <= width; });
        QCOMPARE(broken, expected);
    }
};

} // namespace

QTEST_APPLESS_MAIN(MessageBoxTest)
#include "test_message_box.moc"
