import QtQuick
import QtQuick.Layouts
import Parlo

// The review of a transcript: style picker, transcript cards, blocks and errors, and the
// buttons. Keeps the picker's selection, the editing flag and the draft while it is shown.
ColumnLayout {
    id: preview

    required property CaptureViewModel viewModel
    // The literal transcript.
    required property string text

    property string selection: "literal"
    property bool isEditing: false
    property string draft: ""
    property bool appeared: false

    readonly property bool retryEnabled: viewModel.preset !== "literal"
                                         && viewModel.rewriteKind !== "rewriting" && !isEditing
    readonly property bool copyEnabled: !isEditing
    readonly property bool insertEnabled: viewModel.insertionBlock === "" && !isEditing

    function toggleEditing() {
        if (!isEditing) {
            draft = viewModel.shownText !== undefined ? viewModel.shownText : text
            isEditing = true
        } else {
            viewModel.edit(draft)
            isEditing = false
        }
    }

    function insertAtCursor() {
        if (insertEnabled)
            viewModel.insert()
    }

    spacing: 12

    // Escape, while the panel has the keyboard for editing, leaves the editor without storing
    // the draft and keeps the card.
    Keys.onEscapePressed: (event) => {
        if (preview.isEditing) {
            preview.isEditing = false
            event.accepted = true
        }
    }

    Component.onCompleted: {
        selection = viewModel.preset
        appeared = true
    }

    onSelectionChanged: {
        if (!appeared || selection === viewModel.preset)
            return
        isEditing = false
        viewModel.choosePreset(selection)
    }

    Connections {
        target: preview.viewModel
        function onPresetChanged() { preview.selection = preview.viewModel.preset }
    }

    // Return while the panel has the keyboard; a Return typed in the user's application comes
    // through the keyboard tap instead (CaptureRootView.insertAtCursor).
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: preview.insertEnabled
        onActivated: preview.insertAtCursor()
    }

    SegmentedControl {
        objectName: "stylePicker"
        label: qsTr("Style")
        options: [
            { value: "concise", title: qsTr("Concise") },
            { value: "polished", title: qsTr("Polished") },
            { value: "literal", title: qsTr("Literal") }
        ]
        selection: preview.selection
        isDisabled: function(value) {
            return value !== "literal" && !preview.viewModel.rewriteAvailable
        }
        onActivated: value => preview.selection = value
    }

    Text {
        objectName: "unavailableReason"
        visible: !preview.viewModel.rewriteAvailable
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("%1 — literal transcript only.").arg(preview.viewModel.rewriteUnavailableReason)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.subheadline
        color: Theme.muted
    }

    Text {
        objectName: "onDeviceTextNote"
        visible: preview.viewModel.instantTextUsed
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("On-device text used: the Whisper server didn't answer in time.")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.subheadline
        color: Theme.muted
    }

    RewriteCards {
        objectName: "cards"
        Layout.fillWidth: true
        viewModel: preview.viewModel
        text: preview.text
        isEditing: preview.isEditing
        draft: preview.draft
        onDraftEdited: text => preview.draft = text
    }

    BlockedNote {
        objectName: "blockedNote"
        visible: preview.viewModel.insertionBlock !== ""
        Layout.fillWidth: true
        block: preview.viewModel.insertionBlock
        onGrantAccessibilityRequested: preview.viewModel.grantAccessibility()
    }

    Text {
        objectName: "insertionError"
        visible: preview.viewModel.insertionError !== undefined
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: visible ? preview.viewModel.insertionError : ""
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.subheadline
        color: Theme.danger
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        ThemeButton {
            objectName: "edit"
            text: preview.isEditing ? qsTr("Done") : qsTr("Edit")
            onClicked: preview.toggleEditing()
        }

        ThemeButton {
            objectName: "retry"
            text: qsTr("Retry")
            enabled: preview.retryEnabled
            onClicked: preview.viewModel.retryRewrite()
        }

        ThemeButton {
            objectName: "copy"
            text: qsTr("Copy")
            enabled: preview.copyEnabled
            onClicked: preview.viewModel.copy()
        }

        Item { Layout.fillWidth: true }

        ThemeButton {
            objectName: "dismiss"
            text: qsTr("Dismiss")
            onClicked: preview.viewModel.dismiss()
        }

        ThemeButton {
            objectName: "insert"
            kind: "primary"
            text: qsTr("Insert at Cursor")
            enabled: preview.insertEnabled
            onClicked: preview.insertAtCursor()
        }
    }
}
