// Every string of the part layers is centred at depth 1.0.
#include "show/part_scene.h"

#include "render/matrix4.h"
#include "text/draw_string.h"

namespace vesk::show {

void DrawSceneString(const PartScene& scene, float x, float y, float charWidth, float charHeight,
                     float spacing, std::uint32_t colour, const char* text) {
    // Without a font nothing is drawn and the clock is not read; with a font, clock must be set.
    if (scene.font == nullptr)
        return;
    text::DrawString(*scene.font, scene.area, *scene.clock, x, y, 1.0f, charWidth, charHeight,
                     spacing, colour, text, false);
}

gfx::Texture* SceneTexture(const PartScene& scene, assets::AssetTag tag) {
    if (scene.textures == nullptr)
        return nullptr;
    return assets::FindTexture(*scene.textures, tag);
}

void PlaceTorus(render::Mesh& torus, double p) {
    // The second rotation argument is the part time itself, narrowed to float.
    torus.world = render::EulerRotation(1.8707964f, static_cast<float>(p), 0.0f);
    // The fourth row is written after the rotation is built, so the placement (−1, −5, −10) is the
    // same at every p.
    torus.world.m[3][0] = -1.0f;
    torus.world.m[3][1] = -5.0f;
    torus.world.m[3][2] = -10.0f;
}

}  // namespace vesk::show
