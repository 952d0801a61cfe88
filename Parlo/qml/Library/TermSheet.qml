import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Parlo

// Adds a term or renames one, as `viewModel.sheet` says. A failed save shows the reason under
// the field and keeps the sheet open; a successful one closes it.
Popup {
    id: sheet

    required property DictionaryViewModel viewModel
    readonly property bool editing: viewModel.sheet.startsWith("edit-")
    property string error
    readonly property alias field: field

    function save() {
        const failure = viewModel.saveSheet(field.text)
        if (failure !== "")
            error = failure
    }

    anchors.centerIn: parent
    width: 360
    padding: 20
    modal: true
    closePolicy: Popup.CloseOnEscape
    Component.onCompleted: {
        field.text = viewModel.sheetTerm
        open()
        field.forceActiveFocus()
    }
    onClosed: viewModel.closeSheet()

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline
    }

    // Made at once rather than deferred: `field` is reached by its id.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 12

        Text {
            textFormat: Text.PlainText
            text: sheet.editing ? qsTr("Edit term") : qsTr("Add a term")
            font.pixelSize: Typography.body
            font.weight: Font.Bold
            color: Theme.ink
        }

        TextField {
            id: field
            objectName: "termField"
            Layout.fillWidth: true
            placeholderText: qsTr("A word or name Parlo should know")
            placeholderTextColor: Theme.faint
            color: Theme.ink
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            font.pixelSize: Typography.body
            onAccepted: sheet.save()

            background: Rectangle {
                implicitHeight: 28
                radius: 6
                color: Theme.subtleFill
                border.width: 1
                border.color: field.activeFocus ? Theme.accent : Theme.border
            }
        }

        Text {
            objectName: "termError"
            textFormat: Text.PlainText
            visible: sheet.error !== ""
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: sheet.error
            font.pixelSize: Typography.subheadline
            color: Theme.danger
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Item { Layout.fillWidth: true }

            ThemeButton {
                objectName: "cancelButton"
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }

            ThemeButton {
                objectName: "saveButton"
                kind: "primary"
                text: sheet.editing ? qsTr("Save") : qsTr("Add")
                onClicked: sheet.save()
            }
        }
    }
}
