// The memory number of the memory commands: only the digits 1..9 that the
// up-down control offers, between blanks too, ever make a command. The
// commands themselves are driven through the instrument windows (see the
// window tests).
#include <gtest/gtest.h>

#include <QString>

#include "settings/InstrumentActions.h"

namespace trevio {
namespace {

TEST(MemoryNumberTest, OnlyTheDigitsTheControlOffersAreNumbers) {
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(InstrumentActions::fncMemoryNumber(QString::number(n)), n);
    EXPECT_EQ(InstrumentActions::fncMemoryNumber(QStringLiteral("\t7 ")), 7);
    for (const QString& box : {QString(), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3;*RST"),
                               QStringLiteral("3\r:SYST:SET:AUTO"), QStringLiteral("a"), QStringLiteral("\u0663"),
                               QStringLiteral("-1"), QStringLiteral("+3")}) {
        SCOPED_TRACE(box.toStdString());
        EXPECT_EQ(InstrumentActions::fncMemoryNumber(box), std::nullopt);
    }
}

}  // namespace
}  // namespace trevio
