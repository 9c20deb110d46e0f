// The ring's placement rule (see gl_stream_ring.h).
#include "platform/gfx/gl_stream_ring.h"

#include <algorithm>

namespace vesk::gfx {

GlStreamPlacement PlaceInRing(GlStreamRing& ring, std::size_t bytes, std::size_t align) {
    // Rounds `next` up to a multiple of `align` (not 0): next 100, align 16 gives 112.
    const std::size_t at = (ring.next + align - 1) / align * align;
    // Testing `at <= capacity` first keeps `capacity - at` from wrapping below zero.
    if (ring.capacity != 0 && at <= ring.capacity && bytes <= ring.capacity - at) {
        ring.next = at + bytes;
        ring.largest = std::max(ring.largest, bytes);
        return {at, 0};
    }
    // Largest 40 KiB and bytes 10 KiB want 80 KiB, so the default smallest of 64 KiB doubles once
    // to 128 KiB.
    const std::size_t wanted = 2 * std::max(ring.largest, bytes);
    std::size_t capacity = ring.smallest;
    while (capacity < wanted)
        capacity *= 2;
    ring.capacity = capacity;
    // The fresh storage starts with this placement at offset 0, so the largest placement seen is
    // just these bytes.
    ring.next = bytes;
    ring.largest = bytes;
    return {0, capacity};
}

}  // namespace vesk::gfx
