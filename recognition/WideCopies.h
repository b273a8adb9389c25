#pragma once

// STEPLOG_WIDE_COPIES before a function makes the compiler build it twice, for AVX2 and for the
// baseline processor, and pick one at load time. Only for loops whose result cannot depend on
// the vector width: integer arithmetic, or float sums kept in their written order (the library is
// built without contraction, so no multiply-add is fused in either copy).
// The copies are chosen by an ifunc resolver, which runs before a thread sanitizer's runtime is up;
// such builds keep the one baseline copy.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STEPLOG_NO_WIDE_COPIES 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define STEPLOG_NO_WIDE_COPIES 1
#endif
#if defined(__x86_64__) && defined(__gnu_linux__) && !defined(STEPLOG_NO_WIDE_COPIES)
#define STEPLOG_WIDE_COPIES __attribute__((target_clones("avx2", "default")))
#else
#define STEPLOG_WIDE_COPIES
#endif
