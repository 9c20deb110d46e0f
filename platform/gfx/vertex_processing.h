// Vertex processing: the mesh format (0x1D2) through world, view and projection with
// fixed-function lighting in camera space, and the pre-transformed screen format (0x144).
#pragma once

#include <cstdint>

#include "platform/gfx/device_state.h"
#include "platform/gfx/pipeline_vertex.h"

namespace vesk::gfx {

constexpr std::uint32_t MeshVertexBytes = 40;
constexpr std::uint32_t ScreenVertexBytes = 28;

// Everything about the current state the transform and lighting of one draw needs, worked
// out once per draw.
struct VertexSetup {
    Matrix worldViewProjection;
    Matrix worldView;
    float normalMatrix[3][3];  // inverse transpose of worldView's upper 3 × 3, row vectors
    bool lighting = false;
    bool normalise = false;
    bool localViewer = true;
    bool specular = false;
    bool colourVertex = true;
    MaterialSource diffuseSource, specularSource, ambientSource, emissiveSource;
    Material material;
    ColourValue globalAmbient;
    struct CameraLight {
        Light light;
        float position[3];   // camera space
        float direction[3];  // camera space, normalised, towards where the light shines
    };
    CameraLight lights[LightCount];
    int lightCount = 0;
};

VertexSetup MakeVertexSetup(const DeviceState& state);

// Transforms and lights `count` mesh vertices read `stride` bytes apart.
void ProcessMeshVertices(const VertexSetup& setup, const std::uint8_t* data, std::uint32_t stride,
                         std::uint32_t count, PipelineVertex* out);

// Reads pre-transformed vertices: x, y are pixels from the viewport's corner (offset by the
// viewport origin here), z depth, rhw 1/w; there is no specular colour.
void ReadScreenVertices(const Viewport& viewport, const std::uint8_t* data, std::uint32_t stride,
                        std::uint32_t count, PipelineVertex* out);

// Unpacks an ARGB word to floats in 0…255.
void UnpackColour(std::uint32_t argb, float out[4]);

}  // namespace vesk::gfx
