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
    auto& fo = s.folder;
    visit(Field::FareDataDir, Kind::Text, u"FareDataDir", fo.FareDataDir);
    visit(Field::TapeDataDir, Kind::Text, u"TapeDataDir", fo.TapeDataDir);

    auto& p = s.panel;
    visit(Field::AutoSeiriNum, Kind::Check, u"AutoSeiriNum", p.AutoSeiriNum);
    visit(Field::SeiriColorOff, Kind::Colour, u"SeiriColorOff", p.SeiriColorOff);
    visit(Field::SeiriColorOn1, Kind::Colour, u"SeiriColorOn1", p.SeiriColorOn1);
    visit(Field::SeiriColorOn2, Kind::Colour, u"SeiriColorOn2", p.SeiriColorOn2);
    visit(Field::SeiriNumStyle, Kind::Int16, u"SeiriNumStyle", p.SeiriNumStyle);
    visit(Field::SeiriZeroPad, Kind::Check, u"SeiriZeroPad", p.SeiriZeroPad);
    visit(Field::PanelAuto, Kind::Option, u"PanelAuto", p.PanelAuto);
    visit(Field::PanelEach, Kind::Option, u"PanelEach", p.PanelEach);
    visit(Field::OffBuiltIn, Kind::Option, u"OffBuiltIn", p.OffBuiltIn);
    visit(Field::OffUser, Kind::Option, u"OffUser", p.OffUser);
    visit(Field::On1BuiltIn, Kind::Option, u"On1BuiltIn", p.On1BuiltIn);
    visit(Field::On1User, Kind::Option, u"On1User", p.On1User);
    visit(Field::On2BuiltIn, Kind::Option, u"On2BuiltIn", p.On2BuiltIn);
    visit(Field::On2User, Kind::Option, u"On2User", p.On2User);
    visit(Field::OffPanelFile, Kind::Text, u"OffPanelFile", p.OffPanelFile);
    visit(Field::On1PanelFile, Kind::Text, u"On1PanelFile", p.On1PanelFile);
    visit(Field::On2PanelFile, Kind::Text, u"On2PanelFile", p.On2PanelFile);

    auto& d = s.degit;
    visit(Field::DegitBack, Kind::Colour, u"DegitBack", d.DegitBack);
    visit(Field::DegitBase, Kind::Colour, u"DegitBase", d.DegitBase);
    visit(Field::DegitFore, Kind::Colour, u"DegitFore", d.DegitFore);
    visit(Field::InfoStopOn, Kind::Check, u"InfoStopOn", d.InfoStopOn);
    visit(Field::InfoStopCell, Kind::Int16, u"InfoStopCell", d.InfoStopCell);
    visit(Field::InfoStopFromZero, Kind::Check, u"InfoStopFromZero", d.InfoStopFromZero);
    visit(Field::InfoSeiriOn, Kind::Check, u"InfoSeiriOn", d.InfoSeiriOn);
    visit(Field::InfoSeiriCell, Kind::Int16, u"InfoSeiriCell", d.InfoSeiriCell);
    visit(Field::InfoKeitouOn, Kind::Check, u"InfoKeitouOn", d.InfoKeitouOn);
    visit(Field::InfoKeitouCell, Kind::Int16, u"InfoKeitouCell", d.InfoKeitouCell);
    visit(Field::InfoColumnOn, Kind::Check, u"InfoColumnOn", d.InfoColumnOn);
    visit(Field::InfoColumn, Kind::Int16, u"InfoColumn", d.InfoColumn);
    visit(Field::InfoColumnCell, Kind::Int16, u"InfoColumnCell", d.InfoColumnCell);

    auto& c = s.chimei;
    visit(Field::ChimeiBack, Kind::Colour, u"ChimeiBack", c.ChimeiBack);
    visit(Field::ChimeiFore, Kind::Colour, u"ChimeiFore", c.ChimeiFore);
    visit(Field::ChimeiFont, Kind::Int16, u"ChimeiFont", c.ChimeiFont);
    visit(Field::ChimeiBold, Kind::Check, u"ChimeiBold", c.ChimeiBold);
    visit(Field::TsugiMode, Kind::Int16, u"TsugiMode", c.TsugiMode);
    visit(Field::TsugiColor, Kind::Colour, u"TsugiColor", c.TsugiColor);
    visit(Field::TsugiFont, Kind::Int16, u"TsugiFont", c.TsugiFont);
    visit(Field::TsugiBold, Kind::Check, u"TsugiBold", c.TsugiBold);

    auto& so = s.sound;
    visit(Field::KeitouSound, Kind::Text, u"KeitouSound", so.KeitouSound);
    visit(Field::ResetSound, Kind::Text, u"ResetSound", so.ResetSound);
    visit(Field::StepAlways, Kind::Option, u"StepAlways", so.StepAlways);
    visit(Field::StepByColumn, Kind::Option, u"StepByColumn", so.StepByColumn);
    visit(Field::StepSync, Kind::Option, u"StepSync", so.StepSync);
    visit(Field::StepAsync, Kind::Option, u"StepAsync", so.StepAsync);
    visit(Field::StepSound, Kind::Text, u"StepSound", so.StepSound);
    visit(Field::StepColumn, Kind::Int16, u"StepColumn", so.StepColumn);
    visit(Field::StepSound1, Kind::Text, u"StepSound1", so.StepSound1);
    visit(Field::StepSound2, Kind::Text, u"StepSound2", so.StepSound2);
    visit(Field::StepSound3, Kind::Text, u"StepSound3", so.StepSound3);
    visit(Field::PreAlways, Kind::Option, u"PreAlways", so.PreAlways);
    visit(Field::PreByFlag, Kind::Option, u"PreByFlag", so.PreByFlag);
    visit(Field::PreSync, Kind::Option, u"PreSync", so.PreSync);
    visit(Field::PreAsync, Kind::Option, u"PreAsync", so.PreAsync);
    visit(Field::PreSound, Kind::Text, u"PreSound", so.PreSound);
    visit(Field::PreSound1, Kind::Text, u"PreSound1", so.PreSound1);
    visit(Field::PreSound2, Kind::Text, u"PreSound2", so.PreSound2);
    visit(Field::PreSound3, Kind::Text, u"PreSound3", so.PreSound3);

    auto& se = s.seiriken;
    visit(Field::UsePreview, Kind::Check, u"UsePreview", se.UsePreview);
    visit(Field::PlgFile, Kind::Text, u"PlgFile", se.PlgFile);
    visit(Field::DateEachPrint, Kind::Option, u"DateEachPrint", se.DateEachPrint);
    visit(Field::DateAtKeitou, Kind::Option, u"DateAtKeitou", se.DateAtKeitou);
    visit(Field::DateFixed, Kind::Option, u"DateFixed", se.DateFixed);
    visit(Field::FixedDate, Kind::Text, u"FixedDate", se.FixedDate);

    auto& cd = s.ctrlData;
    visit(Field::EntryMode, Kind::Check, u"EntryMode", cd.EntryMode);
    visit(Field::ScrollSpeed, Kind::Int32, u"ScrollSpeed", cd.ScrollSpeed);
    visit(Field::ScrollWait, Kind::Int32, u"ScrollWait", cd.ScrollWait);
    visit(Field::LateNight, Kind::Check, u"LateNight", cd.LateNight);
    visit(Field::PreviewOpen, Kind::Check, u"PreviewOpen", cd.PreviewOpen);
    visit(Field::CtlLeft, Kind::Int32, u"CtlLeft", cd.CtlLeft);
    visit(Field::CtlTop, Kind::Int32, u"CtlTop", cd.CtlTop);

    visit(Field::FormLeft, Kind::Int32, u"FormLeft", s.form.FormLeft);
    visit(Field::FormTop, Kind::Int32, u"FormTop", s.form.FormTop);

    // The picker's custom colours hold whatever it was given; at first run they are all 0.
    for (int i = 0; i < kCustomColorCount; ++i)
        visit(customColorField(i), Kind::Colour, u"CustomColors", s.customColors[static_cast<size_t>(i)]);

    visit(Field::DegitFormatCount, Kind::Int16, u"DegitFormatCount", s.degitFormatCount);

    for (int n = 1; n <= kDegitFormatCount; ++n) {
        auto& e = s.degitFormats[static_cast<size_t>(n - 1)];
        visit(degitShiftField(n), Kind::Int16, u"Shift", e.Shift);
        visit(degitZeroModeField(n), Kind::Int16, u"ZeroMode", e.ZeroMode);
        visit(degitFillZeroField(n), Kind::Int16, u"FillZero", e.FillZero);
    }
}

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

