// SPDX-License-Identifier: MIT
#include "platform/base/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>

namespace CommandLine {
namespace {

// Reads the program's arguments into a Request and builds the texts for help, version and
// mistakes. withoutToolkitOptions() prepares the list when Qt's application object has not yet
// taken its own options out; parse() then returns either what to run or an Error with its message.
// The functions only return values, apart from print(), which writes to a stream the caller
// chooses. The help text is laid out from two constant tables, padded by terminal columns and not
// by character count.
struct HelpLine
{
    const char16_t* names;
    const char16_t* text;
};

// Options and keys as --help lists them. The keys work whichever of the two windows is active,
// except while a digit list or a slider has the focus.
constexpr std::array kOptions{
    HelpLine{u"-h, --help", u"この説明を表示して終了します"},
    HelpLine{u"-v, --version", u"バージョンを表示して終了します"},
    HelpLine{u"--settings ファイル", u"設定ファイルとして「ファイル」を読み書きします"},
    HelpLine{u"--demo", u"デモのデータで起動します（設定はデモ専用の ~/.config/905/demo/905.in4）"},
};
constexpr std::array kKeys{
    HelpLine{u"→ / PageDown", u"データ送り"},      HelpLine{u"← / PageUp", u"データ戻し"},
    HelpLine{u"↓", u"送り（車内放送）"},           HelpLine{u"↑", u"戻し（車内放送）"},
    HelpLine{u"Delete", u"■（車内放送を止める）"}, HelpLine{u"F11", u"全画面表示の切り替え"},
    HelpLine{u"Esc", u"全画面表示を終える"},
};

/// Columns a text takes on a terminal: two for a wide (East Asian) character, one otherwise.
qsizetype columns(const QString& text)
{
    // Works on UTF-16 units. The halves of a surrogate pair lie outside the wide ranges and count
    // one each, so such a character takes two columns.
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
        n += wide ? 2 : 1;
    }
    return n;
}

// Pads the names to the widest entry plus three spaces. Among the options the widest is the
// --settings entry with 11 + 4 × 2 = 19 columns, so "-h, --help" with 10 gets 12 spaces and the
// texts line up.
template <std::size_t N> QString table(const std::array<HelpLine, N>& lines)
{
    qsizetype width = 0;
    for (const HelpLine& line : lines)
        width = std::max(width, columns(QString::fromUtf16(line.names)));
    QString out;
    for (const HelpLine& line : lines) {
        const QString names = QString::fromUtf16(line.names);
        out += QStringLiteral("  ") + names + QString(width - columns(names) + 3, QLatin1Char(' ')) +
               QString::fromUtf16(line.text) + QLatin1Char('\n');
    }
    return out;
}

/// The option `name` as the command line wrote it (--bogus, -x), for the message about it.
QString asWritten(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments) {
        // Cuts off a value, so --bogus=3 is named as --bogus.
        QString bare = argument.section(u'=', 0, 0);
        if (bare == u"--" + name || bare == u"-" + name)
            return bare;
    }
    // Reached when the name does not stand alone on the command line, as with short options run
    // together: for -xh the parser reports x, and the message says -x.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

Request failure(const QString& message)
{
    Request r;
    r.action = Action::Error;
    r.message = message;
    return r;
}

} // namespace

// Uses the parser's parse() and not process(), which would print and exit by itself. The checks
// run in order and the first that applies decides: an unknown option is an error even next to
// --help, while --help wins over --version and over extra arguments.
Request parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption settings(QStringLiteral("settings"), QString(), QStringLiteral("file"));
    const QCommandLineOption demo(QStringLiteral("demo"), QString());
    parser.addOptions({help, version, settings, demo});

    // QCommandLineParser wants at least the program's name, so an empty list is replaced by one
    // empty string.
    if (!parser.parse(arguments.isEmpty() ? QStringList{QString()} : arguments)) {
        // Looked at before the missing value, so with both mistakes the unknown option is the one
        // named.
        if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
            return failure(QStringLiteral("不明なオプションです: ") + asWritten(arguments, unknown.first()));
        // A final --settings has no value after it; this gives that case its own message in place
        // of the parser's general one.
        if (arguments.endsWith(QStringLiteral("--settings")))
            return failure(QStringLiteral("--settings の後に設定ファイルの名前を付けてください"));
        return failure(QStringLiteral("コマンドラインを読めません: ") + parser.errorText());
    }
    if (parser.isSet(help))
        return {Action::Help, false, {}, {}};
    if (parser.isSet(version))
        return {Action::Version, false, {}, {}};
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return failure(QStringLiteral("余分な引数です: ") + extra.first());

    Request request;
    request.demo = parser.isSet(demo);
    if (parser.isSet(settings)) {
        const QStringList files = parser.values(settings);
        // The parser collects a value for each time the option is given, so two files show up here
        // as two entries.
        if (files.size() > 1)
            return failure(QStringLiteral("--settings は一度だけ指定してください"));
        request.settingsFile = files.first();
        // The parser accepts --settings= and an empty quoted argument as a value. An empty name
        // has to be refused, because in Request it means that the option was not given.
        if (request.settingsFile.isEmpty())
            return failure(QStringLiteral("--settings の後に設定ファイルの名前を付けてください"));
        if (request.demo)
            return failure(QStringLiteral("--demo と --settings は同時に指定できません"));
    }
    return request;
}

