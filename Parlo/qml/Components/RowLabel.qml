import QtQuick
import QtQuick.Layouts
import Parlo

// A title with an optional detail line below it.
ColumnLayout {
    id: label

    property string title
    property var detail: undefined

    readonly property bool hasDetail: detail !== undefined && detail !== null

    spacing: 2

    Text {
        textFormat: Text.PlainText
        text: label.title
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.body
        font.weight: Font.Medium
        color: Theme.ink
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }

    Text {
        textFormat: Text.PlainText
        visible: label.hasDetail
        text: label.hasDetail ? label.detail : ""
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.subheadline
        color: Theme.muted
        Layout.fillWidth: true
        wrapMode: Text.Wrap
    }
}
