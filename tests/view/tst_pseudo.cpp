// Every text the window shows goes through Qt's translation. The page is shown in the
// pseudo-language the build makes from the code's own texts (scripts/pseudo-translation: every
// text marked and lengthened, "[Ŵåîţîñĝ ƒöŕ ÖƁŠ······]"), in every screen and state the real
// front end reaches through the fakes, and every text a user sees or a screen reader reads must
// come out marked. A text that is left out of translation (or that lupdate cannot find) stays
// plain English and is named with its state and where it sits on the page. What peers write
// (OBS's reason, the service's error, chat, names, versions, addresses) is shown as it comes.

#include "controller/updater.h"
#include "fakeupdateservice.h"
#include "relay/relaycard.h"
#include "viewrig.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QTranslator>
#include <QtQuickTest/quicktest.h>

#include <functional>

using Cloud = FakeCloudServer;

namespace {

// What OBS and the service say, the names and numbers in the rig: shown as they come.
const QString kRelayUrl = QStringLiteral("srt://127.0.0.5:9000?streamid=abc");
const QString kOldRelayUrl = QStringLiteral("srt://127.0.0.9:9000?streamid=abc");
const QString kScene = QStringLiteral("Gameplay Cam");
const QString kNotes = QStringLiteral("Faster reconnects.");
const QString kChatSettingsError = QStringLiteral("Save your chat settings first, then try again.");
const QString kApprovalUrl = QStringLiteral("https://kestrap.invalid/link?code=ABCD-EFGH");
const QString kInstallFailure = QStringLiteral("The disk is full.");

// Peers in every state: the channel of the stored link, the platform, the versions.
const QStringList kCommonPeers{QStringLiteral("mychannel"), QStringLiteral("Twitch"), QStringLiteral("v0.5.0"),
    QStringLiteral("v0.6.0"), QStringLiteral("0.5.0"), QStringLiteral("0.6.0")};

// One text on the page: where it sits, how it is shown or read, and the text.
struct Shown
{
    QString where;
    QString how;
    QString text;
    bool styled = false; // markup tags and entities in it are not shown
};

// The item's place on the page: the names of the named items above it, down to the item (its
// QML type where it has no name).
QString placeOf(QQuickItem *item)
{
    // Every item of the page lies in these two.
    static const QStringList everywhere{QStringLiteral("page"), QStringLiteral("container")};
    QStringList names;
    for (QQuickItem *at = item; at && at->parentItem(); at = at->parentItem()) {
        if (!at->objectName().isEmpty() && !everywhere.contains(at->objectName()))
            names.prepend(at->objectName());
        else if (at == item)
            names.prepend(QString::fromLatin1(at->metaObject()->className()).remove(QRegularExpression("_QML.*$")));
    }
    return names.join(QLatin1Char('/'));
}

bool hidden(const QQuickItem *item)
{
    return !item->isVisible() || item->opacity() == 0;
}

// The drawn texts: Text and TextEdit items, and the placeholder of every field (a field holding
// a value hides its placeholder, which still has to be translated). The text a user typed into a
// field is theirs.
void collectDrawn(QQuickItem *item, QList<Shown> &out)
{
    if (hidden(item))
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) {
        out << Shown{placeOf(item), QStringLiteral("text"), item->property("text").toString(),
            item->property("textFormat").toInt() != Qt::PlainText};
    } else if (item->inherits("QQuickTextInput")) {
        const QVariant placeholder = item->property("placeholderText");
        if (placeholder.isValid())
            out << Shown{placeOf(item), QStringLiteral("placeholder"), placeholder.toString()};
    }
    for (QQuickItem *child : item->childItems())
        collectDrawn(child, out);
}

// What a screen reader reads: the name and description of everything in the window's
// accessibility tree that is not hidden.
void collectRead(QAccessibleInterface *iface, QList<Shown> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || iface->state().invisible || depth > 64)
        return;
    auto *item = qobject_cast<QQuickItem *>(iface->object());
    if (item && hidden(item))
        return;
    const QString where = item ? placeOf(item) : QStringLiteral("window");
    for (const auto &[kind, how] : {std::pair{QAccessible::Name, "accessible name"},
             std::pair{QAccessible::Description, "accessible description"}}) {
        const QString text = iface->text(kind);
        if (!text.isEmpty())
            out << Shown{where, QString::fromLatin1(how), text};
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectRead(iface->child(i), out, depth + 1);
}

