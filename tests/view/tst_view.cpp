// The main window as the user sees it: the real page on the real front end, driven through the
// fake OBS and cloud servers. Items are found by the stylesheet class of their role (objectName);
// the checks read texts, visibility and colours and click and type as a user would.

#include "viewrig.h"
#include "view/hideshortcut.h"

#include <QClipboard>
#include <QtQuickTest/quicktest.h>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using Cloud = FakeCloudServer;

namespace {

enum class Route { Loading, Obs, Pairing, ConnectedReady, ConnectedWaiting };

// Loads the page and brings the real controller to a screen the way a user gets there.
bool reach(ViewRig &rig, Route route)
{
    if (route == Route::ConnectedWaiting)
        rig.obsDown();
    rig.load();
    if (!rig.window)
        return false;
    switch (route) {
    case Route::Loading:
        return rig.screenName() == QLatin1String("loading");
    case Route::Obs:
        rig.start();
        return QTest::qWaitFor([&] { return rig.screenName() == QLatin1String("obs"); }, 20000);
    case Route::Pairing:
        return rig.pairingWithObs();
    case Route::ConnectedReady:
        return rig.restoreConnected();
    case Route::ConnectedWaiting:
        rig.storeSession(LinkRig::linkedSession());
        rig.start();
        if (QTest::qWaitFor([&] { return rig.screenName() == QLatin1String("connected"); }, 20000))
            return true;
        qWarning() << "stuck on" << rig.screenName() << rig.logTexts();
        return false;
    }
    return false;
}

const QColor themeColour(const char *hex)
{
    return QColor(QString::fromLatin1(hex));
}

} // namespace

Q_DECLARE_METATYPE(Route)

class TestView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void screens_data();
    void screens();
    void errorBoxOnEveryScreen_data();
    void errorBoxOnEveryScreen();
    void obsFormFailureAndEnter();
    void setupStepsKeptAcrossScreens();
    void setupCodeForm();
    void chatSettingsButton();
    void signInWaiting();
    void signInWithoutBrowser();
    void noticeBelongsToItsForm();
    void changedObsPassword();
    void connectedWaitingAndRetry();
    void chatCard_data();
    void chatCard();
    void activityLog();
    void autoScroll();
    void setupCodeAskedFor();
    void obsSettingsOnTheForm();
    void narrowLayout_data();
    void narrowLayout();
    void buttonLabelsOnOneLine_data();
    void buttonLabelsOnOneLine();
    void hideShortcut();
    void keyboardAndNames();
    void selectAndCopy_data();
    void selectAndCopy();
};

void TestView::initTestCase()
{
    Q_INIT_RESOURCE(icons);
    loadViewFonts();
}

void TestView::screens_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("dots");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("version");

    QTest::newRow("loading") << Route::Loading << "000"
                             << "Restoring session..."
                             << "Reconnecting to OBS and your command channel." << QStringList{} << QString();
    QTest::newRow("obs") << Route::Obs << "100"
                         << "Connect OBS Studio"
                         << "Let Kestrap Link switch scenes and recover your stream from this computer."
                         << QStringList{"Connect OBS", "Show setup steps"} << "v0.5.0";
    QTest::newRow("pairing") << Route::Pairing << "110"
                             << "Connect your account"
                             << "Sign in with your Kestrap account to let this computer respond to your stream "
                                "controls. Your browser opens for approval."
                             << QStringList{"Sign in with Kestrap", "Use a setup code instead"} << "v0.5.0";
    QTest::newRow("connected ready")
        << Route::ConnectedReady << "111"
        << "Ready for your stream"
        << "Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window."
        << QStringList{"Switch chat/profile", "Forget setup", "Disconnect OBS + chat", "Auto-scroll: On"} << "v0.5.0";
    QTest::newRow("connected waiting")
        << Route::ConnectedWaiting << "111"
        << "Waiting for OBS"
        << "Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed."
        << QStringList{"Switch chat/profile", "Forget setup", "Retry now", "Disconnect OBS + chat", "Auto-scroll: On"}
        << "v0.5.0";
}

