import QtQuick
import QtQuick.Window
import QtTest
import Parlo
import ParloTest

TestCase {
    id: testCase
    name: "Setup"
    width: 480
    height: 900
    visible: true
    when: windowShown

    Component { id: harnessComponent; SetupHarness {} }
    Component {
        id: viewComponent
        SetupView {}
    }
    Component {
        id: windowComponent
        Window {
            property alias view: windowView
            property var harness
            width: 480
            height: 900
            SetupView {
                id: windowView
                model: harness.model
                settingsRow: harness.settingsRow
                loginItem: harness.loginItem
            }
        }
    }
    Component { id: spyComponent; SignalSpy {} }

    // Harnesses outlive the views made over them: they are destroyed when the next test starts.
    property list<QtObject> harnesses

    function init() {
        for (let i = 0; i < harnesses.length; ++i)
            harnesses[i].destroy()
        harnesses = []
    }

    function makeHarness(properties) {
        const harness = harnessComponent.createObject(testCase, properties || {})
        harnesses.push(harness)
        return harness
    }

    function makeView(harness) {
        return createTemporaryObject(viewComponent, testCase, {
            model: harness.model, settingsRow: harness.settingsRow, loginItem: harness.loginItem })
    }

    function loaded(properties) {
        const harness = makeHarness(properties)
        const view = makeView(harness)
        harness.load()
        tryVerify(function() { return view.settings !== null })
        verify(harness.model.hasLoaded)
        return { harness: harness, view: view, settings: view.settings }
    }

    function child(view, name) {
        const found = findChild(view, name)
        verify(found !== null, name)
        return found
    }

    function test_checkingBeforeTheFirstRefresh() {
        const harness = makeHarness({ holdLists: true, installed: [] })
        const view = makeView(harness)
        harness.load()
        tryVerify(function() { return view.settings !== null })
        compare(child(view, "speechBadge").text, "Checking…")
        compare(child(view, "speechBadge").kind, "neutral")
        verify(!child(view, "languageDownloadRow").visible)
        harness.releaseLists()
        compare(child(view, "speechBadge").text, "Language not installed")
        compare(child(view, "speechBadge").kind, "warn")
        verify(child(view, "languageDownloadRow").visible)
    }

    function test_loadErrorIsNotShownWhileLoading() {
        const harness = makeHarness()
        const view = makeView(harness)
        verify(!child(view, "loadError").visible)
        verify(child(view, "startAtLogin").visible)
    }

    function test_unlistedLanguageIsListedFirstUnderItsRawIdentifier() {
        const setup = loaded({ supported: ["de-DE", "en-US"], installed: ["en-US"] })
        setup.settings.language = "xx-Test"
        const menu = child(setup.view, "languageMenu")
        compare(menu.identifiers, ["xx-Test", "en-US", "de-DE"])
        compare(menu.label, "xx-Test")
        compare(menu.itemTitle("xx-Test"), "xx-Test")
        compare(menu.itemTitle("en-US"), "English (United States)")
        compare(menu.itemTitle("de-DE"), "German (Germany) (download)")

        setup.settings.language = "en-US"
        compare(menu.identifiers, ["en-US", "de-DE"])
        compare(menu.label, "English (United States)")
    }

    function test_choosingALanguageFromTheMenuWritesIt() {
        const setup = loaded({ supported: ["de-DE", "en-US"] })
        const menu = child(setup.view, "languageMenu")
        mouseClick(menu)
        tryVerify(function() { return menu.popup.opened })
        const item = findChild(menu.popup.contentItem, "language_de-DE")
        verify(item !== null)
        mouseClick(item)
        verify(!menu.popup.visible)
        compare(setup.settings.language, "de-DE")
    }

    function test_downloadRemovesTheSuffixAndTheRow() {
        const setup = loaded({ supported: ["de-DE", "en-US"], installed: ["en-US"] })
        setup.settings.language = "de-DE"
        const row = child(setup.view, "languageDownloadRow")
        const menu = child(setup.view, "languageMenu")
        verify(row.visible)
        compare(row.detail, "Download it to dictate in this language.")
        compare(menu.itemTitle("de-DE"), "German (Germany) (download)")
        mouseClick(child(setup.view, "downloadButton"))
        verify(!row.visible)
        compare(menu.itemTitle("de-DE"), "German (Germany)")
        compare(child(setup.view, "speechBadge").text, "Ready")
    }

    function test_failedDownloadMessageStaysUntilTheNextDownload() {
        const setup = loaded({ supported: ["de-DE", "en-US"], installed: ["en-US"],
                               downloadError: "The server did not answer." })
        setup.settings.language = "de-DE"
        const row = child(setup.view, "languageDownloadRow")
        const button = child(setup.view, "downloadButton")
        mouseClick(button)
        compare(row.detail, "Download failed: The server did not answer.")
        setup.harness.model.startRefresh()
        compare(row.detail, "Download failed: The server did not answer.")
        compare(button.text, "Download language")

        setup.harness.downloadError = ""
        setup.harness.holdLists = true
        mouseClick(button)
        compare(row.detail, "Download it to dictate in this language.")
        compare(button.text, "Downloading…")
        verify(!button.enabled)
        setup.harness.releaseLists()
        verify(!row.visible)
    }

    function test_stylesWithoutTheModel() {
        const harness = makeHarness({ modelAvailability: "appleIntelligenceNotEnabled" })
        harness.setStoredStyle("polished")
        const view = makeView(harness)
        harness.load()
        tryVerify(function() { return view.settings !== null })
        const row = child(view, "defaultStyleRow")
        compare(row.selection, "polished")
        compare(row.detail, "The language model is off, so only Literal is available.")
        compare(child(view, "segment_concise").opacity, 0.4)
        compare(child(view, "segment_polished").opacity, 0.4)
        compare(child(view, "segment_literal").opacity, 1)
        verify(child(view, "segment_polished").selected)
        compare(view.settings.preferredRewritePresetKey, "polished")
        compare(child(view, "modelBadge").text, "Off")

        harness.modelAvailability = "available"
        compare(row.detail, "Applied to every dictation.")
        compare(child(view, "segment_concise").opacity, 1)
        compare(child(view, "modelBadge").text, "Ready")
    }

    function test_choosingAStyleStampsUpdatedAt() {
        const setup = loaded()
        const before = setup.settings.updatedAt
        wait(5)
        mouseClick(child(setup.view, "segment_concise"))
        compare(setup.settings.preferredRewritePresetKey, "concise")
        verify(setup.settings.updatedAt > before)
        const stamped = setup.settings.updatedAt
        wait(5)
        setup.harness.setStoredStyle("polished")
        compare(child(setup.view, "defaultStyleRow").selection, "polished")
        compare(setup.settings.updatedAt.getTime(), stamped.getTime())
    }

    function test_microphoneButton_data() {
        return [
            { tag: "never asked", status: "notDetermined", title: "Allow Microphone", requests: 1, opened: [] },
            { tag: "refused", status: "denied", title: "Open Settings", requests: 0, opened: ["microphone"] },
        ]
    }

    function test_microphoneButton(data) {
        const setup = loaded({ microphone: data.status, microphoneAnswer: "denied" })
        const status = child(setup.view, "microphoneStatus")
        const button = findChild(status, "fixButton")
        compare(findChild(status, "badge").text, "Needed")
        compare(button.text, data.title)
        mouseClick(button)
        compare(setup.harness.microphoneRequests, data.requests)
        compare(setup.harness.openedSettings, data.opened)
        compare(button.text, "Open Settings")
    }

    function test_grantedPermissionHasNoButton() {
        const setup = loaded({ microphone: "authorized", accessibility: true })
        const status = child(setup.view, "accessibilityStatus")
        compare(findChild(status, "badge").text, "Granted")
        verify(!findChild(status, "fixButton").visible)
        verify(!findChild(child(setup.view, "microphoneStatus"), "fixButton").visible)
    }

    function test_accessibilityButtonOpensItsSettings() {
        const setup = loaded({ accessibility: false })
        const status = child(setup.view, "accessibilityStatus")
        compare(findChild(status, "badge").text, "Needed")
        mouseClick(findChild(status, "fixButton"))
        compare(setup.harness.openedSettings, ["accessibility"])
    }

    // Where Parlo types without accessibility (sway), Setup says what it adds and turns it on
    // in place: no settings program is involved.
    function test_optionalAccessibilityIsTurnedOnInPlace() {
        const setup = loaded({ accessibility: false, accessibilityNeededToType: false })
        const status = child(setup.view, "accessibilityStatus")
        compare(findChild(status, "badge").text, "Off")
        verify(setup.view.model.accessibilityOptional)
        const button = findChild(status, "fixButton")
        compare(button.text, "Turn On")
        mouseClick(button)
        compare(setup.harness.accessibilityRequests, 1)
        compare(setup.harness.openedSettings, [])
    }

    function test_recordingAShortcutStampsUpdatedAt() {
        const setup = loaded()
        const recorder = child(setup.view, "shortcutRecorder")
        const before = setup.settings.updatedAt
        wait(5)
        mouseClick(child(recorder, "changeButton"))
        verify(recorder.recording)
        verify(setup.harness.isRecordingShortcut)
        compare(child(recorder, "comboBadge").text, "Press Right Ctrl or a shortcut…")
        compare(child(recorder, "changeButton").text, "Cancel")
        keyClick(Qt.Key_A, Qt.ShiftModifier)
        verify(recorder.recording)
        keyClick(Qt.Key_K, Qt.ShiftModifier | Qt.MetaModifier)
        verify(!recorder.recording)
        verify(!setup.harness.isRecordingShortcut)
        compare(setup.settings.shortcutKeyCombo, "⇧ ⌘ K")
        compare(child(recorder, "comboBadge").text, "Shift+Super+K")
        verify(setup.settings.updatedAt > before)
    }

    function test_escapeCancelsRecording() {
        const setup = loaded()
        const recorder = child(setup.view, "shortcutRecorder")
        mouseClick(child(recorder, "changeButton"))
        keyClick(Qt.Key_Escape)
        verify(!recorder.recording)
        compare(setup.settings.shortcutKeyCombo, "Fn")
    }

    function test_closingTheWindowWhileRecordingClearsTheFlag() {
        const harness = makeHarness()
        const window = createTemporaryObject(windowComponent, testCase, { harness: harness })
        window.show()
        harness.load()
        tryVerify(function() { return window.view.settings !== null })
        const recorder = findChild(window.view, "shortcutRecorder")
        findChild(recorder, "changeButton").clicked()
        verify(harness.isRecordingShortcut)
        window.close()
        verify(!recorder.recording)
        verify(!harness.isRecordingShortcut)
    }

    function test_switchRowsWriteAndStamp() {
        const setup = loaded()
        const before = setup.settings.updatedAt
        wait(5)
        mouseClick(child(child(setup.view, "reviewSwitch"), "toggle"))
        verify(setup.settings.reviewBeforeInserting)
        verify(setup.settings.updatedAt > before)
        mouseClick(child(child(setup.view, "historySwitch"), "toggle"))
        verify(setup.settings.historyEnabled)
        setup.settings.historyEnabled = false
        verify(!child(child(setup.view, "historySwitch"), "toggle").checked)
    }

    function test_startAtLogin() {
        const setup = loaded()
        const toggle = child(setup.view, "startAtLogin")
        verify(!toggle.checked)
        mouseClick(toggle)
        verify(toggle.checked)
        verify(setup.harness.loginItem.enabled)
        wait(Qt.styleHints.mouseDoubleClickInterval + 50) // two clicks, not a double click
        mouseClick(toggle)
        verify(!toggle.checked)

        setup.harness.blockAutostart()
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(toggle)
        verify(setup.harness.autostartPath.startsWith(setup.harness.configHome))
        verify(!toggle.checked)
        verify(!setup.harness.loginItem.enabled)
    }

    function test_languageModelCanBeFetched() {
        const setup = loaded({ modelAvailability: "modelNotReady", holdPulls: true })
        const badge = child(setup.view, "modelBadge")
        const button = child(setup.view, "pullModelButton")
        compare(badge.text, "Not installed")
        compare(badge.kind, "warn")
        verify(button.visible)
        mouseClick(button)
        verify(!button.visible)
        verify(child(setup.view, "pullProgress").visible)
        compare(badge.text, "Downloading")
        setup.harness.finishPull()
        compare(badge.text, "Ready")
        compare(badge.kind, "good")
        verify(!child(setup.view, "pullProgress").visible)
    }

    function test_mirrorHealth_data() {
        return [
            { tag: "no mirror", state: "", sslMode: "", setAside: 0, shown: false },
            { tag: "remote, verified", state: "connected", sslMode: "verify-full", setAside: 0,
              shown: true, badge: "Connected", kind: "good",
              detail: "Encrypted; the server's certificate and name must check out (verify-full)." },
            { tag: "on this computer, refused changes", state: "connected", sslMode: "prefer",
              setAside: 3, shown: true, badge: "Connected", kind: "warn",
              detail: "Encrypted when the server offers it (prefer). 3 changes the database refused are set aside." },
            { tag: "one refused change", state: "waitingToRetry", sslMode: "require", setAside: 1,
              shown: true, badge: "Offline", kind: "warn",
              detail: "Encrypted; the server is not verified (require). 1 change the database refused is set aside." },
            { tag: "first attempt", state: "connecting", sslMode: "", setAside: 0, shown: true,
              badge: "Connecting…", kind: "neutral", detail: undefined },
            { tag: "no certificate authority", state: "waitingToRetry", sslMode: "verify-full",
              setAside: 0, rootCertificate: "/home/ada/.postgresql/root.crt", shown: true,
              badge: "Offline", kind: "warn",
              detail: "Encrypted; the server's certificate and name must check out (verify-full). To verify the server, Parlo needs its certificate authority in /home/ada/.postgresql/root.crt." },
        ]
    }

    function test_mirrorHealth(data) {
        const setup = loaded()
        setup.harness.publishMirror(data.state, data.sslMode, data.setAside,
                                    data.rootCertificate || "")
        const badge = findChild(setup.view, "mirrorBadge")
        compare(badge !== null && badge.visible, data.shown)
        if (!data.shown)
            return
        compare(badge.text, data.badge)
        compare(badge.kind, data.kind)
        compare(child(setup.view, "mirrorRow").detail, data.detail)
    }

    function test_libraryAndExitButtons() {
        const setup = loaded()
        const library = createTemporaryObject(spyComponent, testCase, { target: setup.view, signalName: "libraryRequested" })
        const exit = createTemporaryObject(spyComponent, testCase, { target: setup.view, signalName: "exitRequested" })
        mouseClick(child(setup.view, "libraryButton"))
        mouseClick(child(setup.view, "exitButton"))
        compare(library.count, 1)
        compare(exit.count, 1)
        compare(setup.view.width, 480)
    }
}
