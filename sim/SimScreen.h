// The simulated instrument's screen picture (":HCOP:DATA?"): a Windows bitmap
// file of 320 x 240 pixels with a palette of 16 colours (8 bits a pixel),
// drawn from the instrument's state: the model and acquisition state above,
// the graticule of 10 x 8 divisions of 25 pixels, every shown trace (one
// sample count a pixel, as the trace data places it), and the scales of the
// channels and the time base below.
#pragma once

#include <QByteArray>

namespace trevio::sim {

class SimEngine;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// The bitmap file as ":HCOP:DATA?" sends it now.
QByteArray screenPicture(SimEngine& engine);

// The command set (listed in SimCommandSets.cpp).
void installScreenCommands(SimEngine& engine);

}  // namespace trevio::sim
