// SPDX-License-Identifier: MIT
#include "platform/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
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
    return QStringLiteral("通常のファイルではありません");
}

// QSaveFile names its temporary file "<name>.XXXXXX" in the target's folder.
void removeStaleTemporaries(const QFileInfo& target)
{
    const QDir dir = target.absoluteDir();
    const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(target.fileName()) +
                                  QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QStringList pattern{target.fileName() + QStringLiteral(".??????")};
    for (const QFileInfo& entry : dir.entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        // A younger one may belong to a second instance that is writing right now.
        if (ours.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < cutoff)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

bool openRegularFile(QFile& file, const QString& path, QString* error)
{
    if (file.isOpen())
        file.close();
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, notRegularText());
        return false;
    }
    // Regular files never block; clear the flag so reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The name first: naming an open QFile closes it.
    file.setFileName(path);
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
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    return true;
#endif
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray& out, QString* error)
{
    QFile file;
    if (!openRegularFile(file, path, error))
        return false;
    if (file.size() > maxBytes) {
        setError(error, QStringLiteral("ファイルが大きすぎます（上限 %1 バイト）").arg(maxBytes));
        return false;
    }
    // Read one byte past the limit: a file that grew after the size check is still caught.
    QByteArray data = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return false;
    }
    if (data.size() > maxBytes) {
        setError(error, QStringLiteral("ファイルが大きすぎます（上限 %1 バイト）").arg(maxBytes));
        return false;
    }
    out = std::move(data);
    return true;
}

bool writeFile(const QString& path, const QByteArray& data, QString* error)
{
    const QFileInfo target(path);
    removeStaleTemporaries(target);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    const auto& hook = writeFailureHook();
    if (hook && !hook(data)) {
        file.cancelWriting();
        file.commit();
        setError(error, QStringLiteral("デバイスに空き領域がありません"));
        return false;
    }
    // QSaveFile buffers: a full disk shows only when the buffer reaches the file, and commit()
    // does not report a failed flush. Flush and check before the rename.
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        file.commit();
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
