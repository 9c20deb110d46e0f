// The frame bracket and the one-call render-state helpers every layer of the show uses.
#pragma once

#include <cstdint>

#include "app/display.h"
#include "platform/gfx/types.h"

namespace vesk::app {

// BeginScene, then clear target and depth (and stencil when 32 bits per pixel were chosen).
void BeginFrame(Display& display, std::uint32_t clearColour);
// EndScene, then present the whole back buffer.
void EndFrame(Display& display);

// White diffuse and specular, ambient from the colour's bytes (alpha included), power 35; and
// the device's ambient light set to white.
void SetMaterialFromColour(gfx::Device& device, std::uint32_t colour);

void SetAlphaBlend(gfx::Device& device, bool on);
void SetAdditiveBlend(gfx::Device& device);
void SetCullMode(gfx::Device& device, gfx::CullMode mode);
void SetLighting(gfx::Device& device, bool on);

}  // namespace vesk::app
