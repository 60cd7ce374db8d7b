// The main window as the user sees it: the real page on the real front end, driven through the
// fake OBS and cloud servers. Items are found by the stylesheet class of their role (objectName);
// the checks read texts, visibility and colours and click and type as a user would.

#include "viewrig.h"
#include "controller/updater.h"
#include "fakeupdateservice.h"
#include "view/hideshortcut.h"

#include <QClipboard>
#include <QtQuickTest/quicktest.h>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>

using Cloud = FakeCloudServer;

namespace {

enum class Route { Loading, Obs, Pairing, ConnectedReady, ConnectedWaiting };

// Loads the page and brings the real controller to a screen the way a user gets there.
bool reach(ViewRig &rig, Route route, QSize size = {560, 1400})
{
    if (route == Route::ConnectedWaiting)
        rig.obsDown();
    rig.load(size);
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

// The contrast ratio of two colours as the web's accessibility rules define it (1 to 21).
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Presses Tab until the focus reaches the control with that accessible name; null if it never does.
QQuickItem *tabTo(ViewRig &rig, const QString &name)
{
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(rig.window, Qt::Key_Tab);
        QQuickItem *focused = rig.window->activeFocusItem();
        if (focused && ViewRig::accessibleName(focused) == name)
            return focused;
    }
    return nullptr;
}

// "Switch chat/profile", and "Unlink" when it asks.
void switchProfile(ViewRig &rig)
{
    rig.click(rig.button(QStringLiteral("Switch chat/profile")));
    // The question takes the buttons' place once laid out.
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    rig.click(rig.button(QStringLiteral("Unlink")));
}

// The item lies wholly inside the window, with `room` pixels around it.
bool inView(const ViewRig &rig, const QQuickItem *item, qreal room = 0)
{
    const QRectF at =
        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-room, -room, room, room);
    return at.top() >= 0 && at.bottom() <= rig.window->height();
}

// A page whose update service has found version 0.6.0 with release notes: the banner shows with
// its "Update" button.
struct UpdateFound
{
    FakeUpdateService service;
    std::unique_ptr<Updater> updater;
    explicit UpdateFound(ViewRig &rig)
    {
        service.checks = {FakeUpdateService::release(QStringLiteral("0.6.0"), QStringLiteral("Faster reconnects."))};
        updater = std::make_unique<Updater>(service, rig.clock);
        QCoro::waitFor(updater->checkForUpdateTask(false));
        rig.updater = updater.get();
    }
};

// A translation that runs a third longer than English, as German and French do: each text comes
// back with a space and a third of its length in "x" added ("Forget setup xxxx"). Placeholders and
// markup stay as they are.
class LongerTexts : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        const QString source = QString::fromUtf8(sourceText);
        return source.isEmpty() ? source : source + QLatin1Char(' ') + QString(source.size() / 3, QLatin1Char('x'));
    }
};

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

