// The contract between the workspace and the windows it creates: the
// instrument and measurement windows of each model and the FFT windows.
// The workspace sets g().boViewOnlyRequest, creates the window through the
// registry below and shows it (the window copies the request when it is
// constructed), then calls subFormDataSetup with the list entry number.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace trevio {

class ChildWindow {
public:
    virtual ~ChildWindow() = default;
    // Binds an instrument window to its InstrumentList entry; a view-only
    // window only stores its MeasurementList entry number.
    virtual void subFormDataSetup(int iIndex) = 0;
    // Re-applies the texts of the current language.
    virtual void subChange_Language() = 0;
    // Re-applies the current colour scheme.
    virtual void subChange_Color() = 0;
    // Loads a stored measurement, expanded into the database file
    // sFileName, into a view-only window: head, settings and samples, then
    // the display; false when the file was refused (the reason has been
    // reported).
    virtual bool fncLoadFileDB(const QString& sFileName) = 0;
    // Model tag of the window ("QVDarvo", "QVBorla_2", ...).
    virtual QString modelName() const = 0;
    // Opens the FFT window its list entry records (a project reopened) with
    // the spectra of the window's traces, as "View FFT" does; a window that
    // shows no traces to transform opens none and says nothing.
    virtual void reopenFftWindow() {}
};

// Creates the window of a model; the window is a QWidget that also is a ChildWindow.
using ChildWindowCreator = std::function<QWidget*()>;

// Registers the creator of a model's window (model tag as above).
void registerChildWindow(const QString& model, ChildWindowCreator creator);
// Creates a model's window; nullptr when no window of that model is registered.
QWidget* createChildWindow(const QString& model);
// The models that have a registered window.
QStringList registeredChildWindows();
// The ChildWindow side of a window created by the registry (or nullptr).
ChildWindow* asChildWindow(QWidget* window);

}  // namespace trevio
