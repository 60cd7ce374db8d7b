import QtQuick
import Kestrap.Link

// The relay card's scene drop-down (relay-scene): the scenes OBS has, showing the card's choice.
// Built on Qt Quick's own items, as the page's other controls are: Qt's controls would stay loaded
// (libraries, style and some 80 types) for the life of the program once the choice had shown,
// also while the window waits in the tray. It looks and answers as the desktop drop-down users
// know: a click or Space, Enter or Return opens the list below the box (above it when there is no
// room below); Up and Down choose the neighbouring scene at once while the list is closed and move
// the highlight while it is open; a click on a row or Enter, Return or Space chooses; Escape or a
// click elsewhere closes it without choosing.
Item {
    id: scene
    // The relay card's logic, whose scenes this offers; and the name a screen reader gives it.
    property RelayCardLogic card: null
    property string accessibleName

    readonly property var model: scene.card ? scene.card.sceneNames : []
    readonly property int count: model.length
    property int currentIndex: -1
    readonly property string currentText: currentIndex >= 0 && currentIndex < count ? model[currentIndex] : ""
    // The row the keyboard or the pointer is on while the list is open.
    property int highlightedIndex: -1
    readonly property bool opened: popup.shown
    readonly property bool visualFocus: activeFocus && keyboardFocus.active
    property font font
    // Space is held down: the list opens, or takes the highlighted row, when the key comes up.
    property bool spaceHeld: false

    objectName: "relay-scene"
    font.family: Theme.fontFamily
    font.pixelSize: 0.9 * Theme.rem
    implicitWidth: label.implicitWidth + indicator.width
    implicitHeight: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.ComboBox
    Accessible.name: accessibleName
    Accessible.description: currentText
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: scene.toggle()

    // The card's selection decides what shows; choosing a row selects it.
    function showSelection() {
        const names = scene.model
        let at = -1
        for (let i = 0; i < names.length; ++i) {
            if (names[i] === scene.card.selectedScene) {
                at = i
                break
            }
        }
        currentIndex = at
    }
    onModelChanged: {
        showSelection()
        if (opened)
            highlightedIndex = currentIndex
    }
    Component.onCompleted: showSelection()
    Connections {
        target: scene.card
        function onChanged() { scene.showSelection() }
    }
    // A user's choice: the card hears of it only when it is another scene than the one shown.
    function choose(index) {
        if (index < 0 || index >= count || index === currentIndex)
            return
        currentIndex = index
        scene.card.selectScene(model[index])
    }

    function open() {
        if (opened || count === 0 || !scene.Window.contentItem)
            return
        highlightedIndex = currentIndex
        popup.shown = true
        popup.place()
        list.positionViewAtIndex(Math.max(0, currentIndex), ListView.Contain)
    }
    function close() {
        popup.shown = false
        highlightedIndex = -1
    }
    function toggle() {
        if (opened)
            close()
        else
            open()
    }
    // Closing also for a box that goes away with its card, while the list is open.
    onVisibleChanged: if (!visible) close()
    onActiveFocusChanged: {
        if (!activeFocus) {
            spaceHeld = false
            if (scene.Window.active)
                close()
        }
    }

    Keys.onPressed: (event) => {
        const last = count - 1
        switch (event.key) {
        case Qt.Key_Up:
            if (opened)
                highlightedIndex = Math.max(0, highlightedIndex - 1)
            else if (currentIndex > 0)
                choose(currentIndex - 1)
            break
        case Qt.Key_Down:
            if (opened)
                highlightedIndex = Math.min(last, highlightedIndex + 1)
            else
                choose(Math.min(last, currentIndex + 1))
            break
        case Qt.Key_Home:
            if (opened)
                highlightedIndex = 0
            else
                choose(0)
            break
        case Qt.Key_End:
            if (opened)
                highlightedIndex = last
            else
                choose(last)
            break
        case Qt.Key_Enter:
        case Qt.Key_Return:
            if (opened) {
                choose(highlightedIndex)
                close()
            } else {
                open()
            }
            break
        case Qt.Key_Space:
            if (!event.isAutoRepeat)
                spaceHeld = true
            break
        case Qt.Key_Escape:
        case Qt.Key_Back:
            if (!opened) {
                event.accepted = false
                return
            }
            close()
            break
        default:
            event.accepted = false
            return
        }
        event.accepted = true
        if (opened && highlightedIndex >= 0)
            list.positionViewAtIndex(highlightedIndex, ListView.Contain)
    }
    Keys.onReleased: (event) => {
        event.accepted = event.key === Qt.Key_Space
        if (!event.accepted || event.isAutoRepeat || !spaceHeld)
            return
        spaceHeld = false
        if (opened) {
            choose(highlightedIndex)
            close()
        } else {
            open()
        }
    }

    KeyboardFocus {
        id: keyboardFocus
        target: scene
    }

    // The box: the ring around it for focus the keyboard brought, and its accent border then.
    FocusRing {
        shown: scene.visualFocus
        controlRadius: 12
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.colorSurface
        border.width: 1
        border.color: scene.visualFocus ? Theme.colorAccent : Theme.colorBorder
    }
    Text {
        id: label
        width: parent.width - indicator.width
        height: parent.height
        leftPadding: 14
        rightPadding: indicator.width + 8
        text: scene.currentText
        font: scene.font
        color: Theme.colorTextPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    // The up-and-down arrows of the desktop drop-down, as the page's palette draws them.
    Image {
        id: indicator
        x: parent.width - width
        y: (parent.height - height) / 2
        width: 40
        height: 28
        source: "images/updown.png"
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: scene.forceActiveFocus(Qt.MouseFocusReason)
        onClicked: scene.toggle()
    }

    // The open list, over everything in the window while open (neither the card nor the page's
    // scroll view clips it), with a catcher over the rest of the window: a press elsewhere closes
    // the list without choosing and goes on to what lies under it; a press on the box closes it.
    Item {
        id: popup
        property bool shown: false
        parent: shown ? scene.Window.contentItem : null
        visible: shown
        z: 1000
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0

        // Where the box is in the window.
        property point boxAt
        function place() {
            boxAt = scene.mapToItem(popup.parent, 0, 0)
        }
        onWidthChanged: if (shown) place()
        onHeightChanged: if (shown) place()
        // The list goes with the box when the page under it moves (the wheel, a card growing).
        Connections {
            target: popup.shown ? scene.Window.window : null
            function onAfterAnimating() { popup.place() }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: (mouse) => {
                const onBox = scene.contains(scene.mapFromItem(popup, mouse.x, mouse.y))
                scene.close()
                mouse.accepted = onBox
            }
        }

        // The list's rounded background, hidden under the rows but for a highlighted row's corners.
        // Below the box when it fits, else above it, else as far up as the window allows; never
        // taller than the window, with 6 pixels to spare above and below.
        Rectangle {
            id: frame
            readonly property int margin: 6
            readonly property real below: popup.boxAt.y + scene.height
            x: popup.boxAt.x
            y: below + height <= popup.height - margin ? below
                : popup.boxAt.y - height >= margin ? popup.boxAt.y - height
                : Math.max(margin, popup.height - margin - height)
            width: scene.width
            height: Math.min(list.contentHeight, popup.height - 2 * margin)
            radius: 12
            color: Theme.colorSurface
            border.width: 1
            border.color: Theme.colorBorder

            ListView {
                id: list
                objectName: "relay-scene-list"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: scene.model
                currentIndex: scene.highlightedIndex
                highlightMoveDuration: 0
                Accessible.role: Accessible.List
                Accessible.name: scene.accessibleName

                // A square light grey border over the rows, as the list has always been drawn; it
                // goes with the rows as they scroll.
                Rectangle {
                    z: 10
                    width: parent.width
                    height: parent.height
                    color: "transparent"
                    border.color: "#bdbdbd"
                }

                // Each row is only ever made by this list, so it may name the drop-down; qmllint of
                // Qt 6.4 cannot know that (no bound components yet).
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: row
                    required property string modelData
                    required property int index
                    readonly property bool highlighted: scene.highlightedIndex === index
                    readonly property bool hovered: rowHover.hovered
                    width: scene.width
                    height: rowText.implicitHeight + 24
                    color: highlighted ? Theme.colorAccentSubtle : Theme.colorSurface
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData
                    Accessible.selected: highlighted
                    Accessible.selectable: true
                    Accessible.onPressAction: {
                        scene.choose(index)
                        scene.close()
                    }

                    Text {
                        id: rowText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: row.modelData
                        font: scene.font
                        color: Theme.colorTextPrimary
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    // The highlight follows the pointer where the platform shows hover effects.
                    HoverHandler {
                        id: rowHover
                        // qmllint disable type
                        enabled: Qt.styleHints.useHoverEffects
                        // qmllint enable type
                        onHoveredChanged: if (hovered) scene.highlightedIndex = row.index
                    }
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton
                        onClicked: {
                            scene.choose(row.index)
                            scene.close()
                        }
                    }
                }
            }
            // qmllint enable unqualified
            ThinScrollBar {
                flickable: list
            }
        }
    }
}
