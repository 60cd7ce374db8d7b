import QtQuick
import Kestrap.Link

// "Check for updates": only while an update service is there to answer it.
PillButton {
    id: link
    objectName: "update-check-link"
    property Updater updater: null
    readonly property bool checking: updater ? updater.checking : false
    readonly property bool installing: updater ? updater.installing : false
    kind: "link"
    visible: updater !== null
    text: checking ? "Checking for updates..." : "Check for updates"
    enabled: !checking && !installing
    onClicked: link.updater.checkForUpdate()
}
