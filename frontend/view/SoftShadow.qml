import QtQuick

// A CSS-like outer box shadow without shader effects, so that it also draws under the software
// renderer the tests use: a stack of rounded rectangles whose summed alpha falls off across the
// blur band, the way a blurred shadow edge does.
Item {
    id: shadow
    property real radius: 0
    property real offsetY: 0
    property real blur: 0
    property color color: "black"
    readonly property int layers: 10

    y: offsetY
    Repeater {
        model: shadow.layers
        Rectangle {
            // Each layer covers the band from its own edge inward; layer 0 is the outermost.
            readonly property real grow: shadow.blur / 2 - shadow.blur * (index + 0.5) / shadow.layers
            x: -grow
            y: -grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: Math.max(0, shadow.radius + grow)
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b,
                           1 - Math.pow(1 - shadow.color.a, 1 / shadow.layers))
        }
    }
}
