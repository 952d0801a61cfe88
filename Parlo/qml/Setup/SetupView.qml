import QtQuick
import Parlo

// The Setup window's content: the settings sections once the settings row exists (or the
// load error), start at login, and the way to the library and out.
Rectangle {
    id: view

    required property SetupModel model
    // `record` is the settings row or null.
    required property LiveSettingsRow settingsRow
    required property StartAtLogin loginItem
    // Null when the tap has nothing to show.
    property KeyboardTapStatus keyboardStatus

    readonly property Settings settings: settingsRow ? settingsRow.record : null

    signal libraryRequested()
    signal exitRequested()

    width: 480
    implicitWidth: 480
    implicitHeight: column.implicitHeight
    height: implicitHeight
    color: Theme.surface

    Column {
        id: column
        width: parent.width
        spacing: 0

        // A Loader of Qt 6.4 cannot load bound components (pragma ComponentBehavior: Bound),
        // which would make these lookups of outer ids qualified.
        // qmllint disable unqualified
        Loader {
            id: content
            width: parent.width
            active: view.settings !== null
            visible: active
            sourceComponent: Component {
                SetupContent {
                    width: content.width
                    settings: view.settings
                    model: view.model
                    keyboardStatus: view.keyboardStatus
                }
            }
        }
        // qmllint enable unqualified

        Text {
            objectName: "loadError"
            visible: view.settings === null && view.model.loadError !== undefined
            width: parent.width
            padding: 16
            text: view.model.loadError !== undefined ? view.model.loadError : ""
            font.pixelSize: Typography.subheadline
            color: Theme.danger
            wrapMode: Text.Wrap
        }

        SettingsRow {
            width: parent.width
            title: qsTr("Start at login")

            ThemeToggle {
                objectName: "startAtLogin"
                checked: view.loginItem.enabled
                Accessible.name: qsTr("Start at login")
                onToggled: {
                    view.loginItem.enabled = checked
                    checked = Qt.binding(function() { return view.loginItem.enabled })
                }
            }
        }

        Item {
            width: parent.width
            implicitHeight: buttons.implicitHeight + 32

            Row {
                id: buttons
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0

                ThemeButton {
                    id: libraryButton
                    objectName: "libraryButton"
                    kind: "secondary"
                    text: qsTr("Dictionary & History…")
                    onClicked: view.libraryRequested()
                }

                Item {
                    width: buttons.width - libraryButton.width - exitButton.width
                    height: 1
                }

                ThemeButton {
                    id: exitButton
                    objectName: "exitButton"
                    kind: "secondary"
                    text: qsTr("Exit")
                    onClicked: view.exitRequested()
                }
            }
        }
    }
}
