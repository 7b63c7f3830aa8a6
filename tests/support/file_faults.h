// SPDX-License-Identifier: MIT
// Files that fail: a small tmpfs that can be filled up (a real full disk), FIFOs and devices in
// place of data files, and a guard that ends a test which blocks instead of failing.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileFaults {

/// A 16 KiB tmpfs mounted on a fresh directory for the test's lifetime. Mounting needs root; the
/// tests that use it run as root in CI, where a failed mount is a failed test.
class SmallTmpfs
{
public:
    SmallTmpfs()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary directory");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=16k,mode=0755") != 0) {
            m_error = QStringLiteral("mount -t tmpfs -o size=16k failed: ") +
                      QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    static bool runningAsRoot() { return ::geteuid() == 0; }
    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    /// Takes every free block with a filler file; true when the file system then reports ENOSPC.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(512, 'f');
        bool full = false;
        for (int i = 0; i < 1000 && !full; ++i)
            full = ::write(fd, block.constData(), static_cast<size_t>(block.size())) < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

    /// The names in the file system besides the filler.
    QStringList entries() const
    {
        QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("filler"));
        return names;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

/// Ends the whole test program when the scope is not left within `seconds`: a reader that blocks
/// on a FIFO would otherwise hang the test until CTest's own timeout.
class HangGuard
{
public:
    explicit HangGuard(const char* what, int seconds = 10)
        : m_thread([this, what, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_left; })) {
                  std::fprintf(stderr, "FAIL: %s blocked for %d s\n", what, seconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_left = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_left = false;
    std::thread m_thread;
};

/// The two hostile kinds of file every reader is tried with.
enum class Hostile
{
    Fifo,    ///< opening it for reading blocks until a writer comes
    DevZero, ///< a device that never ends (a symbolic link to /dev/zero)
};

/// Puts a hostile file at `path`; false when it could not be made.
inline bool makeHostile(const QString& path, Hostile kind)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == Hostile::Fifo)
        return ::mkfifo(native.constData(), 0644) == 0;
    return ::symlink("/dev/zero", native.constData()) == 0;
}

/// Adds the rows "fifo" and "/dev/zero" for a data-driven test with a column `kind`.
inline void addHostileRows()
{
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("fifo") << Hostile::Fifo;
    QTest::newRow("/dev/zero") << Hostile::DevZero;
}

} // namespace FileFaults

Q_DECLARE_METATYPE(FileFaults::Hostile)

/// Fails (never skips) when running as root and the file system cannot be mounted; skips only
/// where mounting is impossible by rights (a developer's own account).
#define KARIO_REQUIRE_SMALL_TMPFS(fs)                                                                          \
    do {                                                                                                       \
        if (!FileFaults::SmallTmpfs::runningAsRoot())                                                          \
            QSKIP("mounting a small tmpfs needs root (CI runs this as root)");                                \
        QVERIFY2((fs).isMounted(), qPrintable((fs).error()));                                                  \
    } while (false)
