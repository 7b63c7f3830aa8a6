// SPDX-License-Identifier: MIT
// Opening only regular files, and replacing a file so that a failed write never touches the old one.
#include "platform/base/safe_file.h"
#include "tests/support/file_faults.h"
#include "tests/support/write_targets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

using FileFaults::Hostile;

namespace {

// True only when the file took the whole array. The destructor flushes and closes the file on
// return, so a caller can read it back at once; an existing file is truncated first.
bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison that
// fails shows which of the two it met.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sets the modification time back by the given seconds. Setting a file time needs an open file,
// and ReadWrite, unlike WriteOnly, opens it without truncating what is there.
bool age(const QString& path, qint64 seconds)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime);
}

// The settings file as it was before the failed save: every byte must survive.
const QByteArray kOld = QByteArray(876, 'o') + QByteArray("\x00\x01\xFF", 3);

} // namespace

namespace {

/// A device that does not say its size (a pipe), over a file, giving at most 1000 bytes a read.
class SequentialReader final : public QIODevice
{
public:
    // Holds a reference only: the file must be open already and outlive the reader, and reading
    // here moves the file's own position.
    explicit SequentialReader(QFile& file) : m_file(file) {}
    bool isSequential() const override { return true; }

protected:
    // With at most 1000 bytes a call, the rows of 300000 bytes need at least 300 calls, so code
    // that takes one short read for the end of the data would lose the rest.
    qint64 readData(char* data, qint64 maxSize) override { return m_file.read(data, qMin<qint64>(maxSize, 1000)); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
};

} // namespace

// Each test works in a temporary folder of its own, so the tests share no files. The one thing
// that could outlive a test is the write failure hook, which cleanup() clears.
class SafeFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and data row, also when a check has returned
    // early. The hook set below captures a local variable by reference, so it must not stay in
    // place after its test.
    void cleanup() { SafeFile::setWriteFailureForTests({}); }

