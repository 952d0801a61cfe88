import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Parlo

// A labelled switch row; the whole row flips `checked`. The label is a RowLabel: `text` and an
// optional `detail`; with neither, only the switch shows.
AbstractButton {
    id: control

    property var detail: undefined

    checkable: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    font.pixelSize: Typography.body
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.description: checked ? qsTr("On") : qsTr("Off")
    Accessible.checkable: true
    Accessible.checked: checked

    // Space toggles as on every button; Return too.
    Keys.onReturnPressed: control.toggleFromKeyboard()
    Keys.onEnterPressed: control.toggleFromKeyboard()

    function toggleFromKeyboard() {
        control.toggle()
        control.toggled()
    }

    background: Item {}

    contentItem: RowLayout {
        spacing: 12

        RowLabel {
            visible: control.text !== "" || hasDetail
            title: control.text
            detail: control.detail
            Layout.fillWidth: true
        }

        Item {
            // flexible spacer when the label is hidden
            visible: control.text === "" && !control.detail
            Layout.fillWidth: true
        }

        Rectangle {
            implicitWidth: 38
            implicitHeight: 22
            radius: height / 2
            color: control.checked ? Theme.accent : Theme.border

            FocusRing {
                shown: control.visualFocus
                cornerRadius: height / 2
            }

            Rectangle {
                width: 18
                height: 18
                radius: 9
                y: 2
                x: control.checked ? parent.width - width - 2 : 2
                color: "white"

                Rectangle {
                    // shadow under the knob
                    z: -1
                    y: 1
                    width: parent.width
                    height: parent.height
                    radius: width / 2
                    color: "black"
                    opacity: 0.25
                }

                // A nearly critically damped spring (response 0.15 s, damping 0.85) barely
                // overshoots; an ease-out of the same settling time looks the same.
                Behavior on x {
                    NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
                }
            }
        }
    }
}
