// The replay runs on the audio thread between stretches of mixing: it must never allocate.
// This file replaces the global allocation functions of the music test program to count calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/music/replay_fixture.h"

namespace {
std::atomic<long> allocations{0};

void* CountedAllocate(std::size_t size) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Every ordinary form is replaced, so that whatever allocates is freed by the matching free.
void* operator new(std::size_t size) {
    if (void* p = CountedAllocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace vesk::music {
namespace {

using testing::ModuleWith;
using testing::PatternOf;
using testing::ReplayFixture;

TEST(ReplayAllocation, TicksAllocateNothing) {
    std::vector<testing::PlacedCell> cells;
    const std::uint8_t effects[][2] = {{0x4, 0x46}, {0x7, 0x84}, {0x0, 0x47}, {0xA, 0x21},
                                       {0x3, 0x08}, {0xE, 0x93}, {27, 0x92},  {29, 0x21}};
    for (int row = 0; row < 16; ++row) {
        for (int c = 0; c < 8; ++c) {
            const auto* effect = effects[(row + c) % 8];
            cells.push_back({row, c, {std::uint8_t(25 + row + c), 1, 0xB4, effect[0], effect[1]}});
        }
    }
    ReplayFixture f(ModuleWith(8, 3, {PatternOf(16, 8, cells)}, {0, 0, 0}));
    const long before = allocations.load();
    f.Tick(1000);
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace vesk::music
