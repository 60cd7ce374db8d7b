import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// "Check for updates" (only while an update service is there to answer it), and the answer right
// under it, where the user looks after pressing it: up to date, could not check, or the version
// found (the page then also scrolls the banner into view).
ColumnLayout {
    id: root
    property Updater updater: null
    readonly property bool checking: updater ? updater.checking : false
    readonly property bool installing: updater ? updater.installing : false
    readonly property int answer: updater ? updater.answer : Updater.NoAnswer
    visible: updater !== null
    spacing: 6
    // The answer has just appeared under the button and wants to be seen.
    signal revealRequested(Item item)
    // A check pressed here found an update: the banner at the top wants to be seen, and takes the
    // keyboard's focus when the keyboard pressed the button.
    signal updateFound(bool byKeyboard)

    // The button is disabled while it checks, which takes the keyboard's focus away from it; the
    // focus comes back when the check ends, with its ring when the keyboard pressed it (Qt gives
    // it back on its own, but as if from nowhere), so the next Tab goes on from here.
    property bool refocus: false
    property int refocusReason: Qt.OtherFocusReason
    onCheckingChanged: {
        if (!checking)
            refocusSoon.restart()
    }
    Timer {
        id: refocusSoon
        interval: 0
        onTriggered: {
            const refocus = root.refocus
            root.refocus = false
            if (root.answer === Updater.UpdateFound) {
                root.updateFound(refocus && root.refocusReason === Qt.TabFocusReason)
                return
            }
            if (!refocus || !link.enabled)
                return
            link.focus = false
            link.forceActiveFocus(root.refocusReason)
        }
    }

    PillButton {
        id: link
        objectName: "update-check-link"
        Layout.fillWidth: true
        kind: "link"
        text: root.checking ? qsTr("Checking for updates...") : qsTr("Check for updates")
        enabled: !root.checking && !root.installing
        onClicked: {
            root.refocus = link.activeFocus
            root.refocusReason = link.visualFocus ? Qt.TabFocusReason : Qt.MouseFocusReason
            root.updater.checkForUpdate()
        }
    }

    KText {
        id: answerText
        objectName: "update-check-answer"
        Layout.fillWidth: true
        visible: !root.checking && text !== ""
        onVisibleChanged: {
            if (visible)
                root.revealRequested(answerText)
        }
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 0.78 * Theme.rem
        color: root.answer === Updater.CheckFailed ? Theme.colorError : Theme.colorSuccess
        text: {
            switch (root.answer) {
            case Updater.UpToDate: return qsTr("Kestrap Link is up to date.")
            case Updater.CheckFailed: return qsTr("Could not check for updates right now.")
            case Updater.UpdateFound:
                return qsTr("Update available: v%1 — see the banner at the top.").arg(root.updater.version)
            default: return ""
            }
        }
        Accessible.role: Accessible.AlertMessage
    }
}
