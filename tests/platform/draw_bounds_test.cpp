// The device front's bounds checks of draw calls: counts large enough to wrap 32-bit
// arithmetic must be refused, never read past a buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/platform/device_fixture.h"

namespace vesk {
namespace {

using gfx::PrimitiveType;
using gfx::Result;

TEST(DrawBounds, ExtremePrimitiveCountsAreRefused) {
    struct Case {
        PrimitiveType type;
        std::uint32_t start;
        std::uint32_t primitives;
        Result expected;
    };
    // A 4-triangle buffer. 0x55555556 lists need 0x1'0000'0002 vertices: 2 once wrapped.
    const Case cases[] = {
        {PrimitiveType::TriangleList, 0, 4, Result::Ok},
        {PrimitiveType::TriangleList, 0, 5, Result::InvalidCall},
        {PrimitiveType::TriangleList, 0, 0x55555556u, Result::InvalidCall},
        {PrimitiveType::TriangleList, 0, 0xFFFFFFFFu, Result::InvalidCall},
        {PrimitiveType::TriangleList, 0xFFFFFFFFu, 1, Result::InvalidCall},
        {PrimitiveType::TriangleFan, 0, 10, Result::Ok},
        {PrimitiveType::TriangleFan, 0, 0xFFFFFFFEu, Result::InvalidCall},
        {PrimitiveType::TriangleFan, 0, 0xFFFFFFFFu, Result::InvalidCall},
        {PrimitiveType::TriangleFan, 0xFFFFFFF0u, 11, Result::InvalidCall},
    };
    // 12 vertices and 12 indices: four listed triangles or a fan of ten (n + 2 vertices) fit
    // exactly; fans of 0xFFFFFFFE and 0xFFFFFFFF need 0 and 1 vertices once n + 2 wraps, and start
    // 0xFFFFFFFF + 3 wraps to 2.
    test::TestDevice d;
    gfx::VertexBuffer* buffer = nullptr;
    ASSERT_EQ(
        d->CreateVertexBuffer(12 * 28, 0, gfx::VertexFormatScreen, gfx::Pool::Managed, &buffer),
        Result::Ok);
    gfx::IndexBuffer* indices = nullptr;
    ASSERT_EQ(d->CreateIndexBuffer(12 * 2, 0, gfx::Pool::Managed, &indices), Result::Ok);
    d->SetVertexShader(gfx::VertexFormatScreen);
    d->SetStreamSource(0, buffer, 28);
    d->SetIndices(indices, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(d->DrawPrimitive(c.type, c.start, c.primitives), c.expected)
            << c.start << " + " << c.primitives;
        // The same start and count read as an index range over the 12 indices, so it must be
        // refused exactly where the plain draw is.
        EXPECT_EQ(d->DrawIndexedPrimitive(c.type, 0, 12, c.start, c.primitives), c.expected)
            << "indexed " << c.start << " + " << c.primitives;
    }
    // Only three vertices lie behind the pointer: counts that wrap must be refused before anything
    // is read.
    std::vector<test::ScreenVertex> user(3);
    EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleList, 0x55555556u, user.data(), 28),
              Result::InvalidCall);
    EXPECT_EQ(d->DrawPrimitiveUP(PrimitiveType::TriangleFan, 0xFFFFFFFFu, user.data(), 28),
              Result::InvalidCall);
    indices->Release();
    buffer->Release();
}

}  // namespace
}  // namespace vesk
