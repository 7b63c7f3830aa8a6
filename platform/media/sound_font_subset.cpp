// SPDX-License-Identifier: MIT
// The sound font cutter: the preset data is rebuilt for a few programs, the samples stay where
// they are in the original file.
#include "platform/media/sound_font_subset.h"

#include "platform/base/safe_file.h"

#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <mutex>

namespace SoundFontSubset {

namespace {

quint16 u16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

void putU16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void putU32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

/// The nine tables of the preset data, in the order a font holds them, with their record sizes.
enum TableId
{
    Phdr,
    Pbag,
    Pmod,
    Pgen,
    Inst,
    Ibag,
    Imod,
    Igen,
    Shdr,
    kTables
};
constexpr std::array<const char*, kTables> kTableNames{"phdr", "pbag", "pmod", "pgen", "inst",
                                                       "ibag", "imod", "igen", "shdr"};
constexpr std::array<qsizetype, kTables> kRecordBytes{38, 4, 10, 4, 22, 4, 10, 4, 46};

constexpr int kNameBytes = 20;
constexpr quint16 kKeyRangeGenerator = 43;
constexpr quint16 kInstrumentGenerator = 41;
constexpr quint16 kSampleGenerator = 53;
constexpr qsizetype kSampleLinkAt = 42;

struct Table
{
    const uchar* data = nullptr;
    qsizetype count = 0; ///< records, the terminal one included
    qsizetype bytes = 0;
    const uchar* record(qsizetype i) const { return data + i * bytes; }
};

/// One level of the hierarchy: headers (presets or instruments) with their zones (bags), each zone
/// with its generators and modulators; the headers' last record and the bags' last one are the
/// terminal records.
struct Level
{
    Table headers, bags, mods, gens;
    qsizetype bagIndexAt = 0; ///< where a header record holds its first bag
    quint16 reference = 0;    ///< the generator naming a record of the next level
    qsizetype referenceCount = 0;

    qsizetype firstBag(qsizetype header) const { return u16(headers.record(header) + bagIndexAt); }
    qsizetype firstGen(qsizetype bag) const { return u16(bags.record(bag)); }
    qsizetype firstMod(qsizetype bag) const { return u16(bags.record(bag) + 2); }

    /// Indices non-decreasing and within the next table, references within theirs.
    bool valid() const
    {
        const qsizetype last = headers.count - 1;
        for (qsizetype i = 0; i < last; ++i) {
            if (firstBag(i) > firstBag(i + 1))
                return false;
        }
        const qsizetype lastBag = firstBag(last);
        if (lastBag >= bags.count)
            return false;
        for (qsizetype b = firstBag(0); b < lastBag; ++b) {
            if (firstGen(b) > firstGen(b + 1) || firstMod(b) > firstMod(b + 1))
                return false;
        }
        if (firstGen(lastBag) >= gens.count || firstMod(lastBag) >= mods.count)
            return false;
        for (qsizetype g = firstGen(firstBag(0)); g < firstGen(lastBag); ++g) {
            const uchar* gen = gens.record(g);
            if (u16(gen) == reference && qsizetype(u16(gen + 2)) >= referenceCount)
                return false;
        }
        return true;
    }

    /// Whether the zone names a record of the next level; a zone that does not is a global zone
    /// (the synthesiser takes the first one as such and discards the others).
    bool refers(qsizetype bag) const
    {
        for (qsizetype g = firstGen(bag); g < firstGen(bag + 1); ++g) {
            if (u16(gens.record(g)) == reference)
                return true;
        }
        return false;
    }

    /// The keys the zone sounds for. The synthesiser honours a key range only as a zone's first
    /// generator and ignores it anywhere else; a range that holds no key is taken as the whole
    /// keyboard here, so that nothing that might sound is left out.
    Keys keysOf(qsizetype bag) const
    {
        Keys keys;
        const qsizetype g = firstGen(bag);
        if (g < firstGen(bag + 1) && u16(gens.record(g)) == kKeyRangeGenerator) {
            const int low = gens.record(g)[2];
            const int high = gens.record(g)[3];
            if (low <= high && high < int(keys.size())) {
                for (int k = low; k <= high; ++k)
                    keys.set(std::size_t(k));
                return keys;
            }
        }
        return keys.set();
    }

