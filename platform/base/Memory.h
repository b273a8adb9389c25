#pragma once
// Large buffers filled once while loading (a decompressed profile, its tape of values).

#include <cstddef>

namespace steplog {

// Asks for the buffer to be backed by huge pages where the system offers them on request
// (Linux with transparent huge pages set to "madvise"), before it is first written: one page
// fault per 2 MiB instead of one per 4 KiB. Only the whole 2 MiB pages inside the buffer are
// advised; buffers under 8 MiB, and systems without it, are left as they are.
void AdviseHugePages(const void* data, size_t size);

}  // namespace steplog
