// SPDX-License-Identifier: MIT
// hy3tool: makes route fare files (.hy3) from CSV and shows them as CSV.
//   hy3tool build IN.csv OUT.hy3
//   hy3tool dump IN.hy3
//   hy3tool gtfs FEED …   (see gtfs_command.h)
//   hy3tool --version
#include "core/fare_file.h"
#include "platform/base/runtime_error.h"
#include "platform/base/safe_file.h"
#include "tools/hy3tool/fare_csv.h"
#include "tools/hy3tool/gtfs_command.h"
#include "tools/hy3tool/hy3tool_text.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Runs one command per call: build turns CSV into a fare file, dump prints a fare file as CSV, and
// gtfs passes its arguments on to GtfsCommand. build and dump read their input through readAll,
// which reports its own failures. Results go to stdout and messages to stderr, so redirected
// output stays free of messages.
void printError(const QString& text)
{
    std::fputs(qUtf8Printable(QStringLiteral("hy3tool: ") + text + u'\n'), stderr);
}

int usage()
{
    std::fputs(qUtf8Printable(Hy3tool::tr("usage: hy3tool build IN.csv OUT.hy3\n"
                                          "       hy3tool dump IN.hy3\n"
                                          "       hy3tool gtfs FEED --list | --route ROUTE_ID --number N --out DIR "
                                          "| --all --out DIR [...]\n"
                                          "       hy3tool --version\n")),
               stderr);
    // Exit code 2 marks a wrong command line; build and dump return 1 when the work itself fails.
    return 2;
}

bool readAll(const QString& path, QByteArray& bytes)
{
    // Far above any route (301 stops); a FIFO or a device is refused instead of waited on.
    constexpr qint64 kMaxInputBytes = qint64(64) * 1024 * 1024;
    QString error;
    if (!SafeFile::readRegularFile(path, kMaxInputBytes, bytes, &error)) {
        printError(path + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

int build(const QString& in, const QString& out)
{
    QByteArray csv;
    if (!readAll(in, csv))
        return 1;
    QList<FareStop> stops;
    try {
        stops = FareCsv::parse(csv);
    } catch (const FareCsv::Error& error) {
        // An error tied to a line is shown as "IN.csv:12: message"; a line of 0 or less means the
        // error concerns the whole file, and the number is left out.
        printError(error.line() > 0
                       ? QStringLiteral("%1:%2: %3").arg(in, QString::number(error.line()), error.message())
                       : in + QStringLiteral(": ") + error.message());
        return 1;
    }
    // A failed write leaves an existing OUT as it was.
    QString error;
    if (!SafeFile::writeFile(out, FareFile::serialize(stops), &error)) {
        printError(out + QStringLiteral(": ") + error);
        return 1;
    }
    return 0;
}

int dump(const QString& in)
{
    QByteArray image;
    if (!readAll(in, image))
        return 1;
    try {
        // The CSV is built completely before anything is printed, so an image that fails to parse
        // leaves stdout empty.
        const QByteArray csv = FareCsv::write(FareFile::parse(image));
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
    } catch (const RuntimeError& error) {
        printError(in + QStringLiteral(": ") + error.description());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Must follow the creation of the application, which owns the translator, and precede the
    // first translated message.
    Hy3tool::installTranslation(app);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == u"--version") {
        std::fputs("hy3tool " KARIO_VERSION "\n", stdout);
        return 0;
    }
    // The counts include the program name, so build needs exactly two paths after it. Any other
    // number falls through to the usage text.
    if (args.size() == 4 && args[1] == u"build")
        return build(args[2], args[3]);
    if (args.size() == 3 && args[1] == u"dump")
        return dump(args[2]);
    if (args.size() >= 2 && args[1] == u"gtfs")
        return GtfsCommand::run(args.mid(2));
    return usage();
}
