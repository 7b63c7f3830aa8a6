// SPDX-License-Identifier: MIT
// The language of Qt's own texts (dialog buttons, file and colour pickers): Japanese, like the rest
// of the program, whatever the desktop's locale.
#pragma once

class QCoreApplication;

namespace DisplayLanguage {

/// Installs Qt's Japanese translations on the application. Returns false when they are not installed
/// (Debian's qt6-translations-l10n); Qt's texts then stay English and nothing else changes.
bool installJapanese(QCoreApplication& app);

} // namespace DisplayLanguage
