// The language the program speaks: chosen from the system's preferred languages, with the
// program's own translations and Qt's installed for it.
#include "host/desktop/notifier.h"
#include "host/desktop/traycontroller.h"
#include "host/translations.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QWindow>
#include <QtTest>

namespace {

// The order here is the order of the environment column and the index used by LocaleEnvironment,
// which handles exactly these four.
const char *const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables for the length of one case, and puts back what was there.
class LocaleEnvironment
{
public:
    // values needs at least four entries in the order of kLocaleVariables; an empty entry unsets
    // the variable rather than setting it to an empty text.
    explicit LocaleEnvironment(const QStringList &values)
    {
        for (int i = 0; i < 4; ++i) {
            // The earlier value is saved first; an unset variable comes back as a null array,
            // which the destructor uses to unset it again rather than set it empty.
            m_saved << qgetenv(kLocaleVariables[i]);
            if (values.at(i).isEmpty())
                qunsetenv(kLocaleVariables[i]);
            else
                qputenv(kLocaleVariables[i], values.at(i).toUtf8());
        }
    }
    // Restoring in the destructor means the environment is put back even when a QCOMPARE fails and
    // returns early from the case.
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 4; ++i) {
            if (m_saved.at(i).isNull())
                qunsetenv(kLocaleVariables[i]);
            else
                qputenv(kLocaleVariables[i], m_saved.at(i));
        }
    }

private:
    QList<QByteArray> m_saved;
};

