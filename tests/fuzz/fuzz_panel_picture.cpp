// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the user panel picture reader: it must either give a picture or throw
// RuntimeError with one of the picture error box's codes, never crash.
#include "core/backlight.h"
#include "platform/runtime_error.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The image plug-ins (GIF, JPEG) are found through the application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    try {
        const QImage picture = Backlight::ReadPicture(device);
        if (picture.isNull())
            std::abort();
    } catch (const RuntimeError& error) {
        if (error.code() != ErrorCode::InvalidPicture && error.code() != ErrorCode::DeviceIoError &&
            error.code() != ErrorCode::FileNotFound)
            std::abort();
    }
    return 0;
}
