/*
 * Keeps one process-wide host pointer, null until set; setting another replaces it without
 * deleting the old.
 */
#include "core/WindowHost.h"

namespace trevio {

namespace {

WindowHost*& hostStore() {
    static WindowHost* host = nullptr;
    return host;
}

}  // namespace

void setWindowHost(WindowHost* host) { hostStore() = host; }
WindowHost* windowHost() { return hostStore(); }

}  // namespace trevio
