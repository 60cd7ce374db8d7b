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
    // Each layer covers the band from its own edge inward; layer 0 is the outermost.
    readonly property var layerGrowth: {
        const out = []
        for (let i = 0; i < layers; ++i)
            out.push(blur / 2 - blur * (i + 0.5) / layers)
        return out
    }
    readonly property color layerColour: Qt.rgba(color.r, color.g, color.b, 1 - Math.pow(1 - color.a, 1 / layers))

    // No layers while nothing shows them (the shadow of a button that is not primary, or of a
    // hidden one): each costs the first frame an item with its bindings.
    Repeater {
        model: shadow.visible ? shadow.layerGrowth : []
        Rectangle {
            required property real modelData
            readonly property SoftShadow box: parent as SoftShadow
            x: -modelData
            y: -modelData
            width: (box ? box.width : 0) + 2 * modelData
            height: (box ? box.height : 0) + 2 * modelData
            radius: Math.max(0, (box ? box.radius : 0) + modelData)
            color: box ? box.layerColour : "transparent"
        }
    }
}
