// SPDX-License-Identifier: MIT
// The program's temporary folders: those of a process that is gone are removed at the next start,
// those of a running process, of another user or of another name never.
#include "platform/base/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool put(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The id of a process that has ended (and so names nothing running).
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted())
        return -1;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

} // namespace

class TempFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pattern_namesThisProcess()
    {
        const QTemporaryDir made(TempFolders::pattern(TempFolders::kSpeech));
        QVERIFY(made.isValid());
        const QString name = QDir(made.path()).dirName();
        const QString pid = QString::number(QCoreApplication::applicationPid());
        QVERIFY2(QRegularExpression(QStringLiteral("^kario-speech-") + pid + QStringLiteral("-[A-Za-z0-9]{6}$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        QCOMPARE(QFileInfo(made.path()).absolutePath(), QDir::tempPath());
    }

    void removeStale_takesOnlyTheFoldersOfEndedProcessesOfOurs()
    {
        const qint64 ended = endedProcess();
        QVERIFY(ended > 0);
        const QString dead = QString::number(ended);
        const QString alive = QString::number(QCoreApplication::applicationPid());
        QTemporaryDir tmp;
        QTemporaryDir outside;
        QVERIFY(tmp.isValid() && outside.isValid());
        QVERIFY(put(outside.filePath(QStringLiteral("keep"))));
        const QDir d(tmp.path());

        struct Entry
        {
            QString name;
            enum
            {
                Folder,
                File,
                Link
            } kind;
            bool removed;
        };
        const QList<Entry> entries = {
            {u"905-"_s + dead + u"-AbC123"_s, Entry::Folder, true},          // a killed run's view copy
            {u"kario-speech-"_s + dead + u"-xYz789"_s, Entry::Folder, true}, // a killed run's speech
            {u"905-"_s + alive + u"-QwErTy"_s, Entry::Folder, false},        // this very process
            {u"905-1-QwErTy"_s, Entry::Folder, false},                       // a running process
            {u"905-"_s + dead + u"-PlainF"_s, Entry::File, false},           // not a folder
            {u"905-"_s + dead + u"-LinkTo"_s, Entry::Link, false},           // a link is never followed
            {u"905-AbCdEf"_s, Entry::Folder, false},                         // no process in the name
            {u"905-"_s + dead + u"-AbC12"_s, Entry::Folder, false},          // five letters: not ours
            {u"905-"_s + dead + u"-AbC123.bak"_s, Entry::Folder, false},
            {u"9050-"_s + dead + u"-AbC123"_s, Entry::Folder, false},
            {u"other-"_s + dead + u"-AbC123"_s, Entry::Folder, false},
        };
        for (const Entry& e : entries) {
            const QString path = d.filePath(e.name);
            if (e.kind == Entry::Folder) {
                QVERIFY(d.mkpath(e.name + QStringLiteral("/sub")));
                QVERIFY(put(path + QStringLiteral("/sub/piece.wav")));
                // A link inside a stale folder goes with it; what it points at stays.
                QVERIFY(QFile::link(outside.path(), path + QStringLiteral("/outside")));
            } else if (e.kind == Entry::File) {
                QVERIFY(put(path));
            } else {
                QVERIFY(QFile::link(outside.path(), path));
            }
        }
        QCOMPARE(TempFolders::removeStale(tmp.path(), {TempFolders::kViewCopy, TempFolders::kSpeech}), 2);
        for (const Entry& e : entries)
            QVERIFY2(QFileInfo::exists(d.filePath(e.name)) != e.removed, qPrintable(e.name));
        QVERIFY(QFileInfo(d.filePath(u"905-"_s + dead + u"-LinkTo"_s)).isSymLink());
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep"))));
    }

    void removeStale_leavesAnotherUsersFolder()
    {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root (CI runs as root)");
        const QString dead = QString::number(endedProcess());
        QTemporaryDir tmp;
        const QString name = u"905-"_s + dead + u"-NoBody"_s;
        QVERIFY(QDir(tmp.path()).mkdir(name));
        QCOMPARE(::chown(QFile::encodeName(QDir(tmp.path()).filePath(name)).constData(), 65534, 65534), 0);
        QCOMPARE(TempFolders::removeStale(tmp.path(), {TempFolders::kViewCopy}), 0);
        QVERIFY(QFileInfo::exists(QDir(tmp.path()).filePath(name)));
    }
};

QTEST_GUILESS_MAIN(TempFoldersTest)
#include "test_temp_folders.moc"
