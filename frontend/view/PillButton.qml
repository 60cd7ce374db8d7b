import QtQuick
import Kestrap.Link

// The page's buttons. kind: "primary", "secondary", "danger" or "link" (the link-style button);
// compact: the natural-width small variant (wait box, update banner).
ButtonBase {
    id: control
    property string kind: "secondary"
    property bool compact: false
    property real fontSize: compact ? 0.78 * Theme.rem : (kind === "link" ? 0.78 * Theme.rem : 0.94 * Theme.rem)
    property int fontWeight: kind === "link" ? Theme.weightSemiBold : Theme.weightHeavy
    property int textAlignment: Text.AlignHCenter

    readonly property bool pointed: hovered && enabled

    font.family: Theme.fontFamily
    font.pixelSize: fontSize
    font.weight: fontWeight
    leftPadding: kind === "link" ? 0 : (compact ? 14 : 16)
    rightPadding: leftPadding
    topPadding: kind === "link" ? 0 : (compact ? 6 : 12)
    bottomPadding: topPadding
    opacity: enabled ? 1 : (kind === "link" ? 0.6 : 0.5)
    Accessible.role: Accessible.Button

    // Enter and Return press the focused button, as Space does (and as they did in the page this
    // window was first drawn as).
    Keys.onReturnPressed: (event) => control.pressKey(event)
    Keys.onEnterPressed: (event) => control.pressKey(event)
    function pressKey(event) {
        if (event.isAutoRepeat)
            return
        control.clicked()
    }

    // Lifted one pixel under the pointer (primary only).
    transform: Translate { y: control.kind === "primary" && control.pointed ? -1 : 0 }

    // Disabled: half opacity (the link kind .6) and the not-allowed pointer.
    ItemCursor {
        target: control
        shape: control.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
    }

    contentItem: Text {
        text: control.text
        font: control.font
        textFormat: Text.PlainText
        horizontalAlignment: control.textAlignment
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: {
            switch (control.kind) {
            case "primary": return "white"
            case "danger": return Theme.colorError
            case "link": return control.pointed ? Theme.colorAccent : Theme.colorTextMuted
            default: return Theme.colorTextPrimary
            }
        }
        Behavior on color { ColorAnimation { duration: Theme.transitionBase; easing.type: Easing.InOutQuad } }
    }

    background: Item {
        implicitHeight: control.kind === "link" ? 0 : 20
        SoftShadow {
            visible: control.kind === "primary"
            width: parent.width
            height: parent.height
            radius: height / 2
            offsetY: 10
            blur: 24
            color: Theme.primaryShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            visible: control.kind !== "link"
            border.width: control.kind === "primary" ? 0 : 1
            border.color: {
                switch (control.kind) {
                case "danger": return Theme.dangerBorder
                case "secondary": return control.pointed ? Theme.colorTextMuted : Theme.colorBorder
                default: return "transparent"
                }
            }
            color: {
                switch (control.kind) {
                case "primary": return control.pointed ? Theme.colorAccentHover : Theme.colorAccent
                case "danger": return control.pointed ? Theme.dangerBackgroundHover : Theme.dangerBackground
                default: return Theme.colorSurface
                }
            }
            Behavior on color { ColorAnimation { duration: Theme.transitionBase; easing.type: Easing.InOutQuad } }
            Behavior on border.color { ColorAnimation { duration: Theme.transitionBase; easing.type: Easing.InOutQuad } }
        }
        FocusRing {
            shown: control.visualFocus
            accentFill: control.kind === "primary"
            controlRadius: control.kind === "link" ? 6 : height / 2
        }
    }
}