// The texts are gathered in menu order, so a comparison checks both the words and their order.
QStringList menuTexts(const TrayController &tray)
{
    QStringList texts;
    for (QAction *action : tray.menu()->actions())
        texts << action->text();
    return texts;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    // After each case English is installed again, so a language installed by one case does not
    // leak into the next.
    void cleanup() { installTranslations({QStringLiteral("en")}); }

    // What a desktop's locale settings make the program speak.
    void languageFollowsTheSystem_data()
    {
        QTest::addColumn<QStringList>("environment"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        QTest::addColumn<QString>("language");
        QTest::newRow("LANG alone") << QStringList{"", "", "", "de_DE.UTF-8"} << "de";
        QTest::newRow("region falls back to its language") << QStringList{"", "", "", "de_AT.UTF-8"} << "de";
        QTest::newRow("codeset and modifier") << QStringList{"", "", "", "fr_FR.UTF-8@euro"} << "fr";
        // Portuguese of any region, and Portuguese with no region, all land on pt_BR.
        QTest::newRow("Portugal's Portuguese takes Brazil's") << QStringList{"", "", "", "pt_PT.UTF-8"} << "pt_BR";
        QTest::newRow("Portuguese without a region") << QStringList{"pt", "", "", ""} << "pt_BR";
        QTest::newRow("Brazil") << QStringList{"", "", "", "pt_BR.UTF-8"} << "pt_BR";
        QTest::newRow("Japanese") << QStringList{"", "", "", "ja_JP.UTF-8"} << "ja";
        QTest::newRow("LC_MESSAGES over LANG") << QStringList{"", "", "es_ES.UTF-8", "de_DE.UTF-8"} << "es";
        QTest::newRow("LC_ALL over LC_MESSAGES and LANG")
            << QStringList{"", "ja_JP.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8"} << "ja";
        QTest::newRow("LANGUAGE list first") << QStringList{"fr:de", "", "", "es_ES.UTF-8"} << "fr";
        // nl_NL and sv are passed over as unavailable, and es_MX falls back to its language, es.
        QTest::newRow("first language we have in the list")
            << QStringList{"nl_NL:sv:es_MX", "", "", "de_DE.UTF-8"} << "es";
        // English counts as an available language, so en_GB ends the search before de in the list
        // and before German in LANG.
        QTest::newRow("English in the list wins over a later one")
            << QStringList{"en_GB:de", "", "", "de_DE.UTF-8"} << "en";
        // When LANGUAGE names nothing available, the search moves on to the next locale variable
        // rather than straight to English.
        QTest::newRow("none we have: the locale variable next") << QStringList{"nl:sv", "", "", "de_DE.UTF-8"} << "de";
        QTest::newRow("unknown language: English") << QStringList{"", "", "", "nl_NL.UTF-8"} << "en";
        // C in LC_ALL stops the search with English; LANG's German is not consulted.
        QTest::newRow("C names no language") << QStringList{"", "C", "", "de_DE.UTF-8"} << "en";
        QTest::newRow("C.UTF-8 names no language") << QStringList{"", "", "", "C.UTF-8"} << "en";
        QTest::newRow("POSIX names no language") << QStringList{"", "", "POSIX", "fr_FR.UTF-8"} << "en";
        QTest::newRow("nothing set") << QStringList{"", "", "", ""} << "en";
    }

    void languageFollowsTheSystem()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, language);
        LocaleEnvironment set(environment);
        // systemUiLanguages() must be called while set is alive, since it reads the variables at
        // the moment of the call.
        QCOMPARE(chooseLanguage(systemUiLanguages()), language);
    }

    // macOS hands over its preferred languages in BCP 47 form.
    void preferredLanguagesInBcp47Form()
    {
        // The hyphenated form is read like the underscore one: pt-PT goes to pt_BR, and zh-Hans-CN
        // is passed over for ja.
        QCOMPARE(chooseLanguage({QStringLiteral("pt-PT"), QStringLiteral("en-US")}), QStringLiteral("pt_BR"));
        QCOMPARE(chooseLanguage({QStringLiteral("zh-Hans-CN"), QStringLiteral("ja-JP")}), QStringLiteral("ja"));
    }

    // The tray menu and a notification speak the chosen language; Qt's own texts (a text field's
    // context menu) come from Qt's translations; numbers and dates follow the same locale.
    void installedLanguageIsWhatThePersonSees_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("qtCopy");
        QTest::addColumn<QString>("locale");
        // A region without its own translation falls back to its language, and the default locale
        // then follows the chosen translation: de_AT gives de_DE.
        QTest::newRow("de") << "de_AT" << QStringList{"Dashboard öffnen", "%1 beenden"}
                            << "Verbindung zu OBS während Ihres Streams verloren"
                            << "&Kopieren"
                            << "de_DE";
        QTest::newRow("ja") << "ja_JP" << QStringList{"ダッシュボードを開く", "%1を終了"}
                            << "配信中にOBSとの接続が失われました"
                            << "コピー(&C)"
                            << "ja_JP";
        QTest::newRow("en") << "en_US" << QStringList{"Open Dashboard", "Quit %1"} << "OBS was lost during your stream"
                            << "&Copy"
                            << "en_US";
    }

    void installedLanguageIsWhatThePersonSees()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, menu);
        QFETCH(QString, notification);
        QFETCH(QString, qtCopy);
        QFETCH(QString, locale);
        installTranslations({language});
        QWindow window;
        // The tray needs a window; its menu texts are built under the language just installed.
        TrayController tray(&window, QIcon(), QStringLiteral("Kestrap Link"));
        // The second menu entry holds a %1 placeholder that the tray fills with the display name
        // it was given.
        QCOMPARE(menuTexts(tray), (QStringList{menu.at(0), menu.at(1).arg(QStringLiteral("Kestrap Link"))}));
        QCOMPARE(Notifier::crashAlertTitle(), notification);
        // The QLineEdit context is answered from Qt's own catalogue, which installTranslations
        // loads alongside the program's.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), qtCopy);
        // The default QLocale is switched along with the translations, so numbers and dates follow
        // the same language.
        QCOMPARE(QLocale().name(), locale);
    }

    // English is the source language, yet "1 second" needs its own form.
    void englishPluralForms()
    {
        // installTranslations returns the language it chose: en_US falls back to en.
        QCOMPARE(installTranslations({QStringLiteral("en_US")}), QStringLiteral("en"));
        const char *source = "The download stalled: nothing arrived for %n seconds";
        // The English catalogue is what supplies the singular; the source text only has the plural
        // "seconds".
        QCOMPARE(QCoreApplication::translate("Updater", source, nullptr, 1),
            QStringLiteral("The download stalled: nothing arrived for 1 second"));
        QCOMPARE(QCoreApplication::translate("Updater", source, nullptr, 30),
            QStringLiteral("The download stalled: nothing arrived for 30 seconds"));
        // French counts 0 and 1 as singular; German only 1.
        installTranslations({QStringLiteral("fr")});
        // With a count of 0, French picks its singular form.
        QVERIFY(QCoreApplication::translate("Updater", source, nullptr, 0).endsWith(QStringLiteral("0 seconde")));
        installTranslations({QStringLiteral("de")});
        // With a count of 0, German picks its plural form.
        QVERIFY(QCoreApplication::translate("Updater", source, nullptr, 0).contains(QStringLiteral("0 Sekunden lang")));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
