// vesk-capture textures: every recipe texture of the embedded archive as a PNG, generated the
// way the show's start-up generates it, optionally with the mip levels the show uploads. The
// files appear together when all are written; a failed or interrupted run changes nothing.
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/cosine_table.h"
#include "assets/halve_image.h"
#include "assets/image.h"
#include "data/embedded.h"
#include "platform/desktop/stop_requests.h"
#include "tools/capture/mode_options.h"
#include "tools/capture/output_set.h"

namespace vesk::capture {
namespace {

const char* const TexturesHelp =
    "usage: vesk-capture textures --out DIR [--mips]\n"
    "\n"
    "Writes each recipe texture as DIR/<TAG>.png (256 x 256 RGBA, level 0) and, with\n"
    "--mips, its smaller levels as DIR/<TAG>.<level>.png (level 1 is 128 x 128, ...,\n"
    "level 8 is 1 x 1). DIR is created when missing. The files appear together when all are\n"
    "written; a failed run exits with 1 and changes nothing in DIR; a wrong command line\n"
    "exits with 2.\n";

struct TexturesOptions {
    std::string out;
    bool mips = false;
};

ParseOutcome ParseTexturesOptions(int argc, char** argv, TexturesOptions& options) {
    const OptionSpec specs[] = {
        {"--out", [&](const char* value) { return (options.out = value, std::string()); }},
        {"--mips", [&](const char*) { return (options.mips = true, std::string()); }, true},
    };
    const ParseOutcome outcome = ParseOptions("textures", argc, argv, specs);
    // The check runs only on a Run outcome, so help and usage outcomes pass through unchanged.
    if (outcome == ParseOutcome::Run && options.out.empty()) {
        UsageError("textures", "--out DIR is required");
        return ParseOutcome::Usage;
    }
    return outcome;
}

// Level 0 and, with `mips`, levels 1 and down, each halved from the one before, as the texture
// upload makes them.
bool WriteLevels(OutputFolder& folder, const std::string& name,
                 const std::vector<std::uint32_t>& image, bool mips) {
    const int size = assets::ImageSize;
    // A square image whose pitch equals its side: each row is exactly size pixels.
    if (!folder.WritePng(name + ".png", image.data(), size, size, size, true))
        return false;
    // Two buffers take turns. Each pass halves source into halved and then swaps them. Halved
    // keeps its full-size allocation, of which only the first (side/2)² pixels are used.
    std::vector<std::uint32_t> source = image;
    std::vector<std::uint32_t> halved(image.size());
    int level = 1;
    // With a side of 256, the passes write 128 (level 1), 64, and so on down to 1 × 1 (level 8).
    // The loop stops when side reaches 1. Without mips, only level 0 is written.
    for (int side = size; mips && side > 1; side /= 2, ++level) {
        assets::HalveImage(source.data(), halved.data(), side);
        const std::string file = name + "." + std::to_string(level) + ".png";
        if (!folder.WritePng(file, halved.data(), side / 2, side / 2, side / 2, true))
            return false;
        std::swap(source, halved);
    }
    return true;
}

}  // namespace

int RunTexturesMode(int argc, char** argv) {
    TexturesOptions options;
    if (const auto code = ExitBeforeRun(ParseTexturesOptions(argc, argv, options), TexturesHelp)) {
        return *code;
    }
    OutputSet outputs;
    OutputFolder& folder = outputs.AddFolder(options.out);
    if (!folder.Open()) {
        return RunFailure(
            "textures", CannotMessage("cannot make the textures in", options.out, folder.Error()));
    }

    assets::BuildCosineTable();
    assets::AssetDirectory archive;
    assets::ParseArchive(archive, data::FindEmbedded("archive.bin"));
    // The recipe tags are gathered first, then each is looked up again by tag through FindAsset.
    std::vector<assets::AssetTag> recipes;
    for (const assets::AssetRecord& record : archive.records) {
        if (record.type == assets::RecipeChunk)
            recipes.push_back(record.tag);
    }
    for (assets::AssetTag tag : recipes) {
        const assets::AssetRecord* record = assets::FindAsset(archive, tag);
        // A tag that isn't found, or whose pixels don't fill a whole image, is skipped without an
        // error.
        if (!record || record->pixels.size() != assets::ImagePixels)
            continue;
        // The stop test runs before each texture. Returning here leaves the set uncommitted, so
        // nothing appears in DIR.
        if (platform::StopRequested())
            return RunFailure("textures", "interrupted");
        const std::string name = assets::AssetTagName(tag);
        if (!WriteLevels(folder, name, record->pixels, options.mips)) {
            return RunFailure("textures",
                              CannotMessage("cannot write the texture", name, folder.Error()));
        }
    }
    // Nothing in DIR changes until this point, when all the files are put in place together.
    if (!outputs.Commit())
        return RunFailure("textures", outputs.Failure());
    return 0;
}

}  // namespace vesk::capture
