import QtQuick
import QtQuick.Window
import Parlo

// The shortcut and a button that records a new one. While recording, Parlo's own key events
// go to the recorder; recording stops when the window hides or the control goes away.
Row {
    id: recorder

    property string combo
    readonly property bool recording: logic.recording

    signal comboRecorded(string combo)

    spacing: 12

    ShortcutRecording {
        id: logic
        onRecorded: function(combo) { recorder.comboRecorded(combo) }
    }

    KeyBadge {
        objectName: "comboBadge"
        anchors.verticalCenter: parent.verticalCenter
        text: logic.recording ? qsTr("Press Right Ctrl or a shortcut…") : logic.displayName(recorder.combo)
    }

    ThemeButton {
        objectName: "changeButton"
        anchors.verticalCenter: parent.verticalCenter
        kind: "secondary"
        text: logic.recording ? qsTr("Cancel") : qsTr("Change")
        onClicked: logic.toggle()
    }

    readonly property int windowVisibility: Window.visibility

    onWindowVisibilityChanged: if (windowVisibility === Window.Hidden) logic.stop()
    onVisibleChanged: if (!visible) logic.stop()
    Component.onDestruction: logic.stop()
}
