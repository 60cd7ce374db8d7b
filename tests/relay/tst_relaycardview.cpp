// The relay card's QML against the card logic (fake OBS, fake cloud, fake clock), loaded for real
// with the software renderer; and the card's life with the real controller.

#include "cardrig.h"
#include "controller/relayrefreshtick.h"
#include "viewrig.h"

#include <QAccessibleActionInterface>
#include <QFile>
#include <QFont>
#include <QWheelEvent>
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

// The relay card with a choice of three scenes ("Scene", "Live", "Intro"), the middle one chosen,
// so that a key may move the choice either way.
struct SceneChoice
{
    CardRig rig;
    RelayCard *card = nullptr;
    CardView view;
    QQuickItem *box = nullptr;
    QStringList names;

    bool load()
    {
        rig.obs.addScene(QStringLiteral("Live"));
        rig.obs.addScene(QStringLiteral("Intro"));
        card = rig.make();
        if (!rig.waitRefreshes(1))
            return false;
        names = card->sceneNames();
        if (names.size() != 3)
            return false;
        card->selectScene(names.at(1));
        if (!view.load(card))
            return false;
        view.window.requestActivate();
        box = view.item(QStringLiteral("relay-scene"));
        return box && QTest::qWaitForWindowActive(&view.window);
    }

