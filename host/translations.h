#pragma once

#include <QString>
#include <QStringList>

// The languages the program speaks besides English, as the suffixes of its translation files
// (":/i18n/kestrap_<language>.qm").
QStringList availableLanguages();

// The first of the preferred UI languages (most preferred first, "de_AT", "pt-BR", "en_US.UTF-8"
// forms) that the program has: a region falls back to its language, any Portuguese takes
// Brazilian Portuguese, and "en" when none of them is one we have. English is one we have, so an
// English speaker's later choices never win over it.
QString chooseLanguage(const QStringList &uiLanguages);

// Picks the language as chooseLanguage does, installs the program's translation for it and Qt's
// own (qtbase, from Qt's translations folder: the system's, or the portable bundle's through its
// qt.conf), and makes it the default locale for numbers and dates. Needs the application object.
// Replaces what an earlier call installed. Answers the chosen language ("en" when none).
QString installTranslations(const QStringList &uiLanguages);

// The user's preferred UI languages as the system names them: on Linux the LANGUAGE list, then
// LC_ALL, or else LC_MESSAGES, or else LANG (a "C" or "POSIX" locale names no language); on macOS
// the preferred languages of the system settings.
QStringList systemUiLanguages();
