// SPDX-License-Identifier: MIT
#include "tools/hy3tool/hy3tool_text.h"

#include <QLocale>
#include <QTranslator>

void Hy3tool::installTranslation(QCoreApplication& app)
{
    // The tool's own messages are written in English and those of the file layer (shared with
    // the program, which speaks Japanese) in Japanese: a Japanese locale translates the first,
    // any other the second, so one run speaks one language.
    const QStringList languages = QLocale::system().uiLanguages();
    const bool japanese = !languages.isEmpty() && languages.first().startsWith(QStringLiteral("ja"));
    auto* translator = new QTranslator(&app);
    if (translator->load(japanese ? QStringLiteral(":/i18n/hy3tool_ja.qm") : QStringLiteral(":/i18n/hy3tool_en.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
