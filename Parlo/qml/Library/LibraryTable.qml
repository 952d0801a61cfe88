pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Parlo

// A table of fixed and flexible columns over a list model: a header of column titles, the
// rows (delegates built from LibraryRow), and an empty state in the middle while there are
// no rows. `columns` is a list of { title, width }; a width of 0 takes the remaining space.
// The rows are one Tab stop: the arrow keys move the current row (which the row takes as
// chosen), Return activates it and Delete asks to delete it.
Item {
    id: table

    property var columns: []
    property alias model: list.model
    property alias delegate: list.delegate
    property alias listView: list
    property string emptyTitle
    property string emptySymbol
    property string emptyDescription
    // What a screen reader calls the table: the name the user sees for it.
    property string accessibleName

    // The rows are inset from the window's edges and each cell keeps some room on its left.
    readonly property real inset: 12
    readonly property real cellPadding: 8
    readonly property real rowWidth: width - 2 * inset

    function columnWidth(index) {
        const column = columns[index]
        if (column.width > 0)
            return column.width
        let fixed = 0
        for (let other = 0; other < columns.length; ++other)
            fixed += columns[other].width
        return Math.max(40, rowWidth - fixed)
    }

    // Gives the keyboard back to the rows once a dialog, a sheet or a delete is over: to the row
    // now at `index` (after a delete, the one that followed), or to the last one.
    function returnFocus(index) {
        focusReturn.index = index
        focusReturn.restart()
    }

    // Once the dialog has let go of the keyboard and the rows follow the change.
    Timer {
        id: focusReturn

        property int index: 0

        interval: 0
        onTriggered: {
            list.forceActiveFocus(Qt.OtherFocusReason)
            if (list.count === 0)
                return
            list.currentIndex = Math.max(0, Math.min(index, list.count - 1))
            const row = list.currentItem as LibraryRow
            if (row)
                row.chosen()
        }
    }

    Row {
        id: header
        x: table.inset
        y: 8
        height: 24

        Repeater {
            model: table.columns

            Text {
                id: title
                textFormat: Text.PlainText

                required property int index
                // One of `columns`: { title, width }.
                required property var modelData

                width: table.columnWidth(title.index)
                height: header.height
                leftPadding: table.cellPadding
                verticalAlignment: Text.AlignVCenter
                text: title.modelData.title
                elide: Text.ElideRight
                font.pixelSize: Typography.subheadline
                font.weight: Font.DemiBold
                color: Theme.muted
            }
        }
    }

    Divider {
        id: headerLine
        x: table.inset
        width: table.rowWidth
        anchors.top: header.bottom
        anchors.topMargin: 2
    }

    ListView {
        id: list
        anchors.top: headerLine.bottom
        anchors.topMargin: 4
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: -1
        Accessible.role: Accessible.Table
        Accessible.name: table.accessibleName

        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCurrentIndexChanged: if (activeFocus) (currentItem as LibraryRow)?.chosen()
        Keys.onReturnPressed: (currentItem as LibraryRow)?.activated()
        Keys.onEnterPressed: (currentItem as LibraryRow)?.activated()
        Keys.onDeletePressed: (currentItem as LibraryRow)?.deleteRequested()
    }

    FocusRing {
        anchors.fill: list
        anchors.margins: 2
        cornerRadius: 6
        shown: list.activeFocus
    }

    EmptyState {
        objectName: "emptyState"
        anchors.centerIn: list
        visible: list.count === 0
        title: table.emptyTitle
        symbol: table.emptySymbol
        description: table.emptyDescription
    }
}
