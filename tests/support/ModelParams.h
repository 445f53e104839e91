// Parameterised tests over the eight models: the values, and each case named
// by its model's tag in the results ("AllModels/Test.Name/QVBorla_2").
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/ModelDescription.h"

namespace trevio {

// How a failing case shows its model.
inline void PrintTo(ModelId id, std::ostream* os) { *os << model(id).tag.toStdString(); }

namespace test {

inline auto everyModel() { return ::testing::ValuesIn(kAllModels); }

inline std::string modelName(const ::testing::TestParamInfo<ModelId>& info) {
    return model(info.param).tag.toStdString();
}

}  // namespace test
}  // namespace trevio
