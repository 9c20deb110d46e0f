// The GPU textures of the show: one mip-mapped device texture per recipe chunk of the archive,
// looked up by tag while the show draws. Pictures get none of their own; they reach the screen
// only through the recipes that paste them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "assets/archive.h"
#include "assets/asset_tag.h"
#include "assets/image.h"
#include "platform/gfx/device.h"

namespace vesk::assets {

struct TextureEntry {
    gfx::Texture* texture = nullptr;  // null when its creation failed
    AssetTag tag = 0;
};

// Up to 256 entries in archive order; an archive has at most 255 chunks, so it never fills.
// Owns one reference to each texture.
struct TextureTable {
    std::array<TextureEntry, 256> entries{};
    std::uint32_t count = 0;
};

// The table the show draws with, filled once at start-up.
extern TextureTable ShowTextures;

// One entry per recipe chunk, in archive order: runs the recipe (through FindAsset) and uploads
// its image. A texture the device cannot create leaves its entry with a null texture. `stop`,
// when given, is asked before each recipe: true ends the building there (false returned), with
// the entries made so far in the table.
bool BuildTextureTable(TextureTable& table, AssetDirectory& directory, gfx::Device& device,
                       const std::function<bool()>& stop = {});

// A 256 × 256 A8R8G8B8 managed texture with the full mip chain: level 0 is the image unchanged,
// each smaller level is HalveImage of the one above. Null when the device cannot create it.
gfx::Texture* CreateTextureFromImage(gfx::Device& device, const std::uint32_t* image);

// The texture of the first entry with the tag; null when there is none or it is null.
gfx::Texture* FindTexture(const TextureTable& table, AssetTag tag);
// The same in the show's table.
gfx::Texture* FindTexture(AssetTag tag);

// Drops the table's reference to every texture once. The entries keep their tags; their textures
// are cleared, so FindTexture answers null afterwards.
void ReleaseTextureTable(TextureTable& table);

}  // namespace vesk::assets
