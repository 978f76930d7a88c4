#pragma once
// KAVRA_UNDER_ASAN is 1 in an AddressSanitizer build, whose quarantine grows resident memory by design, so
// memory-growth checks skip there.

#if defined(__SANITIZE_ADDRESS__)
#define KAVRA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRA_UNDER_ASAN 1
#endif
#endif
