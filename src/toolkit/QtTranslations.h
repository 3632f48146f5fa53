#pragma once
// Qt's own texts (the standard dialogs, their buttons and questions, the text
// boxes' menus) in the interface language.
#include <QLocale>

namespace kv::ui {

// Russian installs Qt's Russian catalogue (qtbase_ru from Qt's translations
// folder) and makes Russian the default locale (sizes and dates in the file
// dialog); English removes the catalogue, so Qt speaks its built-in English,
// and gives the system's locale back. False when the catalogue is not
// installed: Qt then stays English.
bool useQtTranslations(QLocale::Language language);
QLocale::Language qtTranslationsLanguage();

} // namespace kv::ui
