import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// The relay card (profile-box relay-card): how the streamer's relay stands in OBS, with the one
// button that adds, adopts or updates it. It draws nothing while OBS is not connected.
Rectangle {
    id: root
    objectName: "relay-card"
    // The controller's RelayCard, or null while there is none.
    property RelayCardLogic card: null

    readonly property bool live: card ? card.live : false
    visible: card !== null && card.shown
    implicitHeight: body.implicitHeight + 26
    radius: 14
    color: Theme.colorBgSubtle
    border.width: 1
    border.color: Theme.colorBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Relay in OBS")

    // How the relay stands changes while the streamer looks elsewhere: each new status is said
    // to a screen reader.
    readonly property string message: card ? card.message : ""
    onMessageChanged: {
        if (visible)
            announcer.say(message)
    }
    Announcer {
        id: announcer
        objectName: "relay-card-announcer"
    }

    ColumnLayout {
        id: body
        x: 14
        y: 13
        width: root.width - 28
        spacing: 0

        RowLayout {
            objectName: "relay-card-head"
            Layout.fillWidth: true
            spacing: 10
            Item {
                implicitWidth: 9
                implicitHeight: 9
                Rectangle {
                    // The live dot's ring.
                    anchors.centerIn: parent
                    width: 19
                    height: 19
                    radius: width / 2
                    color: Theme.liveRing
                    visible: root.live
                }
                Rectangle {
                    objectName: "status-dot"
                    property bool live: root.live
                    anchors.fill: parent
                    radius: width / 2
                    color: live ? Theme.colorSuccess : Theme.colorTextMuted
                }
            }
            KText {
                objectName: "profile-title"
                Layout.fillWidth: true
                text: qsTr("Relay in OBS")
                font.pixelSize: 0.86 * Theme.rem
                font.weight: Theme.weightHeavy
                Accessible.role: Accessible.Heading
            }
        }

        KText {
            objectName: "profile-sub"
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: root.card ? root.card.message : ""
            color: Theme.colorTextSecondary
            font.pixelSize: 0.78 * Theme.rem
            lineHeightEm: 1.45
        }

        // The scene choice (input-group relay-card-scene), only for a relay not yet in OBS.
        ColumnLayout {
            objectName: "relay-card-scene"
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: root.card ? root.card.sceneChoiceVisible : false
            spacing: 6
            KText {
                objectName: "input-label"
                Layout.fillWidth: true
                text: qsTr("Scene")
                color: Theme.colorTextSecondary
                font.pixelSize: 0.82 * Theme.rem
                font.weight: Theme.weightSemiBold
                Accessible.ignored: true
            }
            // The drop-down is read in only when the choice shows: a relay already in OBS (the
            // usual start) never needs it.
            Loader {
                Layout.fillWidth: true
                active: root.card ? root.card.sceneChoiceVisible : false
                Component.onCompleted: setSource("SceneBox.qml", {card: Qt.binding(() => root.card),
                                                                  accessibleName: qsTr("Scene")})
            }
        }

        PillButton {
            readonly property int actionKind: root.card ? root.card.actionKind : RelayCardLogic.Primary
            objectName: actionKind === RelayCardLogic.Link ? "relay-card-link" : "relay-card-btn"
            Layout.fillWidth: kind !== "link"
            Layout.topMargin: 12
            visible: root.card ? root.card.actionVisible : false
            kind: actionKind === RelayCardLogic.Link ? "link"
                : actionKind === RelayCardLogic.Secondary ? "secondary" : "primary"
            text: root.card ? root.card.actionText : ""
            enabled: root.card ? root.card.actionEnabled : false
            onClicked: root.card.activate()
        }
    }
}
