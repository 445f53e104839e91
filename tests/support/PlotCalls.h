// The calls of a recording made again on another canvas, with every point
// run drawn as its segments one by one.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <vector>

#include "display/canvas/Canvas.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/columns/TraceRenderer.h"

namespace trevio {

// The pixels where two images of one size differ.
inline int pixelsApart(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Channel 1 shown with n samples of 25 codes per division around code 128,
// 0.04 V a code, starting 5 ms before the trigger.
inline TraceView channelOneView(const SampleView& samples, int n) {
    TraceView t;
    t.name = QStringLiteral("CH1");
    t.record.boViewSignal = true;
    t.record.iSignal_YResolution = 25;
    t.record.iSignal_YReference = 128;
    t.record.dSignal_YIncrement = 0.04;
    t.record.lSignal_Datencount = n;
    t.record.lSignal_ZoomDatencount = n;
    t.record.dSignal_XOrigin = -5e-3;
    t.raw = t.display = samples;
    return t;
}

// Every call of a recording made again on a canvas, each point run as the
// lines between its finite neighbours, one by one.
inline void replayWithSegments(Canvas& c, const QList<RecordedCall>& calls) {
    for (const RecordedCall& k : calls) {
        switch (k.op) {
        case CanvasOp::Scale: c.Scale(k.x1, k.y1, k.x2, k.y2); break;
        case CanvasOp::Cls: c.Cls(); break;
        case CanvasOp::DrawWidth: c.setDrawWidth(int(k.value)); break;
        case CanvasOp::DrawStyle: c.setDrawStyle(int(k.value)); break;
        case CanvasOp::DrawMode: c.setDrawMode(int(k.value)); break;
        case CanvasOp::ForeColor: c.setForeColor(k.color); break;
        case CanvasOp::FontName: c.setFontName(k.text); break;
        case CanvasOp::FontSize: c.setFontSize(k.value); break;
        case CanvasOp::FontBold: c.setFontBold(k.flag); break;
        case CanvasOp::FontTransparent: c.setFontTransparent(k.flag); break;
        case CanvasOp::Line: c.Line(k.x1, k.y1, k.x2, k.y2, k.color); break;
        case CanvasOp::LineTo:
            c.setCurrentX(k.x1);
            c.setCurrentY(k.y1);
            c.LineTo(k.x2, k.y2, k.color);
            break;
        case CanvasOp::Box: c.Box(k.x1, k.y1, k.x2, k.y2, k.color); break;
        case CanvasOp::FilledBox: c.FilledBox(k.x1, k.y1, k.x2, k.y2, k.color); break;
        case CanvasOp::PointRun:
            for (std::size_t p = 1; p < k.points.size(); ++p) {
                const QPointF a = k.points[p - 1], b = k.points[p];
                if (std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y()))
                    c.Line(a.x(), a.y(), b.x(), b.y(), k.color);
            }
            break;
        case CanvasOp::Print:
            c.setCurrentX(k.x1);
            c.setCurrentY(k.y1);
            c.Print(k.text, k.flag ? LineEnd::End : LineEnd::Stay);
            break;
        case CanvasOp::Orientation: c.setOrientation(int(k.value)); break;
        case CanvasOp::NewPage: c.NewPage(); break;
        case CanvasOp::EndDoc: c.EndDoc(); break;
        case CanvasOp::BeginRasterRegion: c.beginRasterRegion(k.x1, k.y1, k.x2, k.y2); break;
        case CanvasOp::EndRasterRegion: c.endRasterRegion(); break;
        }
    }
}

}  // namespace trevio
