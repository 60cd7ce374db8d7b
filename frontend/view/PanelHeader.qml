import QtQuick
import QtQuick.Layouts

// A screen's title and description (panel-header, panel-title, panel-desc).
ColumnLayout {
    id: header
    objectName: "panel-header"
    property alias title: titleText.text
    property alias titleColor: titleText.color
    property alias description: descText.text
    property int alignment: Text.AlignLeft
    spacing: 8

    KText {
        id: titleText
        objectName: "panel-title"
        Layout.fillWidth: true
        horizontalAlignment: header.alignment
        font.pixelSize: 1.3 * Theme.rem
        font.weight: Theme.weightHeavy
        Accessible.role: Accessible.Heading
    }
    KText {
        id: descText
        objectName: "panel-desc"
        Layout.fillWidth: true
        horizontalAlignment: header.alignment
        color: Theme.colorTextSecondary
        font.pixelSize: 0.93 * Theme.rem
        lineHeightEm: 1.55
    }
}
