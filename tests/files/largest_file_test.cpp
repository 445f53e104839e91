// The bound on what a load expands: the largest measurement of traces of a
// given length (every trace of the widest file profile at that length, every
// sample taking its widest form) fits under the bound for that length; the
// bound of a load is the one for traces at the record limit of 16777216
// samples, never past the container's ceiling.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "files/Container.h"
#include "files/Database.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "files/OutsideFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceKinds.h"
#include "readout/TraceSizing.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

class LargestFileTest : public test::TrevioTest {};

TEST_F(LargestFileTest, TheLargestMeasurementFitsTheBound) {
    ModelId widest = ModelId::QVDarvo;
    for (ModelId id : kAllModels)
        if (fileProfile(id) && fileProfile(id)->samples.size() > fileProfile(widest)->samples.size()) widest = id;
    const FileProfile& p = *fileProfile(widest);
    MeasurementState s;
    SettingsRecord& r = s.record;
    // Traces of 2^20 samples: a file the test writes in a few seconds.
    const int32_t n = 1 << 20;
    for (int32_t* count : {&r.lSignal_A_Datencount, &r.lSignal_B_Datencount, &r.lSignal_C_Datencount,
                           &r.lSignal_D_Datencount, &r.lSignal_E_Datencount, &r.lSignal_F_Datencount,
                           &r.lSignal_ADD1_Datencount})
        *count = n;
    for (std::size_t t = 1; t < r.Ref.size(); ++t) r.Ref[t].lSignal_Datencount = n;
    for (std::size_t t = 1; t < r.Math.size(); ++t) r.Math[t].lSignal_Datencount = n;
    r.boViewSignal_A = true;
    ASSERT_TRUE(subRedimDataFields(r, s.traces, model(widest)));
    // Samples that need two bytes each, the logic levels 1.
    TraceData& d = s.traces;
    for (auto* v : {&d.iInstData_Signal_A, &d.iInstData_Signal_B, &d.iInstData_Signal_ADD1})
        std::fill(v->begin(), v->end(), int16_t(-12345));
    for (auto* v : {&d.bInstData_Signal_C, &d.bInstData_Signal_D, &d.bInstData_Signal_E, &d.bInstData_Signal_F})
        std::fill(v->begin(), v->end(), uint8_t(1));
    for (SampleTable* t : {&d.iInstData_Ref, &d.iInstData_Math})
        for (int row = 0; row < t->rows(); ++row)
            for (int64_t i = 0; i < t->width(); ++i) t->at(row, i) = int16_t(-20000 + int(i % 7));
    s.notes = QString(4000, QLatin1Char('n'));

    const QString db = QDir(folder()).filePath("largest.mdb");
    generateDatabase(p, db);
    {
        auto open = Database::openExisting(db);
        writeDataRows(p, *open, r, s.traces);
        writeSettingsRows(p, *open, r);
        writeHeadRow(p, *open, s.identity, s.notes, QDateTime::currentDateTime());
    }
    const qint64 size = QFileInfo(db).size();
    EXPECT_GT(size, qint64(n) * qint64(p.samples.size()) * 2) << "every sample is stored";
    EXPECT_LE(size, largestMeasurementDatabase(n)) << size;
    // The bound grows with the traces' length, as the file does.
    EXPECT_LT(largestMeasurementDatabase(n), qint64(256) << 20);
    EXPECT_GT(largestMeasurementDatabase(2 * n) - largestMeasurementDatabase(n), qint64(n) * qint64(p.samples.size()) * 2);
    // A load takes files of traces at the record limit, as large as a container holds.
    EXPECT_EQ(largestMeasurementDatabase(),
              std::min(largestMeasurementDatabase(16777216), kContainerMaxLength));
    EXPECT_GT(largestMeasurementDatabase(), qint64(16777216) * 2 * 3) << "two channels at the record limit";
}

}  // namespace
}  // namespace trevio
