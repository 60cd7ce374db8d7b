import QtQuick

// Says a text to a screen reader without showing it. Linux screen readers speak a notification
// or an alert when it appears, but not a line that is merely added to the page, so each `say`
// makes this object appear afresh with the text as its name. Polite texts (log entries, a status
// change) are notifications; `assertive` ones are alerts. It draws nothing; it is one pixel large
// so that it counts as on the screen.
Item {
    id: announcer
    property bool assertive: false
    // The last text said.
    property string text: ""

    width: 1
    height: 1
    visible: false
    Accessible.role: assertive ? Accessible.AlertMessage : Accessible.Notification
    Accessible.name: text

    function say(message) {
        if (message === "")
            return
        visible = false
        text = message
        visible = true
    }
}
