import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts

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

    T.TextField {
        id: input
        objectName: group.inputName
        implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                       || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 contentHeight + topPadding + bottomPadding,
                                 placeholder.implicitHeight + topPadding + bottomPadding)
        Layout.fillWidth: true
        text: group.value
        onTextEdited: group.edited(text)
        onAccepted: group.accepted()
        activeFocusOnTab: true
        selectByMouse: true
        color: Theme.colorTextPrimary
        placeholderTextColor: Theme.colorTextMuted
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

        background: Item {
            implicitHeight: 20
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
    }
}
