// SPDX-License-Identifier: MIT
// The loader of the sound libraries: a library or function that is not there gives nothing at all
// and says why, once; one that is there gives every function asked for, in order.
#include "platform/media/audio_libraries.h"

#include <QRegularExpression>
#include <QTest>

#include <array>
#include <vector>

class TestAudioLibraries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void open_libraryOrFunctionMissing_resolvesNoneAndSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("soname");
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("no such library") << QByteArrayLiteral("libkario-no-such-library.so.7") << QByteArrayList{"cos"}
                                         << QByteArrayLiteral("libkario-no-such-library.so.7");
        // libm is there on every system the program runs on; one of three functions is not.
        QTest::newRow("one function missing")
            << QByteArrayLiteral("libm.so.6") << QByteArrayList{"cos", "kario_no_such_function", "sqrt"}
            << QByteArrayLiteral("kario_no_such_function");
    }
    void open_libraryOrFunctionMissing_resolvesNoneAndSaysWhy()
    {
        QFETCH(QByteArray, soname);
        QFETCH(QByteArrayList, names);
        QFETCH(QByteArray, named);
        std::vector<const char*> list;
        for (const QByteArray& name : names)
            list.push_back(name.constData());
        // One warning, naming the library and what is missing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(QString::fromUtf8(soname)) +
                                                              QStringLiteral(".*") +
                                                              QRegularExpression::escape(QString::fromUtf8(named))));
        const AudioLibraries::Library library(soname.constData(), list);
        QVERIFY(!library.isLoaded());
        QVERIFY2(library.error().contains(named), library.error().constData());
    }

    void open_everyFunctionThere_givesThemInTheOrderAsked()
    {
        constexpr std::array<const char*, 2> names = {"cos", "sqrt"};
        const AudioLibraries::Library library("libm.so.6", names);
        QVERIFY(library.isLoaded());
        QVERIFY(library.error().isEmpty());
        QCOMPARE(library.function<double (*)(double)>(0)(0.0), 1.0);
        QCOMPARE(library.function<double (*)(double)>(1)(16.0), 4.0);
    }
};

QTEST_GUILESS_MAIN(TestAudioLibraries)
#include "test_audio_libraries.moc"
