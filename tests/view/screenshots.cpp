// Writes one PNG of the main window per state into a folder (default ./screenshots), so the look
// can be checked by eye. Not a test: the real front end is brought to each state through the
// same fake OBS and cloud servers the view tests use.

#include "controller/updater.h"
#include "fakeupdateservice.h"
#include "viewrig.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlPropertyMap>
#include <QStyleHints>
#include <QTimer>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(Kestrap_LinkPlugin)

// Texts the pictures show that no flow of the fakes reaches by itself.
struct ScreenshotStates
{
    static void setChannel(LinkController *c, const QString &text) { c->setChannel(text); }
    static void setErrorText(LinkController *c, const QString &text) { c->setErrorText(text); }
    static void setNoticeText(LinkController *c, const QString &text) { c->setNoticeText(text); }
};

namespace {

using Cloud = FakeCloudServer;

// The clock of every animation and QML Timer on the page: it runs with real time while the tool
// waits for a state to be reached, and jumps ahead when a picture must wait for a fade, a tooltip's
// delay or a held button, so that no picture waits for real time.
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock()
    {
        m_ticks.setTimerType(Qt::PreciseTimer);
        m_ticks.setInterval(kFrameMs);
        QObject::connect(&m_ticks, &QTimer::timeout, &m_ticks, [this] { advance(); });
        m_hold.setStartValue(0);
        m_hold.setEndValue(1);
        m_hold.setDuration(3600 * 1000);
    }

    // Time since the clock was last started (Qt adds it to where the animations' time stood then).
    qint64 elapsed() const override { return isRunning() ? m_real.elapsed() + m_skipped : 0; }

    // Moves the animations' time on by that much at once, a frame at a time, letting the page
    // react (and lay out) after each frame.
    void skip(int ms)
    {
        // While only Timers wait, Qt times them with a timer of its own instead of this clock: an
        // animation of nothing keeps them on it.
        m_hold.start();
        for (int turn = 0; turn < 10 && !isRunning(); ++turn)
            QCoreApplication::processEvents();
        for (int left = ms; left > 0; left -= kFrameMs) {
            step(std::min(left, kFrameMs));
            QCoreApplication::processEvents();
        }
        m_hold.stop();
        QCoreApplication::processEvents();
    }

    // Lets every running animation end (up to a limit, should one go on and on).
    void settle(int limitMs = 5000)
    {
        // An animation just started asks for the clock on the next turn of the event loop.
        QCoreApplication::processEvents();
        for (int waited = 0; isRunning() && waited < limitMs; waited += kFrameMs) {
            step(kFrameMs);
            QCoreApplication::processEvents();
        }
    }

protected:
    void start() override
    {
        m_real.start();
        m_skipped = 0;
        QAnimationDriver::start();
        m_ticks.start();
    }
    void stop() override
    {
        m_ticks.stop();
        QAnimationDriver::stop();
    }

private:
    void step(int ms)
    {
        if (!isRunning())
            return;
        m_skipped += ms;
        advance();
    }

    static constexpr int kFrameMs = 16;
    QElapsedTimer m_real;
    qint64 m_skipped = 0;
    QTimer m_ticks;
    QVariantAnimation m_hold;
};

AnimationClock *animations = nullptr;

struct Shot
{
    const char *name;
    QSize size;
    // Brings the rig to the state; false when it could not get there.
    std::function<bool(ViewRig &)> setUp;
    // Then, on the settled window at its size: what the pointer or the keyboard does (hover, hold).
    std::function<bool(ViewRig &)> act = {};
};

void fillLog(ViewRig &rig)
{
    ActivityLog *log = rig.c->activityLog();
    log->clear();
    log->addEntry(QStringLiteral("Restoring previous session..."), Activity::Kind::Info);
    log->addEntry(QStringLiteral("Connected to OBS Studio"), Activity::Kind::Success);
    log->addEntry(QStringLiteral("Listening to #kestrapdemo chat"), Activity::Kind::Info);
    log->addEntry(QStringLiteral("Restored link to #kestrapdemo"), Activity::Kind::Success);
    log->addEntry(QStringLiteral("!scene <Gameplay> from mod_anna"), Activity::Kind::Incoming);
    log->addEntry(QStringLiteral("Switched to scene Gameplay"), Activity::Kind::Success);
    log->addEntry(QStringLiteral("Scene \"BRB\" not found in OBS"), Activity::Kind::Error);
}

