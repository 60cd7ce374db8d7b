// The OBS connect flow alone, against the fake OBS server and a fake of the controller's side of
// the seam: what the restore, the form and an automatic attempt leave on screen, in the log and in
// the stored Session, the changed-password path included.

#include "controller/obsconnectflow.h"
#include "fakeclock.h"
#include "fakelinkseam.h"
#include "fakeobsserver.h"
#include "fakeobssettings.h"
#include "obs/obsclient.h"

#include <QTcpServer>
#include <QTest>

namespace {
const QString kRight = QStringLiteral("right-secret");
const QString kOld = QStringLiteral("old-secret");
const QString kChangedNotice = QStringLiteral(
    "OBS's WebSocket password has changed. Enter the new one from Tools > WebSocket Server Settings; your Kestrap "
    "account stays linked.");

// OBS listening with kRight, or a port where nothing listens; the flow and its seam over it.
struct FlowRig
{
    FakeObsServer server;
    FakeObsSettings settings;
    FakeClock clock;
    ObsClient client;
    std::unique_ptr<ObsConnector> connector;
    FakeLinkSeam link;
    std::unique_ptr<ObsConnectFlow> flow;

    explicit FlowRig(bool obsRuns = true)
    {
        server.setPassword(kRight);
        const bool listening = server.listen();
        Q_ASSERT(listening);
        int port = server.url().port();
        if (!obsRuns) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        connector = std::make_unique<ObsConnector>(
            client, &settings, QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), clock);
        flow = std::make_unique<ObsConnectFlow>(link, *connector);
    }

    void holdLink()
    {
        link.credentials = LinkCredentials{QStringLiteral("srv-1"), QStringLiteral("tok-1")};
        link.channelName = QStringLiteral("mychannel");
        link.code = QStringLiteral("123456");
    }

    bool run(QCoro::Task<> task) { return obsAwait(std::move(task)).ok(); }
};
} // namespace

class TestObsConnectFlow : public QObject
{
    Q_OBJECT

private slots:
    void restore_data();
    void restore();
    void form_data();
    void form();
    void passwordChangedWhileAway();
};

// A stored link at start-up: OBS up with the stored password, up with the one in its own settings
// (which is then saved), refusing both (the form asks, the link stays), or not running.
void TestObsConnectFlow::restore_data()
{
    QTest::addColumn<bool>("obsRuns");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<QString>>("inSettings");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("lastLog");
    QTest::addColumn<QString>("field"); // the password field afterwards
    QTest::addColumn<std::optional<QString>>("saved"); // the password saved with the link

    const std::optional<QString> none;
    QTest::newRow("stored accepted") << true << kRight << none << "connected"
                                     << "Restored link to #mychannel" << kRight << none;
    QTest::newRow("changed in OBS, its settings know")
        << true << kOld << std::optional(kRight) << "connected"
        << "Restored link to #mychannel" << kRight << std::optional(kRight);
    QTest::newRow("changed in OBS, nothing knows") << true << kOld << none << "obs"
                                                   << "Restoring previous session..." << QString() << none;
    QTest::newRow("OBS not running") << false << kRight << none << "connected"
                                     << "Waiting for OBS — open it and I'll connect automatically." << kRight << none;
}

void TestObsConnectFlow::restore()
{
    QFETCH(bool, obsRuns);
    QFETCH(QString, stored);
    QFETCH(std::optional<QString>, inSettings);
    QFETCH(QString, screen);
    QFETCH(QString, lastLog);
    QFETCH(QString, field);
    QFETCH(std::optional<QString>, saved);
    FlowRig rig(obsRuns);
    if (inSettings)
        rig.settings.settings = FakeObsSettings::with(*inSettings, rig.server.url().port());
    rig.holdLink();
    rig.link.password = stored;
    rig.link.log << QStringLiteral("Restoring previous session...");

    QVERIFY(rig.run(rig.flow->restore(stored)));
    QCOMPARE(rig.link.screen, screen);
    QCOMPARE(rig.link.log.last(), lastLog);
    QCOMPARE(rig.link.password, field);
    QVERIFY(rig.link.linked());
    const bool asked = screen == QLatin1String("obs");
    QCOMPARE(rig.link.notice, asked ? kChangedNotice : QString());
    QCOMPARE(rig.link.noticeForObsPassword, asked);
    QCOMPARE(rig.link.resumed, asked ? QStringList() : QStringList{QStringLiteral("mychannel")});
    QCOMPARE(rig.link.saves.size(), size_t(saved ? 1 : 0));
    if (saved) {
        QCOMPARE(rig.link.saves.front().shape, SessionKeeper::Shape::Linked);
        QCOMPARE(rig.link.saves.front().obsPassword, *saved);
        QCOMPARE(rig.link.saves.front().pairingCode, QStringLiteral("123456"));
    }
}

