import QtQuick
import QtQuick.Controls.Basic
import Parlo

// A button of the kit: kind "primary" (accent fill), "secondary" (subtle fill with a border)
// or "ghost" (neither; the whole rounded rectangle still takes clicks). Tab reaches it; Space
// and Return press it.
Button {
    id: control

    property string kind: "secondary"

    readonly property color labelColor: kind === "primary" ? Theme.onAccent : Theme.ink

    focusPolicy: Qt.TabFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(26, implicitContentHeight)
    font.pixelSize: Typography.body
    font.weight: Font.DemiBold
    opacity: !enabled ? 0.45 : (down ? 0.8 : 1)
    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 8
        color: control.kind === "primary" ? Theme.accent
             : control.kind === "secondary" ? Theme.subtleFill : "transparent"
        border.width: 1
        border.color: control.kind === "primary" ? Theme.accent
                    : control.kind === "secondary" ? Theme.border : "transparent"

        FocusRing { shown: control.visualFocus }
    }
}
