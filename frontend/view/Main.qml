import QtQuick
import QtQuick.Layouts
import Kestrap.Link

// The page: a fixed frame (header, wizard dots, error box, update banner) and one panel whose
// content follows the controller's screen. What it keeps of its own is in the switches below.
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

    // The view's switches, kept by the front end across screen changes, hides and the window
    // being built again after it was released in the tray.
    readonly property ViewSwitches switches: FrontEnd.switches

    readonly property int screen: controller ? controller.screen : LinkController.Loading
    readonly property string errorText: controller ? controller.errorText : ""
    readonly property string appVersion: controller ? controller.appVersion : ""
    readonly property bool narrow: width <= Theme.narrowWidth

    // The controller asks for a setup code (after "Switch chat/profile", or when the link ended):
    // the setup-code form opens, ready to type into.
    Connections {
        target: window.controller
        function onSetupCodeRequested() {
            window.switches.setupCodeFormShown = true
            window.switches.setupCodeFocusPending = true
        }
    }

    // The keyboard's focus is always in sight: the page scrolls to each control Tab reaches. A
    // button that only has the focus because it was clicked shows no ring and is not chased.
    onActiveFocusItemChanged: revealFocus()
    // A control whose focus came from the keyboard (controls say so; other items do not).
    function keyboardFocused(item) {
        return item ? item.visualFocus === true : false
    }
    function focusShown(item) {
        return item ? item.visualFocus !== false : false
    }

    // Scrolling waits for the layout: what has just appeared or moved may not have its place yet.
    // A request is carried out soon, for what has its place already, and again once the next
    // frame has laid the page out. When both are asked for, the keyboard's focus wins.
    property bool focusRevealPending: false
    property Item askedReveal: null
    function revealFocus() {
        focusRevealPending = true
        revealSoon.restart()
    }
    function revealItem(item) {
        askedReveal = item
        revealSoon.restart()
    }
    function runReveals(laidOut) {
        if (askedReveal)
            page.reveal(askedReveal)
        if (focusRevealPending && window.focusShown(window.activeFocusItem))
            page.reveal(window.activeFocusItem)
        if (laidOut) {
            askedReveal = null
            focusRevealPending = false
        }
    }
    Timer {
        id: revealSoon
        interval: 0
        onTriggered: window.runReveals(false)
    }
    onFrameSwapped: {
        if (scrollRestorePending) {
            // A window built again scrolls back to where the last one was, once laid out.
            scrollRestorePending = false
            page.contentY = Math.min(window.switches.pageScroll, Math.max(0, page.contentHeight - page.height))
        }
        if (askedReveal || focusRevealPending)
            runReveals(true)
    }
    property bool scrollRestorePending: true

    // A screen asks for something that has just appeared to be shown.
    Connections {
        target: screenLoader.item
        ignoreUnknownSignals: true
        function onRevealRequested(item) {
            window.revealItem(item)
        }
        // "Check for updates", down the page, found one: the banner at the top says so and comes
        // into view, with the keyboard's focus when the keyboard asked.
        function onUpdateFound(byKeyboard) {
            const banner = bannerSlot.item as UpdateBanner
            if (!banner)
                return
            if (byKeyboard)
                banner.forceActiveFocus(Qt.TabFocusReason)
            else
                window.revealItem(banner)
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
        color: Theme.glow
        pageSize: Qt.size(window.width, window.height)
    }

    Flickable {
        id: page
        objectName: "page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, container.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentYChanged: {
            if (!window.scrollRestorePending)
                window.switches.pageScroll = contentY
        }

        // Scrolls as little as needed to show the item, with room for its focus ring, when it is
        // on this page.
        function reveal(item) {
            let inside = item
            while (inside && inside !== page.contentItem)
                inside = inside.parent
            if (!inside || !item.visible)
                return
            const room = 8
            const at = item.mapToItem(page.contentItem, 0, 0)
            const top = at.y - room
            const bottom = at.y + item.height + room
            const end = Math.max(0, page.contentHeight - page.height)
            if (top < page.contentY)
                page.contentY = Math.max(0, top)
            else if (bottom > page.contentY + page.height)
                page.contentY = Math.min(end, Math.max(0, bottom - page.height))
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
            // Something above a control the keyboard is on grew or shrank (the relay card, the
            // error box): the control stays in sight.
            onImplicitHeightChanged: {
                if (window.keyboardFocused(window.activeFocusItem))
                    window.revealFocus()
            }

            Item { implicitHeight: container.padding }

            Row {
                objectName: "header"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 22
                spacing: 10
                Image {
                    objectName: "logo-icon"
                    anchors.verticalCenter: parent.verticalCenter
                    source: "image://icons/32x32.png"
                    sourceSize.width: 64
                    sourceSize.height: 64
                    width: 32
                    height: 32
                    smooth: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Kestrap")
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    KText {
                        objectName: "title"
                        text: qsTr("Kestrap Link")
                        wrapMode: Text.NoWrap
                        font.pixelSize: 1.08 * Theme.rem
                        font.weight: Theme.weightHeavy
                        Accessible.role: Accessible.Heading
                    }
                    KText {
                        objectName: "version-label"
                        visible: window.appVersion !== ""
                        topPadding: 2
                        text: qsTr("v%1").arg(window.appVersion)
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
                Accessible.name: qsTr("Setup progress")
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
                // Shown once its accessible name holds the text: a screen reader reads an alert
                // when it appears, and would otherwise find it still empty.
                visible: Accessible.name !== ""
                text: window.errorText
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding
                Layout.bottomMargin: 16
            }

            PillButton {
                objectName: "signin-help-btn"
                visible: window.controller ? window.controller.chatSettingsNeeded : false
                text: qsTr("Open chat settings")
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding
                // The box above leaves 16; the button pulls itself 6 closer.
                Layout.topMargin: -6
                Layout.bottomMargin: 16
                onClicked: window.controller.openChatSettings()
            }

            // Built once a check has found an update (most runs never show the banner).
            Loader {
                id: bannerSlot
                active: window.updater !== null && window.updater.available
                visible: active
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding
                Layout.bottomMargin: 16
                // The banner is only ever made here, so it may name the window; qmllint of Qt 6.4
                // cannot know that (no bound components yet).
                // qmllint disable unqualified
                sourceComponent: UpdateBanner {
                    updater: window.updater
                }
                // qmllint enable unqualified
            }

            Panel {
                id: panel
                narrow: window.narrow
                Layout.fillWidth: true
                Layout.leftMargin: container.padding
                Layout.rightMargin: container.padding

                // Only the screen that is shown is compiled and built: the first frame pays for one
                // screen, and each of the others is read in when the controller first moves to it.
                Loader {
                    id: screenLoader
                    objectName: "screen"
                    width: parent.width
                    active: window.controller !== null
                    readonly property int shownScreen: window.screen
                    onShownScreenChanged: showScreen()
                    Component.onCompleted: showScreen()
                    onLoaded: {
                        if (window.screen === LinkController.Connected)
                            item.narrow = Qt.binding(() => window.narrow)
                    }
                    function showScreen() {
                        switch (window.screen) {
                        case LinkController.Obs:
                            setSource("ObsScreen.qml", { controller: window.controller, view: window.switches })
                            break
                        case LinkController.Pairing:
                            setSource("PairingScreen.qml", { controller: window.controller, view: window.switches })
                            break
                        case LinkController.Connected:
                            setSource("ConnectedScreen.qml", { controller: window.controller, view: window.switches,
                                                               updater: window.updater, narrow: window.narrow })
                            break
                        default:
                            setSource("LoadingScreen.qml", {})
                        }
                    }
                }
            }

            Item { implicitHeight: container.padding }
        }
    }

    ThinScrollBar {
        flickable: page
    }
}
