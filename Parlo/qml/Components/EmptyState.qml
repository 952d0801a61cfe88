import QtQuick
import Parlo

// What an empty list shows in its middle: a symbol, a title and a description. `symbol` names
// the drawing: "clock" or "text.book.closed".
Column {
    id: emptyState

    property string title
    property string symbol
    property string description

    spacing: 6
    width: 320
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: description

    Canvas {
        id: icon

        readonly property color stroke: Theme.faint

        anchors.horizontalCenter: parent.horizontalCenter
        width: 36
        height: 36
        onStrokeChanged: requestPaint()
        onPaint: {
            const context = getContext("2d")
            context.reset()
            context.strokeStyle = stroke
            context.lineWidth = 2
            context.lineCap = "round"
            context.lineJoin = "round"
            if (emptyState.symbol === "clock") {
                context.beginPath()
                context.arc(18, 18, 15, 0, 2 * Math.PI)
                context.moveTo(18, 9)
                context.lineTo(18, 18)
                context.lineTo(24, 22)
                context.stroke()
            } else {
                context.beginPath()
                context.roundedRect(7, 3, 22, 30, 3, 3)
                context.moveTo(11, 3)
                context.lineTo(11, 33)
                context.moveTo(15, 11)
                context.lineTo(25, 11)
                context.moveTo(15, 16)
                context.lineTo(25, 16)
                context.stroke()
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: emptyState.title
        font.pixelSize: Typography.body + 3
        font.weight: Font.Bold
        color: Theme.ink
    }

    Text {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: emptyState.description
        font.pixelSize: Typography.subheadline
        color: Theme.muted
    }
}