void TestView::screens()
{
    QFETCH(Route, route);
    QFETCH(QString, dots);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QStringList, buttons);
    QFETCH(QString, version);

    ViewRig rig;
    QVERIFY(reach(rig, route));

    QCOMPARE(rig.texts("title"), QStringList{"Kestrap Link"});
    QCOMPARE(rig.dots(), dots);
    // The version label is left out while the version is unknown.
    QCOMPARE(rig.texts("version-label"), version.isEmpty() ? QStringList{} : QStringList{version});
    QCOMPARE(rig.texts("panel-title"), QStringList{title});
    QCOMPARE(rig.texts("panel-desc"), QStringList{description});
    QStringList shown = rig.buttonLabels();
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
    QVERIFY(!rig.shows("error-box"));
    QVERIFY(!rig.shows("signin-help-btn"));
    // No update service yet: neither the banner nor a "Check for updates" that would do nothing.
    QVERIFY(!rig.shows("update-banner"));
    QVERIFY(!rig.shows("update-check-link"));

    // The screen's own parts.
    const bool connected = route == Route::ConnectedReady || route == Route::ConnectedWaiting;
    QCOMPARE(rig.shows("terminal-logs"), connected);
    QCOMPARE(rig.shows("status-card-obs"), connected);
    QCOMPARE(rig.shows("profile-box"), connected);
    QCOMPARE(rig.shows("obs-wait-box"), route == Route::ConnectedWaiting);
    QCOMPARE(rig.shows("obs-password"), route == Route::Obs);
    QCOMPARE(rig.shows("guide-content"), false);
    QCOMPARE(rig.shows("setup-code-form"), false);
    QCOMPARE(rig.shows("notice-box"), false);
    if (route == Route::Obs)
        QCOMPARE(
            rig.item("obs-password")->property("placeholderText").toString(), QStringLiteral("Leave blank if none"));
    if (connected) {
        QCOMPARE(rig.texts("status-title"), (QStringList{"OBS Studio", "Chat profile"}));
        const bool ready = route == Route::ConnectedReady;
        QCOMPARE(
            rig.texts("status-sub"), (QStringList{ready ? "Authenticated" : "Not connected", "Twitch · #mychannel"}));
        const auto statusDots = rig.item("status-grid")->findChildren<QQuickItem *>("status-dot");
        QCOMPARE(statusDots.size(), 2);
        QCOMPARE(statusDots[0]->property("live").toBool(), ready);
        QCOMPARE(statusDots[1]->property("live").toBool(), true);
        QCOMPARE(ViewRig::colour(rig.item("panel-title")), ready ? themeColour("#5CB88A") : themeColour("#F5F0E8"));
        QCOMPARE(ViewRig::text(rig.item("profile-box")->findChildren<QQuickItem *>("profile-title").value(0)),
            QStringLiteral("Controlling #mychannel on Twitch"));
        QCOMPARE(ViewRig::text(rig.item("profile-box")->findChildren<QQuickItem *>("profile-sub").value(0)),
            QStringLiteral(
                "Streaming from another Twitch profile? Switch chat/profile and enter that profile's setup code."));
        QCOMPARE(rig.texts("logs-label"), QStringList{"Activity log"});
    }

    // The panel stays and faded in once: after a screen change it is fully shown at once.
    QQuickItem *panel = rig.item("panel");
    QVERIFY(panel);
    QTRY_COMPARE(panel->opacity(), 1.0);
    if (route == Route::Obs) {
        rig.c->setObsPassword(QStringLiteral("obs-secret"));
        rig.c->connectObs();
        QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
        QCOMPARE(rig.item("panel"), panel);
        QCOMPARE(panel->opacity(), 1.0);
        QCOMPARE(rig.texts("panel-title"), QStringList{"Connect your account"});
    }
}

void TestView::errorBoxOnEveryScreen_data()
{
    QTest::addColumn<Route>("route");
    QTest::newRow("loading") << Route::Loading;
    QTest::newRow("obs") << Route::Obs;
    QTest::newRow("pairing") << Route::Pairing;
    QTest::newRow("connected") << Route::ConnectedReady;
}

void TestView::errorBoxOnEveryScreen()
{
    QFETCH(Route, route);
    ViewRig rig;
    QVERIFY(reach(rig, route));
    QVERIFY(!rig.shows("error-box"));

    // A text from outside is shown as typed, never read as markup.
    const QString error = QStringLiteral("<b>Service</b> said &amp; <i>no</i>");
    rig.c->setErrorText(error);
    QQuickItem *box = rig.item("error-box");
    QVERIFY(box);
    QQuickItem *label = rig.item("error-box-text");
    QVERIFY(label);
    QCOMPARE(ViewRig::text(label), error);
    QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(ViewRig::colour(label), themeColour("#E05252"));
    QVERIFY(!rig.shows("signin-help-btn"));

    rig.c->setErrorText(QString());
    QVERIFY(!rig.shows("error-box"));
}

void TestView::obsFormFailureAndEnter()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Obs));
    rig.activate();

    // A wrong password, sent with Enter: OBS's close reason in the error box, screen unchanged.
    QQuickItem *field = rig.item("obs-password");
    QVERIFY(field);
    QCOMPARE(field->property("echoMode").toInt(), 2); // TextInput.Password
    field->forceActiveFocus();
    rig.type(QStringLiteral("wrong"));
    QCOMPARE(rig.c->obsPassword(), QStringLiteral("wrong"));
    QTest::keyClick(rig.window, Qt::Key_Return);
    QTRY_COMPARE(rig.texts("error-box-text"), QStringList{"OBS Error: Authentication failed."});
    QCOMPARE(rig.screenName(), QStringLiteral("obs"));

    // The right one, sent with the button, moves on and clears the error.
    field->setProperty("text", QString());
    field->forceActiveFocus();
    rig.type(QStringLiteral("obs-secret"));
    rig.click(rig.button(QStringLiteral("Connect OBS")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    QVERIFY(!rig.shows("error-box"));
    QCOMPARE(rig.dots(), QStringLiteral("110"));
}

void TestView::setupStepsKeptAcrossScreens()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Obs));
    rig.click(rig.button(QStringLiteral("Show setup steps")));
    QVERIFY(rig.shows("guide-content"));
    QVERIFY(rig.button(QStringLiteral("Hide setup steps")));
    QCOMPARE(rig.texts("guide-step"),
        (QStringList{"Open OBS Studio on this PC", "Click <b>Tools</b> &gt; <b>WebSocket Server Settings</b>",
            "Check <b>\"Enable WebSocket server\"</b>", "Ensure the Server Port is ",
            "If <b>\"Enable Authentication\"</b> is checked, paste the password below."}));
    QCOMPARE(rig.all("guide-code").size(), 1);
    // The port the program connects to (the shipped one is 4455).
    QCOMPARE(ViewRig::accessibleName(rig.all("guide-step").at(3)),
        QStringLiteral("Ensure the Server Port is %1").arg(rig.config.obsUrl.port()));

    // To "pairing" and back to "obs" (a sign-in that finds OBS gone): the steps are still open.
    rig.c->setObsPassword(QStringLiteral("obs-secret"));
    rig.c->connectObs();
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    QVERIFY(!rig.shows("guide-content"));
    rig.obs.closeAll(1001, QStringLiteral("OBS is shutting down"));
    QTRY_VERIFY(!rig.c->obsConnected());
    rig.click(rig.button(QStringLiteral("Sign in with Kestrap")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("obs"));
    QCOMPARE(rig.texts("error-box-text"), QStringList{"OBS is not connected. Connect OBS first, then sign in."});
    QVERIFY(rig.shows("guide-content"));
    rig.click(rig.button(QStringLiteral("Hide setup steps")));
    QVERIFY(!rig.shows("guide-content"));
    QVERIFY(rig.button(QStringLiteral("Show setup steps")));
}