// What a person would find cut off or crowded on the page as it stands: a visible text drawn
// larger than its box, or reaching past the window's sides or out of a box that clips it (the log),
// a button whose label takes two lines, or two texts or buttons drawn over each other. Parts that
// are scrolled out of a clipping box are left out of the comparison.
void checkTextsFit(const ViewRig &rig, const char *where)
{
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    struct Drawn
    {
        QQuickItem *item;
        QRectF seen; // the part inside every clipping box above it
        QString what;
    };
    QList<Drawn> texts;
    QList<Drawn> buttons;
    const qreal windowWidth = rig.window->width();
    // The failure message: where, and what.
    const auto say = [where](
                         const QString &what) { return (QLatin1String(where) + QLatin1String(": ") + what).toUtf8(); };

    const auto visit = [&](const auto &self, QQuickItem *item) -> void {
        // A failed check below ends this walk (it only leaves the one call).
        if (!item->isVisible() || item->opacity() == 0 || QTest::currentTestFailed())
            return;
        const QRectF at = sceneRect(item);
        QRectF seen = at;
        for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (up->clip())
                seen &= sceneRect(up);
        }
        if (isText(item) && !item->property("text").toString().isEmpty()) {
            const QString what = QStringLiteral("\"%1\"").arg(item->property("text").toString());
            const qreal drawnWidth = item->property("contentWidth").toReal();
            const qreal drawnHeight = item->property("contentHeight").toReal();
            QVERIFY2(drawnWidth <= item->width() + 0.5 && drawnHeight <= item->height() + 0.5,
                say(QStringLiteral("%1 is drawn %2 x %3 in a box of %4 x %5")
                        .arg(what)
                        .arg(drawnWidth)
                        .arg(drawnHeight)
                        .arg(item->width())
                        .arg(item->height()))
                    .constData());
            QVERIFY2(at.left() >= -0.5 && at.right() <= windowWidth + 0.5,
                say(QStringLiteral("%1 reaches past the window's side (%2 to %3 of %4)")
                        .arg(what)
                        .arg(at.left())
                        .arg(at.right())
                        .arg(windowWidth))
                    .constData());
            if (!seen.isEmpty()) {
                QVERIFY2(seen.left() <= at.left() + 0.5 && seen.right() >= at.right() - 0.5,
                    say(QStringLiteral("%1 is cut off at the side by the box it is in").arg(what)).constData());
                texts << Drawn{item, seen, what};
            }
        }
        if (isButton(item)) {
            const QString what = QStringLiteral("the button \"%1\"").arg(ViewRig::text(item));
            auto *label = item->property("contentItem").value<QQuickItem *>();
            if (label && label->property("lineCount").isValid()) {
                QVERIFY2(label->property("lineCount").toInt() == 1,
                    say(QStringLiteral("%1 takes %2 lines").arg(what).arg(label->property("lineCount").toInt()))
                        .constData());
            }
            if (!seen.isEmpty())
                buttons << Drawn{item, seen, what};
        }
        for (QQuickItem *child : item->childItems())
            self(self, child);
    };
    visit(visit, rig.window->contentItem());
    QVERIFY2(!texts.isEmpty() && !buttons.isEmpty(), where);

    // Rectangles that only touch do not overlap.
    const auto overlap = [](const Drawn &a, const Drawn &b) {
        return !a.item->isAncestorOf(b.item) && !b.item->isAncestorOf(a.item)
            && a.seen.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.seen.adjusted(0.5, 0.5, -0.5, -0.5));
    };
    const QList<Drawn> drawn = texts + buttons;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        for (qsizetype j = i + 1; j < drawn.size(); ++j)
            QVERIFY2(!overlap(drawn[i], drawn[j]),
                say(drawn[i].what + QLatin1String(" overlaps ") + drawn[j].what).constData());
    }
}

// The two secondary buttons of the "connected" screen: side by side at half the width each, or,
// only where a label cannot fit on one line at half the width, one above the other at full width.
void checkActionRow(const ViewRig &rig, bool mustSitSideBySide)
{
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    QQuickItem *row = rig.item(QStringLiteral("action-row"));
    QVERIFY(row);
    const QList<QQuickItem *> buttons = itemsNamed(row, QStringLiteral("btn-secondary"));
    QCOMPARE(buttons.size(), 2);
    const QRectF first = sceneRect(buttons[0]);
    const QRectF second = sceneRect(buttons[1]);
    const QRectF whole = sceneRect(row);
    const qreal gap = 8;
    const qreal half = (whole.width() - gap) / 2;
    const bool sideBySide = first.top() == second.top();
    if (mustSitSideBySide)
        QVERIFY2(sideBySide, "one above the other");
    if (sideBySide) {
        QCOMPARE(first.left(), whole.left());
        QCOMPARE(first.width(), half);
        QCOMPARE(second.left(), first.right() + gap);
        QCOMPARE(second.width(), half);
    } else {
        for (const QRectF &button : {first, second}) {
            QCOMPARE(button.left(), whole.left());
            QCOMPARE(button.width(), whole.width());
        }
        QCOMPARE(second.top(), first.bottom() + gap);
        // A label fits a half-width pill when it keeps clear of the rounded ends (10 px each side).
        const auto labelWidth = [](QQuickItem *button) {
            return button->property("contentItem").value<QQuickItem *>()->implicitWidth();
        };
        const qreal widest = std::max(labelWidth(buttons[0]), labelWidth(buttons[1]));
        QVERIFY2(widest + 2 * 10 > half,
            qPrintable(QStringLiteral("stacked, though both labels fit side by side (%1 px in a %2 px button)")
                           .arg(widest)
                           .arg(half)));
    }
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
    void pageGlow_data();
    void pageGlow();
    void textsFit_data();
    void textsFit();
    void hideShortcut();
    void keyboardAndNames();
    void confirmBeforeUnlinking_data();
    void confirmBeforeUnlinking();
    void firstTabStopChangesNothing_data();
    void firstTabStopChangesNothing();
    void focusStartsInTheFirstField();
    void focusRingsInSight_data();
    void focusRingsInSight();
    void checkForUpdatesAnswersInSight_data();
    void checkForUpdatesAnswersInSight();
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
    switchProfile(rig);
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
    switchProfile(rig);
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
    switchProfile(rig);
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
    QVERIFY(!rig.switches()->property("setupCodeFormShown").toBool());
    switchProfile(rig);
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

void TestView::pageGlow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as the window opens") << QSize(460, 720);
    QTest::newRow("wide and low") << QSize(900, 640);
}

