import QtQuick
import QtQuick.Layouts
import Parlo

// The waveform and the time since the capture started, counted in tenths of a second.
RowLayout {
    id: hud

    property date since: new Date()
    property var levels: []
    property real elapsed: 0

    // `seconds` for the current locale with one fraction digit and "s", e.g. "3.4s".
    function elapsedText(seconds) {
        const tenths = Math.floor(Math.max(0, seconds) * 10 + 1e-6) / 10
        return tenths.toLocaleString(Qt.locale(), 'f', 1) + "s"
    }

    function tick() {
        elapsed = (Date.now() - since.getTime()) / 1000
    }

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Listening")

    onSinceChanged: tick()

    Timer {
        interval: 100
        repeat: true
        running: hud.visible
        triggeredOnStart: true
        onTriggered: hud.tick()
    }

    Waveform {
        objectName: "waveform"
        levels: hud.levels
        slots: 32
        Layout.fillWidth: true
        Layout.preferredHeight: 28
    }

    TabularText {
        objectName: "elapsed"
        text: hud.elapsedText(hud.elapsed)
        font.pixelSize: Typography.body
        color: Theme.ink
        Accessible.ignored: true
    }
}
