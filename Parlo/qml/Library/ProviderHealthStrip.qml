import QtQuick
import Parlo

// Whether recognition for `language` and the local language model are ready.
Item {
    id: strip

    property bool hasLoaded: false
    property var installedIDs: []
    property bool modelAvailable: false
    property string language: "en-US"

    readonly property bool speechReady: installedIDs.indexOf(language) >= 0

    implicitHeight: row.implicitHeight + 20

    Row {
        id: row
        x: 14
        y: 10
        spacing: 20

        Row {
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Speech (on-device)")
                font.pixelSize: Typography.subheadline
                color: Theme.muted
            }

            StatusBadge {
                objectName: "speechBadge"
                anchors.verticalCenter: parent.verticalCenter
                text: !strip.hasLoaded ? qsTr("Checking…")
                    : strip.speechReady ? qsTr("Ready") : qsTr("Not installed")
                kind: !strip.hasLoaded ? "neutral" : strip.speechReady ? "good" : "warn"
            }
        }

        Row {
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Language model")
                font.pixelSize: Typography.subheadline
                color: Theme.muted
            }

            StatusBadge {
                objectName: "modelBadge"
                anchors.verticalCenter: parent.verticalCenter
                text: strip.modelAvailable ? qsTr("Ready") : qsTr("Unavailable")
                kind: strip.modelAvailable ? "good" : "warn"
            }
        }
    }
}
