import QtQuick

// The panel: the translucent card that holds the current screen. It is created once with the
// page, so its fade-in and rise play only when the page first shows; screens swap inside it.
Item {
    id: panel
    objectName: "panel"
    property bool narrow: false
    property real padding: narrow ? 20 : 24
    property real radius: narrow ? 18 : 22
    default property alias content: body.data
    readonly property alias body: body

    implicitHeight: body.implicitHeight + 2 * padding

    // The rise is drawn with a translation so the layout around the panel does not move.
    property real rise: 8
    transform: Translate { y: panel.rise }
    opacity: 0
    Component.onCompleted: appear.start()
    ParallelAnimation {
        id: appear
        NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.InOutQuad }
        NumberAnimation { target: panel; property: "rise"; from: 8; to: 0; duration: 350; easing.type: Easing.InOutQuad }
    }

    SoftShadow {
        width: parent.width
        height: parent.height
        radius: panel.radius
        offsetY: 24
        blur: 70
        color: Theme.panelShadow
    }
    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: Theme.panelBackground
        border.width: 1
        border.color: Theme.colorBorder
    }
    Item {
        id: body
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
