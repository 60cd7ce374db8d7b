#pragma once

#include "cloud/cloudapi.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>

class LinkController;
struct LinkTimings;

// Links this computer to an account: browser sign-in (device authorization) or a setup code,
// both ending in establishLink.
class Pairing : public QObject
{
    Q_OBJECT
public:
    Pairing(LinkController *controller, CloudApi *api, QObject *parent = nullptr);

    QCoro::Task<> startSignIn();
    void cancelSignIn();
    QCoro::Task<> submitSetupCode();
    // The shared ending of both roads. Throws PairingFailure when the save fails.
    QCoro::Task<> establishLink(QJsonObject grant, QString successText, QString pairingCode);

    bool signInActive() const { return m_signInActive; }
    QString shownUserCode() const { return m_shownUserCode; }

    // The pause before each poll: intervalMs read as a number, 2000 ms (by default) when that is
    // 0 or not a number, then raised to the floor.
    static int signInInterval(const QJsonValue &intervalMs, const LinkTimings &timings);
    // expiresAt as milliseconds since the epoch: a number, or ISO 8601 / RFC 2822 text.
    static std::optional<qint64> readDeadline(const QJsonValue &expiresAt);

signals:
    void signInChanged();

private:
    void setSignIn(bool active, const QString &userCode);
    bool obsReady(const QString &errorText);

    LinkController *m_controller;
    CloudApi *m_api;
    bool m_signInActive = false;
    QString m_shownUserCode;
    bool m_cancelRequested = false;
};

// A pairing step failed; the message (possibly empty) is what the user sees.
class PairingFailure : public CloudError
{
public:
    using CloudError::CloudError;
};
