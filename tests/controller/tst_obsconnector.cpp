// Connecting OBS against the fake OBS server: the order in which passwords are tried when OBS
// refuses the saved one, the port OBS's own settings name, and what the password field and the
// error box are told after a read of those settings.

#include "controller/obsconnector.h"
#include "fakeclock.h"
#include "fakeobsserver.h"
#include "fakeobssettings.h"
#include "obs/obsclient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
const QString kRight = QStringLiteral("right-secret");
const QString kWrong = QStringLiteral("old-secret");
const QString kOther = QStringLiteral("other-secret");

// A loopback port where nothing listens.
int closedPort()
{
    // QTcpServer picks a free loopback port for port 0; the probe closes when it goes out of scope
    // at the return, so the port number it hands back has no listener behind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestObsConnector : public QObject
{
    Q_OBJECT

private slots:
    void fallBackOrder_data();
    void fallBackOrder();
    void refusedFoundPasswordIsNotOffered();
    void portFollowsObsSettings();
    void passwordToOffer_data();
    void passwordToOffer();
    void adviceOnServer_data();
    void adviceOnServer();
};

// Each row names the saved password, what OBS's own settings hold (nullopt: no settings found),
// and whether anything listens; the fake server always accepts only kRight. The identifies column
// counts Identify messages the server received, so 2 means the saved password was tried and then
// the one from the settings.
void TestObsConnector::fallBackOrder_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<std::optional<QString>>("inSettings"); // OBS's own settings' password
    QTest::addColumn<bool>("obsRuns");
    QTest::addColumn<int>("attempt");
    QTest::addColumn<std::optional<QString>>("found");
    QTest::addColumn<int>("identifies"); // attempts that reached OBS's Identify

    using A = ObsConnector::Attempt;
    const std::optional<QString> none;
    QTest::newRow("saved accepted") << kRight << std::optional(kOther) << true << int(A::Identified) << none << 1;
    // The saved kWrong is refused, the settings hold kRight, which differs from it, so a second
    // Identify is sent and accepted; foundPassword reports kRight so the caller can store it.
    QTest::newRow("settings hold the new one")
        << kWrong << std::optional(kRight) << true << int(A::Identified) << std::optional(kRight) << 2;
    // The settings repeat the password just refused, so it is not tried again: one Identify, still
    // Refused.
    QTest::newRow("settings hold the refused one")
        << kWrong << std::optional(kWrong) << true << int(A::Refused) << none << 1;
    QTest::newRow("no settings") << kWrong << none << true << int(A::Refused) << none << 1;
    // An empty password in the settings counts as nothing to try, like having no settings at all.
    QTest::newRow("settings without password")
        << kWrong << std::optional(QString()) << true << int(A::Refused) << none << 1;
    QTest::newRow("settings wrong too") << kWrong << std::optional(kOther) << true << int(A::Refused) << none << 2;
    // With nothing listening no Identify is ever reached, and the Attempt is Unreachable even
    // though the settings hold the right password.
    QTest::newRow("OBS not running") << kRight << std::optional(kRight) << false << int(A::Unreachable) << none << 0;
}

void TestObsConnector::fallBackOrder()
{
    QFETCH(QString, saved);
    QFETCH(std::optional<QString>, inSettings);
    QFETCH(bool, obsRuns);
    QFETCH(int, attempt);
    QFETCH(std::optional<QString>, found);
    QFETCH(int, identifies);

    FakeObsServer server;
    server.setPassword(kRight);
    QVERIFY(server.listen());
    // The same port goes into the connector's URL and into the fake settings, so when OBS is not
    // running the settings also point at the closed port.
    const int port = obsRuns ? server.url().port() : closedPort();
    FakeObsSettings settings;
    if (inSettings)
        settings.settings = FakeObsSettings::with(*inSettings, port);
    FakeClock clock;
    ObsClient client;
    ObsConnector connector(client, &settings, QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), clock);

    // obsAwait runs the coroutine to its end; ok() only says the task itself finished, and the
    // Attempt and any found password sit in value.
    const auto outcome = obsAwait(connector.attemptWithSaved(saved));
    QVERIFY(outcome.ok());
    QCOMPARE(int(outcome.value->attempt), attempt);
    QCOMPARE(outcome.value->foundPassword, found);
    QCOMPARE(server.identifyMessages().size(), identifies);
    // identified() must agree with the outcome: true for Identified and false for both Refused and
    // Unreachable.
    QCOMPARE(connector.identified(), attempt == int(ObsConnector::Attempt::Identified));
}

