// Serves a SimEngine on a pseudo-terminal: the program opens the slave side
// as if it were a serial port, the simulator answers on the master side from
// a background thread.
#pragma once

#include "StopSignal.h"
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace trevio::sim {

class SimEngine;

class PtyFrontend {
public:
    explicit PtyFrontend(SimEngine& engine);
    ~PtyFrontend();  // stops the thread, removes the link, closes both sides
    PtyFrontend(const PtyFrontend&) = delete;
    PtyFrontend& operator=(const PtyFrontend&) = delete;

    // Opens the pair (both sides raw) and starts serving; false with
    // errorString() on failure.
    bool start();
    // Stops serving and waits for the thread; the pty stays open until
    // destruction (unless the instrument went away: a reply chunk that cuts
    // the link closes both sides at once). Safe to call more than once.
    void stop();
    bool isRunning() const { return thread_.joinable(); }

    // The slave device ("/dev/pts/N") to open as the serial port.
    QString slavePath() const { return slavePath_; }

    // Makes linkPath a symbolic link to the slave device (for example
    // <program folder>/COM3, which the program's serial layer follows). An
    // existing symbolic link there is replaced when its terminal is gone; one
    // that leads to a terminal in use (another simulator's) and any other
    // file are left alone and the call fails. A frontend keeps one link: a
    // new one replaces the earlier one, which is removed, as the last one is
    // on destruction, each only while it still leads to this terminal.
    bool createLink(const QString& linkPath);

    QString errorString() const { return error_; }

    // When the last reply byte was handed to the terminal (the program's
    // side has it from then on); the clock's zero before the first.
    std::chrono::steady_clock::time_point lastByteWritten() const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastWrite_.load()));
    }
    // True while the instrument has bytes of its replies still to hand to
    // the terminal (a terminal whose input queue is full holds them back
    // until the program reads).
    bool replying() const { return replying_.load(); }
    // True while the instrument holds its next reply chunk back for the
    // chunk's delay (a pause inside a reply, a late reply): everything before
    // it has been handed to the terminal.
    bool pausing() const { return pausing_.load(); }

private:
    void run();
    bool writeAll(const char* data, qsizetype size);
    // Waits up to ms for the stop request; true when stop was requested.
    bool waitForStop(int ms);
    void removeLink();

    SimEngine& engine_;
    int master_ = -1;
    int slave_ = -1;  // held open so that the master never sees a hang-up between clients
    StopSignal stop_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::chrono::steady_clock::rep> lastWrite_{0};
    std::atomic<bool> replying_{false};
    std::atomic<bool> pausing_{false};
    QString slavePath_;
    QString linkPath_;
    QString error_;
};

}  // namespace trevio::sim