void TestView::setupCodeForm()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Pairing));
    rig.activate();
    QVERIFY(!rig.shows("setup-code-form"));
    rig.click(rig.button(QStringLiteral("Use a setup code instead")));
    QVERIFY(rig.shows("setup-code-form"));
    QVERIFY(rig.button(QStringLiteral("Hide setup code option")));
    QCOMPARE(rig.texts("input-label"), QStringList{"Setup code"});

    QQuickItem *field = rig.item("setup-code");
    QVERIFY(field);
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("e.g. 192847"));
    QCOMPARE(ViewRig::accessibleName(field), QStringLiteral("Setup code"));
    QQuickItem *finish = rig.button(QStringLiteral("Finish setup"));
    QVERIFY(finish);

    // Empty: nothing is sent, the error box says what is missing and the field takes the focus,
    // from the button as from Enter. The first request the service sees below must be the one
    // with the code.
    QVERIFY(finish->isEnabled());
    field->forceActiveFocus();
    QTest::keyClick(rig.window, Qt::Key_Return);
    QCOMPARE(rig.texts("error-box-text"), QStringList{"Please enter a pairing code"});
    rig.c->setErrorText(QString());
    rig.click(finish);
    QCOMPARE(rig.texts("error-box-text"), QStringList{"Please enter a pairing code"});
    QCOMPARE(rig.cloud.count(Cloud::Init), 0);
    QVERIFY(field->hasActiveFocus());

    // At most six characters reach the field and the controller.
    rig.type(QStringLiteral("12345678"));
    QCOMPARE(ViewRig::text(field), QStringLiteral("123456"));
    QCOMPARE(rig.c->setupCode(), QStringLiteral("123456"));
    QVERIFY(finish->isEnabled());

    // Spaces, typed or pasted, are no part of the code and do not count against the six.
    field->setProperty("text", QString());
    rig.type(QStringLiteral(" 123 45"));
    QCOMPARE(ViewRig::text(field), QStringLiteral("12345"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" 6 "));
    QTest::keyClick(rig.window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ViewRig::text(field), QStringLiteral("123456"));
    QCOMPARE(rig.c->setupCode(), QStringLiteral("123456"));

    rig.cloud.queueAnswer(
        Cloud::Init, CloudAnswer::json({{"serverId", "srv-1"}, {"linkToken", "tok-1"}, {"channel", "mychannel"}}));
    QTest::keyClick(rig.window, Qt::Key_Return);
    QTRY_COMPARE(rig.screenName(), QStringLiteral("connected"));
    QCOMPARE(rig.cloud.count(Cloud::Init), 1);
    QCOMPARE(rig.cloud.requests(Cloud::Init).first().query, QStringLiteral("code=123456"));
    QCOMPARE(rig.dots(), QStringLiteral("111"));

    // "Switch chat/profile" brings back "pairing" with its notice; the form is still open.
    rig.click(rig.button(QStringLiteral("Switch chat/profile")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    QCOMPARE(rig.texts("notice-box-text"),
        QStringList{
            "OBS is still connected. Enter the setup code from the dashboard profile you want this app to control."});
    QVERIFY(rig.shows("setup-code-form"));
    QCOMPARE(ViewRig::text(rig.item("setup-code")), QString());
}

// No browser opens the approval page: the error box says so in a sentence, and the address shows
// with a button that copies it, for as long as the sign-in waits.
void TestView::signInWithoutBrowser()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Pairing));
    const QString url = QStringLiteral("https://kestrap.invalid/link?code=ABCD-EFGH");
    rig.shell->setUrlOpener([](const QUrl &) { return false; });
    rig.cloud.queueAnswer(Cloud::DeviceStart,
        CloudAnswer::json({{"deviceCode", "dev-1"}, {"userCode", "ABCD-EFGH"}, {"verificationUrlComplete", url},
            {"intervalMs", 1000}, {"expiresAt", double(LinkRig::Epoch + 600000)}}));
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    QVERIFY(!rig.shows("approval-url-row"));
    rig.click(rig.button(QStringLiteral("Sign in with Kestrap")));

    QTRY_VERIFY(rig.shows("approval-url-row"));
    QCOMPARE(rig.texts("error-box-text"),
        QStringList{QStringLiteral("The URL could not be opened: %1. Open the address by hand in a browser to approve "
                                   "this computer, or cancel and use a setup code instead.")
                        .arg(url)});
    QCOMPARE(rig.texts("approval-url"), QStringList{url});
    QGuiApplication::clipboard()->clear();
    rig.click(rig.button(QStringLiteral("Copy")));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), url);

    rig.click(rig.button(QStringLiteral("Cancel")));
    QTRY_VERIFY((rig.clock.advance(std::chrono::milliseconds(500)), !rig.c->signInActive()));
    QVERIFY(!rig.shows("approval-url-row"));
}

