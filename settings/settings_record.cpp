// SPDX-License-Identifier: MIT
// The settings file's layout as one walk over its fields, used by the reader, the writer and the
// field names alike, so the three cannot disagree about the order.
#include "settings/settings_record.h"

#include "platform/base/text.h"

#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include <type_traits>

namespace SettingsFile {
namespace {

/// A field's type and the values the format allows in it. EntryMode shares the check's 0/1.
enum class Kind
{
    // Stored as a two-byte little-endian byte count followed by that many Shift-JIS bytes. It has
    // no numeric range; the reader checks that the bytes decode.
    Text,
    Check,
    Option,
    Colour,
    Int16,
    Int32
};

/// Calls `visit(field, kind, name, member)` for every field of the file, in file order.
template <typename S, typename Visit> void visitFields(S& s, Visit&& visit)
{
// The type column is not used here. The visitors take the width from the member itself, so
// changing a member's C++ type changes the file layout.
#define KARIO_SETTINGS_VISIT(block, name, type, kind) visit(Field::name, Kind::kind, u"" #name, s.block.name);
#define KARIO_SETTINGS_VISIT_BLOCK(block, list) list(KARIO_SETTINGS_VISIT, block)
    KARIO_SETTINGS_BLOCKS(KARIO_SETTINGS_VISIT_BLOCK)
#undef KARIO_SETTINGS_VISIT_BLOCK
#undef KARIO_SETTINGS_VISIT

    // The picker's custom colours hold whatever it was given; at first run they are all 0.
    for (int i = 0; i < kCustomColorCount; ++i)
        visit(customColorField(i), Kind::Colour, u"CustomColors", s.customColors[static_cast<size_t>(i)]);

    // Read and written like any other number. It does not steer the loop below, which always
    // covers kDegitFormatCount entries, so the layout stays fixed whatever the file says.
    visit(Field::DegitFormatCount, Kind::Int16, u"DegitFormatCount", s.degitFormatCount);

    // Entries are numbered from 1 in the field helpers but from 0 in the array, hence n - 1. The
    // order of the three visits is their order in the file.
    for (int n = 1; n <= kDegitFormatCount; ++n) {
        auto& e = s.degitFormats[static_cast<size_t>(n - 1)];
        visit(degitShiftField(n), Kind::Int16, u"Shift", e.Shift);
        visit(degitZeroModeField(n), Kind::Int16, u"ZeroMode", e.ZeroMode);
        visit(degitFillZeroField(n), Kind::Int16, u"FillZero", e.FillZero);
    }
}

// Restores the index that the bare name lacks. An id 4 past DegitFormatsFirst gives 4 / 3 + 1 = 2,
// hence "DegitFormats(2).ZeroMode"; custom colours count from 0. The last test has no upper bound
// because the digit formats end the file.
QString describeField(Field field, QStringView name)
{
    const int id = static_cast<int>(field);
    if (field >= Field::CustomColorsFirst && field <= Field::CustomColorsLast)
        return QStringLiteral("CustomColors(%1)").arg(id - static_cast<int>(Field::CustomColorsFirst));
    if (field >= Field::DegitFormatsFirst)
        return QStringLiteral("DegitFormats(%1).").arg((id - static_cast<int>(Field::DegitFormatsFirst)) / 3 + 1) +
               name;
    return name.toString();
}

// Walks a throwaway Settings once, on first use, just to collect names; its values are not looked
// at.
const QStringList& fieldNames()
{
    static const QStringList names = [] {
        QStringList list;
        Settings any;
        visitFields(any, [&list](Field field, Kind, QStringView name, auto&) {
            // A Field's number has to equal its position in the walk. The name lookup, fieldsRead
            // and the rejected bits all index by it, so a new field goes at the same place in the
            // enum and in the walk.
            Q_ASSERT(static_cast<int>(field) == list.size());
            list.append(describeField(field, name));
        });
        return list;
    }();
    return names;
}

// Smaller integers arrive widened to 32 bits with their sign, so a stored −1 passes as an Option
// but fails as a Check or a Colour.
bool inDomain(Kind kind, int32_t value)
{
    switch (kind) {
    case Kind::Check:
        return value == 0 || value == 1;
    case Kind::Option:
        return value == 0 || value == -1;
    case Kind::Colour:
        return value >= 0 && value <= 0xFFFFFF;
    case Kind::Text:
    case Kind::Int16:
    case Kind::Int32:
        break;
    }
    return true;
}

QString domainText(Kind kind, Field field, int32_t value)
{
    const QString name = fieldName(field);
    switch (kind) {
    case Kind::Check:
        return QStringLiteral("設定ファイルの %1 の値（%2）が 0 でも 1 でもありません。").arg(name).arg(value);
    case Kind::Option:
        return QStringLiteral("設定ファイルの %1 の値（%2）が -1 でも 0 でもありません。").arg(name).arg(value);
    case Kind::Colour:
        // The unsigned cast shows a negative value as its bit pattern: −1 prints as &Hffffffff.
        return QStringLiteral("設定ファイルの %1 の値（&H%2）は色ではありません。")
            .arg(name)
            .arg(static_cast<uint32_t>(value), 8, 16, QLatin1Char('0'));
    case Kind::Text:
    case Kind::Int16:
    case Kind::Int32:
        break;
    }
    // Kinds without a range pass inDomain, so the reader does not come here for them; the return
    // covers the remaining enum values.
    return errorDescription(ErrorCode::InvalidPropertyValue);
}

// The visitor that fills a Settings from the device. A bad value is only noted and the walk goes
// on, since its bytes are consumed and the next field still lines up. A failed or short read ends
// the reading, because the position of later fields is then lost.
class Reader
{
public:
    Reader(QIODevice& device, ReadResult& result) : m_device(device), m_result(result) {}

