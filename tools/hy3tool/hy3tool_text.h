// SPDX-License-Identifier: MIT
// hy3tool's messages: written in English, shown in the user's language (Japanese under a ja
// locale) through the translations built into the tool. A message that takes outside text (ids,
// names, paths from a feed) fills all its markers in one arg() call, so a "%1" inside that text
// stays as it is.
#pragma once

#include <QCoreApplication>
#include <QString>

class Hy3tool
{
    Q_DECLARE_TR_FUNCTIONS(Hy3tool)

public:
    /// Loads the translation for the system's locale; hy3tool then speaks that language.
    static void installTranslation(QCoreApplication& app);
};
