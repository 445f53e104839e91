// Opening a stored measurement file into a view-only window.
#include "core/Waits.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "workspace/Framework.h"

#include <QFileInfo>

namespace trevio {

bool Framework::fnc_ViewMeasurement(QString& sFile, int iIndex, bool boFormVisible) {
    (void)boFormVisible;
    TrapSite site = frameworkSite(QStringLiteral("subViewMeasurement"));
    return errorTrap(site, [&] {
        if (iIndex < 1 || iIndex >= kListEntries) return false;
        if (!QFileInfo::exists(sFile)) {
            FileDialogRequest request;
            request.title = fncText(85);
            request.filter = fncText(84);
            request.initialFile = QFileInfo(sFile).fileName();
            const QString chosen = ui().getOpenFileName(request);
            if (chosen.isEmpty()) {
                subBusyOff();
                return false;
            }
            sFile = chosen;
            g().MeasurementList[iIndex].sFilePath = sFile;
        }
        const QString ending = sFile.right(3);
        if (ending != QStringLiteral("mes") && ending != QStringLiteral("MES")) {
            if (!sFile.trimmed().isEmpty()) ui().messageBox(fncText(905), vbOKOnly, fncText(83));
            subBusyOff();
            return false;
        }
        // Reading measurement files comes with the measurement windows.
        ui().messageBox(fncText(905), vbOKOnly, fncText(83));
        subBusyOff();
        return false;
    }, false);
}

}  // namespace trevio
