/*
 * Writes an indexed image through libpng as a 4-bit palette PNG: the palette is converted to
 * bytes, the header and palette are written, and the rows of one-byte indices are packed two per
 * byte. A libpng error jumps back to the setjmp point, which frees the writer and closes and
 * removes the partial file.
 */
#include "tools/pictures/palette_png.h"

#include <png.h>

#include <cmath>
#include <cstdio>

namespace vesk::pictures {

bool WritePalettePng(const std::string& path, const IndexedImage& image) {
    // 4 bits can index only 16 entries; an empty palette is refused.
    if (image.palette.empty() || image.palette.size() > 16)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        auto byte = [](float v) {
            // Each channel is clamped to 0..1 and rounded, so 0.5 becomes 128.
            return static_cast<png_byte>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
        };
        palette[i] = {byte(image.palette[i].x), byte(image.palette[i].y), byte(image.palette[i].z)};
    }
    png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
    png_write_info(png, info);
    png_set_packing(png);  // rows are handed over one index per byte
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.indices[static_cast<std::size_t>(y) * image.width]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result also reports whether closing, which flushes the file, succeeded.
    return std::fclose(file) == 0;
}

}  // namespace vesk::pictures
