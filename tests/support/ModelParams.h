// Parameterised tests over the eight models, of the program or of the
// simulator: the values, and each case named by its model's tag in the
// results ("AllModels/Test.Name/QVBorla_2").
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/ModelDescription.h"
#include "SimModels.h"

namespace trevio {

// How a failing case shows its model.
inline void PrintTo(ModelId id, std::ostream* os) { *os << model(id).tag.toStdString(); }

namespace sim {
inline void PrintTo(ModelTag tag, std::ostream* os) { *os << modelProfile(tag).tagName.constData(); }
}  // namespace sim

namespace test {

inline auto everyModel() { return ::testing::ValuesIn(kAllModels); }

// The model's tag as it stands in a case name ("QVDarvo_2").
inline std::string modelTagOf(ModelId id) { return model(id).tag.toStdString(); }

inline std::string modelName(const ::testing::TestParamInfo<ModelId>& info) { return modelTagOf(info.param); }

// The model name a window puts into the names of its files ("run1" saved
// as "run1_QVArlen-2.set").
inline QString fileNameModel(ModelId id) {
    switch (id) {
        case ModelId::QVDarvo: return QStringLiteral("QVDarvo");
        case ModelId::QVFosca: return QStringLiteral("QVFosca");
        case ModelId::QVBorla: return QStringLiteral("QVBorla");
        case ModelId::QVDarvo_2: return QStringLiteral("QVDarvo-2");
        case ModelId::QVBorla_2: return QStringLiteral("QVBorla-2");
        case ModelId::QVArlen_2: return QStringLiteral("QVArlen-2");
        case ModelId::QVCendo_2: return QStringLiteral("QVCendo-2");
        case ModelId::QVElsin_2: return QStringLiteral("QVElsin-2");
    }
    return QString();
}

// The simulator's eight models, in the order of sim::ModelTag.
inline std::vector<sim::ModelTag> everySimModelTag() {
    std::vector<sim::ModelTag> tags;
    for (const sim::ModelProfile& p : sim::allModels()) tags.push_back(p.tag);
    return tags;
}
inline auto everySimModel() { return ::testing::ValuesIn(everySimModelTag()); }

// A simulated model's tag as it stands in a case name ("QVDarvo_2").
inline std::string simModelTagOf(sim::ModelTag tag) { return sim::modelProfile(tag).tagName.toStdString(); }

inline std::string simModelName(const ::testing::TestParamInfo<sim::ModelTag>& info) {
    return simModelTagOf(info.param);
}

}  // namespace test
}  // namespace trevio
