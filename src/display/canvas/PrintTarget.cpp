#include "display/canvas/PrintTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <algorithm>
#include <cerrno>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/TempFolder.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "display/canvas/PainterCanvas.h"
#include "strings/StringData.h"
#include "strings/StringTable.h"

namespace trevio {

namespace {

// Text 963: the temporary folder (%1) is full, the user's file (%2) could
// not be saved.
constexpr int kTextTempFullSaving = 963;

// The pieces in which the printed file is handed to the writer.
constexpr qint64 kPiece = qint64(1) << 20;

// Whether the PDF file that the printer wrote ends as its engine ends a
// document: "%%EOF" last, after "startxref" and the offset of the
// cross-reference table, which begins there. The engine tells of no write of
// its file that failed; such a write (a full temporary folder) leaves the end
// missing, or the offsets the engine counted out of step with the bytes.
bool endsWhole(QFile& pages) {
    const qint64 size = pages.size();
    const qint64 tailAt = std::max<qint64>(0, size - 64);
    if (!pages.seek(tailAt)) return false;
    const QByteArray tail = pages.read(size - tailAt).trimmed();
    if (!tail.endsWith("%%EOF")) return false;
    const qsizetype mark = tail.lastIndexOf("startxref");
    if (mark < 0) return false;
    const qsizetype from = mark + qsizetype(sizeof "startxref") - 1;
    bool ok = false;
    const qint64 table = tail.mid(from, tail.size() - 5 - from).trimmed().toLongLong(&ok);
    if (!ok || table < 0 || table > size - 4 || !pages.seek(table)) return false;
    return pages.read(4) == "xref";
}

}  // namespace

struct PrintTarget::Job {
    QPrinter* printer = nullptr;
    std::unique_ptr<QPrinter> own;
    // A print to a file: the user's file, the writer that replaces it
    // (opened before the print, so that a file it refuses is told at once),
    // and the folder and file the printer writes into.
    QString file;
    std::unique_ptr<SafeFileWriter> writer;
    std::unique_ptr<PrivateTempFolder> folder;
    QString pages;
    // The output file name of a printer of the program's settings, given
    // back when the print is over.
    QString borrowedName;

    ~Job() {
        if (!borrowedName.isEmpty()) printer->setOutputFileName(borrowedName);
    }
};

PrintTarget::PrintTarget() = default;
PrintTarget::PrintTarget(std::unique_ptr<Job> job) : job_(std::move(job)) {}
PrintTarget::PrintTarget(PrintTarget&&) noexcept = default;
PrintTarget& PrintTarget::operator=(PrintTarget&&) noexcept = default;
PrintTarget::~PrintTarget() = default;

QPrinter& PrintTarget::printer() const { return *job_->printer; }

QString PrintTarget::file() const { return job_ ? job_->file : QString(); }

void PrintTarget::commit() {
    if (!job_ || !job_->writer) return;
    Job& j = *job_;
    QFile pages(j.pages);
    if (!pages.open(QIODevice::ReadOnly) || !endsWhole(pages)) {
        // Error.log in English, the box in the user's language.
        const QString folder = QDir::toNativeSeparators(j.folder->path());
        const QString file = QDir::toNativeSeparators(j.file);
        const int number = fileFailure(ENOSPC).first;
        throw ProcError(number, textOfLanguage(strings::kEnglishOffset, kTextTempFullSaving).arg(folder, file),
                        QString::number(number) + QStringLiteral(" -> ") +
                            fncText(kTextTempFullSaving).arg(folder, file));
    }
    if (!pages.seek(0)) throwFileFailure(EIO, QStringLiteral(": ") + j.pages);
    for (qint64 left = pages.size(); left > 0;) {
        const QByteArray piece = pages.read(std::min(left, kPiece));
        if (piece.isEmpty()) throwFileFailure(EIO, QStringLiteral(": ") + j.pages);
        if (!j.writer->write(piece)) break;
        left -= piece.size();
    }
    // The writer looks at the user's file once more before it replaces it.
    if (!j.writer->commit()) throwWriteFailure(j.writer->error(), j.file);
    j.writer.reset();
}

PrintTarget PrintTarget::start(QPrinter* chosen, std::unique_ptr<QPrinter> own, const QString& pdfPath) {
    auto job = std::make_unique<Job>();
    job->own = std::move(own);
    const bool toFile = chosen && !chosen->outputFileName().isEmpty();
    if (chosen && !toFile && !chosen->printerName().isEmpty()) {
        job->printer = chosen;
        return PrintTarget(std::move(job));
    }
    job->file = toFile ? chosen->outputFileName() : pdfPath;
    job->writer = std::make_unique<SafeFileWriter>(job->file);
    if (!job->writer->open()) throwWriteFailure(job->writer->error(), job->file);
    job->folder = std::make_unique<PrivateTempFolder>(QDir::tempPath());
    if (!job->folder->isValid())
        throw ProcError(75, QStringLiteral("Path/File access error: ") + job->folder->errorString());
    // Under the user's file name: the printer takes its output format from
    // the name's ending as it would from the user's file.
    QString name = QFileInfo(job->file).fileName();
    if (name.isEmpty()) name = QStringLiteral("print.pdf");
    job->pages = QDir(job->folder->path()).filePath(name);
    if (toFile) {
        job->printer = chosen;
        job->borrowedName = chosen->outputFileName();
        chosen->setOutputFileName(job->pages);
    } else {
        job->own = makePdfPrinter(job->pages);
        job->printer = job->own.get();
    }
    return PrintTarget(std::move(job));
}

PrintTarget printTargetFor(QPrinter* chosen, const QString& pdfPath) {
    return PrintTarget::start(chosen, nullptr, pdfPath);
}

PrintTarget choosePrintTarget(const QString& pdfName) {
    QPrinter* chosen = programPrinter();
    std::unique_ptr<QPrinter> standard;
    if (!chosen) {
        standard = std::make_unique<QPrinter>(QPrinter::HighResolution);
        chosen = standard.get();
    }
    if (!chosen->printerName().isEmpty() || !chosen->outputFileName().isEmpty())
        return PrintTarget::start(chosen, std::move(standard), QString());
    FileDialogRequest request;
    request.title = requireText(119);
    request.filter = QStringLiteral("PDF | *.pdf");
    request.defaultExt = QStringLiteral("pdf");
    // A name alone: the dialog shows it in the folder it last used.
    request.initialFile = QFileInfo(pdfName).fileName();
    request.flags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly;
    const QString path = ui().getSaveFileName(request);
    if (path.isEmpty()) return PrintTarget();
    return PrintTarget::start(nullptr, nullptr, path);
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
