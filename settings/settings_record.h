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

/// Block 1.
struct FolderOption
{
    QString FareDataDir;
    QString TapeDataDir;
};

/// Block 2: 34 bytes besides its three texts.
struct PanelOption
{
    int16_t AutoSeiriNum = 0;
    int32_t SeiriColorOff = 0;
    int32_t SeiriColorOn1 = 0;
    int32_t SeiriColorOn2 = 0;
    int16_t SeiriNumStyle = 0;
    int16_t SeiriZeroPad = 0;
    int16_t PanelAuto = 0;
    int16_t PanelEach = 0;
    int16_t OffBuiltIn = 0;
    int16_t OffUser = 0;
    int16_t On1BuiltIn = 0;
    int16_t On1User = 0;
    int16_t On2BuiltIn = 0;
    int16_t On2User = 0;
    QString OffPanelFile;
    QString On1PanelFile;
    QString On2PanelFile;
};

/// Block 3: 32 bytes.
struct DegitOption
{
    int32_t DegitBack = 0;
    int32_t DegitBase = 0;
    int32_t DegitFore = 0;
    int16_t InfoStopOn = 0;
    int16_t InfoStopCell = 0;
    int16_t InfoStopFromZero = 0;
    int16_t InfoSeiriOn = 0;
    int16_t InfoSeiriCell = 0;
    int16_t InfoKeitouOn = 0;
    int16_t InfoKeitouCell = 0;
    int16_t InfoColumnOn = 0;
    int16_t InfoColumn = 0;
    int16_t InfoColumnCell = 0;
};

/// Block 4: 22 bytes.
struct ChimeiOption
{
    int32_t ChimeiBack = 0;
    int32_t ChimeiFore = 0;
    int16_t ChimeiFont = 0;
    int16_t ChimeiBold = 0;
    int16_t TsugiMode = 0;
    int32_t TsugiColor = 0;
    int16_t TsugiFont = 0;
    int16_t TsugiBold = 0;
};

/// Block 5: 18 bytes besides its ten texts.
struct SoundOption
{
    QString KeitouSound;
    QString ResetSound;
    int16_t StepAlways = 0;
    int16_t StepByColumn = 0;
    int16_t StepSync = 0;
    int16_t StepAsync = 0;
    QString StepSound;
    int16_t StepColumn = 0;
    QString StepSound1;
    QString StepSound2;
    QString StepSound3;
    int16_t PreAlways = 0;
    int16_t PreByFlag = 0;
    int16_t PreSync = 0;
    int16_t PreAsync = 0;
    QString PreSound;
    QString PreSound1;
    QString PreSound2;
    QString PreSound3;
};

/// Block 6: 8 bytes besides its two texts.
struct SeirikenOption
{
    int16_t UsePreview = 0;
    QString PlgFile;
    int16_t DateEachPrint = 0;
    int16_t DateAtKeitou = 0;
    int16_t DateFixed = 0;
    QString FixedDate;
};

/// Block 7: the operator panel, 22 bytes. Positions in twips.
struct CtrlDataInfo
{
    int16_t EntryMode = 0;
    int32_t ScrollSpeed = 0;
    int32_t ScrollWait = 0;
    int16_t LateNight = 0;
    int16_t PreviewOpen = 0;
    int32_t CtlLeft = 0;
    int32_t CtlTop = 0;
};

/// Block 8: the main display's place, in twips.
struct FormInfo
{
    int32_t FormLeft = 0;
    int32_t FormTop = 0;
};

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
enum class Field : int
{
    FareDataDir,
    TapeDataDir,
    AutoSeiriNum,
    SeiriColorOff,
    SeiriColorOn1,
    SeiriColorOn2,
    SeiriNumStyle,
    SeiriZeroPad,
    PanelAuto,
    PanelEach,
    OffBuiltIn,
    OffUser,
    On1BuiltIn,
    On1User,
    On2BuiltIn,
    On2User,
    OffPanelFile,
    On1PanelFile,
    On2PanelFile,
    DegitBack,
    DegitBase,
    DegitFore,
    InfoStopOn,
    InfoStopCell,
    InfoStopFromZero,
    InfoSeiriOn,
    InfoSeiriCell,
    InfoKeitouOn,
    InfoKeitouCell,
    InfoColumnOn,
    InfoColumn,
    InfoColumnCell,
    ChimeiBack,
    ChimeiFore,
    ChimeiFont,
    ChimeiBold,
    TsugiMode,
    TsugiColor,
    TsugiFont,
    TsugiBold,
    KeitouSound,
    ResetSound,
    StepAlways,
    StepByColumn,
    StepSync,
    StepAsync,
    StepSound,
    StepColumn,
    StepSound1,
    StepSound2,
    StepSound3,
    PreAlways,
    PreByFlag,
    PreSync,
    PreAsync,
    PreSound,
    PreSound1,
    PreSound2,
    PreSound3,
    UsePreview,
    PlgFile,
    DateEachPrint,
    DateAtKeitou,
    DateFixed,
    FixedDate,
    EntryMode,
    ScrollSpeed,
    ScrollWait,
    LateNight,
    PreviewOpen,
    CtlLeft,
    CtlTop,
    FormLeft,
    FormTop,
    CustomColorsFirst,
    CustomColorsLast = CustomColorsFirst + kCustomColorCount - 1,
    DegitFormatCount,
    /// Three fields per entry: Shift, ZeroMode, FillZero.
    DegitFormatsFirst,
    DegitFormatsLast = DegitFormatsFirst + 3 * kDegitFormatCount - 1,
};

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
