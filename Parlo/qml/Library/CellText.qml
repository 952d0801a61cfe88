import QtQuick
import Parlo

// The text of one table cell: the body style at the size tables use.
Text {
    textFormat: Text.PlainText
    leftPadding: 8
    rightPadding: 4
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    elide: Text.ElideRight
    font.pixelSize: Typography.body - 1
    color: Theme.ink
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
