#include "view/pageglow.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>

#include <cmath>

namespace {

// The gradient's centre and radii on a page of that size. The farthest corner from the centre
// (20% across the top edge) is the bottom right; an ellipse through it keeps the aspect of the
// distances along each axis.
struct Ellipse
{
    QPointF centre;
    qreal rx = 0;
    qreal ry = 0;
};

Ellipse ellipseFor(QSizeF page)
{
    const qreal cx = 0.2 * page.width();
    return {QPointF(cx, 0), M_SQRT2 * (page.width() - cx), M_SQRT2 * page.height()};
}

} // namespace

PageGlow::PageGlow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void PageGlow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    m_stale = true;
    emit colorChanged();
    update();
}

void PageGlow::setPageSize(QSizeF size)
{
    if (m_pageSize == size)
        return;
    m_pageSize = size;
    const QRectF area = reach(size);
    setPosition(area.topLeft());
    setSize(area.size());
    m_stale = true;
    emit pageSizeChanged();
    update();
}

QRectF PageGlow::reach(QSizeF page)
{
    if (page.width() <= 0 || page.height() <= 0)
        return {};
    const Ellipse e = ellipseFor(page);
    const QRectF tinted(e.centre.x() - FadeStop * e.rx, 0, 2 * FadeStop * e.rx, FadeStop * e.ry);
    // Whole pixels, covering every tinted one.
    return tinted.intersected(QRectF(QPointF(0, 0), page)).toAlignedRect();
}

void PageGlow::paint(QPainter *painter)
{
    if (width() <= 0 || height() <= 0)
        return;
    const Ellipse e = ellipseFor(m_pageSize);
    QColor clear = m_color;
    clear.setAlphaF(0);
    QRadialGradient gradient(QPointF(0, 0), e.rx);
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(FadeStop, clear);
    gradient.setColorAt(1, clear);
    painter->setPen(Qt::NoPen);
    // Page coordinates, then the circle squeezed into the ellipse about its centre.
    painter->translate(-x(), -y());
    painter->translate(e.centre);
    painter->scale(1, e.ry / e.rx);
    painter->setBrush(gradient);
    const qreal toCircle = e.rx / e.ry;
    painter->drawRect(QRectF(x() - e.centre.x(), y() * toCircle, width(), height() * toCircle));
}

QSGNode *PageGlow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const qreal ratio = window()->effectiveDevicePixelRatio();
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_stale = true;
    }
    if (m_stale || !node->texture() || node->texture()->textureSize() != pixels) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter);
        painter.end();
        // The node deletes the texture it showed before.
        node->setTexture(window()->createTextureFromImage(image));
        m_stale = false;
    }
    node->setRect(boundingRect());
    return node;
}