// Without this step parse() would take Qt's options for unknown ones. For example 905 --platform
// xcb --demo becomes 905 --demo. The order of the remaining arguments is kept.
QStringList withoutToolkitOptions(const QStringList& arguments)
{
    // Qt's own options: those of the GUI application, of the widgets and of the X11 platform.
    static const QStringList withValue{
        QStringLiteral("-platform"),
        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),
        QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"),
        QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),
        QStringLiteral("-session"),
        QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),
        QStringLiteral("-display"),
        QStringLiteral("-geometry"),
        QStringLiteral("-name"),
        QStringLiteral("-title"),
        QStringLiteral("-qmljsdebugger"),
    };
    // These are dropped without touching the argument that follows. A name placed in the wrong
    // list would either swallow an argument or leave a stray value behind.
    static const QStringList alone{
        QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
        QStringLiteral("-dograb"),  QStringLiteral("-sync"),        QStringLiteral("-testability"),
        QStringLiteral("-visual"),  QStringLiteral("-ncols"),       QStringLiteral("-cmap"),
    };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The first entry is the program's name and is kept whatever it looks like.
        if (i == 0 || argument == u"--") {
            kept.append(argument);
            continue;
        }
        // Qt reads its options with one dash or two.
        QString name = argument.startsWith(u"--") ? argument.mid(1) : argument;
        const qsizetype equals = name.indexOf(u'=');
        // In the form -platform=xcb the value is part of the same argument, so the next one is not
        // skipped.
        if (equals > 0 && withValue.contains(name.left(equals)))
            continue;
        if (withValue.contains(name)) {
            // When the option comes last, the index just runs past the end and the loop stops.
            ++i; // its value, if there is one
            continue;
        }
        if (alone.contains(name))
            continue;
        kept.append(argument);
    }
    return kept;
}

QString helpText(const QString& programName)
{
    return QStringLiteral("使い方: ") + programName + QStringLiteral(" [オプション]\n") +
           QStringLiteral("路線バスの運賃表示器（型番 905）と集中操作盤のシミュレータ\n\n") +
           QStringLiteral("オプション:\n") + table(kOptions) +
           QStringLiteral("\n設定ファイルは、実行ファイルのフォルダに書き込めればその中に、書き込めなければ\n"
                          "~/.config/905/ に置かれます。\n") +
           QStringLiteral(
               "\nキー操作（表示器と操作盤のどちらが前面でも。数字の一覧とスライダーは自分のキーを使います）:\n") +
           table(kKeys);
}

QString versionText(const QString& programName, const QString& version)
{
    return programName + QLatin1Char(' ') + version + QLatin1Char('\n');
}

// Keeps only the last part of the path: /usr/bin/905 gives 905.
QString programName(const QStringList& arguments, const QString& fallback)
{
    return arguments.isEmpty() ? fallback : QFileInfo(arguments.first()).fileName();
}

// Gives two lines, the message and the hint, each with its own line break.
QString errorText(const QString& programName, const QString& message)
{
    return programName + QStringLiteral(": ") + message + QLatin1Char('\n') + QStringLiteral("使い方は ") +
           programName + QStringLiteral(" --help で表示されます\n");
}

// fputs() adds no line break, so the text has to bring its own, as those built above do. The UTF-8
// bytes live until the end of the statement, long enough for the call.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace CommandLine
