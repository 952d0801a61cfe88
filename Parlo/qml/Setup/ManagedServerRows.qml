import QtQuick
import QtQuick.Controls.Basic
import Parlo

// The Whisper server that Parlo runs itself: which server program, which model (downloaded
// from the catalog, removable), and how the server is doing.
Column {
    id: rows

    required property RecognitionSetup recognition

    readonly property string status: recognition.serverStatus
    readonly property bool downloading: status === "downloading"

    spacing: 0

    SettingsRow {
        objectName: "serverProgramRow"
        width: parent.width
        title: qsTr("Server program")
        detail: rows.recognition.serverProgram !== "" ? rows.recognition.serverProgram
                                                      : rows.recognition.installHint

        TextField {
            id: programField
            objectName: "serverProgramField"
            width: 180
            text: rows.recognition.givenServerProgram
            placeholderText: qsTr("Found by Parlo")
            color: Theme.ink
            placeholderTextColor: Theme.muted
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            font.pixelSize: Typography.body
            Accessible.name: qsTr("Server program")
            onEditingFinished: rows.recognition.setServerProgram(text)

            background: Rectangle {
                implicitHeight: 28
                radius: 6
                color: Theme.subtleFill
                border.width: 1
                border.color: programField.activeFocus ? Theme.accent : Theme.border
            }
        }
    }

    SettingsRow {
        width: parent.width
        title: qsTr("Model")
        detail: qsTr("whisper.cpp's English models tiny, base and small, and large-v3-turbo (q5_0): larger ones hear better and take longer. Downloaded from huggingface.co into Parlo's data folder.")
    }

    SettingsRowChrome {
        width: parent.width
        topPadding: 0

        contentItem: SegmentedControl {
            objectName: "whisperModelControl"
            label: qsTr("Model")
            options: rows.recognition.models
            selection: rows.recognition.model
            isDisabled: function(value) { return rows.downloading && value !== rows.recognition.model }
            onActivated: function(value) { rows.recognition.model = value }
        }
    }

    SettingsRow {
        objectName: "serverStatusRow"
        width: parent.width
        title: qsTr("Server")
        detail: rows.recognition.serverStatusText

        StatusBadge {
            anchors.verticalCenter: parent.verticalCenter
            text: rows.status === "ready" ? qsTr("Ready")
                : rows.status === "starting" ? qsTr("Starting")
                : rows.downloading ? qsTr("Downloading")
                : rows.status === "failed" ? qsTr("Failed") : qsTr("Not installed")
            kind: rows.status === "ready" ? "good"
                : rows.status === "failed" ? "danger"
                : rows.status === "notInstalled" ? "warn" : "neutral"
        }

        Item { width: 8; height: 1 }

        ThemeButton {
            objectName: "modelDownloadButton"
            visible: !rows.recognition.modelInstalled && !rows.downloading
            kind: "primary"
            text: qsTr("Download model")
            onClicked: rows.recognition.downloadModel()
        }

        ThemeButton {
            objectName: "modelCancelButton"
            visible: rows.downloading
            text: qsTr("Cancel")
            onClicked: rows.recognition.cancelDownload()
        }

        ThemeButton {
            objectName: "modelRemoveButton"
            visible: rows.recognition.modelInstalled && !rows.downloading
            kind: "ghost"
            text: qsTr("Remove model")
            onClicked: rows.recognition.removeModel()
        }
    }
}
