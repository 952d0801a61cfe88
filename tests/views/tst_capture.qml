import QtQuick
import QtTest
import Parlo
import ParloTest

TestCase {
    id: testCase
    name: "CaptureViews"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component { id: harnessComponent; ViewHarness {} }
    Component { id: rootComponent; CaptureRootView {} }
    Component { id: waveformComponent; Waveform { width: 155; height: 28 } }
    Component { id: hudComponent; HUD { width: 188 } }

    property var roots: []

    function makeRoot(harness) {
        const root = rootComponent.createObject(testCase, { viewModel: harness.viewModel })
        roots.push(root)
        return root
    }

    // Views go before the harnesses that own their view models.
    function cleanup() {
        for (const root of roots)
            root.destroy()
        roots = []
        wait(0)
    }

    function test_cardWidthPerState() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.microphone = false
        harness.press()
        compare(harness.viewModel.kind, "microphoneNeeded")
        compare(root.cardWidth, 380)
        compare(root.width, 380 + 24)
        harness.microphone = true
        harness.press()
        compare(harness.viewModel.kind, "capturing")
        compare(root.cardWidth, 220)
        compare(root.cardWidthFor("transcribing", false), 380)
        compare(root.cardWidthFor("rewriting", false), 380)
        compare(root.cardWidthFor("failed", false), 380)
        compare(root.cardWidthFor("inserted", true), 220)
        compare(root.cardWidthFor("inserted", false), 520)
        compare(root.cardWidthFor("preview", false), 520)
    }

    function test_heightFollowsTheContent() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.dictate()
        compare(harness.viewModel.kind, "preview")
        compare(root.cardWidth, 520)
        const card = findChild(root, "card")
        compare(card.height, root.contentItem.implicitHeight + 32)
        compare(root.height, card.height + 24)
    }

    function test_withoutCompositingTheCardFillsThePanel() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.dictate()
        const card = findChild(root, "card")
        root.composited = false
        compare(card.x, 0)
        compare(card.y, 0)
        compare(card.radius, 0)
        compare(root.width, card.width)
        compare(root.height, card.height)
        root.composited = true
        compare(card.x, 12)
        compare(root.width, card.width + 24)
    }

    function test_waveformStartsFlatAcrossTheWholeWidth() {
        const waveform = createTemporaryObject(waveformComponent, testCase)
        const points = waveform.points([], 32, 155, 28)
        compare(points.length, 32)
        compare(points[0].x, 0)
        fuzzyCompare(points[31].x, 155, 1e-9)
        for (let i = 0; i < 32; ++i)
            compare(points[i].y, 14)
    }

    function test_waveformExcursion_data() {
        // mid 14: full excursion 0.95 × 14 = 13.3
        return [
            { tag: "saturating level", level: 0.5102, amplitude: 13.3 },
            { tag: "level one", level: 1, amplitude: 13.3 },
            { tag: "quarter level", level: 0.25, amplitude: 13.3 * 0.7 },
            { tag: "silence", level: 0, amplitude: 0 },
        ]
    }

    function test_waveformExcursion(data) {
        const waveform = createTemporaryObject(waveformComponent, testCase)
        const odd = waveform.points([data.level], 32, 155, 28)
        // the newest level is at the right edge, index 31 (odd: below the middle)
        fuzzyCompare(odd[31].y, 14 + data.amplitude, 0.01)
        const even = waveform.points([data.level, 0], 32, 155, 28)
        fuzzyCompare(even[30].y, 14 - data.amplitude, 0.01)
        compare(even[31].y, 14)
    }

    function test_waveformKeepsTheNewestLevels() {
        const waveform = createTemporaryObject(waveformComponent, testCase)
        const levels = []
        for (let i = 0; i < 40; ++i)
            levels.push(i === 39 ? 1 : 0)
        const points = waveform.points(levels, 32, 155, 28)
        compare(points.length, 32)
        fuzzyCompare(points[31].y, 14 + 13.3, 0.01)
    }

    function test_elapsedTime() {
        const hud = createTemporaryObject(hudComponent, testCase, { since: new Date() })
        compare(hud.elapsedText(0), "0.0s")
        compare(hud.elapsedText(3.4), "3.4s")
        compare(hud.elapsedText(3.49), "3.4s")
        compare(hud.elapsedText(1234.5), Number(1234.5).toLocaleString(Qt.locale(), 'f', 1) + "s")
        compare(findChild(hud, "elapsed").text, "0.0s")
        tryVerify(function() { return findChild(hud, "elapsed").text !== "0.0s" }, 2000)
    }

    function test_microphoneNoticeAndOk() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.microphone = false
        harness.press()
        compare(findChild(root, "message").text,
                "Microphone access is needed. Open Parlo from the tray → Setup → Microphone.")
        mouseClick(findChild(root, "ok"))
        compare(harness.viewModel.kind, "idle")
    }

    function test_failedMessageShownUnchanged() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.setStopError("<b>mic</b> gone")
        harness.dictate()
        compare(harness.viewModel.kind, "failed")
        compare(findChild(root, "message").text, "Transcription failed: <b>mic</b> gone")
        compare(findChild(root, "message").textFormat, Text.PlainText)
    }

    function test_insertedFromReviewShowsTheConfirmation() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.dictate()
        mouseClick(findChild(root, "insert"))
        compare(harness.viewModel.kind, "inserted")
        compare(root.cardWidth, 520)
        verify(findChild(root, "done") !== null)
        mouseClick(findChild(root, "done"))
        compare(harness.viewModel.kind, "idle")
    }

    function test_automaticInsertionShowsTheToast() {
        const harness = createTemporaryObject(harnessComponent, testCase)
        const root = makeRoot(harness)
        harness.review = false
        harness.dictate()
        compare(harness.viewModel.kind, "inserted")
        compare(root.cardWidth, 220)
        compare(findChild(root, "done"), null)
        mouseClick(findChild(root, "undo"))
        compare(harness.viewModel.kind, "idle")
    }
}
