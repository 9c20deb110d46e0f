// The simplified libpng writer: no timestamps or text chunks, so output depends on pixels alone.
#include "tools/capture/png_writer.h"

#include <png.h>

#include <vector>

namespace vesk::capture {

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::uint32_t* pixels, bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    // The pixels are read as one block of width × height with no gap between rows and copied into
    // a tightly packed byte buffer. The row stride of 0 below tells libpng that each row is
    // exactly width × channels bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0, count = static_cast<std::size_t>(width) * height; i < count; ++i) {
        std::uint8_t* out = &bytes[i * channels];
        out[0] = static_cast<std::uint8_t>(pixels[i] >> 16);
        out[1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        out[2] = static_cast<std::uint8_t>(pixels[i]);
        if (withAlpha) out[3] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    // Releases what libpng still holds for the image, whether the write succeeded or not.
    png_image_free(&image);
    return written;
}

}  // namespace vesk::capture