// A notice that asks for a setup code shows with the setup-code form, and only then: not while a
// browser sign-in has hidden the form, nor while the user has folded it away.
void TestView::noticeBelongsToItsForm()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::ConnectedReady));
    const QStringList notice{
        "OBS is still connected. Enter the setup code from the dashboard profile you want this app to control."};
    rig.click(rig.button(QStringLiteral("Switch chat/profile")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    QTRY_VERIFY(rig.shows("setup-code-form"));
    QCOMPARE(rig.texts("notice-box-text"), notice);

    rig.click(rig.button(QStringLiteral("Hide setup code option")));
    QVERIFY(!rig.shows("notice-box"));
    rig.click(rig.button(QStringLiteral("Use a setup code instead")));
    QCOMPARE(rig.texts("notice-box-text"), notice);

    rig.cloud.setAnswer(Cloud::DeviceStart, CloudAnswer::hold());
    rig.click(rig.button(QStringLiteral("Sign in with Kestrap")));
    QTRY_VERIFY(rig.shows("signin-wait-box"));
    QVERIFY(!rig.shows("setup-code-form"));
    QVERIFY(!rig.shows("notice-box"));
}

// OBS refuses the saved password (it was changed in OBS): the form says what happened above the
// password field, with no error, and the setup steps still show the account as linked.
void TestView::changedObsPassword()
{
    ViewRig rig;
    rig.load();
    Session stored = LinkRig::linkedSession();
    stored.obs_password = QStringLiteral("old-secret");
    rig.storeSession(stored);
    QTest::ignoreMessage(QtInfoMsg, "OBS refused the saved password; asking for the new one");
    rig.start();
    QTRY_COMPARE(rig.screenName(), QStringLiteral("obs"));
    QCOMPARE(rig.texts("notice-box-text"),
        QStringList{"OBS's WebSocket password has changed. Enter the new one from Tools > WebSocket Server Settings; "
                    "your Kestrap account stays linked."});
    QVERIFY(!rig.shows("error-box"));
    QCOMPARE(rig.dots(), QStringLiteral("110"));
    QQuickItem *notice = rig.item("notice-box");
    QQuickItem *field = rig.item("obs-password");
    QVERIFY(notice && field);
    QVERIFY(notice->mapToScene(QPointF(0, notice->height())).y() <= field->mapToScene(QPointF()).y());

    // The new password: back to "connected", the notice gone.
    rig.c->setObsPassword(QStringLiteral("obs-secret"));
    rig.click(rig.button(QStringLiteral("Connect OBS")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("connected"));
    QCOMPARE(rig.dots(), QStringLiteral("111"));
    QCOMPARE(rig.c->noticeText(), QString());
}

void TestView::chatSettingsButton()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Pairing));
    rig.activate();
    rig.cloud.setAnswer(
        Cloud::Init, CloudAnswer::withStatus(400, {{"error", "Save your chat settings first, then try again."}}));
    rig.click(rig.button(QStringLiteral("Use a setup code instead")));
    rig.item("setup-code")->forceActiveFocus();
    rig.type(QStringLiteral("1"));
    rig.click(rig.button(QStringLiteral("Finish setup")));
    QTRY_COMPARE(rig.texts("error-box-text"), QStringList{"Save your chat settings first, then try again."});

    QQuickItem *help = rig.item("signin-help-btn");
    QVERIFY(help);
    QCOMPARE(ViewRig::text(help), QStringLiteral("Open chat settings"));
    rig.click(help);
    QTRY_COMPARE(rig.opened, QStringList{"https://dashboard.invalid/dashboard/config"});

    // Any other error: no such button.
    rig.cloud.setAnswer(Cloud::Init, CloudAnswer::withStatus(400, {{"error", "Invalid code"}}));
    rig.click(rig.button(QStringLiteral("Finish setup")));
    QTRY_COMPARE(rig.texts("error-box-text"), QStringList{"Invalid code"});
    QVERIFY(!rig.shows("signin-help-btn"));
}

