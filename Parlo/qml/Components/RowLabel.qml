import QtQuick
import Parlo

// A title with an optional detail line below it.
Column {
    id: label

    property string title
    property var detail: undefined

    readonly property bool hasDetail: detail !== undefined && detail !== null

    spacing: 2

    Text {
        text: label.title
        font.pixelSize: Typography.body
        font.weight: Font.Medium
        color: Theme.ink
    }

    Text {
        visible: label.hasDetail
        text: label.hasDetail ? label.detail : ""
        font.pixelSize: Typography.subheadline
        color: Theme.muted
        width: Math.min(implicitWidth, label.width)
        wrapMode: Text.Wrap
    }
}
