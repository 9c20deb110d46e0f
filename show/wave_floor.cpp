// Lighting and specular are whatever the previous frame left (off and on from the second part
// frame), so what shows is the texture times the grey wave plus the highlight wave; in the very
// first part frame the device defaults leave the floor almost black.
#include "show/wave_floor.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_tag.h"
#include "render/matrix4.h"

namespace vesk::show {

namespace {

// Grey level g in red, green and blue, alpha 255.
std::uint32_t Grey(float level) {
    const auto g = static_cast<std::uint32_t>(level);
    return 0xFF000000u | g * 0x010101u;
}

}  // namespace

void WarpFloor(render::Mesh& floor, double p) {
    const double h = 0.5 * p;
    const std::size_t count = floor.workVertices.size();
    for (std::size_t i = 0; i < count; ++i) {
        render::MeshVertex& vertex = floor.workVertices[i];
        const double index = static_cast<double>(i);
        float x = vertex.position.x;
        const float y = vertex.position.y;
        float z = vertex.position.z;

        z = static_cast<float>(z * (1.0 + 0.1 * std::sin(0.1 * z + 0.01 * index + p)));
        // The left part of the floor keeps its x.
        if (x > -3.0f) {
            x = static_cast<float>(x * (1.0 + 0.1 * std::sin(0.1 * z + 0.01 * index + p)));
        }
        const float g = std::clamp(static_cast<float>(150.0 * std::sin(y + 0.1 * index + x + p)),
                                   0.0f, FloorGreyLimit);
        const float s =
            std::clamp(static_cast<float>(1.3 * std::sin(0.1 * x + y + h) * (0.2 * g + 0.8)), 0.0f,
                       FloorGreyLimit);

        vertex.position.x = x;
        vertex.position.z = z;
        vertex.diffuse = Grey(g);
        vertex.specular = Grey(s);
    }
}

void DrawWavePlane(const PartScene& scene, double p) {
    gfx::Device& device = *scene.device;
    render::Mesh& floor = *scene.floor;

    device.SetRenderState(gfx::RenderState::ShadeMode, gfx::ShadeMode::Gouraud);

    WarpFloor(floor, p);
    floor.ComputeNormals();
    floor.UploadVertices();
    floor.UploadIndices();
    floor.ResetWorkingCopy();

    device.SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::CounterClockwise);
    floor.world = render::EulerRotation(3.4415927f, render::HalfPi, 4.712389f);
    device.SetTexture(0, SceneTexture(scene, assets::MakeAssetTag("LOGG")));
    floor.Draw(device, true);
    device.SetTexture(0, nullptr);
    device.SetTexture(1, nullptr);
}

}  // namespace vesk::show
