#pragma once

// ThreadSanitizer checks every memory access and makes a scenario many times slower; the same
// scenario runs under it at a smaller scale, with every thread and hand-over still in it.
namespace tarvok::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool UNDER_THREAD_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool UNDER_THREAD_SANITIZER = true;
#else
inline constexpr bool UNDER_THREAD_SANITIZER = false;
#endif
#else
inline constexpr bool UNDER_THREAD_SANITIZER = false;
#endif

// AddressSanitizer, like ThreadSanitizer, reserves terabytes of address space for its shadow
// memory: neither runs under a limit on the address space.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
inline constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif
#else
inline constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

// `full`, or `reduced` under ThreadSanitizer.
constexpr int at_scale(int full, int reduced) {
    return UNDER_THREAD_SANITIZER ? reduced : full;
}

}  // namespace tarvok::testing