    bool hasKeyRange(qsizetype bag) const
    {
        const qsizetype g = firstGen(bag);
        return g < firstGen(bag + 1) && u16(gens.record(g)) == kKeyRangeGenerator;
    }

    /// The zones of the kept headers that can sound with their header's `keys`: global zones,
    /// zones without a key range when `keepUnranged`, and zones whose range holds one of the keys.
    std::vector<bool> soundingZones(const std::vector<bool>& kept, const std::vector<Keys>& keys,
                                    bool keepUnranged) const
    {
        std::vector<bool> zones(std::size_t(bags.count), false);
        for (qsizetype h = 0; h + 1 < headers.count; ++h) {
            if (!kept[std::size_t(h)])
                continue;
            for (qsizetype b = firstBag(h); b < firstBag(h + 1); ++b) {
                zones[std::size_t(b)] =
                    !refers(b) || (keepUnranged && !hasKeyRange(b)) || (keysOf(b) & keys[std::size_t(h)]).any();
            }
        }
        return zones;
    }

    /// What the kept zones refer to, in the next level, with the keys that reach each: those of
    /// the zone's header within the zone's range.
    struct Referenced
    {
        std::vector<bool> used;
        std::vector<Keys> keys;
    };
    Referenced referenced(const std::vector<bool>& kept, const std::vector<bool>& zones,
                          const std::vector<Keys>& keys) const
    {
        Referenced r{std::vector<bool>(std::size_t(referenceCount), false),
                     std::vector<Keys>(std::size_t(referenceCount))};
        for (qsizetype h = 0; h + 1 < headers.count; ++h) {
            if (!kept[std::size_t(h)])
                continue;
            for (qsizetype b = firstBag(h); b < firstBag(h + 1); ++b) {
                if (!zones[std::size_t(b)])
                    continue;
                const Keys reaching = keysOf(b) & keys[std::size_t(h)];
                for (qsizetype g = firstGen(b); g < firstGen(b + 1); ++g) {
                    if (u16(gens.record(g)) != reference)
                        continue;
                    const quint16 to = u16(gens.record(g) + 2);
                    r.used[to] = true;
                    r.keys[to] |= reaching;
                }
            }
        }
        return r;
    }

    /// The kept headers with their zones renumbered and the references through `renumber`.
    struct Out
    {
        QByteArray headers, bags, mods, gens;
    };
    Out write(const std::vector<bool>& kept, const std::vector<bool>& zones,
              const std::vector<qsizetype>& renumber) const
    {
        Out out;
        qsizetype bagCount = 0;
        qsizetype genCount = 0;
        qsizetype modCount = 0;
        const auto header = [&](qsizetype h) {
            QByteArray record(reinterpret_cast<const char*>(headers.record(h)), headers.bytes);
            qToLittleEndian<quint16>(quint16(bagCount), record.data() + bagIndexAt);
            out.headers.append(record);
        };
        for (qsizetype h = 0; h + 1 < headers.count; ++h) {
            if (!kept[std::size_t(h)])
                continue;
            header(h);
            for (qsizetype b = firstBag(h); b < firstBag(h + 1); ++b) {
                if (!zones[std::size_t(b)])
                    continue;
                putU16(out.bags, quint16(genCount));
                putU16(out.bags, quint16(modCount));
                ++bagCount;
                for (qsizetype g = firstGen(b); g < firstGen(b + 1); ++g, ++genCount) {
                    const uchar* gen = gens.record(g);
                    putU16(out.gens, u16(gen));
                    putU16(out.gens, u16(gen) == reference ? quint16(renumber[u16(gen + 2)]) : u16(gen + 2));
                }
                const qsizetype mods0 = firstMod(b);
                const qsizetype mods1 = firstMod(b + 1);
                out.mods.append(reinterpret_cast<const char*>(mods.record(mods0)), (mods1 - mods0) * mods.bytes);
                modCount += mods1 - mods0;
            }
        }
        header(headers.count - 1); // EOP or EOI, on the terminal bag
        putU16(out.bags, quint16(genCount));
        putU16(out.bags, quint16(modCount));
        out.gens.append(QByteArray(gens.bytes, '\0'));
        out.mods.append(QByteArray(mods.bytes, '\0'));
        return out;
    }
};

/// Old index → new, and -1 for what is left out.
std::vector<qsizetype> renumbering(const std::vector<bool>& used)
{
    std::vector<qsizetype> to(used.size(), -1);
    qsizetype next = 0;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (used[i])
            to[i] = next++;
    }
    return to;
}

void appendChunk(QByteArray& out, const char* id, const QByteArray& body)
{
    out.append(id, 4);
    putU32(out, quint32(body.size()));
    out.append(body);
}

bool readExactly(QIODevice& file, qint64 at, qint64 count, char* out)
{
    return file.seek(at) && file.read(out, count) == count;
}

} // namespace