// The soft green glow sits on the top edge, 20% from the left, and has faded out 28% of the way
// to the farthest corner; the rest of the page is its plain background.
void TestView::pageGlow()
{
    QFETCH(QSize, size);
    ViewRig rig;
    QVERIFY(reach(rig, Route::Obs, size));
    QTRY_COMPARE(rig.window->size(), size);
    const QColor bg = themeColour("#0B0C10");
    const qreal cx = 0.2 * size.width();
    const qreal reachX = 0.28 * M_SQRT2 * (size.width() - cx);
    // Above the column (it starts with its padding), so only the glow and the page are drawn here.
    const auto at = [&](qreal x) {
        QImage image = rig.window->grabWindow();
        return image.pixelColor(int(x), 1);
    };
    QTRY_VERIFY(at(cx).green() > bg.green() + 8);
    const QColor centre = at(cx);
    // The glow's colour (#5CB88A) at 8% over the page.
    QVERIFY2(std::abs(centre.green() - (bg.green() + 0.08 * (184 - bg.green()))) <= 3, qPrintable(centre.name()));
    QVERIFY(std::abs(centre.red() - (bg.red() + 0.08 * (92 - bg.red()))) <= 3);
    QVERIFY(at(cx + reachX / 2).green() < centre.green());
    QVERIFY(at(cx + reachX / 2).green() > bg.green());
    QCOMPARE(at(cx + reachX + 4), bg);
    QCOMPARE(at(size.width() - 2), bg);
}

void TestView::textsFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("embeddedFont");
    QTest::addColumn<bool>("longerTexts");
    // Where the two secondary buttons must sit side by side: English labels in Geist fit at half
    // the width at every size. Elsewhere they may stack, but only where a label cannot fit.
    QTest::addColumn<bool>("sideBySide");
    for (const bool longer : {false, true}) {
        for (const bool embedded : {true, false}) {
            const char *font = embedded ? "Geist" : "the system's font";
            const char *texts = longer ? "texts a third longer" : "English";
            const bool sideBySide = embedded && !longer;
            QTest::addRow("420 px (the smallest window), %s, %s", font, texts)
                << 420 << embedded << longer << sideBySide;
            QTest::addRow("460 px (the window as it opens), %s, %s", font, texts)
                << 460 << embedded << longer << sideBySide;
            QTest::addRow("820 px, %s, %s", font, texts) << 820 << embedded << longer << sideBySide;
        }
    }
}

