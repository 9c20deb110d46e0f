// vesk-icon: makes the program's icon from the show's logo picture, in the sizes desktops use,
// by averaging the picture's pixels over each icon pixel's area. Writes PNGs for the icon
// theme and one raw RGBA copy that the programs carry for their windows.
//
// Regenerate (from the repository root, after building the tool):
//   build/tools/icon/vesk-icon data/pictures/LOGO.png data/icons
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int WindowIconSize = 64;  // the raw copy set on the windows

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, rows from the top
};

bool Read(const std::string& path, Rgba& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

bool Write(const std::string& path, const Rgba& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

// Each target pixel is the area-weighted mean of the source pixels it covers.
Rgba Shrink(const Rgba& source, int size) {
    Rgba out;
    out.width = out.height = size;
    out.pixels.resize(static_cast<std::size_t>(size) * size * 4);
    const double sx = static_cast<double>(source.width) / size;
    const double sy = static_cast<double>(source.height) / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0};
            double area = 0;
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            for (int v = static_cast<int>(y0); v < static_cast<int>(std::ceil(y1)); ++v) {
                const double h = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
                for (int u = static_cast<int>(x0); u < static_cast<int>(std::ceil(x1)); ++u) {
                    const double w = (std::min<double>(u + 1, x1) - std::max<double>(u, x0)) * h;
                    const std::uint8_t* p =
                        &source.pixels[(static_cast<std::size_t>(v) * source.width + u) * 4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c] * w;
                    area += w;
                }
            }
            std::uint8_t* q = &out.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int c = 0; c < 4; ++c)
                q[c] = static_cast<std::uint8_t>(sum[c] / area + 0.5);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk-icon LOGO.png OUT_DIR\n");
        return 2;
    }
    Rgba logo;
    if (!Read(argv[1], logo) || logo.width < 256 || logo.height < 256) {
        std::fprintf(stderr, "vesk-icon: cannot read %s as a picture of at least 256 x 256\n",
                     argv[1]);
        return 1;
    }
    const std::string out = argv[2];
    for (int size : Sizes) {
        const Rgba icon = Shrink(logo, size);
        const std::string path = out + "/vesk2002-" + std::to_string(size) + ".png";
        if (!Write(path, icon)) {
            std::fprintf(stderr, "vesk-icon: cannot write %s\n", path.c_str());
            return 1;
        }
        if (size == WindowIconSize) {
            const std::string raw = out + "/vesk2002-" + std::to_string(size) + ".rgba";
            std::FILE* file = std::fopen(raw.c_str(), "wb");
            if (!file ||
                std::fwrite(icon.pixels.data(), 1, icon.pixels.size(), file) !=
                    icon.pixels.size() ||
                std::fclose(file) != 0) {
                std::fprintf(stderr, "vesk-icon: cannot write %s\n", raw.c_str());
                return 1;
            }
        }
    }
    return 0;
}
