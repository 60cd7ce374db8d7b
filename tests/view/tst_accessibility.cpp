// The window as a screen reader meets it: the accessibility tree Qt builds from the real page (the
// one its AT-SPI bridge serves on Linux), and the events it hands to that bridge. Log entries, the
// error box and relay-card status changes must be told to the screen reader as they happen, as an
// object that appears: a line merely added to the page is drawn but never read out.

#include "viewrig.h"
#include "controller/updater.h"
#include "fakeupdateservice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTranslator>
#include <QtQuickTest/quicktest.h>

#include <functional>

namespace {

// What the platform's bridge was told: the event and the object it is about, as the object was at
// that moment (a screen reader asks for the role and name when the event arrives).
struct Heard
{
    QAccessible::Event event;
    QAccessible::Role role;
    QString name;
};
QList<Heard> heard;

void record(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    heard.append({event->type(), iface ? iface->role() : QAccessible::NoRole,
        iface ? iface->text(QAccessible::Name) : QString()});
}

// The names of the objects of that role that appeared (a screen reader speaks an alert or a
// notification when it appears), in order.
QStringList appeared(QAccessible::Role role)
{
    QStringList out;
    for (const Heard &h : std::as_const(heard))
        if (h.event == QAccessible::ObjectShow && h.role == role)
            out << h.name;
    return out;
}

// Every object of the window's accessibility tree that is not invisible, depth first.
QList<QAccessibleInterface *> tree(QQuickWindow *window)
{
    QList<QAccessibleInterface *> out;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || depth > 64 || iface->state().invisible)
            return;
        out << iface;
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return out;
}

QStringList namesOf(QQuickWindow *window, QAccessible::Role role)
{
    QStringList out;
    for (QAccessibleInterface *iface : tree(window))
        if (iface->role() == role)
            out << iface->text(QAccessible::Name);
    return out;
}

QAccessibleInterface *find(QQuickWindow *window, QAccessible::Role role, const QString &name)
{
    for (QAccessibleInterface *iface : tree(window))
        if (iface->role() == role && iface->text(QAccessible::Name) == name)
            return iface;
    return nullptr;
}

// Marks every text that goes through the translation, as a translation would change it.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("kestrap.test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_accessibility"));
        Q_INIT_RESOURCE(icons);
        loadViewFonts();
        // A desktop session starts the accessibility bus at login; here the first call for its
        // address starts it, and Qt's bridge, which watches for it, turns accessibility on. Only
        // then does Qt tell anyone about changes.
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000));
        // The events then go to our recorder instead of the bridge.
        QAccessible::installUpdateHandler(record);
    }
    void init() { heard.clear(); }

    void passwordField();
    void updateTitleReadAsOneText();
    void announced_data();
    void announced();
    void namesOnlyHeardAreTranslated();
};

// The OBS password field is found by its label and says it is a password field; typing into it
// leaves its name alone.
void TestAccessibility::passwordField()
{
    ViewRig rig;
    rig.load();
    QVERIFY(rig.window);
    rig.start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.screenName(), QStringLiteral("obs"), 20000);
    rig.activate();

    QAccessibleInterface *field = find(rig.window, QAccessible::EditableText, QStringLiteral("OBS password"));
    QVERIFY(field);
    QVERIFY(field->state().passwordEdit);
    QVERIFY(field->state().editable);

    QTRY_VERIFY(rig.item("obs-password")->hasActiveFocus());
    rig.type(QStringLiteral("hunter2"));
    QCOMPARE(rig.c->obsPassword(), QStringLiteral("hunter2"));
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("OBS password"));
    QVERIFY(field->state().passwordEdit);
}

// "Update available: v0.6.0" is one object of the tree with the version in it, also when the
// title is translated, and the banner starts with it.
void TestAccessibility::updateTitleReadAsOneText()
{
    ViewRig rig;
    FakeUpdateService service;
    service.checks = {FakeUpdateService::release(QStringLiteral("0.6.0"))};
    Updater updater(service, rig.clock);
    rig.updater = &updater;
    rig.load();
    QVERIFY(rig.window);
    QVERIFY(rig.restoreConnected());
    updater.checkForUpdate(false);
    QTRY_VERIFY(rig.shows("update-banner"));

    const QString title = QStringLiteral("Update available: v0.6.0");
    QVERIFY(find(rig.window, QAccessible::StaticText, title));
    for (QAccessibleInterface *iface : tree(rig.window)) {
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(name == title || !name.contains(QStringLiteral("0.6.0")) || name.startsWith(title + QLatin1Char('.')),
            qPrintable(name));
    }
    QVERIFY(namesOf(rig.window, QAccessible::AlertMessage).first().startsWith(title + QLatin1Char('.')));

    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    const auto removeMarking = qScopeGuard([&] { QCoreApplication::removeTranslator(&marking); });
    rig.engine->retranslate();
    const QString shown = ViewRig::text(rig.item("update-title"));
    QVERIFY(shown.contains(QStringLiteral("0.6.0")));
    QVERIFY(find(rig.window, QAccessible::StaticText, shown));
}