// Every text has room at the window's sizes, on every screen, also where the page falls back to
// the system's (often wider) font and where a translation runs a third longer than English (German
// and French do): no button label breaks over two lines, no text is cut off or drawn over another,
// and the two secondary buttons of the "connected" screen share their row half and half.
void TestView::textsFit()
{
    QFETCH(int, width);
    QFETCH(bool, embeddedFont);
    QFETCH(bool, longerTexts);
    QFETCH(bool, sideBySide);
    if (!embeddedFont)
        QFontDatabase::removeAllApplicationFonts();
    const auto restoreFonts = qScopeGuard([] { loadViewFonts(); });
    LongerTexts longer;
    const auto removeTranslator = qScopeGuard([&longer] { QCoreApplication::removeTranslator(&longer); });

    // The helpers' failures end the test here too.
    const auto fits = [](const ViewRig &on, const char *where) {
        checkTextsFit(on, where);
        return !QTest::currentTestFailed();
    };
    const auto rowFits = [sideBySide](const ViewRig &on) {
        checkActionRow(on, sideBySide);
        return !QTest::currentTestFailed();
    };

    // The "connected" screen with an update found: the banner, the relay card and the log show.
    ViewRig rig;
    UpdateFound update(rig);
    rig.load({width, 1400});
    QVERIFY(rig.restoreConnected());
    if (longerTexts) {
        // The language comes after the page was drawn: what it already shows is read again.
        QCoreApplication::installTranslator(&longer);
        rig.engine->retranslate();
        QVERIFY(rig.button(QStringLiteral("Switch chat/profile xxxxxx")));
        QVERIFY(rig.button(QStringLiteral("Forget setup xxxx")));
    }
    if (!fits(rig, "connected"))
        return;
    if (!rowFits(rig))
        return;
    rig.click(rig.all(QStringLiteral("btn-secondary")).value(0));
    if (!fits(rig, "connected, asking before it unlinks"))
        return;
    rig.click(rig.all(QStringLiteral("btn-secondary")).value(0));
    rig.c->setErrorText(QStringLiteral("Save your chat settings first, then try again."));
    if (!fits(rig, "connected, with the chat settings button"))
        return;
    rig.c->setErrorText(QString());
    rig.c->switchProfile();
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));
    if (!fits(rig, "pairing"))
        return;
    rig.click(rig.all(QStringLiteral("setup-code-toggle")).value(0));
    if (!fits(rig, "pairing, form closed"))
        return;
    rig.c->forgetSetup();
    QTRY_COMPARE(rig.screenName(), QStringLiteral("obs"));
    rig.click(rig.item(QStringLiteral("guide-toggle")));
    QTRY_VERIFY(rig.shows(QStringLiteral("guide-content")));
    if (!fits(rig, "obs, with the setup steps"))
        return;

    ViewRig waiting;
    QVERIFY(reach(waiting, Route::ConnectedWaiting, {width, 1400}));
    if (!fits(waiting, "connected, waiting for OBS"))
        return;
    rowFits(waiting);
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
    // The relay card above the log grows as its answers come in (the service's relay, OBS's
    // scenes), moving everything below it: the drag goes where the text is once it has settled.
    RelayCard *card = rig.c->relayCard();
    QVERIFY(card);
    QTRY_VERIFY(card->state() != RelayCard::State::Loading && !card->busy());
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

// "Switch chat/profile" and "Forget setup" end the link, so their first press only asks, in
// place of the two buttons, with the focus on "Cancel": Cancel, Escape or a second Enter leave
// everything as it was, and only the confirming button runs the action.
void TestView::confirmBeforeUnlinking_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("endScreen");
    QTest::newRow("switch chat/profile") << "Switch chat/profile"
                                         << "Unlink #mychannel? Remote commands stop until you pair again."
                                         << "Unlink"
                                         << "pairing";
    QTest::newRow("forget setup") << "Forget setup"
                                  << "Forget this computer's setup? The saved OBS password and the link to #mychannel "
                                     "are deleted, and remote commands stop. This cannot be undone."
                                  << "Forget"
                                  << "obs";
}

