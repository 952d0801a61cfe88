import QtQuick
import QtQuick.Layouts
import Parlo

// A message with an OK button that ends the dictation.
RowLayout {
    id: notice

    required property CaptureViewModel viewModel
    property string message

    spacing: 12

    Text {
        objectName: "message"
        text: notice.message
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Typography.body
        color: Theme.ink
        Layout.fillWidth: true
    }

    ThemeButton {
        objectName: "ok"
        text: qsTr("OK")
        onClicked: notice.viewModel.dismiss()
    }
}
