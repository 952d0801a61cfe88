pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Parlo

// The delivered dictations, newest first, each deletable after a confirmation, and a footer
// about keeping history.
Item {
    id: view

    property ModelContext storeContext
    readonly property alias viewModel: history

    HistoryViewModel {
        id: history
        context: view.storeContext
    }

    // The "When" column fits the longest time of the user's locale, with the cell's padding.
    TextMetrics {
        id: whenMetrics
        font.family: Typography.monospace
        font.pixelSize: Typography.subheadline
        text: history.whenSample
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LibraryTable {
            id: sessionTable
            objectName: "historyTable"
            accessibleName: qsTr("History")
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: [
                { title: qsTr("When"), width: Math.max(120, Math.ceil(whenMetrics.advanceWidth) + 16) },
                { title: qsTr("Outcome"), width: 125 },
                { title: qsTr("Device"), width: 60 },
                { title: qsTr("Preset"), width: 70 },
                { title: qsTr("Text"), width: 0 },
                { title: "", width: 90 },
            ]
            model: history.sessions
            emptyTitle: qsTr("No History")
            emptySymbol: "clock"
            emptyDescription: qsTr("Delivered dictations will appear here while history is on.")

            delegate: LibraryRow {
                id: row

                required property string key
                required property string when
                required property string outcomeLabel
                required property string device
                required property string preset
                required property string text

                table: sessionTable
                onDeleteRequested: deleteButton.clicked()

                CellText {
                    width: sessionTable.columnWidth(0)
                    text: row.when
                    font.family: Typography.monospace
                    font.pixelSize: Typography.subheadline
                    color: Theme.muted
                }

                CellText { width: sessionTable.columnWidth(1); text: row.outcomeLabel }
                CellText { width: sessionTable.columnWidth(2); text: row.device }
                CellText { width: sessionTable.columnWidth(3); text: row.preset }

                CellText {
                    objectName: "historyText"
                    width: sessionTable.columnWidth(4)
                    text: row.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }

                Item {
                    width: sessionTable.columnWidth(5)
                    height: deleteButton.height
                    anchors.verticalCenter: parent.verticalCenter

                    ConfirmedDeleteButton {
                        id: deleteButton
                        objectName: "rowDeleteButton"
                        anchors.right: parent.right
                        // The keyboard reaches rows through the table and its Delete key.
                        focusPolicy: Qt.NoFocus
                        question: qsTr("Delete this history entry?")
                        onDeleteConfirmed: history.deleteSession(row.key)
                        onQuestionClosed: sessionTable.returnFocus(row.index)
                    }
                }
            }
        }

        Divider { Layout.fillWidth: true }

        Column {
            id: footer
            Layout.fillWidth: true
            padding: 14
            spacing: 6

            Text {
                objectName: "historyOnNote"
                textFormat: Text.PlainText
                visible: history.historyEnabled
                width: footer.width - 28
                wrapMode: Text.Wrap
                text: qsTr("Kept on this computer for 30 days. Audio is never kept.")
                font.pixelSize: Typography.subheadline
                color: Theme.muted
            }

            InsetNote {
                objectName: "historyOffNote"
                visible: !history.historyEnabled
                width: footer.width - 28
                text: qsTr("History is off. Turn on “Keep recent dictations” in Setup to keep the text of delivered dictations on this computer for 30 days. Audio is never kept.")
            }

            Text {
                objectName: "historyError"
                textFormat: Text.PlainText
                visible: history.error !== ""
                width: footer.width - 28
                wrapMode: Text.Wrap
                text: history.error
                font.pixelSize: Typography.subheadline
                color: Theme.danger
            }
        }
    }
}
