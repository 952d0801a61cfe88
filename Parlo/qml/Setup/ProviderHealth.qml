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
    readonly property bool modelAvailable: model.modelAvailability === "available"
    readonly property bool modelMissing: model.modelAvailability === "modelNotReady"
    readonly property RecognitionSetup recognition: model.recognition

    spacing: 0

    SettingsRow {
        width: parent.width
        title: qsTr("Speech (on-device)")

        StatusBadge {
            objectName: "speechBadge"
            text: !health.model.hasLoaded ? qsTr("Checking…")
                : health.speechReady ? qsTr("Ready")
                : qsTr("Language not installed")
            kind: !health.model.hasLoaded ? "neutral"
                : health.speechReady ? "good" : "warn"
        }
    }

    SettingsRow {
        objectName: "whisperHealthRow"
        width: parent.width
        visible: health.recognition !== null && health.recognition.accurate
        title: qsTr("Speech (Whisper server)")
        detail: health.recognition === null ? undefined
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
        detail: health.modelAvailable ? undefined
              : health.model.modelPullError !== undefined ? health.model.modelPullError
              : qsTr("Rewrites are off — you'll get literal transcripts only.")

        Row {
            spacing: 12

            ThemeButton {
                objectName: "pullModelButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: health.modelMissing && !health.model.isPullingModel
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
                text: {
                    switch (health.model.modelAvailability) {
                    case "available": return qsTr("Ready")
                    case "deviceNotEligible": return qsTr("Not eligible")
                    case "appleIntelligenceNotEnabled": return qsTr("Off")
                    case "modelNotReady": return qsTr("Downloading")
                    default: return qsTr("Unavailable")
                    }
                }
                kind: health.modelAvailable ? "good" : "warn"
            }
        }
    }

    MirrorHealthRow {
        width: parent.width
        mirror: health.model.mirror
    }
}
