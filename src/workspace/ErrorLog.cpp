// Placeholder until the error log lands.
#include "workspace/ErrorLog.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include "workspace/ProgramFolder.h"
#include "workspace/UiServices.h"
namespace trevio {
QString errorLogPath() { return writableFile(QStringLiteral("Error.log")); }
// Only sMsg and boShowMsgBox are used here: with the flag clear the call does nothing.
void subErrorLog(const QString& sMsg, const QString&, const QString&, bool boShowMsgBox) {
    if (boShowMsgBox) ui().messageBox(sMsg, vbCritical, QString());
}
void subViewDebugInfo(const QString&, const QString&, bool) {}
void subBusyOn() { ui().setBusyCursor(true); }
void subBusyOff() { ui().setBusyCursor(false); }
void subWaitMs(long lMs) {
    // Events are handled in slices of at most 10 ms between time checks; an lMs of zero or less
    // returns at once.
    QElapsedTimer t; t.start();
    while (t.elapsed() < lMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace trevio
