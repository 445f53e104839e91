#include "core/UiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpacerItem>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/ErrorLog.h"
#include "core/Texts.h"

namespace trevio {

namespace {
std::unique_ptr<UiServices>& current() {
    static std::unique_ptr<UiServices> service;
    return service;
}

// The links whose boxes are held, once per hold.
std::vector<intptr_t>& heldLinks() {
    static std::vector<intptr_t> links;
    return links;
}

// Room a window's title bar takes beside its title: the window's icon and
// its minimise, maximise and close buttons, with their margins.
constexpr int kTitleBarControls = 140;

// Sees a message box left without a button pressed: Escape, or the close
// button of its title bar. Qt answers either with the box's escape button,
// which for a Yes/No question is No.
class LeftWithoutAnswer final : public QObject {
public:
    explicit LeftWithoutAnswer(QMessageBox& box) : QObject(&box), box_(box) { box.installEventFilter(this); }
    bool left() const { return left_; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && !box_.clickedButton()) {
            const bool escape = event->type() == QEvent::KeyPress &&
                                static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
            if (escape || event->type() == QEvent::Close) left_ = true;
        }
        return false;
    }

private:
    QMessageBox& box_;
    bool left_ = false;
};

// The installed service with its informing boxes written to the error log
// (the boxes of a link whose boxes are held).
class HeldUi final : public UiServices {
public:
    int messageBox(const QString& text, int style, const QString& title) override {
        if ((style & 0x0F) != vbOKOnly) return inner().messageBox(text, style, title);
        // A log that cannot be written reports through a box of its own,
        // which must not come back here.
        if (!logging_) {
            logging_ = true;
            subErrorLog(QStringLiteral("Message not shown: ") + title, text, QString(), false);
            logging_ = false;
        }
        return vbOK;
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        return inner().inputBox(prompt, title, defaultText);
    }
    QString getOpenFileName(const FileDialogRequest& request) override { return inner().getOpenFileName(request); }
    QString getSaveFileName(const FileDialogRequest& request) override { return inner().getSaveFileName(request); }
    std::optional<int32_t> getColor(int32_t initial) override { return inner().getColor(initial); }
    bool selectPrinter(QPrinter* printer) override { return inner().selectPrinter(printer); }
    bool openUrl(const QString& url) override { return inner().openUrl(url); }
    void setBusyCursor(bool busy) override { inner().setBusyCursor(busy); }

private:
    static UiServices& inner() {
        if (!current()) current() = std::make_unique<QtUiServices>();
        return *current();
    }
    bool logging_ = false;
};
}  // namespace

UiServices& ui() {
    if (!current()) current() = std::make_unique<QtUiServices>();
    return *current();
}

HeldMessageBoxes::HeldMessageBoxes(intptr_t link) : link_(link) { heldLinks().push_back(link); }

HeldMessageBoxes::~HeldMessageBoxes() {
    auto& links = heldLinks();
    const auto it = std::find(links.begin(), links.end(), link_);
    if (it != links.end()) links.erase(it);
}

bool messageBoxesHeld(intptr_t link) {
    const auto& links = heldLinks();
    return link != 0 && std::find(links.begin(), links.end(), link) != links.end();
}

UiServices& ui(intptr_t link) {
    UiServices& service = ui();
    if (!messageBoxesHeld(link)) return service;
    static HeldUi held;
    held.setDialogParent(service.dialogParent());
    return held;
}

std::unique_ptr<UiServices> setUiServices(std::unique_ptr<UiServices> service) {
    QWidget* parent = current() ? current()->dialogParent() : nullptr;
    std::unique_ptr<UiServices> old = std::move(current());
    current() = std::move(service);
    if (current() && !current()->dialogParent()) current()->setDialogParent(parent);
    return old;
}

namespace {
QPrinter* g_printer = nullptr;
}  // namespace

QPrinter* programPrinter() { return g_printer; }
void setProgramPrinter(QPrinter* printer) { g_printer = printer; }

QString toQtFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|'))) return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        // The table's texts already name their pattern ("Measurements (*.mes)"); Qt takes
        // the bracketed part as the patterns, so it is only added where the text lacks it.
        if (text.endsWith(QStringLiteral("(%1)").arg(patterns)))
            out << text;
        else
            out << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