// The form's "Connect": where it leads with and without a link, what a failed save says, and the
// text for a port where nothing answers.
void TestObsConnectFlow::form_data()
{
    QTest::addColumn<bool>("obsRuns");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("lastLog");
    QTest::addColumn<int>("savedShape"); // -1: nothing saved

    const int linkedShape = int(SessionKeeper::Shape::Linked);
    const int unlinkedShape = int(SessionKeeper::Shape::Unlinked);
    QTest::newRow("nothing linked") << true << false << false << "pairing" << QString() << "Connected to OBS Studio"
                                    << unlinkedShape;
    QTest::newRow("link held") << true << true << false << "connected" << QString() << "Resumed link to #mychannel"
                               << linkedShape;
    QTest::newRow("save fails") << true << false << true << "pairing"
                                << "Could not save this setup: No space left on device (os error 28)"
                                << "error: Could not save this setup: No space left on device (os error 28)"
                                << unlinkedShape;
    QTest::newRow("nothing answers") << false << false << false << "obs"
                                     << "OBS Error: Could not connect on port %1"
                                     << "error: OBS Connection failed" << -1;
}

void TestObsConnectFlow::form()
{
    QFETCH(bool, obsRuns);
    QFETCH(bool, linked);
    QFETCH(bool, saveFails);
    QFETCH(QString, screen);
    QFETCH(QString, error);
    QFETCH(QString, lastLog);
    QFETCH(int, savedShape);
    FlowRig rig(obsRuns);
    if (linked)
        rig.holdLink();
    if (saveFails)
        rig.link.saveResult = Result<void>::failure(QStringLiteral("No space left on device (os error 28)"));
    rig.link.screen = QStringLiteral("obs");
    rig.link.password = kRight;

    QVERIFY(rig.run(rig.flow->connectFromForm()));
    QCOMPARE(rig.link.screen, screen);
    QCOMPARE(rig.link.error, error.contains(QLatin1String("%1")) ? error.arg(rig.connector->port()) : error);
    QCOMPARE(rig.link.log.last(), lastLog);
    QCOMPARE(rig.link.saves.size(), size_t(savedShape < 0 ? 0 : 1));
    if (savedShape >= 0) {
        QCOMPARE(int(rig.link.saves.front().shape), savedShape);
        QCOMPARE(rig.link.saves.front().obsPassword, kRight);
        QCOMPARE(rig.link.saves.front().pairingCode, linked ? QStringLiteral("123456") : QString());
    }
}

// OBS comes back with another password while "connected" waits for it: waiting cannot mend that,
// so the form asks for the new one and the link stays.
void TestObsConnectFlow::passwordChangedWhileAway()
{
    FlowRig rig;
    rig.holdLink();
    rig.link.screen = QStringLiteral("connected");
    rig.link.password = kOld;
    const auto connected = obsAwait(rig.flow->reconnect());
    QVERIFY(connected.ok());
    QVERIFY(!*connected.value);
    QVERIFY(!rig.link.reconnecting());
    QCOMPARE(rig.link.screen, QStringLiteral("obs"));
    QCOMPARE(rig.link.notice, kChangedNotice);
    QVERIFY(rig.link.noticeForObsPassword);
    QCOMPARE(rig.link.password, QString());
    QVERIFY(rig.link.linked());
    QCOMPARE(rig.link.saves.size(), size_t(0));

    // The new one typed in: the link resumes.
    rig.link.password = kRight;
    QVERIFY(rig.run(rig.flow->connectFromForm()));
    QCOMPARE(rig.link.screen, QStringLiteral("connected"));
    QCOMPARE(rig.link.notice, QString());
    QCOMPARE(rig.link.saves.size(), size_t(1));
    QCOMPARE(rig.link.saves.front().obsPassword, kRight);
}

QTEST_MAIN(TestObsConnectFlow)
#include "tst_obsconnectflow.moc"
