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

    function copyText() {
        viewModel.copy()
        copiedConfirmation.restart()
    }

    function chooseStyle(value) {
        if (value !== "literal" && !viewModel.rewriteAvailable)
            return false
        selection = value
        return true
    }

    // The card's actions by name, for their keys (viewModel.reviewKeys). An Insert the card
    // cannot run now still goes to the controller, which says why it types nothing.
    function runAction(action) {
        switch (action) {
        case "insert":
            if (isEditing)
                return false
            viewModel.insert()
            return true
        case "edit":
            toggleEditing()
            return true
        case "copy":
            if (!copyEnabled)
                return false
            copyText()
            return true
        case "retry":
            if (!retryEnabled)
                return false
            viewModel.retryRewrite()
            return true
        case "concise":
        case "polished":
        case "literal":
            return chooseStyle(action)
        }
        return false
    }

    function keyOf(action) {
        return viewModel.reviewKeys[action] ?? ""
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

    // The editor's own key for Done, while the panel has the keyboard.
    Shortcut {
        sequence: "Alt+E"
        enabled: preview.isEditing
        onActivated: preview.toggleEditing()
    }

    Timer {
        id: copiedConfirmation
        interval: 2000
    }

    SegmentedControl {
        objectName: "stylePicker"
        label: qsTr("Style")
        options: [
            { value: "concise", title: qsTr("Concise"), key: preview.keyOf("concise") },
            { value: "polished", title: qsTr("Polished"), key: preview.keyOf("polished") },
            { value: "literal", title: qsTr("Literal"), key: preview.keyOf("literal") }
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
            Accessible.description: preview.keyOf("edit")
            text: preview.isEditing ? qsTr("Done") : qsTr("Edit")
            onClicked: preview.toggleEditing()
        }

        ThemeButton {
            objectName: "retry"
            Accessible.description: preview.keyOf("retry")
            text: qsTr("Retry")
            enabled: preview.retryEnabled
            onClicked: preview.viewModel.retryRewrite()
        }

        ThemeButton {
            objectName: "copy"
            Accessible.description: preview.keyOf("copy")
            text: qsTr("Copy")
            enabled: preview.copyEnabled
            onClicked: preview.copyText()
        }

        Text {
            objectName: "copied"
            visible: copiedConfirmation.running
            text: qsTr("Copied")
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.subheadline
            color: Theme.good
        }

        Item { Layout.fillWidth: true }

        ThemeButton {
            objectName: "dismiss"
            Accessible.description: preview.keyOf("dismiss")
            text: qsTr("Dismiss")
            onClicked: preview.viewModel.dismiss()
        }

        ThemeButton {
            objectName: "insert"
            Accessible.description: preview.keyOf("insert")
            kind: "primary"
            text: qsTr("Insert at Cursor")
            enabled: preview.insertEnabled
            onClicked: preview.insertAtCursor()
        }
    }

    // The keys of the actions, which work while the application with the text keeps the
    // keyboard focus.
    Text {
        objectName: "keyHints"
        visible: preview.keyOf("insert") !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("%1 Insert · %2 Dismiss · %3 Edit · %4 Copy · %5 Retry · %6, %7, %8 Style")
              .arg(preview.keyOf("insert")).arg(preview.keyOf("dismiss"))
              .arg(preview.keyOf("edit")).arg(preview.keyOf("copy")).arg(preview.keyOf("retry"))
              .arg(preview.keyOf("concise")).arg(preview.keyOf("polished"))
              .arg(preview.keyOf("literal"))
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.caption
        color: Theme.muted
    }
}
