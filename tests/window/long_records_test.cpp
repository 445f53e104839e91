// Records of every length the instrument offers, over loopback TCP: the
// longest, 16777216 samples, is read and drawn; one of 1100000 samples
// (past the 2^20 the program once took) goes to the FFT window and into a
// measurement file and back; and a block that announces more samples than
// a trace may hold is refused with one box that names both counts, while
// the window goes on showing, and saves, the traces it had.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <memory>
#include <optional>
#include <tuple>

#include "core/Global.h"
#include "link/Connection.h"
#include "display/plot/PlotPicture.h"
#include "fft/frmFFTchart.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/Workspace.h"
#include "window/FftHandOff.h"
#include "window/InstrumentWindow.h"
#include "window/WindowParts.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;
constexpr int kSlot = 4;
constexpr int kLongest = 16777216;

class LongRecords : public test::WorkspaceWindowTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openWindow(test::Interface::Ethernet, ModelId::QVDarvo, kSlot));
        engine().setSetting(":CHAN1:STAT", "ON");
        for (const char* k : {":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
            engine().setSetting(k, "OFF");
        QDir(folder()).mkpath(QStringLiteral("files"));
    }
    void readScope() { click("Command6"); }
    // The simulator takes its time to make a long record (much longer in a
    // sanitizer build on a loaded machine): limits far above the
    // instrument's own, which no such read can overrun.
    void allowForALongRecord() { sim_->connection().setTimeouts({120000ms, 120000ms}); }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    // "Store" of what the window holds, a read of 3000 samples, and "Load"
    // of the file stored.
    void saveReadAndLoad() {
        ui().answerFile(path("kept.mes"));
        click("Command3");
        const QString file = path("kept_QVDarvo.mes");
        ASSERT_TRUE(QFile::exists(file)) << test::reportedText(ui()).toStdString();
        engine().traces().setRecordLength(3000);
        readScope();
        ASSERT_EQ(w().settings().lSignal_A_Datencount, 3000);
        ui().answerFile(file);
        click("Command1");
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    }
    // The samples of channel 1 the instrument holds now.
    QByteArray instrumentSamples() {
        const std::optional<sim::TraceBlock> b = sim::traceFor(engine(), "CH1");
        return b ? b->samples : QByteArray();
    }
    bool samplesAre(const QByteArray& want) {
        const std::vector<int16_t>& a = w().parts().traces().iInstData_Signal_A;
        if (w().settings().lSignal_A_Datencount != want.size() || a.size() != std::size_t(want.size()) + 3) return false;
        for (qsizetype i = 0; i < want.size(); ++i)
            if (a[std::size_t(i)] != uint8_t(want[i])) return false;
        return true;
    }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(g().InstrumentList[kSlot].FftWindowSlot.oWindow.data()); }

};

TEST_F(LongRecords, TheLongestRecordIsReadWholeAndDrawn) {
    engine().traces().setRecordLength(kLongest);
    allowForALongRecord();
    readScope();
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
    // (The samples themselves are compared at 1100000 below: making them
    // again here would take the simulator as long once more.)
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kLongest);
    // Kept once, in its own size: count + 3 samples.
    EXPECT_EQ(w().parts().traces().iInstData_Signal_A.capacity(), std::size_t(kLongest) + 3);
    EXPECT_TRUE(w().boSignalPainted);
    EXPECT_GT(w().settings().lSignal_A_ZoomDatencount, 0);
    EXPECT_LE(w().settings().lSignal_A_ZoomDatencount, 1000);
}

TEST_F(LongRecords, ARecordPastTheOldLimitGoesToTheFftAndIntoAFile) {
    constexpr int kLength = 1100000;
    engine().traces().setRecordLength(kLength);
    allowForALongRecord();
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    const QByteArray samples = instrumentSamples();
    ASSERT_TRUE(samplesAre(samples));

    click("Command14");
    ASSERT_TRUE(fft());
    EXPECT_EQ(fft()->lFftValueQuantity, kLength - 1);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();

    saveReadAndLoad();
    EXPECT_TRUE(samplesAre(samples));
}

TEST_F(LongRecords, ALongReferenceTakesTheMemoryOfItsOwnSamples) {
    constexpr int kLength = 1100000;
    engine().setSetting(":REF3:STAT", "ON");
    engine().traces().setRecordLength(kLength);
    ASSERT_TRUE(sim::saveReferenceTrace(engine(), 3));
    allowForALongRecord();
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    const SampleTable& refs = w().parts().traces().iInstData_Ref;
    const int32_t n = w().settings().Ref[3].lSignal_Datencount;
    ASSERT_EQ(n, kLength);
    const std::optional<sim::TraceBlock> want = sim::traceFor(engine(), "RE3");
    ASSERT_TRUE(want);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(refs.at(3, i), uint8_t(want->samples[i])) << i;
    // Reference 3's row alone, not one as long for each of the ten.
    EXPECT_EQ(refs.width(), int64_t(n) + 3);
    EXPECT_EQ(refs.heldCells(), int64_t(n) + 3);
    EXPECT_EQ(refs.at(5, n - 1), 0);
    EXPECT_TRUE(w().boSignalPainted);
}

