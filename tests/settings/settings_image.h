// SPDX-License-Identifier: MIT
// Settings file images built in the tests from the documented layout, independently of the reader
// and writer: the eleven blocks field by field, with the byte range of every field.
#pragma once

#include "platform/base/text.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <algorithm>

namespace SettingsImage {

// How a field is stored: Text as a two-byte length and that many bytes, the others as
// little-endian integers of two and four bytes.
enum class Type
{
    Text,
    Int16,
    Int32
};

// One field of the file. The name is the key for indexOf, so it must be unique, and the type
// decides how many bytes Image::field writes.
struct Slot
{
    QString name;
    Type type;
};

/// The file's fields in order, as the layout tables give them.
inline const QList<Slot>& layout()
{
    // Built once, on the first call. The order of the appends is the order of the bytes in the
    // file, so a field added or moved here shifts everything behind it.
    static const QList<Slot> slots = [] {
        QList<Slot> s;
        auto text = [&s](const char16_t* n) { s.append({QString::fromUtf16(n), Type::Text}); };
        auto i16 = [&s](const char16_t* n) { s.append({QString::fromUtf16(n), Type::Int16}); };
        auto i32 = [&s](const char16_t* n) { s.append({QString::fromUtf16(n), Type::Int32}); };
        // 1 FolderOption
        text(u"FareDataDir");
        text(u"TapeDataDir");
        // 2 PanelOption: 34 bytes and three texts
        i16(u"AutoSeiriNum");
        i32(u"SeiriColorOff");
        i32(u"SeiriColorOn1");
        i32(u"SeiriColorOn2");
        // These ten flags take 20 bytes; with the 2 of AutoSeiriNum and the 12 of the three
        // colours they make the 34 bytes of the block.
        for (const char16_t* n : {u"SeiriNumStyle", u"SeiriZeroPad", u"PanelAuto", u"PanelEach", u"OffBuiltIn",
                                  u"OffUser", u"On1BuiltIn", u"On1User", u"On2BuiltIn", u"On2User"})
            i16(n);
        text(u"OffPanelFile");
        text(u"On1PanelFile");
        text(u"On2PanelFile");
        // 3 DegitOption: 32 bytes
        i32(u"DegitBack");
        i32(u"DegitBase");
        i32(u"DegitFore");
        for (const char16_t* n :
             {u"InfoStopOn", u"InfoStopCell", u"InfoStopFromZero", u"InfoSeiriOn", u"InfoSeiriCell", u"InfoKeitouOn",
              u"InfoKeitouCell", u"InfoColumnOn", u"InfoColumn", u"InfoColumnCell"})
            i16(n);
        // 4 ChimeiOption: 22 bytes
        i32(u"ChimeiBack");
        i32(u"ChimeiFore");
        i16(u"ChimeiFont");
        i16(u"ChimeiBold");
        i16(u"TsugiMode");
        i32(u"TsugiColor");
        i16(u"TsugiFont");
        i16(u"TsugiBold");
        // 5 SoundOption: 18 bytes and ten texts
        text(u"KeitouSound");
        text(u"ResetSound");
        for (const char16_t* n : {u"StepAlways", u"StepByColumn", u"StepSync", u"StepAsync"})
            i16(n);
        // Texts and numbers are interleaved in this block, so the offsets of the later numbers
        // depend on the lengths of the texts before them.
        text(u"StepSound");
        i16(u"StepColumn");
        text(u"StepSound1");
        text(u"StepSound2");
        text(u"StepSound3");
        for (const char16_t* n : {u"PreAlways", u"PreByFlag", u"PreSync", u"PreAsync"})
            i16(n);
        for (const char16_t* n : {u"PreSound", u"PreSound1", u"PreSound2", u"PreSound3"})
            text(n);
        // 6 SeirikenOption: 8 bytes and two texts
        i16(u"UsePreview");
        text(u"PlgFile");
        for (const char16_t* n : {u"DateEachPrint", u"DateAtKeitou", u"DateFixed"})
            i16(n);
        text(u"FixedDate");
        // 7 CtrlDataInfo: 22 bytes
        i16(u"EntryMode");
        i32(u"ScrollSpeed");
        i32(u"ScrollWait");
        i16(u"LateNight");
        i16(u"PreviewOpen");
        i32(u"CtlLeft");
        i32(u"CtlTop");
        // 8 FormInfo
        i32(u"FormLeft");
        i32(u"FormTop");
        // 9 CustomColors
        for (int i = 0; i < 17; ++i)
            s.append({QStringLiteral("CustomColors(%1)").arg(i), Type::Int32});
        // 10 the count of block 11
        i16(u"DegitFormatCount");
        // 11 DegitFormats
        for (int n = 1; n <= 18; ++n)
            for (const char16_t* f : {u"Shift", u"ZeroMode", u"FillZero"})
                s.append({QStringLiteral("DegitFormats(%1).").arg(n) + QString::fromUtf16(f), Type::Int16});
        return s;
    }();
    return slots;
}

// Finds a field by its exact name with a linear search. A misspelt name ends the test program
// through qFatal, so a wrong test cannot quietly change another field.
inline int indexOf(const QString& name)
{
    const QList<Slot>& l = layout();
    for (int i = 0; i < l.size(); ++i)
        if (l[i].name == name)
            return i;
    qFatal("no field %s", qPrintable(name));
    return -1;
}

/// One value per field: texts as code page 932 bytes, numbers as integers.
class Image
{
public:
    // Starts with empty texts and zeros. The count is set to 18 because the layout has 18 format
    // entries; such an image is 356 bytes long.
    Image()
    {
        for (const Slot& slot : layout())
            m_values.append(slot.type == Type::Text ? QVariant(QByteArray()) : QVariant(0));
        set(QStringLiteral("DegitFormatCount"), 18);
    }