std::optional<Layout> readLayout(QIODevice& file)
{
    Layout layout;
    layout.fileSize = file.size();
    std::array<char, 12> head{};
    if (layout.fileSize < 12 || !readExactly(file, 0, 12, head.data()))
        return std::nullopt;
    const auto* h = reinterpret_cast<const uchar*>(head.data());
    if (QByteArrayView(head.data(), 4) != "RIFF" || QByteArrayView(head.data() + 8, 4) != "sfbk")
        return std::nullopt;
    const qint64 riffEnd = 8 + qint64(u32(h + 4));
    if (riffEnd > layout.fileSize || riffEnd < 12)
        return std::nullopt;

    qint64 pos = 12;
    const std::array<const char*, 3> types{"INFO", "sdta", "pdta"};
    std::array<std::pair<qint64, qint64>, 3> lists{};
    for (std::size_t i = 0; i < types.size(); ++i) {
        std::array<char, 12> list{};
        if (riffEnd - pos < 12 || !readExactly(file, pos, 12, list.data()))
            return std::nullopt;
        const qint64 size = u32(reinterpret_cast<const uchar*>(list.data()) + 4);
        // An odd-sized chunk is followed by a pad byte, which belongs to it here.
        const qint64 whole = 8 + size + (size & 1);
        if (QByteArrayView(list.data(), 4) != "LIST" || QByteArrayView(list.data() + 8, 4) != types[i] || size < 4 ||
            whole > riffEnd - pos)
            return std::nullopt;
        lists[i] = {pos, whole};
        pos += whole;
    }
    layout.infoAt = lists[0].first;
    layout.infoBytes = lists[0].second;
    layout.sdtaAt = lists[1].first;
    layout.sdtaBytes = lists[1].second;
    layout.pdtaAt = lists[2].first;
    layout.pdtaBytes = lists[2].second;

    // The sample data: a smpl chunk, then at most an sm24, within the list.
    std::array<char, 8> sub{};
    qint64 at = layout.sdtaAt + 12;
    const qint64 end = layout.sdtaAt + layout.sdtaBytes;
    int found = 0;
    while (end - at >= 8) {
        if (!readExactly(file, at, 8, sub.data()))
            return std::nullopt;
        const qint64 size = u32(reinterpret_cast<const uchar*>(sub.data()) + 4);
        const QByteArrayView id(sub.data(), 4);
        if ((found == 0 && id != "smpl") || (found == 1 && id != "sm24") || found > 1 ||
            8 + size + (size & 1) > end - at)
            return std::nullopt;
        at += 8 + size + (size & 1);
        ++found;
    }
    if (found == 0)
        return std::nullopt;
    return layout;
}

ProgramKeys everyKey()
{
    ProgramKeys keys;
    for (Keys& k : keys)
        k.set();
    return keys;
}

