import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// "obs": the OBS connect form, with the optional setup steps.
ColumnLayout {
    id: screen
    objectName: "screen-obs"
    required property LinkController controller
    required property ViewSwitches view
    spacing: 0

    // The cursor starts in the password field, once it is laid out and shown (focus given
    // earlier would not stick).
    Component.onCompleted: focusSoon.restart()
    Timer {
        id: focusSoon
        interval: 0
        onTriggered: password.input.forceActiveFocus()
    }

    // One numbered guide step; `chip` adds a code chip after the text.
    component Step: Item {
        id: step
        property int number
        property alias text: stepText.text
        property string chip: ""
        objectName: "guide-step"
        width: parent.width
        implicitHeight: Math.max(stepText.implicitHeight, chipBox.visible ? chipBox.height : 0)
        Accessible.role: Accessible.ListItem
        Accessible.name: stepText.text.replace(/<[^>]*>/g, "").replace(/&gt;/g, ">") + chip
        KText {
            // The list marker, right-aligned in the list's 20-pixel indent.
            width: 20
            x: -20
            text: step.number + ". "
            horizontalAlignment: Text.AlignRight
            color: Theme.colorTextSecondary
            font.pixelSize: 0.84 * Theme.rem
            lineHeightEm: 1.55
            wrapMode: Text.NoWrap
            Accessible.ignored: true
        }
        KText {
            id: stepText
            width: step.chip === "" ? step.width : Math.min(implicitWidth, step.width - chipBox.width)
            textFormat: Text.StyledText
            color: Theme.colorTextSecondary
            font.pixelSize: 0.84 * Theme.rem
            lineHeightEm: 1.55
            Accessible.ignored: true
        }
        Rectangle {
            id: chipBox
            objectName: "guide-code"
            visible: step.chip !== ""
            x: stepText.width
            anchors.verticalCenter: stepText.verticalCenter
            width: chipText.implicitWidth + 12
            height: chipText.implicitHeight + 4
            radius: 6
            color: Theme.colorBgSubtle
            KText {
                id: chipText
                x: 6
                y: 2
                text: step.chip
                color: Theme.colorAccent
                font.family: "monospace"
                font.pixelSize: 0.8 * Theme.rem
                font.weight: Theme.weightHeavy
                wrapMode: Text.NoWrap
                Accessible.ignored: true
            }
        }
    }

    PanelHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 18
        title: qsTr("Connect OBS Studio")
        description: qsTr("Let Kestrap Link switch scenes and recover your stream from this computer.")
    }

    ButtonBase {
        id: guideToggle
        objectName: "guide-toggle"
        Layout.fillWidth: true
        Layout.bottomMargin: 14
        text: screen.view.setupStepsShown ? qsTr("Hide setup steps") : qsTr("Show setup steps")
        onClicked: screen.view.setupStepsShown = !screen.view.setupStepsShown
        leftPadding: 13
        rightPadding: 13
        topPadding: 11
        bottomPadding: 11
        font.family: Theme.fontFamily
        font.pixelSize: 0.86 * Theme.rem
        font.weight: Theme.weightSemiBold
        Accessible.role: Accessible.Button
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: Text {
            text: guideToggle.text
            font: guideToggle.font
            textFormat: Text.PlainText
            color: Theme.colorTextPrimary
            verticalAlignment: Text.AlignVCenter
            // A label too long for the bar (a long translation) takes a second line rather than
            // running past the bar's edge.
            wrapMode: Text.Wrap
        }
        background: Rectangle {
            radius: 12
            color: guideToggle.hovered ? Theme.colorAccentSubtle : Theme.colorBgSubtle
            border.width: 1
            border.color: guideToggle.visualFocus ? Theme.colorAccent
                          : guideToggle.hovered ? Theme.guideHoverBorder : Theme.colorBorder
            Behavior on color { ColorAnimation { duration: Theme.transitionFast; easing.type: Easing.InOutQuad } }
            Behavior on border.color { ColorAnimation { duration: Theme.transitionFast; easing.type: Easing.InOutQuad } }
            FocusRing {
                shown: guideToggle.visualFocus
                controlRadius: 12
            }
        }
    }

    Rectangle {
        id: guide
        objectName: "guide-content"
        visible: screen.view.setupStepsShown
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        implicitHeight: steps.implicitHeight + 32
        radius: 14
        color: Theme.colorSurface
        border.width: 1
        border.color: Theme.colorBorder
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Setup steps")

        // Built only while the steps show: most starts never open them.
        Loader {
            id: steps
            x: 16 + 20
            y: 16
            width: guide.width - 32 - 20
            active: screen.view.setupStepsShown
            sourceComponent: Column {
                spacing: 8
                Step { number: 1; text: qsTr("Open OBS Studio on this PC") }
                Step { number: 2; text: qsTr("Click <b>Tools</b> &gt; <b>WebSocket Server Settings</b>") }
                Step { number: 3; text: qsTr("Check <b>\"Enable WebSocket server\"</b>") }
                // The steps are only ever made by the loader above, inside this screen; qmllint of
                // Qt 6.4 takes the screen's id in a component for an unbound name.
                // qmllint disable unqualified
                Step { number: 4; text: qsTr("Ensure the Server Port is "); chip: String(screen.controller.obsPort) }
                // qmllint enable unqualified
                Step { number: 5; text: qsTr("If <b>\"Enable Authentication\"</b> is checked, paste the password below.") }
            }
        }
    }

    // What happened to the password this form asks for (OBS's changed), said above the field.
    MessageBox {
        objectName: "notice-box"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        visible: text !== ""
        text: screen.controller.noticeFor === LinkController.ObsPassword ? screen.controller.noticeText : ""
    }

    Field {
        id: password
        Layout.fillWidth: true
        Layout.bottomMargin: found.visible ? 8 : 16
        label: qsTr("OBS password")
        inputName: "obs-password"
        placeholder: qsTr("Leave blank if none")
        echoMode: TextInput.Password
        value: screen.controller.obsPassword
        onEdited: (text) => screen.controller.obsPassword = text
        onAccepted: screen.controller.connectObs()
    }

    // The field holds what OBS's own settings on this computer say; typing replaces it.
    KText {
        id: found
        objectName: "obs-password-source"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        visible: screen.controller.obsPasswordFound
        text: qsTr("Found in OBS's settings on this computer")
        color: Theme.colorTextMuted
        font.pixelSize: 0.76 * Theme.rem
    }

    PillButton {
        objectName: "btn-primary"
        Layout.fillWidth: true
        kind: "primary"
        text: qsTr("Connect OBS")
        onClicked: screen.controller.connectObs()
    }
}