const QStringList& fieldNames()
{
    static const QStringList names = [] {
        QStringList list;
        Settings any;
        visitFields(any, [&list](Field field, Kind, QStringView name, auto&) {
            Q_ASSERT(static_cast<int>(field) == list.size());
            list.append(describeField(field, name));
        });
        return list;
    }();
    return names;
}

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
        return QStringLiteral("設定ファイルの %1 の値（&H%2）は色ではありません。")
            .arg(name)
            .arg(static_cast<uint32_t>(value), 8, 16, QLatin1Char('0'));
    case Kind::Text:
    case Kind::Int16:
    case Kind::Int32:
        break;
    }
    return errorDescription(ErrorCode::InvalidPropertyValue);
}

class Reader
{
public:
    Reader(QIODevice& device, ReadResult& result) : m_device(device), m_result(result) {}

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
        m_result.fieldsRead = static_cast<int>(field) + 1;
    }

private:
    template <typename T> bool readValue(Field field, T& value)
    {
        char bytes[sizeof(T)];
        if (!readExactly(field, bytes, sizeof bytes))
            return false;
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
    bool m_stopped = false;
};

void appendText(QByteArray& out, const QString& text)
{
    QByteArray bytes = Sjis::encode(text);
    if (bytes.size() > kMaxTextBytes) {
        // Cut before the first character that would pass the limit; the encoder's own output is
        // well formed, so a lead byte always starts two bytes.
        qsizetype end = 0;
        while (end < bytes.size()) {
            const qsizetype width = Sjis::isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
            if (end + width > kMaxTextBytes)
                break;
            end += width;
        }
        bytes.truncate(end);
    }
    char count[2];
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(bytes.size()), count);
    out.append(count, 2);
    out.append(bytes);
}

} // namespace

QString fieldName(Field field)
{
    const int id = static_cast<int>(field);
    const QStringList& names = fieldNames();
    return id >= 0 && id < names.size() ? names.at(id) : QString::number(id);
}

bool ReadResult::usable(Field field) const
{
    const int id = static_cast<int>(field);
    return id >= 0 && id < fieldsRead && !rejected.test(static_cast<size_t>(id));
}

ReadResult read(QIODevice& device, Settings& settings)
{
    ReadResult result;
    Reader reader(device, result);
    visitFields(settings, reader);
    return result;
}

QByteArray serialize(const Settings& settings)
{
    QByteArray out;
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

void write(QIODevice& device, const Settings& settings)
{
    const QByteArray bytes = serialize(settings);
    if (device.write(bytes) != bytes.size())
        throw RuntimeError(ErrorCode::DeviceIoError,
                           QStringLiteral("設定ファイルを書き込めませんでした（%1）。").arg(device.errorString()));
}

} // namespace SettingsFile
