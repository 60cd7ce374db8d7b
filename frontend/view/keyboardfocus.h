#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// Whether an item's active focus came from the keyboard (Tab, Backtab or a shortcut). Qt Quick's
// items do not say why they took the focus; the page's controls draw their focus ring only for
// focus the keyboard brought, as desktop controls do, so a click leaves no ring behind. A click
// on a control that already has the focus brings no new focus, so the ring stays.
class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged REQUIRED)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit KeyboardFocus(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool active() const { return m_active; }

signals:
    void targetChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setActive(bool active);

    QPointer<QQuickItem> m_target;
    bool m_active = false;
};
