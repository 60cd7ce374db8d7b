import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// "pairing": link this computer to an account, by browser sign-in or by setup code.
ColumnLayout {
    id: screen
    objectName: "screen-pairing"
    required property LinkController controller
    required property ViewSwitches view
    readonly property bool signingIn: controller.signInActive
    readonly property string userCode: controller.shownUserCode
    spacing: 0

    // Markup-escapes a text from outside before it goes into one of our own styled texts.
    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;")
    }

    PanelHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 18
        title: "Connect your account"
        description: "Sign in with your Kestrap account to let this computer respond to your stream controls. Your browser opens for approval."
    }

    // The notices of this screen ask for a setup code: they show while its form does.
    MessageBox {
        objectName: "notice-box"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        visible: text !== "" && codeForm.visible
        text: screen.controller.noticeFor === LinkController.SetupCode ? screen.controller.noticeText : ""
    }

    MessageBox {
        id: waiting
        objectName: "signin-wait-box"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        visible: screen.signingIn
        textFormat: Text.StyledText
        text: screen.userCode === ""
              ? "Waiting for approval in your browser."
              : "Waiting for approval in your browser — confirm the code <b>" + screen.escaped(screen.userCode) + "</b> matches."
        Accessible.name: screen.userCode === ""
              ? qsTr("Waiting for approval in your browser.")
              : qsTr("Waiting for approval in your browser — confirm the code %1 matches.").arg(screen.userCode)
    }

    // No browser opened the approval page: its address, to copy into one by hand.
    RowLayout {
        objectName: "approval-url-row"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        visible: screen.signingIn && screen.controller.approvalUrl !== ""
        spacing: 12

        SelectableText {
            id: urlText
            objectName: "approval-url"
            Layout.fillWidth: true
            text: screen.controller.approvalUrl
            wrapMode: TextEdit.WrapAnywhere
            color: Theme.colorTextSecondary
            font.pixelSize: 0.8 * Theme.rem
        }
        PillButton {
            objectName: "btn-secondary"
            compact: true
            text: qsTr("Copy")
            Accessible.description: qsTr("Copy the approval page's address")
            onClicked: {
                urlText.selectAll()
                urlText.copy()
                urlText.deselect()
            }
        }
    }

    PillButton {
        objectName: "btn-secondary"
        Layout.fillWidth: true
        visible: screen.signingIn
        text: "Cancel"
        onClicked: screen.controller.cancelSignIn()
    }

    PillButton {
        objectName: "btn-primary"
        Layout.fillWidth: true
        visible: !screen.signingIn
        kind: "primary"
        text: "Sign in with Kestrap"
        onClicked: screen.controller.startSignIn()
    }

    PillButton {
        objectName: "setup-code-toggle"
        Layout.fillWidth: true
        Layout.topMargin: 12
        visible: !screen.signingIn
        kind: "link"
        text: screen.view.setupCodeFormShown ? "Hide setup code option" : "Use a setup code instead"
        onClicked: {
            screen.view.setupCodeFormShown = !screen.view.setupCodeFormShown
            // The form opens with the cursor in its field.
            if (screen.view.setupCodeFormShown)
                screen.view.setupCodeFocusPending = true
        }
    }

    ColumnLayout {
        id: codeForm
        objectName: "setup-code-form"
        Layout.fillWidth: true
        Layout.topMargin: 12
        visible: !screen.signingIn && screen.view.setupCodeFormShown
        spacing: 0

        function submit() {
            // An empty code is refused by the controller with a text that says so; the cursor
            // goes to the field where the code belongs.
            if (code.value === "")
                code.input.forceActiveFocus()
            screen.controller.submitSetupCode()
        }

        // Asked for by the controller (a switch of profile, an ended link): the form opens with the
        // cursor in the field.
        function takeFocusIfAsked() {
            if (!screen.view.setupCodeFocusPending || !visible)
                return
            screen.view.setupCodeFocusPending = false
            code.input.forceActiveFocus()
        }
        // Once laid out and shown: focus given earlier would not stick.
        Component.onCompleted: focusSoon.restart()
        Connections {
            target: screen.view
            function onSetupCodeFocusPendingChanged() { focusSoon.restart() }
        }
        Timer {
            id: focusSoon
            interval: 0
            onTriggered: codeForm.takeFocusIfAsked()
        }

        Field {
            id: code
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            label: "Setup code"
            inputName: "setup-code"
            placeholder: "e.g. 192847"
            // Room for a pasted code with spaces; the controller keeps at most six characters
            // once the spaces are gone, and the field shows what it kept.
            maximumLength: 64
            value: screen.controller.setupCode
            onEdited: (text) => {
                screen.controller.setupCode = text
                if (code.input.text !== screen.controller.setupCode)
                    code.input.text = Qt.binding(() => code.value)
            }
            onAccepted: codeForm.submit()
        }

        PillButton {
            objectName: "btn-secondary"
            Layout.fillWidth: true
            text: "Finish setup"
            onClicked: codeForm.submit()
        }
    }
}
