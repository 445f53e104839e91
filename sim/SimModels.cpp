#include "SimModels.h"

namespace trevio::sim {

const std::vector<ModelProfile>& allModels() {
    // Firmware a little above each family's minimum, so that the "old
    // firmware" fault can report one below it.
    static const std::vector<ModelProfile> models = {
        {ModelTag::QVDarvo, "QVDarvo", "VORLAN", "QVDarvo", "041100001", "A2", "05.108-02.012", 510802007u, false, 2, 2},
        {ModelTag::QVDarvo_2, "QVDarvo_2", "VORLAN", "QVDarvo-2", "041200002", "B1", "05.303-02.015", 530302010u, true, 2, 2},
        {ModelTag::QVBorla, "QVBorla", "VORLAN", "QVBorla", "041300003", "A2", "05.108-02.012", 510802007u, false, 2, 0},
        {ModelTag::QVBorla_2, "QVBorla_2", "VORLAN", "QVBorla-2", "041400004", "B1", "05.303-02.015", 530302010u, true, 2, 0},
        {ModelTag::QVFosca, "QVFosca", "VORLAN", "QVFosca", "041500005", "C1", "05.303-02.015", 530302010u, true, 2, 4},
        {ModelTag::QVArlen_2, "QVArlen_2", "VORLAN", "QVArlen-2", "041600006", "D1", "05.501-02.020", 550102014u, true, 2, 0},
        {ModelTag::QVCendo_2, "QVCendo_2", "VORLAN", "QVCendo-2", "041700007", "D1", "05.501-02.020", 550102014u, true, 2, 0},
        {ModelTag::QVElsin_2, "QVElsin_2", "VORLAN", "QVElsin-2", "041800008", "D1", "05.501-02.020", 550102014u, true, 2, 0},
    };
    return models;
}

const ModelProfile& modelProfile(ModelTag tag) {
    return allModels().at(static_cast<std::size_t>(tag));
}

const ModelProfile* findModel(const QByteArray& name) {
    const QByteArray wanted = name.trimmed().toUpper();
    for (const auto& m : allModels()) {
        if (m.tagName.toUpper() == wanted || m.model.toUpper() == wanted) {
            return &m;
        }
    }
    return nullptr;
}

std::uint64_t firmwareNumber(const QByteArray& firmware) {
    std::uint64_t n = 0;
    for (char c : firmware) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return n;
}

QByteArray firmwareText(std::uint64_t n) {
    QByteArray digits = QByteArray::number(static_cast<qulonglong>(n)).rightJustified(10, '0');
    // 0510802007 -> 05.108-02.007; longer numbers keep their extra leading digits.
    const qsizetype extra = digits.size() - 10;
    return digits.left(2 + extra) + '.' + digits.mid(2 + extra, 3) + '-' + digits.mid(5 + extra, 2) + '.' +
           digits.mid(7 + extra, 3);
}

}  // namespace trevio::sim
