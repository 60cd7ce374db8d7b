import QtQuick
import Kestrap.Link

// The activity log box (terminal-logs): the entries oldest first, each "> " and its text in the
// colour of its type, selectable for copying; a placeholder line while empty. Follows the newest
// entry while `autoScroll` is on; turning it off leaves the box where it is.
Rectangle {
    id: box
    objectName: "terminal-logs"
    required property ActivityLog log
    property bool autoScroll: true
    readonly property alias flickable: flick
    // Where a box made again (the window was built again) starts while `autoScroll` is off; the
    // box says where the user scrolled it.
    property real keptScroll: 0
    signal scrolled(real y)
    property bool restorePending: true

    implicitHeight: 116
    radius: 14
    color: Theme.colorBgSubtle
    border.width: 1
    border.color: Theme.colorBorder
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Activity log")

    // A line added to the list is drawn but not read: each new entry is also said to a screen
    // reader, the newest last.
    Announcer {
        id: announcer
        objectName: "log-announcer"
    }
    // The log by a plain reference: qmllint of Qt 6.4 cannot tell that the model is an object.
    readonly property var logModel: log
    Connections {
        target: box.logModel
        function onRowsInserted(parent, first, last) {
            for (let row = first; row <= last; ++row)
                announcer.say(box.log.data(box.log.index(row, 0), ActivityLog.TextRole))
        }
    }

    // A Tab stop of its own, so the keyboard reaches the log (the page scrolls to it) and reads
    // back through it with the arrow keys, Page Up and Down, Home and End.
    activeFocusOnTab: true
    FocusRing {
        shown: box.activeFocus
        controlRadius: box.radius
    }
    function scrollBy(pixels) {
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY + pixels))
    }
    Keys.onUpPressed: scrollBy(-20)
    Keys.onDownPressed: scrollBy(20)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_PageUp)
            scrollBy(-flick.height)
        else if (event.key === Qt.Key_PageDown)
            scrollBy(flick.height)
        else if (event.key === Qt.Key_Home)
            flick.contentY = 0
        else if (event.key === Qt.Key_End)
            box.scrollToEnd()
        else
            event.accepted = false
    }

    function scrollToEnd() {
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }
    // Layout settles after the model change; scroll once the new height is known.
    function followIfOn() {
        if (autoScroll)
            settle.restart()
    }
    onAutoScrollChanged: followIfOn()
    Timer {
        id: settle
        interval: 0
        onTriggered: box.scrollToEnd()
    }
    // The lines have their heights once a frame has laid them out.
    Connections {
        target: box.Window.window
        enabled: box.restorePending
        function onFrameSwapped() {
            box.restorePending = false
            if (!box.autoScroll)
                flick.contentY = Math.min(box.keptScroll, Math.max(0, flick.contentHeight - flick.height))
        }
    }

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
        onContentYChanged: {
            if (!box.restorePending)
                box.scrolled(contentY)
        }


        Column {
            id: lines
            width: flick.width - 8
            spacing: 5

            KText {
                objectName: "log-placeholder"
                visible: box.log.count === 0
                width: parent.width
                text: qsTr("Waiting for stream controls...")
                color: Theme.colorTextSecondary
                font.pixelSize: 0.78 * Theme.rem
                lineHeightEm: 1.35
            }
            Repeater {
                model: box.log
                // Every change of the log adds or removes lines here.
                onItemAdded: box.followIfOn()
                onItemRemoved: box.followIfOn()
                delegate: Item {
                    id: row
                    required property string text
                    required property int type
                    width: parent ? parent.width : 0
                    implicitHeight: line.implicitHeight
                    SelectableText {
                        id: line
                        objectName: "log-entry"
                        readonly property int entryType: row.type
                        width: parent.width
                        text: "> " + row.text
                        color: {
                            switch (row.type) {
                            case Activity.Success: return Theme.colorSuccess
                            case Activity.Error: return Theme.colorError
                            case Activity.Incoming: return Theme.colorAccent
                            default: return Theme.colorTextSecondary
                            }
                        }
                        font.pixelSize: 0.78 * Theme.rem
                        lineHeightEm: 1.35
                        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    }
                }
            }
        }
    }

    ThinScrollBar {
        flickable: flick
    }
}
