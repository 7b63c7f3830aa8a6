// SPDX-License-Identifier: MIT
// The system's runtime failures: one numbering shared by every part, each code with its text.
#pragma once

#include <QString>

#include <stdexcept>

enum class ErrorCode : int
{
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    OutOfStackSpace = 28,
    InternalError = 51,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    InputPastEndOfFile = 62,
    DeviceUnavailable = 68,
    PathFileAccessError = 75,
    PathNotFound = 76,
    InvalidPropertyValue = 380,
    InvalidPicture = 481,
};

/// The standard description text of a code.
QString errorDescription(ErrorCode code);

/// The text of the error box the settings files show: "エラー Code:" + code + CR LF + "内容:" +
/// description.
QString errorBoxText(int code, const QString& description);

/// The error box's text for a file that could not be written: code 75, the file and why.
QString saveFailureText(const QString& path, const QString& reason);

/// A failure with its code and the description shown to the user. The description is the standard
/// text of the code unless the thrower has a more telling one.
class RuntimeError : public std::runtime_error
{
public:
    explicit RuntimeError(ErrorCode code);
    RuntimeError(ErrorCode code, const QString& description);

    ErrorCode code() const noexcept { return m_code; }
    int number() const noexcept { return static_cast<int>(m_code); }
    const QString& description() const noexcept { return m_description; }

private:
    ErrorCode m_code;
    QString m_description;
};
