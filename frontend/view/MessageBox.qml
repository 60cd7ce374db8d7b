import QtQuick
import Kestrap.Link

// The error box and the notice box: a tinted, bordered box holding one text. `tone` picks the
// colours; the text is plain unless the user of the box builds escaped markup itself. A
// `selectable` box holds plain text that can be selected and copied (an error may carry an
// address the user has to open by hand).
Rectangle {
    id: box
    property string tone: "notice"    // "notice" or "error"
    property string text: ""
    property int textFormat: Text.PlainText
    property bool selectable: false
    readonly property color textColour: tone === "error" ? Theme.colorError : Theme.colorTextSecondary
    readonly property real lineHeightEm: tone === "error" ? 0 : 1.45

    implicitHeight: labelLoader.implicitHeight + 24
    radius: 14
    color: tone === "error" ? Theme.errorBoxBackground : Theme.colorAccentSubtle
    border.width: 1
    border.color: tone === "error" ? Theme.errorBoxBorder : Theme.accentBorder
    Accessible.role: tone === "error" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: text

    // The text's item: only the kind this box uses, and only while there is a text (most boxes
    // wait empty and hidden, and a selectable one is a whole text document).
    Loader {
        id: labelLoader
        x: 14
        y: 12
        width: box.width - 28
        active: box.text !== ""
        sourceComponent: box.selectable ? plainLabel : styledLabel
    }
    // Each label is only ever made by this box, so it may name it; qmllint of Qt 6.4 cannot know
    // that (no bound components yet).
    // qmllint disable unqualified
    Component {
        id: styledLabel
        KText {
            objectName: box.objectName + "-text"
            text: box.text
            textFormat: box.textFormat
            color: box.textColour
            font.pixelSize: 0.84 * Theme.rem
            lineHeightEm: box.lineHeightEm
            Accessible.ignored: true
        }
    }
    Component {
        id: plainLabel
        SelectableText {
            objectName: box.objectName + "-text"
            text: box.text
            color: box.textColour
            font.pixelSize: 0.84 * Theme.rem
            lineHeightEm: box.lineHeightEm
            Accessible.ignored: true
        }
    }
    // qmllint enable unqualified
}
