#pragma once
// What an instrument window shows of a measurement (caption, notes, stored
// path, time base and channel 1), to see that a refused load changed nothing.

#include <QPlainTextEdit>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/Global.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"
#include "window/InstrumentWindow.h"
#include "window/WindowParts.h"

namespace trevio::test {

struct WindowShown {
    QString caption, notes, filePath;
    double timebase;
    int32_t countA;
    std::vector<int16_t> samplesA;
    bool operator==(const WindowShown&) const = default;
};

inline WindowShown windowShown(InstrumentWindow& w, int slot) {
    return {w.windowTitle(), w.findChild<QPlainTextEdit*>("TxtBoxNotes")->toPlainText(),
            g().InstrumentList[slot].sFilePath, w.settings().dTimebase_A, w.settings().lSignal_A_Datencount,
            w.parts().traces().iInstData_Signal_A};
}

}  // namespace trevio::test