// What is wrong with a shown text, or nothing. A text is translated when nothing of ours is left
// in plain letters: the pseudo-language turns every ASCII letter of a text it translates into an
// accented one and keeps what the text takes in (a peer's words, names, numbers), so once the
// peers' texts are taken out no ASCII letter may be left. And whatever the language, a
// placeholder shows only where a text was never filled in.
QString fault(QString text, bool styled, QStringList peers)
{
    if (styled)
        text.remove(QRegularExpression(QStringLiteral("<[^<>]*>|&(#\\d+|#x[0-9A-Fa-f]+|[A-Za-z]\\w*);")));
    std::sort(peers.begin(), peers.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &peer : std::as_const(peers))
        text.remove(peer);
    static const QRegularExpression placeholder(QStringLiteral("%L?(\\d{1,2}|n)"));
    if (text.contains(placeholder))
        return QStringLiteral("not filled in");
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    if (text.contains(letter))
        return QStringLiteral("not translated");
    return {};
}

// A page in one state, with what it needs kept alive beside it: the update service and the
// update logic the page shows go after the page.
struct Stage
{
    ViewRig rig;
    FakeUpdateService service;
    std::unique_ptr<Updater> updater;
    QStringList peers = kCommonPeers;
    std::unique_ptr<QTcpServer> silentObs;

    ~Stage()
    {
        // A check the service holds ends first (an install it was for fails), so that nothing
        // waits for ever on a service that is gone.
        if (updater && service.holdChecks) {
            service.holdChecks = false;
            service.downloadFailure = QStringLiteral("stopped");
            service.release();
            (void)QTest::qWaitFor([&] { return !updater->checking() && !updater->installing(); }, 20000);
        }
        rig.engine.reset();
        updater.reset();
    }

    // The update logic, wired to the activity log as the front end wires it, after a silent
    // check found 0.6.0 with release notes. Before load().
    void findUpdate(bool installable = true)
    {
        service.installable = installable;
        service.checks = {FakeUpdateService::release(QStringLiteral("0.6.0"), kNotes)};
        updater = std::make_unique<Updater>(service, rig.clock);
        QCoro::waitFor(updater->checkForUpdateTask(false));
        rig.updater = updater.get();
        peers << kNotes;
    }
    void logUpdates() { QObject::connect(updater.get(), &Updater::logged, rig.c, &LinkController::addLogEntry); }

    bool obs()
    {
        rig.load();
        rig.start();
        return QTest::qWaitFor([&] { return rig.screenName() == QLatin1String("obs"); }, 20000);
    }
    bool pairing()
    {
        rig.load();
        return rig.pairingWithObs();
    }
    bool connected()
    {
        rig.load();
        if (updater)
            logUpdates();
        return rig.restoreConnected();
    }
    // Linked, OBS away: the countdown holds still (the clock only moves when told).
    bool waiting()
    {
        rig.obsDown();
        rig.storeSession(LinkRig::linkedSession());
        rig.load();
        rig.start();
        return QTest::qWaitFor([&] { return rig.c->reconnectCountdown() >= 0; }, 20000);
    }

    RelayCard *card() const { return rig.c->relayCard(); }
    bool relayStands(RelayCard::State state, RelayCard::Status status = RelayCard::Status::NoStatus)
    {
        return QTest::qWaitFor(
            [&] { return card() && card()->state() == state && card()->status() == status && !card()->running(); },
            20000);
    }
    void relay()
    {
        rig.cloud.setAnswer(Cloud::RelaySource, CloudAnswer::json({{"relay", QJsonObject{{"readUrl", kRelayUrl}}}}));
    }
    void relayInput(const QString &name, const QJsonObject &settings, const QString &state = "OBS_MEDIA_STATE_NONE")
    {
        rig.obs.addInput(name, QStringLiteral("ffmpeg_source"), settings, QStringLiteral("Scene"));
        rig.obs.setMediaState(name, state);
        peers << name;
    }
    static QJsonObject managedAt(const QString &url, const QString &applied)
    {
        return {{"input", url}, {"kestrap_managed", true}, {"kestrap_applied_url", applied}};
    }