std::optional<QByteArray> subsetPresetData(QByteArrayView pdtaBody, const Programs& programs, const ProgramKeys& keys)
{
    const auto* bytes = reinterpret_cast<const uchar*>(pdtaBody.data());
    std::array<Table, kTables> tables;
    qsizetype pos = 0;
    for (int t = 0; t < kTables; ++t) {
        if (pdtaBody.size() - pos < 8 || pdtaBody.sliced(pos, 4) != kTableNames[std::size_t(t)])
            return std::nullopt;
        const qint64 size = u32(bytes + pos + 4);
        pos += 8;
        const qsizetype record = kRecordBytes[std::size_t(t)];
        if (size > pdtaBody.size() - pos || size % record != 0 || size < record)
            return std::nullopt;
        tables[std::size_t(t)] = Table{bytes + pos, qsizetype(size / record), record};
        pos += qsizetype(size);
    }
    const Table& shdr = tables[Shdr];
    const Level presets{tables[Phdr], tables[Pbag],         tables[Pmod],          tables[Pgen],
                        24,           kInstrumentGenerator, tables[Inst].count - 1};
    const Level instruments{tables[Inst], tables[Ibag],     tables[Imod],  tables[Igen],
                            kNameBytes,   kSampleGenerator, shdr.count - 1};
    if (!presets.valid() || !instruments.valid())
        return std::nullopt;

    std::vector<bool> keptPresets(std::size_t(presets.headers.count - 1), false);
    std::vector<Keys> presetKeys(keptPresets.size());
    for (qsizetype p = 0; p + 1 < presets.headers.count; ++p) {
        const quint16 program = u16(presets.headers.record(p) + kNameBytes);
        keptPresets[std::size_t(p)] = program < programs.size() && programs.test(program);
        if (keptPresets[std::size_t(p)])
            presetKeys[std::size_t(p)] = keys[program];
    }
    // A preset zone without a key range stays whatever the keys: its instrument's zones have
    // ranges of their own, and are cut by the keys there.
    const std::vector<bool> presetZones = presets.soundingZones(keptPresets, presetKeys, true);
    const Level::Referenced usedInstruments = presets.referenced(keptPresets, presetZones, presetKeys);
    const std::vector<bool>& keptInstruments = usedInstruments.used;
    const std::vector<bool> instrumentZones = instruments.soundingZones(keptInstruments, usedInstruments.keys, false);
    const std::vector<bool> keptSamples =
        instruments.referenced(keptInstruments, instrumentZones, usedInstruments.keys).used;
    const std::vector<qsizetype> instrumentTo = renumbering(keptInstruments);
    const std::vector<qsizetype> sampleTo = renumbering(keptSamples);

    const Level::Out p = presets.write(keptPresets, presetZones, instrumentTo);
    const Level::Out i = instruments.write(keptInstruments, instrumentZones, sampleTo);
    QByteArray samples;
    for (qsizetype s = 0; s + 1 < shdr.count; ++s) {
        if (!keptSamples[std::size_t(s)])
            continue;
        QByteArray record(reinterpret_cast<const char*>(shdr.record(s)), shdr.bytes);
        // The partner of a stereo sample, where it is kept too; the synthesiser pairs the two
        // through the instruments' zones, not through this.
        const quint16 link = u16(shdr.record(s) + kSampleLinkAt);
        const quint16 linked = link < keptSamples.size() && keptSamples[link] ? quint16(sampleTo[link]) : 0;
        qToLittleEndian<quint16>(linked, record.data() + kSampleLinkAt);
        samples.append(record);
    }
    samples.append(reinterpret_cast<const char*>(shdr.record(shdr.count - 1)), shdr.bytes); // EOS

    QByteArray body("pdta");
    appendChunk(body, "phdr", p.headers);
    appendChunk(body, "pbag", p.bags);
    appendChunk(body, "pmod", p.mods);
    appendChunk(body, "pgen", p.gens);
    appendChunk(body, "inst", i.headers);
    appendChunk(body, "ibag", i.bags);
    appendChunk(body, "imod", i.mods);
    appendChunk(body, "igen", i.gens);
    appendChunk(body, "shdr", samples);
    QByteArray list;
    appendChunk(list, "LIST", body);
    return list;
}

std::optional<Image> build(const QString& path, const Programs& programs, const ProgramKeys& keys)
{
    QFile file;
    if (!SafeFile::openRegularFile(file, path))
        return std::nullopt;
    const std::optional<Layout> layout = readLayout(file);
    if (!layout || layout->pdtaBytes - 12 > kMaxPresetDataBytes)
        return std::nullopt;
    QByteArray pdta(qsizetype(layout->pdtaBytes - 12), Qt::Uninitialized);
    if (!readExactly(file, layout->pdtaAt + 12, pdta.size(), pdta.data()))
        return std::nullopt;
    const std::optional<QByteArray> cut = subsetPresetData(pdta, programs, keys);
    if (!cut)
        return std::nullopt;

    Image image;
    image.path = path;
    image.fileSize = layout->fileSize;
    image.modifiedMs = QFileInfo(file).lastModified().toMSecsSinceEpoch();
    image.programs = programs;
    image.size = 12 + layout->infoBytes + layout->sdtaBytes + cut->size();
    if (image.size - 8 > qint64(UINT32_MAX))
        return std::nullopt;
    image.memory = QByteArray("RIFF");
    putU32(image.memory, quint32(image.size - 8));
    image.memory.append("sfbk");
    image.memory.append(*cut);
    image.segments = {
        Segment{0, 12, -1, 0},
        Segment{12, layout->infoBytes, layout->infoAt, 0},
        Segment{12 + layout->infoBytes, layout->sdtaBytes, layout->sdtaAt, 0},
        Segment{12 + layout->infoBytes + layout->sdtaBytes, cut->size(), -1, 12},
    };
    return image;
}

