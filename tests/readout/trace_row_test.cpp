// The trace row of every trace: its twelve record fields, a logic channel's
// size token and display height, its samples and display points and the
// token of its field names, each checked against the fields and buffers of
// that trace by their own names. Every trace of the test data carries values
// of its own, so that a row reaching into another trace's field or buffer
// reads a value that is not the trace's. And the logic-pod readout of a real
// window, which finds each logic channel's size token and height through the
// row, giving every channel the height of its own token.
#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "readout/TraceRow.h"
#include "SimEngine.h"
#include "support/PlotTraces.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// The test data: field k of the trace marked n holds n * 100 + k (the
// doubles half a unit more), so no two fields of the record hold the same
// number. A trace's view flag and min/max flag are set only where a check
// asks for them.
enum Field {
    YPos = 1, YIncrement, YOrigin, YReference, YResolution, Count, ZoomCount, XIncrement, XOrigin, XReference, Height,
};

int16_t whole(int n, Field k) { return int16_t(n * 100 + k); }
double half(int n, Field k) { return n * 100 + k + 0.5; }

TraceRecord recordOf(int n, bool shown, bool minMax) {
    TraceRecord t;
    t.boViewSignal = shown;
    t.dSignal_YPos = half(n, YPos);
    t.boSignal_DatenMinMax = minMax;
    t.dSignal_YIncrement = half(n, YIncrement);
    t.dSignal_YOrigin = half(n, YOrigin);
    t.iSignal_YReference = whole(n, YReference);
    t.iSignal_YResolution = whole(n, YResolution);
    t.lSignal_Datencount = whole(n, Count);
    t.lSignal_ZoomDatencount = whole(n, ZoomCount);
    t.dSignal_XIncrement = half(n, XIncrement);
    t.dSignal_XOrigin = half(n, XOrigin);
    t.iSignal_XReference = whole(n, XReference);
    return t;
}

// The samples of trace n: n, 2n, 3n; its display points 100 + n, 100 + 2n.
std::vector<int> rawOf(int n) { return {n, 2 * n, 3 * n}; }
std::vector<int> displayOf(int n) { return {100 + n, 100 + 2 * n}; }

// How a trace's samples are held: 16-bit codes, bytes, a row of a table.
enum class Form { Codes, Bytes, Table };

Form formOf(const TraceSamples& s) {
    if (s.codes) return Form::Codes;
    if (s.levels) return Form::Bytes;
    return Form::Table;
}

// A trace: the token of its field names (lSignal_<token>_Datencount), its
// mark in the test data, how its samples and display points are held, and
// for a logic channel the size token the test data give it.
struct Row {
    TraceKey key;
    const char* token;
    int mark;
    Form raw;
    Form display;
    const char* sizeToken = nullptr;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.token; }

const Row kRows[] = {
    {{TraceId::A}, "A", 1, Form::Codes, Form::Codes},
    {{TraceId::B}, "B", 2, Form::Codes, Form::Codes},
    {{TraceId::ADD1}, "ADD1", 3, Form::Codes, Form::Bytes},
    {{TraceId::C}, "C", 4, Form::Bytes, Form::Bytes, "SMAL"},
    {{TraceId::D}, "D", 5, Form::Bytes, Form::Bytes, "MED"},
    {{TraceId::E}, "E", 6, Form::Bytes, Form::Bytes, "LARG"},
    {{TraceId::F}, "F", 7, Form::Bytes, Form::Bytes, ""},
    {{TraceId::Ref, 1}, "Ref1", 11, Form::Table, Form::Table},
    {{TraceId::Ref, 2}, "Ref2", 12, Form::Table, Form::Table},
    {{TraceId::Ref, 3}, "Ref3", 13, Form::Table, Form::Table},
    {{TraceId::Ref, 4}, "Ref4", 14, Form::Table, Form::Table},
    {{TraceId::Ref, 5}, "Ref5", 15, Form::Table, Form::Table},
    {{TraceId::Ref, 6}, "Ref6", 16, Form::Table, Form::Table},
    {{TraceId::Ref, 7}, "Ref7", 17, Form::Table, Form::Table},
    {{TraceId::Ref, 8}, "Ref8", 18, Form::Table, Form::Table},
    {{TraceId::Ref, 9}, "Ref9", 19, Form::Table, Form::Table},
    {{TraceId::Math, 1}, "Math1", 21, Form::Table, Form::Table},
    {{TraceId::Math, 2}, "Math2", 22, Form::Table, Form::Table},
    {{TraceId::Math, 3}, "Math3", 23, Form::Table, Form::Table},
    {{TraceId::Math, 4}, "Math4", 24, Form::Table, Form::Table},
    {{TraceId::Math, 5}, "Math5", 25, Form::Table, Form::Table},
};

