import QtQuick
import QtQuick.Layouts
import Parlo

// The short confirmation after an automatic insertion.
RowLayout {
    id: toast

    required property CaptureViewModel viewModel

    spacing: 10

    CheckCircle {}

    ColumnLayout {
        spacing: 2

        Text {
            textFormat: Text.PlainText
            text: toast.viewModel.instantTextUsed ? qsTr("Inserted · on-device text used")
                                                  : qsTr("Inserted")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.body
            font.weight: Font.Medium
            color: Theme.ink
        }

        Text {
            textFormat: Text.PlainText
            objectName: "undoHint"
            visible: text.length > 0
            text: toast.viewModel.undoHint
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.subheadline
            color: Theme.muted
        }
    }

    Item { Layout.fillWidth: true }

    ThemeButton {
        objectName: "undo"
        text: qsTr("Undo")
        onClicked: toast.viewModel.undo()
    }
}
