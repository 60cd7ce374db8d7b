import QtQuick

// A short hint in a small pale box above the item it is put in, after the pointer has rested
// on that item for half a second; gone when the pointer leaves. Centred over the item, and kept
// 6 pixels inside the window.
Rectangle {
    id: tip
    objectName: "hover-tip"
    property string text
    // Whether the pointer is on the item.
    property bool hovered: false
    readonly property int margin: 6

    visible: false
    z: 1
    width: label.implicitWidth + 12
    height: label.implicitHeight + 12
    color: palette.toolTipBase
    border.width: 1
    border.color: palette.toolTipText
    Accessible.role: Accessible.ToolTip
    Accessible.name: text

    onHoveredChanged: {
        if (hovered) {
            rest.restart()
        } else {
            rest.stop()
            visible = false
        }
    }
    Timer {
        id: rest
        interval: 500
        onTriggered: {
            tip.place()
            tip.visible = true
        }
    }
    function place() {
        const owner = parent
        if (!owner)
            return
        let at = (owner.width - width) / 2
        const win = owner.Window.window
        if (win) {
            const left = owner.mapToItem(null, 0, 0).x
            at = Math.max(margin - left, Math.min(at, win.width - margin - width - left))
        }
        x = at
        y = -height - 3
    }

    // A faint shadow a pixel down and to the right.
    Rectangle {
        z: -1
        x: 1
        y: 1
        width: tip.width
        height: tip.height
        color: tip.palette.shadow
        opacity: 0.5
    }
    Text {
        id: label
        x: 6
        y: 6
        text: tip.text
        textFormat: Text.PlainText
        color: palette.toolTipText
    }
}
