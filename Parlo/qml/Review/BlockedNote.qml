import QtQuick
import QtQuick.Layouts
import Parlo

// Why the text cannot be typed at the cursor.
RowLayout {
    id: note

    property string block

    signal grantAccessibilityRequested()

    InsetNote {
        Layout.fillWidth: true
        text: note.block === "accessibilityMissing"
              ? qsTr("Insert needs Accessibility permission. You can still Copy.")
              : note.block === "secureField"
                ? qsTr("The focused field is a password field, so Parlo won't type into it. You can still Copy.")
                : qsTr("No text field is focused, so there's nowhere to type. You can still Copy.")
    }

    ThemeButton {
        objectName: "grantAccessibility"
        visible: note.block === "accessibilityMissing"
        text: qsTr("Grant Accessibility…")
        onClicked: note.grantAccessibilityRequested()
    }
}
