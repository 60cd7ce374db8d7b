#include "view/pageglow.h"

#include <QPainter>
#include <QRadialGradient>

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
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void PageGlow::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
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
