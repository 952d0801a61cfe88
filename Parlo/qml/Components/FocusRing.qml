import QtQuick
import Parlo

// The keyboard focus ring: an accent outline just outside its parent's rounded rectangle,
// shown while the parent control has the focus from the keyboard.
Rectangle {
    property bool shown: false
    property real cornerRadius: 8

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    visible: shown
}
