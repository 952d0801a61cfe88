import QtQuick
import Parlo

// The live input level as one smooth line alternating above and below the middle; the newest
// level enters at the right, silence is a flat line.
Canvas {
    id: waveform

    property var levels: []
    property int slots: 32

    // The `slots` points of the line for `levels` on a canvas of `width` × `height`.
    function points(levels, slots, width, height) {
        const count = levels ? levels.length : 0
        const padded = []
        for (let i = count; i < slots; ++i)
            padded.push(0)
        for (let i = Math.max(0, count - slots); i < count; ++i)
            padded.push(levels[i])
        const step = slots > 1 ? width / (slots - 1) : 0
        const mid = height * 0.5
        const result = []
        for (let i = 0; i < slots; ++i) {
            let a = Math.min(Math.sqrt(Math.max(0, padded[i])) * 1.4, 1) * mid * 0.95
            if (i % 2 === 0)
                a = -a
            result.push(Qt.point(i * step, mid + a))
        }
        return result
    }

    implicitHeight: 28
    antialiasing: true
    renderStrategy: Canvas.Immediate
    Accessible.ignored: true

    onLevelsChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    Connections {
        target: Theme
        function onDarkChanged() { waveform.requestPaint() }
    }

    onPaint: {
        const context = getContext("2d")
        context.reset()
        const p = points(levels, slots, width, height)
        if (p.length === 0)
            return
        context.beginPath()
        context.moveTo(p[0].x, p[0].y)
        for (let i = 1; i < p.length; ++i)
            context.quadraticCurveTo(p[i - 1].x, p[i - 1].y,
                                     (p[i - 1].x + p[i].x) / 2, (p[i - 1].y + p[i].y) / 2)
        context.lineTo(p[p.length - 1].x, p[p.length - 1].y)
        context.strokeStyle = Theme.accent
        context.lineWidth = 1.5
        context.lineCap = "round"
        context.lineJoin = "round"
        context.miterLimit = 10
        context.stroke()
    }
}