void TestView::signInWaiting()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Pairing));
    rig.cloud.setAnswer(Cloud::DeviceStart, CloudAnswer::hold());
    rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
    rig.click(rig.button(QStringLiteral("Sign in with Kestrap")));

    // Under way, no user code yet.
    QTRY_VERIFY(rig.shows("signin-wait-box"));
    QCOMPARE(rig.texts("signin-wait-box-text"), QStringList{"Waiting for approval in your browser."});
    QCOMPARE(rig.buttonLabels(), QStringList{"Cancel"});
    QVERIFY(!rig.shows("setup-code-form"));

    // The code comes from the service: bold, and escaped so it shows as typed.
    QVERIFY(rig.cloud.waitForHeld(Cloud::DeviceStart, 1));
    rig.cloud.releaseHeld(Cloud::DeviceStart,
        CloudAnswer::json({{"deviceCode", "dev-1"}, {"userCode", "<i>AB&12</i>"},
            {"verificationUrlComplete", "https://dashboard.invalid/device?code=AB12"}, {"intervalMs", 0},
            {"expiresAt", double(LinkRig::Epoch + 600000)}}));
    QTRY_COMPARE(rig.texts("signin-wait-box-text"),
        QStringList{
            "Waiting for approval in your browser — confirm the code <b>&lt;i&gt;AB&amp;12&lt;/i&gt;</b> matches."});
    QCOMPARE(rig.item("signin-wait-box-text")->property("textFormat").toInt(), 4 /* Text.StyledText */);
    QCOMPARE(ViewRig::accessibleName(rig.item("signin-wait-box")),
        QStringLiteral("Waiting for approval in your browser — confirm the code <i>AB&12</i> matches."));

    rig.click(rig.button(QStringLiteral("Cancel")));
    // The poll loop sees the cancel when its pause ends: move the clock through it.
    QTRY_VERIFY((rig.clock.advance(std::chrono::milliseconds(500)), !rig.c->signInActive()));
    QVERIFY(rig.logHas(QStringLiteral("Sign-in cancelled."), Activity::Kind::Error));
    QVERIFY(!rig.shows("signin-wait-box"));
    QStringList labels = rig.buttonLabels();
    labels.sort();
    QCOMPARE(labels, (QStringList{"Sign in with Kestrap", "Use a setup code instead"}));
}

void TestView::connectedWaitingAndRetry()
{
    ViewRig rig;
    // The clock is the rig's fake one: the countdown holds still at 30 for the test.
    QVERIFY(reach(rig, Route::ConnectedWaiting));
    QCOMPARE(rig.texts("obs-wait-text"), QStringList{"Retrying automatically in 30s"});
    QQuickItem *retry = rig.item("obs-retry");
    QVERIFY(retry);
    QCOMPARE(ViewRig::text(retry), QStringLiteral("Retry now"));
    QVERIFY(retry->isEnabled());

    // Something now listens on the OBS port but never answers: the attempt hangs.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, quint16(rig.config.obsUrl.port())));
    rig.click(retry);
    QTRY_VERIFY(silent.hasPendingConnections());
    QTRY_COMPARE(ViewRig::text(retry), QStringLiteral("Connecting…"));
    QVERIFY(!retry->isEnabled());
    QCOMPARE(rig.texts("obs-wait-text"), QStringList{"Looking for OBS…"});
    // Disabled, it shows so: half opacity and the not-allowed pointer.
    QCOMPARE(retry->opacity(), 0.5);
    QCOMPARE(retry->cursor().shape(), Qt::ForbiddenCursor);

    // Disabled while it runs: a second click starts nothing.
    rig.click(retry);
    QTcpSocket *first = silent.nextPendingConnection();
    QVERIFY(first);

    // The attempt fails: the button comes back and the countdown shows again. A second attempt
    // from the second click would have reached the port long before.
    first->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    first->disconnectFromHost();
    QTRY_COMPARE(ViewRig::text(retry), QStringLiteral("Retry now"));
    QVERIFY(!silent.hasPendingConnections());
    silent.close();
    QVERIFY(retry->isEnabled());
    QCOMPARE(retry->opacity(), 1.0);
    QCOMPARE(retry->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(rig.texts("obs-wait-text"), QStringList{"Retrying automatically in 30s"});
}

void TestView::chatCard_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("emptyChannel");
    QTest::addColumn<QString>("chatLine");
    QTest::addColumn<QString>("profileTitle");
    QTest::newRow("twitch") << "twitch" << false << "Twitch · #mychannel"
                            << "Controlling #mychannel on Twitch";
    QTest::newRow("empty channel") << "twitch" << true << "Twitch · #connected"
                                   << "Controlling # on Twitch";
    QTest::newRow("kick") << "kick" << false << "Kick · #mychannel"
                          << "Controlling #mychannel on Kick";
}

void TestView::chatCard()
{
    QFETCH(QString, platform);
    QFETCH(bool, emptyChannel);
    QFETCH(QString, chatLine);
    QFETCH(QString, profileTitle);

    ViewRig rig;
    rig.load();
    QVERIFY(rig.restoreConnected(platform));
    if (emptyChannel)
        rig.c->setChannel(QString());
    QCOMPARE(ViewRig::text(rig.item("status-card-chat")->findChildren<QQuickItem *>("status-sub").value(0)), chatLine);
    QCOMPARE(
        ViewRig::text(rig.item("profile-box")->findChildren<QQuickItem *>("profile-title").value(0)), profileTitle);
}

void TestView::activityLog()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::ConnectedReady));
    // Entries of the restore show; after a clear, the one uncoloured placeholder line.
    QVERIFY(rig.texts("log-entry").contains(QStringLiteral("> Restored link to #mychannel")));
    rig.c->activityLog()->clear();
    QCOMPARE(rig.texts("log-entry"), QStringList{});
    QCOMPARE(rig.texts("log-placeholder"), QStringList{"Waiting for stream controls..."});
    QCOMPARE(ViewRig::colour(rig.item("log-placeholder")), themeColour("#9B9890"));

    rig.c->addLogEntry(QStringLiteral("plain info"));
    rig.c->addLogEntry(QStringLiteral("all good"), Activity::Kind::Success);
    rig.c->addLogEntry(QStringLiteral("<b>bad</b> &amp; <script>"), Activity::Kind::Error);
    rig.c->addLogEntry(QStringLiteral("!scene Gameplay"), Activity::Kind::Incoming);
    QVERIFY(!rig.shows("log-placeholder"));
    const auto entries = rig.all("log-entry");
    QCOMPARE(rig.texts("log-entry"),
        (QStringList{"> plain info", "> all good", "> <b>bad</b> &amp; <script>", "> !scene Gameplay"}));
    const QList<QColor> expected{
        themeColour("#9B9890"), themeColour("#5CB88A"), themeColour("#E05252"), themeColour("#5CB88A")};
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(ViewRig::colour(entries[i]), expected[i]);
        QCOMPARE(entries[i]->property("textFormat").toInt(), int(Qt::PlainText));
    }
}