void TestView::confirmBeforeUnlinking()
{
    QFETCH(QString, action);
    QFETCH(QString, question);
    QFETCH(QString, yes);
    QFETCH(QString, endScreen);

    ViewRig rig;
    rig.load({460, 720});
    QVERIFY(rig.restoreConnected());
    rig.activate();
    const std::optional<Session> stored = rig.storedSession();
    QVERIFY(stored && stored->link_token);
    const int disconnects = rig.cloud.count(Cloud::Disconnect);
    const auto untouched = [&] {
        QCoreApplication::processEvents();
        return rig.screenName() == QLatin1String("connected") && rig.cloud.count(Cloud::Disconnect) == disconnects
            && rig.storedSession() == stored && rig.c->obsConnected();
    };
    const auto asking = [&] {
        return rig.texts("confirm-box-text") == QStringList{question} && rig.button(yes) && rig.button("Cancel")
            && !rig.button("Switch chat/profile") && !rig.button("Forget setup");
    };
    const auto asksNoMore = [&] {
        return !rig.shows("confirm-box") && rig.button("Switch chat/profile") && rig.button("Forget setup");
    };

    // A click asks; "Cancel" takes the focus and, clicked, puts the buttons back.
    rig.click(rig.button(action));
    QVERIFY(asking());
    QCOMPARE(ViewRig::accessibleName(rig.item("confirm-box")), question);
    QTRY_COMPARE(rig.window->activeFocusItem(), rig.button("Cancel"));
    QVERIFY(untouched());
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    rig.click(rig.button("Cancel"));
    QVERIFY(asksNoMore());
    QVERIFY(untouched());

    // Escape answers no.
    rig.click(rig.button(action));
    QVERIFY(asking());
    QTest::keyClick(rig.window, Qt::Key_Escape);
    QVERIFY(asksNoMore());
    QVERIFY(untouched());

    // From the keyboard: Enter on the button asks, a second Enter lands on "Cancel", and the focus
    // goes back to the button, ring and all; Escape does the same.
    QQuickItem *button = tabTo(rig, action);
    QVERIFY(button);
    QTest::keyClick(rig.window, Qt::Key_Return);
    QVERIFY(asking());
    QTRY_COMPARE(rig.window->activeFocusItem(), rig.button("Cancel"));
    QVERIFY(rig.button("Cancel")->property("visualFocus").toBool());
    QTest::keyClick(rig.window, Qt::Key_Return);
    QVERIFY(asksNoMore());
    QTRY_COMPARE(rig.window->activeFocusItem(), button);
    QVERIFY(button->property("visualFocus").toBool());
    QTest::keyClick(rig.window, Qt::Key_Enter);
    QVERIFY(asking());
    QTest::keyClick(rig.window, Qt::Key_Escape);
    QVERIFY(asksNoMore());
    QTRY_COMPARE(rig.window->activeFocusItem(), button);
    QVERIFY(untouched());

    // Yes: the action runs once, as before.
    rig.click(rig.button(action));
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    rig.click(rig.button(yes));
    QTRY_COMPARE(rig.screenName(), endScreen);
    QCOMPARE(rig.cloud.count(Cloud::Disconnect), disconnects + 1);
    if (endScreen == QLatin1String("obs")) {
        QVERIFY(!rig.storedSession());
        // The form the user lands on has the cursor.
        QTRY_COMPARE(rig.window->activeFocusItem(), rig.item("obs-password"));
    } else {
        QVERIFY(rig.storedSession());
        QCOMPARE(rig.storedSession()->link_token, std::nullopt);
        QTRY_COMPARE(rig.window->activeFocusItem(), rig.item("setup-code"));
    }
}

// The first Tab on the "connected" screen lands on the status cards, which say how OBS and the
// chat stand; Enter or Space there changes nothing.
void TestView::firstTabStopChangesNothing_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("name");
    QTest::newRow("ready") << Route::ConnectedReady << "OBS Studio: Authenticated, Chat profile: Twitch · #mychannel";
    QTest::newRow("waiting for OBS") << Route::ConnectedWaiting
                                     << "OBS Studio: Not connected, Chat profile: Twitch · #mychannel";
}

void TestView::firstTabStopChangesNothing()
{
    QFETCH(Route, route);
    QFETCH(QString, name);
    ViewRig rig;
    QVERIFY(reach(rig, route));
    rig.activate();
    const int disconnects = rig.cloud.count(Cloud::Disconnect);
    QTest::keyClick(rig.window, Qt::Key_Tab);
    QQuickItem *first = rig.window->activeFocusItem();
    QVERIFY(first);
    QCOMPARE(ViewRig::accessibleName(first), name);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(rig.window, key);
    QCoreApplication::processEvents();
    QCOMPARE(rig.screenName(), QStringLiteral("connected"));
    QVERIFY(!rig.shows("confirm-box"));
    QCOMPARE(rig.cloud.count(Cloud::Disconnect), disconnects);
    QCOMPARE(rig.window->activeFocusItem(), first);
}

// Each screen puts the cursor in its first field: the password on "obs" (typing goes straight
// in), the code field when the setup-code form opens.
void TestView::focusStartsInTheFirstField()
{
    ViewRig rig;
    QVERIFY(reach(rig, Route::Obs));
    rig.activate();
    QTRY_COMPARE(rig.window->activeFocusItem(), rig.item("obs-password"));
    rig.type(QStringLiteral("obs-secret"));
    QCOMPARE(rig.c->obsPassword(), QStringLiteral("obs-secret"));
    QTest::keyClick(rig.window, Qt::Key_Return);
    QTRY_COMPARE(rig.screenName(), QStringLiteral("pairing"));

    // The form opened from the keyboard and by a click.
    QQuickItem *toggle = tabTo(rig, QStringLiteral("Use a setup code instead"));
    QVERIFY(toggle);
    QTest::keyClick(rig.window, Qt::Key_Return);
    QTRY_COMPARE(rig.window->activeFocusItem(), rig.item("setup-code"));
    rig.type(QStringLiteral("12"));
    QCOMPARE(rig.c->setupCode(), QStringLiteral("12"));
    rig.click(rig.button(QStringLiteral("Hide setup code option")));
    QVERIFY(!rig.shows("setup-code"));
    rig.click(rig.button(QStringLiteral("Use a setup code instead")));
    QTRY_COMPARE(rig.window->activeFocusItem(), rig.item("setup-code"));
}

