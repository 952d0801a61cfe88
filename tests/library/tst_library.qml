import QtQuick
import QtTest
import Parlo
import ParloTest

TestCase {
    id: testCase
    name: "Library"
    width: 720
    height: 520
    visible: true
    when: windowShown

    Component { id: harnessComponent; LibraryHarness {} }
    Component {
        id: libraryComponent
        LibraryView { width: testCase.width; height: testCase.height }
    }

    function makeLibrary(harness) {
        return createTemporaryObject(libraryComponent, testCase, {
            storeContext: harness.context, setupModel: harness.setupModel })
    }

    function showHistory(library) {
        mouseClick(findChild(library, "segment_history"))
        compare(library.tab, "history")
    }

    function firstRow(table) {
        const list = table.listView
        tryVerify(() => list.count > 0)
        list.forceLayout()
        return list.itemAtIndex(0)
    }

    function test_emptyStore() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const library = makeLibrary(harness)
        const dictionary = library.section
        verify(findChild(findChild(dictionary, "dictionaryTable"), "emptyState").visible)
        verify(!findChild(dictionary, "exportButton").enabled)
        verify(!findChild(dictionary, "message").visible)

        keyClick(Qt.Key_N, Qt.ControlModifier)
        tryVerify(() => dictionary.termSheet !== null && dictionary.termSheet.opened)
        compare(dictionary.viewModel.sheet, "add")
        dictionary.termSheet.close()
        tryCompare(dictionary.viewModel, "sheet", "")

        showHistory(library)
        const history = library.section
        verify(findChild(findChild(history, "historyTable"), "emptyState").visible)
        verify(findChild(history, "historyOffNote").visible)
        verify(!findChild(history, "historyOnNote").visible)
        verify(!findChild(history, "historyError").visible)
    }

    function test_historyFooterFollowsTheSetting() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        harness.setHistoryEnabled(true)
        const library = makeLibrary(harness)
        showHistory(library)
        tryVerify(() => findChild(library.section, "historyOnNote").visible)
        harness.setHistoryEnabled(false)
        tryVerify(() => findChild(library.section, "historyOffNote").visible)
    }

    // Stored text reaches the tables from imported files, the mirror and the model's replies:
    // it shows as written, and an image address in it is never fetched.
    function test_markupInStoredTextShowsAsWritten() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const markup = "<b>x</b><img src=\"" + harness.loopbackImage + "\">"
        harness.addTerm(markup)
        harness.addSession(markup, false)
        const library = makeLibrary(harness)
        const term = findChild(firstRow(findChild(library.section, "dictionaryTable")), "termText")
        compare(term.text, markup)
        compare(term.textFormat, Text.PlainText)
        const row = firstRow(findChild(library.section, "dictionaryTable"))
        mouseClick(row, 40, row.height / 2, Qt.RightButton)
        tryVerify(() => library.section.rowMenu.opened)
        mouseClick(library.section.rowMenu.itemAt(1))
        const confirmation = library.section.deleteConfirmation
        tryVerify(() => confirmation.opened)
        compare(confirmation.header.textFormat, Text.PlainText)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !confirmation.visible)

        showHistory(library)
        const text = findChild(firstRow(findChild(library.section, "historyTable")), "historyText")
        compare(text.text, markup)
        compare(text.textFormat, Text.PlainText)
        wait(300)
        compare(harness.loopbackConnections, 0)
    }

    function test_expiredHistoryIsNeverListed() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        harness.addSessionExpiringIn("Expired while Parlo ran", -1000)
        harness.addSessionExpiringIn("Expires while the window shows", 1500)
        harness.addSession("Kept", false)
        const library = makeLibrary(harness)
        showHistory(library)
        const table = findChild(library.section, "historyTable")
        tryCompare(table.listView, "count", 2)
        compare(harness.sessionCount, 2)
        tryCompare(table.listView, "count", 1, 5000)
        compare(harness.sessionCount, 1)
        compare(findChild(firstRow(table), "historyText").text, "Kept")
    }

    function currentTerm(table) {
        return findChild(table.listView.currentItem, "termText").text
    }

    // After a question, a dialog or a delete the keyboard is back on the rows (on the row that
    // followed a deleted one), so Escape, Ctrl+W and the arrows keep working.
    function test_theRowsGetTheKeyboardBack() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        for (const term of ["Alpha", "Beta", "Gamma"])
            harness.addTerm(term)
        const library = makeLibrary(harness)
        const dictionary = library.section
        const table = findChild(dictionary, "dictionaryTable")
        compare(table.listView.Accessible.name, "Dictionary")
        firstRow(table)
        table.listView.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(currentTerm(table), "Beta")

        keyClick(Qt.Key_Delete)
        tryVerify(() => dictionary.deleteConfirmation.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(() => table.listView.activeFocus)
        compare(currentTerm(table), "Beta")

        keyClick(Qt.Key_Delete)
        tryVerify(() => dictionary.deleteConfirmation.opened)
        mouseClick(findChild(dictionary.deleteConfirmation.footer, "confirmDelete"))
        tryCompare(harness, "termCount", 2)
        tryVerify(() => table.listView.activeFocus)
        compare(currentTerm(table), "Gamma")

        for (const dialog of [dictionary.exportDialog, dictionary.importDialog]) {
            dialog.open()
            tryVerify(() => !table.listView.activeFocus)
            dialog.reject()
            tryVerify(() => table.listView.activeFocus)
        }

        keyClick(Qt.Key_N, Qt.ControlModifier)
        tryVerify(() => dictionary.termSheet !== null && dictionary.termSheet.opened)
        dictionary.termSheet.close()
        tryVerify(() => table.listView.activeFocus)

        harness.addSession("First", false)
        harness.addSession("Second", false)
        showHistory(library)
        const sessions = findChild(library.section, "historyTable")
        compare(sessions.listView.Accessible.name, "History")
        firstRow(sessions)
        mouseClick(findChild(firstRow(sessions), "rowDeleteButton"))
        const question = findChild(firstRow(sessions), "confirmation")
        tryVerify(() => question.opened)
        mouseClick(findChild(question.footer, "confirmDelete"))
        tryCompare(harness, "sessionCount", 1)
        tryVerify(() => sessions.listView.activeFocus)
    }

    function test_longTextIsCutToTwoLines() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        harness.addSession("This dictation goes on and on, sentence after sentence, far longer than "
                           + "the text column of the table can show on two lines, so the rest of it "
                           + "has to be cut off with an ellipsis at the end of the second line.", true)
        const library = makeLibrary(harness)
        showHistory(library)
        const row = firstRow(findChild(library.section, "historyTable"))
        const text = findChild(row, "historyText")
        compare(text.lineCount, 2)
        verify(text.truncated)
        compare(row.preset, "Polished")
    }

    function test_switchingSectionsKeepsTheSetupModel() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const library = makeLibrary(harness)
        const badge = findChild(library, "speechBadge")
        compare(badge.text, "Checking…")
        harness.loadSetupModel(["en-US"], true)
        compare(badge.text, "Ready")
        compare(findChild(library, "modelBadge").text, "Ready")
        const model = library.setupModel
        showHistory(library)
        mouseClick(findChild(library, "segment_dictionary"))
        compare(library.tab, "dictionary")
        verify(library.setupModel === model)
        compare(harness.setupModel.loadCount, 1)
        compare(badge.text, "Ready")
    }

    function test_contextMenuDeleteThenCancelKeepsTheEntry() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        harness.addTerm("Parlo")
        const library = makeLibrary(harness)
        const dictionary = library.section
        const row = firstRow(findChild(dictionary, "dictionaryTable"))
        mouseClick(row, 40, row.height / 2, Qt.RightButton)
        tryVerify(() => dictionary.rowMenu.opened)
        mouseClick(findChild(dictionary.rowMenu.contentItem, "deleteMenuItem")
                   || dictionary.rowMenu.itemAt(1))
        tryVerify(() => dictionary.deleteConfirmation.opened)
        compare(dictionary.deleteConfirmation.title, "Delete “Parlo”?")
        mouseClick(findChild(dictionary.deleteConfirmation.footer, "cancelDelete"))
        tryVerify(() => !dictionary.deleteConfirmation.visible)
        compare(harness.termCount, 1)
        compare(dictionary.viewModel.isConfirmingDelete, false)
    }

    function test_doubleClickEditsAndSheetShowsStoreErrors() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        harness.addTerm("Xcode")
        harness.addTerm("Kubernetes")
        const library = makeLibrary(harness)
        const dictionary = library.section
        const row = firstRow(findChild(dictionary, "dictionaryTable"))
        compare(row.term, "Kubernetes")
        mouseDoubleClickSequence(row, 40, row.height / 2)
        tryVerify(() => dictionary.termSheet !== null && dictionary.termSheet.opened)
        const sheet = dictionary.termSheet
        compare(sheet.field.text, "Kubernetes")
        sheet.field.text = "xcode"
        keyClick(Qt.Key_Return)
        compare(findChild(sheet, "termError").text, "That term is already in the dictionary.")
        verify(sheet.opened)
        sheet.field.text = "KUBERNETES"
        mouseClick(findChild(sheet, "saveButton"))
        tryCompare(dictionary.viewModel, "sheet", "")
        tryCompare(row, "term", "KUBERNETES")
    }

    function test_deleteKeyAsksAboutTheSelectedRow() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        harness.addTerm("Parlo")
        const library = makeLibrary(harness)
        const dictionary = library.section
        const row = firstRow(findChild(dictionary, "dictionaryTable"))
        mouseClick(row, 40, row.height / 2)
        verify(row.selected)
        keyClick(Qt.Key_Delete)
        tryVerify(() => dictionary.deleteConfirmation.opened)
        mouseClick(findChild(dictionary.deleteConfirmation.footer, "confirmDelete"))
        tryCompare(harness, "termCount", 0)
    }
}
