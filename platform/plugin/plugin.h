// SPDX-License-Identifier: MIT
// The ticket plug-in at work: drawing a ticket from a plug-in's layout, and what the support
// library's KX4 entries hand out, as plain values for callers without widgets.
#pragma once

#include "platform/plugin/plugin_format.h"

#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace TicketPlugin {

/// Draws the ticket with its top-left corner at the painter's origin; nothing lands outside the
/// ticket's Width × Height, and no element outside its own box.
void drawTicket(const Plugin& plugin, QPainter& painter, const TicketFields& fields);

/// The plug-in's remarks and company names; nullopt when the file is not a plug-in.
std::optional<QString> remarksOf(const QString& pluginPath);
std::optional<QStringList> companiesOf(const QString& pluginPath);

} // namespace TicketPlugin
