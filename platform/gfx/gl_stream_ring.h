// Where the GL backend's streamed vertices and indices go in their buffer: one ring each,
// written forward, its storage orphaned (replaced by fresh storage of the ring's size) when the
// next bytes do not fit. Bytes written since the last orphaning are never written again, so an
// upload never touches storage that a draw still in flight reads, and a browser that costs an
// upload by the size of its buffer (Firefox) pays for a frame's worth, not for megabytes.
#pragma once

#include <cstddef>

namespace vesk::gfx {

struct GlStreamRing {
    std::size_t capacity = 0;          // bytes of the storage written into (0: none yet)
    std::size_t next = 0;              // where the next bytes may go
    std::size_t largest = 0;           // the largest placement since the storage was new
    std::size_t smallest = 64u << 10;  // the least storage an orphaning gives
};

struct GlStreamPlacement {
    std::size_t offset = 0;
    // Non-zero: the storage is to be orphaned first, with storage of this many bytes.
    std::size_t orphanBytes = 0;
};

// Places `bytes` at a multiple of `align` after what was placed since the storage was new, or
// at 0 of fresh storage at least twice the largest placement it has seen since the last
// orphaning (so a frame's worth fits with room to spare and the ring also shrinks again).
GlStreamPlacement PlaceInRing(GlStreamRing& ring, std::size_t bytes, std::size_t align);

}  // namespace vesk::gfx
