// sanitized: whether the build runs under AddressSanitizer or
// ThreadSanitizer, whose programs are many times slower, need far more
// address space and measure their own memory, for the tests that time,
// limit or measure a run.
#pragma once

namespace sanitized {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool Build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool Build = true;
#else
inline constexpr bool Build = false;
#endif
#else
inline constexpr bool Build = false;
#endif

}  // namespace sanitized
