// Cells are laid out left to right in rows from code 32 on: each glyph drawn one pixel right of
// its cell's left edge, cells three pixels further apart than their widths, a new row when the
// next cell (and its pixel) would not fit. Rows are not checked against the bottom: a glyph
// below it is clipped away and gets texture coordinates above 1.
#include "text/glyph_atlas.h"

#include <cstring>

#include "platform/glyph_rasteriser.h"

namespace vesk::text {

namespace {

// The colour is always white; the alpha is the upper four bits of the coverage.
std::uint16_t Texel(std::uint32_t pixel) {
    // Only bits 4 to 7 of the pixel are read. For example, coverage 0xB0 gives alpha 0xB and texel
    // 0xBFFF.
    return static_cast<std::uint16_t>(((pixel >> 4) & 0xF) << 12 | 0x0FFF);
}

void LayOutGlyphs(ScreenFont& font, platform::GlyphRasteriser& rasteriser,
                  platform::GlyphCanvas& canvas) {
    const float width = static_cast<float>(font.atlasWidth);
    const float height = static_cast<float>(font.atlasHeight);
    int x = 0;
    int y = 0;
    // Codes 32 to 126 are laid out; the slot for 127 is zeroed after the loop.
    for (int c = FirstGlyph; c <= 126; ++c) {
        const platform::GlyphExtent extent = rasteriser.Measure(static_cast<unsigned char>(c));
        // A new row starts when this glyph plus its one-pixel offset would pass the right edge.
        // The row advances by this glyph's height, not by the tallest glyph in the row.
        if (x + extent.width + 1 > static_cast<int>(font.atlasWidth)) {
            x = 0;
            y += extent.height + 1;
        }
        rasteriser.Draw(canvas, x + 1, y, static_cast<unsigned char>(c));
        // The cell is stored as fractions of the atlas. For example, x = 13 and width 10 on a 256
        // atlas give left 13/256 and right 23/256.
        font.glyphs[c - FirstGlyph] = {static_cast<float>(x) / width,
                                       static_cast<float>(y) / height,
                                       static_cast<float>(x + extent.width) / width,
                                       static_cast<float>(y + extent.height) / height};
        // Cells are spaced three texels past the glyph width, so a 10-wide glyph at x = 0 puts the
        // next one at x = 13.
        x += extent.width + 3;
    }
    font.glyphs[127 - FirstGlyph] = {};
}

gfx::Result UploadAtlas(ScreenFont& font, const platform::GlyphCanvas& canvas) {
    gfx::LockedRect locked{};
    const gfx::Result result = font.atlas->LockRect(0, &locked);
    if (!gfx::Succeeded(result))
        return result;
    for (std::uint32_t row = 0; row < font.atlasHeight; ++row) {
        // Each row starts pitch bytes after the previous one; the pitch can exceed width × 2, so
        // rows are not packed end to end.
        auto* texels =
            reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(locked.bits) +
                                             static_cast<std::ptrdiff_t>(row) * locked.pitch);
        for (std::uint32_t column = 0; column < font.atlasWidth; ++column) {
            texels[column] = Texel(canvas.At(static_cast<int>(column), static_cast<int>(row)));
        }
    }
    font.atlas->UnlockRect(0);
    return gfx::Result::Ok;
}

// Additive text: each glyph adds its vertex colour weighted by coverage × vertex alpha.
gfx::Result RecordTextState(gfx::Device& device, gfx::Texture* atlas,
                            gfx::StateBlockHandle* block) {
    using gfx::RenderState;
    using gfx::StageState;
    // value turns the enum values into the 32-bit numbers the device calls take.
    auto value = [](auto e) { return static_cast<std::uint32_t>(e); };
    // The calls between BeginStateBlock and EndStateBlock are recorded into the block handed back
    // through `block`. SourceAlpha with One makes the blend additive.
    device.BeginStateBlock();
    device.SetTexture(0, atlas);
    device.SetRenderState(RenderState::AlphaBlendEnable, 1);
    device.SetRenderState(RenderState::SrcBlend, value(gfx::Blend::SourceAlpha));
    device.SetRenderState(RenderState::DestBlend, value(gfx::Blend::One));
    device.SetRenderState(RenderState::CullMode, value(gfx::CullMode::None));
    device.SetRenderState(RenderState::ZEnable, 0);
    device.SetRenderState(RenderState::FogEnable, 0);
    device.SetTextureStageState(0, StageState::ColourOp, value(gfx::TextureOp::Modulate));
    device.SetTextureStageState(0, StageState::ColourArg1, value(gfx::TextureArg::Texture));
    device.SetTextureStageState(0, StageState::ColourArg2, value(gfx::TextureArg::Diffuse));
    device.SetTextureStageState(0, StageState::AlphaOp, value(gfx::TextureOp::Modulate));
    device.SetTextureStageState(0, StageState::AlphaArg1, value(gfx::TextureArg::Texture));
    device.SetTextureStageState(0, StageState::AlphaArg2, value(gfx::TextureArg::Diffuse));
    return device.EndStateBlock(block);
}

}  // namespace

