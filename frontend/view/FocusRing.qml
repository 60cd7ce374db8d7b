import QtQuick

// The keyboard focus ring: 2 pixels wide and 2 pixels clear of the control it surrounds, so it
// reads as a ring of its own on every fill, the green buttons included (they take the light
// ring: an accent ring there looks like a wider button). Put it in the control's background or
// on the control itself; it fills its parent and grows outwards.
Rectangle {
    id: ring
    objectName: "focus-ring"
    property bool shown: false
    // The surrounded control is green.
    property bool accentFill: false
    // The corner radius of the control it surrounds.
    property real controlRadius: 0
    readonly property int gap: 2
    readonly property int thickness: 2

    anchors.fill: parent
    anchors.margins: -(gap + thickness)
    radius: controlRadius > 0 ? controlRadius + gap + thickness : 0
    color: "transparent"
    border.width: thickness
    border.color: accentFill ? Theme.colorTextPrimary : Theme.colorAccent
    visible: shown
}
