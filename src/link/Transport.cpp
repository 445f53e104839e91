#include "link/Transport.h"

#include <algorithm>
#include <map>

#include "link/SerialTransport.h"
#include "link/TcpTransport.h"
#include "link/UsbTransport.h"

namespace trevio {

qsizetype ReplyFramer::feed(const char* bytes, qsizetype count) {
    qsizetype i = 0;
    while (i < count && !complete_) {
        const char b = bytes[i++];
        if (afterLf_) {
            afterLf_ = false;
            if (b == '\r') complete_ = true;
        } else if (b == '\n') {
            afterLf_ = true;
        } else {
            text_.append(b);
        }
    }
    return i;
}

void ReplyFramer::reset() {
    text_.clear();
    afterLf_ = false;
    complete_ = false;
}

Transport::~Transport() { *alive_ = false; }

void Transport::noteQueryEnd(QueryEnd end) {
    lastQuery_ = end;
    switch (end) {
        case QueryEnd::Reply: break;
        case QueryEnd::Silent: settlePending_ = true; break;
        case QueryEnd::Incomplete:
        case QueryEnd::Cancelled:
            settlePending_ = true;
            outOfStep_ = true;
            break;
        case QueryEnd::Failed: break;
    }
}

ReadResult Transport::readBlock(qsizetype length, const BlockProgress& progress) {
    using std::chrono::milliseconds;
    if (length < 0) return {};
    ReadResult result{ReadStatus::Ok, {}};
    result.data.reserve(length);
    auto last = std::chrono::steady_clock::now();
    while (result.data.size() < length) {
        const auto elapsed =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - last);
        if (elapsed > timeouts_.byteGap) {
            result.status = ReadStatus::Timeout;
            return result;
        }
        const milliseconds wait = std::min(timeouts_.byteGap - elapsed + milliseconds(1), milliseconds(10));
        const ReadResult part = readSome(std::min<qsizetype>(length - result.data.size(), 65536), wait);
        if (!part.data.isEmpty()) {
            result.data += part.data;
            result.partial = true;
            last = std::chrono::steady_clock::now();
            if (progress) progress(result.data.size(), length);
        }
        if (!part.ok()) {
            result.status = part.status;
            result.driverStatus = part.driverStatus;
            return result;
        }
    }
    return result;
}

bool Transport::discardRestOfBlock(std::chrono::milliseconds limit) {
    if (discardUntilQuiet(std::min(timeouts_.settle, timeouts_.byteGap), std::max(limit, timeouts_.byteGap)))
        return true;
    noteBlockBroken(false);
    return false;
}

void Transport::settleBeforeQuery() {
    if (!settlePending_) return;
    settlePending_ = false;
    // The settle time is short: never longer than the byte gap itself.
    discardUntilQuiet(std::min(timeouts_.settle, timeouts_.byteGap), timeouts_.byteGap);
}

void Transport::resetExchangeState() {
    lastQuery_ = QueryEnd::Reply;
    outOfStep_ = false;
    settlePending_ = false;
}

TransportKind transportKindOf(int bInterfaceMode) {
    if (bInterfaceMode == 0) return TransportKind::Serial;
    if (bInterfaceMode == 1) return TransportKind::Ethernet;
    return TransportKind::Usb;
}

namespace {
std::map<TransportKind, TransportFactory>& factories() {
    static std::map<TransportKind, TransportFactory> table = {
        {TransportKind::Serial,
         [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<SerialTransport>(c); }},
        {TransportKind::Ethernet,
         [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<TcpTransport>(c); }},
        {TransportKind::Usb,
         [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<UsbTransport>(c); }},
    };
    return table;
}
}  // namespace

TransportFactory registerTransport(TransportKind kind, TransportFactory factory) {
    TransportFactory previous = std::move(factories()[kind]);
    factories()[kind] = std::move(factory);
    return previous;
}

std::unique_ptr<Transport> makeTransport(TransportKind kind, Connection& connection) {
    auto it = factories().find(kind);
    if (it == factories().end() || !it->second) return nullptr;
    return it->second(connection);
}

}  // namespace trevio
