// What the part layers draw with: the device, the font, clock and screen area of the text, the
// texture table, and the meshes and camera. The show thread fills one from the process's
// instances; tests fill their own.
#pragma once

#include <cstdint>

#include "assets/texture_table.h"
#include "platform/clock.h"
#include "platform/gfx/device.h"
#include "render/mesh.h"
#include "render/scene_camera.h"
#include "text/screen_font.h"
#include "text/screen_vertex.h"

namespace vesk::show {

struct PartScene {
    gfx::Device* device = nullptr;
    text::ScreenFont* font = nullptr;  // null: the layers draw no text
    platform::Clock* clock = nullptr;  // the text's shimmer; needed with a font
    text::ScreenArea area;
    const assets::TextureTable* textures = nullptr;
    render::Mesh* tube = nullptr;
    render::Mesh* torus = nullptr;
    render::Mesh* floor = nullptr;
    render::SceneCamera* camera = nullptr;
    float viewportAspect = 0.75f;  // height / width, for the camera's projection
};

// DrawString on the scene's font and area; nothing without a font.
void DrawSceneString(const PartScene& scene, float x, float y, float charWidth, float charHeight,
                     float spacing, std::uint32_t colour, const char* text);

// FindTexture in the scene's table; null without a table.
gfx::Texture* SceneTexture(const PartScene& scene, assets::AssetTag tag);

// The torus's spin and place at part time p, the same in the scene and inside the flash.
void PlaceTorus(render::Mesh& torus, double p);

}  // namespace vesk::show
