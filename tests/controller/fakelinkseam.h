#pragma once

// The controller's side of the flows' seam, kept in plain fields a test reads: the screen by its
// lower-case name, the texts, the log, the link, and every save. What the controller would do
// through its other children (chat, liveness, OBS) is recorded, and the few answers a flow waits
// for are set by the test.

#include "controller/linkseam.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>

#include <vector>

// Opened by a test to let a held wait of the fake seam go on.
class SeamGate : public QObject
{
    Q_OBJECT
public:
    bool open = true;
    void release()
    {
        open = true;
        emit opened();
    }
signals:
    void opened();
};

struct FakeLinkSeam : LinkSeam
{
    struct Save
    {
        SessionKeeper::Shape shape;
        QString obsPassword;
        QString pairingCode;
        QString channel;
        bool linked;
    };

    QString screen = QStringLiteral("loading");
    QString error;
    QString notice;
    bool noticeForObsPassword = false;
    QStringList log;
    QString password;
    bool passwordFound = false;
    QString code;
    std::optional<LinkCredentials> credentials;
    QString channelName;
    QString platform;
    bool obsUp = false; // both the flag and OBS identified
    bool reconnectingFlag = false;
    std::vector<Save> saves;
    Result<void> saveResult = Result<void>::success();
    int forgets = 0;
    bool serviceAcceptsLink = true; // resumeLink's answer
    QStringList resumed; // channels resumeLink was asked for
    SeamGate serviceGate; // holds endLinkWithService while closed
    bool chatOpen = true;
    QStringList events; // the calls on chat, the service, OBS and the user-action window, in order

    void showObsForm() override { screen = QStringLiteral("obs"); }
    void showPairing() override { screen = QStringLiteral("pairing"); }
    void showConnected() override { screen = QStringLiteral("connected"); }
    bool obsFormShown() const override { return screen == QLatin1String("obs"); }
    bool connectedShown() const override { return screen == QLatin1String("connected"); }
    QString errorText() const override { return error; }
    void setErrorText(const QString &text) override { error = text; }
    void setSetupCodeNotice(const QString &text) override
    {
        notice = text;
        noticeForObsPassword = false;
    }
    void setObsPasswordNotice(const QString &text) override
    {
        notice = text;
        noticeForObsPassword = true;
    }
    void addLogEntry(const QString &text, Activity::Kind type) override
    {
        log << (type == Activity::Kind::Error ? QStringLiteral("error: ") : QString()) + text;
    }
    void clearLog() override { log.clear(); }
    QString obsPassword() const override { return password; }
    bool obsPasswordFound() const override { return passwordFound; }
    void putObsPassword(const QString &text, bool found) override
    {
        password = text;
        passwordFound = found;
    }
    QString setupCode() const override { return code; }
    void setSetupCode(const QString &text) override { code = text; }
    bool linked() const override { return credentials.has_value(); }
    QString channel() const override { return channelName; }
    void setCredentials(std::optional<LinkCredentials> value) override { credentials = std::move(value); }
    void setChannel(const QString &text) override { channelName = text; }
    void setPlatform(const QString &text) override { platform = text; }
    bool obsConnected() const override { return obsUp; }
    bool obsIdentified() const override { return obsUp; }
    bool reconnecting() const override { return reconnectingFlag; }
    void setReconnecting(bool value) override { reconnectingFlag = value; }
    Result<void> saveSession(
        SessionKeeper::Shape shape, const QString &obsPassword, const QString &pairingCode) override
    {
        saves.push_back({shape, obsPassword, pairingCode, channelName, linked()});
        return saveResult;
    }
    void forgetSession() override { ++forgets; }
    QCoro::Task<> obsCameUp() override
    {
        addLogEntry(QStringLiteral("Connected to OBS Studio"), Activity::Kind::Success);
        co_return;
    }
    QCoro::Task<bool> resumeLink(QString channel) override
    {
        resumed << channel;
        co_return serviceAcceptsLink;
    }
    QCoro::Task<> endLinkWithService() override
    {
        events << (linked() ? QStringLiteral("service told, link held") : QStringLiteral("service told, link gone"));
        if (!serviceGate.open)
            co_await qCoro(&serviceGate, &SeamGate::opened);
        events << QStringLiteral("service call over");
    }
    bool chatHeld() const override { return chatOpen; }
    void closeChat(ChatClose close) override
    {
        events << (close == ChatClose::Clear ? QStringLiteral("chat cleared") : QStringLiteral("chat closed"));
        chatOpen = false;
    }
    void userActionBegins() override { events << QStringLiteral("quiet begins"); }
    void userActionEnds() override { events << QStringLiteral("quiet ends"); }
    void requestSetupCode() override { events << QStringLiteral("setup code asked for"); }
    void closeObs() override { events << QStringLiteral("OBS closed"); }
    void offerObsSettings() override { events << QStringLiteral("OBS settings offered"); }
};
