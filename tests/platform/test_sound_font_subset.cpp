// SPDX-License-Identifier: MIT
// The sound font cut to a few programs: its tables, its image over the original file, the fonts
// it refuses, and through FluidSynth the same sound as the whole font.
#include "platform/media/midi_renderer.h"
#include "platform/media/sound_font_subset.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/platform/sound_font_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>

using namespace SoundFontFixtures;
using SoundFontSubset::Programs;

namespace {

// One bit for each program, so a number listed twice counts once and an empty list is the empty
// set.
Programs programsOf(std::initializer_list<int> list)
{
    Programs p;
    for (int n : list)
        p.set(std::size_t(n));
    return p;
}

/// The tables of a pdta list, by their names.
std::map<QByteArray, QByteArray> tablesOf(const QByteArray& pdtaList)
{
    std::map<QByteArray, QByteArray> tables;
    // Skips the list's header: "LIST", its size and its type, four bytes each. The argument must
    // therefore be the whole chunk.
    qsizetype pos = 12;
    while (pdtaList.size() - pos >= 8) {
        const quint32 size = qFromLittleEndian<quint32>(pdtaList.constData() + pos + 4);
        tables[pdtaList.mid(pos, 4)] = pdtaList.mid(pos + 8, size);
        // No pad byte is skipped, which an odd size would need: the records here have 38, 4, 10,
        // 22 or 46 bytes, so whole tables have an even size.
        pos += 8 + size;
    }
    return tables;
}

// The offset counts bytes, not records, and is not checked against the table, so tests compare the
// table's size first where they can.
quint16 at16(const QByteArray& table, qsizetype offset)
{
    return qFromLittleEndian<quint16>(table.constData() + offset);
}

// Names fill a fixed field of 20 bytes at the start of a record, padded with zeros; the text ends
// at the first zero, or at the field's end when there is none.
QByteArray nameOf(const QByteArray& table, qsizetype record, qsizetype bytes)
{
    return table.mid(record * bytes, 20).split('\0').front();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Note on at once and note off 240 ticks later, so notes added one after the other play in turn
// and do not overlap. The channel counts from 0 and goes into the low four bits of the status
// byte.
QByteArray noteOf(int channel, int key)
{
    using SoundFixtures::varLen;
    QByteArray e;
    e.append(varLen(0)).append(char(0x90 | channel)).append(char(key)).append('\x64');
    e.append(varLen(240)).append(char(0x80 | channel)).append(char(key)).append('\x40');
    return e;
}

// Has a delta time of zero, so it takes effect at the moment the event before it ends, ahead of
// the next note.
QByteArray programOf(int channel, int p)
{
    return SoundFixtures::varLen(0).append(char(0xC0 | channel)).append(char(p));
}

/// "program:key,key program:key" as keys of programs.
SoundFontSubset::ProgramKeys keysOf(const QString& text)
{
    // Starts with no key for any program. "0:100 8:10" sets key 100 of program 0 and key 10 of
    // program 8.
    SoundFontSubset::ProgramKeys keys{};
    for (const QString& program : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = program.split(u':');
        SoundFontSubset::Keys& k = keys[parts[0].toUInt()];
        // A program with nothing after its colon, as in "0:", adds no key; value(1) also gives an
        // empty text where the colon itself is missing.
        for (const QString& key : parts.value(1).split(u',', Qt::SkipEmptyParts))
            k.set(key.toUInt());
    }
    return keys;
}

// A failed read gives an empty array, which the caller's size check then catches.
QByteArray readWhole(SoundFontSubset::Reader& reader, qint64 size)
{
    QByteArray out(size, '\0');
    return reader.read(out.data(), size) ? out : QByteArray();
}

} // namespace

// The tests share a temporary folder and the count of published parts, which is not tied to one
// renderer. Renderers and published images are therefore locals: they must be gone when the next
// test expects a count starting from zero.
class SoundFontSubsetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this first, and when it fails the other tests are not run, so they may rely on
    // the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Cuts the font to programs 8 and 16 and follows the references down through the tables, from
    // presets to zones, instruments and samples, to see that each index was renumbered to match
    // the records that remain.
    void subset_keepsThePresetsOfItsProgramsInEveryBank_andWhatTheyUse()
    {
        const QByteArray pdtaList = presetData(generalMidiLike());
        const QByteArray pdta = pdtaList.mid(4); // after the list type
        const std::optional<QByteArray> cut = SoundFontSubset::subsetPresetData(pdta, programsOf({8, 16}));
        QVERIFY(cut);
        auto t = tablesOf(*cut);
        // Presets (0,8), (8,8) and the kit (128,16), in their order, then the terminal one.
        const QByteArray& phdr = t["phdr"];
        // Three presets and the terminal record, 38 bytes each. Every table ends in such a record,
        // so the sizes below are one record more than the entries kept.
        QCOMPARE(phdr.size(), 4 * 38);
        const QList<QByteArray> names{nameOf(phdr, 0, 38), nameOf(phdr, 1, 38), nameOf(phdr, 2, 38),
                                      nameOf(phdr, 3, 38)};
        QCOMPARE(names, (QList<QByteArray>{"P0:8", "P8:8", "P128:16", "EOP"}));
        // The field at byte 24 is the preset's first bag. A preset's zones end where the next
        // one's begin, so the terminal record has to point just past the last zone.
        QCOMPARE(at16(phdr, qsizetype(3) * 38 + 24), quint16(3)); // EOP on the terminal bag
        // Each kept preset's one zone names its instrument, renumbered: 1, 2, 6 → 0, 1, 2.
        const QByteArray& pbag = t["pbag"];
        QCOMPARE(pbag.size(), 4 * 4);
        QCOMPARE(at16(pbag, qsizetype(3) * 4), quint16(3)); // the terminal bag after the three generators
        const QByteArray& pgen = t["pgen"];
        QCOMPARE(pgen.size(), 4 * 4);
        for (qsizetype g = 0; g < 3; ++g) {
            // Generator 41 names the instrument of a zone; its amount, two bytes further on, is
            // the new index.
            QCOMPARE(at16(pgen, g * 4), quint16(41));
            QCOMPARE(at16(pgen, g * 4 + 2), quint16(g));
        }
        QCOMPARE(pgen.right(4), QByteArray(4, '\0'));
        QCOMPARE(t["pmod"], QByteArray(10, '\0'));
        const QByteArray& inst = t["inst"];
        QCOMPARE(inst.size(), 4 * 22);
        QCOMPARE(nameOf(inst, 0, 22), QByteArray("I1"));
        QCOMPARE(nameOf(inst, 1, 22), QByteArray("I2"));
        QCOMPARE(nameOf(inst, 2, 22), QByteArray("I6"));
        QCOMPARE(nameOf(inst, 3, 22), QByteArray("EOI"));
        // The field at byte 20 is the instrument's first bag, so the terminal record holds the
        // number of zones.
        QCOMPARE(at16(inst, 3 * 22 + 20), quint16(4)); // zones: 1 + 2 + 1
        // Samples 2, 3, 4, 8 → 0..3; their places in the sample data unchanged.
        const QByteArray& igen = t["igen"];
        // Four zones of three generators and the terminal one. The sample is the last generator of
        // its zone, hence the records 2, 5, 8 and 11 below.
        QCOMPARE(igen.size(), (4 * 3 + 1) * 4);
        const QList<quint16> sampleIds{at16(igen, 2 * 4 + 2), at16(igen, 5 * 4 + 2), at16(igen, 8 * 4 + 2),
                                       at16(igen, 11 * 4 + 2)};
        QCOMPARE(sampleIds, (QList<quint16>{0, 1, 2, 3}));
        const QByteArray& shdr = t["shdr"];
        QCOMPARE(shdr.size(), 5 * 46);
        // The list made by the fixture begins at its type, while tablesOf() expects the chunk
        // header as well, so it is wrapped again first.
        const QByteArray original = tablesOf(chunk("LIST", pdtaList))["shdr"];
        const int kept[] = {2, 3, 4, 8};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(nameOf(shdr, i, 46), "S" + QByteArray::number(kept[i]));
            // Compares bytes 20 to 41 of each record. The last four, the sample link and type, are
            // not covered by this check.
            QCOMPARE(shdr.mid(i * 46 + 20, 22), original.mid(kept[i] * 46 + 20, 22)); // offsets, rate, pitch
        }
        QCOMPARE(nameOf(shdr, 4, 46), QByteArray("EOS"));
        // A cut of a cut with every program is the same cut: its indices hold together.
        QCOMPARE(SoundFontSubset::subsetPresetData(cut->mid(12), Programs().set()), cut);
    }

    void subset_keepsGlobalZonesAndModulators_andSharedInstrumentsOnce()
    {
        const QByteArray pdtaList = presetData(generalMidiLike());
        const QByteArray pdta = pdtaList.mid(4); // after the list type
        const std::optional<QByteArray> cut = SoundFontSubset::subsetPresetData(pdta, programsOf({0, 8, 14, 48}));
        QVERIFY(cut);
        auto t = tablesOf(*cut);
        QCOMPARE(t["phdr"].size(), 7 * 38); // (0,0) (0,8) (8,8) (0,14) (0,48) (128,0), EOP
        // Two global zones, each with its tuning and its modulator.
        QCOMPARE(t["pmod"].size(), 3 * 10);
        // Byte 2 is the modulator's destination, which must be carried over as it stands; it has
        // nothing to do with program 48 in the chosen set.
        QCOMPARE(at16(t["pmod"], 2), quint16(48));
        // Instrument 1 is used by two presets, sample 2 by two instruments: each is there once.
        QCOMPARE(t["inst"].size(), 7 * 22); // 0 1 2 3 4 5, EOI
        QCOMPARE(t["shdr"].size(), 9 * 46); // 0-7, EOS
        // Nothing chosen: only the terminal records, as a font of no preset.
        const std::optional<QByteArray> none = SoundFontSubset::subsetPresetData(pdta, Programs());
        // An empty choice is a valid cut and gives a value; only a font that cannot be cut gives
        // none.
        QVERIFY(none);
        auto empty = tablesOf(*none);
        QCOMPARE(nameOf(empty["phdr"], 0, 38), QByteArray("EOP"));
        QCOMPARE(empty["shdr"].size(), 46);
    }

    void subset_keepsTheZonesOfTheKeys_data()
    {
        // The fixture (zoned()): program 0 is the piano (I0 of four zones, no preset range) and
        // the kit (I2 for 35-40, I3 for 41-81); program 8 plays I0 for 0-59 and I1 for 60-127;
        // program 14 has a global zone and I1 for 50-70; program 16 I3 in a range of no key.
        QTest::addColumn<QString>("keys");
        // The names of the samples kept, in their order in the cut.
        QTest::addColumn<QByteArrayList>("samples");
        // Both counts leave out the terminal record, and they include global zones.
        QTest::addColumn<int>("presetZones");
        QTest::addColumn<int>("instrumentZones");
        // Program 0 keeps two preset zones whatever the key, as the row without a key shows. Key
        // 40 adds the kit's zone for 35-40 and so makes three; key 32 below lies outside both kit
        // ranges and adds none.
        QTest::newRow("a key inside a zone") << "0:40" << QByteArrayList{"S1", "S6"} << 3 << 2;
        QTest::newRow("a zone's lowest key") << "0:32" << QByteArrayList{"S1"} << 2 << 1;
        QTest::newRow("a zone's highest key") << "0:31" << QByteArrayList{"S0"} << 2 << 1;
        // Keys 63 and 64 fall in neighbouring zones of the piano, giving S1 and S2, and both in
        // the kit's range 41-81, which gives S7.
        QTest::newRow("the keys on either side of an edge") << "0:63,64" << QByteArrayList{"S1", "S2", "S7"} << 3 << 3;
        QTest::newRow("the lowest and highest keys") << "0:0,127" << QByteArrayList{"S0", "S3"} << 2 << 2;
        // The presets and their zones without a range stay, as the fallbacks need them.
        QTest::newRow("no key") << "0:" << QByteArrayList{} << 2 << 0;
        QTest::newRow("a preset zone's range, inside") << "8:59" << QByteArrayList{"S1"} << 1 << 1;
        // Key 60 leaves the zone for 0-59 and enters the one for 60-127. Two instrument zones
        // remain for one sample, as I1's global zone stays with the zone that plays S4.
        QTest::newRow("a preset zone's range, its first key") << "8:60" << QByteArrayList{"S4"} << 1 << 2;
        QTest::newRow("keys through two preset zones") << "8:10,100" << QByteArrayList{"S0", "S5"} << 2 << 3;
        // I0 gets the piano's 100 and program 8's 10, never program 8's keys outside 0-59.
        QTest::newRow("a shared instrument, each preset's keys")
            << "0:100 8:10" << QByteArrayList{"S0", "S3"} << 3 << 2;
        // I0 is asked for key 40 alone, since program 8 reaches it only up to 59. Four instrument
        // zones remain: one for each of S1, S5 and S6, and I1's global zone.
        QTest::newRow("a shared instrument, within the preset zone's range")
            << "0:40 8:100" << QByteArrayList{"S1", "S5", "S6"} << 4 << 4;
        QTest::newRow("a range of no key is taken as the whole keyboard") << "16:5" << QByteArrayList{"S7"} << 1 << 1;
        // Key 49 is just below the range 50-70, so the zone goes and I1 with it, and only the
        // preset's global zone is left.
        QTest::newRow("outside the only zone, the global zone stays") << "14:49" << QByteArrayList{} << 1 << 0;
        QTest::newRow("inside it, the instrument's global zone too") << "14:70" << QByteArrayList{"S5"} << 2 << 2;
        // The font has no preset for program 9, which gives an empty cut and not a failure.
        QTest::newRow("keys of a program not asked for") << "9:60" << QByteArrayList{} << 0 << 0;
    }

    void subset_keepsTheZonesOfTheKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QByteArrayList, samples);
        QFETCH(int, presetZones);
        QFETCH(int, instrumentZones);
        const SoundFontSubset::ProgramKeys programKeys = keysOf(keys);
        Programs programs;
        // The set of programs is taken from the same text as the keys, so a program with no keys
        // is still chosen.
        for (const QString& program : keys.split(u' '))
            programs.set(program.section(u':', 0, 0).toUInt());
        const QByteArray pdta = presetData(zoned()).mid(4);
        const std::optional<QByteArray> cut = SoundFontSubset::subsetPresetData(pdta, programs, programKeys);
        QVERIFY(cut);
        auto t = tablesOf(*cut);
        QByteArrayList kept;
        // Stops before the terminal record, which is no sample.
        for (qsizetype s = 0; s + 1 < t["shdr"].size() / 46; ++s)
            kept.append(nameOf(t["shdr"], s, 46));
        QCOMPARE(kept, samples);
        QCOMPARE(int(t["pbag"].size() / 4 - 1), presetZones);
        QCOMPARE(int(t["ibag"].size() / 4 - 1), instrumentZones);
        // Its indices hold together: cut again with every key, it is the same.
        QCOMPARE(SoundFontSubset::subsetPresetData(cut->mid(12), Programs().set()), cut);
    }

    // The image is a font that exists only as pieces: a new header, ranges of the original file
    // and the cut preset data. The reader has to make them look like one file.
    void image_readsTheOriginalsBytes_andItsOwnPresetData()
    {
        const QByteArray font = fontImage(generalMidiLike());
        const QString path = m_dir.filePath(QStringLiteral("font.sf2"));
        QVERIFY(writeFile(path, font));
        const std::optional<SoundFontSubset::Image> image = SoundFontSubset::build(path, programsOf({48}));
        QVERIFY(image);
        // The reader shares the image; the same one is used again at the end to see that a changed
        // file is refused.
        auto shared = std::make_shared<const SoundFontSubset::Image>(*image);
        SoundFontSubset::Reader reader(shared);
        QVERIFY(reader.open());
        const QByteArray bytes = readWhole(reader, image->size);
        QCOMPARE(bytes.size(), image->size);
        QCOMPARE(reader.tell(), image->size);
        // RIFF header of the new size, the original's INFO and sample data byte for byte, the cut.
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        // A RIFF size does not count the 8 bytes of the id and the size itself.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(image->size - 8));
        // QBuffer only takes a pointer it could write through; opened for reading only, it leaves
        // the font as it is.
        QBuffer original(const_cast<QByteArray*>(&font));
        QVERIFY(original.open(QIODevice::ReadOnly));
        const std::optional<SoundFontSubset::Layout> layout = SoundFontSubset::readLayout(original);
        QVERIFY(layout);
        const qint64 kept = layout->infoBytes + layout->sdtaBytes;
        // The four extra bytes are the "sfbk" type, which stands between the RIFF size and the
        // first list.
        QCOMPARE(bytes.mid(8, 4 + kept), font.mid(8, 4 + kept));
        // The layout's position is that of the list header, so 12 bytes are skipped to reach the
        // tables.
        const QByteArray cut =
            *SoundFontSubset::subsetPresetData(font.mid(layout->pdtaAt + 12, layout->pdtaBytes - 12), programsOf({48}));
        QCOMPARE(bytes.mid(12 + kept), cut);

        // Reads across a segment's end, seeks as fseek, never past either end.
        QVERIFY(reader.seek(-(cut.size() + 6), SEEK_END));
        QByteArray across(12, '\0');
        QVERIFY(reader.read(across.data(), 12));
        QCOMPARE(across, bytes.mid(image->size - cut.size() - 6, 12));
        QVERIFY(reader.seek(-12, SEEK_CUR));
        QCOMPARE(reader.tell(), image->size - cut.size() - 6);
        // A refused seek leaves the position alone, and so does a read that asks for more than is
        // left: below, 5 bytes are asked for with 4 remaining, and the position stays where it
        // was.
        QVERIFY(!reader.seek(image->size + 1, SEEK_SET));
        QVERIFY(!reader.seek(-1, SEEK_SET));
        QVERIFY(reader.seek(-4, SEEK_END));
        QVERIFY(!reader.read(across.data(), 5));
        QCOMPARE(reader.tell(), image->size - 4);

        // A font replaced by another file is not read as the one the image was made of.
        QVERIFY(writeFile(path, font + QByteArray(2, '\0')));
        SoundFontSubset::Reader stale(shared);
        QVERIFY(!stale.open());
    }

    // Publishing gives an image a name that stands in for a file path. The same font and programs
    // give the same name, others a different one, and the name opens only as long as a handle is
    // held.
    void publish_namesAnImageForTheLoader_whileItIsHeld()
    {
        const QString path = m_dir.filePath(QStringLiteral("published.sf2"));
        QVERIFY(writeFile(path, fontImage(generalMidiLike())));
        auto first = SoundFontSubset::publish(*SoundFontSubset::build(path, programsOf({0})));
        auto same = SoundFontSubset::publish(*SoundFontSubset::build(path, programsOf({0})));
        auto other = SoundFontSubset::publish(*SoundFontSubset::build(path, programsOf({8})));
        QCOMPARE(same->name(), first->name());
        QVERIFY(other->name() != first->name());
        QVERIFY(SoundFontSubset::open(first->name().constData()));
        QVERIFY(!SoundFontSubset::open(QFile::encodeName(path).constData())); // a path is not ours
        QVERIFY(!SoundFontSubset::open(nullptr));
        // Copied before the handle is let go, as it cannot be asked for its name afterwards.
        const QByteArray name = other->name();
        other.reset();
        QVERIFY(!SoundFontSubset::open(name.constData()));
    }

    // Each row is the good font with one thing wrong, so a refusal can be put down to that alone.
    // The offsets come from the layout of the good font.
    void damagedFont_isNotCut_data()
    {
        QTest::addColumn<QByteArray>("font");
        const QByteArray good = fontImage(generalMidiLike());
        QBuffer buffer(const_cast<QByteArray*>(&good));
        buffer.open(QIODevice::ReadOnly);
        const SoundFontSubset::Layout l = *SoundFontSubset::readLayout(buffer);
        const qsizetype pdta = qsizetype(l.pdtaAt + 12); // the first table's header
        // The search starts at the first table, so the same four letters earlier in the file, in
        // the sample data for instance, are not taken for a table.
        const auto table = [&](const char* id) { return qsizetype(good.indexOf(id, pdta)); };
        // A field of a record of a table of the preset data.
        const auto field = [&](const char* id, qsizetype record, qsizetype bytes, qsizetype offset) {
            // Skips the table's own header of 8 bytes, then whole records, then goes to the field.
            return table(id) + 8 + record * bytes + offset;
        };
        const auto with = [&](qsizetype at, const QByteArray& bytes) {
            // Works on a copy and overwrites as many bytes as it is given, so the font keeps its
            // length and the other offsets stay valid.
            QByteArray f = good;
            f.replace(at, bytes.size(), bytes);
            return f;
        };
        const auto le16 = [](quint16 v) {
            QByteArray b;
            put16(b, v);
            return b;
        };
        const auto le32 = [](quint32 v) {
            QByteArray b;
            put32(b, v);
            return b;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut off in the sample data") << good.left(qsizetype(l.sdtaAt + 100));
        QTest::newRow("cut off in the preset data") << good.left(good.size() - 30);
        // The right value is the file's size less 8, so this claims just 8 bytes too many.
        QTest::newRow("RIFF larger than the file") << with(4, le32(quint32(good.size())));
        QTest::newRow("not sfbk") << with(8, "sfbX");
        // Byte 4 of a list is its size and byte 8 its type, which the next row changes.
        QTest::newRow("INFO larger than the RIFF") << with(qsizetype(l.infoAt + 4), le32(0x7FFFFFF0));
        QTest::newRow("lists out of order") << with(qsizetype(l.infoAt + 8), "pdta");
        QTest::newRow("no smpl") << with(qsizetype(l.sdtaAt + 12), "smpX");
        QTest::newRow("smpl larger than its list") << with(qsizetype(l.sdtaAt + 16), le32(quint32(l.sdtaBytes)));
        QTest::newRow("tables out of order") << with(table("pbag"), "pmod");
        // 37 * 8 = 296 bytes do not divide into records of 38, though the size is still smaller
        // than the table.
        QTest::newRow("phdr not of whole records") << with(table("phdr") + 4, le32(37 * 8));
        // So near the top of 32 bits that adding it to a position in 32-bit arithmetic would wrap
        // round to a small number and look as if it fitted.
        QTest::newRow("table larger than the preset data") << with(table("shdr") + 4, le32(0xFFFFFFF0));
        QTest::newRow("no terminal sample") << with(table("shdr") + 4, le32(0));
        // The second preset's first bag after the third's.
        QTest::newRow("bag indices decreasing") << with(field("phdr", 1, 38, 24), le16(9));
        QTest::newRow("last bag beyond pbag") << with(field("phdr", 7, 38, 24), le16(500));
        // A bag holds two indices: the generator's at byte 0 and the modulator's at byte 2, which
        // the next row lowers the order of.
        QTest::newRow("generator index beyond pgen") << with(field("pbag", 10, 4, 0), le16(400));
        QTest::newRow("modulator index decreasing") << with(field("ibag", 1, 4, 2), le16(9));
        // Instruments are numbered from 0 to 6 here. Record 7 is the terminal one, which a zone
        // must not name.
        QTest::newRow("instrument beyond inst") << with(field("pgen", 1, 4, 2), le16(7));
        QTest::newRow("sample beyond shdr") << with(field("igen", 2, 4, 2), le16(9));
        QTest::newRow("instrument bag beyond ibag") << with(field("inst", 7, 22, 20), le16(0xFFFF));
    }

    // Tried with every program and with program 0 alone: damage must be refused even where the
    // chosen programs may not use the damaged record.
    void damagedFont_isNotCut()
    {
        QFETCH(QByteArray, font);
        const QString path = m_dir.filePath(QStringLiteral("damaged.sf2"));
        QVERIFY(writeFile(path, font));
        QVERIFY(!SoundFontSubset::build(path, Programs().set()));
        QVERIFY(!SoundFontSubset::build(path, programsOf({0})));
    }

    // Through FluidSynth: the same samples out of the cut font as out of the whole one.
    void render_inParts_soundsAsTheWholeFont_data()
    {
        using SoundFixtures::varLen;
        QTest::addColumn<QList<QByteArray>>("files");
        const auto note = noteOf;
        const auto program = programOf;
        // Controller 0 selects the bank. The zero is appended as a character, so it is one byte of
        // the event and not the end of a string.
        const auto bank = [](int channel, int b) {
            return varLen(0).append(char(0xB0 | channel)).append('\0').append(char(b));
        };
        QTest::newRow("the default program") << QList<QByteArray>{note(0, 60) + note(0, 72)};
        // The program changes twice on one channel, so the renderer has to have the right part
        // ready each time before the notes sound.
        QTest::newRow("a program not loaded yet, then another")
            << QList<QByteArray>{program(0, 8) + note(0, 60) + program(0, 14) + note(0, 40) + note(0, 90)};
        QTest::newRow("a bank of its own") << QList<QByteArray>{bank(1, 8) + program(1, 8) + note(1, 64)};
        QTest::newRow("a missing bank falls back to bank 0")
            << QList<QByteArray>{bank(1, 3) + program(1, 14) + note(1, 64)};
        QTest::newRow("a missing program falls back to the piano") << QList<QByteArray>{program(2, 77) + note(2, 50)};
        // Channel 9, counted from 0, is the drum channel, where the program chooses a kit. Channel
        // 2 first plays with its default program and then with another.
        QTest::newRow("the drum channel's kit")
            << QList<QByteArray>{program(9, 16) + note(9, 38) + note(2, 60) + program(2, 48) + note(2, 61)};
        QTest::newRow("a missing kit falls back to the standard one") << QList<QByteArray>{program(9, 5) + note(9, 38)};
        // One renderer plays all three, so what it loaded for an earlier file is still around when
        // a later one needs more.
        QTest::newRow("files one after the other, each adding programs") << QList<QByteArray>{
            program(0, 48) + note(0, 60), program(0, 8) + note(0, 60) + program(9, 16) + note(9, 40),
            note(0, 60) + program(3, 14) + note(3, 70)};
    }

    void render_inParts_soundsAsTheWholeFont()
    {
        QFETCH(QList<QByteArray>, files);
        const QString path = m_dir.filePath(QStringLiteral("render.sf2"));
        // Written by the first row and reused by the others; the content is the same for each of
        // them.
        if (!QFileInfo::exists(path))
            QVERIFY(writeFile(path, fontImage(generalMidiLike())));
        MidiRenderer whole(path, MidiRenderer::FontLoading::Whole);
        QVERIFY(whole.isAvailable());
        // A font loaded whole publishes nothing. This also shows that no part is left from an
        // earlier row, which would make the check at the end meaningless.
        QCOMPARE(SoundFontSubset::publishedCount(), std::size_t(0));
        // Loading in parts is the default, so no argument is given here.
        MidiRenderer parts(path);
        QVERIFY(parts.isAvailable());
        for (const QByteArray& events : files) {
            const QByteArray smf = SoundFixtures::midiImage(events);
            // Both renderers live through the whole list and get the same files in the same order,
            // so anything one file leaves behind for the next is alike in both.
            const PcmBuffer expected = whole.render(smf);
            QVERIFY(!expected.isEmpty());
            // FluidSynth renders offline by the sample clock: the same to the last bit.
            QVERIFY(parts.render(smf).samples == expected.samples);
        }
        // The font was loaded in parts, not whole.
        QVERIFY(SoundFontSubset::publishedCount() >= 1);
    }

    // Through FluidSynth: a part of the zones of the keys played sounds as the whole font, and a
    // part that lacks keys a file plays is loaded anew in place of the old.
    void render_inZones_soundsAsTheWholeFont_data()
    {
        QTest::addColumn<QList<QByteArray>>("files");
        // How many parts are published at the end. Rows that leave every channel on its default
        // program expect 1; rows that select one other program expect 2, even if that program is
        // missing from the font.
        QTest::addColumn<int>("parts");
        const auto note = noteOf;
        const auto program = programOf;
        QTest::newRow("keys in different zones")
            << QList<QByteArray>{note(0, 10) + note(0, 40) + note(0, 70) + note(0, 100)} << 1;
        QTest::newRow("through the preset zones' ranges")
            << QList<QByteArray>{program(0, 8) + note(0, 30) + note(0, 59) + note(0, 60) + note(0, 90)} << 2;
        // The first file needs program 8 at key 30 only. Key 90 then lies in its other preset zone
        // and 45 in another zone of the instrument, so its part must be replaced; the count stays
        // at 2 because the old form goes.
        QTest::newRow("a second file with keys the first did not play")
            << QList<QByteArray>{program(0, 8) + note(0, 30), program(0, 8) + note(0, 90) + note(0, 31),
                                 note(1, 100) + program(2, 8) + note(2, 45)}
            << 2;
        QTest::newRow("the drum channel")
            << QList<QByteArray>{note(9, 36) + note(9, 50) + note(9, 90) + note(0, 45), note(9, 40) + note(9, 41)} << 1;
        QTest::newRow("a missing program sounds with the piano's zones of its keys")
            << QList<QByteArray>{note(0, 20), program(2, 77) + note(2, 110)} << 2;
        QTest::newRow("a missing kit falls back to the standard one's zones")
            << QList<QByteArray>{program(9, 5) + note(9, 38) + note(9, 60)} << 2;
        QTest::newRow("global zones") << QList<QByteArray>{program(1, 14) + note(1, 49) + note(1, 60)} << 2;
        QTest::newRow("a range of no key") << QList<QByteArray>{program(9, 16) + note(9, 65) + note(0, 60)} << 2;
    }

    void render_inZones_soundsAsTheWholeFont()
    {
        QFETCH(QList<QByteArray>, files);
        QFETCH(int, parts);
        const QString path = m_dir.filePath(QStringLiteral("zoned.sf2"));
        if (!QFileInfo::exists(path))
            QVERIFY(writeFile(path, fontImage(zoned())));
        MidiRenderer whole(path, MidiRenderer::FontLoading::Whole);
        QVERIFY(whole.isAvailable());
        MidiRenderer inParts(path);
        QVERIFY(inParts.isAvailable());
        for (const QByteArray& events : files) {
            const QByteArray smf = SoundFixtures::midiImage(events);
            const PcmBuffer expected = whole.render(smf);
            QVERIFY(!expected.isEmpty());
            QVERIFY(inParts.render(smf).samples == expected.samples);
        }
        // One part a program; a part loaded anew lets go of its old form between files.
        QTRY_COMPARE(SoundFontSubset::publishedCount(), std::size_t(parts));
    }

    void render_fontThatCannotBeCut_isLoadedWhole()
    {
        // No modulator table at all, not even its terminal record: FluidSynth reads such a font,
        // the cutter does not take it.
        Font f = generalMidiLike();
        // Without global zones the font has no modulators, so its table holds the terminal record
        // alone.
        for (Preset& p : f.presets)
            p.globalZone = false;
        QByteArray font = fontImage(f);
        const qsizetype pmod = font.indexOf("pmod");
        QVERIFY(pmod > 0);
        // Takes out the 10 bytes of that record and leaves the table's header in place. The sizes
        // of the table, of the list round it and of the RIFF must then all be lowered, or the font
        // would be broken in a second way.
        font.remove(pmod + 8, 10);
        qToLittleEndian<quint32>(0, font.data() + pmod + 4);
        // The type stands 8 bytes into a list, after "LIST" and the size, so this is where the
        // list begins.
        const qsizetype pdta = font.indexOf("pdta") - 8;
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(font.constData() + pdta + 4) - 10, font.data() + pdta + 4);
        qToLittleEndian<quint32>(quint32(font.size() - 8), font.data() + 4);
        const QString path = m_dir.filePath(QStringLiteral("uncut.sf2"));
        QVERIFY(writeFile(path, font));
        // Makes sure that the cutter does refuse this font, as the rest of the test would
        // otherwise show nothing about loading it whole.
        QVERIFY(!SoundFontSubset::build(path, programsOf({0})));

        MidiRenderer renderer(path);
        QVERIFY(renderer.isAvailable());
        QByteArray events;
        // Program 48 and then key 60. The program is not the default one, so the whole font must
        // serve a change of program as well.
        events.append(SoundFixtures::varLen(0)).append("\xC0\x30", 2);
        events.append(SoundFixtures::varLen(0)).append("\x90\x3C\x64", 3);
        events.append(SoundFixtures::varLen(240)).append("\x80\x3C\x40", 3);
        const PcmBuffer pcm = renderer.render(SoundFixtures::midiImage(events));
        QVERIFY(!pcm.isEmpty());
        // Sound came out with no part published, so it came from the whole font.
        QCOMPARE(SoundFontSubset::publishedCount(), std::size_t(0));
    }

    void render_generalMidiFont_inParts_soundsAsTheWholeFont()
    {
        const QString gm = MidiRenderer::defaultSoundFont();
        // The result depends on what is installed on the machine, so without such a font the test
        // is skipped and does not fail.
        if (gm.isEmpty())
            QSKIP("no General MIDI sound font installed");
        using SoundFixtures::varLen;
        QByteArray events;
        // Piano, celesta, a string ensemble and tubular bells; a drum kit; a missing bank.
        for (const int p : {0, 8, 48, 14}) {
            events.append(varLen(0)).append('\xC0').append(char(p));
            // The drum on channel 9 starts together with the melodic note, so each program is
            // heard along with the standard kit.
            events.append(varLen(0)).append("\x90\x3C\x64", 3).append(varLen(0)).append("\x99\x26\x64", 3);
            events.append(varLen(240)).append("\x80\x3C\x40", 3).append(varLen(0)).append("\x89\x26\x40", 3);
        }
        // The lengths are given because the bank event contains a zero byte, where a plain string
        // would end. Bank 5 with program 48 falls back to a program already in use, so it adds no
        // fifth part.
        events.append(varLen(0)).append("\xB1\x00\x05", 3).append(varLen(0)).append("\xC1\x30", 2);
        events.append(varLen(0)).append("\x91\x40\x64", 3).append(varLen(240)).append("\x81\x40\x40", 3);
        const QByteArray smf = SoundFixtures::midiImage(events);
        MidiRenderer parts(gm);
        MidiRenderer whole(gm, MidiRenderer::FontLoading::Whole);
        const PcmBuffer expected = whole.render(smf);
        QVERIFY(!expected.isEmpty());
        QVERIFY(parts.render(smf).samples == expected.samples);
        // A part for each of the four programs.
        QTRY_COMPARE(SoundFontSubset::publishedCount(), std::size_t(4));
    }

private:
    // Removed with the test object after the last test, so fonts written by one row are still
    // there for the next.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(SoundFontSubsetTest)
#include "test_sound_font_subset.moc"
