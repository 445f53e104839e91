// Small stand-ins for the instrument windows: they follow the
// window contract (copy the view-only request when constructed, bind in
// subFormDataSetup, free their entry and tree node when they unload) and
// record every call the workspace makes on them.
#pragma once

#include <QCloseEvent>
#include <QStringList>
#include <QWidget>

#include "core/ChildWindow.h"
#include "core/Global.h"
#include "fft/frmFFTchart.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio::test {

// Every call on a fake window, in order: "<model>#<serial>:<call>".
inline QStringList& windowCalls() {
    static QStringList calls;
    return calls;
}

inline int& windowSerial() {
    static int n = 0;
    return n;
}

class FakeWindow : public QWidget, public ChildWindow {
public:
    explicit FakeWindow(QString model) : model_(std::move(model)), serial_(++windowSerial()) {
        boViewOnly = g().boViewOnlyRequest;
        setObjectName(QStringLiteral("frm") + model_);
        resize(300, 200);
        log(QStringLiteral("load"));
    }
    void subFormDataSetup(int iIndex) override {
        iInstListIndex = iIndex;
        log(QStringLiteral("setup %1").arg(iIndex));
    }
    void subChange_Language() override { log(QStringLiteral("language %1").arg(g().iLanguageOffset)); }
    void subChange_Color() override { log(QStringLiteral("color %1").arg(g().iColorScheme)); }
    QString modelName() const override { return model_; }
    bool fncLoadFileDB(const QString& sFileName) override {
        log(QStringLiteral("load file ") + sFileName);
        return false;
    }
    // A fake stands for a window that shows traces: its FFT window opens.
    void reopenFftWindow() override {
        if (framework()) framework()->openFftWindow(boViewOnly, iInstListIndex);
    }

    QString tag() const { return model_ + QLatin1Char('#') + QString::number(serial_); }
    bool boViewOnly = false;
    int iInstListIndex = 0;

protected:
    void log(const QString& call) { windowCalls() << tag() + QLatin1Char(':') + call; }
    // The window's unload: its FFT window, its tree node, then its entry's
    // key, node text and file path.
    void closeEvent(QCloseEvent* event) override {
        log(QStringLiteral("unload"));
        if (iInstListIndex > 0) {
            auto unloadEntry = [](auto& e) {
                if (!e.FftWindowSlot.sKey.trimmed().isEmpty() && framework())
                    framework()->unloadWindow(e.FftWindowSlot.oWindow);
                if (framework()) framework()->removeTreeNode(e.sKey.trimmed());
                e.sKey.clear();
                e.sNodeText.clear();
                e.sFilePath.clear();
            };
            if (boViewOnly) unloadEntry(g().MeasurementList[iInstListIndex]);
            else unloadEntry(g().InstrumentList[iInstListIndex]);
        }
        event->accept();
    }

private:
    QString model_;
    int serial_;
};

// Registers fake windows for the eight models, and the real FFT window.
inline void registerFakeWindows() {
    for (ModelId id : kAllModels) {
        const QString model = trevio::model(id).tag;
        registerChildWindow(model, [model] { return new FakeWindow(model); });
    }
    registerFftWindow();
    windowCalls().clear();
}

inline FakeWindow* fake(QWidget* w) { return dynamic_cast<FakeWindow*>(w); }

}  // namespace trevio::test