    // Stores a number and returns the image so that calls can be chained. The value is narrowed to
    // the field's width only when field() writes it.
    Image& set(const QString& name, int value)
    {
        m_values[indexOf(name)] = value;
        return *this;
    }
    // Encodes the text at once, so a character outside code page 932 is already a question mark in
    // the stored value.
    Image& setText(const QString& name, const QString& text)
    {
        m_values[indexOf(name)] = Sjis::encode(text);
        return *this;
    }
    // Takes the bytes unchanged, which lets a test store sequences that setText could not produce.
    Image& setBytes(const QString& name, const QByteArray& bytes)
    {
        m_values[indexOf(name)] = bytes;
        return *this;
    }
    QVariant value(int index) const { return m_values.at(index); }

    /// The bytes of field `index` alone.
    QByteArray field(int index) const
    {
        QByteArray out;
        char b[4];
        switch (layout().at(index).type) {
        case Type::Text: {
            const QByteArray bytes = m_values.at(index).toByteArray();
            // The length counts encoded bytes, not characters, and has two bytes, so a text may
            // have at most 65535. For example, x is written as 01 00 78.
            qToLittleEndian<uint16_t>(static_cast<uint16_t>(bytes.size()), b);
            out.append(b, 2);
            out.append(bytes);
            break;
        }
        case Type::Int16:
            qToLittleEndian<int16_t>(static_cast<int16_t>(m_values.at(index).toInt()), b);
            out.append(b, 2);
            break;
        case Type::Int32:
            qToLittleEndian<int32_t>(static_cast<int32_t>(m_values.at(index).toInt()), b);
            out.append(b, 4);
            break;
        }
        return out;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        for (int i = 0; i < m_values.size(); ++i)
            out.append(field(i));
        return out;
    }

    /// The offset just after each field.
    QList<qsizetype> ends() const
    {
        // Running totals, the last being the size of the whole file. In a new image they begin 2,
        // 4, 6, 10: two empty texts, a two-byte and a four-byte number.
        QList<qsizetype> out;
        qsizetype at = 0;
        for (int i = 0; i < m_values.size(); ++i)
            out.append(at += field(i).size());
        return out;
    }

    /// The offset of the first byte of a field.
    qsizetype offsetOf(const QString& name) const
    {
        const int index = indexOf(name);
        // A field starts where the one before it ends; the first has none before it and starts at
        // 0.
        return index == 0 ? 0 : ends().at(index - 1);
    }

