// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the ticket plug-in reader: it must either refuse them with a reason or
// give a plug-in within every limit, whose ticket then draws without touching a pixel outside it.
#include "platform/plugin/plugin.h"
#include "platform/plugin/plugin_format.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

// Fontconfig keeps patterns that Qt's font matching hands it beyond any owner; they are the font
// library's, not the reader's, and would hide real leaks among them.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the leak checker's own hook.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts for the ticket's texts are found through the application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const TicketPlugin::LoadResult result = TicketPlugin::parse(bytes);
    if (result.ok() == !result.error.isEmpty())
        std::abort();
    if (!result.ok())
        return 0;

    const TicketPlugin::Plugin& plugin = *result.plugin;
    const PlgInfo& info = plugin.info;
    if (info.Reserved != 0 || info.Width < 1 || info.Width > TicketPlugin::kMaxWidth || info.Height < 1 ||
        info.Height > TicketPlugin::kMaxHeight || plugin.elements.isEmpty() ||
        plugin.elements.size() > TicketPlugin::kMaxElements || plugin.companies.size() != info.CorpCount)
        std::abort();

    // One spare column and row around the ticket, in a colour the check looks for.
    const QColor margin(1, 2, 3);
    QImage image(info.Width + 1, info.Height + 1, QImage::Format_RGB32);
    image.fill(margin);
    {
        QPainter painter(&image);
        const TicketPlugin::TicketFields fields{
            u"西新町商店街入口前ｻﾝﾗｲｽﾞ通り"_s, u"01-14-2008"_s, u"23:59:59"_s, 12, 18, 7, 1};
        TicketPlugin::drawTicket(plugin, painter, fields);
    }
    for (int x = 0; x <= info.Width; ++x)
        if (image.pixelColor(x, info.Height) != margin)
            std::abort();
    for (int y = 0; y <= info.Height; ++y)
        if (image.pixelColor(info.Width, y) != margin)
            std::abort();
    return 0;
}
