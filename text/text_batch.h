// The text vertex buffer filled glyph by glyph: six vertices per glyph, drawn as a triangle list
// and refilled with a discard lock every 50 glyphs, so a string of any length needs no memory
// of its own.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/device.h"
#include "text/screen_vertex.h"

namespace vesk::text {

using GlyphQuad = std::array<ScreenVertex, 6>;

class TextBatch {
  public:
    // Locks the whole buffer with discard. The buffer must hold at least 300 vertices.
    TextBatch(gfx::Device& device, gfx::VertexBuffer& buffer);
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

    // Appends one glyph; at 100 triangles the buffer is drawn and locked afresh.
    void Add(const GlyphQuad& quad);
    // Unlocks and draws what is left.
    void Finish();

    // The draw calls made and the triangles of the last one (for tests).
    int Draws() const { return draws_; }
    std::uint32_t LastDrawTriangles() const { return lastDrawTriangles_; }

  private:
    void Lock();
    void Draw();

    gfx::Device& device_;
    gfx::VertexBuffer& buffer_;
    ScreenVertex* vertices_ = nullptr;  // null when the lock failed: glyphs are dropped
    std::uint32_t triangles_ = 0;
    int draws_ = 0;
    std::uint32_t lastDrawTriangles_ = 0;
};

}  // namespace vesk::text
