/*
 * Draws text and flat quads in screen space. DrawString first checks that the font's atlas, vertex
 * buffer and both state blocks exist. It then saves the caller's states into the font's saved
 * block, applies the text block and binds the text vertex buffer. LayOutString turns the string
 * into glyph quads, which a TextBatch collects, and finally the saved states are put back.
 * DrawQuad scales viewport fractions to pixels and draws one fan straight from memory.
 */
#include "text/draw_string.h"

#include "text/string_layout.h"
#include "text/text_batch.h"

namespace vesk::text {

int DrawString(ScreenFont& font, const ScreenArea& area, platform::Clock& clock, float x, float y,
               float z, float charWidth, float charHeight, float spacing, std::uint32_t colour,
               const char* text, bool leftAligned) {
    // Without an atlas there is nothing to draw with.
    if (font.device == nullptr || font.atlas == nullptr || font.textVertexBuffer == nullptr ||
        font.savedState == 0 || font.textState == 0) {
        return 0;
    }
    gfx::Device& device = *font.device;
    // Seconds of the millisecond clock; it only drives the shimmer.
    const float time = static_cast<float>(clock.Milliseconds() * 0.001);

    // Capturing must come before applying the text block, so the saved block holds the caller's
    // values of exactly the states the text block changes; these are reapplied at the end.
    device.CaptureStateBlock(font.savedState);
    device.ApplyStateBlock(font.textState);
    device.SetVertexShader(ScreenVertexFormat);
    device.SetStreamSource(0, font.textVertexBuffer, sizeof(ScreenVertex));

    TextBatch batch(device, *font.textVertexBuffer);
    const StringPlacement placement{x, y, z, charWidth, charHeight, spacing, colour, leftAligned};
    LayOutString(font, area, placement, text, time,
                 [&](const GlyphQuad& quad) { batch.Add(quad); });
    // Finish runs while the text states are still applied, before the caller's states are
    // restored.
    batch.Finish();

    device.ApplyStateBlock(font.savedState);
    return 0;
}

void DrawQuad(gfx::Device& device, const ScreenArea& area, float x0, float y0, float x1, float y1,
              std::uint32_t colour) {
    // Fractions become pixels; for example, on a 640-wide area x0 = 0.25 gives X0 = 160.
    const float X0 = area.width * x0;
    const float X1 = area.width * x1;
    const float Y0 = area.height * y0;
    const float Y1 = area.height * y1;
    const ScreenVertex fan[4] = {{X0, Y0, 0.0f, 1.0f, colour, 0.0f, 0.0f},
                                 {X1, Y0, 0.0f, 1.0f, colour, 1.0f, 0.0f},
                                 {X1, Y1, 0.0f, 1.0f, colour, 1.0f, 1.0f},
                                 {X0, Y1, 0.0f, 1.0f, colour, 0.0f, 1.0f}};
    device.SetVertexShader(ScreenVertexFormat);
    // The four corners, taken as a fan, make the two triangles of the rectangle.
    device.DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan, 2, fan, sizeof(ScreenVertex));
}

}  // namespace vesk::text
