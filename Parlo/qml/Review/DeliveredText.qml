import QtQuick
import QtQuick.Controls.Basic
import Parlo

// One text body of the review: plain, a word diff against the literal, or the editor.
Item {
    id: body

    property CaptureViewModel viewModel
    property string literal
    property string shown
    property bool showsDiff: false
    property bool isEditing: false
    property string draft
    property color textColor: Theme.ink

    signal draftEdited(string text)

    readonly property string richText: showsDiff && viewModel
        ? viewModel.diffRichText(literal, shown, Theme.good, Theme.goodFill,
                                 Theme.danger, Theme.dangerFill)
        : ""
    readonly property real lineHeight: metrics.height

    width: parent ? parent.width : implicitWidth
    implicitWidth: 200
    implicitHeight: isEditing ? editorFrame.height : display.implicitHeight

    FontMetrics {
        id: metrics
        font.pixelSize: Typography.body
    }

    TextEdit {
        id: display
        objectName: "display"
        visible: !body.isEditing
        width: body.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        textFormat: body.showsDiff ? TextEdit.RichText : TextEdit.PlainText
        text: body.showsDiff ? body.richText : body.shown
        Accessible.role: Accessible.StaticText
        Accessible.name: body.shown
        font.pixelSize: Typography.body
        color: body.textColor
        selectionColor: Theme.accent
        selectedTextColor: Theme.onAccent
    }

    ScrollView {
        id: editorFrame
        visible: body.isEditing
        width: body.width
        // Grows from two to ten lines, then scrolls.
        height: Math.max(2 * body.lineHeight,
                         Math.min(editor.implicitHeight, 10 * body.lineHeight))
        clip: true

        TextArea {
            id: editor
            objectName: "editor"
            text: body.draft
            placeholderText: qsTr("Edit text")
            textFormat: TextEdit.PlainText
            placeholderTextColor: Theme.faint
            wrapMode: TextEdit.Wrap
            padding: 0
            background: null
            font.pixelSize: Typography.body
            color: Theme.ink
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            onTextChanged: if (text !== body.draft) body.draftEdited(text)
            Accessible.name: qsTr("Edit text")

            // Tab and Ctrl+Tab leave the editor for the buttons instead of typing a tab.
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    const forward = event.key === Qt.Key_Tab
                                    && !(event.modifiers & Qt.ShiftModifier)
                    editor.nextItemInFocusChain(forward).forceActiveFocus(
                        forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    event.accepted = true
                }
            }
        }
    }

    onIsEditingChanged: if (isEditing) editor.forceActiveFocus()
    Component.onCompleted: if (isEditing) editor.forceActiveFocus()
}
