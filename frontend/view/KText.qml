import QtQuick

// Text with the page's defaults: Geist, primary colour, plain text (texts from outside are never
// read as markup; the few fixed texts with markup opt in explicitly).
Text {
    color: Theme.colorTextPrimary
    font.family: Theme.fontFamily
    font.pixelSize: Theme.rem
    font.weight: Theme.weightRegular
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    // A CSS-style line height in multiples of the font size; 0 keeps the font's own spacing.
    property real lineHeightEm: 0
    lineHeightMode: lineHeightEm > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: lineHeightEm > 0 ? Math.round(lineHeightEm * font.pixelSize) : 1.0
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
