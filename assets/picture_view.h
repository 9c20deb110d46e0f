// How a recipe sees a picture of the archive: a borrowed view of decoded pixels. The
// interpreter reaches pictures only through a PictureLookup, so it never depends on the
// archive's records and tests can hand pictures in directly.
#pragma once

#include <cstdint>
#include <functional>

#include "assets/asset_tag.h"

namespace vesk::assets {

// width × height A8R8G8B8 pixels, row-major from the top row. Empty (null pixels) when
// the tag names no picture.
struct PictureView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// Returns the decoded 'P' chunk with this tag, or an empty view when there is no chunk with
// the tag or it is not a picture. Called while a recipe runs in a workspace, so it must not
// run a recipe itself (the workspace is not re-entrant): check the type before building.
using PictureLookup = std::function<PictureView(AssetTag)>;

}  // namespace vesk::assets
