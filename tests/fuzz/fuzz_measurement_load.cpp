// Outside bytes as a measurement file: the container is expanded and the
// database loaded in stages into a window's state for each file profile. No
// input may crash, and a load that fails must leave the state exactly as it
// was.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"

using namespace trevio;
using namespace trevio::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    freshRun();
    QByteArray database;
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (expandContainer(input, database) != ContainerStatus::Ok) return 0;
    const QString path = QDir(programFolderOfRun()).filePath(QStringLiteral("loadtemp.mdb"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(database) != database.size()) std::abort();
    file.close();
    for (ModelId id : {ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla}) {
        MeasurementState state;
        state.record.dTimebase_A = 0.125;
        state.record.Ref[3].lSignal_Datencount = 7;
        state.notes = QStringLiteral("before");
        const bool loaded = fncLoadFileDB(*fileProfile(id), path, state, QString());
        if (!loaded && (state.record.dTimebase_A != 0.125 || state.record.Ref[3].lSignal_Datencount != 7 ||
                        state.notes != QLatin1String("before") || state.iLoadedDBVersion != 0))
            std::abort();
    }
    return 0;
}
