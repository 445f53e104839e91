// The pages of a PDF file that a test printed, as its page objects give them,
// and the colours its pages draw with.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cmath>
#include <vector>

namespace trevio {

struct PdfPage {
    double width = 0, height = 0;
};

inline std::vector<PdfPage> pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.readAll());
    std::vector<PdfPage> pages;
    static const QRegularExpression page(
        QStringLiteral(R"(/Type\s*/Page(?![a-zA-Z])[^>]*?/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = page.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        pages.push_back({m.captured(3).toDouble() - m.captured(1).toDouble(),
                         m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return pages;
}

// The colours that the file's content streams set for lines and fills ("r g
// b" before SCN, scn, RG or rg), as RGB values.
inline QSet<QRgb> pdfColours(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = f.readAll();
    QSet<QRgb> colours;
    static const QRegularExpression colour(QStringLiteral(R"(([\d.]+) ([\d.]+) ([\d.]+) (?:SCN|scn|RG|rg)\b)"));
    for (qsizetype at = pdf.indexOf("stream"); at >= 0; at = pdf.indexOf("stream", at + 1)) {
        qsizetype start = at + 6;
        if (pdf.mid(start, 2) == "\r\n") start += 2;
        else if (pdf.mid(start, 1) == "\n") start += 1;
        else continue;
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        // qUncompress takes the zlib stream after a size hint; it grows its
        // buffer past the hint as needed.
        QByteArray framed(4, 0);
        framed[1] = char(0x10);
        QByteArray text = qUncompress(framed + pdf.mid(start, end - start));
        if (text.isEmpty()) text = pdf.mid(start, end - start);
        for (auto it = colour.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
            const auto m = it.next();
            auto channel = [&](int k) { return int(std::lround(m.captured(k).toDouble() * 255)); };
            colours.insert(qRgb(channel(1), channel(2), channel(3)));
        }
        at = end;
    }
    return colours;
}

}  // namespace trevio
