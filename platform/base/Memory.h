#pragma once
// Large buffers filled once while loading (a decompressed profile, its tape of values).

#include <cstddef>

namespace steplog {

// Asks for the buffer to be backed by huge pages where the system offers them on request
// (Linux with transparent huge pages set to "madvise"), before it is first written: one page
// fault per 2 MiB instead of one per 4 KiB. Only the whole 2 MiB pages inside the buffer are
// advised; buffers under 8 MiB, and systems without it, are left as they are.
void AdviseHugePages(const void* data, size_t size);

// For a short process that reads and writes large documents one after another (the command
// line): large buffers come from the process's heap and stay there once freed, so the next one
// reuses pages already in place instead of mapping fresh ones and faulting each in again. A
// long-running process should not call it: it keeps its peak memory. Nothing where the C
// library offers no such setting.
void ReuseLargeBuffers();

}  // namespace steplog