// Both a saved password and one from OBS's settings that OBS refused are never put in the form.
void TestObsConnector::refusedFoundPasswordIsNotOffered()
{
    FakeObsServer server;
    server.setPassword(kRight);
    QVERIFY(server.listen());
    FakeObsSettings settings;
    settings.settings = FakeObsSettings::with(kOther, server.url().port());
    FakeClock clock;
    ObsClient client;
    ObsConnector connector(client, &settings, server.url(), clock);

    // Before any attempt, an empty field that was not filled from the settings gets the settings'
    // password offered.
    QCOMPARE(connector.passwordToOffer(settings.settings, QString(), false), std::optional(kOther));
    // kWrong is refused and then kOther from the settings is tried and refused too, so the
    // connector now remembers kOther as refused.
    const auto outcome = obsAwait(connector.attemptWithSaved(kWrong));
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->attempt, ObsConnector::Attempt::Refused);
    QCOMPARE(connector.passwordToOffer(settings.settings, QString(), false), std::nullopt);
    // OBS's settings later hold yet another password: that one is offered.
    settings.settings = FakeObsSettings::with(kRight, server.url().port());
    // The memory holds the exact password that was refused, so a different value in the settings
    // is offered again.
    QCOMPARE(connector.passwordToOffer(settings.settings, QString(), false), std::optional(kRight));
}

void TestObsConnector::portFollowsObsSettings()
{
    FakeObsServer server;
    server.setPassword(kRight);
    QVERIFY(server.listen());
    FakeObsSettings settings;
    FakeClock clock;
    ObsClient client;
    // The configured port is a closed one, so an attempt there can only come back Unreachable
    // until the settings move the connector elsewhere.
    const int configured = closedPort();
    ObsConnector connector(client, &settings, QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(configured)), clock);
    // portChanged is counted to prove that a read finding nothing emits nothing and a read naming
    // a new port emits exactly once.
    QSignalSpy portChanged(&connector, &ObsConnector::portChanged);

    QCOMPARE(connector.port(), configured);
    QCOMPARE(connector.unreachableText(), QStringLiteral("OBS Error: Could not connect on port %1").arg(configured));
    connector.readSettings(); // none found: the configured port stays
    QCOMPARE(portChanged.size(), 0);

    // From here the settings name the fake server's real port, but attemptWithSaved alone does not
    // read them.
    settings.settings = FakeObsSettings::with(kRight, server.url().port());
    const auto outcome = obsAwait(connector.attemptWithSaved(kWrong));
    QVERIFY(outcome.ok());
    // The saved password went to the configured port and found nothing; the settings were not read.
    QCOMPARE(outcome.value->attempt, ObsConnector::Attempt::Unreachable);
    // This read moves the connector to the port the settings name, which is what lets the next
    // attempt reach the server.
    connector.readSettings();
    QCOMPARE(connector.port(), server.url().port());
    QCOMPARE(portChanged.size(), 1);
    const auto second = obsAwait(connector.attemptWithSaved(kRight));
    QVERIFY(second.ok());
    QCOMPARE(second.value->attempt, ObsConnector::Attempt::Identified);
}

