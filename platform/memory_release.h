#pragma once

namespace platform {

// Blocks of at least this size get a mapping of their own, given back to the
// system when they are freed.
inline constexpr long mappedBlockBytes = 1024 * 1024;

// Makes memory that the process frees go back to the system instead of
// staying with it. By default glibc raises the size from which a block gets a
// mapping of its own to the largest such block freed so far (up to 32 MiB),
// and lets every thread's heap keep twice that much free: after one request
// body of tens of MiB read whole, the receiver would keep that much for good
// in each heap that served it. Fixed sizes keep large blocks in mappings of
// their own, unmapped when freed, and heaps give back what is free at their
// end beyond a few MiB. Call once, first thing in main.
void returnFreedMemoryToTheSystem();

} // namespace platform