    // One of the two buttons that end the link ("Switch chat/profile" first), pressed.
    bool askToEnd(int which)
    {
        QQuickItem *row = rig.item(QStringLiteral("action-row"));
        const auto buttons = row ? itemsNamed(row, QStringLiteral("btn-secondary")) : QList<QQuickItem *>{};
        if (buttons.size() != 2)
            return false;
        clickCentre(rig.window, buttons.at(which));
        return QTest::qWaitFor([&] { return rig.shows(QStringLiteral("confirm-box")); }, 20000);
    }
    bool logShows(const QString &text)
    {
        return QTest::qWaitFor([&] { return rig.logTexts().join(QLatin1Char('\n')).contains(text); }, 20000);
    }
};

// Brings the stage to its state, or says it could not.
using Reach = std::function<bool(Stage &)>;

struct State
{
    const char *name;
    Reach reach;
};

const QList<State> &states()
{
    static const QList<State> all{
        {"loading",
            [](Stage &s) {
                s.rig.load();
                return s.rig.screenName() == QLatin1String("loading");
            }},
        {"obs: the form", [](Stage &s) { return s.obs(); }},
        {"obs: the setup steps",
            [](Stage &s) {
                if (!s.obs())
                    return false;
                s.rig.switches()->setProperty("setupStepsShown", true);
                return s.rig.shows(QStringLiteral("guide-content"));
            }},
        {"obs: the password found in OBS's settings",
            [](Stage &s) {
                s.rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("from-obs"), 4460);
                return s.obs() && s.rig.shows(QStringLiteral("obs-password-source"));
            }},
        {"obs: the server turned off in OBS's settings",
            [](Stage &s) {
                s.rig.obsSettings.settings = FakeObsSettings::with(QStringLiteral("from-obs"), 4455, false);
                return s.obs() && QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("error-box")); }, 20000);
            }},
        {"obs: a wrong password",
            [](Stage &s) {
                if (!s.obs())
                    return false;
                s.peers << FakeObsServer::kAuthFailed;
                s.rig.c->setObsPassword(QStringLiteral("wrong"));
                s.rig.c->connectObs();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("error-box")); }, 20000);
            }},
        {"obs: nothing listens",
            [](Stage &s) {
                s.rig.obsDown();
                if (!s.obs())
                    return false;
                s.rig.c->connectObs();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("error-box")); }, 20000);
            }},
        {"obs: OBS's password changed",
            [](Stage &s) {
                Session stored = LinkRig::linkedSession();
                stored.obs_password = QStringLiteral("old-secret");
                s.rig.storeSession(stored);
                return s.obs() && s.rig.shows(QStringLiteral("notice-box"));
            }},
        {"pairing", [](Stage &s) { return s.pairing(); }},
        {"pairing: the setup-code form asked for, with its notice",
            [](Stage &s) {
                if (!s.connected())
                    return false;
                s.rig.c->switchProfile();
                return QTest::qWaitFor(
                    [&] {
                        return s.rig.shows(QStringLiteral("setup-code-form"))
                            && s.rig.shows(QStringLiteral("notice-box"));
                    },
                    20000);
            }},
        {"pairing: an empty setup code",
            [](Stage &s) {
                if (!s.pairing())
                    return false;
                s.rig.window->setProperty("setupCodeFormShown", true);
                s.rig.c->submitSetupCode();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("error-box")); }, 20000);
            }},
        {"pairing: a setup code the service refuses",
            [](Stage &s) {
                if (!s.pairing())
                    return false;
                s.peers << QStringLiteral("Invalid or expired pairing code") << QStringLiteral("123456");
                s.rig.window->setProperty("setupCodeFormShown", true);
                s.rig.c->setSetupCode(QStringLiteral("123456"));
                s.rig.c->submitSetupCode();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("error-box")); }, 20000);
            }},
        {"pairing: chat settings needed",
            [](Stage &s) {
                if (!s.pairing())
                    return false;
                s.peers << kChatSettingsError << QStringLiteral("123456");
                s.rig.cloud.setAnswer(Cloud::Init, CloudAnswer::withStatus(400, {{"error", kChatSettingsError}}));
                s.rig.window->setProperty("setupCodeFormShown", true);
                s.rig.c->setSetupCode(QStringLiteral("123456"));
                s.rig.c->submitSetupCode();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("signin-help-btn")); }, 20000);
            }},
        {"pairing: signing in, before the code",
            [](Stage &s) {
                if (!s.pairing())
                    return false;
                s.rig.cloud.setAnswer(Cloud::DeviceStart, CloudAnswer::hold());
                s.rig.c->startSignIn();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("signin-wait-box")); }, 20000);
            }},
        {"pairing: signing in, the code to confirm",
            [](Stage &s) {
                if (!s.pairing())
                    return false;
                s.peers << QStringLiteral("KX7-42P");
                s.rig.cloud.setAnswer(Cloud::DeviceStart,
                    CloudAnswer::json({{"deviceCode", "dev-1"}, {"userCode", "KX7-42P"},
                        {"verificationUrlComplete", "https://dashboard.invalid/device?code=KX742P"}, {"intervalMs", 0},
                        {"expiresAt", double(LinkRig::Epoch + 600000)}}));
                s.rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::hold());
                s.rig.c->startSignIn();
                return QTest::qWaitFor([&] { return s.rig.c->shownUserCode() == QLatin1String("KX7-42P"); }, 20000);
            }},
        {"pairing: signing in, no browser opened",
            [](Stage &s) {
                if (!s.pairing())
                    return false;
                s.peers << kApprovalUrl << QStringLiteral("ABCD-EFGH");
                s.rig.shell->setUrlOpener([](const QUrl &) { return false; });
                s.rig.cloud.setAnswer(Cloud::DeviceStart,
                    CloudAnswer::json(
                        {{"deviceCode", "dev-1"}, {"userCode", "ABCD-EFGH"}, {"verificationUrlComplete", kApprovalUrl},
                            {"intervalMs", 1000}, {"expiresAt", double(LinkRig::Epoch + 600000)}}));
                s.rig.cloud.setAnswer(Cloud::DevicePoll, CloudAnswer::json({{"status", "pending"}}));
                s.rig.c->startSignIn();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("approval-url-row")); }, 20000);
            }},
        {"connected: ready, with the restore's log",
            [](Stage &s) { return s.connected() && s.relayStands(RelayCard::State::Retry); }},
        {"connected: commands carried out and refused",
            [](Stage &s) {
                s.rig.obs.addScene(kScene);
                s.peers << kScene << QStringLiteral("Nowhere") << QStringLiteral("Scene");
                if (!s.connected())
                    return false;
                s.rig.cloud.queueCommands({QStringLiteral("#KestrapLink_Cmd: SceneSwitch: ") + kScene});
                if (!s.logShows(kScene))
                    return false;
                const int before = int(s.rig.logTexts().size());
                s.rig.cloud.queueCommands({QStringLiteral("#KestrapLink_Cmd: SceneSwitch: Nowhere")});
                return QTest::qWaitFor([&] { return s.rig.logTexts().size() >= before + 2; }, 20000);
            }},
        {"connected: waiting for OBS", [](Stage &s) { return s.waiting(); }},
        {"connected: looking for OBS",
            [](Stage &s) {
                if (!s.waiting())
                    return false;
                // Something listens on the OBS port but never answers: the attempt hangs.
                s.silentObs = std::make_unique<QTcpServer>();
                if (!s.silentObs->listen(QHostAddress::LocalHost, quint16(s.rig.config.obsUrl.port())))
                    return false;
                s.rig.c->retryObsNow();
                return QTest::qWaitFor([&] { return s.rig.c->reconnecting(); }, 20000);
            }},
        {"connected: asks before unlinking", [](Stage &s) { return s.connected() && s.askToEnd(0); }},
        {"connected: asks before forgetting", [](Stage &s) { return s.connected() && s.askToEnd(1); }},
        {"relay card: checking",
            [](Stage &s) {
                s.rig.cloud.setAnswer(Cloud::RelaySource, CloudAnswer::hold());
                return s.connected() && s.rig.cloud.waitForHeld(Cloud::RelaySource, 1);
            }},
        {"relay card: no relay",
            [](Stage &s) {
                s.rig.cloud.setAnswer(
                    Cloud::RelaySource, CloudAnswer::json({{"relay", QJsonValue::Null}, {"retry", false}}));
                return s.connected() && s.relayStands(RelayCard::State::None);
            }},
        {"relay card: could not load",
            [](Stage &s) {
                s.rig.cloud.setAnswer(Cloud::RelaySource, CloudAnswer::withStatus(500));
                return s.connected() && s.relayStands(RelayCard::State::Error);
            }},
        {"relay card: in OBS",
            [](Stage &s) {
                s.relay();
                s.relayInput(QStringLiteral("Kestrap Relay"), Stage::managedAt(kRelayUrl, kRelayUrl));
                return s.connected() && s.relayStands(RelayCard::State::Ready, RelayCard::Status::Ok);
            }},
        {"relay card: not in OBS, the scene to choose",
            [](Stage &s) {
                s.relay();
                s.rig.obs.addScene(kScene);
                s.peers << kScene;
                if (!s.connected() || !s.relayStands(RelayCard::State::Ready, RelayCard::Status::Missing))
                    return false;
                s.card()->selectScene(kScene);
                return s.card()->selectedScene() == kScene;
            }},
        {"relay card: adding",
            [](Stage &s) {
                s.relay();
                s.rig.obs.addScene(kScene);
                s.peers << kScene;
                if (!s.connected() || !s.relayStands(RelayCard::State::Ready, RelayCard::Status::Missing))
                    return false;
                s.card()->selectScene(kScene);
                s.rig.obs.holdResponses(true);
                s.card()->addToObs();
                return QTest::qWaitFor([&] { return s.card()->busy(); }, 20000);
            }},
        {"relay card: another source to adopt",
            [](Stage &s) {
                s.relay();
                s.relayInput(QStringLiteral("My SRT"), {{"input", kOldRelayUrl}});
                return s.connected() && s.relayStands(RelayCard::State::Ready, RelayCard::Status::Adoptable);
            }},
        {"relay card: an old address while showing video",
            [](Stage &s) {
                s.relay();
                s.relayInput(QStringLiteral("Kestrap Relay"), Stage::managedAt(kOldRelayUrl, kOldRelayUrl),
                    QStringLiteral("OBS_MEDIA_STATE_PLAYING"));
                return s.connected() && s.relayStands(RelayCard::State::Ready, RelayCard::Status::NeedsUpdate);
            }},
        {"relay card: edited to another address",
            [](Stage &s) {
                s.relay();
                s.relayInput(QStringLiteral("Kestrap Relay"),
                    Stage::managedAt(QStringLiteral("srt://127.0.0.7:1?streamid=own"), kOldRelayUrl));
                return s.connected() && s.relayStands(RelayCard::State::Ready, RelayCard::Status::NeedsUpdate);
            }},
        {"update banner: an update to install",
            [](Stage &s) {
                s.findUpdate();
                return s.connected() && s.rig.shows(QStringLiteral("btn-update"));
            }},
        {"update banner: a copy that cannot replace itself",
            [](Stage &s) {
                s.findUpdate(false);
                return s.connected() && s.rig.shows(QStringLiteral("update-banner"));
            }},
        {"update banner: installing",
            [](Stage &s) {
                s.findUpdate();
                if (!s.connected())
                    return false;
                s.service.holdChecks = true;
                s.updater->installUpdate();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("update-progress-bar")); }, 20000);
            }},
        {"update banner: the install failed",
            [](Stage &s) {
                s.findUpdate();
                if (!s.connected())
                    return false;
                s.peers << kInstallFailure;
                s.service.downloadFailure = kInstallFailure;
                s.updater->installUpdate();
                return s.logShows(kInstallFailure) && !s.updater->installing();
            }},
        {"update check: checking",
            [](Stage &s) {
                s.findUpdate();
                if (!s.connected())
                    return false;
                s.service.holdChecks = true;
                s.updater->checkForUpdate();
                return QTest::qWaitFor([&] { return s.updater->checking(); }, 20000);
            }},
        {"update check: up to date",
            [](Stage &s) {
                s.findUpdate();
                s.service.checks = {FakeUpdateService::Nothing{}};
                if (!s.connected())
                    return false;
                s.updater->checkForUpdate();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("update-check-answer")); }, 20000);
            }},
        {"update check: could not check",
            [](Stage &s) {
                s.findUpdate();
                s.service.checks = {FakeUpdateService::Failure{QStringLiteral("unreadable manifest")}};
                if (!s.connected())
                    return false;
                s.updater->checkForUpdate();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("update-check-answer")); }, 20000);
            }},
        {"update check: found one",
            [](Stage &s) {
                s.findUpdate();
                if (!s.connected())
                    return false;
                s.updater->checkForUpdate();
                return QTest::qWaitFor([&] { return s.rig.shows(QStringLiteral("update-check-answer")); }, 20000);
            }},
    };
    return all;
}

} // namespace

