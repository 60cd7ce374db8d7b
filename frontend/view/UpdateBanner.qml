import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// The update banner (update-banner and its parts). It shows once a check has found an update and
// stays for the life of the program. It reads the Updater: available, version, installing,
// progress (a percentage, or -1 while there is none), canInstall and installUpdate(). A copy that
// cannot replace itself shows the version and how to update it, without the button.
Rectangle {
    id: banner
    objectName: "update-banner"
    property Updater updater: null
    readonly property bool installing: updater ? updater.installing : false
    readonly property int progress: updater ? updater.progress : -1
    readonly property bool canInstall: updater ? updater.canInstall : false

    visible: updater !== null && updater.available
    // A Tab stop of its own (before its button), read out whole; "Check for updates" sends the
    // focus here when it finds an update.
    activeFocusOnTab: true
    Accessible.role: Accessible.AlertMessage
    Accessible.name: titleText.text + (notesText.text !== "" ? ". " + notesText.text : "")
                     + (subText.visible ? ". " + subText.text : "")
    FocusRing {
        shown: banner.activeFocus
        controlRadius: banner.radius
    }
    implicitHeight: column.implicitHeight + 24
    radius: 16
    color: Theme.colorAccentSubtle
    border.width: 1
    border.color: Theme.accentBorder

    ColumnLayout {
        id: column
        x: 14
        y: 12
        width: banner.width - 28
        spacing: 10

        RowLayout {
            objectName: "update-banner-row"
            Layout.fillWidth: true
            spacing: 10
            KText {
                objectName: "update-icon"
                text: "↑"
                color: Theme.colorAccent
                font.pixelSize: 1.05 * Theme.rem
                font.weight: Theme.weightBold
                Accessible.ignored: true
            }
            ColumnLayout {
                objectName: "update-info"
                Layout.fillWidth: true
                spacing: 0
                KText {
                    id: titleText
                    objectName: "update-title"
                    Layout.fillWidth: true
                    text: qsTr("Update available: v%1").arg(banner.updater ? banner.updater.version : "")
                    font.pixelSize: 0.82 * Theme.rem
                    font.weight: Theme.weightHeavy
                }
                // The release notes, when the manifest has them: what the new version brings,
                // as plain text (they come from outside), cut after a few lines.
                KText {
                    id: notesText
                    objectName: "update-notes"
                    visible: text !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: banner.updater ? banner.updater.notes.trim() : ""
                    color: Theme.colorTextPrimary
                    font.pixelSize: 0.74 * Theme.rem
                    lineHeightEm: 1.4
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    Accessible.name: qsTr("Release notes: %1").arg(text)
                }
                Rectangle {
                    objectName: "update-progress-bar"
                    visible: banner.installing && banner.progress >= 0
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    implicitHeight: 5
                    radius: 2.5
                    color: Theme.progressTrack
                    Rectangle {
                        objectName: "update-progress-fill"
                        height: parent.height
                        radius: parent.radius
                        width: parent.width * Math.max(0, Math.min(100, banner.progress)) / 100
                        color: Theme.colorAccent
                        Behavior on width { NumberAnimation { duration: Theme.transitionFast; easing.type: Easing.InOutQuad } }
                    }
                }
                KText {
                    id: subText
                    objectName: "update-sub"
                    visible: !(banner.installing && banner.progress >= 0)
                    Layout.fillWidth: true
                    text: banner.canInstall ? qsTr("A new version is ready to install")
                                            : qsTr("Update Kestrap Link with the package manager you installed it with")
                    color: Theme.colorTextSecondary
                    font.pixelSize: 0.74 * Theme.rem
                }
            }
            PillButton {
                objectName: "btn-update"
                visible: banner.canInstall && !banner.installing
                kind: "primary"
                compact: true
                topPadding: 8
                bottomPadding: 8
                text: qsTr("Update")
                onClicked: banner.updater.installUpdate()
            }
        }
        ColumnLayout {
            objectName: "update-disclaimer"
            // What the button does; there is no button to do it where the copy cannot install.
            visible: banner.canInstall && !banner.installing
            Layout.fillWidth: true
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.accentRule }
            KText {
                Layout.fillWidth: true
                text: qsTr("Updating restarts Kestrap Link and briefly disconnects OBS and chat. It reconnects automatically — best to update while you're not live.")
                color: Theme.colorTextSecondary
                font.pixelSize: 0.72 * Theme.rem
            }
        }
    }
}
