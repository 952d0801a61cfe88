import QtQuick
import QtQuick.Controls.Basic
import Parlo

// "Del ⌫": asks `question` first and calls `deleteAction` only after "Delete". (`action` is
// taken by the button itself.)
ThemeButton {
    id: button

    property string question
    property var deleteAction: function() {}
    property bool isConfirming: false

    kind: "ghost"
    Accessible.name: qsTr("Delete")

    contentItem: Row {
        spacing: 6

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Del")
            font: button.font
            color: button.labelColor
        }

        KeyBadge {
            anchors.verticalCenter: parent.verticalCenter
            text: "\u232B"
        }
    }

    onClicked: isConfirming = true
    onIsConfirmingChanged: if (isConfirming) confirmation.open()

    Dialog {
        id: confirmation

        objectName: "confirmation"
        parent: button.Window.window ? button.Window.window.contentItem : button
        anchors.centerIn: parent
        modal: true
        title: button.question
        onClosed: button.isConfirming = false

        background: Rectangle {
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: Theme.hairline
        }

        header: Text {
            padding: 16
            bottomPadding: 0
            text: confirmation.title
            wrapMode: Text.Wrap
            font.pixelSize: Typography.body
            font.weight: Font.DemiBold
            color: Theme.ink
        }

        footer: Row {
            padding: 16
            spacing: 8
            layoutDirection: Qt.RightToLeft

            ThemeButton {
                objectName: "confirmDelete"
                kind: "primary"
                text: qsTr("Delete")
                onClicked: {
                    confirmation.close()
                    button.deleteAction()
                }
            }

            ThemeButton {
                objectName: "cancelDelete"
                text: qsTr("Cancel")
                onClicked: confirmation.close()
            }
        }
    }
}
