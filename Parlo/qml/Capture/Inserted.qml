import QtQuick
import QtQuick.Layouts
import Parlo

// The confirmation after "Insert at Cursor", with Undo and Done.
ColumnLayout {
    id: inserted

    required property CaptureViewModel viewModel

    spacing: 12

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        CheckCircle {}

        Text {
            textFormat: Text.PlainText
            text: inserted.viewModel.instantTextUsed ? qsTr("Inserted at cursor · on-device text used")
                                                     : qsTr("Inserted at cursor")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.body
            font.weight: Font.Medium
            color: Theme.ink
        }

        Item { Layout.fillWidth: true }

        ThemeButton {
            objectName: "undo"
            text: qsTr("Undo")
            onClicked: inserted.viewModel.undo()
        }

        ThemeButton {
            objectName: "done"
            kind: "primary"
            text: qsTr("Done")
            onClicked: inserted.viewModel.dismiss()
        }
    }

    InsetNote {
        Layout.fillWidth: true
        text: inserted.viewModel.insertionNote !== undefined ? inserted.viewModel.insertionNote
              : qsTr("Undo removes exactly the text Parlo just typed — even in apps with no undo of their own.")
    }
}
