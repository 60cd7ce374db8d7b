import QtQuick

// The page's soft green glow: a radial gradient centred 20% from the left on the top edge,
// fading to transparent at 28% of the way to the farthest corner (an ellipse, as the page's
// default gradient shape is). Drawn with Canvas so it needs no shader.
Canvas {
    id: glow
    property color color: Theme.glow
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (width <= 0 || height <= 0)
            return
        const cx = 0.2 * width
        // Farthest corner from (cx, 0) is the bottom right; an ellipse through it keeps the
        // aspect of the distances along each axis.
        const rx = Math.SQRT2 * (width - cx)
        const ry = Math.SQRT2 * height
        ctx.save()
        ctx.translate(cx, 0)
        ctx.scale(1, ry / rx)
        const g = ctx.createRadialGradient(0, 0, 0, 0, 0, rx)
        g.addColorStop(0, glow.color)
        g.addColorStop(0.28, Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0))
        g.addColorStop(1, Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0))
        ctx.fillStyle = g
        ctx.fillRect(-cx, 0, width, height * rx / ry)
        ctx.restore()
    }
}
