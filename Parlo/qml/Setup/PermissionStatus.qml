import QtQuick
import Parlo

// "Granted", or "Needed" with a button that leads to granting the permission.
Row {
    id: status

    property bool granted
    property string fixTitle

    signal fix()

    spacing: 12

    StatusBadge {
        objectName: "badge"
        anchors.verticalCenter: parent.verticalCenter
        text: status.granted ? qsTr("Granted") : qsTr("Needed")
        kind: status.granted ? "good" : "warn"
    }

    ThemeButton {
        objectName: "fixButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: !status.granted
        kind: "primary"
        text: status.fixTitle
        onClicked: status.fix()
    }
}
