#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

class QKeyEvent;

// The window's hide key: a key press whose key value is "w" with Command or Control held,
// whatever other modifiers are held too. The key value is the character the key types, so Shift
// or Caps Lock (either one, not both) make it "W" and leave the press alone. Qt reports Caps Lock
// only in the platform's native modifier bits, which is why this is not a QML Shortcut; the
// press is taken at the window, before any field, and not passed on.
class HideShortcut : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged REQUIRED)
public:
    explicit HideShortcut(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // The rule itself, for the three facts Qt gives about a press.
    static bool hides(int key, Qt::KeyboardModifiers modifiers, bool capsLock);
    // Caps Lock as the platform reports it in the press's native modifiers.
    static bool capsLockOn(const QKeyEvent &event);

signals:
    void windowChanged();
    void activated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
};
