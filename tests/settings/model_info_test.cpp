// The model values of the readback agree with the connection layer's and
// the simulator's, and firmware numbers compare as numbers of any length.
#include <gtest/gtest.h>

#include "link/LinkProfile.h"
#include "settings/ScopeModel.h"
#include "SettingsFixture.h"
#include "strings/StringTable.h"
#include "window/ModelProfile.h"

namespace trevio::test {
namespace {

TEST(ScopeModelInfo, AgreesWithTheWindowTheLinkAndTheSimulator) {
    for (ScopeModel m : kAllScopeModels) {
        const ScopeModelInfo& info = scopeModelInfo(m);
        SCOPED_TRACE(info.modelTag.toStdString());
        // The lower-case tag must still find its model, so the lookup ignores case.
        EXPECT_EQ(scopeModelFromTag(info.modelTag.toLower()), m);
        EXPECT_EQ(linkProfileFor(info.modelTag).modelIdText, info.modelIdText);
        const sim::ModelProfile& p = sim::modelProfile(simModelOf(m));
        // The readback keeps the minimum firmware as digit text, the simulator and the window as a
        // number. QString::number writes no leading zeros, so the text must have none either.
        EXPECT_EQ(info.minFirmware, QString::number(p.minFirmware));
        EXPECT_EQ(info.hasFftMode, p.hasFftMode);
        const ModelProfile* w = findModelProfile(info.modelTag);
        // Fatal, because the next lines dereference w.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->modelIdText, info.modelIdText);
        EXPECT_EQ(QString::number(w->minFirmware), info.minFirmware);
        EXPECT_EQ(w->caps.fftMode, info.hasFftMode);
        // The simulated model's name occurs in the window's model text.
        EXPECT_TRUE(modelIdText(m).contains(QString::fromLatin1(p.model), Qt::CaseInsensitive));
    }
    EXPECT_FALSE(scopeModelFromTag(QStringLiteral("QVZento")).has_value());
}

TEST(ScopeModelInfo, FirmwareDigitsCompareAsNumbers) {
    // Dropping the punctuation leaves 0510802007, and the leading zero goes too.
    EXPECT_EQ(firmwareDigits(QStringLiteral("05.108-02.007")), QStringLiteral("510802007"));
    // Text without a digit and text of zeros only both give "0", so the result is never empty.
    EXPECT_EQ(firmwareDigits(QStringLiteral("none")), QStringLiteral("0"));
    EXPECT_EQ(firmwareDigits(QStringLiteral("000")), QStringLiteral("0"));
    // Eight digits against nine: the longer number wins, although a plain text comparison would
    // put "9" above "5".
    EXPECT_LT(compareDigitStrings(QStringLiteral("99999999"), QStringLiteral("510802007")), 0);
    // 18446744073709551615 is the largest unsigned 64-bit value, so the left number fits no
    // built-in 64-bit integer.
    EXPECT_GT(compareDigitStrings(QStringLiteral("100000000000000000000"), QStringLiteral("18446744073709551615")), 0);
    EXPECT_EQ(compareDigitStrings(QStringLiteral("510802007"), QStringLiteral("510802007")), 0);
    EXPECT_LT(compareDigitStrings(QStringLiteral("510802006"), QStringLiteral("510802007")), 0);
}

}  // namespace
}  // namespace trevio::test
