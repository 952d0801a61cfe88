import QtQuick
import Parlo

// A capsule with a dot and a short text; kind "good", "warn", "danger" or "neutral".
Rectangle {
    id: badge

    property string text
    property string kind: "neutral"

    readonly property color ink: kind === "good" ? Theme.good
                               : kind === "warn" ? Theme.warn
                               : kind === "danger" ? Theme.danger : Theme.muted

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    radius: height / 2
    // Read out as its text; the colour says nothing to a screen reader.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    color: kind === "good" ? Theme.goodFill
         : kind === "warn" ? Theme.warnFill
         : kind === "danger" ? Theme.dangerFill : Theme.subtleFill

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Rectangle {
            width: 6
            height: 6
            radius: 3
            color: badge.ink
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }

        Text {
            textFormat: Text.PlainText
            text: badge.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: badge.ink
            font.pixelSize: Typography.subheadline
            font.weight: Font.DemiBold
        }
    }
}
