// Running a texture recipe: a count byte n, then n 16-byte instructions over the four layers
// of a GeneratorWorkspace. When it has run, layer 0 is the texture.
#pragma once

#include <cstdint>
#include <span>

#include "assets/generator_workspace.h"
#include "assets/image.h"
#include "assets/picture_view.h"

namespace vesk::assets {

// Runs the recipe payload in the workspace and returns its layer 0. A payload shorter than
// its count byte promises runs only the whole instructions present; an empty one runs none.
// Pictures named by TilePicture and PastePicture come from `pictures`.
const Image& RunRecipe(GeneratorWorkspace& workspace, std::span<const std::uint8_t> payload,
                       const PictureLookup& pictures);

}  // namespace vesk::assets
