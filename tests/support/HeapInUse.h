// The bytes the program's heap holds now: what the allocator has handed out
// and not taken back (the sanitizer's allocator in a sanitizer build).
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREVIO_HEAP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TREVIO_HEAP_ASAN 1
#endif

#ifdef TREVIO_HEAP_ASAN
// The sanitizer runtime's count (its header comes with clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace trevio::test {

inline std::size_t heapInUse() {
#ifdef TREVIO_HEAP_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace trevio::test
