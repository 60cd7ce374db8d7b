import QtQuick
import Kestrap.Link

// The page's and the log's scroll bar: a thin rounded bar along the right edge of its flickable,
// drawn only while the content is taller than the view. The handle shows the part in view;
// dragging it scrolls, and a press on the track brings the handle's middle to the press.
Rectangle {
    id: bar
    required property Flickable flickable
    // The handle is never shorter than the bar is wide.
    readonly property real minimumSize: height > 0 ? width / height : 0
    readonly property real size: flickable.visibleArea.heightRatio
    readonly property real position: flickable.visibleArea.yPosition
    readonly property real visualSize: Math.min(1, Math.max(minimumSize, size))
    readonly property real visualPosition: size >= minimumSize || size >= 1
        ? position : position * (1 - visualSize) / (1 - size)

    parent: flickable
    visible: flickable.contentHeight > flickable.height
    x: flickable.width - width
    width: 6
    height: flickable.height
    radius: 3
    color: Theme.colorBgSubtle
    Accessible.role: Accessible.ScrollBar

    function scrollTo(to) {
        const top = Math.max(0, Math.min(1 - size, to))
        flickable.contentY = top * flickable.contentHeight + flickable.originY
    }

    Rectangle {
        id: handle
        objectName: "scroll-handle"
        y: bar.visualPosition * bar.height
        width: bar.width
        height: bar.visualSize * bar.height
        radius: 3
        color: Theme.colorBorder
    }

    MouseArea {
        anchors.fill: parent
        property real grabbedAt: 0
        property real grabbedPosition: 0
        onPressed: (mouse) => {
            // A press beside the handle moves it there first; the drag goes on from there.
            if (mouse.y < handle.y || mouse.y > handle.y + handle.height)
                bar.scrollTo(mouse.y / bar.height - bar.size / 2)
            grabbedAt = mouse.y
            grabbedPosition = bar.position
        }
        onPositionChanged: (mouse) => {
            if (pressed)
                bar.scrollTo(grabbedPosition + (mouse.y - grabbedAt) / bar.height)
        }
    }
}
