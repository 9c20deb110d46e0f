/*
 * Fills the locked buffer from vertex 0 with six vertices per glyph; once it holds 100 triangles,
 * Add unlocks, draws and locks again with discard, and Finish unlocks and draws whatever is left.
 */
#include "text/text_batch.h"

namespace vesk::text {

namespace {

// A flush once three vertices per triangle would pass 294: the buffer's 300 vertices are used.
constexpr std::uint32_t FlushVertices = 294;

}  // namespace

TextBatch::TextBatch(gfx::Device& device, gfx::VertexBuffer& buffer)
    : device_(device), buffer_(buffer) {
    Lock();
}

void TextBatch::Lock() {
    void* data = nullptr;
    vertices_ = gfx::Succeeded(buffer_.Lock(0, 0, &data, gfx::LockDiscard))
                    ? static_cast<ScreenVertex*>(data)
                    : nullptr;
    // Each lock starts filling at vertex 0 again.
    triangles_ = 0;
}

void TextBatch::Draw() {
    if (triangles_ == 0)
        return;
    device_.DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, triangles_);
    ++draws_;
    lastDrawTriangles_ = triangles_;
}

void TextBatch::Add(const GlyphQuad& quad) {
    if (vertices_ == nullptr)
        return;
    // Each glyph adds two triangles, so glyph k of a fill lands at vertices 6k to 6k + 5.
    for (std::size_t i = 0; i < quad.size(); ++i)
        vertices_[3 * triangles_ + i] = quad[i];
    triangles_ += 2;
    // The 50th glyph brings triangles_ to 100, and 300 is the first count above 294, so the full
    // buffer is drawn; 98 triangles (294) is not enough.
    if (3 * triangles_ > FlushVertices) {
        buffer_.Unlock();
        Draw();
        Lock();
    }
}

void TextBatch::Finish() {
    if (vertices_ == nullptr)
        return;
    // After this, vertices_ is null, so a second Finish returns at once instead of drawing again.
    buffer_.Unlock();
    vertices_ = nullptr;
    Draw();
    triangles_ = 0;
}

}  // namespace vesk::text
