// vesk-pack: writes the asset archive the show embeds: the pictures first, in the order given,
// then the recipes in the order of the recipe table. The build runs it (data/archive.cmake):
//   vesk-pack OUT.bin data/recipes.txt [TAG=data/pictures/TAG.png ...]
// A picture is any PNG of at most 16 colours and even width; it is stored in the palette
// encoding with every row that equals an earlier one stored as a repeat of it.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/archive_writer.h"
#include "assets/picture_encoder.h"
#include "tools/pack/recipe_text.h"

namespace {

using vesk::assets::ArchiveChunk;

// The PNG's pixels as A8R8G8B8 words, or false.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = &bytes[4 * i];  // blue, green, red, alpha
        pixels[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    return true;
}

bool PictureChunk(const std::string& item, ArchiveChunk& chunk) {
    const auto equals = item.find('=');
    const std::string name = item.substr(0, equals);
    if (equals == std::string::npos || name.empty() || name.size() > 4) {
        std::fprintf(stderr, "vesk-pack: expected TAG=picture.png, got %s\n", item.c_str());
        return false;
    }
    const std::string path = item.substr(equals + 1);
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    if (!ReadPng(path, width, height, pixels)) {
        std::fprintf(stderr, "vesk-pack: cannot read the PNG %s\n", path.c_str());
        return false;
    }
    auto payload = vesk::assets::EncodePicture(width, height, pixels);
    if (!payload) {
        std::fprintf(stderr,
                     "vesk-pack: %s (%d x %d) needs at most 16 colours, an even width and at "
                     "most 256 rows\n",
                     path.c_str(), width, height);
        return false;
    }
    chunk = {vesk::assets::MakeAssetTag(name), 'P', std::move(*payload)};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vesk-pack OUT.bin RECIPES.txt [TAG=picture.png ...]\n");
        return 2;
    }
    std::vector<ArchiveChunk> chunks;
    for (int i = 3; i < argc; ++i) {
        if (!PictureChunk(argv[i], chunks.emplace_back()))
            return 1;
    }

    std::ifstream recipeFile(argv[2]);
    if (!recipeFile) {
        std::fprintf(stderr, "vesk-pack: cannot read %s\n", argv[2]);
        return 1;
    }
    std::stringstream text;
    text << recipeFile.rdbuf();
    std::vector<ArchiveChunk> recipes;
    std::string error;
    if (!vesk::pack::ParseRecipeText(text.str(), recipes, error)) {
        std::fprintf(stderr, "vesk-pack: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    chunks.insert(chunks.end(), recipes.begin(), recipes.end());
    // A second chunk with a tag could never be found: the lookup stops at the first.
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (chunks[i].tag == chunks[j].tag) {
                std::fprintf(stderr, "vesk-pack: the tag %s is used twice\n",
                             vesk::assets::AssetTagName(chunks[i].tag).c_str());
                return 1;
            }
        }
    }

    const auto archive = vesk::assets::WriteArchive(chunks);
    if (archive.empty()) {
        std::fprintf(stderr, "vesk-pack: more than 255 chunks\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(archive.data()),
              static_cast<std::streamsize>(archive.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "vesk-pack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
