import QtQuick
import Parlo

// A captioned card; the content items get the card's inner width.
Rectangle {
    id: card

    property string title
    default property alias content: body.data

    implicitWidth: caption.implicitWidth + 28
    implicitHeight: column.implicitHeight + 28
    radius: 10
    color: Theme.subtleFill
    border.width: 1
    border.color: Theme.hairline

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 6

        Text {
            id: caption
            textFormat: Text.PlainText
            text: card.title.toUpperCase()
            Accessible.role: Accessible.Heading
            Accessible.name: card.title
            font.pixelSize: Typography.caption
            font.weight: Font.Bold
            color: Theme.faint
        }

        Column {
            id: body
            width: parent.width
        }
    }
}
