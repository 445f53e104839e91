// Where a print command's pages go: a printer the program's printer settings
// chose or the system's default, else a PDF file that the user names, the
// name offered by the command. The canvas then draws on the printer it is
// handed; it chooses nothing.
//
// A print to a file never has the printer open the user's file: the printer
// writes into a file of the program's private temporary folder, and once the
// job has ended whole the writer of every save replaces the user's file with
// it (SafeFileWriter). So a file that is no regular file (a device, a FIFO,
// named or behind a link) is refused and left as it was, and a print that
// fails leaves the older file as it was.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class QPrinter;

namespace trevio {

class PrintTarget {
public:
    // No target: the user cancelled the file dialog.
    PrintTarget();
    PrintTarget(PrintTarget&&) noexcept;
    PrintTarget& operator=(PrintTarget&&) noexcept;
    // A printer of the program's settings that prints to a file gets its
    // own file name back.
    ~PrintTarget();

    explicit operator bool() const { return job_ != nullptr; }
    // The printer the canvas draws on.
    QPrinter& printer() const;
    // The user's file that the pages go to; empty for a printer.
    QString file() const;
    // Called once the canvas's job has ended whole (PrinterCanvas::finish()
    // true): the user's file is replaced with the pages printed, as a whole.
    // A failure is raised as a save's (throwWriteFailure, naming the file),
    // and the file then stays as it was. A printer has nothing to do here.
    void commit();

private:
    struct Job;
    explicit PrintTarget(std::unique_ptr<Job> job);
    // printTargetFor; a printer made for the print (the system's default)
    // is handed over in own.
    static PrintTarget start(QPrinter* chosen, std::unique_ptr<QPrinter> own, const QString& pdfPath);
    friend PrintTarget printTargetFor(QPrinter* chosen, const QString& pdfPath);
    friend PrintTarget choosePrintTarget(const QString& pdfName);

    std::unique_ptr<Job> job_;
};

// The chosen printer when it names a printer; the chosen printer printing
// into a file of the program's when it prints to a file (its output file
// name, which takes the pages at the commit); otherwise a PDF printer of
// its own for the file pdfPath. A file that the writer refuses (no regular
// file, a file the user may not write, a folder that is not there) is
// refused here already, before anything is printed: its failure is raised
// as the commit raises it.
PrintTarget printTargetFor(QPrinter* chosen, const QString& pdfPath);

// The program's printer, else the system's default; when neither names a
// printer or a file, a PDF file that the user names in the file dialog, with
// pdfName (a file name without a folder) offered in the folder the dialogs
// last used. No target when the user cancels the dialog.
PrintTarget choosePrintTarget(const QString& pdfName);

// The PDF file name a print command offers: the base name of the file the
// window shows (its measurement or settings file, shownFile), else the model
// name and the time now ("QVDarvo_2026-05-04_13-07-09"); ".pdf" added. Never
// a folder, never a caption.
QString pdfNameFor(const QString& shownFile, const QString& modelName, const QDateTime& now);

}  // namespace trevio