void TestView::autoScroll()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::ConnectedReady));
    QObject *flick = rig.item("terminal-logs")->property("flickable").value<QObject *>();
    QVERIFY(flick);
    auto contentY = [&] { return flick->property("contentY").toReal(); };
    auto bottom = [&] { return flick->property("contentHeight").toReal() - flick->property("height").toReal(); };

    for (int i = 0; i < 10; ++i)
        rig.c->addLogEntry(QStringLiteral("entry %1").arg(i));
    QTRY_VERIFY(bottom() > 0);
    QTRY_COMPARE(contentY(), bottom());

    QQuickItem *toggle = rig.item("autoscroll-toggle");
    QCOMPARE(ViewRig::text(toggle), QStringLiteral("Auto-scroll: On"));
    QCOMPARE(
        toggle->property("toolTipText").toString(), QStringLiteral("Automatically scroll to the newest log entry"));
    rig.click(toggle);
    QCOMPARE(ViewRig::text(toggle), QStringLiteral("Auto-scroll: Off"));
    // Turning it off leaves the box where it is.
    QCOMPARE(contentY(), bottom());

    // While off, new entries do not move the box.
    flick->setProperty("contentY", 0);
    rig.c->addLogEntry(QStringLiteral("newest, unseen"), Activity::Kind::Incoming);
    QTRY_COMPARE(rig.texts("log-entry").value(9), QStringLiteral("> newest, unseen"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(contentY(), 0.0);

    // Turning it on again jumps to the newest entry.
    rig.click(toggle);
    QCOMPARE(ViewRig::text(toggle), QStringLiteral("Auto-scroll: On"));
    QTRY_COMPARE(contentY(), bottom());
    QVERIFY(contentY() > 0);

    // The switch outlives the screen: off, away to "pairing" and back, still off.
    rig.click(toggle);
    rig.click(rig.button(QStringLiteral("Switch chat/profile")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    rig.cloud.queueAnswer(
        Cloud::Init, CloudAnswer::json({{"serverId", "srv-2"}, {"linkToken", "tok-2"}, {"channel", "other"}}));
    rig.c->setSetupCode(QStringLiteral("654321"));
    rig.c->submitSetupCode();
    QTRY_COMPARE(rig.screenName(), QStringLiteral("connected"));
    QCOMPARE(rig.texts("autoscroll-toggle"), QStringList{"Auto-scroll: Off"});
}

// OBS's own settings found on this computer: the field holds the password and says where it came
// from until the user types; the setup steps name the port OBS listens on.
void TestView::obsSettingsOnTheForm()
{
    ViewRig rig;
    rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("from-obs"), 4460);
    QVERIFY(reach(rig, Route::Obs));
    rig.activate();
    QQuickItem *field = rig.item("obs-password");
    QVERIFY(field);
    QCOMPARE(ViewRig::text(field), QStringLiteral("from-obs"));
    QCOMPARE(rig.texts("obs-password-source"), QStringList{"Found in OBS's settings on this computer"});
    rig.click(rig.button(QStringLiteral("Show setup steps")));
    QCOMPARE(ViewRig::accessibleName(rig.all("guide-step").at(3)), QStringLiteral("Ensure the Server Port is 4460"));

    // Typing replaces it, and the note goes.
    field->forceActiveFocus();
    QTest::keyClick(rig.window, Qt::Key_A, Qt::ControlModifier);
    rig.type(QStringLiteral("mine"));
    QCOMPARE(rig.c->obsPassword(), QStringLiteral("mine"));
    QVERIFY(!rig.shows("obs-password-source"));
}

// "Switch chat/profile" tells the user to enter the other profile's setup code: the form that
// takes it is open and the cursor is in its field, though the user never opened it.
void TestView::setupCodeAskedFor()
{
    ViewRig rig;
    rig.load({460, 720});
    QVERIFY(rig.restoreConnected());
    rig.activate();
    QVERIFY(!rig.window->property("setupCodeFormShown").toBool());
    rig.click(rig.button(QStringLiteral("Switch chat/profile")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    QTRY_VERIFY(rig.shows("setup-code-form"));
    QQuickItem *field = rig.item("setup-code");
    QVERIFY(field);
    QTRY_VERIFY(field->hasActiveFocus());
    rig.type(QStringLiteral("654321"));
    QCOMPARE(rig.c->setupCode(), QStringLiteral("654321"));
}

void TestView::narrowLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("stacked");
    QTest::addColumn<qreal>("panelX");
    QTest::newRow("480 px") << 480 << true << 10.0 + 18.0;
    QTest::newRow("481 px") << 481 << false << 10.5 + 24.0;
}

void TestView::narrowLayout()
{
    QFETCH(int, width);
    QFETCH(bool, stacked);
    QFETCH(qreal, panelX);

    ViewRig rig;
    QVERIFY(reach(rig, Route::ConnectedReady));
    rig.window->resize(width, 1400);
    QTRY_COMPARE(rig.window->width(), width);
    QQuickItem *obsCard = rig.item("status-card-obs");
    QQuickItem *chatCard = rig.item("status-card-chat");
    QTRY_COMPARE(obsCard->mapToScene({}).x() + (stacked ? 0 : obsCard->width() + 12), chatCard->mapToScene({}).x());
    const QPointF obsAt = obsCard->mapToScene({});
    const QPointF chatAt = chatCard->mapToScene({});
    if (stacked) {
        QCOMPARE(chatAt.y(), obsAt.y() + obsCard->height() + 12);
        QCOMPARE(obsCard->width(), chatCard->width());
    } else {
        QCOMPARE(chatAt.y(), obsAt.y());
        QCOMPARE(obsCard->width(), chatCard->width());
    }
    QTRY_COMPARE(rig.item("panel")->mapToScene({}).x(), panelX);
    QCOMPARE(rig.item("panel")->property("radius").toReal(), stacked ? 18.0 : 22.0);
}

void TestView::buttonLabelsOnOneLine_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("embeddedFont");
    for (const bool embedded : {true, false}) {
        const char *font = embedded ? "Geist" : "the system's font";
        QTest::addRow("420 px (the smallest window), %s", font) << 420 << embedded;
        QTest::addRow("460 px (the window as it opens), %s", font) << 460 << embedded;
        QTest::addRow("820 px, %s", font) << 820 << embedded;
    }
}

// No button label breaks over two lines at the window's sizes, on any screen, also where the
// page falls back to the system's (often wider) font.
void TestView::buttonLabelsOnOneLine()
{
    QFETCH(int, width);
    QFETCH(bool, embeddedFont);
    if (!embeddedFont)
        QFontDatabase::removeAllApplicationFonts();
    const auto restoreFonts = qScopeGuard([] { loadViewFonts(); });
    ViewRig rig;
    rig.load({width, 1400});
    QVERIFY(rig.restoreConnected());
    const auto check = [&rig](const char *where) {
        QVERIFY(QQuickTest::qWaitForPolish(rig.window));
        int seen = 0;
        for (const char *cls :
            {"btn-primary", "btn-secondary", "btn-danger", "signin-help-btn", "setup-code-toggle", "guide-toggle",
                "obs-retry", "autoscroll-toggle", "update-check-link", "relay-card-btn", "relay-card-link"}) {
            for (QQuickItem *button : rig.all(QString::fromLatin1(cls))) {
                auto *label = button->property("contentItem").value<QQuickItem *>();
                if (!label || !label->property("lineCount").isValid())
                    continue;
                ++seen;
                QVERIFY2(label->property("lineCount").toInt() == 1,
                    qPrintable(QStringLiteral("%1: \"%2\" takes %3 lines")
                                   .arg(QLatin1String(where), ViewRig::text(button))
                                   .arg(label->property("lineCount").toInt())));
            }
        }
        QVERIFY2(seen > 0, where);
    };
    check("connected");
    rig.c->setErrorText(QStringLiteral("Save your chat settings first, then try again."));
    check("connected, with the chat settings button");
    rig.c->setErrorText(QString());
    rig.click(rig.button(QStringLiteral("Switch chat/profile")));
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    check("pairing");
    rig.click(rig.button(QStringLiteral("Hide setup code option")));
    check("pairing, form closed");
}

// The hide key is judged by its key value, as a browser reports it: "w" with Command or Control
// (Qt's Control and Meta) held, whatever else is held; Shift or Caps Lock make it "W", both
// together "w" again. Every other press passes on to the focused field.
void TestView::hideShortcut()
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool capsLock;
        bool hides;
    };
    const Case cases[] = {
        {"Control-W", Qt::Key_W, Qt::ControlModifier, false, true},
        {"Meta-W (Control on a Mac)", Qt::Key_W, Qt::MetaModifier, false, true},
        {"Control-Alt-W", Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, false, true},
        {"Command-Control-W", Qt::Key_W, Qt::ControlModifier | Qt::MetaModifier, false, true},
        {"Control-W on the keypad", Qt::Key_W, Qt::ControlModifier | Qt::KeypadModifier, false, true},
        {"Control-Shift-W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false, false},
        {"Control-W with Caps Lock", Qt::Key_W, Qt::ControlModifier, true, false},
        {"Control-Shift-W with Caps Lock", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, true, true},
        {"Control-Alt-Shift-W", Qt::Key_W, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false, false},
        {"Alt-W", Qt::Key_W, Qt::AltModifier, false, false},
        {"Control-Q", Qt::Key_Q, Qt::ControlModifier, false, false},
        {"Control-E", Qt::Key_E, Qt::ControlModifier, false, false},
    };

    ViewRig rig;
    QVERIFY(reach(rig, Route::Obs));
    QQuickItem *field = rig.item("obs-password");
    QVERIFY(field);

    for (const Case &c : cases) {
        QVERIFY2(HideShortcut::hides(c.key, c.modifiers, c.capsLock) == c.hides, c.name);

        if (!rig.window->isVisible())
            rig.window->show();
        rig.activate();
        field->forceActiveFocus();
        field->setProperty("text", QString());
        // The press as the platform delivers it: Caps Lock only in the native modifiers (X11's Lock).
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, 0, 0, c.capsLock ? 0x2 : 0, QString());
        QCoreApplication::sendEvent(rig.window, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, 0, 0, c.capsLock ? 0x2 : 0, QString());
        QCoreApplication::sendEvent(rig.window, &release);
        if (c.hides)
            QTRY_VERIFY2(!rig.window->isVisible(), c.name);
        else
            QVERIFY2(rig.window->isVisible(), c.name);
        QVERIFY2(press.isAccepted() || !c.hides, c.name);
        QCOMPARE(ViewRig::text(field), QString());
    }

    // A plain "w" is not taken: it types into the field.
    rig.window->show();
    rig.activate();
    field->forceActiveFocus();
    QTest::keyClick(rig.window, Qt::Key_W, Qt::NoModifier);
    QCOMPARE(ViewRig::text(field), QStringLiteral("w"));
    QVERIFY(rig.window->isVisible());

    // Shown again, everything is as it was.
    QCOMPARE(rig.screenName(), QStringLiteral("obs"));
    QVERIFY(rig.shows("obs-password"));
}

