import QtQuick
import QtQuick.Templates as T
import Kestrap.Link

// The page's and the log's scroll bar: a thin rounded bar, drawn only while its `policy` (set
// where it is used, from the flickable's content) is not AlwaysOff.
T.ScrollBar {
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: width / height
    width: 6
    padding: 0
    contentItem: Rectangle { implicitWidth: 6; radius: 3; color: Theme.colorBorder }
    background: Rectangle { implicitWidth: 6; radius: 3; color: Theme.colorBgSubtle }
}