    // The target is assigned only after its value has passed, so a rejected or unread field keeps
    // what the caller's Settings already held.
    template <typename T> void operator()(Field field, Kind kind, QStringView, T& target)
    {
        if (m_stopped)
            return;
        if constexpr (std::is_same_v<T, QString>) {
            uint16_t count = 0;
            QByteArray bytes;
            if (!readValue(field, count) || !readBytes(field, count, bytes))
                return;
            const QString text = Sjis::decode(bytes);
            // Decoding turns every byte that starts no character into U+FFFD, which code page 932
            // itself never yields.
            if (text.contains(QChar::ReplacementCharacter))
                reject(field, QStringLiteral("設定ファイルの %1 の文字列に、シフトJISとして読めないバイトがあります。")
                                  .arg(fieldName(field)));
            else
                target = text;
        } else {
            T value{};
            if (!readValue(field, value))
                return;
            if (inDomain(kind, value))
                target = value;
            else
                reject(field, domainText(kind, field, value));
        }
        // Counts rejected fields too, as they were read in full. If reading stops inside field 7,
        // the count stays at 7, covering fields 0 to 6.
        m_result.fieldsRead = static_cast<int>(field) + 1;
    }

private:
    template <typename T> bool readValue(Field field, T& value)
    {
        char bytes[sizeof(T)];
        if (!readExactly(field, bytes, sizeof bytes))
            return false;
        // The file is little-endian on every host, so the bytes are converted rather than copied
        // into the value.
        value = qFromLittleEndian<T>(bytes);
        return true;
    }

    bool readBytes(Field field, qint64 count, QByteArray& bytes)
    {
        bytes.resize(count);
        return readExactly(field, bytes.data(), count);
    }

