pragma Singleton
import QtQuick

// The design tokens, by name, plus the few measures that recur across components.
QtObject {
    // Colours (the page's custom properties).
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

    // Transitions, in milliseconds (all "ease").
    readonly property int transitionFast: 150
    readonly property int transitionBase: 250

    // Colours that only one component uses, written as the CSS did (#RRGGBBAA there, #AARRGGBB here).
    readonly property color panelBackground: "#db141416"
    readonly property color panelShadow: "#73000000"
    readonly property color errorBoxBackground: "#12b91c1c"
    readonly property color errorBoxBorder: Qt.rgba(185 / 255, 28 / 255, 28 / 255, 0.18)
    readonly property color accentBorder: Qt.rgba(92 / 255, 184 / 255, 138 / 255, 0.18)
    readonly property color accentRule: Qt.rgba(92 / 255, 184 / 255, 138 / 255, 0.14)
    readonly property color progressTrack: "#295cb88a"
    readonly property color guideHoverBorder: "#595cb88a"
    readonly property color liveRing: "#245cb88a"
    readonly property color primaryShadow: "#2e5cb88a"
    readonly property color toggleOnBorder: "#665cb88a"
    readonly property color dangerBackground: "#0fb91c1c"
    readonly property color dangerBackgroundHover: "#1ab91c1c"
    readonly property color dangerBorder: "#29b91c1c"
    readonly property color glow: Qt.rgba(92 / 255, 184 / 255, 138 / 255, 0.08)

    // Type: sizes in rem against a 16-pixel root.
    readonly property real rem: 16
    // Geist when the embedded faces loaded, the system UI font otherwise.
    readonly property var families: Qt.fontFamilies()
    // The linter knows Qt.application only as the plain QML engine's, which has no font; under Qt
    // Quick it has one.
    // qmllint disable type
    readonly property string fontFamily: families.indexOf("Geist") >= 0 ? "Geist" : Qt.application.font.family
    // qmllint enable type
    readonly property int weightRegular: Font.Normal      // 400
    readonly property int weightMedium: Font.Medium       // 500
    readonly property int weightSemiBold: Font.DemiBold   // 600
    // 650 has no face of its own; like a browser with static faces, it resolves to the 700 face.
    readonly property int weightHeavy: Font.Bold
    readonly property int weightBold: Font.Bold           // 700

    // The narrow-window rules apply at this width and below.
    readonly property int narrowWidth: 480
}