std::uint32_t AtlasSizeForPoints(std::uint32_t points) {
    // For example, 48 points give 1024, 24 give 512 and 16 give 256.
    if (points > 40)
        return 1024;
    if (points > 20)
        return 512;
    return 256;
}

int MulDiv(int a, int b, int c) {
    // A zero divisor yields -1. Otherwise half the divisor is added to the magnitude before
    // dividing. For example, 16 × 96 / 72 gives (1536 + 36) / 72 = 21, and -5 × 1 / 2 gives -3.
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

gfx::Result BuildGlyphAtlas(ScreenFont& font, gfx::Device& device) {
    // The device is recorded first, so ReleaseGlyphAtlas can delete state blocks even after a
    // build that failed partway.
    font.device = &device;
    font.atlasScale = 1.0f;
    std::uint32_t size = AtlasSizeForPoints(font.pointSize);
    gfx::Capabilities caps{};
    device.GetDeviceCaps(&caps);
    // If the device cannot take the size, the atlas shrinks and the dots per inch below scale with
    // it. For example, 1024 wanted with a maximum of 512 gives atlasScale 0.5.
    if (size > caps.maxTextureWidth) {
        font.atlasScale = static_cast<float>(caps.maxTextureWidth) / static_cast<float>(size);
        size = caps.maxTextureWidth;
    }
    font.atlasWidth = font.atlasHeight = size;

    gfx::Result result = device.CreateTexture(size, size, 1, 0, gfx::Format::A4R4G4B4,
                                              gfx::Pool::Managed, &font.atlas);
    if (!gfx::Succeeded(result))
        return result;

    const int dotsPerInch =
        static_cast<int>(static_cast<float>(platform::ScreenDotsPerInch) * font.atlasScale);
    // The pixel height is points × scaled dots per inch / 72, rounded to the nearest.
    const int pixelHeight = MulDiv(static_cast<int>(font.pointSize), dotsPerInch, 72);
    const bool bold = (font.styleBits & StyleBold) != 0;
    const bool italic = (font.styleBits & StyleItalic) != 0;
    // An empty faceFile means the face is looked up by its name; otherwise it is read from the
    // bytes in memory.
    auto rasteriser =
        font.faceFile.empty()
            ? platform::GlyphRasteriser::Create(font.faceName, pixelHeight, bold, italic)
            : platform::GlyphRasteriser::CreateFromMemory(font.faceFile, pixelHeight, bold, italic);
    if (!rasteriser)
        return gfx::Result::Fail;

    platform::GlyphCanvas canvas(static_cast<int>(size), static_cast<int>(size));
    LayOutGlyphs(font, *rasteriser, canvas);
    result = UploadAtlas(font, canvas);
    if (!gfx::Succeeded(result))
        return result;

    result =
        device.CreateVertexBuffer(TextVertexBufferBytes, gfx::UsageWriteOnly | gfx::UsageDynamic, 0,
                                  gfx::Pool::Default, &font.textVertexBuffer);
    if (!gfx::Succeeded(result))
        return result;

    // Two blocks of the same states: one captures the caller's values, one sets the text's.
    result = RecordTextState(device, font.atlas, &font.savedState);
    if (!gfx::Succeeded(result))
        return result;
    return RecordTextState(device, font.atlas, &font.textState);
}

void ReleaseGlyphAtlas(ScreenFont& font) {
    // Each member is checked before it is released and cleared after, so a call after a partial
    // build, or a second call, touches only what exists. State blocks are deleted only while the
    // device is known.
    if (font.textVertexBuffer != nullptr)
        font.textVertexBuffer->Release();
    font.textVertexBuffer = nullptr;
    if (font.device != nullptr) {
        if (font.savedState != 0)
            font.device->DeleteStateBlock(font.savedState);
        if (font.textState != 0)
            font.device->DeleteStateBlock(font.textState);
    }
    font.savedState = 0;
    font.textState = 0;
    if (font.atlas != nullptr)
        font.atlas->Release();
    font.atlas = nullptr;
    font.device = nullptr;
}

}  // namespace vesk::text
