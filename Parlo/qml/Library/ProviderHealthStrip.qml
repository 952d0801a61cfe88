import QtQuick
import Parlo

// Whether recognition for `language` and the local language model are ready, in the words of
// Setup's health rows, with what to do when they are not.
Item {
    id: strip

    property bool hasLoaded: false
    property var installedIDs: []
    property string modelAvailability: "other"
    property bool pullingModel: false
    property string language: "en-US"

    readonly property bool speechReady: installedIDs.indexOf(language) >= 0
    readonly property var speechRow: ProviderHealthRows.speechRow(hasLoaded, speechReady)
    readonly property var modelRow: ProviderHealthRows.languageModelRow(
        modelAvailability, pullingModel, undefined)
    // What to do first, when something is not ready.
    readonly property var hint: speechRow.detail !== undefined ? speechRow.detail : modelRow.detail

    implicitHeight: row.implicitHeight + (hintText.visible ? hintText.implicitHeight + 4 : 0) + 20

    Row {
        id: row
        x: 14
        y: 10
        spacing: 20

        Row {
            spacing: 8

            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Speech (on-device)")
                font.pixelSize: Typography.subheadline
                color: Theme.muted
            }

            StatusBadge {
                objectName: "speechBadge"
                anchors.verticalCenter: parent.verticalCenter
                text: strip.speechRow.badge
                kind: strip.speechRow.kind
            }
        }

        Row {
            spacing: 8

            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Language model")
                font.pixelSize: Typography.subheadline
                color: Theme.muted
            }

            StatusBadge {
                objectName: "modelBadge"
                anchors.verticalCenter: parent.verticalCenter
                text: strip.modelRow.badge
                kind: strip.modelRow.kind
            }
        }
    }

    Text {
        id: hintText
        objectName: "healthHint"
        textFormat: Text.PlainText
        x: 14
        y: row.y + row.height + 4
        width: strip.width - 28
        visible: strip.hint !== undefined
        text: visible ? strip.hint : ""
        elide: Text.ElideRight
        font.pixelSize: Typography.subheadline
        color: Theme.muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
