import QtQuick
import Parlo

// A settings row that is a switch: the whole row flips it. `value` is the stored state; a
// flip asks for the new one through `toggledTo` and the switch then follows `value` again.
SettingsRowChrome {
    id: row

    property string title
    property var detail: undefined
    property bool value

    signal toggledTo(bool value)

    contentItem: ThemeToggle {
        objectName: "toggle"
        text: row.title
        detail: row.detail
        checked: row.value
        onToggled: {
            row.toggledTo(checked)
            checked = Qt.binding(function() { return row.value })
        }
    }
}
