// The wake-up of a frontend's serving thread: a non-blocking pipe whose read
// end sits in every poll() of the thread, so that stop() ends a wait at once.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace trevio::sim {

class StopSignal {
public:
    StopSignal() = default;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;
    ~StopSignal() {
        for (int& fd : pipe_) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }

    // Creates the pipe once; false when it cannot be made.
    bool open() { return pipe_[0] >= 0 || pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0; }
    // Wakes every poll() on fd().
    void raise() {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(pipe_[1], &b, 1);
    }
    // Empties the pipe after the thread has ended, ready for the next start.
    void drain() {
        char buffer[16];
        while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
        }
    }
    int fd() const { return pipe_[0]; }

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace trevio::sim
