import QtQuick
import Kestrap.Link

// What every button of the page shares, on Qt Quick alone: a label (`contentItem`) inside the
// paddings over a `background` that fills the button; the pointer's press, release and hover; a
// Tab stop that a click also takes; Space pressing on its release, as desktop buttons do; the
// focus ring's cue (`visualFocus`, for focus the keyboard brought); and a screen reader's press.
// Kinds of buttons set their label, background, paddings and accessible role.
Item {
    id: control
    property string text
    property font font
    property real leftPadding: 0
    property real rightPadding: 0
    property real topPadding: 0
    property real bottomPadding: 0
    property Item contentItem: null
    property Item background: null

    readonly property bool hovered: hover.hovered && enabled
    readonly property bool pressed: pointer.containsPress || spaceHeld
    readonly property bool visualFocus: activeFocus && keyboardFocus.active
    // Space is held down on it: it looks pressed, and presses when the key comes up.
    property bool spaceHeld: false

    signal clicked()

    implicitWidth: Math.max(background ? background.implicitWidth : 0,
                            (contentItem ? contentItem.implicitWidth : 0) + leftPadding + rightPadding)
    implicitHeight: Math.max(background ? background.implicitHeight : 0,
                             (contentItem ? contentItem.implicitHeight : 0) + topPadding + bottomPadding)
    activeFocusOnTab: true
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: control.clicked()

    // The background under the label, across the whole button; the label within the paddings.
    // The label's size is set, not bound, and after a change of the paddings only once that change
    // is done: a padding may follow the label's natural width (the connected screen's half-width
    // buttons), which the label's new width would change again while the padding is being set.
    function placeBackground() {
        if (!background)
            return
        background.parent = control
        background.z = -1
        background.x = 0
        background.y = 0
        background.width = Qt.binding(() => control.width)
        background.height = Qt.binding(() => control.height)
    }
    function placeContent() {
        if (!contentItem)
            return
        contentItem.parent = control
        contentItem.x = leftPadding
        contentItem.y = topPadding
        contentItem.width = Math.max(0, width - leftPadding - rightPadding)
        contentItem.height = Math.max(0, height - topPadding - bottomPadding)
    }
    onBackgroundChanged: placeBackground()
    onContentItemChanged: placeContent()
    onWidthChanged: placeContent()
    onHeightChanged: placeContent()
    onLeftPaddingChanged: placeSoon.restart()
    onRightPaddingChanged: placeSoon.restart()
    onTopPaddingChanged: placeSoon.restart()
    onBottomPaddingChanged: placeSoon.restart()
    Timer {
        id: placeSoon
        interval: 0
        onTriggered: control.placeContent()
    }
    Component.onCompleted: {
        placeBackground()
        placeContent()
    }

    onEnabledChanged: if (!enabled) spaceHeld = false
    onActiveFocusChanged: if (!activeFocus) spaceHeld = false
    Keys.onSpacePressed: (event) => {
        if (!event.isAutoRepeat)
            control.spaceHeld = true
    }
    Keys.onReleased: (event) => {
        event.accepted = event.key === Qt.Key_Space
        if (!event.accepted || event.isAutoRepeat || !control.spaceHeld)
            return
        control.spaceHeld = false
        control.clicked()
    }

    KeyboardFocus {
        id: keyboardFocus
        target: control
    }
    HoverHandler {
        id: hover
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: control.forceActiveFocus(Qt.MouseFocusReason)
        onClicked: control.clicked()
    }
}
