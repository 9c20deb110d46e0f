/*
 * Writes frames and textures as PNG files through libpng's low-level writer, and reads any PNG
 * back through libpng's simplified reader into packed 32-bit pixels. libpng errors are routed
 * through OnPngError and a longjmp back into WritePng. A failed write ends with errno set and the
 * partial file removed. WritePng converts one row at a time into a reused byte buffer, so the
 * source rows may lie further apart than their width.
 */
#include "tools/capture/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace vesk::capture {

namespace {

// What stopped libpng: the errno of the failed write (libpng's own words are not shown: the
// caller says what failed and why).
struct PngFailure {
    // Written in OnPngError during the write and read in WritePng after the longjmp, so it is
    // volatile to keep its value across the jump.
    volatile int error = 0;  // set after setjmp, read after the jump
};

// Keeps only the first errno seen, and EIO when the failing write left errno at 0. It never
// returns: control goes back to the setjmp in WritePng.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    if (failure->error == 0)
        failure->error = errno != 0 ? errno : EIO;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
              int pitchPixels, bool withAlpha) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int channels = withAlpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * channels);
    bool ok = png && info;
    // Cleared so that an errno left over from earlier calls is not taken for the reason libpng
    // stopped.
    errno = 0;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * pitchPixels;
            for (int x = 0; x < width; ++x) {
                std::uint32_t p = source[x];
                png_byte* out = &row[static_cast<std::size_t>(x) * channels];
                // The red, green and blue bytes come from bits 16–23, 8–15 and 0–7, and alpha from
                // the top byte. Example: 0x80FF4020 gives R 0xFF, G 0x40, B 0x20, and with alpha A
                // 0x80.
                out[0] = static_cast<png_byte>(p >> 16);
                out[1] = static_cast<png_byte>(p >> 8);
                out[2] = static_cast<png_byte>(p);
                if (withAlpha)
                    out[3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    int error = failure.error;
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // A full disk often shows only when the last bytes go out.
    const bool flushed = std::fflush(file) == 0;
    // Only the first failure is reported: a flush error counts only when libpng succeeded, and a
    // close error only when the flush did too.
    if (!flushed && ok)
        error = errno;
    if (std::fclose(file) != 0 && flushed && ok)
        error = errno;
    ok = ok && error == 0;
    if (!ok) {
        std::remove(path.c_str());
        // ENOMEM covers a failure with no errno recorded, such as libpng failing to create its
        // structs.
        errno = error != 0 ? error : ENOMEM;
    }
    return ok;
}

bool ReadPng(const std::string& path, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // With this format each pixel's bytes are B, G, R, A in memory. The loop below puts B in the
    // low byte and R at bits 16–23, and drops A, so the top byte of every result is 0.
    image.format = PNG_FORMAT_BGRA;  // in memory the byte order of an X8R8G8B8 word
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const png_byte* p = &bytes[4 * i];
        pixels[i] = p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    }
    return true;
}

}  // namespace vesk::capture
