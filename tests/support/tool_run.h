// SPDX-License-Identifier: MIT
// A command-line program run as a user would, and the files it reads and writes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

namespace ToolRun {

struct Run
{
    int exitCode = -1; ///< -1 when it crashed or had to be killed
    QByteArray out;
    QByteArray err;
};

/// Runs `program` with `args` for at most `timeoutMs`; one that blocks is killed and counts as failed.
inline Run run(const QString& program, const QStringList& args, int timeoutMs = 30000)
{
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

/// The file's bytes; empty when it cannot be read.
inline QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Writes `bytes` to `path`, failing the test when the file cannot be opened.
inline void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace ToolRun
