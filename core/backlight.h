// SPDX-License-Identifier: MIT
// The backlight switch OFF / ON1 / ON2: the state's panel picture behind the main display (built
// in or the user's own file) and the state's text colour on the ticket-number labels.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>

class DisplayOptions;
class Form1;
class QIODevice;

class Backlight
{
public:
    Backlight(Form1& form, const DisplayOptions& options);

    /// Click of frmCtl.Option4(state), 0 OFF, 1 ON1, 2 ON2; also run by applying the options.
    /// A picture that cannot be loaded gets its message box; the label colour is set in every case.
    void Option4_Click(int16_t state);

    /// True when something is at the path (a file, or a folder, FIFO or device, which LoadPicture
    /// refuses with 481); an empty path or a missing file gives false.
    static bool FileExists(const QString& path);

    /// Loads a user panel picture (BMP, GIF or JPEG, recognised by its content). Throws
    /// RuntimeError with the code of the failure: 53/75/76 for a file that cannot be reached, 57 for
    /// a device error, 481 for anything that is not a picture this display can take (a folder, a
    /// FIFO or a device included).
    static QImage LoadPicture(const QString& path);
    /// The picture part of LoadPicture, on an open device: throws 481 for anything that is not a
    /// readable BMP, GIF or JPEG or is larger than kMaxPictureSide either way, 57 for a device error.
    static QImage ReadPicture(QIODevice& device);

    /// The largest panel picture side in pixels: about four times the built-in panel (544 × 284),
    /// and small enough that a backlight click that reads a changed picture decodes it in a few
    /// tens of milliseconds. A header that promises more is refused before any pixel is read.
    static constexpr int kMaxPictureSide = 2048;

    /// The text of the picture error box for an error code.
    static QString errorText(int code);

private:
    /// The user picture read last, with what its file was then: the same file unchanged is not
    /// decoded again (applying the options and restoring the settings both show the state's picture
    /// at start), while a file that was rewritten or replaced is read anew.
    struct LoadedPicture
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        QImage picture;
    };
    QImage userPicture(const QString& path);

    Form1& m_form;
    const DisplayOptions& m_options;
    LoadedPicture m_loaded;
};
