import QtQuick
import QtQuick.Shapes
import Parlo

// A filled circle with a check mark cut out of it.
Rectangle {
    id: circle

    implicitWidth: 16
    implicitHeight: 16
    radius: width / 2
    color: Theme.good
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.surface
            strokeWidth: circle.width * 0.12
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: circle.width * 0.28
            startY: circle.height * 0.52

            PathLine { x: circle.width * 0.44; y: circle.height * 0.68 }
            PathLine { x: circle.width * 0.73; y: circle.height * 0.35 }
        }
    }
}
