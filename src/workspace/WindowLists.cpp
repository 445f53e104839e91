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

}  // namespace

void resetMeasListEntry(MeasListEntry& e) {
    e.sKey = QStringLiteral("");
    e.sNodeText = QStringLiteral("");
    e.boFftDataValid = false;
    clearSlot(e.FftWindowSlot);
    clearSlot(e.ReserveWindowSlot);
    e.bFftWindowFunction = 1;  // Hanning
    e.bFftOption = 0;
}

void resetInstListEntry(InstListEntry& e) {
    e.sKey = QStringLiteral("");
    e.sNodeText = QStringLiteral("");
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
    e.boFftDataValid = false;
    clearSlot(e.FftWindowSlot);
    clearSlot(e.ReserveWindowSlot);
    e.bFftWindowFunction = 1;  // Hanning
    e.bFftOption = 0;
}

void subTreeStructClear() {
    errorTrapVoid(TrapSite{QStringLiteral("subTreeStructClear"), QStringLiteral("Framework"), false,
                           QStringLiteral("Framework")},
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

const QList<InstrumentModel>& instrumentModels() {
    static const QList<InstrumentModel> models = {
        {QStringLiteral("QVArlen_2"), QStringLiteral("frmQVArlen_2"), QStringLiteral("instQVArlen_2"), 640, 26},
        {QStringLiteral("QVBorla"), QStringLiteral("frmQVBorla"), QStringLiteral("instQVBorla"), 0, 11},
        {QStringLiteral("QVBorla_2"), QStringLiteral("frmQVBorla_2"), QStringLiteral("instQVBorla_2"), 600, 98},
        {QStringLiteral("QVCendo_2"), QStringLiteral("frmQVCendo_2"), QStringLiteral("instQVCendo_2"), 620, 24},
        {QStringLiteral("QVDarvo"), QStringLiteral("frmQVDarvo"), QStringLiteral("instQVDarvo"), 100, 10},
        {QStringLiteral("QVDarvo_2"), QStringLiteral("frmQVDarvo_2"), QStringLiteral("instQVDarvo_2"), 300, 96},
        {QStringLiteral("QVElsin_2"), QStringLiteral("frmQVElsin_2"), QStringLiteral("instQVElsin_2"), 630, 25},
        {QStringLiteral("QVFosca"), QStringLiteral("frmQVFosca"), QStringLiteral("instQVFosca"), 500, 97},
    };
    return models;
}

const InstrumentModel* findInstrumentModel(const QString& model) {
    for (const InstrumentModel& m : instrumentModels()) {
        if (m.model == model) return &m;
    }
    return nullptr;
}

const InstrumentModel* modelFromKey(const QString& key) {
    // A longer model name is tested before the shorter one it begins with.
    static const char* const order[] = {"QVBorla_2", "QVBorla",   "QVDarvo_2", "QVDarvo",
                                        "QVFosca",   "QVElsin_2", "QVCendo_2", "QVArlen_2"};
    for (const char* name : order) {
        const InstrumentModel* m = findInstrumentModel(QLatin1String(name));
        if (m && key.contains(m->keySuffix, Qt::CaseSensitive)) return m;
    }
    return nullptr;
}

QString fncModelNodeText(const InstrumentModel& model, int entry) {
    if (model.textNumber == 0) return QString::number(entry) + QStringLiteral(" QVBorla");
    return QString::number(entry) + QLatin1Char(' ') + fncText(model.textNumber);
}

QString fncFixedText(const QString& text, int length) { return text.left(length); }

}  // namespace trevio
