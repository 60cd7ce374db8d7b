#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// The pointer shape over an item, kept on the item itself. A HoverHandler's shape shows only
// while the item takes hover events, which a disabled item does not; the item's own cursor shows
// whether it is enabled or not, so a disabled button can show the not-allowed pointer.
class ItemCursor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged REQUIRED)
    Q_PROPERTY(Qt::CursorShape shape READ shape WRITE setShape NOTIFY shapeChanged)
public:
    explicit ItemCursor(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    Qt::CursorShape shape() const { return m_shape; }
    void setShape(Qt::CursorShape shape);

signals:
    void targetChanged();
    void shapeChanged();

private:
    void apply();

    QPointer<QQuickItem> m_target;
    Qt::CursorShape m_shape = Qt::ArrowCursor;
};
