#include "host/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace {

// "de_DE.UTF-8@euro" -> "de_DE", "pt-BR" -> "pt_BR"; empty for the C locale, which names no
// language.
QString localeName(QString name)
{
    name = name.trimmed();
    const qsizetype end = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (end >= 0)
        name.truncate(end);
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {};
    return name;
}

// The translators live as long as the program, or until the next call replaces them.
struct Installed
{
    std::unique_ptr<QTranslator> english;
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
};

Installed &installed()
{
    static Installed s_installed;
    return s_installed;
}

void remove(std::unique_ptr<QTranslator> &translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

std::unique_ptr<QTranslator> load(const QString &file, const QString &folder = {})
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

QStringList availableLanguages()
{
    return {QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("pt_BR"),
        QStringLiteral("ja")};
}

QString chooseLanguage(const QStringList &uiLanguages)
{
    const QStringList have = availableLanguages();
    for (const QString &entry : uiLanguages) {
        const QString name = localeName(entry);
        const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
        if (language.isEmpty())
            continue;
        if (language == QLatin1String("en"))
            return QStringLiteral("en");
        // Qt's and most desktops' Portuguese is Brazil's; one Portuguese serves every region.
        if (language == QLatin1String("pt"))
            return QStringLiteral("pt_BR");
        if (have.contains(language))
            return language;
    }
    return QStringLiteral("en");
}

QString installTranslations(const QStringList &uiLanguages)
{
    Installed &now = installed();
    remove(now.qt);
    remove(now.program);
    remove(now.english);

    const QString language = chooseLanguage(uiLanguages);
    // English is the source language; its file only carries the plural forms ("1 second").
    // Installed first, it is asked last, after the chosen language.
    now.english = load(QStringLiteral(":/i18n/kestrap_en.qm"));
    if (language != QLatin1String("en")) {
        now.program = load(QStringLiteral(":/i18n/kestrap_%1.qm").arg(language));
        now.qt = load(QStringLiteral("qtbase_%1").arg(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    QLocale::setDefault(QLocale(language));
    return language;
}

QStringList systemUiLanguages()
{
#ifdef Q_OS_MACOS
    return QLocale::system().uiLanguages();
#else
    QStringList languages;
    for (const QString &entry : qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!localeName(entry).isEmpty())
            languages << localeName(entry);
    // The first of these that is set decides, as it does for the C library's messages.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        if (!localeName(value).isEmpty())
            languages << localeName(value);
        break;
    }
    return languages;
#endif
}
