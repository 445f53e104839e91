// The baseline of the link benchmarks: a bare POSIX socket client of the
// instrument's command port, with nothing of the program in it. It sends a
// line and reads a definite-length block reply ("#", n digits, the count,
// the bytes, LF CR) with a plain recv() loop into one buffer it keeps.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trevio::bench {

class BareTcpClient {
public:
    BareTcpClient() = default;
    ~BareTcpClient() { close(); }
    BareTcpClient(const BareTcpClient&) = delete;
    BareTcpClient& operator=(const BareTcpClient&) = delete;

    bool connect(const char* address, int port) {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (::inet_pton(AF_INET, address, &a.sin_addr) != 1 ||
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
            close();
            return false;
        }
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool send(const std::string& line) {
        std::size_t at = 0;
        while (at < line.size()) {
            const ssize_t n = ::send(fd_, line.data() + at, line.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // One reply line up to LF CR, without them; false after waitMs without it.
    bool readLine(std::string* text, int waitMs = 5000) {
        text->clear();
        char c = 0;
        bool lf = false;
        for (;;) {
            if (!recvSome(&c, 1, waitMs)) return false;
            if (lf && c == '\r') return true;
            if (c == '\n') lf = true;
            else if (!lf) text->push_back(c);
        }
    }
    // The block reply of the request just sent: its bytes (after the
    // header) in block(); false when it did not come whole.
    bool readBlock(int waitMs = 5000) {
        char h = 0;
        if (!recvSome(&h, 1, waitMs) || h != '#') return false;
        if (!recvSome(&h, 1, waitMs) || h < '1' || h > '9') return false;
        char digits[10] = {};
        const int n = h - '0';
        if (!recvAll(digits, n, waitMs)) return false;
        const std::size_t count = std::strtoull(digits, nullptr, 10);
        block_.resize(count + 2);  // the samples, LF CR
        if (!recvAll(block_.data(), block_.size(), waitMs)) return false;
        if (block_[count] != '\n' || block_[count + 1] != '\r') return false;
        block_.resize(count);
        return true;
    }
    const std::vector<char>& block() const { return block_; }

private:
    bool recvSome(char* to, std::size_t n, int waitMs) {
        for (;;) {
            const ssize_t got = ::recv(fd_, to, n, 0);
            if (got > 0) return true;
            if (got == 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0) return false;
        }
    }
    bool recvAll(char* to, std::size_t n, int waitMs) {
        std::size_t at = 0;
        while (at < n) {
            const ssize_t got = ::recv(fd_, to + at, n - at, 0);
            if (got == 0) return false;
            if (got < 0) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, waitMs) <= 0) return false;
                continue;
            }
            at += static_cast<std::size_t>(got);
        }
        return true;
    }

    int fd_ = -1;
    std::vector<char> block_;
};

}  // namespace trevio::bench
