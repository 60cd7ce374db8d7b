import QtQuick

// The error box and the notice box: a tinted, bordered box holding one text. `tone` picks the
// colours; the text is plain unless the user of the box builds escaped markup itself.
Rectangle {
    id: box
    property string tone: "notice"    // "notice" or "error"
    property alias text: label.text
    property alias textFormat: label.textFormat
    property alias label: label

    implicitHeight: label.implicitHeight + 24
    radius: 14
    color: tone === "error" ? Theme.errorBoxBackground : Theme.colorAccentSubtle
    border.width: 1
    border.color: tone === "error" ? Theme.errorBoxBorder : Theme.accentBorder
    Accessible.role: tone === "error" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: label.text

    KText {
        id: label
        objectName: box.objectName + "-text"
        x: 14
        y: 12
        width: box.width - 28
        color: box.tone === "error" ? Theme.colorError : Theme.colorTextSecondary
        font.pixelSize: 0.84 * Theme.rem
        lineHeightEm: box.tone === "error" ? 0 : 1.45
        Accessible.ignored: true
    }
}
