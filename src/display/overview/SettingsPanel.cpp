#include "display/overview/SettingsPanel.h"

#include <QPlainTextEdit>
#include <QWidget>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "settings/ControlRefresh.h"
#include "settings/RefreshPlans.h"

namespace trevio {

namespace {

// The text with each line break (CR LF, CR or LF) as one LF.
QString withLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QString notesText(const QPlainTextEdit& TxtBoxNotes) {
    return withLf(TxtBoxNotes.toPlainText()).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void setNotesText(QPlainTextEdit& TxtBoxNotes, const QString& notes) { TxtBoxNotes.setPlainText(withLf(notes)); }

SettingsPanel::SettingsPanel(const SettingsPanelWindow& window) : w_(window) {}

bool SettingsPanel::paint(const OverviewPrintRequest* print) {
    QString text;
    const OverviewWindow ow{w_.model, w_.record, text, w_.boSendingSettings, *outOfRange_, w_.sInstrumentInfo};
    const bool ok = trevio::subPaintSettings(ow, print, print ? std::function<void()>() : [this] { refreshControls(); });
    // The box shows what was built, also when a failure cut the text short.
    w_.TxtBoxSettings.setPlainText(text);
    return ok;
}

bool SettingsPanel::subPaintSettings() {
    return paint(nullptr);
}

bool SettingsPanel::printSettings(Canvas& hZiel, const OverviewPrintOptions& options) {
    const OverviewPrintRequest request{hZiel, notesText(w_.TxtBoxNotes), options};
    return paint(&request);
}

void SettingsPanel::refreshControls() {
    RefreshContext c;
    c.boOutOfRange = *outOfRange_;
    c.boViewOnly = w_.boViewOnly;
    c.bMinAutoRefreshTime = g().bMinAutoRefreshTime;
    c.testerCaption = requireText(93);
    c.fftCaption = requireText(99);
    const std::vector<RefreshFault> faults =
        trevio::refreshControls(refreshPlan(w_.model), w_.record, w_.tables, c, w_.controls);
    // A control that cannot show the record's value is logged once, without
    // a box, for as long as the record keeps that value; the refresh has
    // gone on past it.
    QSet<QString> now;
    const TrapSite site = TrapSite::form(QStringLiteral("subPaintSettings"),
                                         model(w_.model).errorName(QStringLiteral("subPaintSettings")),
                                         w_.sInstrumentInfo)
                              .quiet();
    for (const RefreshFault& f : faults) {
        const QString key = f.control + QLatin1Char('=') + f.value;
        now.insert(key);
        if (!logged_.contains(key)) logTrappedError(site, f.fault.number, f.control + QStringLiteral(": ") + f.fault.cause);
    }
    logged_ = now;
}

void SettingsPanel::subViewOnlySettings() {
    errorTrapVoid(TrapSite::form(QStringLiteral("subViewOnlySettings"),
                                 model(w_.model).errorName(QStringLiteral("subViewOnlySettings")), w_.sInstrumentInfo),
                  [&] {
                      w_.Picture2.Cls();
                      w_.Image1.show();
                      w_.boSignalPainted = false;
                      w_.boGraphPainted = false;
                  });
}

void SettingsPanel::subRefreshAll() {
    // In digital mode the plot of the view the instrument shows: X/Y or Y/T.
    if (!w_.record.boDigitalMode) subViewOnlySettings();
    else if (paintPlot_) paintPlot_();
    subPaintSettings();
}

}  // namespace trevio
