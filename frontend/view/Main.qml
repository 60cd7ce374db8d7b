import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrap.Link

// The page: a fixed frame (header, wizard dots, error box, update banner) and one panel whose
// content follows the controller's screen. Its own state is the three switches below.
//
// Item names: the item that plays a role carries the page's class name for it as objectName
// ("panel", "error-box", "btn-primary", "log-entry", ...). A modifier class is a bool property of
// the same name on that item (wizard-step-dot `active`, status-dot `live`, autoscroll-toggle
// `on`). Items of one class share the name (the three wizard dots, the buttons of one kind) and
// are told apart by their text; a suffix names the one meant where that is not enough
// (status-card-obs, status-card-chat). Roles without a class of their own have plain names:
// screen-<screen>, guide-step, guide-code, obs-password, setup-code, setup-code-toggle,
// setup-code-form, signin-wait-box, obs-wait-text, obs-retry, relay-card-slot, log-placeholder,
// and <box>-text for the text inside a message box (error-box-text, notice-box-text).
Window {
    id: window
    objectName: "main"
    color: Theme.colorBg
    visible: true

    // The front end's controller and its self-update logic, handed to this engine before the page
    // loaded.
    readonly property LinkController controller: FrontEnd.controller
    readonly property Updater updater: FrontEnd.updater

    // The view's switches, kept across screen changes and hides.
    property alias setupStepsShown: switches.setupStepsShown
    property alias setupCodeFormShown: switches.setupCodeFormShown
    property alias autoScroll: switches.autoScroll
    ViewSwitches {
        id: switches
    }

    readonly property int screen: controller ? controller.screen : LinkController.Loading
    readonly property string errorText: controller ? controller.errorText : ""
    readonly property string appVersion: controller ? controller.appVersion : ""
    readonly property bool narrow: width <= Theme.narrowWidth

    // The controller asks for a setup code (after "Switch chat/profile", or when the link ended):
    // the setup-code form opens, ready to type into.
    Connections {
        target: window.controller
        function onSetupCodeRequested() {
            switches.setupCodeFormShown = true
            switches.setupCodeFocusPending = true
        }
    }

    HideShortcut {
        objectName: "hide-shortcut"
        window: window
        onActivated: {
            if (window.controller)
                window.controller.hideWindow()
        }
    }

    PageGlow {
        anchors.fill: parent
    }

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, container.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            policy: page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            width: 6
            padding: 0
            contentItem: Rectangle { implicitWidth: 6; radius: 3; color: Theme.colorBorder }
            background: Rectangle { implicitWidth: 6; radius: 3; color: Theme.colorBgSubtle }
        }

        // The column, centred both ways on a page at least as high as the window.
        ColumnLayout {
            id: container
            objectName: "container"
            readonly property real padding: window.narrow ? 18 : 24
            width: Math.min(page.width, 460)
            x: (page.width - width) / 2
            y: Math.max(0, (page.height - implicitHeight) / 2)
            spacing: 0

            Item { implicitHeight: container.padding }

            Row {
                objectName: "header"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 22
                spacing: 10
                Image {
                    objectName: "logo-icon"
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/icons/32x32.png"
                    sourceSize.width: 64
                    sourceSize.height: 64
                    width: 32
                    height: 32
                    smooth: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Kestrap"
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    KText {
                        objectName: "title"
                        text: "Kestrap Link"
                        wrapMode: Text.NoWrap
                        font.pixelSize: 1.08 * Theme.rem
                        font.weight: Theme.weightHeavy
                        Accessible.role: Accessible.Heading
                    }
                    KText {
                        objectName: "version-label"
                        visible: window.appVersion !== ""
                        topPadding: 2
                        text: "v" + window.appVersion
                        wrapMode: Text.NoWrap
                        color: Theme.colorTextMuted
                        font.pixelSize: 0.72 * Theme.rem
                        font.weight: Theme.weightSemiBold
                    }
                }
            }

            Row {
                objectName: "wizard-steps"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 18
                spacing: 8
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Setup progress"
                Repeater {
                    // The second step stays done while the "obs" screen asks for OBS's new password
                    // with the account still linked.
                    model: [window.screen !== LinkController.Loading,
                            window.screen === LinkController.Pairing || window.screen === LinkController.Connected
                                || (window.screen === LinkController.Obs && window.controller !== null
                                    && window.controller.linked),
                            window.screen === LinkController.Connected]
                    Rectangle {
                        objectName: "wizard-step-dot"
                        required property bool modelData
                        readonly property bool active: modelData
                        width: 34
                        height: 5
                        radius: 2.5
                        color: active ? Theme.colorAccent : Theme.colorBorder
                        Behavior on color { ColorAnimation { duration: Theme.transitionBase; easing.type: Easing.InOutQuad } }
                    }
                }
            }

            MessageBox {
                objectName: "error-box"
                tone: "error"
                selectable: true
                visible: text !== ""
                text: window.errorText
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding
                Layout.bottomMargin: 16
            }

            PillButton {
                objectName: "signin-help-btn"
                visible: window.controller ? window.controller.chatSettingsNeeded : false
                text: "Open chat settings"
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding
                // The box above leaves 16; the button pulls itself 6 closer.
                Layout.topMargin: -6
                Layout.bottomMargin: 16
                onClicked: window.controller.openChatSettings()
            }

            UpdateBanner {
                updater: window.updater
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding
                Layout.bottomMargin: 16
            }

            Panel {
                id: panel
                narrow: window.narrow
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding

                Loader {
                    id: screenLoader
                    objectName: "screen"
                    width: parent.width
                    active: window.controller !== null
                    sourceComponent: {
                        switch (window.screen) {
                        case LinkController.Obs: return obsScreen
                        case LinkController.Pairing: return pairingScreen
                        case LinkController.Connected: return connectedScreen
                        default: return loadingScreen
                        }
                    }
                }
            }

            Item { implicitHeight: container.padding }
        }
    }

    // The screens are only ever made by the loader above, inside this window; qmllint of Qt 6.4
    // cannot know that and takes the window's id in a component for an unbound name.
    // qmllint disable unqualified
    Component { id: loadingScreen; LoadingScreen {} }
    Component { id: obsScreen; ObsScreen { controller: window.controller; view: switches } }
    Component { id: pairingScreen; PairingScreen { controller: window.controller; view: switches } }
    Component {
        id: connectedScreen
        ConnectedScreen { controller: window.controller; view: switches; updater: window.updater; narrow: window.narrow }
    }
    // qmllint enable unqualified
}
