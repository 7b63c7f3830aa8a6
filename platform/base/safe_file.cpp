// SPDX-License-Identifier: MIT
#include "platform/base/safe_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SafeFile {
namespace {

std::function<bool(const QByteArray&)>& writeFailureHook()
{
    static std::function<bool(const QByteArray&)> hook;
    return hook;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString notRegularText()
{
    // The file layer speaks Japanese, as the program does; a tool that speaks another language
    // translates these through the "SafeFile" context.
    return QCoreApplication::translate("SafeFile", "通常のファイルではありません");
}

QString tooLargeText(qint64 maxBytes)
{
    return QCoreApplication::translate("SafeFile", "ファイルが大きすぎます（上限 %1 バイト）").arg(maxBytes);
}

#ifdef Q_OS_UNIX
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

// QSaveFile's temporary file is "<name>." and six random letters in the target's folder. Only a
// kill between its creation and the rename leaves one behind; it is complete, but never ours to
// keep. A younger one may belong to a second instance that is saving right now.
void removeStaleTemporaries(const QFileInfo& target)
{
    // Mixed case too: a user's own "905.in4.backup" or "905.in4.OLDONE" is never taken for ours (the
    // few of our names that come out in one case are left alone; a leftover is harmless).
    const QRegularExpression ours(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(target.fileName()) +
                                            QStringLiteral("\\.(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6}")));
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDir dir = target.absoluteDir();
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (ours.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < cutoff)
            QFile::remove(entry.absoluteFilePath());
    }
}

#ifdef Q_OS_UNIX
// Where a write to `path` lands: `path` itself, or the end of its chain of symbolic links, which
// the user means to keep (a settings file linked from a dotfiles folder stays a link). Anything
// that exists there and is not a regular file is refused: a rename over a device or a FIFO would
// destroy it (as root, /dev/null itself), and a folder is never a file's place.
bool resolveWriteTarget(const QString& path, QString& target, QString* error)
{
    // The kernel's own limit on links followed in one lookup.
    constexpr int kMaxLinks = 40;
    target = path;
    for (int links = 0;; ++links) {
        const QByteArray native = QFile::encodeName(target);
        struct stat st = {};
        if (::lstat(native.constData(), &st) != 0) {
            if (errno == ENOENT)
                return true; // a new file; the rename creates it
            setError(error, systemText(errno));
            return false;
        }
        if (S_ISREG(st.st_mode))
            return true;
        if (!S_ISLNK(st.st_mode)) {
            setError(error, notRegularText());
            return false;
        }
        if (links == kMaxLinks) {
            setError(error, systemText(ELOOP));
            return false;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), link.data(), static_cast<size_t>(link.size()));
        if (length < 0 || length >= link.size()) {
            setError(error, systemText(length < 0 ? errno : ENAMETOOLONG));
            return false;
        }
        link.truncate(static_cast<qsizetype>(length));
        // A relative link is relative to the folder that holds it.
        target = QDir::cleanPath(QFileInfo(target).dir().absoluteFilePath(QFile::decodeName(link)));
    }
}

// True when what lies at `target` now is a regular file or nothing: checked again just before the
// rename, so a device put there while the data was written is not replaced either.
bool stillWritable(const QString& target)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(target).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}
#else
bool resolveWriteTarget(const QString& path, QString& target, QString* error)
{
    const QFileInfo info(path);
    target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        target = path;
    if (info.exists() && !info.isFile()) {
        setError(error, notRegularText());
        return false;
    }
    return true;
}

bool stillWritable(const QString& target)
{
    const QFileInfo info(target);
    return !info.exists() || info.isFile();
}
#endif

} // namespace

bool openRegularFile(QFile& file, const QString& path, QString* error)
{
    if (file.isOpen())
        file.close();
    // The name first: QFile::setFileName on an open file closes it.
    file.setFileName(path);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    // Anything but a regular file is never opened at all where it can be told beforehand: opening
    // a device can have effects of its own.
    if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        setError(error, notRegularText());
        return false;
    }
    // Non-blocking, and left so: a FIFO swapped in after the check neither blocks the open nor
    // a read, and for a regular file the flag changes nothing.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, systemText(errno));
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, notRegularText());
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return false;
    }
    return true;
#else
    if (!QFileInfo(path).isFile()) {
        setError(error, notRegularText());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    return true;
#endif
}

QByteArray readAtMost(QIODevice& device, qint64 maxBytes)
{
    // QIODevice::read(n) allocates n bytes whatever the device holds, and keeps that capacity.
    constexpr qint64 kChunk = qint64(64) * 1024;
    const qint64 limit = maxBytes + 1;
    // One byte past what the size promised: a file that grew after the check is still caught.
    const qint64 first = device.isSequential() ? kChunk : device.size() - device.pos() + 1;
    QByteArray data = device.read(qBound<qint64>(1, first, limit));
    while (data.size() < limit) {
        const QByteArray more = device.read(qMin<qint64>(limit - data.size(), kChunk));
        if (more.isEmpty())
            break;
        data += more;
    }
    return data;
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& out, QString* error)
{
    QFile file;
    if (!openRegularFile(file, path, error))
        return false;
    const qint64 size = file.size();
    if (size > maxBytes) {
        setError(error, tooLargeText(maxBytes));
        return false;
    }
    QByteArray data = readAtMost(file, maxBytes);
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return false;
    }
    if (data.size() > maxBytes) {
        setError(error, tooLargeText(maxBytes));
        return false;
    }
    out = std::move(data);
    return true;
}

bool writeFile(const QString& path, const QByteArray& data, QString* error)
{
    QString target;
    if (!resolveWriteTarget(path, target, error))
        return false;
    removeStaleTemporaries(QFileInfo(target));

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    // QSaveFile buffers: a full disk shows only when the buffer reaches the file, and commit()
    // renames the temporary file even after a failed flush. So everything is flushed and synced
    // here, and any failure cancels the write (the destructor then removes the temporary file).
    QString reason;
    // The system's own reason ("No space left on device"): QSaveFile's text for a failed buffered
    // write is often only "Unknown error".
    int writeErrno = 0;
    errno = 0;
    bool written = file.write(data) == data.size();
    writeErrno = errno;
    if (written) {
        errno = 0;
        written = file.flush();
        writeErrno = errno;
    }
    if (!written || file.error() != QFileDevice::NoError) {
#ifdef Q_OS_UNIX
        reason = writeErrno != 0 ? systemText(writeErrno) : file.errorString();
#else
        reason = file.errorString();
#endif
    } else {
#ifdef Q_OS_UNIX
        // A file system that cannot sync says so with EINVAL or EROFS; anything else is a lost write.
        if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
            reason = systemText(errno);
#endif
        const auto& hook = writeFailureHook();
        if (reason.isEmpty() && hook && !hook(data))
            reason = QCoreApplication::translate("SafeFile", "デバイスに空き領域がありません");
    }
    if (reason.isEmpty() && !stillWritable(target))
        reason = notRegularText();
    if (!reason.isEmpty()) {
        file.cancelWriting();
        setError(error, reason);
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

void setWriteFailureForTests(std::function<bool(const QByteArray&)> hook)
{
    writeFailureHook() = std::move(hook);
}

} // namespace SafeFile
