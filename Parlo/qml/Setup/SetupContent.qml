pragma ComponentBehavior: Bound

import QtQuick
import Parlo

// The sections of the Setup window over the settings row. Controls write the record
// directly; every change of these settings stamps `updatedAt`.
Column {
    id: content

    required property Settings settings
    required property SetupModel model
    // Null when the window has none to show.
    property KeyboardTapStatus keyboardStatus

    readonly property bool languageInstalled:
        Array.from(model.installedIDs).includes(settings.language)

    function stamp() { settings.updatedAt = new Date() }

    spacing: 0

    Connections {
        target: content.settings
        function onLanguageChanged() { content.stamp() }
        function onShortcutKeyComboChanged() { content.stamp() }
        function onHistoryEnabledChanged() { content.stamp() }
        function onReviewBeforeInsertingChanged() { content.stamp() }
    }

    SetupSection {
        width: content.width
        title: qsTr("Permissions")

        SettingsRow {
            width: parent.width
            title: qsTr("Microphone")

            PermissionStatus {
                objectName: "microphoneStatus"
                granted: content.model.micStatus === "authorized"
                fixTitle: content.model.micStatus === "notDetermined" ? qsTr("Allow Microphone")
                                                                      : qsTr("Open Settings")
                onFix: content.model.startRequestMicrophone()
            }
        }

        SettingsRow {
            width: parent.width
            title: qsTr("Accessibility")
            detail: qsTr("Needed so Parlo can insert text into the app you're using.")

            PermissionStatus {
                objectName: "accessibilityStatus"
                granted: content.model.accessibilityGranted
                fixTitle: qsTr("Open Settings")
                onFix: content.model.grantAccessibility()
            }
        }
    }

    SetupSection {
        width: content.width
        title: qsTr("Dictation")

        SettingsRow {
            width: parent.width
            title: qsTr("Shortcut")
            detail: content.model.shortcutTaken
                    ? qsTr("The combination is in use by another application.")
                    : qsTr("Default: hold Right Ctrl, speak, let go.")

            ShortcutRecorder {
                objectName: "shortcutRecorder"
                combo: content.settings.shortcutKeyCombo
                onComboRecorded: function(combo) { content.settings.shortcutKeyCombo = combo }
            }
        }

        KeyboardBackendNote {
            width: parent.width
            visible: status !== null
            status: content.keyboardStatus
        }

        SettingsRow {
            width: parent.width
            title: qsTr("Language")
            // Pronunciations of new dictionary terms map onto the English models' phones only.
            detail: content.settings.language.startsWith("en")
                    ? qsTr("On-device only")
                    : qsTr("On-device only. Hints for terms this language doesn't know are English-only for now.")

            LanguageMenu {
                objectName: "languageMenu"
                model: content.model
                selection: content.settings.language
                onChosen: function(identifier) { content.settings.language = identifier }
            }
        }

        SettingsRow {
            objectName: "languageDownloadRow"
            width: parent.width
            visible: content.model.hasLoaded && !content.languageInstalled
            title: qsTr("Language not installed")
            detail: content.model.downloadError !== undefined
                    ? content.model.downloadError : qsTr("Download it to dictate in this language.")

            ThemeButton {
                objectName: "downloadButton"
                kind: "secondary"
                text: content.model.isDownloading ? qsTr("Downloading…") : qsTr("Download language")
                enabled: !content.model.isDownloading
                onClicked: content.model.startDownload(content.settings.language)
            }
        }

        // A Loader of Qt 6.4 cannot load a bound component; a Repeater's delegate is one.
        Repeater {
            model: content.model.recognition !== null ? [content.model.recognition] : []

            delegate: RecognitionRows {
                required property RecognitionSetup modelData

                width: content.width
                recognition: modelData
            }
        }

        DefaultStyleRow {
            objectName: "defaultStyleRow"
            width: parent.width
            settings: content.settings
            model: content.model
        }

        SwitchRow {
            objectName: "reviewSwitch"
            width: parent.width
            title: qsTr("Review before inserting")
            detail: qsTr("Off: text is typed at the cursor as soon as you let go of the shortcut. On: confirm it in a window first.")
            value: content.settings.reviewBeforeInserting
            onToggledTo: function(value) { content.settings.reviewBeforeInserting = value }
        }

        SwitchRow {
            objectName: "historySwitch"
            width: parent.width
            title: qsTr("Keep recent dictations")
            detail: qsTr("Audio is never kept, regardless of this setting.")
            value: content.settings.historyEnabled
            onToggledTo: function(value) { content.settings.historyEnabled = value }
        }
    }

    SetupSection {
        width: content.width
        title: qsTr("Provider health")

        ProviderHealth {
            width: parent.width
            model: content.model
            language: content.settings.language
        }
    }
}