// field is what the password box holds; fieldFound says whether that text was put there from OBS's
// settings earlier. The offer is nullopt when the box should be left alone.
void TestObsConnector::passwordToOffer_data()
{
    QTest::addColumn<std::optional<ObsWebSocketSettings>>("settings");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fieldFound");
    QTest::addColumn<std::optional<QString>>("offered");

    const auto withPassword = std::optional(FakeObsSettings::with(kRight));
    const std::optional<QString> none;
    QTest::newRow("empty field") << withPassword << QString() << false << std::optional(kRight);
    // Text that came from the settings earlier may be replaced by the settings' current password,
    // unlike text the user typed (next row).
    QTest::newRow("found earlier") << withPassword << kOther << true << std::optional(kRight);
    QTest::newRow("typed by the user") << withPassword << kOther << false << none;
    QTest::newRow("no settings") << std::optional<ObsWebSocketSettings>() << QString() << false << none;
    // Settings with an empty password mean OBS asks for none, so nothing is offered.
    QTest::newRow("no authentication") << std::optional(FakeObsSettings::with(QString())) << QString() << false << none;
}

void TestObsConnector::passwordToOffer()
{
    QFETCH(std::optional<ObsWebSocketSettings>, settings);
    QFETCH(QString, field);
    QFETCH(bool, fieldFound);
    QFETCH(std::optional<QString>, offered);
    FakeClock clock;
    ObsClient client;
    // No settings reader is passed: passwordToOffer is given the settings directly, so the nullptr
    // is never read here.
    ObsConnector connector(client, nullptr, QUrl(QStringLiteral("ws://127.0.0.1:4455")), clock);
    QCOMPARE(connector.passwordToOffer(settings, field, fieldFound), offered);
}

// advice is what the error box should become: nullopt leaves it as it is, an empty string clears
// it, and serverOffAdvice() puts the advice in. The advice only replaces an empty box, the
// unreachable-port text or itself, never another flow's text, and it is cleared once the server is
// on again or the settings are gone.
void TestObsConnector::adviceOnServer_data()
{
    QTest::addColumn<std::optional<ObsWebSocketSettings>>("settings");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<std::optional<QString>>("advice");

    const QString off = ObsConnector::serverOffAdvice();
    const QString unreachable = QStringLiteral("OBS Error: Could not connect on port 4455");
    const QString other = QStringLiteral("Could not save this setup: disk full");
    // The third argument of with() is what the rows below treat as the server's on/off switch in
    // OBS's settings.
    const auto serverOff = std::optional(FakeObsSettings::with(kRight, 4455, false));
    const auto serverOn = std::optional(FakeObsSettings::with(kRight, 4455, true));
    const std::optional<ObsWebSocketSettings> noSettings;
    const std::optional<QString> unchanged;
    QTest::newRow("off, empty box") << serverOff << QString() << std::optional(off);
    QTest::newRow("off, port did not answer") << serverOff << unreachable << std::optional(off);
    QTest::newRow("off, another flow's text") << serverOff << other << unchanged;
    QTest::newRow("off, already advised") << serverOff << off << std::optional(off);
    QTest::newRow("on again") << serverOn << off << std::optional(QString());
    QTest::newRow("on, port did not answer") << serverOn << unreachable << unchanged;
    QTest::newRow("settings gone") << noSettings << off << std::optional(QString());
    QTest::newRow("no settings, empty box") << noSettings << QString() << unchanged;
}

void TestObsConnector::adviceOnServer()
{
    QFETCH(std::optional<ObsWebSocketSettings>, settings);
    QFETCH(QString, errorText);
    QFETCH(std::optional<QString>, advice);
    FakeClock clock;
    ObsClient client;
    ObsConnector connector(client, nullptr, QUrl(QStringLiteral("ws://127.0.0.1:4455")), clock);
    QCOMPARE(connector.adviceOnServer(settings, errorText), advice);
}

QTEST_GUILESS_MAIN(TestObsConnector)
#include "tst_obsconnector.moc"
