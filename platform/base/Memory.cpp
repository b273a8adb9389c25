#include "platform/base/Memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace steplog {

void AdviseHugePages(const void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    // A smaller buffer gains little, and its last huge page, partly used, costs memory.
    if (size < 4 * kHugePage) return;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void ReuseLargeBuffers() {
#if defined(__GLIBC__)
    // The largest the library allows (32 MiB on 64-bit systems): above the text and the tape of
    // a profile of 160,000 results.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The heap is grown once by what a large profile's records take, and that stretch is backed
    // by huge pages: its hundreds of thousands of small records then fault in 2 MiB at a time
    // instead of 4 KiB. Only address space is taken until a page is used.
    constexpr size_t kHeapStretch = size_t{256} << 20;
    ::mallopt(M_TOP_PAD, static_cast<int>(kHeapStretch));
    void* first = ::malloc(1 << 20);  // more than the heap has left, so it grows now
    void* end = ::sbrk(0);
    if (first && end != reinterpret_cast<void*>(-1) && end > first)
        AdviseHugePages(first, static_cast<size_t>(static_cast<char*>(end) - static_cast<char*>(first)));
    ::free(first);
    ::mallopt(M_TOP_PAD, 0);
#endif
#endif
}

}  // namespace steplog