    /// Fields before `count` from this image, the rest from `other`.
    QByteArray mixed(const Image& other, int count) const
    {
        // Builds the file field by field, because the same field can have different lengths in the
        // two images. A count of 0 gives all of the other image.
        QByteArray out;
        for (int i = 0; i < m_values.size(); ++i)
            out.append(i < count ? field(i) : other.field(i));
        return out;
    }

private:
    QList<QVariant> m_values;
};

/// A file in which every field holds a value of its own, each within the format's domain.
inline Image distinctImage(int seed)
{
    Image image;
    const QList<Slot>& l = layout();
    const QStringList texts{QStringLiteral("C:\\運賃データ\\"), QStringLiteral("/home/運転士/放送"),
                            QStringLiteral("ﾊﾞｽ停ｱ.wav"), QStringLiteral("停留所〜前.mid"), QStringLiteral("x")};
    for (int i = 0; i < l.size(); ++i) {
        const QString& name = l[i].name;
        // Differs for each field and each seed, as there are fewer than 1000 fields; the values
        // below are derived from it.
        const int k = seed * 1000 + i;
        if (l[i].type == Type::Text) {
            // The number at the end keeps the texts distinct although the list of beginnings
            // repeats.
            image.setText(name, texts.at((i + seed) % texts.size()) + QString::number(k));
        } else if (name.startsWith(QLatin1String("Auto")) || name.endsWith(QLatin1String("ZeroPad")) ||
                   name.endsWith(QLatin1String("On")) || name.endsWith(QLatin1String("Bold")) ||
                   name == QLatin1String("InfoStopFromZero") || name == QLatin1String("UsePreview") ||
                   name == QLatin1String("EntryMode") || name == QLatin1String("LateNight") ||
                   name == QLatin1String("PreviewOpen")) {
            // Flags stored as 0 or 1. This branch must come before the next one: PreviewOpen also
            // starts with Pre and would otherwise get 0 or -1.
            image.set(name, (k + 1) % 2);
        } else if (name.startsWith(QLatin1String("Panel")) || name.endsWith(QLatin1String("BuiltIn")) ||
                   name.endsWith(QLatin1String("User")) || name.startsWith(QLatin1String("Step")) ||
                   name.startsWith(QLatin1String("Pre")) || name.startsWith(QLatin1String("Date"))) {
            // Flags stored as 0 or -1, except StepColumn, which is a number from 0 to 149.
            image.set(name, name == QLatin1String("StepColumn") ? k % 150 : -(k % 2));
        } else if (name.contains(QLatin1String("Color")) || name.endsWith(QLatin1String("Back")) ||
                   name.endsWith(QLatin1String("Base")) || name.endsWith(QLatin1String("Fore"))) {
            // Masked to the 24 bits of a colour. For k = 1003 the result is 0xF2E1C1.
            image.set(name, (k * 0x010203) & 0xFFFFFF);
        } else if (l[i].type == Type::Int32) {
            // Multiples of 15 twips are whole pixels and survive the way to a window position and
            // back. With seed 1, FormLeft is 16080 and FormTop is -16095.
            image.set(name, (k % 2 ? -1 : 1) * k * 15);
        } else {
            // The remainder keeps the value inside 16 bits, and odd k gives negative numbers.
            image.set(name, k % 2 ? -(k % 30000) : k % 30000);
        }
    }
    return image;
}

/// A device over a byte array that fails once `budget` bytes have passed, reading or writing.
class FailingDevice : public QIODevice
{
public:
    // The budget is shared: bytes read and bytes written both use it up. Like any QIODevice, it
    // must be opened before use.
    explicit FailingDevice(qint64 budget, QByteArray data = {}) : m_budget(budget), m_data(std::move(data)) {}

    QByteArray written() const { return m_written; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 left = std::min<qint64>(m_data.size() - m_readPos, m_budget);
        // Reports an error only while data is left that the budget does not cover; after the last
        // byte it returns 0. With 10 bytes and a budget of 4, the device hands out 4 and then
        // fails.
        if (left <= 0)
            return m_readPos < m_data.size() ? -1 : 0;
        const qint64 n = std::min(left, maxSize);
        std::copy_n(m_data.constData() + m_readPos, n, data);
        m_readPos += n;
        m_budget -= n;
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_budget <= 0)
            return -1;
        // The write that crosses the budget is accepted in part and returns the smaller count;
        // only the next one returns -1. Callers therefore have to check the count too.
        const qint64 n = std::min(size, m_budget);
        m_written.append(data, n);
        m_budget -= n;
        return n;
    }
    // A sequential device has no seeking, so data passes strictly in order and m_readPos is the
    // only read position.
    bool isSequential() const override { return true; }

private:
    qint64 m_budget;
    QByteArray m_data;
    qint64 m_readPos = 0;
    QByteArray m_written;
};

} // namespace SettingsImage
