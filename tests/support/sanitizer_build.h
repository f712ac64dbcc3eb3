#pragma once
// Whether this test runs under AddressSanitizer, which reserves far more
// address space than a limit on it leaves and runs unoptimised.

namespace snmpcfg::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace snmpcfg::test
