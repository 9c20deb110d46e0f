// The glow stays faint (at most level 43 per copy), so the additive copies only lift the
// picture a little; the noise layer does most of the flicker.
#include "show/tag_flash.h"

#include <cmath>
#include <cstdlib>

#include "app/frame.h"
#include "render/scene_light.h"
#include "text/draw_string.h"

namespace vesk::show {

namespace {

// Entry i is the caption of FlashTags[i], so the two arrays must keep the same order; x and y are
// where DrawTagFlash anchors the caption through DrawSceneString.
constexpr std::array<FlashCaption, FlashTagCount> FlashCaptions = {{
    {"The Lord of the rings?", 0.4f, 0.2f},
    {"Since i met the torus\nI can do judo!", 0.4f, 0.2f},
    {"the association of\ngay pilots recommend\nthe torus", 0.4f, 0.2f},
    {"Torus\nbrings\nPEACE\nto\nthe\npeople!", 0.8f, 0.0f},
    {"the torus gave\nme POWER!", 0.65f, 0.2f},
}};

// DrawTagFlash compares the chosen tag with this one, and only the match draws the torus into the
// picture.
constexpr assets::AssetTag JudoTag = assets::MakeAssetTag("JUDO");

// One byte in alpha, red, green and blue.
std::uint32_t Grey(std::uint32_t level) {
    // Multiplying the low byte by 0x01010101 copies it into all four bytes, so level 100 (0x64)
    // gives 0x64646464; a level above 255 keeps only its low byte, so 300 becomes 44.
    return (level & 0xFF) * 0x01010101u;
}

// Covers the area from corner (0, 0) to (1, 1) with whatever texture and blend states are set on
// the device.
void FullScreenQuad(const PartScene& scene, std::uint32_t colour) {
    text::DrawQuad(*scene.device, scene.area, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

}  // namespace

// There is no range check, so tagNumber must lie in 0 … FlashTagCount − 1.
const FlashCaption& FlashCaptionOf(int tagNumber) {
    return FlashCaptions[static_cast<std::size_t>(tagNumber)];
}

void DrawTagFlash(const PartScene& scene, double p, int tagNumber) {
    gfx::Device& device = *scene.device;
    const assets::AssetTag tag = FlashTags[static_cast<std::size_t>(tagNumber)];

    device.SetTexture(0, SceneTexture(scene, tag));
    // The picture's grey level is 100 … 149, so it flickers from frame to frame.
    const int brightness = std::rand() % 50 + 100;
    FullScreenQuad(scene, Grey(static_cast<std::uint32_t>(brightness)));

    render::SetSceneLight(device);
    render::Mesh& torus = *scene.torus;
    PlaceTorus(torus, p);
    device.SetRenderState(gfx::RenderState::ShadeMode, gfx::ShadeMode::Flat);
    device.SetRenderState(gfx::RenderState::SpecularEnable, 1);
    device.SetRenderState(gfx::RenderState::ZEnable, 1);
    device.SetRenderState(gfx::RenderState::Lighting, 1);
    device.SetTexture(0, nullptr);
    // The torus is placed and the lit, depth-tested states are set for every tag, but only the
    // "JUDO" picture gets the torus drawn.
    if (tag == JudoTag)
        torus.Draw(device, false);

    // Lighting and the depth test go off before the caption, so the caption is drawn flat and over
    // the torus.
    device.SetRenderState(gfx::RenderState::Lighting, 0);
    device.SetRenderState(gfx::RenderState::ZEnable, 0);
    device.SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);

    const FlashCaption& caption = FlashCaptionOf(tagNumber);
    DrawSceneString(scene, caption.x, caption.y, 0.155f, 0.175f, 0.0f, 0xFFFFFFFF, caption.text);

    device.SetTexture(0, SceneTexture(scene, tag));
    app::SetAlphaBlend(device, true);
    app::SetAdditiveBlend(device);

    // Four copies, each stretched sideways about the centre to width 1 + 2v.
    const auto pulse = static_cast<float>(std::fabs(std::sin(p)));
    // The offset is 0 … 0.255 from rand() plus |sin p|, so it lies between 0 and about 1.255.
    const float offset = static_cast<float>(std::rand() & 0xFF) * 0.001f + pulse;
    // The float steps give u = 0, 0.3, 0.6 and 0.9. For example, with offset 0.1, v is 0.1, 0.4,
    // 0.7 and 1.0, which gives levels 2, 8, 14 and 20 and quads from −v to 1 + v.
    for (float u = 0.0f; u < 1.0f; u += 0.3f) {
        const float v = u + offset;
        const auto level = static_cast<std::uint32_t>(20.0f * v);
        text::DrawQuad(device, scene.area, -v, 0.0f, v + 1.0f, 1.0f, Grey(level));
    }

    // The noise level is the picture's brightness plus 0 … 49, so it lies in 100 … 198.
    const int noise = brightness + std::rand() % 50;
    device.SetTexture(0, SceneTexture(scene, assets::MakeAssetTag("NOIS")));
    FullScreenQuad(scene, Grey(static_cast<std::uint32_t>(noise)));

    app::SetAlphaBlend(device, false);
}

}  // namespace vesk::show
