// SPDX-License-Identifier: MIT
// The settings file (905.in4) as plain values: eleven blocks in a fixed order, read and written by
// pure functions on a QIODevice. No header, version or checksum; little-endian, no padding.
//   int16 check 0/1, int16 option −1/0, int16 list index (−1 none), int32 colour 0x00BBGGRR,
//   text = uint16 byte count + that many code page 932 bytes.
#pragma once

#include "platform/base/runtime_error.h"
#include "platform/base/support_lib.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>

class QIODevice;

namespace SettingsFile {

// Every field of blocks 1 to 8 is declared once, in the lists below, in file order:
// X(block, name, type, kind), where kind is the values the format allows (Text, Check 0/1,
// Option 0/−1, Colour 0 … 0xFFFFFF, Int16, Int32; EntryMode shares the check's 0/1). The block
// structs, the Field enum, the reader's and writer's walk and fieldRef() all come from them, so
// none can miss a field or take another order.

// Block 1.
#define KARIO_SETTINGS_FOLDER(X, b)                                                                                    \
    X(b, FareDataDir, QString, Text)                                                                                   \
    X(b, TapeDataDir, QString, Text)

// Block 2: 34 bytes besides its three texts.
#define KARIO_SETTINGS_PANEL(X, b)                                                                                     \
    X(b, AutoSeiriNum, int16_t, Check)                                                                                 \
    X(b, SeiriColorOff, int32_t, Colour)                                                                               \
    X(b, SeiriColorOn1, int32_t, Colour)                                                                               \
    X(b, SeiriColorOn2, int32_t, Colour)                                                                               \
    X(b, SeiriNumStyle, int16_t, Int16)                                                                                \
    X(b, SeiriZeroPad, int16_t, Check)                                                                                 \
    X(b, PanelAuto, int16_t, Option)                                                                                   \
    X(b, PanelEach, int16_t, Option)                                                                                   \
    X(b, OffBuiltIn, int16_t, Option)                                                                                  \
    X(b, OffUser, int16_t, Option)                                                                                     \
    X(b, On1BuiltIn, int16_t, Option)                                                                                  \
    X(b, On1User, int16_t, Option)                                                                                     \
    X(b, On2BuiltIn, int16_t, Option)                                                                                  \
    X(b, On2User, int16_t, Option)                                                                                     \
    X(b, OffPanelFile, QString, Text)                                                                                  \
    X(b, On1PanelFile, QString, Text)                                                                                  \
    X(b, On2PanelFile, QString, Text)

// Block 3: 32 bytes.
#define KARIO_SETTINGS_DEGIT(X, b)                                                                                     \
    X(b, DegitBack, int32_t, Colour)                                                                                   \
    X(b, DegitBase, int32_t, Colour)                                                                                   \
    X(b, DegitFore, int32_t, Colour)                                                                                   \
    X(b, InfoStopOn, int16_t, Check)                                                                                   \
    X(b, InfoStopCell, int16_t, Int16)                                                                                 \
    X(b, InfoStopFromZero, int16_t, Check)                                                                             \
    X(b, InfoSeiriOn, int16_t, Check)                                                                                  \
    X(b, InfoSeiriCell, int16_t, Int16)                                                                                \
    X(b, InfoKeitouOn, int16_t, Check)                                                                                 \
    X(b, InfoKeitouCell, int16_t, Int16)                                                                               \
    X(b, InfoColumnOn, int16_t, Check)                                                                                 \
    X(b, InfoColumn, int16_t, Int16)                                                                                   \
    X(b, InfoColumnCell, int16_t, Int16)

// Block 4: 22 bytes.
#define KARIO_SETTINGS_CHIMEI(X, b)                                                                                    \
    X(b, ChimeiBack, int32_t, Colour)                                                                                  \
    X(b, ChimeiFore, int32_t, Colour)                                                                                  \
    X(b, ChimeiFont, int16_t, Int16)                                                                                   \
    X(b, ChimeiBold, int16_t, Check)                                                                                   \
    X(b, TsugiMode, int16_t, Int16)                                                                                    \
    X(b, TsugiColor, int32_t, Colour)                                                                                  \
    X(b, TsugiFont, int16_t, Int16)                                                                                    \
    X(b, TsugiBold, int16_t, Check)

// Block 5: 18 bytes besides its ten texts.
#define KARIO_SETTINGS_SOUND(X, b)                                                                                     \
    X(b, KeitouSound, QString, Text)                                                                                   \
    X(b, ResetSound, QString, Text)                                                                                    \
    X(b, StepAlways, int16_t, Option)                                                                                  \
    X(b, StepByColumn, int16_t, Option)                                                                                \
    X(b, StepSync, int16_t, Option)                                                                                    \
    X(b, StepAsync, int16_t, Option)                                                                                   \
    X(b, StepSound, QString, Text)                                                                                     \
    X(b, StepColumn, int16_t, Int16)                                                                                   \
    X(b, StepSound1, QString, Text)                                                                                    \
    X(b, StepSound2, QString, Text)                                                                                    \
    X(b, StepSound3, QString, Text)                                                                                    \
    X(b, PreAlways, int16_t, Option)                                                                                   \
    X(b, PreByFlag, int16_t, Option)                                                                                   \
    X(b, PreSync, int16_t, Option)                                                                                     \
    X(b, PreAsync, int16_t, Option)                                                                                    \
    X(b, PreSound, QString, Text)                                                                                      \
    X(b, PreSound1, QString, Text)                                                                                     \
    X(b, PreSound2, QString, Text)                                                                                     \
    X(b, PreSound3, QString, Text)

// Block 6: 8 bytes besides its two texts.
#define KARIO_SETTINGS_SEIRIKEN(X, b)                                                                                  \
    X(b, UsePreview, int16_t, Check)                                                                                   \
    X(b, PlgFile, QString, Text)                                                                                       \
    X(b, DateEachPrint, int16_t, Option)                                                                               \
    X(b, DateAtKeitou, int16_t, Option)                                                                                \
    X(b, DateFixed, int16_t, Option)                                                                                   \
    X(b, FixedDate, QString, Text)

// Block 7: the operator panel, 22 bytes. Positions in twips.
#define KARIO_SETTINGS_CTRL_DATA(X, b)                                                                                 \
    X(b, EntryMode, int16_t, Check)                                                                                    \
    X(b, ScrollSpeed, int32_t, Int32)                                                                                  \
    X(b, ScrollWait, int32_t, Int32)                                                                                   \
    X(b, LateNight, int16_t, Check)                                                                                    \
    X(b, PreviewOpen, int16_t, Check)                                                                                  \
    X(b, CtlLeft, int32_t, Int32)                                                                                      \
    X(b, CtlTop, int32_t, Int32)

// Block 8: the main display's place, in twips.
#define KARIO_SETTINGS_FORM(X, b)                                                                                      \
    X(b, FormLeft, int32_t, Int32)                                                                                     \
    X(b, FormTop, int32_t, Int32)

/// Each block: B(member of Settings, list).
#define KARIO_SETTINGS_BLOCKS(B)                                                                                       \
    B(folder, KARIO_SETTINGS_FOLDER)                                                                                   \
    B(panel, KARIO_SETTINGS_PANEL)                                                                                     \
    B(degit, KARIO_SETTINGS_DEGIT)                                                                                     \
    B(chimei, KARIO_SETTINGS_CHIMEI)                                                                                   \
    B(sound, KARIO_SETTINGS_SOUND)                                                                                     \
    B(seiriken, KARIO_SETTINGS_SEIRIKEN)                                                                               \
    B(ctrlData, KARIO_SETTINGS_CTRL_DATA)                                                                              \
    B(form, KARIO_SETTINGS_FORM)

#define KARIO_SETTINGS_MEMBER(block, name, type, kind) type name{};

/// Block 1.
struct FolderOption
{
    KARIO_SETTINGS_FOLDER(KARIO_SETTINGS_MEMBER, folder)
};

/// Block 2: 34 bytes besides its three texts.
struct PanelOption
{
    KARIO_SETTINGS_PANEL(KARIO_SETTINGS_MEMBER, panel)
};

/// Block 3: 32 bytes.
struct DegitOption
{
    KARIO_SETTINGS_DEGIT(KARIO_SETTINGS_MEMBER, degit)
};

/// Block 4: 22 bytes.
struct ChimeiOption
{
    KARIO_SETTINGS_CHIMEI(KARIO_SETTINGS_MEMBER, chimei)
};

/// Block 5: 18 bytes besides its ten texts.
struct SoundOption
{
    KARIO_SETTINGS_SOUND(KARIO_SETTINGS_MEMBER, sound)
};

/// Block 6: 8 bytes besides its two texts.
struct SeirikenOption
{
    KARIO_SETTINGS_SEIRIKEN(KARIO_SETTINGS_MEMBER, seiriken)
};

/// Block 7: the operator panel, 22 bytes. Positions in twips.
struct CtrlDataInfo
{
    KARIO_SETTINGS_CTRL_DATA(KARIO_SETTINGS_MEMBER, ctrlData)
};

/// Block 8: the main display's place, in twips.
struct FormInfo
{
    KARIO_SETTINGS_FORM(KARIO_SETTINGS_MEMBER, form)
};

#undef KARIO_SETTINGS_MEMBER

/// One entry of block 11: the formatting of a fare digit.
struct DegitFormat
{
    int16_t Shift = 0;
    int16_t ZeroMode = 0;
    int16_t FillZero = 0;
};

inline constexpr int kCustomColorCount = static_cast<int>(std::tuple_size_v<CustomColors>);
inline constexpr int kDegitFormatCount = 18;

/// The whole file.
struct Settings
{
    FolderOption folder;
    PanelOption panel;
    DegitOption degit;
    ChimeiOption chimei;
    SoundOption sound;
    SeirikenOption seiriken;
    CtrlDataInfo ctrlData;
    FormInfo form;
    CustomColors customColors{};
    /// Block 10: written as 18; what a file holds here is read and never used.
    int16_t degitFormatCount = kDegitFormatCount;
    /// Block 11: entries for Degit(1) … Degit(18), at indexes 0 … 17.
    std::array<DegitFormat, kDegitFormatCount> degitFormats{};
};

/// Every field of the file, in file order.
#define KARIO_SETTINGS_ENUM(block, name, type, kind) name,
#define KARIO_SETTINGS_ENUM_BLOCK(block, list) list(KARIO_SETTINGS_ENUM, block)
enum class Field : int
{
    KARIO_SETTINGS_BLOCKS(KARIO_SETTINGS_ENUM_BLOCK) CustomColorsFirst,
    CustomColorsLast = CustomColorsFirst + kCustomColorCount - 1,
    DegitFormatCount,
    /// Three fields per entry: Shift, ZeroMode, FillZero.
    DegitFormatsFirst,
    DegitFormatsLast = DegitFormatsFirst + 3 * kDegitFormatCount - 1,
};
#undef KARIO_SETTINGS_ENUM_BLOCK
#undef KARIO_SETTINGS_ENUM

inline constexpr int kFieldCount = static_cast<int>(Field::DegitFormatsLast) + 1;

/// CustomColors(i), i = 0 … 16.
constexpr Field customColorField(int i)
{
    return static_cast<Field>(static_cast<int>(Field::CustomColorsFirst) + i);
}
/// The Shift, ZeroMode and FillZero fields of the entry for Degit(n), n = 1 … 18.
constexpr Field degitShiftField(int n)
{
    return static_cast<Field>(static_cast<int>(Field::DegitFormatsFirst) + 3 * (n - 1));
}
constexpr Field degitZeroModeField(int n)
{
    return static_cast<Field>(static_cast<int>(degitShiftField(n)) + 1);
}
constexpr Field degitFillZeroField(int n)
{
    return static_cast<Field>(static_cast<int>(degitShiftField(n)) + 2);
}

/// Where a field of blocks 1 to 8 lives in Settings: its block and its member.
template <Field F> struct FieldPlace;
#define KARIO_SETTINGS_PLACE(block, name, type, kind)                                                                  \
    template <> struct FieldPlace<Field::name>                                                                         \
    {                                                                                                                  \
        static constexpr auto inBlock = &Settings::block;                                                              \
        static constexpr auto member = &decltype(Settings::block)::name;                                               \
    };
#define KARIO_SETTINGS_PLACE_BLOCK(block, list) list(KARIO_SETTINGS_PLACE, block)
KARIO_SETTINGS_BLOCKS(KARIO_SETTINGS_PLACE_BLOCK)
#undef KARIO_SETTINGS_PLACE_BLOCK
#undef KARIO_SETTINGS_PLACE

/// The value of field F in `settings` (const when `settings` is).
template <Field F, typename S> constexpr auto& fieldRef(S& settings)
{
    return (settings.*FieldPlace<F>::inBlock).*FieldPlace<F>::member;
}

/// The field's name as messages show it ("InfoStopCell", "CustomColors(3)", "DegitFormats(7).Shift").
QString fieldName(Field field);

/// Size of a file whose every text is empty.
inline constexpr qint64 kEmptyFileSize = 356;
/// The longest text the byte count can carry.
inline constexpr int kMaxTextBytes = 0xFFFF;

/// A field that could not be taken, and why.
struct Issue
{
    Field field;
    ErrorCode code;
    QString description;
};

/// What reading found. A field counts only when its bytes were all there and its value lies in
/// the format's own domain; anything else keeps what the receiver had.
struct ReadResult
{
    /// Fields read whole, from the first in file order.
    int fieldsRead = 0;
    /// Damage in the order it was met: values outside the format (380), text bytes that are not
    /// code page 932 (380), the end of the data inside a field (62), a device failure (57).
    QList<Issue> issues;

    bool complete() const { return fieldsRead == kFieldCount; }
    /// True when the field was read and its value can be used.
    bool usable(Field field) const;

    std::bitset<kFieldCount> rejected;
};

/// Reads the file from the device's current position into `settings`. Fields that are missing or
/// rejected leave `settings` as it was. Never reads past the end; bytes after block 11 are left
/// unread.
ReadResult read(QIODevice& device, Settings& settings);

/// The file's bytes. A text is cut, at a character boundary, to the 65535 bytes its count can
/// carry; a character code page 932 has no code for becomes '?'.
QByteArray serialize(const Settings& settings);

/// Writes serialize(settings) to the device. Throws RuntimeError(DeviceIoError) when the device
/// takes fewer bytes than that.
void write(QIODevice& device, const Settings& settings);

} // namespace SettingsFile
