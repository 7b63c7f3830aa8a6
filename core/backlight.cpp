// SPDX-License-Identifier: MIT
// The backlight handler and the loading of user panel pictures, which are treated as hostile: any
// file that is not a readable BMP, GIF or JPEG ends in the picture error box, never in a crash.
#include "core/backlight.h"

#include "core/main_window.h"
#include "core/ports.h"
#include "platform/base/runtime_error.h"
#include "platform/base/safe_file.h"
#include "platform/dialogs/message_box.h"
#include "settings/set_prop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

#include <array>
#include <new>

namespace {

void reportPictureError(Form1& form, int code)
{
    MsgBox::show({form.messageOwner(), Backlight::errorText(code), QStringLiteral("エラー"), MsgBox::Icon::Critical,
                  MsgBox::Buttons::Ok});
}

/// "bmp", "gif" or "jpeg" by a file's first bytes; empty for anything else.
QByteArray pictureFormat(const QByteArray& head)
{
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    return {};
}

} // namespace

Backlight::Backlight(Form1& form, const DisplayOptions& options) : m_form(form), m_options(options) {}

bool Backlight::FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString Backlight::errorText(int code)
{
    QString text = QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(code);
    switch (code) {
    case 7:
    case 28:
    case 51:
        text += QStringLiteral("　内部的なエラーです。ミスカへ報告してください。エラー場所：frmCtl.Option4_Click()");
        break;
    case 53:
    case 75:
    case 76:
        text += QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        break;
    case 57:
    case 68:
        text += QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
        break;
    case 481:
        text += QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
        break;
    default:
        break;
    }
    return text;
}

QImage Backlight::LoadPicture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw RuntimeError(info.dir().exists() ? ErrorCode::FileNotFound : ErrorCode::PathNotFound);
    // A folder, a FIFO or a device is not a picture either; it is never opened.
    if (!info.isFile())
        throw RuntimeError(ErrorCode::InvalidPicture);
    QFile file;
    if (!SafeFile::openRegularFile(file, path))
        throw RuntimeError(ErrorCode::PathFileAccessError);

    return ReadPicture(file);
}

QImage Backlight::ReadPicture(QIODevice& device)
{
    // The kind is taken from the content, not the name, and only the three panel kinds are read.
    // The signature is looked at here: Qt's own detection would load every image plug-in there
    // is (TIFF, WebP, SVG, …) to ask each, a dozen libraries at every start.
    const QByteArray format = pictureFormat(device.peek(6));
    if (format.isEmpty())
        throw RuntimeError(ErrorCode::InvalidPicture);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    const auto tooLarge = [](QSize size) { return size.width() > kMaxPictureSide || size.height() > kMaxPictureSide; };
    if (tooLarge(reader.size()))
        throw RuntimeError(ErrorCode::InvalidPicture);

    QImage picture = reader.read();
    if (picture.isNull()) {
        switch (reader.error()) {
        case QImageReader::FileNotFoundError:
            throw RuntimeError(ErrorCode::FileNotFound);
        case QImageReader::DeviceError:
            throw RuntimeError(ErrorCode::DeviceIoError);
        default:
            throw RuntimeError(ErrorCode::InvalidPicture);
        }
    }
    // A file whose header gave no size (or another one than its frames have).
    if (tooLarge(picture.size()))
        throw RuntimeError(ErrorCode::InvalidPicture);
    return picture;
}

QImage Backlight::userPicture(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && m_loaded.path == path && !m_loaded.picture.isNull() && info.size() == m_loaded.size &&
        info.lastModified() == m_loaded.modified && info.metadataChangeTime() == m_loaded.changed)
        return m_loaded.picture;
    m_loaded = {};
    QImage picture = LoadPicture(path);
    m_loaded = {path, info.size(), info.lastModified(), info.metadataChangeTime(), picture};
    return picture;
}

void Backlight::Option4_Click(int16_t state)
{
    if (state < 0 || state > 2)
        return;
    const int32_t color = m_options.ticketLabelColor(state);
    try {
        if (m_options.picturePerState() && m_options.userPicture(state)) {
            // A missing file or an empty path keeps the picture shown now, without a message; anything
            // that is there gets its answer, 481 when it is no picture.
            const QString path = m_options.userPicturePath(state);
            if (FileExists(path))
                m_form.setPicture(userPicture(path));
        } else {
            m_form.setPicture(m_form.imgRes(state).picture());
        }
    } catch (const RuntimeError& error) {
        reportPictureError(m_form, error.number());
    } catch (const std::bad_alloc&) {
        reportPictureError(m_form, static_cast<int>(ErrorCode::OutOfMemory));
    }
    for (int i = 1; i <= kFareCells; ++i)
        LabelColor::set(m_form.lblSeiriNum(i), color);
}
