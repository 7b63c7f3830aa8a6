// SPDX-License-Identifier: MIT
// The support library's name of the operating system.
#include "platform/base/support_lib.h"

#include <QSysInfo>

QString GetOsInfo()
{
    // Readable and stable for a given system ("Debian GNU/Linux 12 (bookworm)", "Windows 10 Version 22H2").
    return QSysInfo::prettyProductName();
}
