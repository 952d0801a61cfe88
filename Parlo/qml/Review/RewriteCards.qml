import QtQuick
import QtQuick.Layouts
import Parlo

// The transcript cards for the rewrite state: the literal card, and the styled card with its
// diff, the progress line or the failure.
ColumnLayout {
    id: cards

    required property CaptureViewModel viewModel
    property string text
    property bool isEditing: false
    property string draft

    signal draftEdited(string text)

    readonly property string rewriteKind: viewModel.rewriteKind
    readonly property string shown: viewModel.shownText !== undefined ? viewModel.shownText : text
    readonly property bool hasEdit: viewModel.edited !== undefined

    // "polished" → "Polished": every word's first letter upper case.
    function capitalised(key) {
        return key.replace(/(^|\s)(\S)/g, function(match, space, letter) {
            return space + letter.toUpperCase()
        })
    }

    spacing: 12

    TranscriptCard {
        objectName: "literalCard"
        Layout.fillWidth: true
        title: cards.rewriteKind === "none" && cards.hasEdit ? qsTr("Edited") : qsTr("Literal")

        TextEdit {
            objectName: "literalText"
            visible: cards.rewriteKind === "done"
            width: parent.width
            height: visible ? implicitHeight : 0
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: cards.text
            font.pixelSize: Typography.body
            color: Theme.muted
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
        }

        DeliveredText {
            objectName: "literalBody"
            visible: cards.rewriteKind !== "done"
            height: visible ? implicitHeight : 0
            viewModel: cards.viewModel
            literal: cards.text
            shown: cards.shown
            showsDiff: false
            isEditing: visible && cards.isEditing
            draft: cards.draft
            onDraftEdited: text => cards.draftEdited(text)
        }
    }

    TranscriptCard {
        id: styledCard
        objectName: "styledCard"
        visible: cards.rewriteKind === "done"
        Layout.fillWidth: true
        title: cards.capitalised(cards.viewModel.preset)

        DeliveredText {
            objectName: "styledBody"
            viewModel: cards.viewModel
            literal: cards.text
            shown: cards.shown
            showsDiff: true
            isEditing: styledCard.visible && cards.isEditing
            draft: cards.draft
            onDraftEdited: text => cards.draftEdited(text)
        }
    }

    RowLayout {
        visible: cards.rewriteKind === "rewriting"

        Spinner {}

        Text {
            textFormat: Text.PlainText
            text: qsTr("Rewriting…")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: Typography.subheadline
            color: Theme.ink
        }
    }

    Text {
        objectName: "rewriteFailure"
        visible: cards.rewriteKind === "failed"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: qsTr("Rewrite failed (%1). The literal transcript is untouched — use Retry.")
                  .arg(cards.viewModel.rewriteText)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.subheadline
        color: Theme.danger
    }
}
