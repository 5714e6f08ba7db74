// sanitizers: whether the tests are built with a sanitizer. Their programs
// are many times slower and reserve far more address space than any limit
// a test sets, and their memory is mostly the sanitizer's own.
#pragma once

namespace sanitizers {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool Address = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool Address = true;
#else
inline constexpr bool Address = false;
#endif
#else
inline constexpr bool Address = false;
#endif

#if defined(__SANITIZE_THREAD__)
inline constexpr bool Thread = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool Thread = true;
#else
inline constexpr bool Thread = false;
#endif
#else
inline constexpr bool Thread = false;
#endif

inline constexpr bool Any = Address || Thread;

}  // namespace sanitizers
