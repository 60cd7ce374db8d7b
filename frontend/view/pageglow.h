#pragma once

#include <QColor>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>

// The page's soft green glow: a radial gradient centred 20% from the left on the top edge,
// fading to transparent at 28% of the way to the farthest corner (an ellipse, as the page's
// default gradient shape is). The item places itself over the part of the page the glow reaches
// and paints only there: beyond it the gradient is transparent, and a page-sized canvas cost the
// first frame several milliseconds of painting nothing.
//
// The glow is painted once into an image that becomes the scene graph's texture, and only that
// texture is kept. (A painted item keeps its canvas beside the texture made from it, which on the
// software renderer are two copies of about 0.27 MiB each.)
class PageGlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The page the glow belongs to; the item's own geometry follows from it.
    Q_PROPERTY(QSizeF pageSize READ pageSize WRITE setPageSize NOTIFY pageSizeChanged)
public:
    // Where the gradient reaches transparency, as a share of the way to the farthest corner.
    static constexpr qreal FadeStop = 0.28;

    explicit PageGlow(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(QSizeF size);

    // The part of a page of that size that the glow tints, in page coordinates.
    static QRectF reach(QSizeF page);

    void paint(QPainter *painter);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

signals:
    void colorChanged();
    void pageSizeChanged();

private:
    QColor m_color;
    QSizeF m_pageSize;
    // The texture shows an older color or size.
    bool m_stale = true;
};
