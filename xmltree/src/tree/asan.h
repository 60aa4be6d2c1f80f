// SVGFILL_ASAN is defined in a build with AddressSanitizer, which then must be told about memory
// that the project maps or hands out itself.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SVGFILL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(SVGFILL_ASAN)
#define SVGFILL_ASAN 1
#endif
