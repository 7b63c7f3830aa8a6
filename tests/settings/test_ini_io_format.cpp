// SPDX-License-Identifier: MIT
// The settings file's bytes: the documented layout byte for byte, round trips, every truncation,
// values and texts the format does not allow, and devices that fail.
#include "settings/settings_record.h"
#include "tests/settings/settings_image.h"

#include <QBuffer>
#include <QTest>

using SettingsFile::Field;
using SettingsFile::Settings;
using SettingsImage::Image;

namespace {

// Reads from an in-memory device. Fields that cannot be taken keep what `into` already held, so
// callers prefill it when they want to see that. `endPos` receives the device position after the
// read, which shows how many bytes were consumed.
SettingsFile::ReadResult readBytes(const QByteArray& bytes, Settings& into, qint64* endPos = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SettingsFile::ReadResult result = SettingsFile::read(buffer, into);
    if (endPos != nullptr)
        *endPos = buffer.pos();
    return result;
}

// Starts from default settings and only warns about a bad image. The test goes on, and the fault
// then shows in the caller's own comparisons.
Settings parse(const QByteArray& bytes)
{
    Settings s;
    const SettingsFile::ReadResult r = readBytes(bytes, s);
    // `value(0)` gives a default issue when the list is empty, so an incomplete read without
    // issues can still be printed.
    if (!r.complete() || !r.issues.isEmpty())
        qWarning("image did not read cleanly: %s", qPrintable(r.issues.value(0).description));
    return s;
}

// The digits are bytes in file order, so the int16 18 (0x0012) is written "1200".
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

} // namespace

