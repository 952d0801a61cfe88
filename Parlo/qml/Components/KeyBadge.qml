import QtQuick
import Parlo

// A key cap. With `overAccent` it is a translucent white key without outline, for accent fills.
Rectangle {
    id: badge

    property string text
    property bool overAccent: false

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 5
    color: overAccent ? Qt.rgba(1, 1, 1, 0.25) : Theme.subtleFill
    border.width: overAccent ? 0 : 1
    border.color: Theme.hairline
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: badge.text
        font.pixelSize: Typography.subheadline
        font.family: Typography.monospace
        color: badge.overAccent ? Theme.onAccent : Theme.muted
    }
}