    // The rows of the open list on screen, top first; none while it is closed.
    QList<QQuickItem *> rows() const
    {
        QList<QQuickItem *> out;
        const auto collect = [&](const auto &self, QQuickItem *item) -> void {
            if (!item->isVisible())
                return;
            if (card->sceneNames().contains(item->property("modelData").toString()))
                out << item;
            for (QQuickItem *child : item->childItems())
                self(self, child);
        };
        collect(collect, view.window.contentItem());
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) { return top(a) < top(b); });
        return out;
    }
    bool open() const { return !rows().isEmpty(); }
    // The list laid out with all its rows.
    bool waitOpen() const
    {
        return QTest::qWaitFor([&] { return rows().size() == 3; });
    }
    static qreal top(QQuickItem *item) { return item->mapToScene(QPointF()).y(); }
    static qreal bottom(QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); }

    // One step a person takes: a key, a click on the box, on a row or elsewhere, the wheel.
    bool act(const QString &step)
    {
        static const QHash<QString, Qt::Key> keys{{"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}, {"Home", Qt::Key_Home},
            {"End", Qt::Key_End}, {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},
            {"Escape", Qt::Key_Escape}};
        if (step == QLatin1String("Tab"))
            return view.tabTo(box);
        if (keys.contains(step)) {
            QTest::keyClick(&view.window, keys.value(step));
            return true;
        }
        if (step == QLatin1String("click")) {
            view.click(box);
            return true;
        }
        if (step.startsWith(QLatin1String("click row "))) {
            if (!waitOpen())
                return false;
            view.click(rows().at(step.mid(10).toInt()));
            return true;
        }
        if (step == QLatin1String("click outside")) {
            QTest::mouseClick(&view.window, Qt::LeftButton, {}, QPoint(5, 5));
            return true;
        }
        if (step == QLatin1String("wheel")) {
            const QPointF at = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
            QWheelEvent wheel(at, view.window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&view.window, &wheel);
            return true;
        }
        return false;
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

    // The scene drop-down under the keyboard and the pointer: what opens and closes the list, and
    // which steps choose a scene (the card's choice and the shown text) and which do not.
    void sceneChoiceKeysAndClicks_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("chosen"); // index of the scene chosen at the end (1 at the start)
        QTest::addColumn<bool>("open");
        QTest::newRow("closed: Down chooses the next") << QStringList{"Tab", "Down"} << 2 << false;
        QTest::newRow("closed: Up chooses the previous") << QStringList{"Tab", "Up"} << 0 << false;
        QTest::newRow("closed: Down at the last stays") << QStringList{"Tab", "End", "Down"} << 2 << false;
        QTest::newRow("closed: Home, Up at the first stays") << QStringList{"Tab", "Home", "Up"} << 0 << false;
        QTest::newRow("Space opens") << QStringList{"Tab", "Space"} << 1 << true;
        QTest::newRow("Return opens") << QStringList{"Tab", "Return"} << 1 << true;
        QTest::newRow("Enter opens") << QStringList{"Tab", "Enter"} << 1 << true;
        QTest::newRow("open: Down moves, Return chooses")
            << QStringList{"Tab", "Space", "Down", "Return"} << 2 << false;
        QTest::newRow("open: Up moves, Space chooses") << QStringList{"Tab", "Return", "Up", "Space"} << 0 << false;
        QTest::newRow("open: End, Enter chooses the last") << QStringList{"Tab", "Space", "End", "Enter"} << 2 << false;
        QTest::newRow("open: Home, Down, Down, Down stays at the last")
            << QStringList{"Tab", "Space", "Home", "Down", "Down", "Down", "Return"} << 2 << false;
        QTest::newRow("open: Escape closes without choosing")
            << QStringList{"Tab", "Space", "Down", "Escape"} << 1 << false;
        QTest::newRow("click opens") << QStringList{"click"} << 1 << true;
        QTest::newRow("a second click closes") << QStringList{"click", "click"} << 1 << false;
        QTest::newRow("click on a row chooses it") << QStringList{"click", "click row 0"} << 0 << false;
        QTest::newRow("click on the shown row keeps it") << QStringList{"click", "click row 1"} << 1 << false;
        QTest::newRow("click outside closes without choosing")
            << QStringList{"click", "Down", "click outside"} << 1 << false;
        QTest::newRow("click focuses: Down then chooses") << QStringList{"click", "click", "Down"} << 2 << false;
        QTest::newRow("the wheel over the closed box chooses nothing")
            << QStringList{"click", "click", "wheel"} << 1 << false;
    }
    void sceneChoiceKeysAndClicks()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, chosen);
        QFETCH(bool, open);
        SceneChoice s;
        QVERIFY(s.load());
        QCOMPARE(s.box->property("currentText").toString(), s.names.at(1));
        QCOMPARE(s.box->property("count").toInt(), 3);
        QVERIFY(!s.open());
        QSignalSpy changed(s.card, &RelayCard::changed);
        for (const QString &step : steps)
            QVERIFY2(s.act(step), qPrintable(step));
        QCOMPARE(s.card->selectedScene(), s.names.at(chosen));
        QCOMPARE(s.box->property("currentText").toString(), s.names.at(chosen));
        QCOMPARE(s.box->property("currentIndex").toInt(), chosen);
        // Only a new choice tells the card.
        QCOMPARE(changed.count(), chosen == 1 ? 0 : 1);
        if (open)
            QVERIFY(s.waitOpen());
        else
            QVERIFY(!s.open());
    }

    // The open list's place: under the box, over it when the window ends below the box, inside
    // the window when neither fits; never clipped by the card, and with the box as the page moves.
    void sceneListPlace_data()
    {
        QTest::addColumn<int>("boxTop"); // in the window
        QTest::addColumn<int>("roomBelow"); // from the box's foot to the window's
        QTest::addColumn<QString>("where");
        QTest::newRow("below") << 80 << 300 << "below";
        QTest::newRow("above at the window's foot") << 200 << 20 << "above";
        QTest::newRow("too short for either") << 40 << 20 << "inside";
    }
    void sceneListPlace()
    {
        QFETCH(int, boxTop);
        QFETCH(int, roomBelow);
        QFETCH(QString, where);
        SceneChoice s;
        QVERIFY(s.load());
        const int cardY = boxTop - int(SceneChoice::top(s.box) - s.view.root->y());
        s.view.root->setY(cardY);
        QCOMPARE(SceneChoice::top(s.box), boxTop);
        // The card cuts off whatever reaches beyond the box.
        s.view.root->setClip(true);
        const qreal boxBottom = SceneChoice::bottom(s.box);
        s.view.root->setHeight(boxBottom - cardY);
        s.view.window.resize(480, int(boxBottom) + roomBelow);
        QTRY_COMPARE(s.view.window.height(), int(boxBottom) + roomBelow);
        QVERIFY(s.act("click"));
        QVERIFY(s.waitOpen());
        const auto first = [&] { return SceneChoice::top(s.rows().first()); };
        const auto last = [&] { return SceneChoice::bottom(s.rows().last()); };
        if (where == QLatin1String("below")) {
            QTRY_COMPARE(first(), boxBottom);
        } else if (where == QLatin1String("above")) {
            QTRY_COMPARE(last(), SceneChoice::top(s.box));
        } else {
            // The list takes the window's height but for 6 pixels at each end, scrolls, and shows
            // the chosen scene.
            QQuickItem *list = itemsNamed(s.view.window.contentItem(), QStringLiteral("relay-scene-list")).value(0);
            QVERIFY(list);
            QTRY_COMPARE(SceneChoice::top(list), 6.0);
            QCOMPARE(SceneChoice::bottom(list), s.view.window.height() - 6.0);
            QVERIFY(list->property("contentHeight").toReal() > list->height());
            QVERIFY(SceneChoice::top(s.rows().at(1)) >= 6.0);
            QVERIFY(SceneChoice::bottom(s.rows().at(1)) <= s.view.window.height() - 6.0);
        }
        // Drawn over the card, which clips: the middle of the chosen scene's row, highlighted, shows.
        QQuickItem *row = s.rows().at(1);
        QCOMPARE(row->property("modelData").toString(), s.names.at(1));
        const QImage shown = s.view.window.grabWindow();
        const QPointF inRow = row->mapToScene(QPointF(row->width() / 2, 2));
        QCOMPARE(shown.pixelColor(inRow.toPoint()), QColor(0x1D, 0x28, 0x24));
        // The page moves the box: the list goes with it.
        if (where == QLatin1String("below")) {
            s.view.root->setY(cardY + 30);
            QTRY_COMPARE(first(), boxBottom + 30);
        }
    }

    // What a screen reader meets: a combo box named by the card, telling the shown scene, that
    // opens with its press action into a list of the scenes; the list is gone when closed.
    void sceneChoiceForScreenReaders()
    {
        SceneChoice s;
        QVERIFY(s.load());
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(s.box);
        QVERIFY(box);
        QCOMPARE(box->role(), QAccessible::ComboBox);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Scene"));
        QCOMPARE(box->text(QAccessible::Description), s.names.at(1));
        QVERIFY(box->state().focusable);
        QVERIFY(!box->state().focused);
        const auto listItems = [&] {
            QStringList out;
            const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
                if (iface->role() == QAccessible::ListItem && !iface->state().invisible)
                    out << iface->text(QAccessible::Name);
                for (int i = 0; i < iface->childCount(); ++i)
                    walk(iface->child(i));
            };
            walk(QAccessible::queryAccessibleInterface(&s.view.window));
            return out;
        };
        QCOMPARE(listItems(), QStringList{});

        QVERIFY(s.act("Tab"));
        QVERIFY(box->state().focused);
        QVERIFY(box->actionInterface());
        QVERIFY(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(s.waitOpen());
        QCOMPARE(listItems(), s.names);
        QVERIFY(s.act("Down"));
        QVERIFY(s.act("Return"));
        QCOMPARE(box->text(QAccessible::Description), s.names.at(2));
        QCOMPARE(listItems(), QStringList{});
    }

    // The list closes with the card: OBS went away while it was open.
    void sceneListClosesWhenTheCardHides()
    {
        SceneChoice s;
        QVERIFY(s.load());
        QVERIFY(s.act("click"));
        QVERIFY(s.waitOpen());
        s.card->setObsConnected(false);
        QVERIFY(!s.view.root->isVisible());
        QTRY_VERIFY(!s.open());
        QCOMPARE(s.card->selectedScene(), s.names.at(1));
    }

    // A new scene in OBS, seen when the card looks again: the list grows, the card's choice still shows, nothing is chosen.
    void sceneChoiceFollowsTheScenes()
    {
        SceneChoice s;
        QVERIFY(s.load());
        QSignalSpy changed(s.card, &RelayCard::changed);
        s.rig.obs.addScene(QStringLiteral("Outro"));
        s.card->recheck();
        QTRY_COMPARE_WITH_TIMEOUT(s.box->property("count").toInt(), 4, 20000);
        QCOMPARE(s.card->selectedScene(), s.names.at(1));
        QCOMPARE(s.box->property("currentText").toString(), s.names.at(1));
        QVERIFY(s.act("click"));
        QTRY_COMPARE(s.rows().size(), 4);
    }

    // With the scene choice shown, opened and closed, Qt's controls and their templates are not
    // loaded: they would stay mapped, and their types registered, for the life of the program.
    void sceneChoiceLoadsNoControls()
    {
        SceneChoice s;
        QVERIFY(s.load());
        const auto checkMaps = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            QVERIFY(maps.open(QIODevice::ReadOnly));
            const QByteArray mapped = maps.readAll();
            QVERIFY2(!mapped.contains("libQt6QuickTemplates2"), "Qt's control templates are loaded");
            QVERIFY2(!mapped.contains("libQt6QuickControls2"), "Qt's controls are loaded");
        };
        checkMaps();
        QVERIFY(s.act("click"));
        QVERIFY(s.waitOpen());
        checkMaps();
        QVERIFY(s.act("Escape"));
        QVERIFY(!s.open());
        checkMaps();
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
