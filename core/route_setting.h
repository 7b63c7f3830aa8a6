// SPDX-License-Identifier: MIT
// The route setting behind the operator panel's "リセット" buttons: reads the route and section
// entered, loads the announcements and the route fare file, runs the lamp test and shows the first
// stop.
#pragma once

#include "core/display_cycle.h"
#include "core/fare_table.h"
#include "core/ports.h"

class RouteSetting
{
public:
    RouteSetting(RouteState& route, const CorePorts& ports, DisplayCycle& cycle);

    /// Click of Command1 ("リセット"): index 0 takes the digit lists, 1 the keypad.
    void Command1_Click(int index);

    static constexpr int kLampTestMilliseconds = 3000;

    // The route failures' messages.
    static QString noDataMessage();
    static QString sectionTooLargeMessage();
    static QString fileMissingMessage();

private:
    void enteredRoute(int index, QString& sectionText);
    /// From the announcements to the first stop shown; throws RuntimeError for the generic failure path.
    void loadAndShow(const QString& fareFolder, const QString& tapeFolder);
    void lampTest();

    RouteState& m_route;
    CorePorts m_ports;
    DisplayCycle& m_cycle;
};
