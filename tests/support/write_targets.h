// SPDX-License-Identifier: MIT
// What a writer can find where it is told to write: a regular file, a symbolic link to one (written
// through, the link kept), and what must never be replaced (a FIFO, a device, a link to a device, a
// folder). Every writer is tried on the same table.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace WriteTargets {

enum class Kind
{
    RegularFile,
    LinkToRegularFile,
    Fifo,
    CharDevice,   ///< made with mknod (1, 3), the numbers of /dev/null, in the test's own folder
    LinkToDevice, ///< to such a device as root, to /dev/null otherwise (which no other user can replace)
    Folder,
};

/// The rows of a data-driven writer test, column `kind`.
inline void addRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("regular file") << Kind::RegularFile;
    QTest::newRow("symlink to a regular file") << Kind::LinkToRegularFile;
    QTest::newRow("FIFO") << Kind::Fifo;
    QTest::newRow("character device") << Kind::CharDevice;
    QTest::newRow("symlink to a device") << Kind::LinkToDevice;
    QTest::newRow("folder") << Kind::Folder;
}

/// True for the kinds a writer writes (through the link); false for those it must refuse.
inline bool writable(Kind kind)
{
    return kind == Kind::RegularFile || kind == Kind::LinkToRegularFile;
}

/// What lies at `path`, without following a link: its type, a device's numbers, a link's text, a
/// file's bytes, a folder's names. Equal before and after: the writer left it alone.
inline QString describe(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode)) {
        char text[4096] = {};
        const ssize_t n = ::readlink(native.constData(), text, sizeof text - 1);
        return QStringLiteral("link to ") + QFile::decodeName(QByteArray(text, n > 0 ? int(n) : 0));
    }
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("character device %1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder of ") +
               QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u',');
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QStringLiteral("file of %1 bytes: ").arg(st.st_size) + QString::fromLatin1(file.readAll().toHex())
               : QStringLiteral("unreadable file");
}

/// One target made in a folder of the test's.
struct Target
{
    Kind kind = Kind::RegularFile;
    QString path;   ///< what the writer is given
    QString file;   ///< where the bytes must land for a writable kind (the link's target)
    QString before; ///< describe(path) when it was made
    QString end;    ///< for a link to a device: the device, which must survive too
    QString endBefore;
    QString error; ///< why it could not be made; empty when it was
    bool skipped = false;

    /// The bytes now at `file`.
    QByteArray written() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

/// Makes `name` in `folder` as `kind`; a file there (or at the link's end) holds `old`.
inline Target make(const QString& folder, const QString& name, Kind kind, const QByteArray& old = "old bytes")
{
    Target t;
    t.kind = kind;
    const QDir dir(folder);
    t.path = dir.filePath(name);
    t.file = t.path;
    const QByteArray native = QFile::encodeName(t.path);
    const auto putFile = [&old](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(old) == old.size();
    };
    const auto failed = [&t](const char* what) {
        t.error = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    };
    const bool root = ::geteuid() == 0;
    switch (kind) {
    case Kind::RegularFile:
        if (!putFile(t.path))
            failed("write");
        break;
    case Kind::LinkToRegularFile:
        // Relative, as a user's dotfiles link often is: resolved from the link's own folder.
        t.file = dir.filePath(QStringLiteral("real/") + name);
        if (!dir.mkpath(QStringLiteral("real")) || !putFile(t.file) ||
            ::symlink(QFile::encodeName(QStringLiteral("real/") + name).constData(), native.constData()) != 0)
            failed("symlink");
        break;
    case Kind::Fifo:
        if (::mkfifo(native.constData(), 0644) != 0)
            failed("mkfifo");
        break;
    case Kind::CharDevice:
        if (!root)
            t.skipped = true;
        else if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            failed("mknod");
        break;
    case Kind::LinkToDevice: {
        QByteArray device = "/dev/null";
        if (root) {
            device = QFile::encodeName(dir.filePath(QStringLiteral("device")));
            if (::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                failed("mknod");
                break;
            }
        }
        if (::symlink(device.constData(), native.constData()) != 0)
            failed("symlink");
        t.end = QFile::decodeName(device);
        t.endBefore = describe(t.end);
        break;
    }
    case Kind::Folder:
        if (!dir.mkpath(name) || !putFile(t.path + QStringLiteral("/inside")))
            failed("mkdir");
        break;
    }
    t.before = describe(t.path);
    return t;
}

/// The names in `folder`, to show that a writer left no temporary file behind.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace WriteTargets

Q_DECLARE_METATYPE(WriteTargets::Kind)

/// Makes the target of the current row in `folder`; a device needs root (CI runs as root), so that
/// row is skipped elsewhere, never failed.
#define KARIO_MAKE_WRITE_TARGET(var, folder, name, kind)                                                               \
    const WriteTargets::Target var = WriteTargets::make((folder), (name), (kind));                                     \
    do {                                                                                                               \
        if ((var).skipped)                                                                                             \
            QSKIP("making a device needs root (CI runs as root)");                                                     \
        QVERIFY2((var).error.isEmpty(), qPrintable((var).error));                                                      \
    } while (false)

/// After a write of `bytes` to the target: written through for a file or a link to one (the link
/// still the same link), everything else exactly as it was.
#define KARIO_VERIFY_WRITE_TARGET(target, succeeded, bytes)                                                            \
    do {                                                                                                               \
        if (WriteTargets::writable((target).kind)) {                                                                   \
            QVERIFY(succeeded);                                                                                        \
            QCOMPARE((target).written(), QByteArray(bytes));                                                           \
            if ((target).kind == WriteTargets::Kind::LinkToRegularFile)                                                \
                QCOMPARE(WriteTargets::describe((target).path), (target).before);                                      \
        } else {                                                                                                       \
            QVERIFY(!(succeeded));                                                                                     \
            QCOMPARE(WriteTargets::describe((target).path), (target).before);                                          \
            if (!(target).end.isEmpty())                                                                               \
                QCOMPARE(WriteTargets::describe((target).end), (target).endBefore);                                    \
        }                                                                                                              \
    } while (false)
