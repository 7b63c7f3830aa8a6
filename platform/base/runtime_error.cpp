// SPDX-License-Identifier: MIT
#include "platform/base/runtime_error.h"

#include <QDir>

// Turns error codes into Japanese texts for the user and carries them in an exception. The
// one-argument constructor and saveFailureText() both take their wording from errorDescription();
// saveFailureText() then adds the path and reason and leaves the final layout to errorBoxText().
QString errorDescription(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Overflow:
        return QStringLiteral("オーバーフローしました。");
    case ErrorCode::OutOfMemory:
        return QStringLiteral("メモリが不足しています。");
    case ErrorCode::SubscriptOutOfRange:
        return QStringLiteral("インデックスが有効範囲にありません。");
    case ErrorCode::TypeMismatch:
        return QStringLiteral("型が一致しません。");
    case ErrorCode::OutOfStackSpace:
        return QStringLiteral("スタック領域が不足しています。");
    case ErrorCode::InternalError:
        return QStringLiteral("内部エラーです。");
    case ErrorCode::BadFileNameOrNumber:
        return QStringLiteral("ファイル名または番号が不正です。");
    case ErrorCode::FileNotFound:
        return QStringLiteral("ファイルが見つかりません。");
    case ErrorCode::DeviceIoError:
        return QStringLiteral("デバイス I/O エラーです。");
    case ErrorCode::InputPastEndOfFile:
        return QStringLiteral("ファイルにこれ以上データがありません。");
    case ErrorCode::DeviceUnavailable:
        return QStringLiteral("デバイスが準備されていません。");
    case ErrorCode::PathFileAccessError:
        return QStringLiteral("パス/ファイル アクセス エラーです。");
    case ErrorCode::PathNotFound:
        return QStringLiteral("パスが見つかりません。");
    case ErrorCode::InvalidPropertyValue:
        return QStringLiteral("プロパティの値が不正です。");
    case ErrorCode::InvalidPicture:
        return QStringLiteral("ピクチャが不正です。");
    }
    // Reached only by a value outside the enumerators, such as a number cast to ErrorCode. The
    // switch has no default, so a compiler can warn when a new enumerator lacks its text.
    return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
}

QString errorBoxText(int code, const QString& description)
{
    return QStringLiteral("エラー Code:") + QString::number(code) + QStringLiteral("\r\n内容:") + description;
}

QString saveFailureText(const QString& path, const QString& reason)
{
    // With path /a/b and reason R, the second line is 内容: followed by the standard text and
    // （/a/b：R）.
    return errorBoxText(static_cast<int>(ErrorCode::PathFileAccessError),
                        errorDescription(ErrorCode::PathFileAccessError) + QStringLiteral("（") +
                            QDir::toNativeSeparators(path) + QStringLiteral("：") + reason + QStringLiteral("）"));
}

RuntimeError::RuntimeError(ErrorCode code) : RuntimeError(code, errorDescription(code)) {}

// The base class keeps a UTF-8 copy for what(); m_description keeps the QString that description()
// returns by reference, valid only as long as the exception lives.
RuntimeError::RuntimeError(ErrorCode code, const QString& description)
    : std::runtime_error(description.toStdString()), m_code(code), m_description(description)
{
}