// What the window holds of channels 1 and 2 and reference 3.
struct Held {
    SettingsRecord record;
    std::vector<int16_t> a, b;
    int64_t refWidth = 0;
    std::vector<int16_t> ref3;
    bool operator==(const Held&) const = default;
};

Held held(InstrumentWindow& w) {
    const TraceData& d = w.parts().traces();
    Held h{w.settings(), d.iInstData_Signal_A, d.iInstData_Signal_B, d.iInstData_Ref.width(), {}};
    h.ref3.assign(d.iInstData_Ref.row(3), d.iInstData_Ref.row(3) + d.iInstData_Ref.width());
    return h;
}

void expectSame(const Held& was, const Held& now) {
    EXPECT_EQ(now.a, was.a) << "channel 1 changed";
    EXPECT_EQ(now.b, was.b) << "channel 2 changed";
    EXPECT_EQ(now.refWidth, was.refWidth);
    EXPECT_EQ(now.ref3, was.ref3) << "reference 3 changed";
    for (const auto& [field, x, y] : {std::tuple{"A", now.record.lSignal_A_Datencount, was.record.lSignal_A_Datencount},
                                      std::tuple{"B", now.record.lSignal_B_Datencount, was.record.lSignal_B_Datencount},
                                      std::tuple{"Ref3", now.record.Ref[3].lSignal_Datencount,
                                                 was.record.Ref[3].lSignal_Datencount}})
        EXPECT_EQ(x, y) << field;
    EXPECT_DOUBLE_EQ(now.record.dSignal_A_YIncrement, was.record.dSignal_A_YIncrement);
    EXPECT_DOUBLE_EQ(now.record.dSignal_A_XIncrement, was.record.dSignal_A_XIncrement);
    EXPECT_DOUBLE_EQ(now.record.Ref[3].dSignal_XIncrement, was.record.Ref[3].dSignal_XIncrement);
}

TEST_F(LongRecords, ABlockPastTheLimitIsRefusedWithOneBoxAndTheTracesStay) {
    for (const char* k : {":CHAN2:STAT", ":REF3:STAT"}) engine().setSetting(k, "ON");
    engine().traces().setRecordLength(2000);
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    const QByteArray samples = instrumentSamples();
    ASSERT_TRUE(samplesAre(samples));
    const Held before = held(w());
    ASSERT_GT(before.record.Ref[3].lSignal_Datencount, 0);
    const QImage picture = w().plot()->picture().copy();

    // Channel 1's block, then reference 3's, announces one sample more than
    // a trace holds.
    for (const char* source : {"CH1", "RE3"}) {
        SCOPED_TRACE(source);
        ui().clear();
        test::spoilBlocks(engine(), "header=more:" + QByteArray::number(kLongest + 1 - 2000) + ",for=" + source +
                                        ",count=1");
        readScope();
        const auto boxes = ui().messages();
        ASSERT_EQ(boxes.size(), 1) << test::reportedText(ui()).toStdString();
        EXPECT_TRUE(boxes.front().text.contains(QLatin1String("16777217"))) << boxes.front().text.toStdString();
        EXPECT_TRUE(boxes.front().text.contains(QLatin1String("16777216"))) << boxes.front().text.toStdString();
        EXPECT_FALSE(w().boLinkOpen());
        // The window shows what it showed, with the same fields and samples.
        EXPECT_TRUE(w().boSignalPainted);
        EXPECT_TRUE(w().control(QStringLiteral("Image1"))->isHidden());
        EXPECT_EQ(w().plot()->picture(), picture);
        expectSame(before, held(w()));
    }
    // A reference block that breaks off half-way gives back the row it had begun.
    ui().clear();
    test::spoilBlocks(engine(), "cut=300,for=RE3,count=1");
    readScope();
    EXPECT_FALSE(ui().messages().isEmpty());
    expectSame(before, held(w()));

    // What the window saves now is what it showed.
    ui().clear();
    engine().setBlockFaults({});
    saveReadAndLoad();
    EXPECT_TRUE(samplesAre(samples));
    EXPECT_EQ(w().parts().traces().iInstData_Signal_B, before.b);
}

}  // namespace
}  // namespace trevio
