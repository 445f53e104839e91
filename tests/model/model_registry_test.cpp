// The model registry: each model's identification text, minimum firmware
// and FFT mode as the windows have them, the simulated instrument of the same
// tag agreeing, and firmware numbers compared as numbers of any length.
#include <gtest/gtest.h>

#include <map>

#include "core/Version.h"
#include "model/Firmware.h"
#include "model/ModelDescription.h"
#include "SimModels.h"
#include "support/ModelParams.h"

namespace trevio::test {
namespace {

// Compares the model registry with three independent sources: the expected values written down
// here, the simulator's profiles and the error log's version text. The parameterised tests run for
// each model that everyModel() gives and find their expectation by the model's tag, while the
// plain tests cover fixed cases of error texts, unknown tags and firmware numbers. A changed
// version or a new model has to be entered in these sources together, or a test here fails.
struct Expected {
    const char* sModelId;
    const char* minFirmware;
    bool fftMode;
};

// As the windows' descriptions give them.
const std::map<QString, Expected>& expected() {
    static const std::map<QString, Expected> table = {
        {"QVDarvo", {"QVDarvo (DEVELOP)#########", "510802007", false}},
        {"QVBorla", {"QVBorla (DEVELOP)#########", "510802007", false}},
        {"QVDarvo_2", {"QVDarvo-2 (DEVELOP)#########", "530302010", true}},
        {"QVBorla_2", {"QVBorla-2 (DEVELOP)#########", "530302010", true}},
        {"QVFosca", {"QVFosca (DEVELOP)#########", "530302010", true}},
        {"QVArlen_2", {"QVArlen-2 (DEVELOP)#########", "550102014", true}},
        {"QVCendo_2", {"QVCendo-2 (DEVELOP)#########", "550102014", true}},
        {"QVElsin_2", {"QVElsin-2 (DEVELOP)#########", "550102014", true}},
    };
    return table;
}

class EveryModel : public ::testing::TestWithParam<ModelId> {};

TEST_P(EveryModel, HasTheWindowsIdentificationFirmwareAndFftMode) {
    const ModelDescription& m = model(GetParam());
    EXPECT_EQ(m.id, GetParam());
    EXPECT_EQ(m.formName, "frm" + m.tag);
    // A model without a row makes at() throw, so a new model cannot pass unchecked.
    const Expected& e = expected().at(m.tag);
    EXPECT_EQ(modelIdText(m.id), QString::fromUtf8(e.sModelId));
    EXPECT_EQ(m.minFirmware, QLatin1String(e.minFirmware));
    EXPECT_EQ(m.caps.fftMode, e.fftMode);
}

TEST_P(EveryModel, IsFoundByItsTagInAnyCase) {
    const ModelDescription& m = model(GetParam());
    // Comparing addresses proves that the search returns the registry's own entry, not an equal
    // copy.
    EXPECT_EQ(findModel(m.tag), &m);
    EXPECT_EQ(findModel(m.tag.toLower()), &m);
    EXPECT_EQ(findModel(QLatin1Char(' ') + m.tag.toUpper() + QLatin1Char(' ')), &m);
}

TEST_P(EveryModel, AgreesWithTheSimulatedInstrumentOfItsTag) {
    const ModelDescription& m = model(GetParam());
    const sim::ModelProfile* p = sim::findModel(m.tag.toLatin1());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tagName, m.tag.toLatin1());
    // The simulator keeps the firmware as a number and the registry as digits, so the number is
    // turned into text for the comparison.
    EXPECT_EQ(m.minFirmware, QString::number(p->minFirmware));
    EXPECT_EQ(m.caps.fftMode, p->hasFftMode);
    EXPECT_EQ(m.caps.analogChannels, p->analogChannels);
    EXPECT_EQ(m.caps.logicChannels, p->logicChannels);
    // The simulated model's name occurs in the window's model text.
    EXPECT_TRUE(modelIdText(m.id).contains(QString::fromLatin1(p->model), Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(AllModels, EveryModel, everyModel(), modelName);

// Every Error.log entry names the four measurement-file windows with their
// version and file format; the error log lies below the registry and keeps
// its own text, which must name the same versions.
TEST(ModelRegistry, TheErrorLogsVersionTextNamesTheWindowsVersions) {
    const QString block = versionBlock();
    for (ModelId id : {ModelId::QVDarvo, ModelId::QVBorla, ModelId::QVDarvo_2, ModelId::QVFosca}) {
        const ModelDescription& m = model(id);
        // One entry reads tag, version and file format between double blanks, as in QVDarvo/dB:
        // V1.04/3. The blanks keep a file format 3 from matching the start of 31.
        EXPECT_TRUE(block.contains(QStringLiteral("  ") + m.tag + QStringLiteral("/dB: ") + m.versionText +
                                   QLatin1Char('/') + QString::number(m.fileVersion) + QStringLiteral("  ")))
            << m.tag.toStdString() << " in " << block.toStdString();
    }
    // The whole text is compared as well, which fixes the order of the entries and the Trevio and
    // FFT versions that the loop does not reach.
    EXPECT_EQ(block, QStringLiteral("  Trevio: V1.08  QVDarvo/dB: V1.04/3  QVBorla/dB: V1.04/3  QVDarvo_2/dB: V1.05/4"
                                    "  QVFosca/dB: V1.05/4  FFT: V1.00"));
}

// The window that an error text of the plot and its cursors names.
TEST(ModelRegistry, PlotAndCursorErrorTextsNameTheirWindows) {
    struct Case {
        ModelId model;
        const char* procedure;
        const char* text;
    };
    // QVBorla names frmQVGaldo for the plot and the mouse but its own form for the cursor
    // procedures, so the form name cannot be built from the tag alone.
    const Case cases[] = {
        {ModelId::QVBorla, "subPaintGrafik", "Error in procedure subPaintGrafik of Formular frmQVGaldo"},
        {ModelId::QVBorla, "Picture2_MouseMove", "Error in procedure Picture2_MouseMove of Formular frmQVGaldo"},
        {ModelId::QVBorla, "subPaintCursor", "Error in procedure subPaintCursor of Formular frmQVBorla"},
        {ModelId::QVBorla, "subPaintCursText", "Error in procedure subPaintCursText of Formular frmQVBorla"},
        {ModelId::QVFosca, "subPaintGrafik", "Error in procedure subPaintGrafik of Formular frmQVFosca"},
        {ModelId::QVFosca, "subPaintCursor", "Error in procedure subPaintCursor of Formular frmQVFosca"},
        {ModelId::QVDarvo, "subPaintCursText", "Error in procedure subPaintCursText of Formular frmQVDarvo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model(c.model).errorText(QString::fromLatin1(c.procedure)), QString::fromLatin1(c.text));
}

TEST(ModelRegistry, AnUnknownTagHasNoModel) {
    EXPECT_EQ(findModel(QStringLiteral("QVZento")), nullptr);
    // An empty tag gets null as an unknown one does, so callers have to check the result before
    // using it.
    EXPECT_EQ(findModel(QString()), nullptr);
}

TEST(ModelRegistry, FirmwareDigitsCompareAsNumbers) {
    // Only the digits are kept and leading zeros fall away: 05.108-02.007 gives 0510802007 and
    // then 510802007. Text with no digits, or with zeros only, gives 0 rather than an empty
    // string.
    EXPECT_EQ(firmwareDigits(QStringLiteral("05.108-02.007")), QStringLiteral("510802007"));
    EXPECT_EQ(firmwareDigits(QStringLiteral("none")), QStringLiteral("0"));
    EXPECT_EQ(firmwareDigits(QStringLiteral("000")), QStringLiteral("0"));
    // A plain text comparison would put 99999999 last because 9 sorts after 5; eight digits
    // against nine make it the smaller number.
    EXPECT_LT(compareDigitStrings(QStringLiteral("99999999"), QStringLiteral("510802007")), 0);
    // The right side is the largest unsigned 64-bit value and the left has one digit more, so the
    // comparison cannot go through an integer type.
    EXPECT_GT(compareDigitStrings(QStringLiteral("100000000000000000000"), QStringLiteral("18446744073709551615")), 0);
    EXPECT_EQ(compareDigitStrings(QStringLiteral("510802007"), QStringLiteral("510802007")), 0);
    EXPECT_LT(compareDigitStrings(QStringLiteral("510802006"), QStringLiteral("510802007")), 0);
}

}  // namespace
}  // namespace trevio::test
