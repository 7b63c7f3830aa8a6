// SPDX-License-Identifier: MIT
// The support library's plug-in entries over our plug-in format. The plug-in is named by its path
// on every call and read afresh, so a file changed on disk takes effect at the next stop.
#include "platform/plugin/plugin_entries.h"

#include "platform/plugin/plugin.h"

#include <QComboBox>
#include <QPaintDevice>
#include <QPainter>
#include <QPlainTextEdit>

int32_t KX4_GetPlgInfo(const QString& pluginPath, PlgInfo& info)
{
    const TicketPlugin::LoadResult loaded = TicketPlugin::load(pluginPath);
    if (!loaded.ok())
        return 0;
    info = loaded.plugin->info;
    return 1;
}

void KX4_SetPlgComment(const QString& pluginPath, QPlainTextEdit* box)
{
    if (!box)
        return;
    if (const std::optional<QString> remarks = TicketPlugin::remarksOf(pluginPath))
        box->setPlainText(*remarks);
}

void KX4_SetCorpAddList(const QString& pluginPath, QComboBox* list)
{
    if (!list)
        return;
    if (const std::optional<QStringList> names = TicketPlugin::companiesOf(pluginPath))
        list->addItems(*names);
}

void KX4_DrawSeiriken(const QString& pluginPath, QPaintDevice* surface, const QString& stopName,
                      const QString& dateText, const QString& timeText, int32_t routeNumber, int16_t ticketNumber,
                      int16_t stopNumber, int16_t companyIndex)
{
    if (!surface || surface->width() <= 0 || surface->height() <= 0)
        return;
    const TicketPlugin::LoadResult loaded = TicketPlugin::load(pluginPath);
    if (!loaded.ok())
        return;
    QPainter painter;
    if (!painter.begin(surface))
        return;
    const TicketPlugin::TicketFields fields{stopName,     dateText,   timeText,    routeNumber,
                                            ticketNumber, stopNumber, companyIndex};
    TicketPlugin::drawTicket(*loaded.plugin, painter, fields);
}
