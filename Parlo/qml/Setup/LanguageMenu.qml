pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlo

// A pop-up menu of the recognition languages. The stored identifier is always listed: first,
// under its raw identifier, when the recogniser does not offer it. Languages that are not
// installed carry " (download)". Choosing one emits `chosen`. From the keyboard: Space or
// Return opens the menu, the arrow keys move in it, Return chooses and Escape closes it.
AbstractButton {
    id: menuButton

    property string selection
    required property SetupModel model

    readonly property bool listed: Array.from(model.supportedLocales).includes(selection)
    readonly property var identifiers: (listed ? [] : [selection]).concat(model.supportedLocales)
    readonly property string label: listed ? model.displayName(selection) : selection
    readonly property alias popup: menu

    signal chosen(string identifier)

    function itemTitle(identifier) {
        if (!Array.from(model.supportedLocales).includes(identifier))
            return identifier
        const name = model.displayName(identifier)
        return Array.from(model.installedIDs).includes(identifier) ? name : name + qsTr(" (download)")
    }

    focusPolicy: Qt.TabFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(26, implicitContentHeight)
    // Read by ButtonAccessible: a combo box named "Language" whose description is the chosen
    // language.
    readonly property int accessibleRole: Accessible.ComboBox
    Accessible.role: Accessible.ComboBox
    Accessible.name: qsTr("Language")
    Accessible.description: label

    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()
    Keys.onUpPressed: menu.open()
    Keys.onDownPressed: menu.open()

    contentItem: Row {
        spacing: 8

        Text {
            objectName: "menuLabel"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: menuButton.label
            font.pixelSize: Typography.body
            font.weight: Font.DemiBold
            color: Theme.ink
        }

        UpDownChevrons {
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: 8
        color: Theme.subtleFill
        border.width: 1
        border.color: Theme.border

        FocusRing { shown: menuButton.visualFocus }
    }

    onClicked: menu.open()

    // The widest item title, for the menu's width.
    TextMetrics {
        id: widest
        font.pixelSize: Typography.body
        text: {
            let longest = ""
            for (const identifier of menuButton.identifiers) {
                const title = menuButton.itemTitle(identifier)
                if (title.length > longest.length)
                    longest = title
            }
            return longest
        }
    }

    Popup {
        id: menu

        y: menuButton.height + 4
        // Kept inside the window, which moves it above the button when there is no room below.
        margins: 8
        padding: 4
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        implicitWidth: Math.max(menuButton.width, widest.width + 40 + 8)
        implicitHeight: Math.min((menu.contentItem as ListView)?.contentHeight ?? 0, 320) + 8

        background: Rectangle {
            radius: 8
            color: Theme.surface
            border.width: 1
            border.color: Theme.hairline
        }

        function chooseCurrent() {
            const list = menu.contentItem as ListView
            if (list.currentIndex < 0)
                return
            menu.close()
            menuButton.chosen(menuButton.identifiers[list.currentIndex])
        }

        // The keyboard goes back to the menu's button.
        onClosed: menuButton.forceActiveFocus(Qt.PopupFocusReason)

        onOpened: {
            const list = menu.contentItem as ListView
            list.currentIndex = Math.max(0, menuButton.identifiers.indexOf(menuButton.selection))
            list.positionViewAtIndex(list.currentIndex, ListView.Contain)
            list.forceActiveFocus()
        }

        contentItem: ListView {
            clip: true
            model: menuButton.identifiers
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Language")

            Keys.onReturnPressed: menu.chooseCurrent()
            Keys.onEnterPressed: menu.chooseCurrent()
            Keys.onSpacePressed: menu.chooseCurrent()

            delegate: languageItem
        }
    }

    Component {
        id: languageItem

        AbstractButton {
            id: item

            required property string modelData
            readonly property bool current: modelData === menuButton.selection

            objectName: "language_" + modelData
            width: ListView.view.width
            implicitHeight: 26
            focusPolicy: Qt.NoFocus
            readonly property int accessibleRole: Accessible.MenuItem
            // Checked for assistive technologies, which ButtonAccessible reads from here.
            checked: current
            Accessible.role: Accessible.MenuItem
            Accessible.name: menuButton.itemTitle(item.modelData)

            contentItem: Item {
                Text {
                    textFormat: Text.PlainText
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: item.current
                    text: "✓"
                    font.pixelSize: Typography.subheadline
                    color: Theme.ink
                }

                Text {
                    textFormat: Text.PlainText
                    x: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: menuButton.itemTitle(item.modelData)
                    font.pixelSize: Typography.body
                    color: Theme.ink
                }
            }

            background: Rectangle {
                radius: 5
                color: item.hovered || item.down || item.ListView.isCurrentItem ? Theme.subtleFill
                                                                                : "transparent"
            }

            onClicked: {
                menu.close()
                menuButton.chosen(item.modelData)
            }
        }
    }
}
