import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// A labelled text field (input-group, input-label, input). The field's text is bound to a
// controller value by the user of this component: bind `value`, write back in `edited`.
ColumnLayout {
    id: group
    objectName: "input-group"
    property alias label: labelText.text
    property alias placeholder: input.placeholderText
    property alias echoMode: input.echoMode
    property alias maximumLength: input.maximumLength
    property alias input: input
    property string value: ""
    property string inputName: "input"
    signal edited(string text)
    signal accepted()

    spacing: 8

    KText {
        id: labelText
        objectName: "input-label"
        Layout.fillWidth: true
        color: Theme.colorTextSecondary
        font.pixelSize: 0.82 * Theme.rem
        font.weight: Theme.weightSemiBold
        Accessible.ignored: true
    }

    TextInput {
        id: input
        objectName: group.inputName
        // The hint shown while the field is empty.
        property string placeholderText
        property color placeholderTextColor: Theme.colorTextMuted
        // Focus the keyboard brought (the page keeps such a field in sight as the page moves).
        readonly property bool visualFocus: activeFocus && keyboardFocus.active
        Layout.fillWidth: true
        text: group.value
        onTextEdited: group.edited(text)
        onAccepted: group.accepted()
        activeFocusOnTab: true
        selectByMouse: true
        color: Theme.colorTextPrimary
        selectionColor: Theme.colorAccentHover
        selectedTextColor: Theme.colorTextPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 0.98 * Theme.rem
        leftPadding: 14
        rightPadding: 14
        topPadding: 12
        bottomPadding: 12
        verticalAlignment: TextInput.AlignVCenter
        Accessible.name: labelText.text
        Accessible.role: Accessible.EditableText
        // Qt Quick 6.4 gives a field whose accessible state says "password" an empty name, and sets
        // that state itself once a screen reader is about. The field still reports a password
        // field to the screen reader from its echo mode; only the name-hiding state is declined,
        // so the field keeps its label as its name.
        Accessible.onPasswordEditChanged: {
            if (Accessible.passwordEdit)
                Accessible.passwordEdit = false
        }

        KeyboardFocus {
            id: keyboardFocus
            target: input
        }

        // Under the text (a child below its parent): the box, and the ring around it.
        Item {
            id: frame
            z: -1
            anchors.fill: parent
            // A field shows its focus however it got it: the cursor goes where the ring is.
            FocusRing {
                shown: input.activeFocus
                controlRadius: 12
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.colorSurface
                border.width: 1
                border.color: input.activeFocus ? Theme.colorAccent : Theme.colorBorder
                Behavior on border.color { ColorAnimation { duration: Theme.transitionFast; easing.type: Easing.InOutQuad } }
            }
        }

        // The hint inside the empty field; it makes way for the first character typed (or composed).
        Text {
            id: placeholder
            x: input.leftPadding
            y: input.topPadding
            width: input.width - (input.leftPadding + input.rightPadding)
            height: input.height - (input.topPadding + input.bottomPadding)
            text: input.placeholderText
            font: input.font
            color: input.placeholderTextColor
            verticalAlignment: input.verticalAlignment
            visible: !input.length && !input.preeditText
                     && (!input.activeFocus || input.horizontalAlignment !== Qt.AlignHCenter)
            elide: Text.ElideRight
            renderType: input.renderType
            textFormat: Text.PlainText
        }
    }
}
