// vesk-capture textures: every recipe texture of the embedded archive as a PNG, generated the
// way the show's start-up generates it, optionally with the mip levels the show uploads.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/halve_image.h"
#include "assets/image.h"
#include "data/embedded.h"
#include "tools/capture/capture_modes.h"
#include "tools/capture/png_file.h"

namespace vesk::capture {
namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: vesk-capture textures --out DIR [--mips]\n\n"
                 "Writes each recipe texture as DIR/<TAG>.png (256 x 256 RGBA, level 0) and, with\n"
                 "--mips, its smaller levels as DIR/<TAG>.<level>.png (level 1 is 128 x 128, ...,\n"
                 "level 8 is 1 x 1). DIR is created when missing.\n");
}

bool Write(const std::filesystem::path& path, int size, const std::uint32_t* pixels) {
    if (WritePng(path.string(), pixels, size, size, size, true))
        return true;
    std::fprintf(stderr, "vesk-capture: cannot write %s\n", path.c_str());
    return false;
}

// Levels 1 and down, each halved from the one before, as the texture upload makes them.
bool WriteMips(const std::filesystem::path& directory, const std::string& name,
               const std::vector<std::uint32_t>& image) {
    std::vector<std::uint32_t> source = image;
    std::vector<std::uint32_t> halved(image.size());
    int level = 1;
    for (int size = assets::ImageSize; size > 1; size /= 2, ++level) {
        assets::HalveImage(source.data(), halved.data(), size);
        const auto file = directory / (name + "." + std::to_string(level) + ".png");
        if (!Write(file, size / 2, halved.data()))
            return false;
        std::swap(source, halved);
    }
    return true;
}

}  // namespace

int RunTexturesMode(int argc, char** argv) {
    std::filesystem::path directory;
    bool mips = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            directory = argv[++i];
        } else if (std::strcmp(argv[i], "--mips") == 0) {
            mips = true;
        } else {
            std::fprintf(stderr, "vesk-capture textures: unexpected '%s'\n\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        }
    }
    if (directory.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "vesk-capture: cannot create %s: %s\n", directory.c_str(),
                     error.message().c_str());
        return 1;
    }

    assets::BuildCosineTable();
    assets::AssetDirectory archive;
    assets::ParseArchive(archive, data::FindEmbedded("archive.bin"));
    std::vector<assets::AssetTag> recipes;
    for (const assets::AssetRecord& record : archive.records) {
        if (record.type == assets::RecipeChunk)
            recipes.push_back(record.tag);
    }
    for (assets::AssetTag tag : recipes) {
        const assets::AssetRecord* record = assets::FindAsset(archive, tag);
        if (!record || record->pixels.size() != assets::ImagePixels)
            continue;
        const std::string name = assets::AssetTagName(tag);
        if (!Write(directory / (name + ".png"), assets::ImageSize, record->pixels.data())) {
            return 1;
        }
        if (mips && !WriteMips(directory, name, record->pixels))
            return 1;
    }
    return 0;
}

}  // namespace vesk::capture
