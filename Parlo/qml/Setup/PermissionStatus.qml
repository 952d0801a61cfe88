import QtQuick
import Parlo

// "Granted", or "Needed" (an `optional` one: "Off") with a button that leads to granting the
// permission.
Row {
    id: status

    property bool granted
    property bool optional
    property string fixTitle

    signal fix()

    spacing: 12

    StatusBadge {
        objectName: "badge"
        anchors.verticalCenter: parent.verticalCenter
        text: status.granted ? qsTr("Granted") : status.optional ? qsTr("Off") : qsTr("Needed")
        kind: status.granted ? "good" : status.optional ? "neutral" : "warn"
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
