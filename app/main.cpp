// SPDX-License-Identifier: MIT
// Display model 905. Until the windows exist this loads route 1 from the current folder and prints
// what the display would show at each stop.
#include "core/fare_file.h"
#include "platform/runtime_error.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QFile file(QStringLiteral("1.hy3"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fputs("905: 1.hy3 not found in the current folder\n", stderr);
        return 1;
    }
    try {
        const QList<FareStop> stops = FareFile::parse(file.readAll());
        for (qsizetype k = 0; k < stops.size(); ++k) {
            QString line = QStringLiteral("%1 %2:").arg(k + 1, 3).arg(stops[k].Name);
            for (int i = 1; i <= 18; ++i)
                line += QStringLiteral(" %1").arg(stops[k].Fare(i), 4);
            std::puts(qUtf8Printable(line));
        }
    } catch (const RuntimeError& error) {
        std::fputs(qUtf8Printable(error.description() + u'\n'), stderr);
        return 1;
    }
    return 0;
}
