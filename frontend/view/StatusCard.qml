import QtQuick

// One of the two status cards of the "connected" screen: a dot, a title and a line.
Rectangle {
    id: card
    objectName: "status-card"
    property alias title: titleText.text
    property alias line: lineText.text
    property bool live: false

    implicitHeight: Math.max(texts.implicitHeight, 9) + 26
    radius: 14
    color: Theme.colorBgSubtle
    border.width: 1
    border.color: Theme.colorBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("%1: %2").arg(titleText.text).arg(lineText.text)

    Rectangle {
        // The live dot's 5-pixel ring.
        anchors.centerIn: dot
        width: 19
        height: 19
        radius: width / 2
        color: Theme.liveRing
        visible: card.live
    }
    Rectangle {
        id: dot
        objectName: "status-dot"
        property bool live: card.live
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        width: 9
        height: 9
        radius: width / 2
        color: live ? Theme.colorSuccess : Theme.colorTextMuted
    }
    Column {
        id: texts
        x: 13 + 9 + 11
        anchors.verticalCenter: parent.verticalCenter
        width: card.width - x - 13
        KText {
            id: titleText
            objectName: "status-title"
            width: parent.width
            font.pixelSize: 0.82 * Theme.rem
            font.weight: Theme.weightHeavy
            Accessible.ignored: true
        }
        KText {
            id: lineText
            objectName: "status-sub"
            width: parent.width
            color: Theme.colorTextMuted
            font.pixelSize: 0.74 * Theme.rem
            Accessible.ignored: true
        }
    }
}
