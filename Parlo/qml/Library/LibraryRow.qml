import QtQuick
import Parlo

// One row of a LibraryTable: its cells side by side, a highlight while selected, and the
// row gestures. Cells take their widths from `table.columnWidth`.
Item {
    id: row

    required property LibraryTable table
    required property int index
    // By default the current row of the focused table.
    property bool selected: ListView.isCurrentItem && ListView.view.activeFocus
    default property alias cells: cellRow.data

    signal chosen()
    signal activated()
    signal deleteRequested()
    signal menuRequested(real x, real y)

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: Math.max(34, cellRow.implicitHeight + 12)

    Rectangle {
        x: row.table.inset
        width: row.table.rowWidth
        height: parent.height
        radius: 6
        color: Theme.accent
        opacity: row.selected ? 0.16 : 0
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: {
            if (row.ListView.view)
                row.ListView.view.currentIndex = row.index
            row.chosen()
        }
        onDoubleClicked: (mouse) => { if (mouse.button === Qt.LeftButton) row.activated() }
        onClicked: (mouse) => { if (mouse.button === Qt.RightButton) row.menuRequested(mouse.x, mouse.y) }
    }

    Row {
        id: cellRow
        x: row.table.inset
        anchors.verticalCenter: parent.verticalCenter
    }

    Divider {
        x: row.table.inset + row.table.cellPadding
        width: row.table.rowWidth - 2 * row.table.cellPadding
        anchors.bottom: parent.bottom
        opacity: 0.6
    }
}
