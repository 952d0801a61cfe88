import QtQuick
import QtQuick.Window
import Parlo

// The "Dictionary & History" window.
Window {
    id: window

    required property ModelContext storeContext
    required property var setupModel

    objectName: "library"
    title: qsTr("Dictionary & History")
    width: 720
    height: 520
    minimumWidth: 640
    minimumHeight: 440
    color: Theme.surface

    LibraryView {
        anchors.fill: parent
        focus: true
        // Keys no control of the window took: Escape and Ctrl+W close it.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape || event.matches(StandardKey.Close)) {
                event.accepted = true
                window.close()
            }
        }
        storeContext: window.storeContext
        setupModel: window.setupModel
    }
}