// Every Tab stop of every screen, in the window as it opens (460 by 720, so the page scrolls):
// the page scrolls the focused control into sight, and its focus ring, at least 2 pixels wide,
// stands out from the page (contrast of 3:1 or more, read from the drawn window) and from the
// control it surrounds through a gap of the page's colour, the green buttons included.
void TestView::focusRingsInSight_data()
{
    QTest::addColumn<Route>("route");
    QTest::newRow("obs, steps open") << Route::Obs;
    QTest::newRow("pairing, code form open") << Route::Pairing;
    QTest::newRow("connected, ready") << Route::ConnectedReady;
    QTest::newRow("connected, waiting for OBS") << Route::ConnectedWaiting;
}

void TestView::focusRingsInSight()
{
    QFETCH(Route, route);
    ViewRig rig;
    UpdateFound update(rig);
    QVERIFY(reach(rig, route, {460, 720}));
    rig.activate();
    if (route == Route::Obs)
        rig.click(rig.button(QStringLiteral("Show setup steps")));
    if (route == Route::Pairing)
        rig.click(rig.button(QStringLiteral("Use a setup code instead")));
    QVERIFY(rig.shows("btn-update"));

    QList<QQuickItem *> stops;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(rig.window, Qt::Key_Tab);
        QQuickItem *focused = rig.window->activeFocusItem();
        QVERIFY(focused);
        if (stops.contains(focused))
            break;
        stops << focused;
        const QString name = ViewRig::accessibleName(focused);
        const QByteArray where = name.toUtf8();
        QVERIFY2(focused->isVisible(), where);
        QTRY_VERIFY2(inView(rig, focused, 4),
            qPrintable(QStringLiteral("%1 at %2, page at %3 of %4")
                           .arg(name)
                           .arg(focused->mapToScene({}).y())
                           .arg(rig.item("page")->property("contentY").toReal())
                           .arg(rig.item("page")->property("contentHeight").toReal())));

        const QList<QQuickItem *> rings = itemsNamed(focused, QStringLiteral("focus-ring"));
        QVERIFY2(rings.size() == 1, where);
        QQuickItem *ring = rings.first();
        const int thickness = QQmlProperty::read(ring, QStringLiteral("border.width")).toInt();
        QVERIFY2(thickness >= 2, where);

        // Read along the top edge, through the middle of the control: the page just outside the
        // ring, the ring, and the gap between the ring and the control.
        const auto standsOut = [&] {
            const QImage image = rig.window->grabWindow();
            const QRectF control = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            const QRectF around = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
            if (control.top() - (around.top() + thickness) < 2 - 1e-6)
                return false;
            const int x = int(control.center().x());
            const QColor outside = image.pixelColor(x, int(std::floor(around.top())) - 2);
            const QColor ringPixel = image.pixelColor(x, int(std::floor(around.top() + thickness / 2.0)));
            const QColor gap =
                image.pixelColor(x, int(std::floor((around.top() + thickness + control.top()) / 2.0 - 0.5)));
            return contrast(ringPixel, outside) >= 3 && contrast(ringPixel, gap) >= 3;
        };
        QTRY_VERIFY2(standsOut(), where);
    }
    QVERIFY(stops.size() > 2);
    // The page's end is reached too: on "connected", the log.
    if (route == Route::ConnectedReady || route == Route::ConnectedWaiting) {
        QStringList names;
        for (QQuickItem *stop : stops)
            names << ViewRig::accessibleName(stop);
        QVERIFY2(names.contains(QStringLiteral("Activity log")), qPrintable(names.join(QLatin1String(" | "))));
        QVERIFY2(names.contains(QStringLiteral("Auto-scroll: On")), qPrintable(names.join(QLatin1String(" | "))));
    }
}

