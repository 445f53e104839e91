#include "workspace/WindowLists.h"

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"

namespace trevio {

namespace {

// Assigned empty texts (not null ones): a reset field is written to files as
// blanks, like a field that was set to an empty text.
void clearSlot(WindowSlot& slot) {
    slot.sKey = QStringLiteral("");
    slot.sNodeText = QStringLiteral("");
    slot.lLeft = 0;
    slot.lTop = 0;
    slot.lWidth = 8000;
    slot.lHeight = 7000;
    slot.bWindowState = 0;
}

// The fields that both lists reset (a measurement entry's file path stays
// as it is).
void resetCommon(ListEntryCommon& e) {
    e.sKey = QStringLiteral("");
    e.sNodeText = QStringLiteral("");
    e.boFftDataValid = false;
    e.fileReplaced = false;
    clearSlot(e.FftWindowSlot);
    clearSlot(e.ReserveWindowSlot);
    e.bFftWindowFunction = 1;  // Hanning
    e.bFftOption = 0;
}

}  // namespace

void resetMeasListEntry(MeasListEntry& e) { resetCommon(e); }

void resetInstListEntry(InstListEntry& e) {
    resetCommon(e);
    e.sFilePath = QStringLiteral("");
    e.bInterfaceMode = kInterfaceSerial;
    e.bDataBits = 8;
    e.bParity = 0;
    e.bStopBits = 0;
    e.boXonXoff = false;
    e.boCtsRts = true;
    e.sIPAdress = QStringLiteral("");
    e.sDeviceName = QStringLiteral("");
    e.sSerialNo = QStringLiteral("");
    e.lUSBIndex = 0;
}

void subTreeStructClear() {
    errorTrapVoid(frameworkSite(QStringLiteral("subTreeStructClear")),
                  [] {
                      for (MeasListEntry& e : g().MeasurementList) resetMeasListEntry(e);
                      for (InstListEntry& e : g().InstrumentList) resetInstListEntry(e);
                  });
}

int fncKeyIndex(const QString& key) {
    const QString k = key.trimmed();
    int value = 0;
    for (QChar c : k) {
        if (!c.isDigit() || c.unicode() > '9') break;
        value = value * 10 + (c.unicode() - '0');
        if (value > 100000) break;  // no list has that many entries
    }
    return value;
}

const std::array<ModelId, 8>& newItemModels() {
    static constexpr std::array<ModelId, 8> order = {ModelId::QVArlen_2, ModelId::QVBorla,   ModelId::QVBorla_2,
                                                     ModelId::QVCendo_2, ModelId::QVDarvo,   ModelId::QVDarvo_2,
                                                     ModelId::QVElsin_2, ModelId::QVFosca};
    return order;
}

const ModelDescription* modelFromKey(const QString& key) {
    // A longer model name is tested before the shorter one it begins with.
    static constexpr ModelId order[] = {ModelId::QVBorla_2, ModelId::QVBorla,   ModelId::QVDarvo_2,
                                        ModelId::QVDarvo,   ModelId::QVFosca,   ModelId::QVElsin_2,
                                        ModelId::QVCendo_2, ModelId::QVArlen_2};
    for (ModelId id : order) {
        const ModelDescription& m = model(id);
        if (key.contains(m.keySuffix(), Qt::CaseSensitive)) return &m;
    }
    return nullptr;
}

QString fncModelNodeText(const ModelDescription& model, int entry) {
    if (!model.fixedNodeText.isEmpty()) return QString::number(entry) + model.fixedNodeText;
    return QString::number(entry) + QLatin1Char(' ') + fncText(model.captionText);
}

QString fncFixedText(const QString& text, int length) { return text.left(length); }

}  // namespace trevio