// Each change a screen reader user must hear makes an object appear whose name is the new text:
// a notification for log entries and the relay card's status, an alert for the error box.
void TestAccessibility::announced_data()
{
    using Cause = std::function<void(ViewRig &)>;
    QTest::addColumn<int>("route"); // 0: the OBS screen, 1: connected
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("said");

    // Two entries in a row: each is said, not only the last.
    QTest::newRow("log entries") << 1 << Cause([](ViewRig &rig) {
        rig.c->addLogEntry(QStringLiteral("Scene switch requested: <b>Gameplay</b>"), Activity::Kind::Incoming);
        rig.c->addLogEntry(QStringLiteral("Scene changed to Gameplay"), Activity::Kind::Success);
    }) << int(QAccessible::Notification)
                                 << QStringList{"Scene switch requested: <b>Gameplay</b>", "Scene changed to Gameplay"};
    // The log holds ten entries; the eleventh drops the oldest and is still said.
    QTest::newRow("log entry on a full log") << 1 << Cause([](ViewRig &rig) {
        for (int i = 0; i < ActivityLog::Capacity; ++i)
            rig.c->addLogEntry(QStringLiteral("filler"));
        heard.clear();
        rig.c->addLogEntry(QStringLiteral("OBS disconnected"), Activity::Kind::Error);
    }) << int(QAccessible::Notification) << QStringList{"OBS disconnected"};
    // OBS refuses the password sent from the form.
    QTest::newRow("error box appears") << 0 << Cause([](ViewRig &rig) {
        rig.c->setObsPassword(QStringLiteral("wrong"));
        rig.click(rig.button(QStringLiteral("Connect OBS")));
    }) << int(QAccessible::AlertMessage)
                                       << QStringList{"OBS Error: Authentication failed."};
    QTest::newRow("relay card status") << 1 << Cause([](ViewRig &rig) {
        // The card refreshes on an OBS input event and now fails to load the relay.
        rig.cloud.setAnswer(FakeCloudServer::RelaySource, CloudAnswer::withStatus(500));
        rig.obs.emitEvent(QStringLiteral("InputCreated"),
            QJsonObject{{"inputName", "Camera"}, {"inputKind", "v4l2_input"}, {"inputSettings", QJsonObject{}}});
    }) << int(QAccessible::Notification)
                                       << QStringList{"Couldn't load your relay right now."};
}

void TestAccessibility::announced()
{
    QFETCH(int, route);
    QFETCH(std::function<void(ViewRig &)>, cause);
    QFETCH(int, role);
    QFETCH(QStringList, said);

    ViewRig rig;
    rig.load();
    QVERIFY(rig.window);
    if (route == 0) {
        rig.start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.screenName(), QStringLiteral("obs"), 20000);
    } else {
        QVERIFY(rig.restoreConnected());
        // The relay card has had its say about the relay as it was.
        QTRY_VERIFY_WITH_TIMEOUT(rig.c->relayCard() && rig.c->relayCard()->shown()
                && rig.c->relayCard()->state() != RelayCard::State::Loading && !rig.c->relayCard()->running(),
            20000);
    }
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    heard.clear();

    cause(rig);
    const auto r = QAccessible::Role(role);
    QTRY_COMPARE_WITH_TIMEOUT(appeared(r).mid(appeared(r).size() - said.size()), said, 20000);
    // Also there for a screen reader that looks later: the newest text, as an object of that role.
    QVERIFY(find(rig.window, r, said.last()));
}

// Names that are heard but never drawn (the logo, the wizard dots, the log box, the relay card,
// the scene box, the status cards) change with the translation as the drawn texts do.
void TestAccessibility::namesOnlyHeardAreTranslated()
{
    ViewRig rig;
    rig.load();
    QVERIFY(rig.window);
    QVERIFY(rig.restoreConnected());
    QTRY_VERIFY_WITH_TIMEOUT(rig.c->relayCard() && rig.c->relayCard()->shown(), 20000);

    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    const auto removeMarking = qScopeGuard([&] { QCoreApplication::removeTranslator(&marking); });
    rig.engine->retranslate();

    struct Case
    {
        QAccessible::Role role;
        QString name;
    };
    const QList<Case> cases{{QAccessible::Graphic, "[Kestrap]"}, {QAccessible::ProgressBar, "[Setup progress]"},
        {QAccessible::List, "[Activity log]"}, {QAccessible::Grouping, "[Relay in OBS]"}};
    for (const Case &c : cases)
        QVERIFY2(namesOf(rig.window, c.role).contains(c.name), qPrintable(namesOf(rig.window, c.role).join('|')));
    // The status cards, read together and each alone, in the translation's own order.
    const QStringList statusNames{ViewRig::accessibleName(rig.item("status")),
        ViewRig::accessibleName(rig.item("status-card-obs")), ViewRig::accessibleName(rig.item("status-card-chat"))};
    QCOMPARE(statusNames,
        (QStringList{"[[OBS Studio]: [Authenticated], [Chat profile]: Twitch · #mychannel]",
            "[[OBS Studio]: [Authenticated]]", "[[Chat profile]: Twitch · #mychannel]"}));
    for (const QString &name : namesOf(rig.window, QAccessible::ComboBox))
        QCOMPARE(name, QStringLiteral("[Scene]"));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
