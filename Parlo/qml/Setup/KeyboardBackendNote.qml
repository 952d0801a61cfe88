import QtQuick
import Parlo

// Which way Parlo watches the shortcut on this desktop and what the user can do about its
// limits; the advice can be selected and copied (it may hold configuration lines).
Column {
    id: note

    // Null shows nothing.
    property KeyboardTapStatus status

    spacing: 4
    topPadding: 4
    bottomPadding: 10

    Text {
        objectName: "keyboardBackend"
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        x: 16
        width: note.width - 32
        text: note.status ? note.status.label : ""
        font.pixelSize: Typography.subheadline
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "typingBackend"
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        x: 16
        width: note.width - 32
        visible: text.length > 0
        text: note.status ? note.status.typing : ""
        font.pixelSize: Typography.subheadline
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    TextEdit {
        objectName: "keyboardAdvice"
        x: 16
        width: note.width - 32
        visible: text.length > 0
        text: note.status ? note.status.advice : ""
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.PlainText
        // Read aloud, and read by whoever needs the lines without the pointer.
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font.pixelSize: Typography.subheadline
        color: Theme.muted
        wrapMode: TextEdit.Wrap
    }
}
