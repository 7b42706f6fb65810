// Whether the tests run under the sanitizers (scripts/test --sanitize). Their shadow memory, kept
// freed blocks and slower code break the limits on memory and time that some tests set for the
// plain build; such a test checks everything else and then skips with this reason.
#pragma once

namespace quoraltest {

#if defined(QUORAL_SANITIZE) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr const char* kSanitizedLimits =
    "limits on memory and time hold for the plain build only: the sanitizers' shadow memory and "
    "slower code exceed them";

} // namespace quoraltest
