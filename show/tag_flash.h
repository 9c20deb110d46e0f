// The tag flash: four seconds after a music trigger, one of the five tag pictures fills the
// screen, flickering, with its joke caption, a pulsing glow of stretched additive copies and a
// layer of additive noise on top. The "JUDO" picture gets the lit torus drawn into it.
#pragma once

#include <array>

#include "assets/asset_tag.h"
#include "show/part_scene.h"

namespace vesk::show {

constexpr int FlashTagCount = 5;

// The pictures the flashes cycle through, in order.
inline constexpr std::array<assets::AssetTag, FlashTagCount> FlashTags = {
    assets::MakeAssetTag("RING"), assets::MakeAssetTag("JUDO"), assets::MakeAssetTag("GAY"),
    assets::MakeAssetTag("PEAC"), assets::MakeAssetTag("POWR")};

struct FlashCaption {
    const char* text;
    float x;
    float y;
};

// The caption of FlashTags[tagNumber] and where it is anchored.
const FlashCaption& FlashCaptionOf(int tagNumber);

// Draws the flash of FlashTags[tagNumber] at PartTime p over the whole frame. Calls rand()
// three times: the picture's brightness, the glow's offset, the noise's brightness. Leaves
// "NOIS" on stage 0, lighting, depth test and culling off.
void DrawTagFlash(const PartScene& scene, double p, int tagNumber);

}  // namespace vesk::show
