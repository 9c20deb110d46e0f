// FreeType only rasterises; shadow, outline, bevel and fill are plain image operations.
#include "tools/pictures/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace vesk::pictures {
namespace {

// The size is multiplied in size_t, so the cell count is not limited by int.
Mask Blank(int width, int height) {
    return {width, height, std::vector<float>(static_cast<std::size_t>(width) * height, 0.0f)};
}

// A round, antialiased brush: each pixel takes the strongest neighbour weighted by how far it lies
// inside radius plus half a pixel. With radius 2, a neighbour at distance 1 has weight 1, one at
// distance 2 has weight 0.5, and a corner at (2,2), distance 2.83, is skipped. Cells off the mask
// read as zero through At.
Mask Dilate(const Mask& m, float radius) {
    Mask out = Blank(m.width, m.height);
    int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    float reach = radius + 0.5f - std::sqrt(float(dx * dx + dy * dy));
                    if (reach > 0)
                        best = std::max(best, m.At(x + dx, y + dy) * Clamp01(reach));
                }
            out.cover[static_cast<std::size_t>(y) * m.width + x] = best;
        }
    return out;
}

// Averages a square of side 2·radius+1; radius 2 divides by 25. Cells outside the picture count as
// zero, which lowers coverage near the borders.
Mask BoxBlur(const Mask& m, int radius) {
    Mask out = Blank(m.width, m.height);
    float norm = 1.0f / float((2 * radius + 1) * (2 * radius + 1));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float sum = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    sum += m.At(x + dx, y + dy);
            out.cover[static_cast<std::size_t>(y) * m.width + x] = sum * norm;
        }
    return out;
}

// Classic airbrushed chrome: sky above the horizon line, dark earth below, by the normal.
Vec3 Chrome(Vec3 n) {
    float v = n.y;  // up-facing parts mirror the sky
    // Facing up blends from near white to blue, facing down from brown to tan; the fractional
    // powers make the change steep near the horizon, so n.y = 0.25 is already halfway to blue.
    if (v > 0)
        return Mix(Vec3{1.0f, 0.97f, 0.9f}, Vec3{0.25f, 0.45f, 0.95f}, std::pow(v, 0.5f));
    return Mix(Vec3{0.55f, 0.35f, 0.2f}, Vec3{0.95f, 0.8f, 0.55f}, std::pow(-v, 0.7f));
}

}  // namespace

// The library and the face are released on every path after they are created; failure to open
// either returns the zero mask.
Mask TextMask(const std::string& fontPath, const std::string& text, float pixels, int width,
              int height, float centreX, float top, float embolden) {
    Mask mask = Blank(width, height);
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return mask;
    FT_Face face;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return mask;
    }
    // The size is given in 26.6 fixed point at 72 dpi, so one point is one pixel and `pixels`
    // becomes the em size.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixels * 64), 72, 72);
    // Measure first so that the line can be centred.
    float advance = 0;
    // Text is read byte by byte, each byte being a character code; characters that fail to load
    // add no advance here and are skipped when drawing.
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) == 0)
            advance += static_cast<float>(face->glyph->advance.x) / 64.0f;
    float capHeight = 0.72f * pixels;  // the font's capitals are 720 units of 1000
    // With pixels 100 and top 20, the baseline lies at row 92, so the cap tops fall near row 20.
    float penX = centreX - advance / 2, baseline = top + capHeight;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) != 0)
            continue;
        // The outline is thickened by embolden pixels, then moved by half that amount left and
        // down (FreeType's y points up).
        FT_Outline_Embolden(&face->glyph->outline, static_cast<FT_Pos>(embolden * 64));
        FT_Outline_Translate(&face->glyph->outline, -static_cast<FT_Pos>(embolden * 32),
                             -static_cast<FT_Pos>(embolden * 32));
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bmp = face->glyph->bitmap;
            // bitmap_left offsets the bitmap from the pen, and bitmap_top is its height above the
            // baseline, hence the subtraction for image rows that grow downward.
            int x0 = static_cast<int>(std::lround(penX)) + face->glyph->bitmap_left;
            int y0 = static_cast<int>(std::lround(baseline)) - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bmp.rows; ++row)
                for (unsigned col = 0; col < bmp.width; ++col) {
                    int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
                    // Pixels outside the picture are dropped, so text wider than the picture is
                    // clipped.
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    float& m = mask.cover[static_cast<std::size_t>(y) * width + x];
                    // Overlapping glyphs keep the larger coverage instead of adding, so no cell
                    // exceeds 1; pitch is the stored row stride.
                    m = std::max(m, bmp.buffer[row * bmp.pitch + col] / 255.0f);
                }
        }
        // The pen advances even when rendering failed, so the following letters keep their places.
        penX += static_cast<float>(face->glyph->advance.x) / 64.0f;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return mask;
}

// Layers go back to front: a shadow from the blurred outline, the outline colour, then the fill
// through the glyph mask. The bevel mask is blurred twice so that its slopes give smooth normals.
void PaintLettering(ColourImage& image, const Mask& mask, const LetterStyle& style) {
    Mask outline = Dilate(mask, style.outlineWidth);
    Mask shadow = BoxBlur(outline, 2);
    Mask bevel = BoxBlur(BoxBlur(mask, 2), 1);
    // The first and last rows with more than half coverage set the gradient, so the fill runs over
    // the letters rather than the picture. If no pixel qualifies, top stays at the image height,
    // bottom at 0, and the span is 1.
    int top = image.height, bottom = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) > 0.5f)
                top = std::min(top, y), bottom = std::max(bottom, y);
    float span = std::max(1, bottom - top);
    int off = static_cast<int>(std::lround(style.shadowOffset));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Vec3& px = image.At(x, y);
            // The shadow reads the outline shifted by off right and down; strength 0.6 at full
            // coverage leaves 40% of the background.
            px = px * (1 - style.shadowStrength * shadow.At(x - off, y - off));
            px = Mix(px, style.outline, outline.At(x, y));
            // With letters from row 40 to row 140, row 90 gets t = 0.5; rows outside clamp to 0 or
            // 1.
            float t = Clamp01((float(y) - float(top)) / span);
            Vec3 fill = Mix(style.fillTop, style.fillBottom, t);
            if (style.chrome) {
                // Central differences of the blurred mask act as the slope of a height field; the
                // factor 3 steepens the normals.
                float gx = bevel.At(x + 1, y) - bevel.At(x - 1, y);
                float gy = bevel.At(x, y + 1) - bevel.At(x, y - 1);
                Vec3 n = Normalise({-gx * 3, -gy * 3, 1});
                // Reflection of a view straight on: the horizon runs through the letters' middle.
                Vec3 r{n.x, n.y + (0.5f - t) * 1.6f, n.z};
                fill = Chrome(Normalise(r)) * Mix(style.fillTop, style.fillBottom, t);
                // A glint from a fixed direction; the power of 40 keeps it a narrow highlight
                // added over the fill.
                float glint = std::pow(Clamp01(Dot(n, Normalise({-0.4f, 0.5f, 0.77f}))), 40.0f);
                fill += Vec3{1, 1, 1} * glint;
            }
            // Raw coverage is the blend weight, so antialiased edges mix with the outline beneath.
            px = Mix(px, fill, mask.At(x, y));
        }
}

}  // namespace vesk::pictures
