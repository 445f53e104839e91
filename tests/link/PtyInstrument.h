// A pseudo-terminal pair standing in for an instrument on a COM port: the
// program opens the slave side through the program folder's link "COMn";
// the test speaks on the master side, either writing exact bytes itself or
// letting a handler answer each line the program sends (a line ends in CR).
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trevio::test {

struct Chunk {
    QByteArray bytes;
    int delayMs = 0;  // wait before writing these bytes
};
using Chunks = std::vector<Chunk>;

class PtyInstrument {
public:
    // Creates the pair and links COM<port> in the program folder to the slave.
    explicit PtyInstrument(int port);
    ~PtyInstrument();
    PtyInstrument(const PtyInstrument&) = delete;
    PtyInstrument& operator=(const PtyInstrument&) = delete;

    // Answers each received line (without its CR); runs on the pump thread.
    using Handler = std::function<Chunks(const QByteArray& line)>;
    void setHandler(Handler handler);

    // Writes bytes to the program now (from the test thread).
    void send(const QByteArray& bytes);
    // Writes chunks on the pump thread, with their delays, without blocking the caller.
    void sendLater(Chunks chunks);

    // Every byte the program wrote, and the lines (without CR) in order.
    QByteArray received() const;
    std::vector<QByteArray> lines() const;
    void clearReceived();
    // Waits until count lines arrived; false on time-out.
    bool waitForLines(std::size_t count, int timeoutMs = 2000) const;
    // Waits until the answers to every line received so far, and every chunk
    // of sendLater, have been written whole (late bytes of a test that gave up
    // waiting for them); false on time-out.
    bool waitForReplies(int timeoutMs = 5000) const;

    QString slavePath() const { return slavePath_; }
    int slaveFd() const { return slaveFd_; }  // held open by the test side

private:
    void pump();
    void writeAll(const QByteArray& bytes);

    int port_;
    int masterFd_ = -1;
    int slaveFd_ = -1;
    QString slavePath_;
    QString linkPath_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    Handler handler_;
    QByteArray received_;
    QByteArray pendingLine_;
    std::vector<QByteArray> lines_;
    std::vector<Chunks> queued_;
    std::size_t linesSeen_ = 0;  // every line received (clearReceived leaves it)
    std::size_t answered_ = 0;   // of them, those whose answer is written
    bool writingQueued_ = false;
    std::thread thread_;
};

}  // namespace trevio::test