void TestView::keyboardAndNames()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::ConnectedWaiting));
    rig.activate();

    // Tab reaches every visible control of the screen, and each has a name.
    QStringList reached;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(rig.window, Qt::Key_Tab);
        QQuickItem *focused = rig.window->activeFocusItem();
        QVERIFY(focused);
        const QString name = ViewRig::accessibleName(focused);
        QVERIFY2(!name.isEmpty(), qPrintable(focused->objectName()));
        if (!reached.contains(name))
            reached << name;
    }
    for (const QString &label : rig.buttonLabels())
        QVERIFY2(reached.contains(label), qPrintable(label));

    // The form fields are named by their labels.
    rig.c->disconnectAll();
    QTRY_COMPARE(rig.screenName(), QStringLiteral("obs"));
    QCOMPARE(ViewRig::accessibleName(rig.item("obs-password")), QStringLiteral("OBS password"));
}

// The error box and the log lines hold text a user may need elsewhere (an address to open by
// hand, an error to report): it can be selected with the mouse and copied, exactly as shown.
void TestView::selectAndCopy_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("copied");
    QTest::newRow("error box") << "error-box-text"
                               << "Could not open the browser. Open https://dashboard.invalid/device?code=AB12 "
                                  "yourself to finish signing in.";
    QTest::newRow("log line") << "log-entry"
                              << "> Scene \"BRB\" <not found> & skipped: OBS has the scenes Intro, Gameplay, "
                                 "Be Right Back and Outro";
}

