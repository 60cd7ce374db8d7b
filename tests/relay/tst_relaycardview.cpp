// The relay card's QML against the card logic (fake OBS, fake cloud, fake clock), loaded for real
// with the software renderer; and the card's life with the real controller.

#include "cardrig.h"
#include "controller/relayrefreshtick.h"
#include "viewrig.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {
QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// A small window holding one RelayCard.qml bound to the rig's card.
struct CardView
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    bool load(RelayCard *card)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/RelayCard.qml")));
        QObject *object =
            component.createWithInitialProperties({{QStringLiteral("card"), QVariant::fromValue<QObject *>(card)}});
        if (!object) {
            qWarning() << component.errors();
            return false;
        }
        root.reset(qobject_cast<QQuickItem *>(object));
        root->setParentItem(window.contentItem());
        root->setX(20);
        root->setY(20);
        root->setWidth(440);
        window.resize(480, 420);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QQuickItem *item(const QString &name) const { return itemsNamed(root.get(), name).value(0); }
    bool shows(const QString &name) const { return item(name) != nullptr; }

    void click(QQuickItem *item) { clickCentre(&window, item); }
    // Tab from the window until the item has focus; false when it is never reached.
    bool tabTo(QQuickItem *item)
    {
        for (int i = 0; i < 10 && !item->hasActiveFocus(); ++i)
            QTest::keyClick(&window, Qt::Key_Tab);
        return item->hasActiveFocus();
    }
};
} // namespace

