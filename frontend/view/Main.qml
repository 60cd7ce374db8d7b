import QtQuick
import QtQuick.Controls.Basic
import Kestrap.Link

Window {
    id: window
    objectName: "main"
    color: Theme.colorBg
    visible: true

    readonly property string appVersion: Page.shell ? Page.shell.applicationVersion : ""

    Column {
        objectName: "container"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        width: Math.min(parent.width, 460) - 48
        spacing: 18

        Row {
            objectName: "header"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Image {
                objectName: "logo-icon"
                source: "qrc:/icons/32x32.png"
                width: 32; height: 32
                Accessible.name: "Kestrap"
            }
            Column {
                Text {
                    objectName: "title"
                    text: "Kestrap Link"
                    color: Theme.colorTextPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 1.08 * Theme.rem
                    font.weight: 650
                }
                Text {
                    objectName: "version-label"
                    visible: window.appVersion !== ""
                    text: "v" + window.appVersion
                    color: Theme.colorTextMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 0.72 * Theme.rem
                    font.weight: 600
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
