// font-specimen: renders text in a TrueType face to a grey PNG, to look at a font as the show
// uses it (white on black, anti-aliased, optionally emboldened as a bold request would be).
//
//   font-specimen FONT.ttf OUT.png [--bold] SIZE:TEXT...
//
// Each SIZE:TEXT argument is one line at SIZE pixels per em; "\n" is not interpreted.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// `pixels` is the size in pixels per em; `text` is drawn one byte at a time.
struct Line {
    int pixels;
    std::string text;
};

// One byte per pixel, row by row, width * height bytes in all; 0 is black.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;
};

bool WriteGreyPng(const char* path, const Canvas& canvas) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where both structures and the file are
    // released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.width, canvas.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y)
        png_write_row(png, &canvas.grey[static_cast<size_t>(y) * canvas.width]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose counts, since buffered bytes are only written out then.
    return std::fclose(file) == 0;
}

// Draws one line with its top at `top`; returns the height used.
int DrawLine(FT_Face face, const Line& line, bool bold, int top, Canvas* canvas) {
    FT_Set_Pixel_Sizes(face, 0, line.pixels);
    // FreeType's size metrics are in 26.6 fixed point; shifting right by 6 drops the fraction and
    // leaves whole pixels.
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    // The pen stays in 26.6 units, starting 8 pixels in, so fractional advances add up without
    // rounding drift.
    int penX = 8 * 64;
    // Each byte is looked up as its own character code. A character that fails to load or render
    // is skipped, and the pen does not move.
    for (unsigned char c : line.text) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0)
            continue;
        // Emboldening changes the outline, so it has to happen before rendering.
        if (bold)
            FT_GlyphSlot_Embolden(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& bmp = face->glyph->bitmap;
        int x0 = (penX >> 6) + face->glyph->bitmap_left;
        // bitmap_top is measured upward from the baseline, and the baseline lies `ascent` pixels
        // below the line's top.
        int y0 = top + ascent - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bmp.rows; ++row) {
            for (unsigned col = 0; col < bmp.width; ++col) {
                int x = x0 + static_cast<int>(col);
                int y = y0 + static_cast<int>(row);
                // Glyph pixels outside the canvas are dropped, which matters once the width cap
                // applies.
                if (x < 0 || y < 0 || x >= canvas->width || y >= canvas->height)
                    continue;
                unsigned char& px = canvas->grey[static_cast<size_t>(y) * canvas->width + x];
                // Keeping the brighter value lets overlapping glyphs merge instead of one erasing
                // the other.
                px = std::max(px, bmp.buffer[row * bmp.pitch + col]);
            }
        }
        penX += static_cast<int>(face->glyph->advance.x);
    }
    // The face's line height, not the size of the drawn glyphs, sets where the next line starts.
    return lineHeight;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: font-specimen FONT.ttf OUT.png [--bold] SIZE:TEXT...\n");
        return 2;
    }
    bool bold = false;
    std::vector<Line> lines;
    // Every argument from the third on is a line, except "--bold", which may appear anywhere and
    // applies to all lines.
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--bold") {
            bold = true;
            continue;
        }
        size_t colon = arg.find(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "expected SIZE:TEXT, got %s\n", argv[i]);
            return 2;
        }
        lines.push_back({std::atoi(arg.substr(0, colon).c_str()), arg.substr(colon + 1)});
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    Canvas canvas;
    canvas.width = 16;
    canvas.height = 16;
    for (const Line& line : lines) {
        // Allows one em per character plus 16 for the width, and two em of height per line. For
        // example, 32:"Hello" gives a width of 16 + 32 * 5 = 176 and adds 64 to the height.
        canvas.width =
            std::max(canvas.width, 16 + line.pixels * static_cast<int>(line.text.size()));
        canvas.height += line.pixels * 2;  // the face's line height is about 1.7 em
    }
    // Width is capped at 4000 pixels, and DrawLine clips anything beyond it.
    canvas.width = std::min(canvas.width, 4000);
    canvas.grey.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
    // Lines start 8 pixels down, a margin that matches the pen's 8-pixel start.
    int top = 8;
    for (const Line& line : lines)
        top += DrawLine(face, line, bold, top, &canvas);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return WriteGreyPng(argv[2], canvas) ? 0 : 1;
}
