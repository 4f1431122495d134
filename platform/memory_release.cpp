#include "platform/memory_release.h"

#include <malloc.h>

namespace platform {

void returnFreedMemoryToTheSystem() {
    // Pieces of an upload (256 KiB) stay below the first bound, so they are
    // reused from the heap instead of mapped and unmapped each time.
    mallopt(M_MMAP_THRESHOLD, int(mappedBlockBytes));
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
}

} // namespace platform
