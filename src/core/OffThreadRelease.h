// Memory given back to the system off the window's thread, and in small
// steps. Handing a gigabyte of pages back to the kernel takes it a few
// hundred milliseconds, which the window's thread would spend frozen (the
// spectra, records and transform table of a closed FFT window): the owners
// are moved to the release thread and destroyed there, a little later, one
// release after the other. While the kernel takes pages back it holds the
// process's address-space lock, which every allocation of the window's
// thread waits for: a long block gives its pages back first, in slices of a
// few MB, each a short hold of the lock, and is freed empty (at once).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace trevio {

// The most a slice gives back at once: the longest an allocation of the
// window's thread waits for the lock (about a millisecond).
inline constexpr std::size_t kReleaseSlice = std::size_t(4) << 20;

// Gives the whole pages inside [begin, begin + bytes) back to the system in
// slices, one after the other, that end on multiples of kReleaseSlice (at
// most kReleaseSlice each); a block shorter than one slice is left as it is.
// What they held is lost (they read as zeros): for a block about to be freed.
void releasePages(void* begin, std::size_t bytes);

// The same for the long blocks a value owns: a vector's storage (a vector
// of values that own blocks: each of theirs), an optional's value; the
// types that own vectors of their own give them where they are declared
// (a function releasePages of theirs). Other values own no block to give
// (a shared owner's goes with its last owner).
template <typename T, typename A>
void releasePages(std::vector<T, A>& values);
template <typename T>
void releasePages(std::optional<T>& value);
template <typename T>
void releasePages(T&) {}

template <typename T, typename A>
void releasePages(std::vector<T, A>& values) {
    if constexpr (std::is_trivially_destructible_v<T>) {
        releasePages(static_cast<void*>(values.data()), values.capacity() * sizeof(T));
    } else {
        for (T& v : values) releasePages(v);
    }
}

template <typename T>
void releasePages(std::optional<T>& value) {
    if (value) releasePages(*value);
}

// Frees what the value owns here and now, its long blocks' pages given back
// in slices first; the value is left empty.
template <typename T>
void freeInSlices(T& value) {
    releasePages(value);
    value = T();
}

// How one slice goes back to the system: at once (MADV_DONTNEED) while none
// is set (nullptr). Gives back the one set before.
using SliceRelease = void (*)(void* at, std::size_t bytes);
SliceRelease setSliceRelease(SliceRelease release);
// The system's own: the pages of [at, at + bytes) go back now.
void giveSliceBack(void* at, std::size_t bytes);

namespace detail {
// Runs release on the release thread (or by the runner set).
void runRelease(std::function<void()> release);
}  // namespace detail

// How release jobs run: on the release thread, one after the other, while
// none is set (nullptr). A runner may do a job at once on a thread of its
// own, before the caller goes on: the order in which the release thread may
// run one too. Gives back the runner set before.
using ReleaseRunner = void (*)(std::function<void()> release);
ReleaseRunner setReleaseRunner(ReleaseRunner runner);

// Waits until the release thread has run every job handed to it.
void waitForReleases();

// Destroys the values, moved from the caller, on the release thread. They
// must own all they hold and reach nothing the caller keeps (vectors, shared
// owners of tables that are immutable).
template <typename... T>
void releaseOffThread(T&&... values) {
    static_assert((!std::is_lvalue_reference_v<T> && ...), "values are moved in: pass them with std::move");
    // The job is their only owner: the caller keeps no share of them, so
    // that however soon the job runs, they are destroyed by it and never
    // here.
    auto held = std::make_shared<std::tuple<std::decay_t<T>...>>(std::move(values)...);
    detail::runRelease([held = std::move(held)]() mutable {
        std::apply([](auto&... v) { (releasePages(v), ...); }, *held);
        held.reset();
    });
}

}  // namespace trevio