    bool readExactly(Field field, char* data, qint64 count)
    {
        if (count == 0)
            return true;
        const qint64 got = m_device.read(data, count);
        if (got == count)
            return true;
        m_stopped = true;
        // A negative result is a device error; anything from 0 up to count - 1 means the file
        // ended inside this field. Either way one issue is added, naming the field where reading
        // stopped.
        if (got < 0)
            m_result.issues.append({field, ErrorCode::DeviceIoError,
                                    QStringLiteral("設定ファイルの %1 を読む所で、読み込みに失敗しました（%2）。")
                                        .arg(fieldName(field), m_device.errorString())});
        else
            m_result.issues.append({field, ErrorCode::InputPastEndOfFile,
                                    QStringLiteral("設定ファイルが途中で終わっています（%1 から後がありません）。")
                                        .arg(fieldName(field))});
        return false;
    }

    void reject(Field field, const QString& description)
    {
        m_result.rejected.set(static_cast<size_t>(field));
        m_result.issues.append({field, ErrorCode::InvalidPropertyValue, description});
    }

    QIODevice& m_device;
    ReadResult& m_result;
    // visitFields cannot be broken off, so once this is set the remaining calls return at once and
    // add no further issues.
    bool m_stopped = false;
};

// Writes the form the reader expects. The count is in bytes, not characters: "コピー" has three
// characters and is stored with count 6.
void appendText(QByteArray& out, const QString& text)
{
    QByteArray bytes = Sjis::encode(text);
    if (bytes.size() > kMaxTextBytes) {
        // Cut before the first character that would pass the limit; the encoder's own output is
        // well formed, so a lead byte always starts two bytes.
        qsizetype end = 0;
        while (end < bytes.size()) {
            const qsizetype width = Sjis::isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
            // A two-byte character with only one byte of room left is dropped whole, so the stored
            // text may end one byte short of the limit but never in half a character.
            if (end + width > kMaxTextBytes)
                break;
            end += width;
        }
        bytes.truncate(end);
    }
    char count[2];
    // Taken after the cut, so the count matches the bytes that follow; a mismatch would shift
    // every later field.
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(bytes.size()), count);
    out.append(count, 2);
    out.append(bytes);
}

} // namespace

// A number outside the table comes back as plain digits, so a message can still be formed for it.
QString fieldName(Field field)
{
    const int id = static_cast<int>(field);
    const QStringList& names = fieldNames();
    return id >= 0 && id < names.size() ? names.at(id) : QString::number(id);
}

// With fieldsRead 7 and field 4 rejected, fields 0 to 3, 5 and 6 are usable. The range test comes
// first, which also keeps a negative id away from the bit set.
bool ReadResult::usable(Field field) const
{
    const int id = static_cast<int>(field);
    return id >= 0 && id < fieldsRead && !rejected.test(static_cast<size_t>(id));
}

// Problems in the file are returned, not thrown, and settings may be only partly updated
// afterwards; usable() tells which fields came from the file.
ReadResult read(QIODevice& device, Settings& settings)
{
    ReadResult result;
    Reader reader(device, result);
    // The reader is passed as a named object and taken by reference, so its stop flag lasts
    // through the whole walk.
    visitFields(settings, reader);
    return result;
}

QByteArray serialize(const Settings& settings)
{
    QByteArray out;
    // Only a starting capacity; the array grows if the texts need more.
    out.reserve(kEmptyFileSize + 256);
    visitFields(settings, [&out](Field, Kind, QStringView, const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, QString>) {
            appendText(out, value);
        } else {
            char bytes[sizeof(T)];
            qToLittleEndian<T>(value, bytes);
            out.append(bytes, sizeof bytes);
        }
    });
    return out;
}

// The whole image is built in memory before the device is touched, then handed over in one call.
// Accepting fewer bytes than given counts as a failure, just like an error result.
void write(QIODevice& device, const Settings& settings)
{
    const QByteArray bytes = serialize(settings);
    if (device.write(bytes) != bytes.size())
        throw RuntimeError(ErrorCode::DeviceIoError,
                           QStringLiteral("設定ファイルを書き込めませんでした（%1）。").arg(device.errorString()));
}

} // namespace SettingsFile
