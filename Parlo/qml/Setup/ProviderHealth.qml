import QtQuick
import Parlo

// Whether speech recognition in the chosen language and the language model are ready, and the
// database mirror when there is one. When the model runtime runs without a model, the model can
// be fetched from here.
Column {
    id: health

    required property SetupModel model
    property string language

    readonly property bool speechReady: Array.from(model.installedIDs).includes(language)
    readonly property var speechRow: ProviderHealthRows.speechRow(model.hasLoaded, speechReady)
    readonly property var modelRow: ProviderHealthRows.languageModelRow(
        model.modelAvailability, model.isPullingModel, model.modelPullError)
    readonly property RecognitionSetup recognition: model.recognition

    spacing: 0

    SettingsRow {
        width: parent.width
        title: qsTr("Speech (on-device)")

        StatusBadge {
            objectName: "speechBadge"
            text: health.speechRow.badge
            kind: health.speechRow.kind
        }
    }

    SettingsRow {
        objectName: "whisperHealthRow"
        width: parent.width
        visible: health.recognition !== null && health.recognition.accurate
        title: qsTr("Speech (Whisper server)")
        detail: health.recognition === null ? undefined
              : !health.recognition.serverAnswers && health.recognition.managed
                ? qsTr("%1 Until then you'll get on-device text.").arg(health.recognition.serverStatusText)
              : !health.recognition.serverAnswers
                ? qsTr("Not answering at %1 — you'll get on-device text.").arg(health.recognition.serverAddress)
              : health.recognition.serverModel !== undefined
                ? qsTr("Model: %1").arg(health.recognition.serverModel) : undefined

        StatusBadge {
            objectName: "whisperBadge"
            readonly property bool answers: health.recognition !== null && health.recognition.serverAnswers
            text: answers ? qsTr("Ready") : qsTr("Not answering")
            kind: answers ? "good" : "warn"
        }
    }

    SettingsRow {
        width: parent.width
        title: qsTr("Language model")
        detail: health.modelRow.detail

        Row {
            spacing: 12

            ThemeButton {
                objectName: "pullModelButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: health.modelRow.offersModelDownload
                kind: "secondary"
                text: qsTr("Download model")
                onClicked: health.model.startPullModel()
            }

            Row {
                objectName: "pullProgress"
                anchors.verticalCenter: parent.verticalCenter
                visible: health.model.isPullingModel
                spacing: 6

                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Math.floor(health.model.modelPullProgress * 100) + "%"
                    font.pixelSize: Typography.subheadline
                    color: Theme.muted
                }

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 60
                    height: 4
                    radius: 2
                    color: Theme.subtleFill
                    border.width: 1
                    border.color: Theme.hairline

                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, health.model.modelPullProgress))
                        height: parent.height
                        radius: 2
                        color: Theme.accent
                    }
                }
            }

            StatusBadge {
                objectName: "modelBadge"
                anchors.verticalCenter: parent.verticalCenter
                text: health.modelRow.badge
                kind: health.modelRow.kind
            }
        }
    }

    MirrorHealthRow {
        width: parent.width
        mirror: health.model.mirror
    }
}