class TestPseudo : public QObject
{
    Q_OBJECT

    QTranslator m_pseudo;

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(icons);
        loadViewFonts();
        QVERIFY2(m_pseudo.load(QStringLiteral(KESTRAP_PSEUDO_QM)), KESTRAP_PSEUDO_QM);
        QVERIFY(QCoreApplication::installTranslator(&m_pseudo));
        // The build made it from the code as it is: a text the page wraps today comes out marked.
        QCOMPARE(QCoreApplication::translate("ConnectedScreen", "Cancel"), QStringLiteral("[Çåñçéļ··]"));
    }

    void everyTextTranslated_data()
    {
        QTest::addColumn<int>("state");
        for (int i = 0; i < states().size(); ++i)
            QTest::newRow(states().at(i).name) << i;
    }

    void everyTextTranslated()
    {
        QFETCH(int, state);
        Stage stage;
        QVERIFY2(states().at(state).reach(stage), "the state was not reached");
        ViewRig &rig = stage.rig;
        // Texts already shown take the translation too (the program installs it before the page
        // loads; a retranslation must not lose it).
        rig.engine->retranslate();
        QQuickItem *panel = rig.item(QStringLiteral("panel"));
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(panel->opacity(), 1.0, 20000);
        for (int round = 0; round < 3; ++round) {
            QVERIFY(QQuickTest::qWaitForPolish(rig.window));
            QCoreApplication::processEvents();
        }

        QList<Shown> shown;
        if (!rig.window->title().isEmpty())
            shown << Shown{QStringLiteral("window"), QStringLiteral("title"), rig.window->title()};
        collectDrawn(rig.window->contentItem(), shown);
        collectRead(QAccessible::queryAccessibleInterface(rig.window), shown);
        QVERIFY(!shown.isEmpty());

        // Each faulty text once, with every place and way it is shown.
        QStringList texts;
        QHash<QString, QString> faults;
        QHash<QString, QStringList> places;
        for (const Shown &s : std::as_const(shown)) {
            const QString wrong = fault(s.text, s.styled, stage.peers);
            if (wrong.isEmpty())
                continue;
            if (!places.contains(s.text))
                texts << s.text;
            faults[s.text] = wrong;
            const QString place = s.how + QStringLiteral(" at ") + s.where;
            if (!places[s.text].contains(place))
                places[s.text] << place;
        }
        if (texts.isEmpty())
            return;
        // One line each (a failure message of its own would be cut short).
        const QString name = QString::fromLatin1(states().at(state).name);
        for (const QString &text : std::as_const(texts))
            qInfo().noquote() << QStringLiteral("%1 in \"%2\": \"%3\": %4")
                                     .arg(
                                         faults.value(text), name, text, places.value(text).join(QStringLiteral("; ")));
        QFAIL(qPrintable(QStringLiteral("%1 text(s) not translated or not filled in, in \"%2\" (listed above)")
                             .arg(texts.size())
                             .arg(name)));
    }
};

QTEST_MAIN(TestPseudo)
#include "tst_pseudo.moc"
