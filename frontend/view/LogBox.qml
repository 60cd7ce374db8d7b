import QtQuick
import QtQuick.Controls.Basic

// The activity log box (terminal-logs): the entries oldest first, each "> " and its text in the
// colour of its type; a placeholder line while empty. Follows the newest entry while
// `autoScroll` is on; turning it off leaves the box where it is.
Rectangle {
    id: box
    objectName: "terminal-logs"
    property var entries: []
    property bool autoScroll: true
    readonly property alias flickable: flick

    implicitHeight: 116
    radius: 14
    color: Theme.colorBgSubtle
    border.width: 1
    border.color: Theme.colorBorder
    Accessible.role: Accessible.List
    Accessible.name: "Activity log"

    function colourFor(type) {
        switch (type) {
        case "success": return Theme.colorSuccess
        case "error": return Theme.colorError
        case "incoming": return Theme.colorAccent
        default: return Theme.colorTextSecondary
        }
    }

    function scrollToEnd() {
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }
    // Layout settles after the model change; scroll once the new height is known.
    function followIfOn() {
        if (autoScroll)
            Qt.callLater(scrollToEnd)
    }
    onEntriesChanged: followIfOn()
    onAutoScrollChanged: followIfOn()

    Flickable {
        id: flick
        x: 12
        y: 12
        width: box.width - 24
        height: box.height - 24
        clip: true
        contentWidth: width
        contentHeight: lines.height
        boundsBehavior: Flickable.StopAtBounds
        onContentHeightChanged: box.followIfOn()

        ScrollBar.vertical: ScrollBar {
            id: bar
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            width: 6
            // Sits in the box's right padding.
            x: flick.width + 6 - width / 2 - 1
            padding: 0
            contentItem: Rectangle { implicitWidth: 6; radius: 3; color: Theme.colorBorder }
            background: Rectangle { implicitWidth: 6; radius: 3; color: Theme.colorBgSubtle }
        }

        Column {
            id: lines
            width: flick.width - 8
            spacing: 5

            KText {
                objectName: "log-placeholder"
                visible: box.entries.length === 0
                width: parent.width
                text: "Waiting for stream controls..."
                color: Theme.colorTextSecondary
                font.pixelSize: 0.78 * Theme.rem
                lineHeightEm: 1.35
            }
            Repeater {
                model: box.entries
                KText {
                    objectName: "log-entry"
                    required property var modelData
                    readonly property string entryType: modelData.type
                    width: lines.width
                    text: "> " + modelData.text
                    color: box.colourFor(modelData.type)
                    font.pixelSize: 0.78 * Theme.rem
                    lineHeightEm: 1.35
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                }
            }
        }
    }
}
