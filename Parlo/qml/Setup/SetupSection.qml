import QtQuick
import Parlo

// A titled group of rows.
Column {
    id: section

    property string title
    default property alias content: rows.data

    spacing: 0

    Text {
        textFormat: Text.PlainText
        text: section.title.toUpperCase()
        Accessible.role: Accessible.Heading
        Accessible.name: section.title
        font.pixelSize: Typography.subheadline
        font.weight: Font.DemiBold
        color: Theme.faint
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 6
    }

    Column {
        id: rows
        width: section.width
        spacing: 0
    }
}