    void openRegularFile_readsARegularFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("12.hy3"));
        QVERIFY(put(path, "abc"));
        QFile file;
        QString error;
        QVERIFY(SafeFile::openRegularFile(file, path, &error));
        QVERIFY(file.isOpen());
        QCOMPARE(file.readAll(), QByteArray("abc"));
        QVERIFY(error.isEmpty());
    }

    void openRegularFile_refusesWithoutBlocking_data() { FileFaults::addHostileRows(); }
    // Both ways in are tried on each kind: a refused open leaves the file closed and gives a
    // reason, and a refused read leaves the caller's bytes as they were.
    void openRegularFile_refusesWithoutBlocking()
    {
        QFETCH(Hostile, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        QVERIFY(FileFaults::makeHostile(path, kind));
        // Made before the calls and alive to the end of the function, so it spans the open and the
        // read below.
        const FileFaults::HangGuard guard("openRegularFile");
        QFile file;
        QString error;
        QVERIFY(!SafeFile::openRegularFile(file, path, &error));
        QVERIFY(!file.isOpen());
        QVERIFY(!error.isEmpty());
        // Filled beforehand, so that a refused read which clears or partly fills its output would
        // show.
        QByteArray bytes = "kept";
        QVERIFY(!SafeFile::readRegularFile(path, 1024, bytes));
        QCOMPARE(bytes, QByteArray("kept"));
    }

    void openRegularFile_refusesOthers_data()
    {
        QTest::addColumn<QString>("path");
        // Reading this device never comes to an end, so it must be refused by its type and not by
        // its length.
        QTest::newRow("/dev/zero itself") << QStringLiteral("/dev/zero");
        QTest::newRow("a directory") << QDir::tempPath();
        // The folder is missing as well as the file, so the open has nothing at all to look at.
        QTest::newRow("missing") << QDir::tempPath() + QStringLiteral("/no such folder/12.hy3");
    }
    void openRegularFile_refusesOthers()
    {
        QFETCH(QString, path);
        const FileFaults::HangGuard guard("openRegularFile");
        QFile file;
        QString error;
        QVERIFY(!SafeFile::openRegularFile(file, path, &error));
        QVERIFY(!file.isOpen());
        QVERIFY(!error.isEmpty());
    }

    // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99.
    void readRegularFile_takesUpToItsLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("12tp.csv"));
        QVERIFY(put(path, QByteArray(100, 'x')));
        QByteArray bytes;
        QVERIFY(SafeFile::readRegularFile(path, 100, bytes));
        QCOMPARE(bytes, QByteArray(100, 'x'));
        QString error;
        // The same array goes in again, still holding the first result, and must come out of the
        // refused read unchanged.
        QVERIFY(!SafeFile::readRegularFile(path, 99, bytes, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(bytes, QByteArray(100, 'x'));
    }

    // The expected size is the smaller of held and limit + 1: 150 bytes under a limit of 100 give
    // 101. The one byte more lets a caller tell a file past the limit from one that just fills it.
    void readAtMost_givesAtMostOneByteMore_data()
    {
        QTest::addColumn<bool>("sequential");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        for (const bool sequential : {false, true}) {
            const char* kind = sequential ? "sequential" : "file";
            QTest::addRow("%s: empty", kind) << sequential << 0 << 100 << 0;
            QTest::addRow("%s: small", kind) << sequential << 10 << 100 << 10;
            QTest::addRow("%s: at the limit", kind) << sequential << 100 << 100 << 100;
            QTest::addRow("%s: past the limit", kind) << sequential << 150 << 100 << 101;
            // Larger than one read of a device that does not say its size.
            QTest::addRow("%s: many chunks", kind) << sequential << 300000 << 4000000 << 300000;
            QTest::addRow("%s: many chunks, past the limit", kind) << sequential << 300000 << 200000 << 200001;
        }
    }
    void readAtMost_givesAtMostOneByteMore()
    {
        QFETCH(bool, sequential);
        QFETCH(int, held);
        QFETCH(int, limit);
        QFETCH(int, expected);
        // The loop below sets each byte, so starting uninitialized is harmless. The pattern
        // repeats every 26 bytes and 1000 is not a multiple of 26, so a chunk of 1000 lost or read
        // twice shifts the letters and fails the comparison.
        QByteArray content(held, Qt::Uninitialized);
        for (int i = 0; i < held; ++i)
            content[i] = char('a' + i % 26);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data"));
        QVERIFY(put(path, content));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        SequentialReader pipe(file);
        QIODevice& device = sequential ? static_cast<QIODevice&>(pipe) : file;
        // The wrapper has an open mode of its own, apart from the file's, and QIODevice refuses to
        // read until it is set.
        if (sequential)
            QVERIFY(pipe.open(QIODevice::ReadOnly));
        // For a file, the buffer must follow the size held: with 10 bytes and a limit of 100 the
        // capacity may be at most 2 * 11 + 64 = 86. Sequential rows are exempt, as their size is
        // not known beforehand.
        const QByteArray got = SafeFile::readAtMost(device, limit);
        QCOMPARE(got.size(), expected);
        QVERIFY(got == content.left(expected));
        // A small file is not read into a buffer of the largest size allowed.
        if (!sequential && held < limit)
            QVERIFY2(got.capacity() <= 2 * (held + 1) + 64, qPrintable(QString::number(got.capacity())));
    }

    // The first write creates the file, the second puts 3 bytes over 879, so a tail left from the
    // old content would show.
    void writeFile_replacesTheFileWholly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        QVERIFY(SafeFile::writeFile(path, kOld));
        QCOMPARE(contents(path), kOld);
        QVERIFY(SafeFile::writeFile(path, "new"));
        QCOMPARE(contents(path), QByteArray("new"));
        // Hidden files are listed too, so a temporary left beside the target would be seen
        // whatever its name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("905.in4")});
    }

    void writeFile_writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void writeFile_writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        QTemporaryDir dir;
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), QStringLiteral("905.in4"), kind);
        // Taken after the target is made and before the write, so the later comparison shows any
        // entry added or lost, on success and on refusal alike.
        const QStringList before = WriteTargets::entries(dir.path());
        QString error;
        const bool written = SafeFile::writeFile(target.path, "new", &error);
        KARIO_VERIFY_WRITE_TARGET(target, written, "new");
        // The error text and the result must agree: empty exactly when the write succeeded.
        QCOMPARE(error.isEmpty(), written);
        QCOMPARE(WriteTargets::entries(dir.path()), before);
    }

    void writeFile_linkChain_isFollowedToItsEnd()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        QVERIFY(d.mkpath(QStringLiteral("a/b")));
        QVERIFY(put(d.filePath(QStringLiteral("a/b/905.in4")), kOld));
        // A relative link is resolved from the folder the link is in: from a/ this is a/b/905.in4.
        // Resolved from the top folder, where the chain starts, it would point at nothing.
        QVERIFY(QFile::link(QStringLiteral("b/905.in4"), d.filePath(QStringLiteral("a/second"))));
        QVERIFY(QFile::link(QStringLiteral("a/second"), d.filePath(QStringLiteral("first"))));
        QVERIFY(SafeFile::writeFile(d.filePath(QStringLiteral("first")), "new"));
        QCOMPARE(contents(d.filePath(QStringLiteral("a/b/905.in4"))), QByteArray("new"));
        // Both links must still be links: renaming a new file over the path as given would have
        // put a regular file in their place and left the real one old.
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("first"))).isSymLink());
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("a/second"))).isSymLink());

        // A loop is refused rather than followed for ever.
        QVERIFY(QFile::link(QStringLiteral("loop2"), d.filePath(QStringLiteral("loop1"))));
        // The first link pointed at nothing until now; this one closes the loop.
        QVERIFY(QFile::link(QStringLiteral("loop1"), d.filePath(QStringLiteral("loop2"))));
        QString error;
        QVERIFY(!SafeFile::writeFile(d.filePath(QStringLiteral("loop1")), "new", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(d.filePath(QStringLiteral("loop1"))).isSymLink());
    }

    void writeFile_fullFileSystem_keepsOldFileAndReports()
    {
        FileFaults::SmallTmpfs fs;
        KARIO_REQUIRE_SMALL_TMPFS(fs);
        const QString path = fs.filePath(QStringLiteral("905.in4"));
        // The old file has to be written before the space is used up, or there would be nothing to
        // keep.
        QVERIFY(SafeFile::writeFile(path, kOld));
        QVERIFY(fs.fill());

        QString error;
        QVERIFY(!SafeFile::writeFile(path, QByteArray(900, 'n'), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(path), kOld);
        // The failed save must also clear away whatever it had begun to write.
        QCOMPARE(fs.entries(), QStringList{QStringLiteral("905.in4")});

        // A new file that cannot be written is not left behind empty either.
        QVERIFY(!SafeFile::writeFile(fs.filePath(QStringLiteral("12.hy3")), QByteArray(900, 'n')));
        QCOMPARE(fs.entries(), QStringList{QStringLiteral("905.in4")});
    }

    void writeFile_failingSeam_keepsOldFileAndReports()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905.in4"));
        QVERIFY(put(path, kOld));
        QByteArray seen;
        // Returning false makes the save fail, and the copy of the data proves that the write came
        // as far as this hook and was not refused earlier.
        SafeFile::setWriteFailureForTests([&seen](const QByteArray& data) {
            seen = data;
            return false;
        });
        QString error;
        QVERIFY(!SafeFile::writeFile(path, "new", &error));
        QCOMPARE(seen, QByteArray("new"));
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(path), kOld);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("905.in4")});

        // With the hook gone the same path can be written again, so the failure left nothing
        // behind that blocks a later save.
        SafeFile::setWriteFailureForTests({});
        QVERIFY(SafeFile::writeFile(path, "new"));
        QCOMPARE(contents(path), QByteArray("new"));
    }

    // One save of 905.in4 must clear leftovers named after it with a dot and six letters of mixed
    // case, and only once they are more than an hour old.
    void writeFile_removesOnlyStaleTemporariesOfItsOwn()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        struct Leftover
        {
            const char* name;
            int ageSeconds;
            // Whether the save is expected to delete the file.
            bool removed;
        };
        const Leftover leftovers[] = {
            {"905.in4.AbCdEf", 2 * 3600, true},  // a kill during an earlier save
            {"905.in4.qWeRtY", 3601, true},      // just past the hour
            {"905.in4.ZxCvBn", 600, false},      // a second instance may be writing it
            {"905.in4.bak", 2 * 3600, false},    // not our shape
            {"905.in4.backup", 2 * 3600, false}, // a user's copy: six letters, but one case
            {"905.in4.OLDONE", 2 * 3600, false},  {"905.in4.AbCdEfG", 2 * 3600, false}, // seven letters: not ours
            {"905.in4.202612", 2 * 3600, false},                                        // digits: never in our names
            {"12.hy3.AbCdEf", 2 * 3600, false},                                         // another file's
            {"x905.in4.AbCdEf", 2 * 3600, false},
        };
        for (const Leftover& l : leftovers) {
            QVERIFY(put(d.filePath(QString::fromLatin1(l.name)), kOld));
            // Set after the content, since writing makes the modification time current again.
            QVERIFY(age(d.filePath(QString::fromLatin1(l.name)), l.ageSeconds));
        }
        QVERIFY(SafeFile::writeFile(d.filePath(QStringLiteral("905.in4")), "new"));
        for (const Leftover& l : leftovers)
            QVERIFY2(d.exists(QString::fromLatin1(l.name)) != l.removed, l.name);
        QCOMPARE(contents(d.filePath(QStringLiteral("905.in4"))), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(SafeFileTest)
#include "test_safe_file.moc"
