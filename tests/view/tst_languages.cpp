// The connected screen in each language the program ships (the .qm files embedded under
// :/i18n/): its texts are the translator's, and they fit at the window's sizes. German and
// French run a third longer than English: no text may be cut off or pushed out of the window, and
// every button label stays on one line.

#include "controller/updater.h"
#include "fakeupdateservice.h"
#include "relay/relaycard.h"
#include "viewrig.h"

#include <QFile>
#include <QTranslator>
#include <QtQuickTest/quicktest.h>

namespace {

// Buttons by the class of their role; their label is the contentItem.
const char *const kButtonClasses[] = {"btn-primary", "btn-secondary", "btn-danger", "btn-update", "signin-help-btn",
    "setup-code-toggle", "guide-toggle", "obs-retry", "autoscroll-toggle", "update-check-link", "relay-card-btn",
    "relay-card-link"};

// Whether the item lies inside the activity log's scrolling box, whose lines are cut off at its
// edges on purpose.
bool inLog(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem())
        if (at->objectName() == QLatin1String("terminal-logs"))
            return true;
    return false;
}

// Every text drawn on the page that does not fit where it is drawn: cut off by its own bounds
// (elided, or taller or wider than its box) or lying outside the window's width.
void unfitting(QQuickItem *item, qreal windowWidth, QStringList &out)
{
    if (!item->isVisible() || item->opacity() == 0)
        return;
    const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
    if (text && !inLog(item) && !item->property("text").toString().isEmpty()) {
        const QString said = item->property("text").toString();
        const qreal contentWidth = item->property("contentWidth").toReal();
        const qreal contentHeight = item->property("contentHeight").toReal();
        const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->property("truncated").toBool())
            out << QStringLiteral("\"%1\" is cut short").arg(said);
        if (contentWidth > item->width() + 1)
            out << QStringLiteral("\"%1\" needs %2 px, has %3").arg(said).arg(contentWidth).arg(item->width());
        if (contentHeight > item->height() + 1)
            out << QStringLiteral("\"%1\" needs %2 px of height, has %3")
                       .arg(said)
                       .arg(contentHeight)
                       .arg(item->height());
        if (at.left() < -0.5 || at.right() > windowWidth + 0.5)
            out << QStringLiteral("\"%1\" reaches out of the window (%2 to %3)")
                       .arg(said)
                       .arg(at.left())
                       .arg(at.right());
    }
    for (QQuickItem *child : item->childItems())
        unfitting(child, windowWidth, out);
}

} // namespace

class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(icons);
        loadViewFonts();
    }

    void connectedScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("disconnect");
        QTest::addColumn<QString>("logLabel");
        QTest::addColumn<QString>("addRelay");
        // The translator's words (de, es, fr, pt_BR, ja).
        QTest::newRow("de") << "de"
                            << "Bereit für Ihren Stream"
                            << "OBS + Chat trennen"
                            << "Aktivitätsprotokoll"
                            << "Mein Relay zu OBS hinzufügen";
        QTest::newRow("es") << "es"
                            << "Listo para su transmisión"
                            << "Desconectar OBS + chat"
                            << "Registro de actividad"
                            << "Añadir mi relay a OBS";
        QTest::newRow("fr") << "fr"
                            << "Prêt pour votre stream"
                            << "Déconnecter OBS + chat"
                            << "Journal d'activité"
                            << "Ajouter mon relais à OBS";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "Pronto para sua transmissão"
                               << "Desconectar OBS + chat"
                               << "Registro de atividades"
                               << "Adicionar meu relay ao OBS";
        QTest::newRow("ja") << "ja"
                            << "配信の準備ができました"
                            << "OBSとチャットを切断"
                            << "アクティビティログ"
                            << "リレーをOBSに追加";
    }

    void connectedScreen()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, disconnect);
        QFETCH(QString, logLabel);
        QFETCH(QString, addRelay);

        const QString qm = QStringLiteral(":/i18n/kestrap_%1.qm").arg(language);
        if (!QFile::exists(qm))
            QSKIP(qPrintable(QStringLiteral("%1 is not built into the program yet").arg(qm)));
        // Installed before the page loads, as the program does; it goes after the page.
        QTranslator translator;
        QVERIFY(translator.load(qm));
        QVERIFY(QCoreApplication::installTranslator(&translator));

        // The screen at its fullest: an update to install, the relay card with its scene choice
        // and button, the restore's entries in the log.
        FakeUpdateService service;
        service.checks = {FakeUpdateService::release(QStringLiteral("0.6.0"), QStringLiteral("Faster reconnects."))};
        ViewRig rig;
        Updater updater(service, rig.clock);
        QCoro::waitFor(updater.checkForUpdateTask(false));
        rig.updater = &updater;
        rig.cloud.setAnswer(FakeCloudServer::RelaySource,
            CloudAnswer::json({{"relay", QJsonObject{{"readUrl", "srt://127.0.0.5:9000?streamid=abc"}}}}));
        rig.load({460, 1400});
        QVERIFY(rig.restoreConnected());
        QTRY_VERIFY_WITH_TIMEOUT(rig.c->relayCard() && rig.c->relayCard()->status() == RelayCard::Status::Missing
                && !rig.c->relayCard()->running(),
            20000);

        QCOMPARE(rig.texts(QStringLiteral("panel-title")), QStringList{title});
        QCOMPARE(rig.texts(QStringLiteral("btn-danger")), QStringList{disconnect});
        QCOMPARE(rig.texts(QStringLiteral("logs-label")), QStringList{logLabel});
        QCOMPARE(rig.texts(QStringLiteral("relay-card-btn")), QStringList{addRelay});

        // The window as it opens, the smallest one, and a wide one.
        for (const int width : {460, 420, 820}) {
            rig.window->resize(width, 1400);
            for (int round = 0; round < 3; ++round) {
                QVERIFY(QQuickTest::qWaitForPolish(rig.window));
                QCoreApplication::processEvents();
            }
            QStringList problems;
            unfitting(rig.window->contentItem(), width, problems);
            for (const char *cls : kButtonClasses) {
                for (QQuickItem *button : rig.all(QString::fromLatin1(cls))) {
                    auto *label = button->property("contentItem").value<QQuickItem *>();
                    if (label && label->property("lineCount").toInt() > 1)
                        problems << QStringLiteral("the button \"%1\" takes %2 lines")
                                        .arg(ViewRig::text(button))
                                        .arg(label->property("lineCount").toInt());
                }
            }
            // One line each (a failure message of its own would be cut short).
            for (const QString &problem : std::as_const(problems))
                qInfo().noquote() << QStringLiteral("%1 at %2 px: %3").arg(language).arg(width).arg(problem);
            if (!problems.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("%1 text(s) do not fit at %2 px (listed above)").arg(problems.size()).arg(width)));
        }
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