QObject *updater(QObject *parent, bool installing, int progress)
{
    auto *map = new QQmlPropertyMap(parent);
    map->insert(QStringLiteral("available"), true);
    map->insert(QStringLiteral("version"), QStringLiteral("0.6.0"));
    map->insert(QStringLiteral("installing"), installing);
    map->insert(QStringLiteral("progress"), progress);
    map->insert(QStringLiteral("checking"), false);
    return map;
}

// An update service that has found 0.6.0 with release notes; it lives as long as the program.
Updater *foundUpdate(ViewRig &rig, QObject *owner, FakeUpdateService::CheckOutcome later = FakeUpdateService::Nothing{})
{
    auto *service = new FakeUpdateService;
    service->setParent(owner);
    service->checks = {FakeUpdateService::release(QStringLiteral("0.6.0"),
                           QStringLiteral("Reconnects to OBS within two seconds of it opening. Asks before "
                                          "unlinking this computer.")),
        later};
    auto *updater = new Updater(*service, rig.clock, service);
    QCoro::waitFor(updater->checkForUpdateTask(false));
    return updater;
}

// Presses Tab until the control with that accessible name has the focus.
bool tabTo(ViewRig &rig, const QString &name)
{
    rig.window->requestActivate();
    if (!QTest::qWaitForWindowActive(rig.window))
        return false;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(rig.window, Qt::Key_Tab);
        if (rig.window->activeFocusItem() && ViewRig::accessibleName(rig.window->activeFocusItem()) == name)
            return true;
    }
    return false;
}

