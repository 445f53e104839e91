// Outside bytes as a measurement file: the file is taken in as the Load
// button takes it (regular file, bounded expansion, a measurement database)
// and loaded in stages into a window's state for each model's file profile.
// No input may crash, and a load that fails must leave the state exactly as
// it was. The seeds are files saved by each model's window.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "files/OutsideFile.h"

using namespace trevio;
using namespace trevio::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshRun();
    const QDir folder(programFolderOfRun());
    const QString input = folder.filePath(QStringLiteral("input.mes"));
    const QString path = folder.filePath(QStringLiteral("loadtemp.mdb"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    if (!fncExpandOutsideFile(input, path, QString(), globalSite(QStringLiteral("fncExpandOutsideFile")))) return 0;
    for (ModelId id : kAllModels) {
        const FileProfile* profile = fileProfile(id);
        if (!profile) continue;
        MeasurementState state;
        state.record.dTimebase_A = 0.125;
        state.record.Ref[3].lSignal_Datencount = 7;
        state.notes = QStringLiteral("before");
        const bool loaded = fncLoadFileDB(*profile, path, state, QString());
        if (!loaded && (state.record.dTimebase_A != 0.125 || state.record.Ref[3].lSignal_Datencount != 7 ||
                        state.notes != QLatin1String("before") || state.iLoadedDBVersion != 0))
            std::abort();
    }
    return 0;
}
