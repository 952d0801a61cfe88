import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Parlo

// The personal dictionary: its terms with add, edit and delete, import from and export to a
// plain-text file, and the message of the last import or export.
Item {
    id: view

    property ModelContext storeContext
    readonly property alias viewModel: dictionary
    readonly property alias termSheet: sheetLoader.item
    readonly property alias deleteConfirmation: deleteConfirmation
    readonly property alias rowMenu: rowMenu
    readonly property alias importDialog: importDialog
    readonly property alias exportDialog: exportDialog

    DictionaryViewModel {
        id: dictionary
        context: view.storeContext
        onPendingDeleteChanged: if (isConfirmingDelete && !deleteConfirmation.opened) deleteConfirmation.open()
        onSheetChanged: if (sheet === "") view.returnFocus()
    }

    function returnFocus() {
        termTable.returnFocus(termTable.listView.currentIndex)
    }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: dictionary.sheet === ""
        onActivated: dictionary.requestAdd()
    }

    Shortcut {
        // The StandardKey enumeration is beyond what Qt 6.4's qmllint resolves.
        sequences: [StandardKey.Delete] // qmllint disable unqualified
        enabled: dictionary.sheet === "" && !dictionary.isConfirmingDelete
        onActivated: dictionary.requestDeleteSelection()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LibraryTable {
            id: termTable
            objectName: "dictionaryTable"
            accessibleName: qsTr("Dictionary")
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: [
                { title: qsTr("Term"), width: 0 },
                { title: qsTr("Added"), width: 90 },
                { title: "", width: 90 },
            ]
            model: dictionary.entries
            emptyTitle: qsTr("No Terms")
            emptySymbol: "text.book.closed"
            emptyDescription: qsTr("Add names and words Parlo keeps mishearing, and it will spell them your way.")

            // Unbound, like the sheet's component below.
            // qmllint disable unqualified
            delegate: LibraryRow {
                id: row

                required property string key
                required property string term
                required property string added

                table: termTable
                selected: dictionary.selection === key
                onChosen: dictionary.selection = key
                onActivated: dictionary.requestEdit(key)
                onMenuRequested: (x, y) => rowMenu.show(key, row, x, y)

                CellText {
                    objectName: "termText"
                    width: termTable.columnWidth(0)
                    text: row.term
                }

                CellText {
                    width: termTable.columnWidth(1)
                    text: row.added
                    font.family: Typography.monospace
                    font.pixelSize: Typography.subheadline
                    color: Theme.muted
                }

                Item {
                    width: termTable.columnWidth(2)
                    height: deleteButton.height
                    anchors.verticalCenter: parent.verticalCenter

                    ConfirmedDeleteButton {
                        id: deleteButton
                        anchors.right: parent.right
                        // The keyboard reaches rows through the table and its Delete key.
                        focusPolicy: Qt.NoFocus
                        question: qsTr("Delete “%1”?").arg(row.term)
                        onDeleteConfirmed: dictionary.deleteEntry(row.key)
                        onQuestionClosed: termTable.returnFocus(row.index)
                    }
                }
            }
            // qmllint enable unqualified
        }

        Divider { Layout.fillWidth: true }

        Text {
            objectName: "message"
            textFormat: Text.PlainText
            visible: dictionary.message !== ""
            Layout.fillWidth: true
            leftPadding: 14
            rightPadding: 14
            topPadding: 8
            wrapMode: Text.Wrap
            text: dictionary.message
            font.pixelSize: Typography.subheadline
            color: Theme.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 8

            ThemeButton {
                id: addButton
                objectName: "addButton"
                kind: "primary"
                text: qsTr("+ Add")
                onClicked: dictionary.requestAdd()

                contentItem: Row {
                    spacing: 6

                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: addButton.text
                        font: addButton.font
                        color: addButton.labelColor
                    }

                    KeyBadge {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Ctrl+N")
                        overAccent: true
                    }
                }
            }

            Item { Layout.fillWidth: true }

            ThemeButton {
                objectName: "importButton"
                text: qsTr("Import…")
                onClicked: importDialog.open()
            }

            ThemeButton {
                objectName: "exportButton"
                text: qsTr("Export…")
                enabled: dictionary.count > 0
                onClicked: exportDialog.open()
            }
        }
    }

    Menu {
        id: rowMenu

        property string key

        function show(rowKey, item, x, y) {
            key = rowKey
            popup(item, x, y)
        }

        palette.window: Theme.surface
        palette.windowText: Theme.ink
        palette.light: Theme.subtleFill
        palette.mid: Theme.subtleFill
        palette.dark: Theme.hairline

        MenuItem {
            objectName: "editMenuItem"
            text: qsTr("Edit…")
            onTriggered: dictionary.requestEdit(rowMenu.key)
        }

        MenuItem {
            objectName: "deleteMenuItem"
            text: qsTr("Delete")
            palette.windowText: Theme.danger
            onTriggered: dictionary.requestDelete(rowMenu.key)
        }
    }

    DeleteConfirmation {
        id: deleteConfirmation
        objectName: "deleteConfirmation"
        parent: view.Window.window ? view.Window.window.contentItem : view
        title: qsTr("Delete “%1”?").arg(dictionary.pendingDeleteTerm)
        onConfirmed: dictionary.confirmDelete()
        onClosed: {
            if (dictionary.isConfirmingDelete)
                dictionary.cancelDelete()
            view.returnFocus()
        }
    }

    // A Loader of Qt 6.4 cannot load bound components (pragma ComponentBehavior: Bound), which
    // would make these lookups of outer ids qualified; the rows' delegate lives in the same file.
    // qmllint disable unqualified
    Loader {
        id: sheetLoader
        active: dictionary.sheet !== ""
        sourceComponent: TermSheet {
            parent: view.Window.window ? view.Window.window.contentItem : view
            viewModel: dictionary
        }
    }
    // qmllint enable unqualified

    FileDialog {
        id: importDialog
        title: qsTr("Import Dictionary")
        fileMode: FileDialog.OpenFile
        currentFolder: dictionary.documentsFolder
        nameFilters: [qsTr("Text files (*.txt)")]
        onAccepted: {
            dictionary.importFile(selectedFile)
            view.returnFocus()
        }
        onRejected: view.returnFocus()
    }

    FileDialog {
        id: exportDialog
        title: qsTr("Export Dictionary")
        fileMode: FileDialog.SaveFile
        acceptLabel: qsTr("Save")
        nameFilters: [qsTr("Text files (*.txt)")]
        defaultSuffix: "txt"
        currentFolder: dictionary.documentsFolder
        selectedFile: currentFolder + "/" + qsTr("Parlo Dictionary.txt")
        onAccepted: {
            dictionary.exportFile(selectedFile)
            view.returnFocus()
        }
        onRejected: view.returnFocus()
    }
}
