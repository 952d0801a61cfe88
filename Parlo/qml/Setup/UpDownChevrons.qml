import QtQuick
import QtQuick.Shapes
import Parlo

// The small up-and-down chevron pair of a pop-up menu's label.
Shape {
    id: chevrons

    property color color: Theme.muted

    implicitWidth: Typography.caption2 * 0.7
    implicitHeight: Typography.caption2 * 1.1
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        strokeColor: chevrons.color
        strokeWidth: 1.5
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin

        startX: 0.5; startY: chevrons.height * 0.38
        PathLine { x: chevrons.width / 2; y: 0.5 }
        PathLine { x: chevrons.width - 0.5; y: chevrons.height * 0.38 }
        PathMove { x: 0.5; y: chevrons.height * 0.62 }
        PathLine { x: chevrons.width / 2; y: chevrons.height - 0.5 }
        PathLine { x: chevrons.width - 0.5; y: chevrons.height * 0.62 }
    }
}
