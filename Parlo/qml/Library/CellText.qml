import QtQuick
import Parlo

// The text of one table cell, in the body style.
Text {
    leftPadding: 8
    rightPadding: 4
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    elide: Text.ElideRight
    font.pixelSize: Typography.body
    color: Theme.ink
}
