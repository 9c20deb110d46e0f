// The tubes are drawn with lighting off and no texture, so all four draws come out flat black;
// the depth test is off, so they cover the caption drawn before them but not the page after.
#include "show/tubes.h"

#include <algorithm>
#include <cmath>

#include "render/matrix4.h"

namespace vesk::show {

namespace {

// One of the four draws: turned about x, then moved by its translation row.
void PlaceTube(render::Mesh& tube, float angle, render::Vector3 translation) {
    tube.world = render::EulerRotation(angle, 0.0f, 0.0f);
    tube.world.m[3][0] = translation.x;
    tube.world.m[3][1] = translation.y;
    tube.world.m[3][2] = translation.z;
}

}  // namespace

const char* TubeCaption(double p) {
    const auto c = static_cast<float>(std::fmod(p, 10.0));
    if (c < 5.0f)
        return "touch me";
    if (c > 5.0f && c < 9.0f)
        return "eat me";
    if (c > 9.0f)
        return "fuck me";
    return nullptr;
}

void DeformTube(render::Mesh& tube, double p) {
    const double wobble = std::sin(p);
    const std::size_t count = std::min(tube.restVertices.size(), tube.workVertices.size());
    // The vertices of one ring share their normal's y and so their turn: it is worked out once
    // per run of equal y.
    float turnedFor = 0.0f;
    render::Matrix4 turn{};
    bool haveTurn = false;
    for (std::size_t i = 0; i < count; ++i) {
        const render::MeshVertex& rest = tube.restVertices[i];
        render::MeshVertex& work = tube.workVertices[i];
        const float ny = rest.normal.y;
        if (!haveTurn || ny != turnedFor) {
            const auto angle = static_cast<float>(p + 15.0 * ny);
            turn = render::EulerRotation(angle, static_cast<float>(wobble + angle), angle);
            turnedFor = ny;
            haveTurn = true;
        }
        work.position = render::TransformPoint(rest.position, turn);
        render::Scale(work.position, std::fabs(ny));
        work.diffuse = TubeSilhouetteColour;
    }
}

void DrawTubes(const PartScene& scene, double p) {
    gfx::Device& device = *scene.device;
    render::Mesh& tube = *scene.tube;

    DeformTube(tube, p);
    tube.ComputeNormals();
    tube.UploadVertices();
    tube.UploadIndices();

    if (const char* caption = TubeCaption(p)) {
        DrawSceneString(scene, 0.18f, 0.82f, 0.0375f, 0.0375f, 0.0f, 0xFFFFFFFF, caption);
    }

    device.SetRenderState(gfx::RenderState::ZEnable, 0);

    const auto q = static_cast<float>(0.1 * p);
    const float across = q + render::HalfPi;
    const struct {
        float angle;
        render::Vector3 translation;
    } draws[] = {
        {q, {static_cast<float>(std::fmod(q, 25.0f)) - 10.0f, 0.0f, 0.0f}},
        {q, {-10.0f, 0.0f, 0.0f}},
        {across, {0.0f, 0.0f, static_cast<float>(std::fmod(q, 200.0f)) - 100.0f}},
        {across, {0.0f, 0.0f, -100.0f}},
    };
    for (const auto& draw : draws) {
        PlaceTube(tube, draw.angle, draw.translation);
        tube.Draw(device, true);
    }
}

}  // namespace vesk::show
