pragma Singleton
import QtQuick

// The design tokens, by name.
QtObject {
    readonly property color colorBg: "#0B0C10"
    readonly property color colorBgSubtle: "#111214"
    readonly property color colorSurface: "#141416"
    readonly property color colorBorder: "#2A2A2E"
    readonly property color colorTextPrimary: "#F5F0E8"
    readonly property color colorTextSecondary: "#9B9890"
    readonly property color colorTextMuted: "#6B6860"
    readonly property color colorAccent: "#5CB88A"
    readonly property color colorAccentHover: "#4A9E72"
    readonly property color colorAccentSubtle: Qt.rgba(92 / 255, 184 / 255, 138 / 255, 0.12)
    readonly property color colorSuccess: "#5CB88A"
    readonly property color signalGreen: colorSuccess
    readonly property color colorError: "#E05252"
    readonly property int transitionFast: 150
    readonly property int transitionBase: 250

    readonly property real rem: 16
    readonly property string fontFamily: "Geist"
}
