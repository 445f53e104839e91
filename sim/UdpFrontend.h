// Answers the program's discovery for a SimEngine: a UDP responder on a
// loopback address and the discovery port. It takes "*IDN?;" both sent to
// its own address and sent to the loopback broadcast address 127.255.255.255
// (several responders on 127.0.0.2, 127.0.0.3, ... share that port), and
// answers from its own address with the engine's identification and LF.
// Tests can make it answer with other bytes, several times, or not at all.
#pragma once

#include "StopSignal.h"
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace trevio::sim {

class SimEngine;

class UdpFrontend {
public:
    // address: a 127.x.y.z address; port: the discovery port (0: any free
    // port, for the first of several responders).
    UdpFrontend(SimEngine& engine, QString address, int port);
    ~UdpFrontend();
    UdpFrontend(const UdpFrontend&) = delete;
    UdpFrontend& operator=(const UdpFrontend&) = delete;

    // Binds and starts answering; false with errorString() on failure (an
    // address outside 127.0.0.0/8 is refused).
    bool start();
    void stop();

    QString address() const { return address_; }
    int port() const { return port_; }

    // The datagrams sent for each query, exactly as given (no LF added). An
    // empty list restores the default: the engine's identification and LF.
    void setAnswers(const QList<QByteArray>& datagrams);
    // Queries are taken but not answered.
    void setSilent(bool silent) { silent_ = silent; }
    // Discovery queries received so far.
    int queriesReceived() const { return queries_; }

    QString errorString() const { return error_; }

private:
    void run();
    void answer(const void* to, unsigned toLen);

    SimEngine& engine_;
    QString address_;
    int port_;
    int unicast_ = -1;    // bound to the responder's address, also sends the answers
    int broadcast_ = -1;  // bound to 127.255.255.255 on the same port
    StopSignal stop_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> queries_{0};
    mutable std::mutex mutex_;
    QList<QByteArray> answers_;
    QString error_;
};

}  // namespace trevio::sim
