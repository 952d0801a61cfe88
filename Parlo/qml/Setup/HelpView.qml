import QtQuick
import Parlo

// Parlo's help about a permission on desktops without a settings program: where the
// microphone comes from, what the accessibility switch does, and a way to turn it on.
Rectangle {
    id: view

    required property HelpWindow help

    readonly property bool aboutMicrophone: help.topic === "microphone"

    width: 440
    height: content.implicitHeight
    color: Theme.surface

    Column {
        id: content
        width: parent.width

        SetupSection {
            width: parent.width
            title: view.aboutMicrophone ? qsTr("Microphone") : qsTr("Accessibility")

            SettingsRow {
                width: parent.width
                title: view.aboutMicrophone
                       ? qsTr("Parlo records from the sound server's default input")
                       : qsTr("The accessibility switch turns on %1's accessibility bus").arg(view.help.desktopName)
                detail: view.aboutMicrophone
                        ? qsTr("On %1 the sound server is PipeWire or PulseAudio. Connect the microphone, make it the default input in the sound settings (or with “pactl set-default-source NAME”), and check that it is not muted. Parlo checks again when you come back to Setup.").arg(view.help.desktopName)
                        : qsTr("Through it Parlo sees the text field you are typing in and where its cursor is, so it can type there. It does not start a screen reader, and Parlo never reads other windows.")

                StatusBadge {
                    objectName: "helpBadge"
                    text: (view.aboutMicrophone ? view.help.microphoneReady : view.help.accessibilityOn)
                          ? qsTr("Ready") : qsTr("Needed")
                    kind: (view.aboutMicrophone ? view.help.microphoneReady : view.help.accessibilityOn)
                          ? "good" : "warn"
                }
            }
        }

        Item {
            width: parent.width
            height: 58

            ThemeButton {
                objectName: "turnOnAccessibility"
                visible: !view.aboutMicrophone && !view.help.accessibilityOn
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                kind: "primary"
                text: qsTr("Turn On Accessibility")
                onClicked: view.help.turnOnAccessibility()
            }

            ThemeButton {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                kind: "secondary"
                text: qsTr("Close")
                onClicked: view.Window.window.close()
            }
        }
    }
}