int QtUiServices::messageBox(const QString& text, int style, const QString& title) {
    // A box raised while a dialog is open (a question of the file dialog)
    // sits on that dialog.
    QMessageBox box(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    switch (style & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Button { QMessageBox::StandardButton button; int result; };
    QList<Button> buttons;
    switch (style & 0x7) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: buttons = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    // A short text makes a narrow box, whose title bar would cut its title
    // short: the box is made wide enough for the whole title beside the
    // title bar's icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int needed = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarControls;
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const LeftWithoutAnswer leaving(box);
    QMessageBox::StandardButton pressed;
    {
        const ModalHold open;
        pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    }
    // A question of Yes and No left without an answer gets neither.
    if ((style & 0x7) == vbYesNo && leaving.left()) return vbCancel;
    for (const Button& b : buttons) {
        if (b.button == pressed) return b.result;
    }
    return (style & 0x7) == vbOKOnly ? vbOK : vbCancel;
}

std::optional<QString> QtUiServices::inputBox(const QString& prompt, const QString& title,
                                              const QString& defaultText) {
    bool ok = false;
    const ModalHold open;
    QString text = QInputDialog::getText(dialogParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

bool hasWildcards(const QString& fileName) {
    return fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?'));
}

namespace {

// The extension of filter pair number index (from 1) when its pattern is
// one plain "*.ext"; an empty text otherwise.
QString filterExtension(const QString& filter, int index) {
    QString pattern;
    if (filter.contains(QLatin1Char('|'))) {
        const QStringList parts = filter.split(QLatin1Char('|'));
        const qsizetype at = 2 * qsizetype(index - 1) + 1;
        if (index < 1 || at >= parts.size()) return QString();
        pattern = parts[at].trimmed();
    } else {
        // Qt's form: "Text (*.ext);;Text (*.ext)".
        const QStringList filters = filter.split(QStringLiteral(";;"));
        if (index < 1 || index > filters.size()) return QString();
        const QString& f = filters[index - 1];
        const qsizetype open = f.lastIndexOf(QLatin1Char('('));
        pattern = open >= 0 ? f.mid(open + 1).chopped(f.endsWith(QLatin1Char(')')) ? 1 : 0).trimmed() : f.trimmed();
    }
    if (!pattern.startsWith(QLatin1String("*."))) return QString();
    const QString ext = pattern.mid(2);
    if (ext.isEmpty() || hasWildcards(ext) || ext.contains(QLatin1Char(';')) || ext.contains(QLatin1Char(' ')) ||
        ext.contains(QLatin1Char('.')))
        return QString();
    return ext;
}

}  // namespace

std::optional<QString> checkChosenFile(const FileDialogRequest& r, bool save, int filterIndex, const QString& chosen) {
    const QFileInfo typed(chosen);
    const QString name = typed.fileName();
    if (name.trimmed().isEmpty() || hasWildcards(name)) return std::nullopt;
    QString path = chosen;
    // A name typed without its ending; a file of exactly that name that is
    // to be opened is taken as it is.
    if (typed.suffix().isEmpty() && !(!save && typed.isFile())) {
        QString ext = filterExtension(r.filter, filterIndex);
        if (ext.isEmpty()) ext = r.defaultExt;
        if (!ext.isEmpty()) path += (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + ext;
    }
    const QFileInfo info(path);
    if ((save || (r.flags & cdlOFNPathMustExist)) && !info.absoluteDir().exists()) {
        ui().messageBox(fncText(932).arg(QDir::toNativeSeparators(info.absolutePath())), vbOKOnly | vbExclamation,
                        r.title);
        return std::nullopt;
    }
    // A save into a folder the user may not write to could only fail.
    if (save && ::faccessat(AT_FDCWD, QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        ui().messageBox(fncText(934).arg(QDir::toNativeSeparators(info.absolutePath())), vbOKOnly | vbExclamation,
                        r.title);
        return std::nullopt;
    }
    if (!save && (r.flags & cdlOFNFileMustExist) && !info.exists()) {
        ui().messageBox(fncText(933).arg(QDir::toNativeSeparators(info.absoluteFilePath())), vbOKOnly | vbExclamation,
                        r.title);
        return std::nullopt;
    }
    if (save && !replaceConfirmed(r, path)) return std::nullopt;
    return path;
}

bool replaceConfirmed(const FileDialogRequest& r, const QString& chosen) {
    if (!(r.flags & cdlOFNOverwritePrompt)) return true;
    const QString written = r.finalName ? r.finalName(chosen) : chosen;
    return written.isEmpty() || !QFileInfo::exists(written) ||
           ui().messageBox(fncText(931).arg(QDir::toNativeSeparators(written)), vbYesNo | vbQuestion, r.title) == vbYes;
}

namespace {

// Qt's file dialog with the program's checks on the name chosen: a name the
// checks refuse keeps the dialog open.
class CheckedFileDialog final : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, const FileDialogRequest& r, bool save) : QFileDialog(parent), r_(r), save_(save) {}

    // The name the user chose and the checks took; empty until then.
    const QString& checked() const { return checked_; }
    void clearChecked() { checked_.clear(); }
    int chosenFilter() const { return int(nameFilters().indexOf(selectedNameFilter())) + 1; }
    // The name in the name box, in the folder shown (a path typed whole
    // stays as it is); without a name box (a desktop dialog) or with an
    // empty one, the file selected.
    QString chosenName() const {
        if (QLineEdit* edit = nameBox(); edit && !edit->text().isEmpty())
            return QDir::cleanPath(directory().absoluteFilePath(edit->text()));
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
    std::optional<QString> check() {
        const QString name = chosenName();
        if (name.isEmpty()) return std::nullopt;
        return checkChosenFile(r_, save_, chosenFilter(), name);
    }

    void accept() override {
        const QString name = chosenName();
        if (name.isEmpty()) return;
        // A folder is opened, its name taken out of the box.
        if (QFileInfo(name).isDir()) {
            setDirectory(name);
            if (QLineEdit* edit = nameBox()) edit->clear();
            return;
        }
        const std::optional<QString> path = check();
        if (!path) return;
        checked_ = *path;
        QDialog::accept();
    }

private:
    QLineEdit* nameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    const FileDialogRequest& r_;
    bool save_;
    QString checked_;
};

}  // namespace

QString QtUiServices::fileDialog(const FileDialogRequest& r, bool save) {
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : dialogParent();
    CheckedFileDialog dialog(parent, r, save);
    dialog.setWindowTitle(r.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Any name may be typed, also one without its ending: the checks tell
    // a file that must exist but does not.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The replace question is the program's own, about the file it writes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, !nativeFileDialogs_);
    const QString filters = toQtFilter(r.filter);
    if (!filters.isEmpty()) {
        const QStringList list = filters.split(QStringLiteral(";;"));
        dialog.setNameFilters(list);
        if (r.filterIndex >= 1 && r.filterIndex <= list.size()) dialog.selectNameFilter(list[r.filterIndex - 1]);
    }
    // Without a folder of its own the dialog opens where the last one chose.
    static QString lastFolder;
    if (!r.initialDir.isEmpty())
        dialog.setDirectory(r.initialDir);
    else if (!lastFolder.isEmpty() && QDir(lastFolder).exists())
        dialog.setDirectory(lastFolder);
    if (!r.initialFile.isEmpty())
        dialog.selectFile(r.initialDir.isEmpty() ? r.initialFile : r.initialDir + QLatin1Char('/') + r.initialFile);
    const ModalHold open;
    for (;;) {
        dialog.clearChecked();
        if (dialog.exec() != QDialog::Accepted) return QString();
        std::optional<QString> path;
        if (!dialog.checked().isEmpty())
            path = dialog.checked();
        else
            // A desktop dialog that returned its name without the checks:
            // they run now, and a refused name shows the dialog again.
            path = dialog.check();
        if (path) {
            lastFolder = QFileInfo(*path).absolutePath();
            return *path;
        }
    }
}

QString QtUiServices::getOpenFileName(const FileDialogRequest& r) { return fileDialog(r, false); }

QString QtUiServices::getSaveFileName(const FileDialogRequest& r) { return fileDialog(r, true); }

std::optional<int32_t> QtUiServices::getColor(int32_t initial) {
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const ModalHold open;
    const QColor chosen = QColorDialog::getColor(start, dialogParent());
    if (!chosen.isValid()) return std::nullopt;
    return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

bool QtUiServices::selectPrinter(QPrinter* printer) {
    QPrintDialog dialog(printer, dialogParent());
    const ModalHold open;
    return dialog.exec() == QDialog::Accepted;
}

bool QtUiServices::openUrl(const QString& url) {
    const QUrl target = url.contains(QStringLiteral("://")) || url.startsWith(QStringLiteral("mailto:"))
                            ? QUrl(url)
                            : QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(target);
}

void QtUiServices::setBusyCursor(bool busy) {
    if (!QGuiApplication::instance()) return;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }
}

namespace {
using HeldClock = std::chrono::steady_clock;
// The boxes open now (when each opened, the outermost first) and, per depth,
// the time of the boxes that opened there and have closed.
struct ModalHolds {
    std::vector<HeldClock::time_point> open;
    std::vector<HeldClock::duration> closed;
};
ModalHolds& modalHolds() {
    static ModalHolds holds;
    return holds;
}
}  // namespace

ModalHold::ModalHold() {
    ModalHolds& h = modalHolds();
    h.open.push_back(HeldClock::now());
    if (h.closed.size() < h.open.size()) h.closed.resize(h.open.size(), HeldClock::duration::zero());
}

ModalHold::~ModalHold() {
    ModalHolds& h = modalHolds();
    h.closed[h.open.size() - 1] += HeldClock::now() - h.open.back();
    h.open.pop_back();
}

HeldTime::HeldTime()
    : depth_(modalHolds().open.size()),
      base_(depth_ < modalHolds().closed.size() ? modalHolds().closed[depth_] : HeldClock::duration::zero()) {}

HeldClock::duration HeldTime::held() const {
    const ModalHolds& h = modalHolds();
    // The boxes opened inside the wait are those one deeper than the ones
    // open when it began; boxes opened on them lie inside their time.
    HeldClock::duration t = (depth_ < h.closed.size() ? h.closed[depth_] : HeldClock::duration::zero()) - base_;
    if (h.open.size() > depth_) t += HeldClock::now() - h.open[depth_];
    return t;
}

}  // namespace trevio
