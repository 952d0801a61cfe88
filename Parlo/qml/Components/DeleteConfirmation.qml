import QtQuick
import QtQuick.Controls.Basic
import Parlo

// A modal question with one destructive choice: "Delete" emits `confirmed` and closes; "Cancel"
// or Escape only closes. It opens with the keyboard on "Cancel"; Tab reaches "Delete".
Dialog {
    id: confirmation

    signal confirmed()

    anchors.centerIn: parent
    modal: true
    focus: true

    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline
    }

    header: Text {
        textFormat: Text.PlainText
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
                confirmation.confirmed()
                confirmation.close()
            }
        }

        ThemeButton {
            id: cancelButton
            objectName: "cancelDelete"
            text: qsTr("Cancel")
            onClicked: confirmation.close()
        }
    }
}
