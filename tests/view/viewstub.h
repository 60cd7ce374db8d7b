/*
 * A QObject carrying the controller's property and method names as plain writable members, so a
 * test can put the view straight into any state and read back what the view asked for. Each MEMBER
 * property writes its field and emits its notify signal when QML or setProperty changes it.
 * platformLabel is derived from platform and shares its signal, linked notifies through
 * credentialsChanged, and signInActive and shownUserCode share signInChanged. The invokables only
 * record their own name in calls, in call order.
 */
#pragma once

#include "controller/activitylog.h"

#include <QObject>
#include <QString>
#include <QStringList>

// A stand-in with the controller's names, for driving the view into states that would take a
// long real sequence to reach (a countdown at a given second, a sign-in half-way). Every value is
// writable and every operation is recorded by name.
class ViewStub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QString obsPassword MEMBER m_obsPassword NOTIFY obsPasswordChanged)
    Q_PROPERTY(QString setupCode MEMBER m_setupCode NOTIFY setupCodeChanged)
    Q_PROPERTY(QString channel MEMBER m_channel NOTIFY channelChanged)
    Q_PROPERTY(QString platform MEMBER m_platform NOTIFY platformChanged)
    Q_PROPERTY(QString platformLabel READ platformLabel NOTIFY platformChanged)
    Q_PROPERTY(bool linked MEMBER m_linked NOTIFY credentialsChanged)
    Q_PROPERTY(QString errorText MEMBER m_errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString noticeText MEMBER m_noticeText NOTIFY noticeTextChanged)
    Q_PROPERTY(ActivityLog *activityLog READ activityLog CONSTANT)
    Q_PROPERTY(bool obsConnected MEMBER m_obsConnected NOTIFY obsConnectedChanged)
    Q_PROPERTY(bool reconnecting MEMBER m_reconnecting NOTIFY reconnectingChanged)
    Q_PROPERTY(int reconnectCountdown MEMBER m_reconnectCountdown NOTIFY reconnectCountdownChanged)
    Q_PROPERTY(bool streaming MEMBER m_streaming NOTIFY streamingChanged)
    Q_PROPERTY(int relayRefreshTick MEMBER m_relayRefreshTick NOTIFY relayRefreshTickChanged)
    Q_PROPERTY(QString appVersion MEMBER m_appVersion NOTIFY appVersionChanged)
    Q_PROPERTY(bool signInActive MEMBER m_signInActive NOTIFY signInChanged)
    Q_PROPERTY(QString shownUserCode MEMBER m_shownUserCode NOTIFY signInChanged)

public:
    using QObject::QObject;

    // Derived, not stored: "kick" gives "Kick", and any other value, the empty string included,
    // gives "Twitch". It is re-read on platformChanged, so writing platform refreshes it too.
    QString platformLabel() const
    {
        return m_platform == QLatin1String("kick") ? QStringLiteral("Kick") : QStringLiteral("Twitch");
    }
    // Hands out the address of the owned log. The property is CONSTANT, so the view binds to this
    // one object for the stub's whole life.
    ActivityLog *activityLog() { return &m_log; }

    // Every invokable below does nothing but append its name. After one press of a connect button,
    // calls reads {"connectObs"}.
    Q_INVOKABLE void connectObs() { calls << QStringLiteral("connectObs"); }
    Q_INVOKABLE void retryObsNow() { calls << QStringLiteral("retryObsNow"); }
    Q_INVOKABLE void switchProfile() { calls << QStringLiteral("switchProfile"); }
    Q_INVOKABLE void forgetSetup() { calls << QStringLiteral("forgetSetup"); }
    Q_INVOKABLE void disconnectAll() { calls << QStringLiteral("disconnectAll"); }
    Q_INVOKABLE void startSignIn() { calls << QStringLiteral("startSignIn"); }
    Q_INVOKABLE void cancelSignIn() { calls << QStringLiteral("cancelSignIn"); }
    Q_INVOKABLE void submitSetupCode() { calls << QStringLiteral("submitSetupCode"); }
    Q_INVOKABLE void openChatSettings() { calls << QStringLiteral("openChatSettings"); }
    Q_INVOKABLE void hideWindow() { calls << QStringLiteral("hideWindow"); }

    // Public and never cleared by the stub, so a test empties it itself between steps it checks
    // separately.
    QStringList calls;

signals:
    void screenChanged();
    void obsPasswordChanged();
    void setupCodeChanged();
    void channelChanged();
    void platformChanged();
    void credentialsChanged();
    void errorTextChanged();
    void noticeTextChanged();
    void obsConnectedChanged();
    void reconnectingChanged();
    void reconnectCountdownChanged();
    void streamingChanged();
    void relayRefreshTickChanged();
    void appVersionChanged();
    // One signal for two properties: writing either signInActive or shownUserCode makes bindings
    // on both re-read.
    void signInChanged();

private:
    // These initial values are what the view first shows: screen "loading" and platform "twitch",
    // with every flag false.
    QString m_screen = QStringLiteral("loading");
    QString m_obsPassword;
    QString m_setupCode;
    QString m_channel;
    QString m_platform = QStringLiteral("twitch");
    bool m_linked = false;
    QString m_errorText;
    QString m_noticeText;
    // Held by value, so the log lives and dies with the stub that returns it.
    ActivityLog m_log;
    bool m_obsConnected = false;
    bool m_reconnecting = false;
    int m_reconnectCountdown = -1;
    bool m_streaming = false;
    int m_relayRefreshTick = 0;
    QString m_appVersion;
    bool m_signInActive = false;
    QString m_shownUserCode;
};
