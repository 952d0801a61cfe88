import QtQuick
import QtQuick.Controls.Basic
import Parlo

// The choice between the instant on-device recogniser and a Whisper server on this computer:
// one Parlo runs itself, or one the user runs at an address. An address that is not on this computer is refused with a message
// under the field; the field then keeps what was typed until it is corrected.
Column {
    id: rows

    required property RecognitionSetup recognition

    spacing: 0

    SettingsRow {
        width: parent.width
        title: qsTr("Recognition")
        detail: rows.recognition.accurate
                ? qsTr("Audio goes only to the Whisper server on this computer, and never to disk. A part it hasn't transcribed %1 seconds after you let go is typed as on-device text.").arg(rows.recognition.boundSeconds)
                : qsTr("Text is ready the moment you let go.")
    }

    SettingsRowChrome {
        width: parent.width
        topPadding: 0

        contentItem: SegmentedControl {
            objectName: "recognitionControl"
            label: qsTr("Recognition")
            options: [
                { value: "onDevice", title: qsTr("On-device (instant)") },
                { value: "accurate", title: qsTr("Accurate (local Whisper server)") },
            ]
            selection: rows.recognition.accurate ? "accurate" : "onDevice"
            onActivated: function(value) { rows.recognition.accurate = value === "accurate" }
        }
    }

    SettingsRowChrome {
        width: parent.width
        topPadding: 0
        visible: rows.recognition.accurate

        contentItem: SegmentedControl {
            objectName: "whisperServerControl"
            label: qsTr("Whisper server")
            options: [
                { value: "managed", title: qsTr("Run by Parlo") },
                { value: "address", title: qsTr("At an address") },
            ]
            selection: rows.recognition.managed ? "managed" : "address"
            onActivated: function(value) { rows.recognition.managed = value === "managed" }
        }
    }

    ManagedServerRows {
        width: parent.width
        visible: rows.recognition.accurate && rows.recognition.managed
        recognition: rows.recognition
    }

    SettingsRow {
        objectName: "serverAddressRow"
        width: parent.width
        visible: rows.recognition.accurate && !rows.recognition.managed
        title: qsTr("Server address")
        detail: rows.recognition.addressError !== undefined ? rows.recognition.addressError
                                                            : qsTr("On this computer only.")

        TextField {
            id: field
            objectName: "serverAddressField"
            width: 180
            text: rows.recognition.serverAddress
            color: Theme.ink
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            font.pixelSize: Typography.body
            Accessible.name: qsTr("Server address")
            onEditingFinished: {
                if (rows.recognition.setServerAddress(text))
                    text = rows.recognition.serverAddress
            }

            background: Rectangle {
                implicitHeight: 28
                radius: 6
                color: Theme.subtleFill
                border.width: 1
                border.color: rows.recognition.addressError !== undefined ? Theme.danger
                            : field.activeFocus ? Theme.accent : Theme.border
            }
        }
    }
}
