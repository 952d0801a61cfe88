import QtQuick
import Parlo

// "Del ⌫": asks `question` first and emits `deleteConfirmed` only after "Delete".
ThemeButton {
    id: button

    property string question
    property bool isConfirming: false

    signal deleteConfirmed()
    // The question was answered or dismissed.
    signal questionClosed()

    kind: "ghost"
    Accessible.name: qsTr("Delete")

    contentItem: Row {
        spacing: 6

        Text {
            textFormat: Text.PlainText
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
        parent: (button.Window.window ? button.Window.window.contentItem : button) as Item
        title: button.question
        onConfirmed: button.deleteConfirmed()
        onClosed: {
            button.isConfirming = false
            button.questionClosed()
        }
    }
}
