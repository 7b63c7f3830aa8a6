// SPDX-License-Identifier: MIT
// The command line: what each form of it asks for, what is refused and why, and that --help names
// the options and the keys.
#include "platform/base/command_line.h"

#include <QTest>

using CommandLine::Action;

// Checks the command line in the two steps it goes through: withoutToolkitOptions() takes out Qt's
// own options, and parse() turns what is left into a request with an action, a demo flag, a
// settings file and a message. Both are driven by data tables whose argument lists start with the
// program name. The help and version texts are checked as plain strings, so no GUI is needed. The
// metatype declaration lets the action be a column of such a table.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("settingsFile");

        // Puts the program name first, as in argv, so parse() has an element to skip. The text is
        // read as UTF-8 because one row holds a Japanese path.
        const auto args = [](std::initializer_list<const char*> list) {
            QStringList out{QStringLiteral("905")};
            for (const char* a : list)
                out.append(QString::fromUtf8(a));
            return out;
        };
        QTest::newRow("nothing") << args({}) << Action::Run << false << QString();
        // Without even a program name the result is a normal run, so parse() may not count on a
        // first element.
        QTest::newRow("empty list") << QStringList() << Action::Run << false << QString();
        QTest::newRow("--help") << args({"--help"}) << Action::Help << false << QString();
        QTest::newRow("-h") << args({"-h"}) << Action::Help << false << QString();
        // The demo flag is expected to be false here: a request for help doesn't carry the options
        // that stood beside it.
        QTest::newRow("help wins over demo") << args({"--demo", "--help"}) << Action::Help << false << QString();
        QTest::newRow("--version") << args({"--version"}) << Action::Version << false << QString();
        QTest::newRow("-v") << args({"-v"}) << Action::Version << false << QString();
        QTest::newRow("--demo") << args({"--demo"}) << Action::Run << true << QString();
        // The path is one list element, so its blank is part of the name and nothing is split.
        QTest::newRow("--settings FILE") << args({"--settings", "/tmp/a b.in4"}) << Action::Run << false
                                         << QStringLiteral("/tmp/a b.in4");
        QTest::newRow("--settings=FILE") << args({"--settings=路線/905.in4"}) << Action::Run << false
                                         << QStringLiteral("路線/905.in4");
        QTest::newRow("unknown option") << args({"--fullscreen"}) << Action::Error << false << QString();
        // parse() doesn't know Qt's options and refuses them, which is why withoutToolkitOptions()
        // has to come first.
        QTest::newRow("Qt option not taken out") << args({"-platform", "xcb"}) << Action::Error << false << QString();
        QTest::newRow("--settings without a file") << args({"--settings"}) << Action::Error << false << QString();
        // An empty value after the equals sign is refused like a missing one, not taken as "use
        // the default file".
        QTest::newRow("--settings= empty") << args({"--settings="}) << Action::Error << false << QString();
        QTest::newRow("--settings twice")
            << args({"--settings", "a", "--settings", "b"}) << Action::Error << false << QString();
        // The two exclude each other, and the refused request carries neither the demo flag nor
        // the file name.
        QTest::newRow("demo and settings")
            << args({"--demo", "--settings", "a.in4"}) << Action::Error << false << QString();
        QTest::newRow("a stray argument") << args({"12.hy3"}) << Action::Error << false << QString();
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(bool, demo);
        QFETCH(QString, settingsFile);

        const CommandLine::Request request = CommandLine::parse(arguments);
        QCOMPARE(request.action, action);
        QCOMPARE(request.demo, demo);
        QCOMPARE(request.settingsFile, settingsFile);
        // A refusal always says why; anything else carries no message.
        QCOMPARE(request.message.isEmpty(), action != Action::Error);
    }

    void withoutToolkitOptions_leavesOursAsTheyAre_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("ours");
        const auto args = [](std::initializer_list<const char*> list) {
            QStringList out{QStringLiteral("905")};
            for (const char* a : list)
                out.append(QString::fromUtf8(a));
            return out;
        };
        QTest::newRow("none of Qt's") << args({"--demo"}) << args({"--demo"});
        // The option takes the next element with it as its value. The unknown --bogus stays, so
        // that parse() can refuse it.
        QTest::newRow("-platform NAME") << args({"-platform", "xcb", "--bogus"}) << args({"--bogus"});
        QTest::newRow("--platform NAME") << args({"--platform", "offscreen", "--demo"}) << args({"--demo"});
        // With the value attached by an equals sign only one element goes, and -reverse has no
        // value, so --help after it must survive.
        QTest::newRow("-style=NAME and -reverse") << args({"-style=fusion", "-reverse", "--help"}) << args({"--help"});
        QTest::newRow("-display NAME before ours")
            << args({"-display", ":1", "--settings", "a.in4"}) << args({"--settings", "a.in4"});
        // The element after -title is its value whatever it looks like. Here --demo is the title,
        // and only the program name is left.
        QTest::newRow("a value that looks like ours") << args({"-title", "--demo"}) << args({});
    }
    void withoutToolkitOptions_leavesOursAsTheyAre()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, ours);
        QCOMPARE(CommandLine::withoutToolkitOptions(arguments), ours);
    }

    void refusal_namesWhatWasWrong()
    {
        QVERIFY(CommandLine::parse({QStringLiteral("905"), QStringLiteral("--fullscreen")})
                    .message.contains(QStringLiteral("--fullscreen")));
        QVERIFY(CommandLine::parse({QStringLiteral("905"), QStringLiteral("12.hy3")})
                    .message.contains(QStringLiteral("12.hy3")));
        QVERIFY(CommandLine::parse({QStringLiteral("905"), QStringLiteral("--settings")})
                    .message.contains(QStringLiteral("--settings")));
    }

    void help_namesEveryOptionAndKey()
    {
        const QString help = CommandLine::helpText(QStringLiteral("905"));
        QVERIFY(help.startsWith(QStringLiteral("使い方: 905 [オプション]\n")));
        // Each needle is looked up on its own, and the failure message prints the one that is
        // missing.
        for (const char16_t* needle : {u"--help", u"--version", u"--settings ファイル", u"--demo",
                                       u"~/.config/905/demo/905.in4", u"PageDown", u"PageUp", u"Delete", u"F11", u"Esc",
                                       u"データ送り", u"データ戻し", u"送り（車内放送）", u"戻し（車内放送）", u"■"})
            QVERIFY2(help.contains(QString::fromUtf16(needle)), qPrintable(QString::fromUtf16(needle)));
    }

    void help_alignsTheDescriptions()
    {
        // The names column is padded so every description of a table starts in the same terminal
        // column, with the wide "ファイル" counted as two columns a character.
        const QStringList lines = CommandLine::helpText(QStringLiteral("905")).split(QLatin1Char('\n'));
        // Finds the first line with the given start and returns the terminal column where its
        // description begins, or -1 if there is no such line. size() counts a wide character once,
        // so the four in "ファイル" need 4 more: "  --settings ファイル" has 17 characters but takes 21
        // columns.
        const auto descriptionColumn = [&lines](const QString& start, const QString& description) {
            for (const QString& line : lines)
                if (line.startsWith(start)) {
                    const QString names = line.left(line.indexOf(description));
                    return names.size() + names.count(QStringLiteral("ファイル")) * 4;
                }
            // Cast to qsizetype because both returns of the lambda must have the same type for its
            // result to be deduced.
            return qsizetype(-1);
        };
        const qsizetype help = descriptionColumn(QStringLiteral("  -h, --help"), QStringLiteral("この説明"));
        // Rules out -1 for the reference line; otherwise lines that are all missing would compare
        // as equal.
        QVERIFY(help > 0);
        QCOMPARE(descriptionColumn(QStringLiteral("  --settings"), QStringLiteral("設定ファイルとして")), help);
        QCOMPARE(descriptionColumn(QStringLiteral("  --demo"), QStringLiteral("デモのデータ")), help);
    }

    void version_isNameAndVersion()
    {
        QCOMPARE(CommandLine::versionText(QStringLiteral("905"), QStringLiteral("1.2.3")),
                 QStringLiteral("905 1.2.3\n"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
