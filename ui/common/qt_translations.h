#pragma once

class QCoreApplication;

namespace ui {

// Gives Qt's own windows (file, print, colour and font dialogs, the standard
// buttons) Russian texts: Qt's "qtbase_ru" catalogue from Qt's translations
// folder (Debian's qt6-translations-l10n), installed into app, which owns
// it. False when the catalogue is missing or unreadable: Qt then speaks English.
bool LoadQtTranslations(QCoreApplication& app);

}  // namespace ui
