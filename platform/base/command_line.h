// SPDX-License-Identifier: MIT
// The program's command line: what `905 --help` lists and what a start asks for. The parsing has no
// window in it, so main() can answer --help and --version before any display is opened.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace CommandLine {

enum class Action
{
    Run,     ///< start the windows
    Help,    ///< print helpText() and end
    Version, ///< print versionText() and end
    Error,   ///< print Request::message and end with a failure
};

struct Request
{
    Action action = Action::Run;
    /// --demo: the installed demo data with the demo's own settings file.
    bool demo = false;
    /// --settings FILE, as given; empty when not asked for.
    QString settingsFile;
    /// For Action::Error: what was wrong, in Japanese.
    QString message;
};

/// Reads `arguments`, the program's name first, as QCoreApplication::arguments() gives them.
Request parse(const QStringList& arguments);

/// `arguments` without the options Qt's application object takes for itself (-platform NAME,
/// -display NAME, -style NAME, -reverse, …, also written with two dashes), as it would take them
/// out: what parse() reads before any display is opened.
QStringList withoutToolkitOptions(const QStringList& arguments);

/// The text of --help: the options and the keys of both windows.
QString helpText(const QString& programName);

/// The text of --version: the program's name and version.
QString versionText(const QString& programName, const QString& version);

/// The program's name as the command line started it (its file name), or `fallback`.
QString programName(const QStringList& arguments, const QString& fallback);

/// A mistake on the command line, said as every program of ours says it, with the hint to --help.
QString errorText(const QString& programName, const QString& message);

/// Writes `text` to `stream` in UTF-8.
void print(std::FILE* stream, const QString& text);

} // namespace CommandLine
