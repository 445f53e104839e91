#include "core/UiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include "core/ErrorLog.h"

namespace trevio {

namespace {
std::unique_ptr<UiServices>& current() {
    static std::unique_ptr<UiServices> service;
    return service;
}

int g_heldBoxes = 0;

// The installed service with its informing boxes written to the error log.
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
    if (g_heldBoxes > 0) {
        static HeldUi held;
        held.setDialogParent(current()->dialogParent());
        return held;
    }
    return *current();
}

HeldMessageBoxes::HeldMessageBoxes() { ++g_heldBoxes; }
HeldMessageBoxes::~HeldMessageBoxes() { --g_heldBoxes; }
bool messageBoxesHeld() { return g_heldBoxes > 0; }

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
    QMessageBox box(dialogParent());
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
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Button& b : buttons) {
        if (b.button == pressed) return b.result;
    }
    return (style & 0x7) == vbOKOnly ? vbOK : vbCancel;
}

std::optional<QString> QtUiServices::inputBox(const QString& prompt, const QString& title,
                                              const QString& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(dialogParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

QString QtUiServices::getOpenFileName(const FileDialogRequest& r) {
    QString start = r.initialDir;
    if (!r.initialFile.isEmpty()) start = start.isEmpty() ? r.initialFile : start + QLatin1Char('/') + r.initialFile;
    return QFileDialog::getOpenFileName(dialogParent(), r.title, start, toQtFilter(r.filter));
}

QString QtUiServices::getSaveFileName(const FileDialogRequest& r) {
    QString start = r.initialDir;
    if (!r.initialFile.isEmpty()) start = start.isEmpty() ? r.initialFile : start + QLatin1Char('/') + r.initialFile;
    return QFileDialog::getSaveFileName(dialogParent(), r.title, start, toQtFilter(r.filter));
}

std::optional<int32_t> QtUiServices::getColor(int32_t initial) {
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(start, dialogParent());
    if (!chosen.isValid()) return std::nullopt;
    return chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

bool QtUiServices::selectPrinter(QPrinter* printer) {
    QPrintDialog dialog(printer, dialogParent());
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

}  // namespace trevio
