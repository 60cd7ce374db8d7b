// The page over AT-SPI, the D-Bus protocol Linux screen readers speak: the real page on an X
// display with Qt's AT-SPI bridge on, and a listener on the accessibility bus that asks the
// registry for events as a screen reader does and reads the tree through the bus. Run inside a
// private session bus (dbus-run-session), which starts the accessibility bus and its registry on
// demand, under Xvfb.

#include "viewrig.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QtQuickTest/quicktest.h>

namespace {

constexpr auto A11yBusName = "screen-reader";
const QString Registry = QStringLiteral("org.a11y.atspi.Registry");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString AccessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
// AtspiRole (at-spi2-core's atspi-constants.h): ATSPI_ROLE_NOTIFICATION, ATSPI_ROLE_PASSWORD_TEXT.
constexpr uint AtspiRoleNotification = 101;
constexpr uint AtspiRolePasswordText = 40;

struct Ref
{
    QString service;
    QString path;
};

// One event as it came over the bus: e.g. StateChanged "showing" 1, PropertyChange
// "accessible-name" with the new name.
struct BusEvent
{
    QString sender;
    QString path;
    QString member;
    QString kind;
    int detail = 0;
    QString data;
};

} // namespace

class Listener : public QObject
{
    Q_OBJECT
public:
    QDBusConnection bus{QString()};
    QList<BusEvent> events;

    ~Listener() override { QDBusConnection::disconnectFromBus(QLatin1String(A11yBusName)); }

    // Joins the accessibility bus and asks the registry for the events a screen reader presents
    // changes from; an application sends only what someone asked for.
    bool open()
    {
        const QDBusReply<QString> address =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (!address.isValid()) {
            qWarning() << "no accessibility bus:" << address.error();
            return false;
        }
        bus = QDBusConnection::connectToBus(address.value(), QLatin1String(A11yBusName));
        if (!bus.isConnected())
            return false;
        for (const char *member : {"StateChanged", "PropertyChange", "ChildrenChanged"}) {
            if (!bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QLatin1String(member),
                    this, SLOT(heard(QDBusMessage))))
                return false;
        }
        for (const char *event :
            {"object:state-changed:showing", "object:property-change:accessible-name", "object:children-changed"}) {
            QDBusMessage m = QDBusMessage::createMethodCall(
                Registry, QStringLiteral("/org/a11y/atspi/registry"), Registry, QStringLiteral("RegisterEvent"));
            m << QString::fromLatin1(event) << QStringList() << QString();
            const QDBusMessage reply = bus.call(m);
            if (reply.type() != QDBusMessage::ReplyMessage) {
                qWarning() << "registering" << event << reply.errorMessage();
                return false;
            }
        }
        return true;
    }

    // A call into this same process's bridge is answered by its event loop, so it is never made
    // blocking; the wait is bounded and fails the caller.
    QDBusMessage call(const Ref &to, const QString &iface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(to.service, to.path, iface, method);
        m.setArguments(args);
        QDBusPendingCall pending = bus.asyncCall(m, 20000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 25000))
            return {};
        return pending.reply();
    }

    QList<Ref> children(const Ref &of)
    {
        QList<Ref> out;
        const QDBusMessage reply = call(of, AccessibleIface, QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            Ref r;
            arg.beginStructure();
            QDBusObjectPath path;
            arg >> r.service >> path;
            arg.endStructure();
            r.path = path.path();
            out << r;
        }
        arg.endArray();
        return out;
    }

    QString name(const Ref &of)
    {
        const QDBusMessage reply = call(of, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {AccessibleIface, QStringLiteral("Name")});
        return reply.arguments().isEmpty() ? QString()
                                           : reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

    uint role(const Ref &of)
    {
        const QDBusMessage reply = call(of, AccessibleIface, QStringLiteral("GetRole"));
        return reply.arguments().isEmpty() ? 0 : reply.arguments().first().toUInt();
    }

    QString roleName(const Ref &of)
    {
        const QDBusMessage reply = call(of, AccessibleIface, QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }

    // The first object below `from` with that name, depth first; none when there is none.
    std::optional<Ref> findNamed(const Ref &from, const QString &wanted, int depth = 0)
    {
        if (depth > 64)
            return std::nullopt;
        for (const Ref &child : children(from)) {
            if (name(child) == wanted)
                return child;
            if (auto found = findNamed(child, wanted, depth + 1))
                return found;
        }
        return std::nullopt;
    }

private slots:
    void heard(const QDBusMessage &message)
    {
        const QVariantList args = message.arguments();
        BusEvent e{
            message.service(), message.path(), message.member(), args.value(0).toString(), args.value(1).toInt(), {}};
        const QVariant data = args.value(3);
        e.data = data.canConvert<QDBusVariant>() ? data.value<QDBusVariant>().variant().toString() : data.toString();
        events << e;
    }
};

class TestAtSpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationDomain(QStringLiteral("kestrap.test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_atspi"));
        Q_INIT_RESOURCE(icons);
        loadViewFonts();
    }
    void logEntrySaidAndPasswordFieldOverTheBus();
};

// A new log entry reaches the screen reader unasked: an object with the notification role
// appears, named with the entry's text. And the OBS password field says over the bus that it is
// a password field.
void TestAtSpi::logEntrySaidAndPasswordFieldOverTheBus()
{
    Listener reader;
    QVERIFY(reader.open());

    ViewRig rig;
    rig.load();
    QVERIFY(rig.window);
    QVERIFY(rig.restoreConnected());

    // The program shows up on the desktop the registry serves, as a screen reader finds it.
    Ref app;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<Ref> apps = reader.children({Registry, RootPath});
            if (!apps.isEmpty())
                app = apps.first();
            return !apps.isEmpty();
        },
        20000));
    // Answered by the program itself after the registry's news of our listener, which it received
    // first: from here on, it sends the events asked for.
    QVERIFY(!reader.children(app).isEmpty());

    const QString entry = QStringLiteral("Scene switch requested: Gameplay");
    reader.events.clear();
    rig.c->addLogEntry(entry, Activity::Kind::Incoming);

    // The event itself, from the program: an object appears, or is renamed, and it reads the entry.
    std::optional<Ref> said;
    qsizetype seen = 0;
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (; seen < reader.events.size(); ++seen) {
                const BusEvent &e = reader.events.at(seen);
                if (e.sender != app.service)
                    continue;
                const bool appears =
                    e.member == QLatin1String("StateChanged") && e.kind == QLatin1String("showing") && e.detail == 1;
                const bool renamed = e.member == QLatin1String("PropertyChange")
                    && e.kind == QLatin1String("accessible-name") && e.data == entry;
                if ((appears || renamed) && reader.name({e.sender, e.path}) == entry) {
                    said = Ref{e.sender, e.path};
                    if (appears)
                        return true;
                }
            }
            return false;
        },
        20000);
    QVERIFY2(arrived, qPrintable(QStringLiteral("%1 events heard").arg(reader.events.size())));
    QCOMPARE(reader.role(*said), AtspiRoleNotification);

    rig.c->disconnectAll();
    QTRY_COMPARE_WITH_TIMEOUT(rig.screenName(), QStringLiteral("obs"), 20000);
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    const std::optional<Ref> field = reader.findNamed(app, QStringLiteral("OBS password"));
    QVERIFY(field);
    // The role by its number, which is what a screen reader's library (libatspi) names roles from;
    // Qt's own role name for it stays "text".
    QCOMPARE(reader.role(*field), AtspiRolePasswordText);
}

QTEST_MAIN(TestAtSpi)
#include "tst_atspi.moc"
