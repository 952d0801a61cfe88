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

    DeleteConfirmation {
        id: confirmation

        objectName: "confirmation"
        parent: button.Window.window ? button.Window.window.contentItem : button
        title: button.question
        onConfirmed: button.deleteAction()
        onClosed: button.isConfirming = false
    }
}
