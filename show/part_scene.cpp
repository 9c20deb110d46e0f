// Every string of the part layers is centred at depth 1.0.
#include "show/part_scene.h"

#include "text/draw_string.h"

namespace vesk::show {

void DrawSceneString(const PartScene& scene, float x, float y, float charWidth, float charHeight,
                     float spacing, std::uint32_t colour, const char* text) {
    if (scene.font == nullptr)
        return;
    text::DrawString(*scene.font, scene.area, x, y, 1.0f, charWidth, charHeight, spacing, colour,
                     text, false);
}

gfx::Texture* SceneTexture(const PartScene& scene, assets::AssetTag tag) {
    if (scene.textures == nullptr)
        return nullptr;
    return assets::FindTexture(*scene.textures, tag);
}

}  // namespace vesk::show
