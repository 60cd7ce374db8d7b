import QtQuick
import QtQuick.Layouts

// "loading": the start-up restore runs.
ColumnLayout {
    objectName: "screen-loading"
    spacing: 0
    PanelHeader {
        Layout.fillWidth: true
        Layout.topMargin: 32
        Layout.bottomMargin: 32
        alignment: Text.AlignHCenter
        title: qsTr("Restoring session...")
        description: qsTr("Reconnecting to OBS and your command channel.")
    }
}
