pragma Singleton
import QtQuick

// Text styles of the kit, in pixels.
QtObject {
    readonly property int body: 14
    readonly property int subheadline: 12
    readonly property int caption: 11
    readonly property int caption2: 10
    readonly property string monospace: "monospace"
}