// Presses Tab until that item has the focus.
bool tabToItem(ViewRig &rig, QQuickItem *item)
{
    rig.window->requestActivate();
    if (!item || !QTest::qWaitForWindowActive(rig.window))
        return false;
    for (int i = 0; i < 40 && !item->hasActiveFocus(); ++i)
        QTest::keyClick(rig.window, Qt::Key_Tab);
    // The border's colour fades to the focused one.
    animations->skip(600);
    return item->hasActiveFocus();
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The pointer over the item, still there once its colours have faded to the hovered ones (a
// tooltip asks for longer). It arrives from a pixel away: the first move into a window that has
// not seen the pointer yet only tells the window where the pointer is.
bool hover(ViewRig &rig, QQuickItem *item, int settleMs = 600)
{
    if (!item)
        return false;
    QTest::mouseMove(rig.window, centreOf(item) - QPoint(1, 0));
    QTest::mouseMove(rig.window, centreOf(item));
    animations->skip(settleMs);
    return item->property("hovered").toBool();
}

// The left button held down over the item.
bool hold(ViewRig &rig, QQuickItem *item)
{
    if (!hover(rig, item))
        return false;
    QTest::mousePress(rig.window, Qt::LeftButton, {}, centreOf(item));
    animations->skip(600);
    return true;
}

bool reachObs(ViewRig &rig)
{
    rig.load();
    rig.start();
    return QTest::qWaitFor([&] { return rig.screenName() == QLatin1String("obs"); }, 20000);
}

bool reachPairing(ViewRig &rig)
{
    rig.load();
    return rig.pairingWithObs();
}

// The relay card has its answers (the service's relay, OBS's scenes), and so its height.
bool relaySettled(ViewRig &rig)
{
    return QTest::qWaitFor([&] {
        const RelayCard *card = rig.c->relayCard();
        return card && card->state() != RelayCard::State::Loading && !card->busy();
    });
}

// Linked and connected, the page settled.
bool restoreConnected(ViewRig &rig)
{
    return rig.restoreConnected() && relaySettled(rig);
}

bool reachConnected(ViewRig &rig, const QString &platform = QStringLiteral("twitch"))
{
    rig.load();
    if (!rig.restoreConnected(platform))
        return false;
    // The chat connection's own entry comes last; the picture's log goes in after it.
    if (!QTest::qWaitFor(
            [&] { return rig.logTexts().join(QLatin1Char('\n')).contains(QLatin1String("Listening")); }, 5000))
        return false;
    ScreenshotStates::setChannel(rig.c, QStringLiteral("kestrapdemo"));
    return relaySettled(rig);
}

// Linked, OBS away, the countdown holding still at its first second.
bool reachWaiting(ViewRig &rig, const QString &platform = QStringLiteral("twitch"))
{
    rig.obsDown();
    rig.storeSession(LinkRig::linkedSession(platform));
    rig.load();
    rig.start();
    if (!QTest::qWaitFor([&] { return rig.c->reconnectCountdown() >= 0; }, 20000))
        return false;
    ScreenshotStates::setChannel(rig.c, QStringLiteral("kestrapdemo"));
    return true;
}

// Linked, with a relay the cloud has and OBS does not: the relay card offers a choice of scenes.
bool reachSceneChoice(ViewRig &rig)
{
    for (const char *name : {"Gameplay", "Just Chatting", "Be Right Back", "Starting Soon"})
        rig.obs.addScene(QString::fromLatin1(name));
    rig.cloud.setAnswer(FakeCloudServer::RelaySource,
        CloudAnswer::json({{"relay", QJsonObject{{"readUrl", "srt://127.0.0.5:9000?streamid=abc"}}}}));
    if (!reachConnected(rig))
        return false;
    fillLog(rig);
    return QTest::qWaitFor([&] { return rig.item(QStringLiteral("relay-scene")) != nullptr; }, 20000);
}

// A row of the scene drop-down's open list, by the scene it names.
QQuickItem *sceneRow(ViewRig &rig, const QString &name)
{
    QQuickItem *found = nullptr;
    const auto find = [&](const auto &self, QQuickItem *item) -> void {
        if (found)
            return;
        if (item->isVisible() && item->property("modelData").toString() == name) {
            found = item;
            return;
        }
        for (QQuickItem *child : item->childItems())
            self(self, child);
    };
    find(find, rig.window->contentItem());
    return found;
}

// The scene drop-down opened by a click, its list laid out.
bool openScenes(ViewRig &rig)
{
    QQuickItem *box = rig.item(QStringLiteral("relay-scene"));
    if (!box)
        return false;
    QTest::mouseMove(rig.window, centreOf(box) - QPoint(1, 0));
    QTest::mouseClick(rig.window, Qt::LeftButton, {}, centreOf(box));
    // The list's rows are laid out once a frame has placed it; then their colours fade.
    if (!QTest::qWaitFor([&] { return sceneRow(rig, QStringLiteral("Gameplay")) != nullptr; }))
        return false;
    animations->skip(600);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication, as the program has (the test library's key presses expect one, as Widgets is linked).
    QApplication app(argc, argv);
    // A steady text cursor: a blinking one would show or not by the millisecond of the picture.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    AnimationClock clock;
    clock.install();
    animations = &clock;
    Q_INIT_RESOURCE(icons);
    loadViewFonts();

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where the PNGs go"));
    const QCommandLineOption only(
        QStringLiteral("only"), QStringLiteral("only the states whose name has this text"), QStringLiteral("text"));
    parser.addOption(only);
    parser.process(app);
    const QString folder = parser.positionalArguments().value(0, QStringLiteral("screenshots"));
    QDir().mkpath(folder);

    const QList<Shot> shots = {
        {"01-loading", {560, 560},
            [](ViewRig &rig) {
                rig.load();
                return true;
            }},
        {"02-obs-steps-open", {560, 900},
            [](ViewRig &rig) {
                if (!reachObs(rig))
                    return false;
                rig.switches()->setProperty("setupStepsShown", true);
                return true;
            }},
        {"03-obs-error", {560, 720},
            [](ViewRig &rig) {
                if (!reachObs(rig))
                    return false;
                ScreenshotStates::setErrorText(rig.c, QStringLiteral("OBS Error: Authentication failed."));
                return true;
            }},
        {"04-pairing", {560, 820},
            [](ViewRig &rig) {
                if (!reachPairing(rig))
                    return false;
                ScreenshotStates::setNoticeText(rig.c,
                    QStringLiteral("OBS is still connected. Enter the setup code from the dashboard "
                                   "profile you want this app to control."));
                rig.c->setSetupCode(QStringLiteral("1928"));
                rig.switches()->setProperty("setupCodeFormShown", true);
                return true;
            }},
        {"05-pairing-chat-settings-error", {560, 820},
            [](ViewRig &rig) {
                if (!reachPairing(rig))
                    return false;
                ScreenshotStates::setErrorText(rig.c, QStringLiteral("Save your chat settings first, then try again."));
                return true;
            }},
        {"06-signin-waiting", {560, 720},
            [](ViewRig &rig) {
                if (!reachPairing(rig))
                    return false;
                rig.cloud.setAnswer(Cloud::DeviceStart,
                    CloudAnswer::json({{"deviceCode", "dev-1"}, {"userCode", "KX7-42P"},
                        {"verificationUrlComplete", "https://dashboard.invalid/device?code=KX742P"}, {"intervalMs", 0},
                        {"expiresAt", double(LinkRig::Epoch + 600000)}}));
                rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::hold());
                rig.c->startSignIn();
                return QTest::qWaitFor([&] { return rig.c->shownUserCode() == QLatin1String("KX7-42P"); }, 20000);
            }},
        {"07-connected-ready", {560, 1040},
            [](ViewRig &rig) {
                if (!reachConnected(rig))
                    return false;
                fillLog(rig);
                return true;
            }},
        {"08-connected-waiting", {560, 1080},
            [](ViewRig &rig) {
                if (!reachWaiting(rig))
                    return false;
                rig.c->activityLog()->clear();
                rig.c->addLogEntry(QStringLiteral("Waiting for OBS — open it and I'll connect automatically."));
                return true;
            }},
        // An attempt in flight: something listens on the OBS port but never answers.
        {"09-narrow-connected-waiting", {420, 1120},
            [](ViewRig &rig) {
                if (!reachWaiting(rig, QStringLiteral("kick")))
                    return false;
                auto *silent = new QTcpServer(rig.window);
                if (!silent->listen(QHostAddress::LocalHost, quint16(rig.config.obsUrl.port())))
                    return false;
                rig.c->retryObsNow();
                return QTest::qWaitFor([&] { return rig.c->reconnecting(); }, 20000);
            }},
        // The banner's place, filled by a stand-in update service (the real one comes later).
        {"11-update-banner", {560, 1200},
            [](ViewRig &rig) {
                if (!reachConnected(rig))
                    return false;
                rig.window->setProperty("updater", QVariant::fromValue<QObject *>(updater(rig.window, false, -1)));
                return true;
            }},
        {"12-update-installing", {560, 720},
            [](ViewRig &rig) {
                if (!reachObs(rig))
                    return false;
                rig.window->setProperty("updater", QVariant::fromValue<QObject *>(updater(rig.window, true, 40)));
                return true;
            }},
        {"10-narrow-obs", {420, 720}, [](ViewRig &rig) { return reachObs(rig); }},
        // The window as it opens: the keyboard on the green button, the question in place of the
        // buttons that end the link, the banner with release notes, the answer to a check.
        {"13-obs-focus-connect", {460, 720},
            [](ViewRig &rig) { return reachObs(rig) && tabTo(rig, QStringLiteral("Connect OBS")); }},
        {"14-connected-confirm-forget", {460, 720},
            [](ViewRig &rig) {
                rig.load({460, 720});
                if (!restoreConnected(rig) || !tabTo(rig, QStringLiteral("Forget setup")))
                    return false;
                QTest::keyClick(rig.window, Qt::Key_Return);
                return QTest::qWaitFor([&] { return !rig.all(QStringLiteral("confirm-box")).isEmpty(); });
            }},
        {"15-update-notes-focus", {460, 720},
            [](ViewRig &rig) {
                rig.updater = foundUpdate(rig, QCoreApplication::instance());
                rig.load({460, 720});
                return restoreConnected(rig) && tabTo(rig, QStringLiteral("Update"));
            }},
        {"16-checked-up-to-date", {460, 720},
            [](ViewRig &rig) {
                rig.updater = foundUpdate(rig, QCoreApplication::instance(), FakeUpdateService::Nothing{});
                rig.load({460, 720});
                if (!restoreConnected(rig) || !tabTo(rig, QStringLiteral("Check for updates")))
                    return false;
                QTest::keyClick(rig.window, Qt::Key_Return);
                return QTest::qWaitFor([&] { return !rig.all(QStringLiteral("update-check-answer")).isEmpty(); });
            },
            // The page scrolls the answer into sight once laid out.
            [](ViewRig &rig) {
                return QTest::qWaitFor([&] {
                    QQuickItem *page = rig.item(QStringLiteral("page"));
                    QQuickItem *answer = rig.item(QStringLiteral("update-check-answer"));
                    if (!page || !answer)
                        return false;
                    const QRectF shown = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
                    return shown.contains(answer->mapRectToScene(QRectF(0, 0, answer->width(), answer->height())));
                });
            }},
        // How the controls look under the pointer, held down, with the keyboard on them, and the
        // auto-scroll toggle's tooltip.
        {"17-obs-hover-connect", {560, 720}, reachObs,
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Connect OBS"))); }},
        {"18-obs-hover-guide", {560, 720}, reachObs,
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Show setup steps"))); }},
        {"19-obs-press-guide", {560, 720}, reachObs,
            [](ViewRig &rig) { return hold(rig, rig.button(QStringLiteral("Show setup steps"))); }},
        {"20-obs-focus-guide", {560, 720}, reachObs,
            [](ViewRig &rig) { return tabToItem(rig, rig.button(QStringLiteral("Show setup steps"))); }},
        {"21-obs-focus-password", {560, 720}, reachObs,
            [](ViewRig &rig) { return tabToItem(rig, rig.item(QStringLiteral("obs-password"))); }},
        {"22-obs-press-connect", {560, 720}, reachObs,
            [](ViewRig &rig) { return hold(rig, rig.button(QStringLiteral("Connect OBS"))); }},
        {"23-pairing-hover-link", {560, 820}, reachPairing,
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Use a setup code instead"))); }},
        {"24-connected-hover-secondary", {560, 1200}, [](ViewRig &rig) { return reachConnected(rig); },
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Switch chat/profile"))); }},
        {"25-connected-hover-danger", {560, 1200}, [](ViewRig &rig) { return reachConnected(rig); },
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Disconnect OBS + chat"))); }},
        {"26-connected-hover-autoscroll", {560, 1200}, [](ViewRig &rig) { return reachConnected(rig); },
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Auto-scroll: On")), 300); }},
        {"27-connected-tooltip", {560, 1200}, [](ViewRig &rig) { return reachConnected(rig); },
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Auto-scroll: On")), 1500); }},
        {"28-connected-focus-autoscroll", {560, 1200}, [](ViewRig &rig) { return reachConnected(rig); },
            [](ViewRig &rig) { return tabToItem(rig, rig.button(QStringLiteral("Auto-scroll: On"))); }},
        {"29-connected-space-held-autoscroll", {560, 1200}, [](ViewRig &rig) { return reachConnected(rig); },
            [](ViewRig &rig) {
                if (!tabToItem(rig, rig.button(QStringLiteral("Auto-scroll: On"))))
                    return false;
                QTest::keyPress(rig.window, Qt::Key_Space);
                animations->skip(600);
                return true;
            }},
        {"30-connected-hover-check-link", {560, 1200},
            [](ViewRig &rig) {
                rig.updater = foundUpdate(rig, QCoreApplication::instance(), FakeUpdateService::Nothing{});
                return reachConnected(rig);
            },
            [](ViewRig &rig) { return hover(rig, rig.button(QStringLiteral("Check for updates"))); }},
        {"31-connected-focus-retry", {560, 1200}, [](ViewRig &rig) { return reachWaiting(rig); },
            [](ViewRig &rig) { return tabToItem(rig, rig.button(QStringLiteral("Retry now"))); }},
        // The relay card's scene drop-down: closed, with the keyboard on it, open, a row under the
        // pointer, a row highlighted from the keyboard, and open upwards at the window's foot.
        {"32-relay-scene", {560, 1200}, reachSceneChoice},
        {"33-relay-scene-focus", {560, 1200}, reachSceneChoice,
            [](ViewRig &rig) { return tabToItem(rig, rig.item(QStringLiteral("relay-scene"))); }},
        {"34-relay-scene-open", {560, 1200}, reachSceneChoice, openScenes},
        {"35-relay-scene-hover-row", {560, 1200}, reachSceneChoice,
            [](ViewRig &rig) {
                // A row follows the pointer only where the platform asks for hover effects.
                if (!openScenes(rig))
                    return false;
                hover(rig, sceneRow(rig, QStringLiteral("Just Chatting")));
                return true;
            }},
        {"36-relay-scene-keys-row", {560, 1200}, reachSceneChoice,
            [](ViewRig &rig) {
                if (!tabToItem(rig, rig.item(QStringLiteral("relay-scene"))))
                    return false;
                QTest::keyClick(rig.window, Qt::Key_Space);
                QTest::keyClick(rig.window, Qt::Key_Down);
                QTest::keyClick(rig.window, Qt::Key_Down);
                // The list's rows are laid out once a frame has placed it; then their colours fade.
                if (!QTest::qWaitFor([&] { return sceneRow(rig, QStringLiteral("Gameplay")) != nullptr; }))
                    return false;
                animations->skip(600);
                return true;
            }},
        {"37-relay-scene-open-above", {560, 560}, reachSceneChoice,
            [](ViewRig &rig) {
                // The page scrolled (as far as it goes) so that the drop-down sits at the window's foot.
                QQuickItem *page = rig.item(QStringLiteral("page"));
                QQuickItem *box = rig.item(QStringLiteral("relay-scene"));
                if (!page || !box)
                    return false;
                const qreal boxY = box->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y();
                page->setProperty("contentY", std::max(0.0, boxY + box->height() + 8 - page->height()));
                QQuickTest::qWaitForPolish(rig.window);
                return openScenes(rig);
            }},
    };

    int failures = 0;
    for (const Shot &shot : shots) {
        if (!QString::fromLatin1(shot.name).contains(parser.value(only)))
            continue;
        ViewRig rig;
        if (!shot.setUp(rig) || !rig.window) {
            std::fprintf(stderr, "screenshots: %s: the state was not reached\n", shot.name);
            ++failures;
            continue;
        }
        rig.window->resize(shot.size);
        QQuickItem *panel = rig.item(QStringLiteral("panel"));
        // The panel's fade-in and rise, and every other fade, end before the picture is taken.
        animations->settle();
        if (!panel || panel->opacity() != 1.0 || panel->property("rise").toReal() != 0)
            std::fprintf(stderr, "screenshots: %s: the panel had not settled\n", shot.name);
        // Layout, then what follows it within the same turn of the loop (the log's scroll to its end).
        for (int round = 0; round < 3; ++round) {
            QQuickTest::qWaitForPolish(rig.window);
            QCoreApplication::processEvents();
        }
        if (shot.act) {
            if (!shot.act(rig)) {
                std::fprintf(stderr, "screenshots: %s: the control was not reached\n", shot.name);
                ++failures;
                continue;
            }
            QQuickTest::qWaitForPolish(rig.window);
            QCoreApplication::processEvents();
        }
        const QImage image = rig.window->grabWindow();
        const QString path = QDir(folder).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    return failures == 0 ? 0 : 1;
}
