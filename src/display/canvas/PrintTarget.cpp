#include "display/canvas/PrintTarget.h"

#include <QFileInfo>
#include <QPrinter>

#include "core/Texts.h"
#include "core/UiServices.h"
#include "display/canvas/PainterCanvas.h"

namespace trevio {

QPrinter& printerOrPdf(QPrinter* chosen, std::unique_ptr<QPrinter>& holder, const QString& pdfPath) {
    if (chosen && (!chosen->printerName().isEmpty() || !chosen->outputFileName().isEmpty())) return *chosen;
    holder = makePdfPrinter(pdfPath);
    return *holder;
}

QPrinter* choosePrintTarget(std::unique_ptr<QPrinter>& holder, const QString& pdfName) {
    QPrinter* chosen = programPrinter();
    if (!chosen) {
        holder = std::make_unique<QPrinter>(QPrinter::HighResolution);
        chosen = holder.get();
    }
    if (!chosen->printerName().isEmpty() || !chosen->outputFileName().isEmpty()) return chosen;
    FileDialogRequest request;
    request.title = requireText(119);
    request.filter = QStringLiteral("PDF | *.pdf");
    request.defaultExt = QStringLiteral("pdf");
    // A name alone: the dialog shows it in the folder it last used.
    request.initialFile = QFileInfo(pdfName).fileName();
    request.flags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly;
    const QString path = ui().getSaveFileName(request);
    if (path.isEmpty()) return nullptr;
    return &printerOrPdf(chosen, holder, path);
}

QString pdfNameFor(const QString& shownFile, const QString& modelName, const QDateTime& now) {
    QString base = QFileInfo(shownFile.trimmed()).completeBaseName();
    if (base.trimmed().isEmpty())
        base = modelName.trimmed() + QLatin1Char('_') + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // A name that the file system could take for a folder is no name.
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    return base + QStringLiteral(".pdf");
}

}  // namespace trevio
