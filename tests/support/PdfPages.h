// The pages of a PDF file that a test printed, as its page objects give them.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>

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

}  // namespace trevio
