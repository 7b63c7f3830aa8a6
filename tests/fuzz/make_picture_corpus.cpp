// SPDX-License-Identifier: MIT
// make_picture_corpus DIR: writes the sample pictures (tests/support/sample_pictures.h) into DIR,
// the seed corpus of the panel picture fuzzer.
#include "platform/base/safe_file.h"
#include "tests/support/sample_pictures.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // finds the JPEG writer plug-in
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: make_picture_corpus DIR\n", stderr);
        return 2;
    }
    const QDir dir(args.at(1));
    if (!QDir().mkpath(dir.path()))
        return 1;
    const QList<SamplePictures::Sample> samples = SamplePictures::all();
    for (const SamplePictures::Sample& sample : samples) {
        QString error;
        if (!SafeFile::writeFile(dir.filePath(sample.name), sample.bytes, &error)) {
            std::fprintf(stderr, "make_picture_corpus: %s: %s\n", qPrintable(dir.filePath(sample.name)),
                         qPrintable(error));
            return 1;
        }
    }
    return samples.isEmpty() ? 1 : 0;
}
