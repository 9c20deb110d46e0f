// The font matcher picks the file the way the desktop would (so an unknown family gets the
// desktop's substitute), or the caller hands over the file's bytes; FreeType rasterises. A cell is
// the character's advance wide and the face's Windows ascent + descent high, so every cell of a
// face has the same height.
#include "platform/glyph_rasteriser.h"

#include "platform/font_match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <vector>

namespace vesk::platform {

struct GlyphRasteriser::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<FT_Byte> file;  // a face opened from memory reads these bytes
    bool embolden = false;
    int ascent = 0;      // pixels from the cell's top to the baseline
    int cellHeight = 0;  // ascent + descent
    std::string family;

    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Loads the character's glyph into the face's slot, emboldened when asked; false when the
    // face has nothing to draw for it.
    bool Load(unsigned char c) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
            return false;
        if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_GlyphSlot_Embolden(face->glyph);
        }
        return true;
    }
};

namespace {

// Rounds 26.6 fixed point to whole pixels.
int Pixels(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

// font units × pixelHeight / unitsPerEm, rounded to the nearest pixel.
int Scaled(long units, int pixelHeight, int unitsPerEm) {
    return static_cast<int>((units * pixelHeight + unitsPerEm / 2) / unitsPerEm);
}

// Sizes the loaded face, applies the synthesis fontconfig asked for and measures the cell.
std::unique_ptr<GlyphRasteriser::Impl> FinishFace(std::unique_ptr<GlyphRasteriser::Impl> impl,
                                                  const MatchedFace& matched, int pixelHeight) {
    FT_Face face = impl->face;
    // The size is a character height: the em square is pixelHeight pixels.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0)
        return nullptr;
    if (matched.hasMatrix) {
        FT_Matrix matrix;
        matrix.xx = static_cast<FT_Fixed>(matched.matrix.xx * 0x10000);
        matrix.xy = static_cast<FT_Fixed>(matched.matrix.xy * 0x10000);
        matrix.yx = static_cast<FT_Fixed>(matched.matrix.yx * 0x10000);
        matrix.yy = static_cast<FT_Fixed>(matched.matrix.yy * 0x10000);
        FT_Set_Transform(face, &matrix, nullptr);
    }
    impl->embolden = matched.embolden;
    impl->family = matched.family;

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && face->units_per_EM > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
        impl->ascent = Scaled(os2->usWinAscent, pixelHeight, face->units_per_EM);
        impl->cellHeight =
            impl->ascent + Scaled(os2->usWinDescent, pixelHeight, face->units_per_EM);
    } else {
        impl->ascent = Pixels(face->size->metrics.ascender);
        impl->cellHeight = impl->ascent - Pixels(face->size->metrics.descender);
    }
    if (impl->cellHeight <= 0)
        return nullptr;
    return impl;
}

// What fontconfig's synthetic rules decide for a face it did not match itself: embolden a face
// of at most medium weight (500) when bold is asked, slant a roman face by 0.2 when italic is.
MatchedFace SynthesisFor(FT_Face face, bool bold, bool italic) {
    MatchedFace matched;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const int weight = os2 != nullptr ? os2->usWeightClass
                                      : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    matched.embolden = bold && weight <= 500;
    if (italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0) {
        matched.hasMatrix = true;
        matched.matrix = {1.0, 0.2, 0.0, 1.0};
    }
    if (face->family_name != nullptr)
        matched.family = face->family_name;
    return matched;
}

}  // namespace

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::Create(const std::string& family, int pixelHeight,
                                                         bool bold, bool italic) {
    if (pixelHeight <= 0)
        return nullptr;
    MatchedFace matched;
    if (!MatchFace(family, pixelHeight, bold, italic, matched))
        return nullptr;

    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, matched.file.c_str(), matched.index, &impl->face) != 0) {
        return nullptr;
    }
    impl = FinishFace(std::move(impl), matched, pixelHeight);
    if (!impl)
        return nullptr;
    return std::unique_ptr<GlyphRasteriser>(new GlyphRasteriser(std::move(impl)));
}

std::string GlyphRasteriser::MatchedFile(const std::string& family, int pixelHeight, bool bold,
                                         bool italic) {
    MatchedFace matched;
    if (pixelHeight <= 0 || !MatchFace(family, pixelHeight, bold, italic, matched))
        return {};
    return matched.file;
}

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::CreateFromMemory(
    std::span<const std::uint8_t> fontFile, int pixelHeight, bool bold, bool italic) {
    if (pixelHeight <= 0 || fontFile.empty())
        return nullptr;
    auto impl = std::make_unique<Impl>();
    // FreeType reads the bytes for as long as the face lives.
    impl->file.assign(fontFile.begin(), fontFile.end());
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Memory_Face(impl->library, impl->file.data(),
                           static_cast<FT_Long>(impl->file.size()), 0, &impl->face) != 0) {
        return nullptr;
    }
    if (!FT_IS_SCALABLE(impl->face))
        return nullptr;
    const MatchedFace matched = SynthesisFor(impl->face, bold, italic);
    impl = FinishFace(std::move(impl), matched, pixelHeight);
    if (!impl)
        return nullptr;
    return std::unique_ptr<GlyphRasteriser>(new GlyphRasteriser(std::move(impl)));
}

GlyphRasteriser::GlyphRasteriser(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlyphRasteriser::~GlyphRasteriser() = default;

const std::string& GlyphRasteriser::MatchedFamily() const {
    return impl_->family;
}

GlyphExtent GlyphRasteriser::Measure(unsigned char c) {
    GlyphExtent extent;
    extent.height = impl_->cellHeight;
    if (impl_->Load(c))
        extent.width = std::max(0, Pixels(impl_->face->glyph->advance.x));
    return extent;
}

void GlyphRasteriser::Draw(GlyphCanvas& canvas, int x, int y, unsigned char c) {
    if (!impl_->Load(c))
        return;
    FT_GlyphSlot slot = impl_->face->glyph;
    const int advance = std::max(0, Pixels(slot->advance.x));

    // The opaque cell, as a text renderer with a solid background draws it.
    for (int row = std::max(0, y); row < std::min(canvas.height, y + impl_->cellHeight); ++row) {
        for (int col = std::max(0, x); col < std::min(canvas.width, x + advance); ++col) {
            canvas.pixels[static_cast<std::size_t>(row) * canvas.width + col] = 0;
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256)
        return;

    const int left = x + slot->bitmap_left;
    const int top = y + impl_->ascent - slot->bitmap_top;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const int row = top + static_cast<int>(r);
        if (row < 0 || row >= canvas.height)
            continue;
        const unsigned char* coverage =
            bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        for (unsigned i = 0; i < bitmap.width; ++i) {
            const int col = left + static_cast<int>(i);
            if (col < 0 || col >= canvas.width || coverage[i] == 0)
                continue;
            std::uint32_t& pixel =
                canvas.pixels[static_cast<std::size_t>(row) * canvas.width + col];
            // White laid over what is there by the coverage (an overhang may meet a neighbour).
            const std::uint32_t under = pixel & 0xFF;
            const std::uint32_t grey = coverage[i] + under * (255u - coverage[i]) / 255u;
            pixel = grey << 16 | grey << 8 | grey;
        }
    }
}

}  // namespace vesk::platform
