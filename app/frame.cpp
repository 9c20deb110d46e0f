/*
 * Brackets one frame and sets single render states on the device. BeginFrame and EndFrame go
 * around each frame's drawing. The setters change one or two device states each and keep no state
 * of their own.
 */
#include "app/frame.h"

namespace vesk::app {

namespace {

// Render states take 1 and 0 as on and off.
std::uint32_t Bool(bool on) {
    return on ? 1u : 0u;
}

}  // namespace

void BeginFrame(Display& display, std::uint32_t clearColour) {
    gfx::Device& device = *display.device;
    device.BeginScene();
    std::uint32_t flags = gfx::ClearTarget | gfx::ClearDepth;
    // The test uses the bits chosen in setup, not the format a fallback device runs at. Depth is
    // cleared to 1.0 and stencil to 0.
    if (display.bitsPerPixel == 32)
        flags |= gfx::ClearStencil;
    device.Clear(flags, clearColour, 1.0f, 0);
}

void EndFrame(Display& display) {
    display.device->EndScene();
    display.device->Present();
}

void SetMaterialFromColour(gfx::Device& device, std::uint32_t colour) {
    const float scale = 1.0f / 255.0f;
    gfx::Material material{};
    material.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    material.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    material.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.power = 35.0f;
    // The colour's bytes are read as ARGB. For 0x101010, red, green and blue each become 16/255 ≈
    // 0.063 and alpha becomes 0.
    material.ambient = {static_cast<float>((colour >> 16) & 0xFF) * scale,
                        static_cast<float>((colour >> 8) & 0xFF) * scale,
                        static_cast<float>(colour & 0xFF) * scale,
                        static_cast<float>((colour >> 24) & 0xFF) * scale};
    device.SetMaterial(material);
    // With white ambient light, the lit ambient term equals the material's ambient colour.
    device.SetRenderState(gfx::RenderState::Ambient, 0xFFFFFFFFu);
}

void SetAlphaBlend(gfx::Device& device, bool on) {
    device.SetRenderState(gfx::RenderState::AlphaBlendEnable, Bool(on));
}

void SetAdditiveBlend(gfx::Device& device) {
    device.SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::One);
    device.SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::One);
}

void SetCullMode(gfx::Device& device, gfx::CullMode mode) {
    device.SetRenderState(gfx::RenderState::CullMode, mode);
}

void SetLighting(gfx::Device& device, bool on) {
    device.SetRenderState(gfx::RenderState::Lighting, Bool(on));
}

}  // namespace vesk::app
