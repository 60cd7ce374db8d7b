import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// "connected": linked; serving stream controls, or waiting for OBS.
ColumnLayout {
    id: screen
    objectName: "screen-connected"
    required property LinkController controller
    required property ViewSwitches view
    property Updater updater: null
    property bool narrow: false

    readonly property bool obsConnected: controller.obsConnected
    readonly property bool reconnecting: controller.reconnecting
    readonly property int countdown: controller.reconnectCountdown
    readonly property string channel: controller.channel
    readonly property string platformLabel: controller.platformLabel
    spacing: 0

    // "Switch chat/profile" and "Forget setup" end the account link, so their first press only
    // asks, in place of the two buttons: "switch" or "forget" while it asks, empty otherwise.
    property string confirming: ""
    // Something on this screen that has just appeared wants to be seen (the page scrolls to it).
    signal revealRequested(Item item)
    signal updateFound(bool byKeyboard)
    // Set once the answer was yes: the screen is about to change, nothing more to press.
    property bool confirmed: false
    property Item confirmOpener: null

    function ask(which, opener) {
        confirming = which
        confirmOpener = opener
        // The safe answer takes the focus, so a second stray Enter changes nothing; the ring
        // shows where the keyboard asked.
        cancelButton.forceActiveFocus(opener.visualFocus ? Qt.TabFocusReason : Qt.MouseFocusReason)
    }
    function cancelConfirm() {
        const keyboard = cancelButton.visualFocus || confirmButton.visualFocus
        const opener = confirmOpener
        confirming = ""
        confirmOpener = null
        if (opener)
            opener.forceActiveFocus(keyboard ? Qt.TabFocusReason : Qt.MouseFocusReason)
    }
    function confirm() {
        if (confirmed)
            return
        confirmed = true
        if (confirming === "switch")
            controller.switchProfile()
        else if (confirming === "forget")
            controller.forgetSetup()
    }

    // A button of the half-width pair. Where half the width is tight (the smallest window, a
    // longer language), its label may take some of the pill's side padding, never reaching into
    // the rounded ends, before the pair has to stack.
    component HalfButton: PillButton {
        readonly property real labelWidth: contentItem.implicitWidth
        readonly property real tightPadding: 10
        leftPadding: Math.max(tightPadding, Math.min(16, (width - labelWidth) / 2))
        // Its own size must not follow the padding, which follows the width the row gives it.
        implicitWidth: labelWidth + 2 * tightPadding
    }

    // Escape answers no, wherever the focus is.
    Shortcut {
        sequence: "Escape"
        enabled: screen.confirming !== "" && !screen.confirmed
        onActivated: screen.cancelConfirm()
    }

    PanelHeader {
        Layout.fillWidth: true
        Layout.bottomMargin: 18
        title: screen.obsConnected ? qsTr("Ready for your stream") : qsTr("Waiting for OBS")
        titleColor: screen.obsConnected ? Theme.signalGreen : Theme.colorTextPrimary
        description: screen.obsConnected
            ? qsTr("Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window.")
            : qsTr("Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed.")
    }

    // The two cards are the screen's first Tab stop: a keyboard user hears how OBS and the chat
    // stand, and a stray Enter there changes nothing (the buttons that end the link come later).
    Item {
        id: status
        objectName: "status"
        Layout.fillWidth: true
        Layout.bottomMargin: 20
        implicitHeight: statusGrid.implicitHeight
        activeFocusOnTab: true
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("%1: %2, %3: %4").arg(obsCard.title).arg(obsCard.line).arg(chatCard.title).arg(chatCard.line)
        FocusRing {
            shown: status.activeFocus
            controlRadius: 14
        }

        GridLayout {
            id: statusGrid
            objectName: "status-grid"
            width: parent.width
            columns: screen.narrow ? 1 : 2
            columnSpacing: 12
            rowSpacing: 12

            StatusCard {
                id: obsCard
                objectName: "status-card-obs"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: qsTr("OBS Studio")
                live: screen.obsConnected
                line: screen.obsConnected ? qsTr("Authenticated") : qsTr("Not connected")
            }
            StatusCard {
                id: chatCard
                objectName: "status-card-chat"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: qsTr("Chat profile")
                live: true
                line: screen.platformLabel + " · #" + (screen.channel !== "" ? screen.channel : qsTr("connected"))
            }
        }
    }

    Rectangle {
        id: waitBox
        objectName: "obs-wait-box"
        visible: !screen.obsConnected
        Layout.fillWidth: true
        Layout.bottomMargin: 14
        implicitHeight: Math.max(waitText.implicitHeight, retry.implicitHeight) + 22
        radius: 14
        color: Theme.colorBgSubtle
        border.width: 1
        border.color: Theme.colorBorder

        KText {
            id: waitText
            objectName: "obs-wait-text"
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: waitBox.width - 28 - 12 - retry.width
            color: Theme.colorTextSecondary
            font.pixelSize: 0.8 * Theme.rem
            text: screen.reconnecting ? qsTr("Looking for OBS…")
                  : screen.countdown >= 0 ? qsTr("Retrying automatically in %ns", "", screen.countdown)
                  : qsTr("Open OBS to connect.")
            Accessible.role: Accessible.StaticText
        }
        PillButton {
            id: retry
            objectName: "obs-retry"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            text: screen.reconnecting ? qsTr("Connecting…") : qsTr("Retry now")
            enabled: !screen.reconnecting
            onClicked: screen.controller.retryObsNow()
        }
    }

    // The relay card's place: it draws nothing while OBS is not connected.
    Item {
        objectName: "relay-card-slot"
        Layout.fillWidth: true
        Layout.bottomMargin: relayCard.visible ? 14 : 0
        implicitHeight: relayCard.visible ? relayCard.implicitHeight : 0
        RelayCard {
            id: relayCard
            width: parent.width
            card: screen.controller && screen.controller.relayCard ? screen.controller.relayCard : null
        }
    }

    Rectangle {
        id: profile
        objectName: "profile-box"
        Layout.fillWidth: true
        Layout.bottomMargin: 14
        implicitHeight: profileTexts.implicitHeight + 26
        radius: 14
        color: Theme.colorBgSubtle
        border.width: 1
        border.color: Theme.colorBorder
        Column {
            id: profileTexts
            x: 14
            y: 13
            width: profile.width - 28
            spacing: 0
            KText {
                objectName: "profile-title"
                width: parent.width
                text: qsTr("Controlling #%1 on %2").arg(screen.channel).arg(screen.platformLabel)
                font.pixelSize: 0.86 * Theme.rem
                font.weight: Theme.weightHeavy
            }
            KText {
                objectName: "profile-sub"
                width: parent.width
                text: qsTr("Streaming from another %1 profile? Switch chat/profile and enter that profile's setup code.").arg(screen.platformLabel)
                color: Theme.colorTextSecondary
                font.pixelSize: 0.78 * Theme.rem
                lineHeightEm: 1.45
            }
        }
    }

    GridLayout {
        id: actionRow
        objectName: "action-row"
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        columnSpacing: 8
        rowSpacing: 8
        // Side by side at half the width each while both labels fit on one line at that width;
        // one above the other, each at full width, only where a label cannot (a long translation).
        columns: Math.max(switchButton.labelWidth, forgetButton.labelWidth) + 2 * switchButton.tightPadding
                 <= (width - columnSpacing) / 2 ? 2 : 1
        visible: screen.confirming === ""
        HalfButton {
            id: switchButton
            objectName: "btn-secondary"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("Switch chat/profile")
            onClicked: screen.ask("switch", switchButton)
        }
        HalfButton {
            id: forgetButton
            objectName: "btn-secondary"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("Forget setup")
            onClicked: screen.ask("forget", forgetButton)
        }
    }

    // The question in place of the two buttons, with the safe answer first.
    Rectangle {
        id: confirmBox
        objectName: "confirm-box"
        visible: screen.confirming !== ""
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        implicitHeight: confirmColumn.implicitHeight + 24
        radius: 14
        color: Theme.errorBoxBackground
        border.width: 1
        border.color: Theme.errorBoxBorder
        Accessible.role: Accessible.AlertMessage
        Accessible.name: question.text

        ColumnLayout {
            id: confirmColumn
            x: 14
            y: 12
            width: confirmBox.width - 28
            spacing: 12
            KText {
                id: question
                objectName: "confirm-box-text"
                Layout.fillWidth: true
                color: Theme.colorTextPrimary
                font.pixelSize: 0.84 * Theme.rem
                lineHeightEm: 1.45
                text: screen.confirming === "forget"
                      ? (screen.channel !== ""
                         ? qsTr("Forget this computer's setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.").arg(screen.channel)
                         : qsTr("Forget this computer's setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone."))
                      : (screen.channel !== ""
                         ? qsTr("Unlink #%1? Remote commands stop until you pair again.").arg(screen.channel)
                         : qsTr("Unlink this chat profile? Remote commands stop until you pair again."))
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                PillButton {
                    id: cancelButton
                    objectName: "btn-secondary"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Cancel")
                    enabled: !screen.confirmed
                    onClicked: screen.cancelConfirm()
                }
                PillButton {
                    id: confirmButton
                    objectName: "btn-danger"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    kind: "danger"
                    text: screen.confirming === "forget" ? qsTr("Forget") : qsTr("Unlink")
                    enabled: !screen.confirmed
                    onClicked: screen.confirm()
                }
            }
        }
    }

    PillButton {
        objectName: "btn-danger"
        Layout.fillWidth: true
        kind: "danger"
        text: qsTr("Disconnect OBS + chat")
        onClicked: screen.controller.disconnectAll()
    }

    UpdateCheckLink {
        Layout.fillWidth: true
        Layout.topMargin: 12
        updater: screen.updater
        onRevealRequested: (item) => screen.revealRequested(item)
        onUpdateFound: (byKeyboard) => screen.updateFound(byKeyboard)
    }

    RowLayout {
        objectName: "logs-header"
        Layout.fillWidth: true
        Layout.topMargin: 20
        Layout.bottomMargin: 8
        KText {
            objectName: "logs-label"
            Layout.fillWidth: true
            text: qsTr("Activity log")
            color: Theme.colorTextSecondary
            font.pixelSize: 0.72 * Theme.rem
            font.weight: Theme.weightSemiBold
            font.letterSpacing: 0.02 * 0.72 * Theme.rem
        }
        ButtonBase {
            id: toggle
            objectName: "autoscroll-toggle"
            readonly property bool on: screen.view.autoScroll
            readonly property string toolTipText: qsTr("Automatically scroll to the newest log entry")
            text: on ? qsTr("Auto-scroll: On") : qsTr("Auto-scroll: Off")
            onClicked: screen.view.autoScroll = !screen.view.autoScroll
            leftPadding: 10
            rightPadding: 10
            topPadding: 3
            bottomPadding: 3
            font.family: Theme.fontFamily
            font.pixelSize: 0.68 * Theme.rem
            font.weight: Theme.weightSemiBold
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: on
            Accessible.description: toolTipText
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            contentItem: Text {
                text: toggle.text
                font: toggle.font
                textFormat: Text.PlainText
                color: toggle.on ? Theme.colorAccent : toggle.hovered ? Theme.colorTextPrimary : Theme.colorTextSecondary
            }
            background: Rectangle {
                radius: height / 2
                color: toggle.on ? Theme.colorAccentSubtle : "transparent"
                border.width: 1
                border.color: toggle.visualFocus ? Theme.colorAccent : toggle.on ? Theme.toggleOnBorder : Theme.colorBorder
                FocusRing {
                    shown: toggle.visualFocus
                    controlRadius: height / 2
                }
            }
            HoverTip {
                text: toggle.toolTipText
                hovered: toggle.hovered
            }
        }
    }

    LogBox {
        Layout.fillWidth: true
        Layout.preferredHeight: 116
        log: screen.controller.activityLog
        autoScroll: screen.view.autoScroll
        keptScroll: screen.view.logScroll
        onScrolled: (y) => screen.view.logScroll = y
    }
}
