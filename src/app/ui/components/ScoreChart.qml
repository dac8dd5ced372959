import QtQuick
import Morvelo

// The score after every move as a curve around a midline (Black's leads above), with the
// selected move marked. A tap reports the fraction of the width it landed on.
Canvas {
    id: chart

    property var values: []
    // The selected move number; no marker below 1.
    property int selected: 0
    property color lineColor: "#8d5a2b"
    property color markerColor: "#e53935"
    property color midlineColor: "grey"
    signal tappedAt(real fraction)

    implicitHeight: 90
    onValuesChanged: requestPaint()
    onSelectedChanged: requestPaint()
    onWidthChanged: requestPaint()

    function xAt(i, n) {
        return n < 2 ? 0 : i * width / (n - 1)
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const n = values.length
        const h = height
        ctx.globalAlpha = 0.4
        ctx.strokeStyle = midlineColor
        ctx.lineWidth = 1
        ctx.beginPath()
        ctx.moveTo(0, h / 2)
        ctx.lineTo(width, h / 2)
        ctx.stroke()
        ctx.globalAlpha = 1
        if (n === 0)
            return
        let scale = 1
        for (const v of values)
            scale = Math.max(scale, Math.abs(v))
        const yAt = v => h / 2 - v / scale * (h / 2 - 6)
        ctx.strokeStyle = lineColor
        ctx.lineWidth = 2
        ctx.beginPath()
        for (let i = 0; i < n; ++i) {
            if (i === 0)
                ctx.moveTo(xAt(i, n), yAt(values[i]))
            else
                ctx.lineTo(xAt(i, n), yAt(values[i]))
        }
        ctx.stroke()
        if (selected >= 1 && selected <= n) {
            ctx.fillStyle = markerColor
            ctx.beginPath()
            ctx.arc(xAt(selected - 1, n), yAt(values[selected - 1]), 4, 0, 2 * Math.PI)
            ctx.fill()
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: mouse => chart.tappedAt(chart.width > 0 ? mouse.x / chart.width : 0)
    }
}