// "Check for updates" sits at the bottom; its answer shows right under it, and an update found
// also brings the banner at the top into sight, with the release notes under the version.
void TestView::checkForUpdatesAnswersInSight_data()
{
    QTest::addColumn<FakeUpdateService::CheckOutcome>("outcome");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("keyboard"); // pressed with Enter, or clicked
    const FakeUpdateService::CheckOutcome found = FakeUpdateService::release(
        QStringLiteral("0.6.0"), QStringLiteral("Faster reconnects.\nThe <b>log</b> says more."));
    for (const bool keyboard : {true, false}) {
        const char *how = keyboard ? "Enter" : "click";
        QTest::addRow("up to date, %s", how) << FakeUpdateService::CheckOutcome(FakeUpdateService::Nothing{})
                                             << "Kestrap Link is up to date." << false << keyboard;
        QTest::addRow("check failed, %s", how) << FakeUpdateService::CheckOutcome(FakeUpdateService::Failure{"offline"})
                                               << "Could not check for updates right now." << false << keyboard;
        QTest::addRow("update found, %s", how)
            << found << "Update available: v0.6.0 — see the banner at the top." << true << keyboard;
    }
}

void TestView::checkForUpdatesAnswersInSight()
{
    QFETCH(FakeUpdateService::CheckOutcome, outcome);
    QFETCH(QString, answer);
    QFETCH(bool, banner);
    QFETCH(bool, keyboard);

    ViewRig rig;
    FakeUpdateService service;
    service.checks = {outcome};
    Updater updater(service, rig.clock);
    rig.updater = &updater;
    rig.load({460, 720});
    QVERIFY(rig.restoreConnected());
    rig.activate();
    QVERIFY(!rig.shows("update-check-answer"));

    // Reached from the keyboard (the page scrolls to it) and pressed with Enter, or clicked.
    QQuickItem *check =
        keyboard ? tabTo(rig, QStringLiteral("Check for updates")) : rig.button(QStringLiteral("Check for updates"));
    QVERIFY(check);
    if (keyboard)
        QTRY_VERIFY(inView(rig, check));
    // The button at the window's lower edge, as a mouse user may leave it: what shows under it
    // is out of sight unless the page scrolls.
    QObject *page = rig.item(QStringLiteral("page"));
    const qreal checkBottom =
        check->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF(0, check->height())).y();
    page->setProperty("contentY", checkBottom + 8 - rig.window->height());
    QVERIFY(QQuickTest::qWaitForPolish(rig.window));
    QVERIFY(inView(rig, check));
    if (keyboard)
        QTest::keyClick(rig.window, Qt::Key_Return);
    else
        rig.click(check);
    QTRY_COMPARE(rig.texts("update-check-answer"), QStringList{answer});
    QCOMPARE(service.checkCount, 1);
    // The keyboard stays on the button, in sight with its answer; or, with an update found, it
    // moves to the banner, which is read out whole.
    if (!banner) {
        QTRY_COMPARE(rig.window->activeFocusItem(), check);
        QCOMPARE(check->property("visualFocus").toBool(), keyboard);
        QTRY_VERIFY(inView(rig, rig.item("update-check-answer")) && inView(rig, check));
    } else if (keyboard) {
        QTRY_COMPARE(rig.window->activeFocusItem(), rig.item("update-banner"));
        QCOMPARE(ViewRig::accessibleName(rig.item("update-banner")),
            QStringLiteral("Update available: v0.6.0. Faster reconnects.\nThe <b>log</b> says more.. A new version is "
                           "ready to install"));
    }
    if (banner) {
        QTRY_VERIFY(rig.shows("update-banner"));
        QTRY_VERIFY(inView(rig, rig.item("update-banner")));
        QVERIFY(QQuickTest::qWaitForPolish(rig.window));
        QCOMPARE(rig.texts("update-title"), QStringList{"Update available: v0.6.0"});
        QCOMPARE(rig.texts("update-notes"), QStringList{"Faster reconnects.\nThe <b>log</b> says more."});
        QCOMPARE(rig.item("update-notes")->property("textFormat").toInt(), int(Qt::PlainText));
        // Under the version, above the line that says it is ready.
        QVERIFY(rig.item("update-notes")->mapToScene({}).y() > rig.item("update-title")->mapToScene({}).y());
        QVERIFY(rig.item("update-sub")->mapToScene({}).y() > rig.item("update-notes")->mapToScene({}).y());
    } else {
        QVERIFY(!rig.shows("update-banner"));
    }
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
