// SPDX-License-Identifier: MIT
// Opening files that may be hostile and replacing files that must never be left half-written.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>

namespace SafeFile {

/// Opens `path` for reading only when it is a regular file. The type is checked on the opened
/// descriptor (opened non-blocking, so a FIFO or a device can never block the caller), so a file
/// swapped between a check and the open cannot slip through. A device or FIFO known beforehand is
/// not opened at all. On failure `file` stays closed and `error`, when given, says why.
bool openRegularFile(QFile& file, const QString& path, QString* error = nullptr);

/// Reads a whole regular file of at most `maxBytes` bytes. False (and `error`) when it is not a
/// regular file, cannot be read, or is larger.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& out, QString* error = nullptr);

/// Reads what is left of an open device, at most `maxBytes` + 1 bytes (one more than allowed, so
/// that the caller sees a device that holds too much). A file is read into a buffer of its own
/// size, not one of the largest size allowed: a small file never costs a large allocation.
QByteArray readAtMost(QIODevice& device, qint64 maxBytes);

/// Replaces `path` by a file holding exactly `data`: written to a temporary file beside it,
/// flushed, synced and checked, then renamed over the old one. On any failure the old file is
/// left byte for byte as it was, the temporary file is removed and `error` says why.
/// A symbolic link is written through: its final target is replaced and the link stays a link.
/// What exists at `path` (or at the link's end) and is not a regular file (a folder, a FIFO, a
/// device) is refused before anything is written, and left as it was.
/// Temporary files of ours beside `path` that are older than an hour (left by a kill during an
/// earlier save) are removed first.
bool writeFile(const QString& path, const QByteArray& data, QString* error = nullptr);

/// Test seam: called with the bytes once they are in the temporary file, flushed and synced;
/// returning false makes the write fail there, as a full disk would. Empty by default.
void setWriteFailureForTests(std::function<bool(const QByteArray&)> hook);

} // namespace SafeFile
