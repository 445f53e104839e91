// The lines a recording canvas was given by Print: where each line's first
// text went, its font, and its text (the texts printed up to its line end).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "display/canvas/RecordingCanvas.h"

namespace trevio {

struct PrintedLine {
    double x = 0, y = 0;
    bool bold = false;
    double size = 0;
    QString text;
};

inline std::vector<PrintedLine> printedLines(const RecordingCanvas& c) {
    std::vector<PrintedLine> out;
    bool open = false;
    for (const RecordedCall& call : c.calls()) {
        if (call.op != CanvasOp::Print) continue;
        if (!open) out.push_back({call.x1, call.y1, call.bold, call.value, QString()});
        open = !call.flag;
        out.back().text += call.text;
    }
    return out;
}

inline QStringList textsOf(const std::vector<PrintedLine>& lines) {
    QStringList t;
    for (const PrintedLine& l : lines) t << l.text;
    return t;
}

}  // namespace trevio