// Most tests compare the reader and writer with a SettingsImage::Image, a picture of the file
// built from the tests' own field layout. Images with different numbers supply different contents,
// so a comparison can tell a field that was taken from the file from one that was kept.
class TestIniIoFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_followTheDocumentedOrder()
    {
        const auto& layout = SettingsImage::layout();
        // A mismatch ends the test here, so the loop casts to Field only indexes below
        // kFieldCount.
        QCOMPARE(layout.size(), SettingsFile::kFieldCount);
        for (int i = 0; i < layout.size(); ++i)
            QCOMPARE(SettingsFile::fieldName(static_cast<Field>(i)), layout[i].name);
    }

    // An empty text still takes the two bytes of its count, so 356 is the smallest whole file.
    // Block 11 is 18 digit formats of 6 bytes, 108 in all, which puts the int16 at offset 246.
    void emptyTexts_give356Bytes()
    {
        const QByteArray bytes = SettingsFile::serialize(Settings{});
        QCOMPARE(bytes.size(), SettingsFile::kEmptyFileSize);
        QCOMPARE(bytes, Image().bytes());
        // Block 10 is the int16 18, just before the 108 bytes of block 11.
        QCOMPARE(bytes.mid(356 - 108 - 2, 2), hex("1200"));
    }

    // The ten characters add ten bytes to 356; the two count bytes were already there for the
    // empty text.
    void todaysDateAlone_gives366Bytes()
    {
        Settings s;
        s.seiriken.FixedDate = QStringLiteral("2008/01/14");
        const QByteArray bytes = SettingsFile::serialize(s);
        QCOMPARE(bytes.size(), 366);
        const Image expected = Image().setText(QStringLiteral("FixedDate"), QStringLiteral("2008/01/14"));
        QCOMPARE(bytes, expected.bytes());
        const qsizetype at = expected.offsetOf(QStringLiteral("FixedDate"));
        // The literal is split because the escape \x00 would otherwise swallow the digits of 2008.
        // The length 12 is given because a plain C string would end at the zero byte.
        QCOMPARE(bytes.mid(at, 12), QByteArray("\x0a\x00"
                                               "2008/01/14",
                                               12));
    }

    // The count is in bytes, not characters: three for the drive and backslash plus three times
    // two is 9. FareDataDir is the first field, so its count stands at offset 0.
    void japaneseFolder_isStoredInCodePage932()
    {
        Settings s;
        s.folder.FareDataDir = QStringLiteral("C:\\運賃表");
        const QByteArray bytes = SettingsFile::serialize(s);
        // 運 89 5E, 賃 92 C0, 表 95 5C: nine bytes with the count in front.
        QCOMPARE(bytes.left(11), hex("0900") + QByteArray("C:\\") + hex("895e92c0955c"));
        // The last character ends in 0x5C, the same byte as a backslash, so decoding must go by
        // whole characters to get the folder back.
        QCOMPARE(parse(bytes).folder.FareDataDir, s.folder.FareDataDir);
    }

    // The 30 bytes are the 22 of block 7 and the 8 of block 8. ScrollSpeed follows the int16
    // EntryMode at once, at offset 2; padding would move it to 4. CtlTop has four different bytes,
    // so any wrong byte order shows.
    void numbers_areLittleEndianWithoutPadding()
    {
        Settings s;
        s.ctrlData.EntryMode = 1;
        s.ctrlData.ScrollSpeed = 2000;
        s.ctrlData.ScrollWait = 3000;
        s.ctrlData.CtlLeft = -15;
        s.ctrlData.CtlTop = 0x01020304;
        s.form.FormLeft = 150;
        const QByteArray bytes = SettingsFile::serialize(s);
        const qsizetype at = Image().offsetOf(QStringLiteral("EntryMode"));
        QCOMPARE(bytes.mid(at, 30), hex("0100"
                                        "d0070000"
                                        "b80b0000"
                                        "0000"
                                        "0000"
                                        "f1ffffff"
                                        "04030201"
                                        "96000000"
                                        "00000000"));
    }

    // Reads an image and writes it again. The end position must equal the image size, so no byte
    // is skipped or left over.
    void distinctValues_roundTripByteForByte()
    {
        const QByteArray image = SettingsImage::distinctImage(1).bytes();
        Settings s;
        qint64 end = 0;
        const SettingsFile::ReadResult r = readBytes(image, s, &end);
        QVERIFY(r.complete());
        QVERIFY(r.issues.isEmpty());
        QCOMPARE(end, image.size());
        QCOMPARE(SettingsFile::serialize(s), image);
    }

    // A round trip alone would still pass if reader and writer swapped the same two fields. This
    // test ties field names to struct members by comparing single members with the image's value
    // of that name.
    void distinctValues_landInTheirFields()
    {
        const Image image = SettingsImage::distinctImage(2);
        const Settings s = parse(image.bytes());
        const auto number = [&image](const char* name) {
            return image.value(SettingsImage::indexOf(QLatin1String(name))).toInt();
        };
        // The image keeps texts as encoded bytes, so they are decoded before the comparison.
        const auto text = [&image](const char* name) {
            return Sjis::decode(image.value(SettingsImage::indexOf(QLatin1String(name))).toByteArray());
        };
        QCOMPARE(s.folder.TapeDataDir, text("TapeDataDir"));
        QCOMPARE(s.panel.On2PanelFile, text("On2PanelFile"));
        QCOMPARE(int(s.panel.SeiriNumStyle), number("SeiriNumStyle"));
        QCOMPARE(int(s.degit.InfoColumn), number("InfoColumn"));
        QCOMPARE(int(s.degit.InfoColumnCell), number("InfoColumnCell"));
        QCOMPARE(s.chimei.TsugiColor, number("TsugiColor"));
        QCOMPARE(s.sound.StepSound3, text("StepSound3"));
        QCOMPARE(int(s.sound.StepColumn), number("StepColumn"));
        QCOMPARE(s.sound.PreSound, text("PreSound"));
        QCOMPARE(s.seiriken.FixedDate, text("FixedDate"));
        QCOMPARE(s.ctrlData.ScrollWait, number("ScrollWait"));
        QCOMPARE(s.ctrlData.CtlTop, number("CtlTop"));
        QCOMPARE(s.form.FormTop, number("FormTop"));
        QCOMPARE(s.customColors[16], number("CustomColors(16)"));
        // Names and indexes differ here: the digit formats are named from 1 but stored from 0,
        // while CustomColors(16) is element 16.
        QCOMPARE(int(s.degitFormats[0].Shift), number("DegitFormats(1).Shift"));
        QCOMPARE(int(s.degitFormats[6].ZeroMode), number("DegitFormats(7).ZeroMode"));
        QCOMPARE(int(s.degitFormats[17].FillZero), number("DegitFormats(18).FillZero"));
    }

    // Cuts the file at each length from 0 to one byte short of whole. The last field is therefore
    // always incomplete, and `whole` stays a valid index into the layout.
    void everyTruncation_takesTheWholeFieldsBeforeIt()
    {
        const Image file = SettingsImage::distinctImage(3);
        const Image before = SettingsImage::distinctImage(4);
        const QByteArray bytes = file.bytes();
        const QList<qsizetype> ends = file.ends();
        const Settings start = parse(before.bytes());
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            Settings s = start;
            qint64 end = 0;
            const SettingsFile::ReadResult r = readBytes(bytes.left(length), s, &end);
            // Counts the fields that end at or before the cut. With ends at 10, 12 and 16, a cut
            // at 15 gives 2: the third field is only partly there and does not count.
            const int whole = static_cast<int>(
                std::count_if(ends.begin(), ends.end(), [length](qsizetype e) { return e <= length; }));
            QCOMPARE(r.fieldsRead, whole);
            QVERIFY(!r.complete());
            // Reading stops at the first field that is cut, so there is one issue and not one for
            // each field after it.
            QCOMPARE(r.issues.size(), 1);
            QCOMPARE(r.issues.first().code, ErrorCode::InputPastEndOfFile);
            // Field numbers start at 0, so the count of whole fields is also the number of the
            // first incomplete one.
            QCOMPARE(r.issues.first().field, static_cast<Field>(whole));
            QVERIFY(r.issues.first().description.contains(SettingsImage::layout().at(whole).name));
            QVERIFY(end <= length);
            // The fields that were there come from the file, the others stay as they were.
            QCOMPARE(SettingsFile::serialize(s), file.mixed(before, whole));
        }
    }

    // The stored count says 5, yet the eighteenth format must still come from the file: the reader
    // takes 18 whatever block 10 says.
    void block10_isNotReadBack()
    {
        Image image = SettingsImage::distinctImage(5);
        image.set(QStringLiteral("DegitFormatCount"), 5);
        const Settings s = parse(image.bytes());
        QCOMPARE(int(s.degitFormats[17].Shift),
                 image.value(SettingsImage::indexOf(QStringLiteral("DegitFormats(18).Shift"))).toInt());
    }

    // Extra bytes are no issue, and the device is left standing just behind the last block, in
    // front of the four bytes of "tail".
    void bytesAfterTheLastBlock_areLeftUnread()
    {
        const QByteArray image = SettingsImage::distinctImage(6).bytes();
        Settings s;
        qint64 end = 0;
        const SettingsFile::ReadResult r = readBytes(image + QByteArray("tail"), s, &end);
        QVERIFY(r.complete());
        QVERIFY(r.issues.isEmpty());
        QCOMPARE(end, image.size());
    }

    // Each row puts one number into one field and says whether the reader takes it. The same
    // number can be right for one kind and wrong for another: −1 is an option's selected state but
    // no value for a check.
    void valuesOutsideTheFormat_areRejected_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        // Checks are 0 or 1, options −1 or 0, colours 0x00BBGGRR; the panel's entry mode is 0 or 1.
        QTest::newRow("check 2") << "AutoSeiriNum" << 2 << false;
        QTest::newRow("check -1") << "InfoStopFromZero" << -1 << false;
        QTest::newRow("check 1") << "TsugiBold" << 1 << true;
        QTest::newRow("option 1") << "PanelAuto" << 1 << false;
        QTest::newRow("option -2") << "DateFixed" << -2 << false;
        QTest::newRow("option -1") << "PreByFlag" << -1 << true;
        QTest::newRow("colour high byte") << "SeiriColorOff" << 0x01000000 << false;
        QTest::newRow("system colour") << "ChimeiFore" << int(0x80000005) << false;
        QTest::newRow("colour -1") << "CustomColors(4)" << -1 << false;
        // 0xFFFFFF is the largest colour with a zero high byte, the upper end of what is taken.
        QTest::newRow("white") << "DegitFore" << 0xFFFFFF << true;
        QTest::newRow("entry mode 2") << "EntryMode" << 2 << false;
        QTest::newRow("preview open 3") << "PreviewOpen" << 3 << false;
        // Lists, sliders and positions are the controls' to judge.
        QTest::newRow("list 999") << "InfoColumn" << 999 << true;
        // An int32 field, so 70000 is stored whole; the reader passes it on without a range check.
        QTest::newRow("slider 70000") << "ScrollSpeed" << 70000 << true;
        QTest::newRow("far left") << "CtlLeft" << -2000000000 << true;
    }

    void valuesOutsideTheFormat_areRejected()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(bool, taken);
        const Image before = SettingsImage::distinctImage(7);
        Image file = SettingsImage::distinctImage(8);
        file.set(field, value);
        const int index = SettingsImage::indexOf(field);

        Settings s = parse(before.bytes());
        const SettingsFile::ReadResult r = readBytes(file.bytes(), s);
        // A rejected value is still consumed at its full width, so the read stays complete and the
        // later fields keep their places.
        QVERIFY(r.complete());
        QCOMPARE(r.usable(static_cast<Field>(index)), taken);
        // A rejected field keeps what the receiver had; every other field is taken.
        QByteArray expected = file.bytes();
        if (!taken) {
            QCOMPARE(r.issues.size(), 1);
            QCOMPARE(r.issues.first().code, ErrorCode::InvalidPropertyValue);
            QCOMPARE(r.issues.first().field, static_cast<Field>(index));
            QVERIFY(r.issues.first().description.contains(field));
            const qsizetype at = file.offsetOf(field);
            // Builds the expected file by putting the receiver's old bytes over the rejected
            // field. The offset comes from `file`, because the texts in front of the field are the
            // ones taken from there.
            expected.replace(at, file.field(index).size(), before.field(index));
        } else {
            QVERIFY(r.issues.isEmpty());
        }
        QCOMPARE(SettingsFile::serialize(s), expected);
    }

    // A lead byte needs a valid trail byte: 0x20 is none, and 0x82 as the sixth and last byte has
    // nothing behind it. 0x5C after 0x95 is a trail byte and not a backslash.
    void textsThatDoNotDecode_areRejected_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("lead byte, space") << hex("8120") << false;
        QTest::newRow("lead byte at the end") << QByteArray("sound\x82", 6) << false;
        QTest::newRow("0xFF") << hex("41ff42") << false;
        QTest::newRow("half-width katakana") << hex("b1b2b3") << true;
        QTest::newRow("trail byte 0x5C") << hex("955c") << true;
        QTest::newRow("NEC special") << hex("8740") << true;
    }

    // The raw bytes go in behind a correct count, so only the decoding can fail. The count still
    // tells the reader where the next field starts.
    void textsThatDoNotDecode_areRejected()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        Image file = SettingsImage::distinctImage(9);
        file.setBytes(QStringLiteral("StepSound2"), bytes);
        Settings s;
        s.sound.StepSound2 = QStringLiteral("kept");
        const SettingsFile::ReadResult r = readBytes(file.bytes(), s);
        QVERIFY(r.complete());
        QCOMPARE(r.usable(Field::StepSound2), taken);
        if (taken) {
            QVERIFY(r.issues.isEmpty());
            QCOMPARE(Sjis::encode(s.sound.StepSound2), bytes);
        } else {
            QCOMPARE(r.issues.size(), 1);
            QCOMPARE(r.issues.first().code, ErrorCode::InvalidPropertyValue);
            QCOMPARE(s.sound.StepSound2, QStringLiteral("kept"));
            // The fields after it are read as usual.
            QVERIFY(r.usable(Field::StepSound3));
        }
    }

    // The count is an unsigned 16-bit number, so a text holds at most 65535 bytes. Two-byte
    // characters fill 32767 × 2 = 65534, since one more would need 65536; a single-byte character
    // in front makes it 65535.
    void longTexts_areCutAtACharacterBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("double-byte") << QString(40000, QChar(0x904B)) << 65534; // 運 × 32767
        QTest::newRow("odd start") << QStringLiteral("a") + QString(40000, QChar(0x904B)) << 65535;
        QTest::newRow("single-byte") << QString(70000, QLatin1Char('x')) << 65535;
        QTest::newRow("fits") << QString(65535, QLatin1Char('y')) << 65535;
    }

    void longTexts_areCutAtACharacterBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        Settings s;
        s.sound.PreSound3 = text;
        const QByteArray bytes = SettingsFile::serialize(s);
        // The empty file already includes the text's two count bytes, so only the text's own bytes
        // are added.
        QCOMPARE(bytes.size(), SettingsFile::kEmptyFileSize + count);
        const Settings back = parse(bytes);
        // An empty text would pass this check too; the byte length on the next line rules that
        // out.
        QVERIFY(text.startsWith(back.sound.PreSound3));
        QCOMPARE(Sjis::byteLength(back.sound.PreSound3), count);
    }

    // The emoji is two UTF-16 units in a QString but becomes a single question mark, giving 10 + 1
    // = 11 bytes. The text's count is at offset 2, behind the empty first folder's.
    void unencodableCharacters_becomeQuestionMarks()
    {
        Settings s;
        s.folder.TapeDataDir = QStringLiteral("/home/bus/\U0001F68C");
        const QByteArray bytes = SettingsFile::serialize(s);
        QCOMPARE(bytes.mid(2, 13), hex("0b00") + QByteArray("/home/bus/?"));
    }

    // The file to be written has 366 bytes, so a budget of 365 fails on the very last one and 0 on
    // the first.
    void writeFailure_afterAnyNumberOfBytes_isADeviceError_data()
    {
        QTest::addColumn<qint64>("budget");
        for (qint64 n : {qint64(0), qint64(1), qint64(200), qint64(365)})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    void writeFailure_afterAnyNumberOfBytes_isADeviceError()
    {
        QFETCH(qint64, budget);
        Settings s;
        s.seiriken.FixedDate = QStringLiteral("2008/01/14");
        SettingsImage::FailingDevice device(budget);
        device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        try {
            SettingsFile::write(device, s);
            // Reached only when write() returns normally.
            QFAIL("a short write was reported as success");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.code(), ErrorCode::DeviceIoError);
        }
    }

    // The budget of 1048576 bytes is far above the file's size, so this checks the test device
    // along with the writer.
    void writeToAWholeDevice_isTheSerializedFile()
    {
        const Settings s = parse(SettingsImage::distinctImage(10).bytes());
        SettingsImage::FailingDevice device(1 << 20);
        device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        SettingsFile::write(device, s);
        QCOMPARE(device.written(), SettingsImage::distinctImage(10).bytes());
    }

    // The device gives out the bytes up to the end of EntryMode and then fails. The code must be
    // DeviceIoError, not the InputPastEndOfFile that a short file gives.
    void readFailure_isADeviceError_andKeepsWhatWasRead()
    {
        const Image file = SettingsImage::distinctImage(11);
        const QList<qsizetype> ends = file.ends();
        const int index = SettingsImage::indexOf(QStringLiteral("ScrollSpeed"));
        SettingsImage::FailingDevice device(ends.at(index - 1), file.bytes());
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        Settings s;
        const SettingsFile::ReadResult r = SettingsFile::read(device, s);
        QCOMPARE(r.fieldsRead, index);
        QCOMPARE(r.issues.size(), 1);
        QCOMPARE(r.issues.first().code, ErrorCode::DeviceIoError);
        QCOMPARE(int(s.ctrlData.EntryMode), file.value(index - 1).toInt());
        // The field that failed keeps the default it had before the read.
        QCOMPARE(s.ctrlData.ScrollSpeed, 0);
    }
};

// Only bytes and devices are tested here, no widgets, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestIniIoFormat)
#include "test_ini_io_format.moc"
