import QtQml

// The view's own switches, kept by the window across screen changes and hides; the screens
// read and flip them.
QtObject {
    property bool setupStepsShown: false
    property bool setupCodeFormShown: false
    // The setup-code field takes the cursor as soon as the pairing screen shows it.
    property bool setupCodeFocusPending: false
    property bool autoScroll: true
}
