import QtQuick
import Parlo

// A hairline between sections.
Rectangle {
    implicitHeight: 1
    color: Theme.hairline
}
