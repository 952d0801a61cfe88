import QtQuick
import QtQuick.Shapes
import Parlo

// A note on a subtle fill inside a dashed outline.
Item {
    id: note

    property string text

    Accessible.role: Accessible.StaticText
    Accessible.name: note.text

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.subtleFill
    }

    Shape {
        id: outline

        // The outline is stroked inside the bounds: its path is inset by half the line width.
        readonly property real x0: 0.5
        readonly property real y0: 0.5
        readonly property real x1: width - 0.5
        readonly property real y1: height - 0.5
        readonly property real r: 7.5

        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.border
            strokeWidth: 1
            fillColor: "transparent"
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 3]
            dashOffset: 0
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            startX: outline.x0 + outline.r
            startY: outline.y0

            PathLine { x: outline.x1 - outline.r; y: outline.y0 }
            PathArc {
                x: outline.x1; y: outline.y0 + outline.r
                radiusX: outline.r; radiusY: outline.r
            }
            PathLine { x: outline.x1; y: outline.y1 - outline.r }
            PathArc {
                x: outline.x1 - outline.r; y: outline.y1
                radiusX: outline.r; radiusY: outline.r
            }
            PathLine { x: outline.x0 + outline.r; y: outline.y1 }
            PathArc {
                x: outline.x0; y: outline.y1 - outline.r
                radiusX: outline.r; radiusY: outline.r
            }
            PathLine { x: outline.x0; y: outline.y0 + outline.r }
            PathArc {
                x: outline.x0 + outline.r; y: outline.y0
                radiusX: outline.r; radiusY: outline.r
            }
        }
    }

    Text {
        id: label
        textFormat: Text.PlainText
        x: 12
        y: 10
        width: note.width - 24
        text: note.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font.pixelSize: Typography.subheadline
        color: Theme.muted
    }
}