// The record and the store of the test data: every trace of the table with
// its mark's fields and samples, each written by its own name; only the trace
// marked shown has its view flag set, only the one marked minMax its min/max
// flag.
void fill(SettingsRecord& r, TraceData& d, int shown, int minMax) {
    for (const Row& row : kRows)
        test::putTrace(r, d, row.key.id, row.key.number, recordOf(row.mark, row.mark == shown, row.mark == minMax),
                       rawOf(row.mark), displayOf(row.mark));
    // Fields that putTrace leaves as they are or gives every logic channel alike.
    r.iSignal_A_XReference = whole(1, XReference);
    r.iSignal_B_XReference = whole(2, XReference);
    r.iSignal_ADD1_XReference = whole(3, XReference);
    r.iSignal_C_XReference = whole(4, XReference);
    r.iSignal_D_XReference = whole(5, XReference);
    r.iSignal_E_XReference = whole(6, XReference);
    r.iSignal_F_XReference = whole(7, XReference);
    r.sSignal_C_Height = QStringLiteral("SMAL");
    r.sSignal_D_Height = QStringLiteral("MED");
    r.sSignal_E_Height = QStringLiteral("LARG");
    r.sSignal_F_Height = QString();
    r.iSignal_C_Height = whole(4, Height);
    r.iSignal_D_Height = whole(5, Height);
    r.iSignal_E_Height = whole(6, Height);
    r.iSignal_F_Height = whole(7, Height);
}

// What the row reads of samples put: putTrace keeps three zeros after them.
std::vector<int> padded(std::vector<int> v) {
    v.insert(v.end(), 3, 0);
    return v;
}

auto fieldsOf(const TraceRecord& t) {
    return std::make_tuple(t.boViewSignal, t.dSignal_YPos, t.boSignal_DatenMinMax, t.dSignal_YIncrement,
                           t.dSignal_YOrigin, t.iSignal_YReference, t.iSignal_YResolution, t.lSignal_Datencount,
                           t.lSignal_ZoomDatencount, t.dSignal_XIncrement, t.dSignal_XOrigin, t.iSignal_XReference);
}

std::vector<int> valuesOf(const TraceSamples& s) {
    std::vector<int> v;
    for (int64_t i = 0; i < s.size(); ++i) v.push_back(s.get(i));
    return v;
}

class TraceRowOf : public test::TrevioTest, public ::testing::WithParamInterface<Row> {};

TEST_P(TraceRowOf, ReadsTheTracesOwnFieldsSamplesAndToken) {
    const Row& row = GetParam();
    EXPECT_EQ(traceToken(row.key), QString::fromLatin1(row.token));
    // Once with only this trace shown, once with only its samples min/max
    // pairs: each flag is the trace's own.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "min/max");
        SettingsRecord r;
        TraceData d;
        fill(r, d, shown ? row.mark : 0, shown ? 0 : row.mark);
        EXPECT_EQ(fieldsOf(traceRecord(r, row.key)), fieldsOf(recordOf(row.mark, shown, !shown)));

        const TraceRecordRef f = traceFields(r, row.key);
        if (row.sizeToken) {
            ASSERT_TRUE(f.heightToken && f.height);
            EXPECT_EQ(*f.heightToken, QString::fromLatin1(row.sizeToken));
            EXPECT_EQ(*f.height, whole(row.mark, Height));
            EXPECT_EQ(logicHeight(r, row.key), whole(row.mark, Height));
        } else {
            EXPECT_EQ(f.heightToken, nullptr);
            EXPECT_EQ(f.height, nullptr);
            EXPECT_EQ(logicHeight(r, row.key), 0);
        }

        const TraceSamples raw = rawSamples(d, row.key);
        const TraceSamples display = displaySamples(d, row.key);
        EXPECT_EQ(formOf(raw), row.raw);
        EXPECT_EQ(formOf(display), row.display);
        EXPECT_EQ(valuesOf(raw), padded(rawOf(row.mark)));
        EXPECT_EQ(valuesOf(display), padded(displayOf(row.mark)));
    }
}

INSTANTIATE_TEST_SUITE_P(Traces, TraceRowOf, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.token); });

}  // namespace
}  // namespace trevio

namespace trevio::test {
namespace {

class TracePodHeights : public TrevioTest {
protected:
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    std::unique_ptr<SimWindow> sim_;
};

// The pod's samples come 25 sample units a division; each logic channel's
// high level is a quarter, a half or the whole of it by its own size token,
// 6.25 and 12.5 rounding to the even 6 and 12.
TEST_F(TracePodHeights, ReadScopeGivesEachLogicChannelTheHeightOfItsOwnSizeToken) {
    sim_ = std::make_unique<SimWindow>(Interface::Serial, ModelId::QVFosca, 1, folder());
    ASSERT_TRUE(sim_->ready());
    sim::SimEngine& e = sim_->engine();
    e.setSetting(":POD1:STAT", "ON");
    e.setSetting(":LOG1:SIZE", "SMAL");
    e.setSetting(":LOG2:SIZE", "MED");
    e.setSetting(":LOG3:SIZE", "LARG");
    e.setSetting(":LOG4:SIZE", "SMAL");
    sim_->window().control<QPushButton>(QStringLiteral("Command6"))->click();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const SettingsRecord& r = sim_->window().settings();
    EXPECT_EQ(r.sSignal_C_Height, QStringLiteral("SMAL"));
    EXPECT_EQ(r.sSignal_D_Height, QStringLiteral("MED"));
    EXPECT_EQ(r.sSignal_E_Height, QStringLiteral("LARG"));
    EXPECT_EQ(r.sSignal_F_Height, QStringLiteral("SMAL"));
    EXPECT_EQ(r.iSignal_C_YResolution, 25);
    EXPECT_EQ(r.iSignal_F_YResolution, 25);
    EXPECT_EQ(r.iSignal_C_Height, 6);
    EXPECT_EQ(r.iSignal_D_Height, 12);
    EXPECT_EQ(r.iSignal_E_Height, 25);
    EXPECT_EQ(r.iSignal_F_Height, 6);
}

}  // namespace
}  // namespace trevio::test
