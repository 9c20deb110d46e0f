// What the OpenGL backend's generated shaders depend on: the fixed-function states that
// change the code rather than a value (vertex format, lighting and its colour sources, flat
// or Gouraud, the texture stages' operations, the alpha test's comparison). Worked out once
// per draw; one program is compiled per distinct key and kept.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx/device_state.h"
#include "platform/gfx/draw_state.h"

namespace vesk::gfx {

struct GlStageKey {
    std::uint8_t colourOp = 0, colourArg1 = 0, colourArg2 = 0;
    std::uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    std::uint8_t textured = 0;  // a texture is bound and an argument reads it
    friend bool operator==(const GlStageKey&, const GlStageKey&) = default;
};

struct GlProgramKey {
    std::uint8_t meshFormat = 0;  // 0x1D2 (else pre-transformed 0x144)
    std::uint8_t lighting = 0;
    std::uint8_t lightCount = 0;
    std::uint8_t specular = 0;
    std::uint8_t localViewer = 0;
    std::uint8_t normalise = 0;
    std::uint8_t colourVertex = 0;
    std::array<std::uint8_t, 4> sources{};  // diffuse, specular, ambient, emissive
    std::uint8_t flat = 0;
    std::uint8_t alphaTest = 0;  // 0: off, else the Compare value
    std::uint8_t stageCount = 0;
    std::array<GlStageKey, StageCount> stages{};
    friend bool operator==(const GlProgramKey&, const GlProgramKey&) = default;
};

struct GlProgramKeyHash {
    std::size_t operator()(const GlProgramKey& key) const;
};

// The key of a draw with `state`, decoded as `draw`.
GlProgramKey MakeGlProgramKey(const DeviceState& state, const DrawState& draw);

// The shading language of the generated sources: GLSL 3.30 core (desktop OpenGL) or GLSL ES
// 3.00 (OpenGL ES 3.0, WebGL2). The code is the same; only the version line and the default
// precisions differ.
enum class GlDialect : std::uint8_t { Core33, Es300 };

// The sources for a key (kept within what both dialects offer).
std::string GlVertexSource(const GlProgramKey& key, GlDialect dialect = GlDialect::Core33);
std::string GlFragmentSource(const GlProgramKey& key, GlDialect dialect = GlDialect::Core33);

}  // namespace vesk::gfx
