// The field catalogue against the readback: every row a write plan sends is
// read back by the model's own readback, by the query and reading rule the
// row names, into the row's record field.
#include <gtest/gtest.h>

#include <algorithm>

#include "settings/ReadbackTables.h"
#include "settings/SettingsFields.h"
#include "settings/WritePlans.h"
#include "support/ModelParams.h"

namespace trevio::test {
namespace {

class FieldCatalogue : public ::testing::TestWithParam<ModelId> {};

TEST_P(FieldCatalogue, EveryPlannedRowIsReadBackByItsQueryIntoItsField) {
    const WritePlan* plan = writePlan(GetParam());
    if (!plan) GTEST_SKIP() << "no write plan yet";
    const ReadbackProfile& readback = readbackProfile(GetParam());
    for (const WriteStep& step : plan->steps) {
        const SettingsField& f = *step.field;
        SCOPED_TRACE(f.key.toStdString());
        // The mode and the channel and pod states come from the readback's
        // own steps (mode query, visibility step), not from its table.
        if (f.readRule == ReadRule::Visibility || f.rule == WriteRule::Mode) continue;
        const auto it = std::find_if(readback.sequence.begin(), readback.sequence.end(),
                                     [&](const ReadbackQuery& q) { return q.query == step.readQuery(); });
        ASSERT_NE(it, readback.sequence.end()) << step.readQuery().toStdString();
        EXPECT_EQ(it->rule, f.readRule);
        // A rule that fills several fields (display format) names none in the readback.
        if (!std::holds_alternative<std::monostate>(it->field)) {
            EXPECT_TRUE(it->field == f.field);
        }
    }
}

TEST(FieldCatalogue, KeysAreUniqueAndEveryRowNamesItsControl) {
    const auto& rows = settingsFields();
    for (const SettingsField& f : rows) {
        SCOPED_TRACE(f.key.toStdString());
        EXPECT_EQ(findSettingsField(f.key), &f);
        EXPECT_FALSE(f.control.isEmpty());
        EXPECT_FALSE(f.header.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, FieldCatalogue, everyModel(), modelName);

}  // namespace
}  // namespace trevio::test
