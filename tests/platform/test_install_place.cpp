// SPDX-License-Identifier: MIT
#include "platform/base/install_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Asks InstallPlace whether a folder counts as installed, against a small tree of real folders and
// links made once in a temporary place. The rows cover the system folders, the build's own install
// folder and names that merely resemble them.
class InstallPlaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Checked first, because the paths below are all built on this folder.
        QVERIFY(m_tmp.isValid());
        // A prefix of the build's own (as `cmake --install --prefix` or a home-folder install
        // makes it), a build tree, a copied folder and links into /usr and into the prefix.
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("prefix/bin"))));
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("prefix/src/905/build/app"))));
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("stick/905/bin"))));
        // Real links, so the answer has to come from where a folder leads and not from how its
        // path is spelt.
        QVERIFY(QFile::link(QStringLiteral("/usr/bin"), m_tmp.filePath(QStringLiteral("to-usr-bin"))));
        QVERIFY(QFile::link(m_tmp.filePath(QStringLiteral("prefix/bin")), m_tmp.filePath(QStringLiteral("to-prefix"))));
    }

    void isInstalled_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installed");
        // {tmp} stands for the test's own folder; the build's install folder is {tmp}/prefix/bin.
        QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin") << true;
        QTest::newRow("/usr/local/bin") << QStringLiteral("/usr/local/bin") << true;
        QTest::newRow("/usr/games") << QStringLiteral("/usr/games") << true;
        QTest::newRow("/usr itself") << QStringLiteral("/usr") << true;
        QTest::newRow("trailing separator") << QStringLiteral("/usr/bin/") << true;
        QTest::newRow("dots") << QStringLiteral("/usr/bin/../local/bin") << true;
        QTest::newRow("/opt/905/bin") << QStringLiteral("/opt/905/bin") << true;
        QTest::newRow("a link into /usr") << QStringLiteral("{tmp}/to-usr-bin") << true;
        QTest::newRow("the install folder") << QStringLiteral("{tmp}/prefix/bin") << true;
        QTest::newRow("a link to the install folder") << QStringLiteral("{tmp}/to-prefix") << true;
        // Lies below the prefix but is not its bin folder: being somewhere under the prefix is not
        // enough, unlike under /usr and /opt.
        QTest::newRow("build tree inside the prefix") << QStringLiteral("{tmp}/prefix/src/905/build/app") << false;
        QTest::newRow("a copied folder") << QStringLiteral("{tmp}/stick/905/bin") << false;
        // Starts with the characters "/usr" yet is no child of it, so a plain comparison of
        // leading text would give the wrong answer.
        QTest::newRow("a name that only starts like /usr") << QStringLiteral("/usrlocal/bin") << false;
        QTest::newRow("a name that only starts like /opt") << QStringLiteral("/optical/905") << false;
        QTest::newRow("the root") << QStringLiteral("/") << false;
        QTest::newRow("no folder") << QString() << false;
    }

    void isInstalled()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installed);
        // Rows without the mark pass through unchanged, and the empty folder stays empty.
        folder.replace(QStringLiteral("{tmp}"), m_tmp.path());
        QCOMPARE(InstallPlace::isInstalled(folder, m_tmp.filePath(QStringLiteral("prefix/bin"))), installed);
    }

    void isInstalled_withoutInstallFolder_onlySystemFolders()
    {
        // With an empty install folder the system folders still count, while the prefix that the
        // rows above accept no longer does.
        QVERIFY(InstallPlace::isInstalled(QStringLiteral("/usr/bin"), QString()));
        QVERIFY(!InstallPlace::isInstalled(m_tmp.filePath(QStringLiteral("prefix/bin")), QString()));
    }

    void isInstalled_ofThisTest_isFalseInTheBuildTree()
    {
        // The test runs from the build tree, which is where a developer's settings stay.
        if (InstallPlace::isInstalled(QCoreApplication::applicationDirPath(), QString()))
            QSKIP("the build tree lies under /usr or /opt");
        QVERIFY(!InstallPlace::isInstalled());
    }

private:
    // Deletes the folder and everything in it when the test object goes; the links are removed,
    // not what they point to.
    QTemporaryDir m_tmp;
};

// No widgets are needed, but applicationDirPath() needs an application object.
QTEST_GUILESS_MAIN(InstallPlaceTest)
#include "test_install_place.moc"
