#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>

// Desktop notifications for the events a streamer must not miss while the window is out of
// sight. Shown through the tray icon only when the main window is hidden or minimised: with
// the window in view the window itself says it.
class Notifier : public QObject
{
    Q_OBJECT
public:
    explicit Notifier(QObject *parent = nullptr);

    // Where notifications go (the tray icon's balloon); unset means nowhere.
    using Sink = std::function<void(const QString &title, const QString &body)>;
    void setSink(Sink sink) { m_sink = std::move(sink); }
    void setWindow(QWindow *window) { m_window = window; }

    static QString crashAlertTitle();
    static QString crashAlertBody();
    static QString linkEndedTitle();
    static QString linkEndedBody();

public slots:
    // OBS was lost during (or just after) a stream and the crash alert went out.
    void crashAlertSent();
    // The link with the account has ended (the cloud no longer accepts its credentials).
    void linkEnded();

signals:
    // Every notification that was passed to the sink.
    void notified(const QString &title, const QString &body);

private:
    void notify(const QString &title, const QString &body);
    bool windowInView() const;

    QPointer<QWindow> m_window;
    Sink m_sink;
};