class TestRelayCardView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("kestrap.test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_relaycardview"));
        loadViewFonts();
    }

    void missingWithSceneChoiceByKeyboard()
    {
        CardRig rig;
        rig.obs.addScene(QStringLiteral("Live"));
        rig.obs.addScene(QStringLiteral("Intro"));
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        CardView view;
        QVERIFY(view.load(card));

        QVERIFY(view.root->isVisible());
        QCOMPARE(text(view.item("profile-title")), QStringLiteral("Relay in OBS"));
        QCOMPARE(text(view.item("profile-sub")),
            QStringLiteral("Add your relay to OBS as a Media Source, fitted to the canvas."));
        QCOMPARE(view.item("status-dot")->property("live").toBool(), false);
        QVERIFY(view.shows("relay-card-scene"));
        QCOMPARE(text(view.item("input-label")), QStringLiteral("Scene"));
        QQuickItem *scene = view.item("relay-scene");
        QVERIFY(scene);
        QCOMPARE(scene->property("currentText").toString(), rig.obs.programScene());
        QCOMPARE(scene->property("count").toInt(), 3);
        QAccessibleInterface *sceneA11y = QAccessible::queryAccessibleInterface(scene);
        QVERIFY(sceneA11y);
        QCOMPARE(sceneA11y->text(QAccessible::Name), QStringLiteral("Scene"));
        QQuickItem *button = view.item("relay-card-btn");
        QCOMPARE(text(button), QStringLiteral("Add my relay to OBS"));
        QCOMPARE(button->property("kind").toString(), QStringLiteral("primary"));
        QVERIFY(button->isEnabled());
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
            QStringLiteral("Add my relay to OBS"));

        // Keyboard: the drop-down and then the button are reached with Tab.
        QVERIFY(view.tabTo(scene));
        const QStringList names = card->sceneNames();
        const qsizetype at = names.indexOf(rig.obs.programScene());
        const bool down = at + 1 < names.size();
        QTest::keyClick(&view.window, down ? Qt::Key_Down : Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(card->selectedScene(), names.at(down ? at + 1 : at - 1), 20000);
        const QString chosen = card->selectedScene();
        QCOMPARE(scene->property("currentText").toString(), chosen);
        QVERIFY(view.tabTo(button));
        QTest::keyClick(&view.window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(card->status() == RelayCard::Status::Ok && !card->busy() && !card->running(), 20000);
        QCOMPARE(rig.obs.sceneItems(chosen).size(), 1);
        QCOMPARE(text(view.item("profile-sub")),
            QStringLiteral("In OBS as “Kestrap Relay”. Link keeps its address up to date."));
        QCOMPARE(view.item("status-dot")->property("live").toBool(), true);
        QVERIFY(!view.shows("relay-card-btn"));
        QVERIFY(!view.shows("relay-card-scene"));
    }

    void buttonsOfEachState_data()
    {
        QTest::addColumn<CloudAnswer>("answer");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("style"); // the button's kind of PillButton
        QTest::newRow("none") << CloudAnswer::json({}) << "relay-card-link"
                              << "See plans"
                              << "link";
        QTest::newRow("error") << CloudAnswer::withStatus(500) << "relay-card-btn"
                               << "Try again"
                               << "secondary";
    }
    void buttonsOfEachState()
    {
        QFETCH(CloudAnswer, answer);
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QString, style);
        CardRig rig;
        rig.cloud.setAnswer(FakeCloudServer::RelaySource, answer);
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        CardView view;
        QVERIFY(view.load(card));
        QQuickItem *b = view.item(button);
        QVERIFY(b);
        QCOMPARE(text(b), label);
        QCOMPARE(b->property("kind").toString(), style);
        if (style != QLatin1String("link")) {
            // The ordinary button classes: as high, and its text as large, as every other button.
            QQmlComponent plain(&view.engine);
            plain.setData(
                "import QtQuick\nPillButton { kind: \"" + style.toUtf8() + "\"; text: \"" + label.toUtf8() + "\" }",
                QUrl(QStringLiteral("qrc:/qt/qml/Kestrap/Link/OrdinaryButton.qml")));
            const std::unique_ptr<QObject> ordinary(plain.create());
            QVERIFY2(ordinary, qPrintable(plain.errorString()));
            QCOMPARE(b->height(), ordinary->property("implicitHeight").toReal());
            QCOMPARE(
                b->property("font").value<QFont>().pixelSize(), ordinary->property("font").value<QFont>().pixelSize());
        }
        view.click(b);
        if (label == "See plans") {
            QCOMPARE(rig.opened, QStringList{"https://dashboard.invalid/pricing"});
        } else {
            QVERIFY(rig.waitRefreshes(2));
            QCOMPARE(rig.relayCalls(), 2);
        }
    }

    void busyButtonReadsAddingAndIsDisabled()
    {
        CardRig rig;
        RelayCard *card = rig.make();
        QVERIFY(rig.waitRefreshes(1));
        CardView view;
        QVERIFY(view.load(card));
        rig.obs.holdResponses(true);
        view.click(view.item("relay-card-btn"));
        QTRY_COMPARE_WITH_TIMEOUT(text(view.item("relay-card-btn")), QStringLiteral("Adding…"), 20000);
        QVERIFY(!view.item("relay-card-btn")->isEnabled());
        rig.obs.holdResponses(false);
        rig.obs.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(card->status() == RelayCard::Status::Ok && !card->running(), 20000);
    }

    void hiddenWhileObsIsNotConnected()
    {
        CardRig rig;
        RelayCard *card = rig.make(false);
        CardView view;
        QVERIFY(view.load(card));
        QVERIFY(!view.root->isVisible());
        card->setObsConnected(true);
        QVERIFY(view.root->isVisible());
        QCOMPARE(text(view.item("profile-sub")), QStringLiteral("Checking your relay…"));
    }

    // OBS 29 says nothing when the user edits the source; the page shown again says what is true.
    void windowShownChecksTheSourceAgain()
    {
        ViewRig rig;
        rig.obs.addInput(QStringLiteral("Kestrap Relay"), QStringLiteral("ffmpeg_source"),
            managedAt(kReadUrl, kReadUrl), QStringLiteral("Scene"));
        rig.cloud.setAnswer(
            FakeCloudServer::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kReadUrl}}}}));
        rig.load();
        QVERIFY(rig.restoreConnected());
        RelayCard *card = rig.c->relayCard();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->status() == RelayCard::Status::Ok && !card->running(), 20000);
        const QString ok = QStringLiteral("In OBS as “Kestrap Relay”. Link keeps its address up to date.");
        QTRY_VERIFY(rig.texts(QStringLiteral("profile-sub")).contains(ok));

        rig.window->hide();
        const QJsonObject edit{{"inputName", "Kestrap Relay"},
            {"inputSettings", QJsonObject{{"input", "srt://127.0.0.7:1?streamid=own"}}}};
        QVERIFY(obsAwait(rig.frontEnd->obs->call(QStringLiteral("SetInputSettings"), edit)).ok());
        QVERIFY(obsAwait(rig.frontEnd->obs->call(QStringLiteral("GetVersion"))).ok());
        QCOMPARE(card->status(), RelayCard::Status::Ok); // nothing told the card
        const int calls = rig.cloud.count(FakeCloudServer::RelaySource);

        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window));
        const QString edited = QStringLiteral("“Kestrap Relay” points at a different address than your relay. "
                                              "Updating it briefly cuts the picture from this source.");
        QTRY_VERIFY_WITH_TIMEOUT(rig.texts(QStringLiteral("profile-sub")).contains(edited), 20000);
        QCOMPARE(rig.texts(QStringLiteral("relay-card-btn")), QStringList{QStringLiteral("Update now")});

        // The same when the window comes back to the front from behind another (OBS's).
        QWindow obsWindow;
        obsWindow.resize(200, 200);
        obsWindow.show();
        obsWindow.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&obsWindow));
        QTRY_VERIFY(!card->running());
        const QJsonObject undo{{"inputName", "Kestrap Relay"}, {"inputSettings", QJsonObject{{"input", kReadUrl}}}};
        QVERIFY(obsAwait(rig.frontEnd->obs->call(QStringLiteral("SetInputSettings"), undo)).ok());
        rig.activate();
        QTRY_VERIFY_WITH_TIMEOUT(rig.texts(QStringLiteral("profile-sub")).contains(ok), 20000);
        QCOMPARE(rig.cloud.count(FakeCloudServer::RelaySource), calls);
    }

    // The real controller creates the card with the "connected" screen, passes it the relay
    // tick and the log, and drops it with the screen.
    void controllerOwnsTheCardWithTheConnectedScreen()
    {
        LinkRig rig;
        rig.obs.addInput(QStringLiteral("Kestrap Relay"), QStringLiteral("ffmpeg_source"),
            managedAt(kOldReadUrl, kOldReadUrl), QStringLiteral("Scene"));
        rig.obs.setMediaState(QStringLiteral("Kestrap Relay"), QStringLiteral("OBS_MEDIA_STATE_NONE"));
        rig.cloud.setAnswer(
            FakeCloudServer::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kReadUrl}}}}));
        QVERIFY(rig.restoreConnected());
        RelayCard *card = rig.c->relayCard();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->status() == RelayCard::Status::Ok, 20000);
        QVERIFY(rig.logHas(QStringLiteral("Relay address updated in OBS"), Activity::Kind::Success));
        QCOMPARE(rig.cloud.requests(FakeCloudServer::RelaySource).first().body, LinkRig::credentialsBody());

        // A relay-changed command reaches the card through the tick.
        const int before = rig.cloud.count(FakeCloudServer::RelaySource);
        QTRY_VERIFY_WITH_TIMEOUT(!card->running(), 20000);
        rig.cloud.setAnswer(FakeCloudServer::RelaySource,
            CloudAnswer::json({{"relay", QJsonObject{{"readUrl", "srt://127.0.0.6:9000?streamid=abc"}}}}));
        rig.cloud.queueCommands({QStringLiteral("#KestrapLink_Cmd: RelayChanged")});
        QVERIFY(rig.cloud.waitForCount(FakeCloudServer::RelaySource, before + 1, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(rig.obs.input(QStringLiteral("Kestrap Relay"))->settings.value("input").toString(),
            QStringLiteral("srt://127.0.0.6:9000?streamid=abc"), 20000);

        // Leaving the screen drops the card; nothing is sent for it any more.
        QPointer<RelayCard> watched(card);
        QTRY_VERIFY_WITH_TIMEOUT(!card->running(), 20000);
        rig.c->switchProfile();
        QTRY_VERIFY_WITH_TIMEOUT(rig.c->screen() != LinkController::Screen::Connected, 20000);
        QVERIFY(!watched);
        QVERIFY(!rig.c->relayCard());
        const int after = rig.cloud.count(FakeCloudServer::RelaySource);
        rig.obs.emitEvent(QStringLiteral("InputCreated"), QJsonObject{});
        QVERIFY(obsAwait(rig.frontEnd->obs->call(QStringLiteral("GetVersion"))).ok());
        QCOMPARE(rig.cloud.count(FakeCloudServer::RelaySource), after);
    }
};

QTEST_MAIN(TestRelayCardView)
#include "tst_relaycardview.moc"