void TestView::selectAndCopy()
{
    QFETCH(QString, item);
    QFETCH(QString, copied);

    // At the window's shipped size the page scrolls; a drag in a text must select, not scroll.
    ViewRig rig;
    rig.load({460, 720});
    QVERIFY(rig.restoreConnected());
    rig.activate();
    if (item == QLatin1String("log-entry")) {
        // A full log, scrolled to the newest entry, which wraps: the drag runs down across its lines.
        for (int i = 0; i < 9; ++i)
            rig.c->addLogEntry(QStringLiteral("entry %1").arg(i));
        rig.c->addLogEntry(copied.mid(2), Activity::Kind::Error);
    } else {
        rig.c->setErrorText(copied);
    }
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = rig.all(item).value(item == QLatin1String("log-entry") ? 9 : 0)) != nullptr);
    // Laid out and still: the drag below goes where the text is.
    QTRY_VERIFY(text->width() > 100);
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    QObject *page = rig.item(QStringLiteral("page"));
    QVERIFY(page->property("contentHeight").toReal() > page->property("height").toReal());
    const qreal pageY = text->mapToItem(rig.window->contentItem(), QPointF()).y() - 100;
    const qreal pageEnd = page->property("contentHeight").toReal() - page->property("height").toReal();
    page->setProperty("contentY", std::clamp(pageY, 0.0, pageEnd));
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    const qreal scrolledTo = page->property("contentY").toReal();
    // The log has followed its newest entry before the drag starts.
    QObject *logFlick = rig.item(QStringLiteral("terminal-logs"))->property("flickable").value<QObject *>();
    QTRY_COMPARE(logFlick->property("contentY").toReal(),
        std::max(0.0, logFlick->property("contentHeight").toReal() - logFlick->property("height").toReal()));
    const qreal logAt = logFlick->property("contentY").toReal();
    QCOMPARE(ViewRig::text(text), copied);
    QVERIFY(text->property("readOnly").toBool());
    QGuiApplication::clipboard()->clear();

    // A drag from the first character to past the last selects everything; Control-C copies it.
    const QPointF from = text->mapToScene(QPointF(1, 2));
    const QPointF to = text->mapToScene(QPointF(text->width() - 1, text->height() - 2));
    QTest::mousePress(rig.window, Qt::LeftButton, {}, from.toPoint());
    for (const QPointF &at : {(from + to) / 2, to}) {
        QMouseEvent move(QEvent::MouseMove, at, at, rig.window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rig.window, &move);
    }
    QTest::mouseRelease(rig.window, Qt::LeftButton, {}, to.toPoint());
    QCOMPARE(text->property("selectedText").toString(), copied);
    QCOMPARE(page->property("contentY").toReal(), scrolledTo);
    QCOMPARE(logFlick->property("contentY").toReal(), logAt);
    QTest::keyClick(rig.window, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), copied);

    // Nothing was changed by it, and typing does not edit it.
    QTest::keyClick(rig.window, Qt::Key_X);
    QCOMPARE(ViewRig::text(text), copied);
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
