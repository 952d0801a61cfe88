pragma ComponentBehavior: Bound

import QtQuick
import Parlo

// Text whose digits all take the width of the widest digit, so counting numbers do not jitter.
Row {
    id: tabular

    property string text
    property font font
    property color color: Theme.ink

    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return widest
    }

    FontMetrics {
        id: metrics
        font: tabular.font
    }

    Repeater {
        model: tabular.text.split("")

        Text {
            id: character
            textFormat: Text.PlainText

            required property string modelData
            readonly property bool digit: modelData >= "0" && modelData <= "9"

            width: digit ? tabular.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character.modelData
            font: tabular.font
            color: tabular.color
        }
    }
}
