// SPDX-License-Identifier: MIT
// Tests of the backlight switch: built-in and user panel pictures, the picture error box, the
// label colours, and how a picture is drawn behind the display.
#include "controls/degit.h"
#include "core/backlight.h"
#include "core/main_window.h"
#include "core/panel_artwork.h"
#include "platform/base/runtime_error.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "settings/set_prop.h"
#include "tests/settings/fake_display_options.h"
#include "tests/support/file_faults.h"
#include "tests/support/sample_pictures.h"
#include "tests/support/write_targets.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Encodes a picture in memory, so that a data row can carry the bytes without a file. The format
// is named outright because a buffer has no file name ending to take it from.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

/// A BMP header that promises 30000 × 30000 pixels of 24 bits, followed by a few bytes only.
QByteArray hugeBmpHeader()
{
    // BMP fields are stored low byte first, which both helpers do by hand: 30000 is 0x7530 and
    // goes out as 30 75 00 00.
    QByteArray b;
    auto put32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&b](quint16 v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>(v >> 8));
    };
    b.append("BM");
    // The stated length agrees with what is really there, 54 header bytes and 64 filler bytes, 118
    // in all. The pixels would need 30000 × 30000 × 3 = 2,700,000,000 bytes, so a reader that
    // trusted the dimensions would ask for that much memory.
    put32(54 + 64);
    put32(0);
    put32(54);
    put32(40);
    put32(30000);
    put32(30000);
    put16(1);
    put16(24);
    put32(0);
    put32(0);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    b.append(QByteArray(64, '\x7f'));
    return b;
}

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The window, its options and the switch under test, for one test or data row. Members are built
// in the order they are declared, and the switch is given the form and the options, so it has to
// stay below both; it is then also destroyed before them.
struct Fixture
{
    Fixture() : backlight(form, options)
    {
        MsgBox::beginTestMode();
        // Three different flat colours, one for each state, so that a comparison tells whose
        // picture the window shows. The window starts with state 0's, and several tests rely on
        // that to see whether a click changed anything.
        form.imgRes(0).setPicture(solid({544, 284}, QColor(10, 20, 30)));
        form.imgRes(1).setPicture(solid({544, 284}, QColor(40, 50, 60)));
        form.imgRes(2).setPicture(solid({544, 284}, QColor(70, 80, 90)));
        form.setPicture(form.imgRes(0).picture());
        // Label colours by state, kept as plain integers and compared as such. All three differ,
        // so a colour taken from the wrong state is noticed.
        options.command5 = {0x0000FF, 0x00FF00, 0xFF0000};
    }

    // Puts the bytes into the fixture's folder, which is removed with the fixture. Opening for
    // writing only empties an existing file, so a second call with the same name replaces the
    // whole content. The file is closed on return, before a click reads it. The path is returned
    // even if the file could not be opened.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    // The format argument decides what is written, whatever the name says, so a name without an
    // ending such as "whole" works too.
    QString save(const QString& name, const QImage& image, const char* format) const
    {
        QString path = dir.filePath(name);
        image.save(path, format);
        return path;
    }
    // Checks labels 1 to 18, counted from 1, and stops at the first one that has another colour.
    bool labelsHaveColor(int32_t color)
    {
        for (int i = 1; i <= 18; ++i) {
            if (LabelColor::get(form.lblSeiriNum(i)) != color)
                return false;
        }
        return true;
    }

    const DialogSeam::Guard seams; // first made, last gone: the members end in test mode too
    QTemporaryDir dir;
    Form1 form;
    FakeDisplayOptions options;
    Backlight backlight;
};

} // namespace

class BacklightTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoPanelPicture_isTheBuiltInOneWithoutThePrintedLeadIn()
    {
        // Made by the demo data's build; the demo preset gives it to every backlight state.
        const QImage demo = Backlight::LoadPicture(QStringLiteral(KARIO_BINARY_DIR "/demo/panels/panel905_demo.bmp"));
        // Both pictures are brought to the same pixel format, so that the comparison below sees
        // colours and not differences in how they are stored.
        const QImage builtIn = PanelArtwork::builtIn().convertToFormat(QImage::Format_RGB32);
        // Equal sizes come first: the loop takes its bounds from the demo picture and reads the
        // built-in one at the same coordinates.
        QCOMPARE(demo.size(), builtIn.size());
        // Left of the dot field, inside the stop-name box, the built-in picture prints 次は.
        const QRect lead(7, 13, PanelGeometry::kChimeiRect.left() - 3 - 7, 68);
        const QImage rgb = demo.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) {
                if (rgb.pixel(x, y) == builtIn.pixel(x, y))
                    continue;
                // A difference is allowed inside the lead-in's box only; the message names the
                // first pixel found outside it.
                QVERIFY2(lead.contains(x, y), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                ++differing;
            }
        }
        // Without a lower bound an unchanged copy of the built-in picture, with no differing pixel
        // at all, would pass too.
        QVERIFY(differing > 100);
    }

    void builtInForEveryState_whateverTheStateChoicesSay()
    {
        Fixture f;
        const QString user = f.save(QStringLiteral("user.bmp"), solid({20, 20}, Qt::red), "BMP");
        // Each state asks for its own picture and names a file that can be read, so the built-in
        // pictures below can only come from setEach(false) overruling these choices.
        for (int s = 0; s < 3; ++s) {
            f.options.setOwnPicture(s, true);
            f.options.panels[s] = user;
        }
        f.options.setEach(false);
        // State 0's picture is already shown at the start, so it is clicked last. In this order
        // each click has to change the picture: 0 to 1, 1 to 2, 2 back to 0.
        for (int s : {1, 2, 0}) {
            f.backlight.Option4_Click(static_cast<int16_t>(s));
            QCOMPARE(f.form.picture(), f.form.imgRes(s).picture());
            QVERIFY(f.labelsHaveColor(f.options.command5[s]));
        }
        QVERIFY(MsgBox::shown().isEmpty());
    }

    void userPictureWithoutFile_keepsThePictureButColoursTheLabels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty path") << QString();
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/panel.bmp");
    }
    void userPictureWithoutFile_keepsThePictureButColoursTheLabels()
    {
        QFETCH(QString, path);
        Fixture f;
        f.options.setEach(true);
        f.options.setOwnPicture(1, true);
        f.options.panels[1] = path;
        // State 1 is clicked while state 0's picture is shown. A fallback to state 1's built-in
        // picture would therefore differ from a picture left alone, which is what the next check
        // expects.
        f.backlight.Option4_Click(1);
        QCOMPARE(f.form.picture(), f.form.imgRes(0).picture());
        QVERIFY(f.labelsHaveColor(0x00FF00));
        // A path that is empty or leads nowhere is passed over without a box, unlike a file that
        // exists but cannot be used.
        QVERIFY(MsgBox::shown().isEmpty());
    }

    void userPicture_isLoadedInEachKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QImage white = solid({120, 60}, QColor(250, 250, 250));
        // Qt writes no GIF: a 1 × 1 white GIF89a by hand.
        const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00"
                             "\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                             "D\x01\x00;",
                             43);
        QTest::newRow("bmp") << QStringLiteral("p.bmp") << encoded(white, "BMP") << QSize(120, 60);
        QTest::newRow("gif") << QStringLiteral("p.gif") << gif << QSize(1, 1);
        QTest::newRow("jpeg") << QStringLiteral("p.jpg") << encoded(white, "JPEG") << QSize(120, 60);
        // The name's ending does not decide the kind: the content does.
        QTest::newRow("jpeg named bmp") << QStringLiteral("jpeg.bmp") << encoded(white, "JPEG") << QSize(120, 60);
    }
    void userPicture_isLoadedInEachKind()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        Fixture f;
        f.options.setEach(true);
        f.options.setOwnPicture(2, true);
        f.options.panels[2] = f.write(name, bytes);
        f.backlight.Option4_Click(2);
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(f.form.picture().size(), size);
        // The middle pixel shows that the content was decoded and not just the size. JPEG may
        // shift colours a little, so grey 250 is checked against a bound instead of exactly; for
        // the 1 × 1 GIF the middle is pixel 0, 0.
        QVERIFY(qGray(f.form.picture().image().pixel(size.width() / 2, size.height() / 2)) > 240);
        QVERIFY(f.labelsHaveColor(0xFF0000));
    }

    void loadPicture_refusesAFifoOrADeviceWithoutBlocking_data() { FileFaults::addHostileRows(); }
    void loadPicture_refusesAFifoOrADeviceWithoutBlocking()
    {
        QFETCH(FileFaults::Hostile, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("panel.bmp"));
        QVERIFY(FileFaults::makeHostile(path, kind));
        // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does
        // here. The guard has to exist before the call that could hang.
        const FileFaults::HangGuard guard("LoadPicture");
        // 0 stands for "nothing was thrown", so a picture that was accepted fails the comparison
        // with 481.
        int code = 0;
        try {
            Backlight::LoadPicture(path);
        } catch (const RuntimeError& e) {
            code = e.number();
        }
        QCOMPARE(code, 481);
    }

    void userPicture_thatIsNoFile_givesTheInvalidPictureBox_data()
    {
        QTest::addColumn<WriteTargets::Kind>("kind");
        QTest::newRow("folder") << WriteTargets::Kind::Folder;
        QTest::newRow("FIFO") << WriteTargets::Kind::Fifo;
        QTest::newRow("character device") << WriteTargets::Kind::CharDevice;
        QTest::newRow("symlink to a device") << WriteTargets::Kind::LinkToDevice;
    }
    void userPicture_thatIsNoFile_givesTheInvalidPictureBox()
    {
        QFETCH(WriteTargets::Kind, kind);
        Fixture f;
        KARIO_MAKE_WRITE_TARGET(target, f.dir.path(), QStringLiteral("panel.bmp"), kind);
        f.options.setEach(true);
        f.options.setOwnPicture(0, true);
        f.options.panels[0] = target.path;
        // State 1's picture is put up before state 0 is clicked. If the window still shows it
        // afterwards, the failed load neither replaced it nor fell back to state 0's built-in one.
        f.form.setPicture(f.form.imgRes(1).picture());
        const FileFaults::HangGuard guard("Option4_Click");
        f.backlight.Option4_Click(0);
        // The count is checked first, since front() needs a box to be there.
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(MsgBox::shown().front().text.startsWith(QStringLiteral("エラーです。\r\n\r\nエラーコード：481")),
                 qPrintable(MsgBox::shown().front().text));
        QCOMPARE(f.form.picture(), f.form.imgRes(1).picture());
        // The target is described again and compared with its state before the click: trying to
        // load it must not have altered or replaced it.
        QCOMPARE(WriteTargets::describe(target.path), target.before);
    }

    void userPicture_changedOnDisk_isReadAgain_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("another picture of the same size") << false;
        QTest::newRow("a damaged file") << true;
    }
    void userPicture_changedOnDisk_isReadAgain()
    {
        // A click on the state shown does not decode an unchanged picture again, but a file that
        // was rewritten since (here with the same size and a later time) is read anew.
        QFETCH(bool, damaged);
        Fixture f;
        f.options.setEach(true);
        f.options.setOwnPicture(1, true);
        const QByteArray red = encoded(solid({40, 20}, Qt::red), "BMP");
        f.options.panels[1] = f.write(QStringLiteral("own.bmp"), red);
        f.backlight.Option4_Click(1);
        // The second click finds the file unchanged and must leave the red picture in place.
        f.backlight.Option4_Click(1);
        QCOMPARE(f.form.picture().image().pixel(5, 5), QColor(Qt::red).rgb());

        QByteArray next = encoded(solid({40, 20}, Qt::blue), "BMP");
        if (damaged)
            next = QByteArray(red.size(), 'x');
        // Equal lengths are a condition of the test: with different ones the file's size alone
        // would give the change away, and the time would not be put to use.
        QCOMPARE(next.size(), red.size());
        f.write(QStringLiteral("own.bmp"), next);
        QFile file(f.options.panels[1]);
        // Setting the time needs an open file. ReadWrite keeps the content, whereas WriteOnly
        // would empty the file just written.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Ten seconds ahead, because both writes can fall within one step of the file system's
        // clock and would then carry the same time.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        file.close();
        f.backlight.Option4_Click(1);
        if (damaged) {
            QCOMPARE(MsgBox::shown().size(), 1);
            QVERIFY(MsgBox::shown().front().text.contains(QStringLiteral("481")));
            // The picture read earlier stays up when the new content cannot be decoded.
            QCOMPARE(f.form.picture().image().pixel(5, 5), QColor(Qt::red).rgb());
        } else {
            QVERIFY(MsgBox::shown().isEmpty());
            QCOMPARE(f.form.picture().image().pixel(5, 5), QColor(Qt::blue).rgb());
        }
    }

    void everySamplePicture_isRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QList<SamplePictures::Sample> samples = SamplePictures::all();
        // Pins the number of samples, so that one dropped from the list is noticed instead of just
        // giving fewer rows.
        QCOMPARE(samples.size(), 15);
        for (const SamplePictures::Sample& sample : samples)
            QTest::newRow(qPrintable(sample.name)) << sample.bytes << sample.size;
    }
    void everySamplePicture_isRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(Backlight::ReadPicture(device).size(), size);
    }

    void pictureSize_isLimitedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        // The limit itself is still accepted and one pixel more is refused, in width for BMP and
        // in height for JPEG. The other side is 1 or 2 pixels, so the test pictures stay small.
        const int side = Backlight::kMaxPictureSide;
        const auto bmp = [](int w, int h) { return SamplePictures::written(SamplePictures::pattern(w, h), "bmp"); };
        const auto jpeg = [](int w, int h) { return SamplePictures::written(SamplePictures::pattern(w, h), "jpeg"); };
        const auto gif = [](int w, int h) {
            // A screen of that size with one small frame: the header decides.
            SamplePictures::GifWriter g(w, h, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
            // Four pixels, each with index 1, the second colour of the table. The frame is far
            // below the limit, so a refusal has to come from the screen size.
            g.frame(0, 0, 2, 2, QByteArray(4, '\1'));
            return g.finish();
        };
        QTest::newRow("bmp at the limit") << bmp(side, 1) << true;
        QTest::newRow("bmp one wider") << bmp(side + 1, 1) << false;
        QTest::newRow("jpeg at the limit") << jpeg(1, side) << true;
        QTest::newRow("jpeg one higher") << jpeg(1, side + 1) << false;
        QTest::newRow("gif screen one wider") << gif(side + 1, 2) << false;
    }
    void pictureSize_isLimitedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        // Empty bytes are refused with 481 as well, so a picture that could not be written would
        // let the "not taken" rows pass for the wrong reason.
        QVERIFY(!bytes.isEmpty());
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        int code = 0;
        try {
            Backlight::ReadPicture(device);
        } catch (const RuntimeError& e) {
            code = e.number();
        }
        QCOMPARE(code, taken ? 0 : 481);
    }

    void hostilePicture_givesTheInvalidPictureBox_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("This is a text file, not a picture.\r\n");
        QTest::newRow("empty") << QByteArray();
        // The lengths here and in the next two rows are given for the zero bytes' sake and stop
        // the data right after the start of the header, so the kind can be recognised but there is
        // nothing to decode.
        QTest::newRow("bmp header only") << QByteArray("BM\x36\x00\x0c\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14);
        QTest::newRow("gif header only") << QByteArray("GIF89a\xff\xff\xff\xff", 10);
        QTest::newRow("jpeg start only") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
        QTest::newRow("bmp of 30000 x 30000") << hugeBmpHeader();
    }
    void hostilePicture_givesTheInvalidPictureBox()
    {
        QFETCH(QByteArray, bytes);
        Fixture f;
        f.options.setEach(true);
        f.options.setOwnPicture(0, true);
        f.options.panels[0] = f.write(QStringLiteral("panel.bmp"), bytes);
        f.form.setPicture(f.form.imgRes(1).picture());
        f.backlight.Option4_Click(0);

        QCOMPARE(MsgBox::shown().size(), 1);
        const MsgBox::Request& box = MsgBox::shown().front();
        QCOMPARE(box.caption, QStringLiteral("エラー"));
        QCOMPARE(box.icon, MsgBox::Icon::Critical);
        QCOMPARE(box.buttons, MsgBox::Buttons::Ok);
        QCOMPARE(box.text, QStringLiteral("エラーです。\r\n\r\nエラーコード：481　指定した画像の内容が不正です。"
                                          "この部分では扱えません。"));
        QCOMPARE(f.form.picture(), f.form.imgRes(1).picture());
        // The labels take state 0's colour although its picture was refused: the failure ends the
        // loading, not the whole click.
        QVERIFY(f.labelsHaveColor(0x0000FF));
    }

    void truncatedPictureOfARealKind_neverCrashes()
    {
        // Every cut of a real picture file either loads or ends in the box.
        Fixture f;
        QImage art = PanelArtwork::builtIn();
        for (const char* format : {"BMP", "JPEG"}) {
            const QString whole = f.save(QStringLiteral("whole"), art, format);
            QFile file(whole);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            f.options.setEach(true);
            f.options.setOwnPicture(0, true);
            // The cuts fall inside the header (20 bytes are fewer than the 54 a BMP starts with),
            // in the middle of the data, and just before the end, where a decoder may still
            // deliver a picture.
            for (qsizetype cut : {qsizetype(20), bytes.size() / 3, bytes.size() - 7}) {
                // Boxes add up over the clicks, so the list is emptied to make the count below
                // apply to this cut alone.
                MsgBox::clearShown();
                f.options.panels[0] = f.write(QStringLiteral("cut"), bytes.left(cut));
                f.backlight.Option4_Click(0);
                QVERIFY(MsgBox::shown().size() <= 1);
                if (!MsgBox::shown().isEmpty())
                    QVERIFY(MsgBox::shown().front().text.contains(QStringLiteral("481")));
            }
        }
    }

    void pictureOfAnotherKind_isNotTaken()
    {
        Fixture f;
        f.options.setEach(true);
        f.options.setOwnPicture(0, true);
        // The PNG is whole and Qt can read it, so the refusal rests on the kind of picture and not
        // on damage.
        f.options.panels[0] = f.save(QStringLiteral("panel.png"), solid({10, 10}, Qt::blue), "PNG");
        f.backlight.Option4_Click(0);
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(MsgBox::shown().front().text.startsWith(QStringLiteral("エラーです。\r\n\r\nエラーコード：481")));
    }

    void errorText_byCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("tail");
        const QString internal =
            QStringLiteral("　内部的なエラーです。ミスカへ報告してください。エラー場所：frmCtl.Option4_Click()");
        const QString path = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        const QString device = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
        QTest::newRow("7") << 7 << internal;
        QTest::newRow("28") << 28 << internal;
        QTest::newRow("51") << 51 << internal;
        QTest::newRow("53") << 53 << path;
        QTest::newRow("75") << 75 << path;
        QTest::newRow("76") << 76 << path;
        QTest::newRow("57") << 57 << device;
        QTest::newRow("68") << 68 << device;
        // A code outside the three groups gets the number and no explanation, hence the empty
        // tail.
        QTest::newRow("6") << 6 << QString();
    }
    void errorText_byCode()
    {
        QFETCH(int, code);
        QFETCH(QString, tail);
        // The number stands between the fixed opening and the tail, so code 53 gives the opening,
        // "53" and the text about the path.
        QCOMPARE(Backlight::errorText(code),
                 QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(code) + tail);
    }

    void smallerPicture_leavesTheWindowGreyAroundIt()
    {
        Fixture f;
        f.options.setEach(true);
        f.options.setOwnPicture(0, true);
        f.options.panels[0] = f.save(QStringLiteral("small.bmp"), solid({60, 40}, QColor(255, 0, 0)), "BMP");
        f.backlight.Option4_Click(0);
        // grab() paints the window into a pixmap, so the check covers what is really drawn and not
        // just the picture that was set. Point 5, 5 lies inside the 60 × 40 picture.
        const QImage shot = f.form.grab().toImage();
        QCOMPARE(shot.pixelColor(5, 5), QColor(255, 0, 0));
        // Below the stop-name display and above the labels, outside the picture: the window's grey.
        QCOMPARE(shot.pixelColor(300, 90), OleColor::toQColor(Form1::kWindowGrey));
    }
};

// The window and its labels are widgets and need a QApplication, which this macro creates when the
// test is built with Qt Widgets.
QTEST_MAIN(BacklightTest)
#include "test_backlight.moc"
