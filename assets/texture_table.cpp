// Level 0 is the recipe's image byte for byte (its memory layout is the texture format's); the
// smaller levels are made on the CPU with the byte-parallel halving rather than by the device.
#include "assets/texture_table.h"

#include <cstring>
#include <vector>

#include "assets/halve_image.h"

namespace vesk::assets {

TextureTable ShowTextures;

namespace {

// Copies `rows` packed rows of `rowBytes` into a locked level with its own pitch.
void CopyRows(const gfx::LockedRect& locked, const std::uint32_t* source, int rows,
              std::size_t rowBytes) {
    auto* destination = static_cast<std::uint8_t*>(locked.bits);
    const auto* from = reinterpret_cast<const std::uint8_t*>(source);
    for (int row = 0; row < rows; ++row) {
        std::memcpy(destination + static_cast<std::ptrdiff_t>(row) * locked.pitch,
                    from + row * rowBytes, rowBytes);
    }
}

}  // namespace

bool BuildTextureTable(TextureTable& table, AssetDirectory& directory, gfx::Device& device,
                       const std::function<bool()>& stop) {
    table.count = 0;
    for (AssetRecord& record : directory.records) {
        if (record.type != RecipeChunk)
            continue;
        if (table.count >= table.entries.size())
            break;
        if (stop && stop())
            return false;
        TextureEntry& entry = table.entries[table.count];
        entry.tag = record.tag;
        entry.texture = nullptr;
        // The record's own build; the first record with its tag may be another one.
        BuildAsset(directory, record);
        if (record.pixels.size() == static_cast<std::size_t>(ImagePixels)) {
            entry.texture = CreateTextureFromImage(device, record.pixels.data());
        }
        ++table.count;
    }
    return true;
}

gfx::Texture* CreateTextureFromImage(gfx::Device& device, const std::uint32_t* image) {
    gfx::Texture* texture = nullptr;
    if (!gfx::Succeeded(device.CreateTexture(ImageSize, ImageSize, 0, 0, gfx::Format::A8R8G8B8,
                                             gfx::Pool::Managed, &texture)) ||
        texture == nullptr) {
        return nullptr;
    }
    gfx::LockedRect locked{};
    if (!gfx::Succeeded(texture->LockRect(0, &locked)))
        return texture;
    CopyRows(locked, image, ImageSize, ImageSize * sizeof(std::uint32_t));
    texture->UnlockRect(0);

    std::vector<std::uint32_t> above(image, image + ImagePixels);
    std::vector<std::uint32_t> halved(ImagePixels / 4);
    int size = ImageSize;
    for (std::uint32_t level = 1; level < texture->GetLevelCount() && size > 1; ++level) {
        HalveImage(above.data(), halved.data(), size);
        size /= 2;
        // A level that will not lock stays as created; the levels below are still built from
        // the chain in memory, so they stay right.
        if (gfx::Succeeded(texture->LockRect(level, &locked))) {
            CopyRows(locked, halved.data(), size, static_cast<std::size_t>(size) * 4);
            texture->UnlockRect(level);
        }
        above.swap(halved);
    }
    return texture;
}

gfx::Texture* FindTexture(const TextureTable& table, AssetTag tag) {
    for (std::uint32_t i = 0; i < table.count; ++i) {
        if (table.entries[i].tag == tag)
            return table.entries[i].texture;
    }
    return nullptr;
}

gfx::Texture* FindTexture(AssetTag tag) {
    return FindTexture(ShowTextures, tag);
}

void ReleaseTextureTable(TextureTable& table) {
    for (std::uint32_t i = 0; i < table.count; ++i) {
        TextureEntry& entry = table.entries[i];
        if (entry.texture == nullptr)
            continue;
        entry.texture->Release();
        // No dangling pointer for a late FindTexture, and a second release is harmless.
        entry.texture = nullptr;
    }
}

}  // namespace vesk::assets
