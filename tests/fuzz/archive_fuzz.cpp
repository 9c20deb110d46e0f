// Arbitrary bytes as an asset archive: parsed, then every chunk looked up, so pictures are
// decoded and recipes run (with the pictures they name) as the show's start-up would.
//   build-fuzz/tests/fuzz/archive_fuzz CORPUS_DIR   (seed it with build-fuzz/data/archive.bin)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/archive.h"
#include "assets/cosine_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tableBuilt = (vesk::assets::BuildCosineTable(), true);
    (void)tableBuilt;
    vesk::assets::AssetDirectory directory;
    vesk::assets::ParseArchive(directory, {data, size});
    std::vector<vesk::assets::AssetTag> tags;
    for (const auto& record : directory.records)
        tags.push_back(record.tag);
    for (vesk::assets::AssetTag tag : tags)
        vesk::assets::FindAsset(directory, tag);
    return 0;
}
