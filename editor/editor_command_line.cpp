// SPDX-License-Identifier: MIT
#include "editor/editor_command_line.h"

namespace EditorCommandLine {

// Arguments are read from left to right and the first help, version or error ends the reading, so
// "--help --foo" gives Help but "--foo --help" gives Error. A path read before that is dropped.
Request parse(const QStringList& arguments)
{
    Request request;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!optionsEnded && a == u"--") {
            // Everything after "--" is a path, even one that begins with a dash, such as a folder
            // named "-h". A second "--" is then a path as well.
            optionsEnded = true;
        } else if (!optionsEnded && (a == u"--help" || a == u"-h")) {
            return {Action::Help, {}, {}};
        } else if (!optionsEnded && (a == u"--version" || a == u"-v")) {
            return {Action::Version, {}, {}};
        } else if (!optionsEnded && a.startsWith(u'-') && a.size() > 1) {
            // The size test lets a lone "-" through as a path.
            return {Action::Error, {}, QStringLiteral("知らないオプションです: %1").arg(a)};
        } else if (!request.path.isEmpty()) {
            return {Action::Error, {}, QStringLiteral("開けるのはフォルダーか運賃データ 1 つです: %1").arg(a)};
        } else {
            request.path = a;
        }
    }
    // With no arguments the request keeps its defaults: Run with an empty path.
    return request;
}

// %1 is the only place marker in the text; another would need its own arg().
QString helpText(const QString& programName)
{
    return QStringLiteral("使い方: %1 [フォルダー | 番号.hy3]\n"
                          "運賃データエディタ: 系統の運賃・停留所・放送・よみを作って直します。\n"
                          "\n"
                          "  フォルダー     そのフォルダーの系統（番号.hy3）を一覧します\n"
                          "  番号.hy3       その系統を開きます（放送 番号tp.csv と yomi.csv は同じフォルダーから）\n"
                          "  何も付けない   スタート画面（最近使ったフォルダー、新規作成、開く、GTFS-JPから取り込み）\n"
                          "  --help         この説明を表示して終わります\n"
                          "  --version      版数を表示して終わります\n"
                          "\n"
                          "キー: Ctrl+N 新規作成, Ctrl+O 開く, Ctrl+S 保存, Ctrl+Shift+S 名前を付けて保存,\n"
                          "      Ctrl+Z 元に戻す, Ctrl+Y やり直し, Ctrl+C コピー, Ctrl+V 貼り付け, F5 試運転\n"
                          "運賃の表: 数字を打つと置き換え、Enter で下へ、Tab で右へ、Delete で消去。\n")
        .arg(programName);
}

} // namespace EditorCommandLine
