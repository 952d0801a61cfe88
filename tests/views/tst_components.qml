import QtQuick
import QtTest
import Parlo

TestCase {
    id: testCase
    name: "Components"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component { id: buttonComponent; ThemeButton { text: "Insert at Cursor" } }
    Component { id: segmentedComponent; SegmentedControl {} }
    Component { id: rowLabelComponent; RowLabel {} }
    Component { id: deleteComponent; ConfirmedDeleteButton { question: "Delete “Parlo”?" } }
    Component { id: keyBadgeComponent; KeyBadge { text: "⌫" } }
    Component { id: spyComponent; SignalSpy {} }

    function test_disabledPrimaryButtonKeepsItsLookAndDoesNothing() {
        const button = createTemporaryObject(buttonComponent, testCase, { kind: "primary", enabled: false })
        const clicks = createTemporaryObject(spyComponent, testCase, { target: button, signalName: "clicked" })
        compare(button.opacity, 0.45)
        compare(button.background.color, Theme.accent)
        compare(button.background.border.color, Theme.accent)
        mousePress(button)
        compare(button.opacity, 0.45)
        mouseRelease(button)
        compare(clicks.count, 0)
    }

    function test_enabledButtonDimsWhilePressed() {
        const button = createTemporaryObject(buttonComponent, testCase, { kind: "secondary" })
        compare(button.opacity, 1)
        mousePress(button)
        compare(button.opacity, 0.8)
        mouseRelease(button)
        compare(button.opacity, 1)
        verify(button.height >= 26)
    }

    function test_ghostButtonIsClickableAcrossItsWholeRectangle() {
        const button = createTemporaryObject(buttonComponent, testCase, { kind: "ghost", text: "x", width: 120 })
        const clicks = createTemporaryObject(spyComponent, testCase, { target: button, signalName: "clicked" })
        compare(button.background.color, Qt.rgba(0, 0, 0, 0))
        mouseClick(button, 3, 3)
        mouseClick(button, button.width - 3, button.height - 3)
        compare(clicks.count, 2)
    }

    function test_segmentedControl_data() {
        return [
            { tag: "enabled option, already selected", selection: "literal", click: "literal", emitted: 1 },
            { tag: "enabled option", selection: "literal", click: "concise", emitted: 1 },
            { tag: "disabled option", selection: "literal", click: "polished", emitted: 0 },
        ]
    }

    function test_segmentedControl(data) {
        const control = createTemporaryObject(segmentedComponent, testCase, {
            label: "Style",
            options: [ { value: "concise", title: "Concise" }, { value: "polished", title: "Polished" },
                       { value: "literal", title: "Literal" } ],
            selection: data.selection,
            isDisabled: function(value) { return value === "polished" }
        })
        const activated = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "activated" })
        const segment = findChild(control, "segment_" + data.click)
        mouseClick(segment)
        compare(activated.count, data.emitted)
        if (data.emitted)
            compare(activated.signalArguments[0][0], data.click)
        compare(findChild(control, "segment_polished").opacity, 0.4)
        compare(findChild(control, "segment_concise").opacity, 1)
    }

    function test_segmentedControlWithoutMatchingSelectionSelectsNothing() {
        const control = createTemporaryObject(segmentedComponent, testCase, {
            options: [ { value: "a", title: "A" }, { value: "b", title: "B" } ], selection: "zzz" })
        verify(!findChild(control, "segment_a").selected)
        verify(!findChild(control, "segment_b").selected)
        control.selection = "b"
        verify(findChild(control, "segment_b").selected)
    }

    function test_rowLabelHasADetailLineOnlyWithADetail() {
        const plain = createTemporaryObject(rowLabelComponent, testCase, { title: "Microphone" })
        const detailed = createTemporaryObject(rowLabelComponent, testCase, { title: "Microphone", detail: "Allowed" })
        verify(detailed.height > plain.height)
        compare(plain.height, plain.children[0].height)
    }

    function test_keyBadgeOnAccentHasNoOutline() {
        const onAccent = createTemporaryObject(keyBadgeComponent, testCase, { overAccent: true })
        const plain = createTemporaryObject(keyBadgeComponent, testCase, {})
        compare(onAccent.border.width, 0)
        compare(onAccent.color, Qt.rgba(1, 1, 1, 0.25))
        compare(plain.border.width, 1)
        compare(plain.border.color, Theme.hairline)
    }

    function test_confirmedDeleteActsOnlyAfterDelete() {
        let calls = 0
        const button = createTemporaryObject(deleteComponent, testCase)
        button.deleteConfirmed.connect(function() { ++calls })
        mouseClick(button)
        compare(calls, 0)
        verify(button.isConfirming)
        const dialog = findChild(button, "confirmation")
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.footer, "cancelDelete"))
        tryCompare(button, "isConfirming", false)
        compare(calls, 0)

        mouseClick(button)
        tryCompare(dialog, "opened", true)
        dialog.close()
        tryCompare(button, "isConfirming", false)
        compare(calls, 0)

        mouseClick(button)
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.footer, "confirmDelete"))
        tryCompare(button, "isConfirming", false)
        compare(calls, 1)
    }

    function test_themeFollowsTheAppearance() {
        Theme.appearance = "dark"
        compare(Theme.ink, "#f2f0eb")
        compare(Theme.accent, "#dda059")
        Theme.appearance = "light"
        compare(Theme.ink, "#17181a")
        compare(Theme.accent, "#a9691f")
    }
}
