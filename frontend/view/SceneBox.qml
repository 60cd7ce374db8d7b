import QtQuick
import QtQuick.Controls.Basic
import Kestrap.Link

// The relay card's scene drop-down (relay-scene): the scenes OBS has, showing the card's choice.
ComboBox {
    id: scene
    // The relay card's logic, whose scenes this offers; and the name a screen reader gives it.
    property RelayCardLogic card: null
    property string accessibleName
    objectName: "relay-scene"
    model: scene.card ? scene.card.sceneNames : []
    focusPolicy: Qt.StrongFocus
    font.family: Theme.fontFamily
    font.pixelSize: 0.9 * Theme.rem
    Accessible.name: accessibleName
    // The card's selection decides what shows; choosing an option selects it.
    function showSelection() {
        const names = scene.card ? scene.card.sceneNames : []
        let at = -1
        for (let i = 0; i < names.length; ++i) {
            if (names[i] === scene.card.selectedScene) {
                at = i
                break
            }
        }
        currentIndex = at
    }
    onModelChanged: showSelection()
    Component.onCompleted: showSelection()
    onActivated: index => scene.card.selectScene(textAt(index))
    Connections {
        target: scene.card
        function onChanged() { scene.showSelection() }
    }
    contentItem: Text {
        leftPadding: 14
        rightPadding: scene.indicator.width + 8
        text: scene.displayText
        font: scene.font
        color: Theme.colorTextPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
    background: Item {
        implicitHeight: 40
        FocusRing {
            shown: scene.visualFocus
            controlRadius: 12
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.colorSurface
            border.width: 1
            border.color: scene.visualFocus ? Theme.colorAccent : Theme.colorBorder
        }
    }
    // Each option is only ever made by this drop-down, so it may name it; qmllint of Qt
    // 6.4 cannot know that (no bound components yet).
    // qmllint disable unqualified
    delegate: ItemDelegate {
        required property string modelData
        required property int index
        width: scene.width
        text: modelData
        highlighted: scene.highlightedIndex === index
        font: scene.font
        contentItem: Text {
            text: modelData
            font: scene.font
            color: Theme.colorTextPrimary
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: highlighted ? Theme.colorAccentSubtle : Theme.colorSurface
        }
    }
    // qmllint enable unqualified
    popup.background: Rectangle {
        radius: 12
        color: Theme.colorSurface
        border.width: 1
        border.color: Theme.colorBorder
    }
}
