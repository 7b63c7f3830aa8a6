// SPDX-License-Identifier: MIT
// What keeps a route from being saved: anything the simulator would refuse to load, or would show
// otherwise than written. Each problem is said as the simulator says it where it has words for it.
#pragma once

#include "editor/route_data.h"

#include <QString>
#include <QStringList>

namespace RouteCheck {

/// Names longer than this many code page 932 bytes do not fit the file's 16-bit length field.
inline constexpr int kMaxNameBytes = 32767;

/// Problems that refuse the save, in Japanese; empty when the route can be saved.
QStringList problems(const RouteData& data);

/// True when the stop-name display shows every character of the name as written (code page 932
/// holds it); `bad` gets the characters it cannot show.
bool displayable(const QString& name, QString* bad = nullptr);

} // namespace RouteCheck
