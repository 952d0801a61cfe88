import QtQuick
import QtQuick.Layouts
import Parlo

// A settings row: title and optional detail on the left, any trailing items on the right.
SettingsRowChrome {
    id: row

    property string title
    property var detail: undefined
    default property alias trailing: trailingSlot.data

    // Made at once rather than deferred: `trailing` needs the slot's id.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 12

        RowLabel {
            title: row.title
            detail: row.detail
            Layout.fillWidth: true
        }

        Row {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
