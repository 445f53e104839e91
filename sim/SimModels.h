// The eight simulated instrument models: what each one says about itself
// in its identification reply and what the program demands of it.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace trevio::sim {

enum class ModelTag { QVDarvo, QVDarvo_2, QVBorla, QVBorla_2, QVFosca, QVArlen_2, QVCendo_2, QVElsin_2 };

struct ModelProfile {
    ModelTag tag;
    QByteArray tagName;       // "QVDarvo_2": the program's model tag
    QByteArray manufacturer;  // identification field 1
    QByteArray model;         // identification field 2: "QVDarvo-2"
    QByteArray serial;        // identification field 3
    QByteArray hardware;      // identification field 4
    QByteArray firmware;      // identification field 5
    std::uint32_t minFirmware;  // lowest firmware number the program's window accepts
    bool hasFftMode;
    int analogChannels;
    int logicChannels;  // 0, 2 or 4
};

// All eight profiles, in the order of ModelTag.
const std::vector<ModelProfile>& allModels();
const ModelProfile& modelProfile(ModelTag tag);

// Looks a model up by its tag ("QVDarvo_2") or its model text ("QVDarvo-2"),
// without regard to case; nullptr when there is none of that name.
const ModelProfile* findModel(const QByteArray& name);

// The number made of the digits of a firmware text, in their order (0 when
// there are none): the number the program compares with its minimum.
std::uint64_t firmwareNumber(const QByteArray& firmware);

// A firmware text in the instrument's usual layout "05.108-02.007" whose
// digits give the number n.
QByteArray firmwareText(std::uint64_t n);

}  // namespace trevio::sim
