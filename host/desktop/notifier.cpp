/*
 * Turns the front end's crash-alert and link-ended events into desktop notifications with fixed
 * translated texts. Each is dropped while the watched window is visible and not minimised, or when
 * no sink is set; otherwise its title is logged, the sink gets title and body, and notified is
 * emitted.
 */
#include "host/desktop/notifier.h"

#include "host/logging.h"

#include <QWindow>

Notifier::Notifier(QObject *parent)
    : QObject(parent)
{
}

QString Notifier::crashAlertTitle()
{
    return tr("OBS was lost during your stream");
}

QString Notifier::crashAlertBody()
{
    return tr("Kestrap Link sent a crash alert.");
}

QString Notifier::linkEndedTitle()
{
    return tr("The link has ended");
}

QString Notifier::linkEndedBody()
{
    return tr("Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.");
}

void Notifier::crashAlertSent()
{
    notify(crashAlertTitle(), crashAlertBody());
}

void Notifier::linkEnded()
{
    notify(linkEndedTitle(), linkEndedBody());
}

bool Notifier::windowInView() const
{
    // With no window set, nothing counts as in view, so notifications go out.
    return m_window && m_window->isVisible() && !(m_window->windowStates() & Qt::WindowMinimized);
}

void Notifier::notify(const QString &title, const QString &body)
{
    if (windowInView() || !m_sink)
        return;
    qCInfo(lcHost).noquote() << "notification:" << title;
    m_sink(title, body);
    emit notified(title, body);
}
