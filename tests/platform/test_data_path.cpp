// SPDX-License-Identifier: MIT
#include "platform/base/data_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how a folder and a file name become a path: when a separator is added, and how a name
// that differs only in case finds its file in a temporary folder.
class DataPathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void separator_isAppendedOnlyWhenMissing()
    {
        // An empty path stays empty; a separator alone would turn it into the root folder.
        QCOMPARE(DataPath::withSeparator(QString()), QString());
        QCOMPARE(DataPath::withSeparator(QStringLiteral("/data/")), QStringLiteral("/data/"));
        QCOMPARE(DataPath::withSeparator(QStringLiteral("C:\\data\\")), QStringLiteral("C:\\data\\"));
        QCOMPARE(DataPath::withSeparator(QStringLiteral("/data")), QStringLiteral("/data") + QDir::separator());
    }

    void resolve_prefersExactThenCaseInsensitive()
    {
        QTemporaryDir dir;
        auto touch = [&](const QString& name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        // Only the upper-case file exists at first, so the match has to ignore case. Once both
        // exist, the exact name wins.
        touch(QStringLiteral("12TP.CSV"));
        QCOMPARE(DataPath::resolve(dir.path(), QStringLiteral("12tp.csv")), dir.filePath(QStringLiteral("12TP.CSV")));
        touch(QStringLiteral("12tp.csv"));
        QCOMPARE(DataPath::resolve(dir.path(), QStringLiteral("12tp.csv")), dir.filePath(QStringLiteral("12tp.csv")));
        // With no match, the plain joined path comes back.
        QCOMPARE(DataPath::resolve(dir.path(), QStringLiteral("9.hy3")), dir.filePath(QStringLiteral("9.hy3")));
    }
};

QTEST_GUILESS_MAIN(DataPathTest)
#include "test_data_path.moc"
