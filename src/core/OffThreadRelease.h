// Memory given back to the system on a worker thread. Handing a gigabyte of
// pages back to the kernel takes it a few hundred milliseconds, which the
// window's thread would spend frozen (the spectra, records and transform
// table of a closed FFT window): the owners are moved to a pool thread and
// destroyed there, a little later.
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

namespace trevio {

namespace detail {
// Runs release on a pool thread (or by the runner set); in place when none
// can take it.
void runRelease(std::function<void()> release);
}  // namespace detail

// How release jobs run: on the global pool while none is set (nullptr). A
// runner may do a job at once on a thread of its own, before the caller goes
// on: the order in which the pool may run one too. Gives back the runner set
// before.
using ReleaseRunner = void (*)(std::function<void()> release);
ReleaseRunner setReleaseRunner(ReleaseRunner runner);

// Destroys the values, moved from the caller, on a pool thread. They must
// own all they hold and reach nothing the caller keeps (vectors, shared
// owners of tables that are immutable).
template <typename... T>
void releaseOffThread(T&&... values) {
    static_assert((!std::is_lvalue_reference_v<T> && ...), "values are moved in: pass them with std::move");
    // The job is their only owner: the caller keeps no share of them, so
    // that however soon the job runs, they are destroyed by it and never
    // here.
    auto held = std::make_shared<std::tuple<std::decay_t<T>...>>(std::move(values)...);
    detail::runRelease([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace trevio
