// Arbitrary bytes as a recipe payload, run in a workspace whose pictures are small and of
// odd sizes, so every operation meets every parameter byte and layer number.
//   build-fuzz/tests/fuzz/recipe_fuzz CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "assets/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::assets;
    static const auto workspace = std::make_unique<GeneratorWorkspace>();
    static const std::vector<std::uint32_t> pixels(7 * 3, 0xFF804020u);
    // The tag's low byte picks the picture's shape: none, 7 × 3, 1 × 1 or 4 × 2.
    static const PictureLookup pictures = [](AssetTag tag) {
        switch (tag & 3) {
            case 1:
                return PictureView{pixels.data(), 7, 3};
            case 2:
                return PictureView{pixels.data(), 1, 1};
            case 3:
                return PictureView{pixels.data(), 4, 2};
            default:
                return PictureView{};
        }
    };
    RunRecipe(*workspace, {data, size}, pictures);
    return 0;
}
