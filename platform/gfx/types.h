// Values and records of the graphics device: result codes, formats, states and the plain
// records (matrix, material, light, viewport) that the show hands to it. Numeric values are
// our own except where the show depends on them (fill modes, vertex format codes).
#pragma once

#include <cstdint>
#include <type_traits>

namespace vesk::gfx {

// Result of a device call. Every call that can fail returns one.
enum class Result : std::int32_t {
    Ok = 0,
    Fail = -1,         // generic failure (a creation or lock that did not work)
    InvalidCall = -2,  // bad arguments, or a call not allowed in the current state
    OutOfMemory = -3,
    NotAvailable = -4,  // a format or feature the device does not offer
};
inline bool Succeeded(Result result) {
    return result == Result::Ok;
}

enum class Format : std::uint32_t {
    Unknown = 0,
    X8R8G8B8,
    A8R8G8B8,
    R5G6B5,
    A4R4G4B4,
    // Depth-stencil formats, in the order the show window tries them.
    D24S8,
    D24X4S4,
    D24X8,
    D15S1,
    D32,
    D16,
    // A display format the device does not render to (reported, then skipped by the setup).
    Other,
};

int BitsPerPixel(Format format);  // 32, 16, or 0 for formats that are not colour formats

// Vertex formats: exactly two exist.
constexpr std::uint32_t VertexFormatMesh =
    0x1D2;  // position, normal, diffuse, specular, uv: 40 bytes
constexpr std::uint32_t VertexFormatScreen = 0x144;  // x, y, z, rhw, diffuse, uv: 28 bytes

enum class PrimitiveType : std::uint32_t { TriangleList, TriangleFan };

enum class FillMode : std::uint32_t { Wireframe = 2, Solid = 3 };
enum class ShadeMode : std::uint32_t { Flat = 1, Gouraud = 2 };
enum class CullMode : std::uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class Compare : std::uint32_t {
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
enum class Blend : std::uint32_t { Zero = 1, One, SourceAlpha, InverseSourceAlpha };
enum class MaterialSource : std::uint32_t { Material = 0, Colour1 = 1, Colour2 = 2 };

enum class RenderState : std::uint32_t {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    FillMode,
    ShadeMode,
    CullMode,
    Lighting,
    SpecularEnable,
    Ambient,  // packed ARGB global ambient light
    ColourVertex,
    LocalViewer,
    NormalizeNormals,
    DiffuseMaterialSource,
    SpecularMaterialSource,
    AmbientMaterialSource,
    EmissiveMaterialSource,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    AlphaTestEnable,
    AlphaRef,
    AlphaFunc,
    FogEnable,
    DitherEnable,
    StencilEnable,
    Count
};

enum class TextureOp : std::uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate, Add };
enum class TextureArg : std::uint32_t { Diffuse = 0, Current = 1, Texture = 2 };
enum class TextureFilter : std::uint32_t { None = 0, Point = 1, Linear = 2 };
enum class TextureAddress : std::uint32_t { Wrap = 1, Clamp = 3 };

enum class StageState : std::uint32_t {
    ColourOp,
    ColourArg1,
    ColourArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    MinFilter,
    MagFilter,
    MipFilter,
    AddressU,
    AddressV,
    Count
};
constexpr int StageCount = 8;

// A texture stage's operations and arguments, for its colour and for its alpha.
struct StageOps {
    TextureOp colourOp = TextureOp::Disable;
    TextureArg colourArg1 = TextureArg::Texture;
    TextureArg colourArg2 = TextureArg::Current;
    TextureOp alphaOp = TextureOp::Disable;
    TextureArg alphaArg1 = TextureArg::Texture;
    TextureArg alphaArg2 = TextureArg::Current;
};

// What a draw does to a pixel besides its texture stages: specular add, alpha and depth tests,
// blending, shading and fill.
struct PixelOps {
    bool specular = false;
    bool alphaTest = false;
    std::uint32_t alphaRef = 0;  // 0…255
    Compare alphaFunc = Compare::Always;
    bool depthTest = false;  // there is a depth buffer and the test is on
    bool depthWrite = false;
    Compare depthFunc = Compare::LessEqual;
    bool blend = false;  // off too when the factors are one and zero, which change nothing
    Blend sourceBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    bool flat = false;
    bool wireframe = false;
};

// An enumerated value of a render or stage state (fill, shade and cull mode, comparison, blend,
// material source, texture op, arg, filter, address). The device stores states as numbers.
template <typename Value>
concept StateEnum =
    std::is_enum_v<Value> && std::is_same_v<std::underlying_type_t<Value>, std::uint32_t>;

// The number a render or stage state holds for an enumerated value.
template <StateEnum Value>
constexpr std::uint32_t StateValue(Value value) {
    return static_cast<std::uint32_t>(value);
}

enum class TransformKind : std::uint32_t { World, View, Projection };

// Clear flags.
constexpr std::uint32_t ClearTarget = 1;
constexpr std::uint32_t ClearDepth = 2;
constexpr std::uint32_t ClearStencil = 4;

// Lock flags.
constexpr std::uint32_t LockDiscard = 1;  // the old content may be dropped (dynamic buffers)

// Resource usage and pool, as far as the show asks for them.
constexpr std::uint32_t UsageWriteOnly = 1;
constexpr std::uint32_t UsageDynamic = 2;
enum class Pool : std::uint32_t { Default, Managed };

// Row-major 4 × 4 matrix; points are row vectors multiplied on the left, translation in row 3.
struct Matrix {
    float m[4][4];
};

struct ColourValue {
    float r, g, b, a;
};

struct Vector {
    float x, y, z;
};

struct Material {
    ColourValue diffuse;
    ColourValue ambient;
    ColourValue specular;
    ColourValue emissive;
    float power;
};

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type;
    ColourValue diffuse;
    ColourValue specular;
    ColourValue ambient;
    Vector position;
    Vector direction;
    float range;
    float falloff;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;
    float phi;
};

struct Viewport {
    std::uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct LockedRect {
    int pitch;  // bytes from one row to the next
    void* bits;
};

// Capabilities the show reads.
constexpr std::uint32_t CompareCapsGreaterEqual = 1u << 6;
struct Capabilities {
    std::uint32_t alphaCompareCaps;  // one bit per Compare value: 1 << (value - 1)
    std::uint32_t maxTextureWidth;
    std::uint32_t maxTextureHeight;
};

// Device creation behaviour bits (the show's values).
constexpr std::uint32_t BehaviourSoftwareVertexProcessing = 0x20;
constexpr std::uint32_t BehaviourMultithreaded = 0x04;
constexpr std::uint32_t BehaviourHardwareVertexProcessing = 0x40;
constexpr std::uint32_t BehaviourMixedVertexProcessing = 0x80;

}  // namespace vesk::gfx
