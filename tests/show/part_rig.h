// A small scene for the part layers: a device of its own, the three meshes and the camera built
// as the show builds them, and a texture table of solid colours by tag.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "assets/texture_table.h"
#include "render/show_meshes.h"
#include "show/part_scene.h"

namespace vesk::show::test {

class PartRig {
  public:
    explicit PartRig(int width = 96, int height = 72) {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = static_cast<std::uint32_t>(width);
        parameters.backBufferHeight = static_cast<std::uint32_t>(height);
        device = new gfx::Device(parameters, nullptr);
        render::BuildShowMeshes(*device, tube, torus, floor, camera);
        scene.device = device;
        scene.area = {static_cast<float>(width), static_cast<float>(height),
                      static_cast<float>(height)};
        scene.textures = &textures;
        scene.tube = &tube;
        scene.torus = &torus;
        scene.floor = &floor;
        scene.camera = camera.get();
        scene.viewportAspect = static_cast<float>(height) / static_cast<float>(width);
        device->BeginScene();  // the layers draw inside a frame
    }
    ~PartRig() {
        device->EndScene();
        assets::ReleaseTextureTable(textures);
        device->Release();
    }
    PartRig(const PartRig&) = delete;
    PartRig& operator=(const PartRig&) = delete;

    // Adds a texture of one colour (packed ARGB) under the tag.
    void AddTexture(std::string_view tag, std::uint32_t colour) {
        const std::vector<std::uint32_t> image(256 * 256, colour);
        assets::TextureEntry& entry = textures.entries[textures.count++];
        entry.tag = assets::MakeAssetTag(tag);
        entry.texture = assets::CreateTextureFromImage(*device, image.data());
    }

    // The part frames' camera, and lighting off as every part frame after the first leaves it.
    void LookAtTheScene() {
        camera->eye = {10.0f, -3.0f, 3.0f};
        camera->target = {0.0f, 0.0f, 0.0f};
        render::UpdateCamera(*camera, *device, scene.viewportAspect);
        device->SetRenderState(gfx::RenderState::Lighting, 0);
    }

    void Clear(std::uint32_t colour = 0) {
        device->Clear(gfx::ClearTarget | gfx::ClearDepth, colour, 1.0f, 0);
    }

    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> pixels(device->BackBufferWidth() * device->BackBufferHeight());
        device->ReadBackBuffer(pixels.data());
        return pixels;
    }
    std::uint32_t Pixel(int x, int y) {
        return Pixels()[static_cast<std::size_t>(y) * device->BackBufferWidth() +
                        static_cast<std::size_t>(x)];
    }

    gfx::Device* device = nullptr;
    render::Mesh tube;
    render::Mesh torus;
    render::Mesh floor;
    std::unique_ptr<render::SceneCamera> camera;
    assets::TextureTable textures;
    PartScene scene;
};

inline int Red(std::uint32_t c) {
    return static_cast<int>(c >> 16 & 0xFF);
}
inline int Green(std::uint32_t c) {
    return static_cast<int>(c >> 8 & 0xFF);
}
inline int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

}  // namespace vesk::show::test
