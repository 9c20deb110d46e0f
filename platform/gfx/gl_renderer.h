// The OpenGL side of the GL backend: owns the context's objects and turns recorded draws into
// GL calls. Lives on the backend's command thread only; nothing here is shared.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/gl_program_key.h"
#include "platform/gfx/gl_surface.h"
#include "platform/gfx/vertex_processing.h"

namespace vesk::gfx {

// A texture's levels as ARGB words, copied when its CPU copy changed.
struct GlTextureUpload {
    std::uint64_t id = 0;
    struct Level {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> texels;
    };
    std::vector<Level> levels;
};

struct GlSamplerKey {
    std::uint8_t minFilter = 0, magFilter = 0, mipFilter = 0, addressU = 0, addressV = 0;
    friend bool operator==(const GlSamplerKey&, const GlSamplerKey&) = default;
};

// The fixed-function state of a draw that GL holds outside its program (and the alpha
// reference, a uniform).
struct GlFixedState : PixelOps {
    Viewport viewport{};  // also the scissor rectangle
    CullMode cull = CullMode::None;
};

// Everything one draw needs, copied out of the device state when it was made.
struct GlDraw {
    GlProgramKey key;
    VertexSetup setup;  // transforms, material and camera-space lights
    GlFixedState fixed;
    std::array<std::uint64_t, StageCount> textures{};  // 0: none
    std::array<GlSamplerKey, StageCount> samplers{};
    std::uint32_t stride = 0;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle, the flat vertex first
};

class GlRenderer {
  public:
    GlRenderer(const BackBufferSpec& backBuffer, GlSurface& surface);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Creates the context and the back buffer; false with the reason.
    bool Start(std::string* reason);
    // The context lost every object (a browser may drop it and give it back empty): forgets
    // them and builds the back buffer and the streams again; programs, samplers and textures
    // come back as draws ask for them (the backend uploads each texture again). False with the
    // reason.
    bool Recreate(std::string* reason);
    // The GL renderer string, for the user.
    const std::string& RendererName() const { return rendererName_; }

    void Upload(const GlTextureUpload& upload);
    void Forget(std::uint64_t texture);
    void Clear(const Viewport& viewport, std::uint32_t flags, std::uint32_t colour, float z);
    void Draw(const GlDraw& draw);
    // Shows the back buffer on the surface.
    void Show();
    // Packed X8R8G8B8, rows from the top.
    void Read(std::uint32_t* pixels);

  private:
    struct Program;
    // What GL holds now, as this renderer last set it, so a draw sends only what changed.
    // Unknown values (-1, or ~0u for names) are always sent.
    struct Sent {
        int scissor[4] = {-1, -1, -1, -1};
        int depthTest = -1, depthMask = -1, depthFunc = -1;
        int blend = -1, sourceBlend = -1, destBlend = -1;
        int cullFace = -1, cullMode = -1, polygonMode = -1;
        unsigned program = ~0u;
        int activeUnit = -1;
        unsigned textures[StageCount], samplers[StageCount];
        Sent() {
            for (int i = 0; i < StageCount; ++i)
                textures[i] = samplers[i] = ~0u;
        }
    };
    Program* ProgramFor(const GlProgramKey& key);
    unsigned SamplerFor(const GlSamplerKey& key);
    void UseProgram(unsigned name);
    void SetScissor(const Viewport& viewport);
    void SetDepthMask(bool write);
    void SetUniforms(Program& program, const GlDraw& draw);
    void SetFixedState(const GlFixedState& fixed);
    void BindTexture(int unit, unsigned texture, unsigned sampler);
    // Points the vertex attributes at the vertex buffer's start for the format and stride.
    void SetAttributes(std::uint8_t meshFormat, std::uint32_t stride);
    // The draw's indices as the API needs them (see gl_dialect.h), counted from `firstVertex`:
    // as recorded, with the flat vertex moved last, or the triangles' edges as lines.
    const std::vector<std::uint32_t>& DrawnIndices(const GlDraw& draw, std::uint32_t firstVertex);
    bool CreateObjects(std::string* reason);
    void Release();

    BackBufferSpec backBuffer_;
    GlSurface& surface_;
    bool started_ = false;
    std::string rendererName_;
    unsigned framebuffer_ = 0, colourBuffer_ = 0, depthBuffer_ = 0;
    unsigned vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    std::size_t vertexOffset_ = 0, indexOffset_ = 0;  // where the streams' next bytes go
    std::unordered_map<GlProgramKey, std::unique_ptr<Program>, GlProgramKeyHash> programs_;
    GlProgramKey lastKey_{};
    Program* lastProgram_ = nullptr;
    std::unordered_map<std::uint64_t, unsigned> textures_;
    std::vector<std::pair<GlSamplerKey, unsigned>> samplers_;
    Sent sent_;
    bool flatFromFirst_ = true;
    bool polygonModes_ = true;   // the API draws triangles as lines itself
    bool edgesAsLines_ = false;  // the current draw is wireframe where triangles only fill
    std::uint8_t attributeFormat_ = 0xFF;  // the attributes as set last (0xFF: not yet)
    std::uint32_t attributeStride_ = 0;
    std::vector<std::uint32_t> drawnIndices_;
};

}  // namespace vesk::gfx
