// SPDX-License-Identifier: MIT
#include "platform/base/display_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace DisplayLanguage {

bool installJapanese(QCoreApplication& app)
{
    // The translator lives as long as the application; it is its child.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace DisplayLanguage
