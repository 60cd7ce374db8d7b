#include "view/hideshortcut.h"

#include <QGuiApplication>
#include <QKeyEvent>

HideShortcut::HideShortcut(QObject *parent)
    : QObject(parent)
{
}

void HideShortcut::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    emit windowChanged();
}

bool HideShortcut::hides(int key, Qt::KeyboardModifiers modifiers, bool capsLock)
{
    // Qt names the Mac's Command key Control and its Control key Meta; elsewhere Meta is the
    // logo key, which a browser also reports as the meta key. Either one counts.
    if (key != Qt::Key_W || !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const bool upperCase = bool(modifiers & Qt::ShiftModifier) != capsLock;
    return !upperCase;
}

bool HideShortcut::capsLockOn(const QKeyEvent &event)
{
    const quint32 native = event.nativeModifiers();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("cocoa"))
        return native & (1u << 16); // NSEventModifierFlagCapsLock
    if (platform == QLatin1String("windows"))
        return native & 0x100u; // the Windows key mapper's CapsLock bit
    // X11 and Wayland (xkb) keep Caps Lock in the Lock modifier.
    return native & 0x2u;
}

bool HideShortcut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        auto *press = static_cast<QKeyEvent *>(event);
        if (hides(press->key(), press->modifiers(), capsLockOn(*press))) {
            press->accept();
            emit activated();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
