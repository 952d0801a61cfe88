import QtQuick
import QtTest
import Parlo
import ParloTest

TestCase {
    id: testCase
    name: "Review"
    width: 800
    height: 700
    visible: true
    when: windowShown

    Component { id: harnessComponent; ViewHarness {} }
    Component { id: rootComponent; CaptureRootView {} }

    property var harness
    property var root

    function init() {
        harness = createTemporaryObject(harnessComponent, testCase)
        harness.transcript = "move it to thursday"
        harness.setRewrite("polished", "Move it to Thursday.")
        root = rootComponent.createObject(testCase, { viewModel: harness.viewModel })
    }

    // The view goes before the harness that owns its view model.
    function cleanup() {
        root.destroy()
        wait(0)
    }

    function child(name) {
        return findChild(root, name)
    }

    function enabledButtons() {
        const names = ["edit", "retry", "copy", "dismiss", "insert"]
        return names.filter(name => child(name).enabled).join(" ")
    }

    function test_literalHasOneCardWithoutDiff() {
        harness.dictate()
        compare(harness.viewModel.kind, "preview")
        compare(child("literalCard").title, "Literal")
        verify(!child("styledCard").visible)
        compare(child("literalBody").showsDiff, false)
        compare(findChild(child("literalBody"), "display").text, "move it to thursday")
        compare(enabledButtons(), "edit copy dismiss insert")
    }

    function test_rewriteShowsTheDiff() {
        harness.defaultPreset = "polished"
        harness.dictate()
        compare(child("stylePicker").selection, "polished")
        verify(child("styledCard").visible)
        compare(child("styledCard").title, "Polished")
        compare(findChild(child("literalCard"), "literalText").text, "move it to thursday")
        const html = child("styledBody").richText
        const removed = "<span style=\"background-color:#f5e4df;color:#9b4430;text-decoration:line-through;\">"
        const added = "<span style=\"background-color:#e3eee5;color:#3c6e4a;\">"
        compare(html, removed + "move </span>" + added + "Move </span>it to "
                + removed + "thursday </span>" + added + "Thursday. </span>")
        compare(enabledButtons(), "edit retry copy dismiss insert")
    }

    function test_identicalRewriteHasNoColouredWords() {
        harness.setRewrite("polished", "move it to thursday")
        harness.defaultPreset = "polished"
        harness.dictate()
        verify(child("styledCard").visible)
        compare(child("styledBody").richText, "move it to thursday ")
    }

    function test_transcriptMarkupIsEscaped() {
        harness.transcript = "a <b>bold</b> claim"
        harness.setRewrite("polished", "a <b>bold</b> statement")
        harness.defaultPreset = "polished"
        harness.dictate()
        const html = child("styledBody").richText
        verify(html.indexOf("<b>") < 0, html)
        verify(html.indexOf("&lt;b&gt;bold&lt;/b&gt; ") >= 0, html)
        const display = findChild(child("styledBody"), "display")
        verify(display.getText(0, display.length).indexOf("<b>bold</b>") >= 0)
    }

    function test_whileEditingOnlyDoneAndDismissWork() {
        harness.defaultPreset = "polished"
        harness.dictate()
        mouseClick(child("edit"))
        verify(root.wantsKeyboard)
        compare(child("edit").text, "Done")
        compare(enabledButtons(), "edit dismiss")
        compare(findChild(child("styledBody"), "editor").text, "Move it to Thursday.")
    }

    function test_doneStoresTheEdit() {
        harness.dictate()
        mouseClick(child("edit"))
        const preview = root.contentItem
        preview.draft = "  move it to Friday  "
        mouseClick(child("edit"))
        compare(harness.viewModel.edited, "move it to Friday")
        compare(child("literalCard").title, "Edited")
        compare(findChild(child("literalBody"), "display").text, "move it to Friday")
        verify(!root.wantsKeyboard)
    }

    function test_blankDoneClearsTheEdit() {
        harness.dictate()
        mouseClick(child("edit"))
        root.contentItem.draft = "changed"
        mouseClick(child("edit"))
        compare(child("literalCard").title, "Edited")
        mouseClick(child("edit"))
        root.contentItem.draft = "   "
        mouseClick(child("edit"))
        compare(harness.viewModel.edited, undefined)
        compare(child("literalCard").title, "Literal")
        compare(findChild(child("literalBody"), "display").text, "move it to thursday")
    }

    function test_styleChangeClosesTheEditorWithoutStoringTheDraft() {
        harness.dictate()
        mouseClick(child("edit"))
        root.contentItem.draft = "never stored"
        mouseClick(findChild(child("stylePicker"), "segment_polished"))
        verify(!root.contentItem.isEditing)
        compare(harness.viewModel.preset, "polished")
        compare(harness.savedPresets, ["polished"])
        compare(harness.viewModel.edited, undefined)
        compare(harness.viewModel.shownText, "Move it to Thursday.")
    }

    function test_choosingTheStyleInUseDoesNothing() {
        harness.dictate()
        mouseClick(child("edit"))
        mouseClick(findChild(child("stylePicker"), "segment_literal"))
        verify(root.contentItem.isEditing)
        compare(harness.savedPresets, [])
    }

    function test_whileRewritingRetryIsDisabled() {
        harness.holdRewrites(true)
        harness.defaultPreset = "polished"
        harness.dictate()
        compare(harness.viewModel.rewriteKind, "rewriting")
        compare(enabledButtons(), "edit copy dismiss insert")
        harness.finishRewrite("Moved.")
        compare(harness.viewModel.rewriteKind, "done")
        compare(enabledButtons(), "edit retry copy dismiss insert")
    }

    function test_failedRewriteShowsTheMessageAndRetry() {
        harness.setRewriteError("model gone")
        harness.defaultPreset = "polished"
        harness.dictate()
        compare(child("rewriteFailure").text,
                "Rewrite failed (model gone). The literal transcript is untouched — use Retry.")
        verify(child("rewriteFailure").visible)
        compare(child("literalCard").title, "Literal")
        compare(enabledButtons(), "edit retry copy dismiss insert")
    }

    function test_modelUnavailable() {
        harness.setUnavailable("The local language model is off")
        harness.dictate()
        compare(child("unavailableReason").text,
                "The local language model is off — literal transcript only.")
        verify(child("unavailableReason").visible)
        const picker = child("stylePicker")
        verify(!findChild(picker, "segment_concise").enabled)
        verify(!findChild(picker, "segment_polished").enabled)
        verify(findChild(picker, "segment_literal").enabled)
        mouseClick(findChild(picker, "segment_concise"))
        compare(harness.savedPresets, [])
    }

    function test_onDeviceTextNote_data() {
        return [
            { tag: "accurate text", used: false },
            { tag: "on-device text", used: true },
        ]
    }

    function test_onDeviceTextNote(data) {
        harness.instantTextUsed = data.used
        harness.dictate()
        compare(harness.viewModel.kind, "preview")
        const note = child("onDeviceTextNote")
        compare(note.visible, data.used)
        compare(note.Accessible.name,
                "On-device text used: the Whisper server didn't answer in time.")
    }

    function test_blocks_data() {
        return [
            { tag: "secure field", block: "secureField", grant: false,
              note: "The focused field is a password field, so Parlo won't type into it. You can still Copy." },
            { tag: "no field", block: "noFocusedField", grant: false,
              note: "No text field is focused, so there's nowhere to type. You can still Copy." },
            { tag: "accessibility", block: "accessibilityMissing", grant: true,
              note: "Insert needs Accessibility permission. You can still Copy." },
        ]
    }

    function test_blocks(data) {
        harness.setBlock(data.block)
        harness.dictate()
        const note = child("blockedNote")
        verify(note.visible)
        compare(note.children[0].text, data.note)
        compare(enabledButtons(), "edit copy dismiss")
        compare(findChild(note, "grantAccessibility").visible, data.grant)
        mouseClick(child("copy"))
        compare(harness.copied, ["move it to thursday"])
        if (data.grant) {
            mouseClick(findChild(note, "grantAccessibility"))
            compare(harness.grantRequests, 1)
        }
    }

    function test_returnInsertsAtCursor() {
        harness.dictate()
        root.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(harness.inserted, ["move it to thursday"])
        compare(harness.viewModel.kind, "inserted")
    }

    function test_keysShowOnTheCardAndReachScreenReaders() {
        harness.dictate()
        compare(child("keyHints").Accessible.name,
                "Return Insert · Esc Dismiss · Alt+E Edit · Alt+C Copy · Alt+R Retry · "
                + "Alt+1, Alt+2, Alt+3 Style")
        compare(child("keyHints").text, child("keyHints").Accessible.name)
        const keys = { edit: "Alt+E", retry: "Alt+R", copy: "Alt+C", dismiss: "Esc",
                       insert: "Return" }
        for (const name in keys)
            compare(child(name).Accessible.description, keys[name], name)
    }

    function test_noKeysShownWhereTheTapCannotSeeThem() {
        harness.withoutReviewKeys()
        harness.dictate()
        verify(!child("keyHints").visible)
        compare(child("copy").Accessible.description, "")
    }

    function test_actionsByKey_data() {
        return [
            { tag: "copy", action: "copy", ran: true, copied: ["move it to thursday"],
              kind: "preview" },
            { tag: "insert", action: "insert", ran: true, inserted: ["move it to thursday"],
              kind: "inserted" },
            { tag: "retry of the literal text", action: "retry", ran: false, kind: "preview" },
            { tag: "a style", action: "polished", ran: true, preset: "polished",
              kind: "preview" },
            { tag: "unknown", action: "rm -rf", ran: false, kind: "preview" },
        ]
    }

    function test_actionsByKey(data) {
        harness.dictate()
        compare(root.runReviewAction(data.action), data.ran)
        compare(harness.copied, data.copied ?? [])
        compare(harness.inserted, data.inserted ?? [])
        compare(harness.viewModel.kind, data.kind)
        if (data.preset)
            tryCompare(harness.viewModel, "preset", data.preset)
    }

    function test_copyIsConfirmed() {
        harness.dictate()
        verify(!child("copied").visible)
        mouseClick(child("copy"))
        verify(child("copied").visible)
        compare(child("copied").Accessible.name, "Copied")
        tryCompare(child("copied"), "visible", false, 3000)
        root.runReviewAction("copy")
        verify(child("copied").visible)
    }

    function test_editByKeyOpensAndClosesTheEditor() {
        harness.dictate()
        verify(root.runReviewAction("edit"))
        compare(child("edit").text, "Done")
        verify(root.wantsKeyboard)
        compare(root.runReviewAction("insert"), false)
        verify(root.runReviewAction("edit"))
        compare(child("edit").text, "Edit")
    }

    // The focus moved to a password field after the card showed: Insert by key says why.
    function test_insertByKeyIntoABlockSaysWhy() {
        harness.dictate()
        harness.setBlock("secureField")
        verify(root.runReviewAction("insert"))
        compare(harness.inserted, [])
        compare(child("insertionError").text,
                "Insert failed: the focused field is a password field")
        verify(child("blockedNote").visible)
        compare(enabledButtons(), "edit copy dismiss")

        harness.setBlock("")
        harness.viewModel.refreshServices()
        compare(enabledButtons(), "edit copy dismiss insert")
        verify(root.runReviewAction("insert"))
        compare(harness.inserted, ["move it to thursday"])
    }
}
