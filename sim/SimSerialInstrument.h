// One simulated instrument on a serial line, ready for a test: an engine of
// the given model served on a pseudo-terminal, with <folder>/COM<n> linked
// to it so that the program's COM port n reaches it.
#pragma once

#include <QString>

#include <memory>

#include "PtyFrontend.h"
#include "SimEngine.h"

namespace trevio::sim {

class SimSerialInstrument {
public:
    SimSerialInstrument(ModelTag model, const QString& folder, int comPort);
    ~SimSerialInstrument() = default;

    // False (with errorString()) when the terminal or the link could not be made.
    bool isReady() const { return ready_; }
    QString errorString() const { return pty_->errorString(); }

    SimEngine& engine() { return *engine_; }
    PtyFrontend& pty() { return *pty_; }
    QString linkPath() const { return link_; }

    // An instrument that is switched off: nothing answers (bytes still reach
    // the terminal). Switched on again, it serves what arrived meanwhile.
    void switchOff() { pty_->stop(); }
    bool switchOn() { return pty_->start(); }

private:
    std::unique_ptr<SimEngine> engine_;
    std::unique_ptr<PtyFrontend> pty_;  // declared after the engine it serves
    QString link_;
    bool ready_ = false;
};

}  // namespace trevio::sim
