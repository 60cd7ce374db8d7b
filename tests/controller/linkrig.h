#pragma once

// A whole front end wired to a fake OBS, a fake cloud service and a fake chat server, with the
// session kept in memory and system actions that only record. Time is a fake clock that only the
// test moves.

#include "controller/activitylog.h"
#include "controller/frontend.h"
#include "controller/linkcontroller.h"
#include "fakechatserver.h"
#include "fakeclock.h"
#include "fakecloudserver.h"
#include "fakeobsserver.h"
#include "fakeobssettings.h"
#include "fakesystemactions.h"
#include "host/config.h"
#include "host/shell.h"
#include "memorysessionstorage.h"
#include "obs/obsclient.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>

#include <memory>

struct LinkRig
{
    static constexpr qint64 Epoch = FakeClock::Epoch; // the test clock's start

    FakeObsServer obs;
    FakeCloudServer cloud;
    FakeChatServer chat;
    AppConfig config;
    MemorySessionStorage sessions;
    FakeSystemActions system;
    FakeObsSettings obsSettings;
    std::unique_ptr<Shell> shell;
    QStringList opened; // URLs the shell was asked to open
    FakeClock clock;
    std::unique_ptr<FrontEnd> frontEnd;
    LinkController *c = nullptr;
    int obsLosses = 0; // times the OBS-connected flag went off

    LinkRig()
    {
        obs.setPassword(QStringLiteral("obs-secret"));
        const bool listening = obs.listen() && cloud.listen() && chat.listen();
        Q_ASSERT(listening);
        config.obsUrl = obs.url();
        config.cloudApiBaseUrl = cloud.baseUrl();
        config.dashboardBaseUrl = QUrl(QStringLiteral("https://dashboard.invalid"));
        config.chatEndpoint = chat.url();
        shell = std::make_unique<Shell>(config);
        shell->setUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }

    ~LinkRig()
    {
        frontEnd.reset();
        // Aborted sockets are deleted later; let that happen before the servers go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The screen as its lower-case name: "loading", "obs", "pairing" or "connected".
    QString screen() const
    {
        const auto meta = QMetaEnum::fromType<LinkController::Screen>();
        return QString::fromLatin1(meta.valueToKey(int(c->screen()))).toLower();
    }

    // Moves the clock through the reconnect countdown to its next automatic attempt.
    void untilReconnectAttempt() { clock.advance(LinkController::ReconnectTicks * LinkController::ReconnectTick); }

    // Points OBS at a port where nothing listens. The port lies below the system's range of
    // ephemeral ports: a port from that range (as listening on port 0 gives) may be handed to
    // another test's outgoing connection at any time, and a test that later listens there itself
    // (a silent OBS) would find it taken.
    void obsDown()
    {
        quint16 port = 0;
        for (int tries = 0; tries < 100 && !port; ++tries) {
            const auto candidate = quint16(10000 + QRandomGenerator::global()->bounded(20000));
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, candidate))
                port = candidate;
        }
        if (!port)
            qFatal("no free port below the ephemeral range");
        config.obsUrl = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
    }

    // Puts a Session in storage as an earlier run would have left it; not counted as a save.
    void storeSession(const Session &session) { sessions.stored = session; }

    static Session linkedSession(const QString &platform = QStringLiteral("twitch"))
    {
        return Session{QStringLiteral("obs-secret"), QStringLiteral("123456"), QStringLiteral("mychannel"),
            QStringLiteral("srv-1"), QStringLiteral("tok-1"), platform};
    }

    std::optional<Session> storedSession() const { return sessions.stored; }

    // Builds the front end (not started).
    void make()
    {
        frontEnd = std::make_unique<FrontEnd>(config, sessions, system, &obsSettings, shell.get(), clock);
        c = frontEnd->controller.get();
        c->setChatSslConfiguration(chat.clientSslConfiguration());
        // A fast automatic reconnect can end the "OBS lost" state before a poll sees it.
        QObject::connect(c, &LinkController::obsConnectedChanged, c, [this] {
            if (!c->obsConnected())
                ++obsLosses;
        });
    }

    void start()
    {
        if (!frontEnd)
            make();
        frontEnd->start();
    }

    // Crash alerts as the service counts them: one per eventId (a retry repeats its eventId).
    int crashAlertEvents() const
    {
        QSet<QString> ids;
        for (const auto &request : cloud.requests(FakeCloudServer::CrashAlert))
            ids.insert(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("eventId")).toString());
        return int(ids.size());
    }

    QStringList logTexts() const
    {
        QStringList texts;
        for (const LogEntry &e : c->activityLog()->entries())
            texts << e.text;
        return texts;
    }

    bool logHas(const QString &text, std::optional<Activity::Kind> type = {}) const
    {
        for (const LogEntry &e : c->activityLog()->entries())
            if (e.text == text && (!type || e.type == *type))
                return true;
        return false;
    }

    static QByteArray credentialsBody(
        const QString &serverId = QStringLiteral("srv-1"), const QString &linkToken = QStringLiteral("tok-1"))
    {
        return QStringLiteral(R"({"serverId":"%1","linkToken":"%2"})").arg(serverId, linkToken).toUtf8();
    }

    // Restores a stored link with OBS running and waits for the ready "connected" screen.
    bool restoreConnected(const QString &platform = QStringLiteral("twitch"))
    {
        storeSession(linkedSession(platform));
        start();
        const bool ok = QTest::qWaitFor(
            [this] { return c->screen() == LinkController::Screen::Connected && c->obsConnected(); }, 5000);
        if (!ok)
            qWarning() << "not connected:" << screen() << c->obsConnected() << logTexts();
        return ok;
    }

    // OBS connected through the form with nothing linked: the "pairing" screen.
    bool pairingWithObs()
    {
        start();
        if (!QTest::qWaitFor([this] { return c->screen() == LinkController::Screen::Obs; }, 5000))
            return false;
        c->setObsPassword(QStringLiteral("obs-secret"));
        c->connectObs();
        return QTest::qWaitFor(
            [this] { return c->screen() == LinkController::Screen::Pairing && c->obsConnected(); }, 5000);
    }
};
