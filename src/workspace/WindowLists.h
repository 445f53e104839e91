// The two window lists of the workspace (InstrumentList, MeasurementList):
// their reset, the key forms of their tree nodes, the order of the models'
// New items and the node texts of the models' windows.
#pragma once

#include <QString>
#include <array>

#include "fft/frmFFTchart.h"
#include "model/ModelDescription.h"

namespace trevio {

// Resets both window lists: MeasurementList entries 0..20 first, then
// InstrumentList entries 0..20. Touches neither the tree nor any window.
void subTreeStructClear();

// The reset of one entry's stored fields, as subTreeStructClear gives it
// (interface settings of an instrument entry back to their defaults; the
// geometry, the COM port, the baud rate and the window reference stay).
struct MeasListEntry;
struct InstListEntry;
void resetMeasListEntry(MeasListEntry& e);
void resetInstListEntry(InstListEntry& e);

// Entry number read from a tree key: the value of its leading digits, 0 when
// the key does not begin with a digit.
int fncKeyIndex(const QString& key);

// Tree keys of the two roots.
inline const QString kInstrumentRootKey = QStringLiteral("Intrument_List");
inline const QString kMeasurementRootKey = QStringLiteral("Stored_Measurements");

// Pictures of the tree's image list.
enum TreePicture : int { kPicInstrumentRoot = 1, kPicMeasurementRoot = 2, kPicWindow = 3, kPicFft = 4 };

// Model name under which the FFT window is registered.
inline const QString kFftWindowModel = kFftChartName;

// The eight models in the order of the New items of the context menu.
const std::array<ModelId, 8>& newItemModels();
// The model of a project record chosen from its key: the first model whose
// key suffix the key contains, the longer "_2" names tested before the
// shorter ones; nullptr when none matches.
const ModelDescription* modelFromKey(const QString& key);

// Node text of a New command: entry number, a blank and the model's text in
// the current language ("4 QVBorla" for the QVBorla model in both languages).
QString fncModelNodeText(const ModelDescription& model, int entry);

// Fixed-length text fields: a longer value is cut.
QString fncFixedText(const QString& text, int length);

}  // namespace trevio
