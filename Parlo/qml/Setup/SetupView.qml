import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Parlo

// The Setup window's content: the settings sections once the settings row exists (or the
// load error), start at login, and the way to the library and out. As tall as its content up
// to `maximumHeight`; beyond that the content scrolls.
Rectangle {
    id: view

    required property SetupModel model
    // `record` is the settings row or null.
    required property LiveSettingsRow settingsRow
    required property StartAtLogin loginItem
    // Null when the tap has nothing to show.
    property KeyboardTapStatus keyboardStatus
    // This build's version, shown at the foot.
    property string version

    readonly property Settings settings: settingsRow ? settingsRow.record : null

    signal libraryRequested()
    signal exitRequested()
    signal closeRequested()

    // Keys no control took: Escape and Ctrl+W close the window.
    focus: true
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.matches(StandardKey.Close)) {
            event.accepted = true
            view.closeRequested()
        }
    }

    // Scrolls the control that the keyboard focus reaches into view.
    function reveal(item) {
        if (!item || !column.contains(column.mapFromItem(item, 0, 0)))
            return
        const top = column.mapFromItem(item, 0, 0).y - 8
        const bottom = top + item.height + 16
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height,
                                         bottom - scroller.height)
    }

    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() { view.reveal(view.Window.activeFocusItem) }
    }

    // The tallest the window may be: its screen's available height without the frame.
    property real maximumHeight: Infinity

    width: 480
    implicitWidth: 480
    implicitHeight: Math.min(column.implicitHeight, maximumHeight)
    height: implicitHeight
    color: Theme.surface

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        // Unclipped: the Flickable fills the window, which clips it.
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn
                                                             : ScrollBar.AlwaysOff
        }

        Column {
            id: column
            width: scroller.width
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
                textFormat: Text.PlainText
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

            Text {
                objectName: "versionLine"
                visible: view.version !== ""
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                bottomPadding: 12
                text: qsTr("Parlo %1").arg(view.version)
                textFormat: Text.PlainText
                font.pixelSize: Typography.caption
                color: Theme.muted
            }
        }
    }
}
