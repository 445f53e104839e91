// Where a print command's pages go: a printer the program's printer settings
// chose or the system's default, else a PDF file that the user names, the
// name offered by the command. The canvas then draws on the printer it is
// handed; it chooses nothing.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class QPrinter;

namespace trevio {

// The chosen printer when it names a printer or an output file; otherwise a
// PDF printer writing to pdfPath, which the holder keeps.
QPrinter& printerOrPdf(QPrinter* chosen, std::unique_ptr<QPrinter>& holder, const QString& pdfPath);

// The program's printer, else the system's default; when neither names a
// printer or a file, a PDF file that the user names in the file dialog, with
// pdfName (a file name without a folder) offered in the folder the dialogs
// last used. The holder keeps a printer made here; nullptr when the user
// cancels the dialog.
QPrinter* choosePrintTarget(std::unique_ptr<QPrinter>& holder, const QString& pdfName);

// The PDF file name a print command offers: the base name of the file the
// window shows (its measurement or settings file, shownFile), else the model
// name and the time now ("QVDarvo_2026-05-04_13-07-09"); ".pdf" added. Never
// a folder, never a caption.
QString pdfNameFor(const QString& shownFile, const QString& modelName, const QDateTime& now);

}  // namespace trevio