Reader::Reader(std::shared_ptr<const Image> image) : m_image(std::move(image)) {}

bool Reader::open()
{
    if (!SafeFile::openRegularFile(m_file, m_image->path))
        return false;
    // The samples are read by their places in the file the image was made of.
    return m_file.size() == m_image->fileSize &&
           QFileInfo(m_file).lastModified().toMSecsSinceEpoch() == m_image->modifiedMs;
}

bool Reader::read(char* out, qint64 count)
{
    if (count < 0 || count > m_image->size - m_pos)
        return false;
    qint64 pos = m_pos;
    qint64 done = 0;
    for (const Segment& s : m_image->segments) {
        if (done == count)
            break;
        if (pos < s.at || pos >= s.at + s.bytes)
            continue;
        const qint64 n = std::min(count - done, s.at + s.bytes - pos);
        const qint64 within = pos - s.at;
        if (s.fileOffset < 0) {
            std::copy_n(m_image->memory.constData() + s.memoryOffset + within, n, out + done);
        } else if (!readExactly(m_file, s.fileOffset + within, n, out + done)) {
            return false;
        }
        done += n;
        pos += n;
    }
    if (done != count)
        return false;
    m_pos = pos;
    return true;
}

bool Reader::seek(qint64 offset, int origin)
{
    qint64 base = 0;
    if (origin == SEEK_CUR)
        base = m_pos;
    else if (origin == SEEK_END)
        base = m_image->size;
    else if (origin != SEEK_SET)
        return false;
    if ((offset > 0 && offset > m_image->size - base) || (offset < 0 && -offset > base))
        return false;
    m_pos = base + offset;
    return true;
}

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<QByteArray, std::weak_ptr<const Published>> published;
    quint64 next = 0;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

Published::Published(QByteArray name, std::shared_ptr<const Image> image)
    : m_name(std::move(name)), m_image(std::move(image))
{
}

Published::~Published()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.published.erase(m_name);
}

std::shared_ptr<const Published> publish(Image image)
{
    Registry& r = registry();
    // Let go of after the lock: the last of an image unpublishes it, which takes the lock.
    std::vector<std::shared_ptr<const Published>> looked;
    const std::lock_guard lock(r.mutex);
    // The same cut of the same font under one name: the synthesiser's sample cache then shares
    // the samples between two synthesisers that play the same instruments.
    for (const auto& [name, weak] : r.published) {
        std::shared_ptr<const Published> live = weak.lock();
        if (!live)
            continue;
        looked.push_back(live);
        const Image& other = *live->image();
        if (other.path == image.path && other.fileSize == image.fileSize && other.modifiedMs == image.modifiedMs &&
            other.programs == image.programs && other.memory == image.memory)
            return live;
    }
    // Not a name a file of the system could have: the loader never mistakes a path for one.
    QByteArray name = "\x01kario-sound-font-part-" + QByteArray::number(++r.next);
    std::shared_ptr<const Published> made(new Published(name, std::make_shared<const Image>(std::move(image))));
    r.published[name] = made;
    return made;
}

std::size_t publishedCount()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    return r.published.size();
}

std::unique_ptr<Reader> open(const char* name)
{
    if (!name)
        return nullptr;
    std::shared_ptr<const Published> live;
    {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        const auto it = r.published.find(QByteArray(name));
        if (it != r.published.end())
            live = it->second.lock();
    }
    if (!live)
        return nullptr;
    auto reader = std::make_unique<Reader>(live->image());
    if (!reader->open())
        return nullptr;
    return reader;
}

} // namespace SoundFontSubset
