#pragma once

// The page side of self-update: when to check, what to tell the user, when to restart. The
// update service does the network, signature and file work.

#include "clock/activity.h"
#include "clock/lifetime.h"
#include "host/update/updateservice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class Clock;

class Updater : public QObject
{
    Q_OBJECT
    // Set by any check that finds an update; never cleared.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // The version of the last update found.
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    // That update's release notes as the manifest gave them; empty when it gave none.
    Q_PROPERTY(QString notes READ notes NOTIFY notesChanged)
    // What the last check the user asked for found, for the answer beside its button; NoAnswer
    // while it runs and until the first one ends. Silent checks leave it alone.
    Q_PROPERTY(CheckAnswer answer READ answer NOTIFY answerChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
    // Whole percent while installing, -1 while there is none.
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    // The text of the last failed install, empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // False for a copy that cannot replace itself (a system package, a build tree): the banner
    // then says how to update it instead of offering "Update".
    Q_PROPERTY(bool canInstall READ canInstall CONSTANT)

public:
    enum class CheckAnswer { NoAnswer, UpToDate, UpdateFound, CheckFailed };
    Q_ENUM(CheckAnswer)

    // service and clock must outlive the updater: the front end owns the service and destroys
    // the updater before it, so the service never goes first.
    Updater(UpdateService &service, Clock &clock, QObject *parent = nullptr);
    ~Updater() override;

    // The service's stall deadlines on `clock`, which must outlive the service.
    static UpdateTimerStart timersOn(Clock &clock);

    // `report`: the "Check for updates" button logs what it found; the silent start-up check
    // logs nothing.
    Q_INVOKABLE void checkForUpdate(bool report = true);
    // The banner's "Update" button.
    Q_INVOKABLE void installUpdate();

    QCoro::Task<> checkForUpdateTask(bool report);
    QCoro::Task<> installUpdateTask();

    bool available() const { return m_available; }
    QString version() const { return m_version; }
    QString notes() const { return m_notes; }
    CheckAnswer answer() const { return m_answer; }
    bool checking() const { return m_checking; }
    bool installing() const { return m_installing; }
    int progress() const { return m_progress; }
    QString errorText() const { return m_errorText; }
    bool canInstall() const { return m_service.canInstall(); }

    static constexpr std::chrono::milliseconds RestartPause{800};

signals:
    void availableChanged();
    void versionChanged();
    void notesChanged();
    void answerChanged();
    void checkingChanged();
    void installingChanged();
    void progressChanged();
    void errorTextChanged();
    // A line for the activity log, which the link controller writes.
    void logged(const QString &text, Activity::Kind type);

private:
    void setChecking(bool checking);
    void setInstalling(bool installing);
    void setProgress(int progress);
    void setErrorText(const QString &text);
    void setAnswer(CheckAnswer answer);
    void found(const UpdateRelease &release);
    void installFailed(const QString &text);

    UpdateService &m_service;
    Clock &m_clock;
    bool m_available = false;
    QString m_version;
    QString m_notes;
    CheckAnswer m_answer = CheckAnswer::NoAnswer;
    bool m_checking = false;
    bool m_installing = false;
    int m_progress = -1;
    QString m_errorText;
    Lifetime m_lifetime;
};
