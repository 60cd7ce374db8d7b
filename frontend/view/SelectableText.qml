import QtQuick
import Kestrap.Link

// Read-only text that can be selected with the mouse and copied, drawn as KText draws: Geist,
// primary colour, plain text, wrapped, with the same CSS-style line height.
TextEdit {
    id: edit
    // A CSS-style line height in multiples of the font size; 0 keeps the font's own spacing.
    property real lineHeightEm: 0

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    activeFocusOnTab: false
    color: Theme.colorTextPrimary
    selectionColor: Theme.colorAccentHover
    selectedTextColor: Theme.colorTextPrimary
    font.family: Theme.fontFamily
    font.pixelSize: Theme.rem
    font.weight: Theme.weightRegular
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    LineHeight {
        document: edit.textDocument
        pixels: edit.lineHeightEm > 0 ? Math.round(edit.lineHeightEm * edit.font.pixelSize) : 0
    }
    HoverHandler {
        cursorShape: Qt.IBeamCursor
    }
}
