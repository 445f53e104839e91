// Serves a SimEngine as an Ethernet instrument: a TCP server on a loopback
// address (127.0.0.1, 127.0.0.2, ...) that takes the program's commands on
// its command port and writes the engine's replies. Each connection is
// served on a background thread of its own; the engine is shared by all.
#pragma once

#include "StopSignal.h"
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace trevio::sim {

class SimEngine;

class TcpFrontend {
public:
    // Listens on address (a 127.x.y.z address) and port (0: any free port).
    TcpFrontend(SimEngine& engine, QString address, int port = 0);
    ~TcpFrontend();  // stops every thread and closes every socket
    TcpFrontend(const TcpFrontend&) = delete;
    TcpFrontend& operator=(const TcpFrontend&) = delete;

    // Starts listening; false with errorString() on failure (an address
    // outside 127.0.0.0/8 is refused).
    bool start();
    // Stops accepting and serving and waits for the threads. Safe to call
    // more than once.
    void stop();

    QString address() const { return address_; }
    // The port listened on (the chosen one when 0 was given).
    int port() const { return port_; }
    // Connections accepted so far, and those still open.
    int connectionsAccepted() const { return accepted_; }
    int connectionsOpen() const;
    // Closes every open connection (the instrument drops off the network);
    // new ones are still accepted.
    void dropConnections();

    QString errorString() const { return error_; }

private:
    void acceptLoop();
    void serve(int fd);
    bool waitForStop(int ms) const;
    bool writeAll(int fd, const char* data, qsizetype size);

    SimEngine& engine_;
    QString address_;
    int port_;
    int listen_ = -1;
    StopSignal stop_;
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::thread> clients_;
    std::vector<int> openFds_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    QString error_;
};

// True for a dotted IPv4 text inside 127.0.0.0/8.
bool isLoopbackAddress(const QString& address);

}  // namespace trevio::sim
