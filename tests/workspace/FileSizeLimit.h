// A full disk for the time of a scope: the process may not make any file
// larger than a given size (RLIMIT_FSIZE), and a write past it fails with
// EFBIG instead of raising SIGXFSZ. The limit and the signal's disposition
// are restored when the scope ends, so later tests in the process write as
// usual.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace trevio::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        EXPECT_EQ(sigaction(SIGXFSZ, &ignore, &savedAction_), 0);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved_), 0);
        EXPECT_EQ(sigaction(SIGXFSZ, &savedAction_, nullptr), 0);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

}  // namespace trevio::test
