// One full settings readback of a window against the simulator, over
// loopback TCP (the simulator's TCP server on 127.0.0.1) and over a
// pseudo-terminal. The simulator answers on threads of its own in this
// process, so the program's cost is the CPU time of the calling thread
// (CLOCK_THREAD_CPUTIME_ID), reported per exchange (one line sent to the
// instrument) as cpu_us_per_exchange; wall_us_per_exchange includes the
// simulator's work and the trips through the kernel.
//
// The natural baseline, on the same simulator and link: a bare client of a
// few lines of POSIX socket or termios code that sends "*idn?" and reads the
// reply up to its LF CR, as often as the readbacks had exchanges
// (bare_us_per_exchange). Over TCP it has a connection of its own and takes
// its turn after each readback; the terminal takes one user at a time, so
// there it follows the readbacks, once the program has closed its side.
// wall_over_bare is the program's wall time per exchange over the bare
// client's (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>

#include "BenchClock.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "link/Connection.h"
#include "link/InstrumentIdentity.h"
#include "link/SerialPort.h"
#include "model/ModelDescription.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"
#include "QtBenchMain.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "support/ScriptedUi.h"
#include "support/WindowSetup.h"

namespace {

using namespace trevio;
using bench::threadCpuUs;
using bench::Wire;

// The bare client: a socket connected to the simulator's TCP server, or the
// terminal the COM port's link leads to, raw at 115200 baud.
class BareClient {
public:
    explicit BareClient(const bench::SimInstrument& instrument) {
        if (instrument.tcp) {
            fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(instrument.tcp->port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const int one = 1;
            if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
                close();
        } else if (instrument.serial) {
            fd_ = ::open(QFile::encodeName(instrument.serial->linkPath()).constData(), O_RDWR | O_NOCTTY);
            termios t{};
            if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
                ::cfmakeraw(&t);
                ::cfsetspeed(&t, B115200);
                if (::tcsetattr(fd_, TCSANOW, &t) == 0 && ::tcflush(fd_, TCIOFLUSH) == 0) return;
            }
            close();
        }
    }
    ~BareClient() { close(); }
    bool ok() const { return fd_ >= 0; }
    // "*idn?" and its reply up to LF CR; false on a failure or a wait of 2 s.
    bool exchange() {
        static constexpr char query[] = "*idn?\r";
        if (::write(fd_, query, sizeof query - 1) != ssize_t(sizeof query - 1)) return false;
        reply_.clear();
        while (!reply_.endsWith("\n\r")) {
            pollfd p{fd_, POLLIN, 0};
            char buf[256];
            if (::poll(&p, 1, 2000) != 1) return false;
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            reply_.append(buf, qsizetype(n));
        }
        return reply_.count(',') == 4;
    }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    QByteArray reply_;
};

// The window's side and the simulated instrument of one model.
struct Bench {
    Bench(ModelId model, Wire wire) {
        resetGlobal();
        setUiServices(std::make_unique<ScriptedUi>());
        setSerialSettleMs(0);
        instrument = std::make_unique<bench::SimInstrument>(model, wire);
        engine = instrument->engine;
        error = instrument->error;
        conn = std::make_unique<Connection>(test::WindowSetup(model).ownedBy(0x2001).identity(id));
        conn->setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)});
        conn->setPollIntervalMs(5);
        link = std::make_unique<ConnectionLink>(*conn);
        readback = std::make_unique<SettingsReadback>(*link, model, rec, id);
    }
    ~Bench() {
        if (conn) conn->fnc_Communication_close();
        readback.reset();
        link.reset();
        conn.reset();
        instrument.reset();
    }

    std::unique_ptr<bench::SimInstrument> instrument;
    sim::SimEngine* engine = nullptr;  // the instrument, on whichever wire
    QString error;
    SettingsRecord rec;
    InstrumentIdentity id;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<ConnectionLink> link;
    std::unique_ptr<SettingsReadback> readback;
};

void runReadback(benchmark::State& state, ModelId model, Wire wire) {
    Bench b(model, wire);
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    // The first readback opens the link; the measured ones find it open.
    if (!b.readback->fnc_ReadSettings()) {
        state.SkipWithError("readback failed");
        return;
    }
    double cpuUs = 0;
    double wallUs = 0;
    double exchanges = 0;
    double bareUs = 0;
    std::unique_ptr<BareClient> alongside;
    if (wire == Wire::Tcp) {
        alongside = std::make_unique<BareClient>(*b.instrument);
        if (!alongside->ok() || !alongside->exchange()) {
            state.SkipWithError("the bare client reached no instrument");
            return;
        }
    }
    for (auto _ : state) {
        b.engine->clearLog();
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuUs();
        const bool ok = b.readback->fnc_ReadSettings();
        cpuUs += threadCpuUs() - cpu0;
        wallUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall0).count();
        if (!ok) {
            state.SkipWithError("readback failed");
            break;
        }
        const std::size_t lines = b.engine->receivedLineCount();
        exchanges += static_cast<double>(lines);
        if (alongside) {
            state.PauseTiming();
            const auto bare0 = std::chrono::steady_clock::now();
            bool bareOk = true;
            for (std::size_t i = 0; i < lines && bareOk; ++i) bareOk = alongside->exchange();
            bareUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - bare0).count();
            state.ResumeTiming();
            if (!bareOk) {
                state.SkipWithError("the bare client's exchange failed");
                break;
            }
        }
    }
    if (state.error_occurred()) return;
    if (exchanges <= 0) return;
    state.counters["exchanges_per_readback"] = exchanges / static_cast<double>(state.iterations());
    state.counters["cpu_us_per_exchange"] = cpuUs / exchanges;
    state.counters["wall_us_per_exchange"] = wallUs / exchanges;

    if (!alongside) {
        // The bare client on the terminal, once the program's side is closed.
        b.conn->fnc_Communication_close();
        BareClient bare(*b.instrument);
        // A first exchange takes whatever the close left on the line.
        if (!bare.ok() || !(bare.exchange() || bare.exchange())) {
            state.SkipWithError("the bare client reached no instrument");
            return;
        }
        const auto bare0 = std::chrono::steady_clock::now();
        for (int i = 0; i < int(exchanges); ++i)
            if (!bare.exchange()) {
                state.SkipWithError("the bare client's exchange failed");
                return;
            }
        bareUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - bare0).count();
    }
    bareUs /= exchanges;
    state.counters["bare_us_per_exchange"] = bareUs;
    state.counters["wall_over_bare"] = wallUs / exchanges / bareUs;
}

// The first model, and the one with the longest table, over each wire.
void registerBenchmarks() {
    for (ModelId m : {ModelId::QVDarvo, ModelId::QVFosca}) {
        for (Wire w : {Wire::Tcp, Wire::Pty}) {
            const std::string name = std::string(w == Wire::Tcp ? "ReadbackTcp/" : "ReadbackPty/") +
                                     trevio::model(m).tag.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [m, w](benchmark::State& s) { runReadback(s, m, w); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerBenchmarks); }
