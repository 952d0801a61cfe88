pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlo

// A row of mutually exclusive segments. `options` is a list of { value, title } (with `key`,
// the key that chooses it, for screen readers, where there is one); a segment
// whose value `isDisabled` answers true for is dimmed and cannot be chosen. Choosing an enabled
// segment emits `activated` with its value (even when already selected); the owner writes it
// back into `selection`, which is bound to the owner's state. One Tab stop: the arrow keys
// choose the previous or next enabled segment.
Rectangle {
    id: control

    property string label
    property var options: []
    property string selection
    property var isDisabled: function(value) { return false }

    signal activated(string value)

    // Activates the nearest enabled option `step` places from the selection.
    function moveSelection(step) {
        let index = options.findIndex(option => option.value === selection)
        if (index < 0)
            index = step > 0 ? -1 : options.length
        for (let next = index + step; next >= 0 && next < options.length; next += step) {
            if (!isDisabled(options[next].value)) {
                activated(options[next].value)
                return
            }
        }
    }

    activeFocusOnTab: true
    Keys.onLeftPressed: moveSelection(-1)
    Keys.onUpPressed: moveSelection(-1)
    Keys.onRightPressed: moveSelection(1)
    Keys.onDownPressed: moveSelection(1)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: 8
    color: Theme.subtleFill
    border.width: 1
    border.color: Theme.hairline
    Accessible.role: Accessible.Grouping
    Accessible.name: label
    Accessible.focusable: true

    FocusRing {
        shown: control.activeFocus
        cornerRadius: control.radius
    }

    Row {
        id: row
        x: 2
        y: 2
        spacing: 2

        Repeater {
            model: control.options

            AbstractButton {
                id: segment

                // One of `options`: { value, title }.
                required property var modelData
                readonly property bool selected: control.selection === modelData.value
                readonly property bool disabledOption: control.isDisabled(modelData.value)

                objectName: "segment_" + modelData.value
                text: modelData.title
                // Checkable for the checked state that assistive technologies read; the
                // selection, not a click, decides it.
                checkable: true
                checked: selected
                enabled: !disabledOption
                opacity: disabledOption ? 0.4 : 1
                focusPolicy: Qt.NoFocus
                leftPadding: 12
                rightPadding: 12
                topPadding: 5
                bottomPadding: 5
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                font.pixelSize: Typography.subheadline
                font.weight: Font.DemiBold
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.description: segment.modelData.key ?? ""
                Accessible.checkable: true
                Accessible.checked: selected

                onClicked: {
                    segment.checked = Qt.binding(function() { return segment.selected })
                    control.activated(segment.modelData.value)
                }

                contentItem: Text {
                    textFormat: Text.PlainText
                    text: segment.text
                    font: segment.font
                    color: segment.selected ? Theme.ink : Theme.muted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                background: Item {
                    Rectangle {
                        // shadow
                        anchors.fill: parent
                        anchors.topMargin: 1
                        anchors.bottomMargin: -1
                        radius: 6
                        color: "black"
                        opacity: segment.selected ? 0.1 : 0
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: segment.selected ? Theme.surface : "transparent"
                    }
                }
            }
        }
    }
}
