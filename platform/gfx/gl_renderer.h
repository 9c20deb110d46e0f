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
#include "platform/gfx/gl_draw.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/gl_program_key.h"
#include "platform/gfx/gl_stream_ring.h"
#include "platform/gfx/gl_surface.h"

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

// What the renderer has sent GL so far, for benchmarks and tests.
struct GlCounts {
    std::uint64_t frames = 0;         // shown or read back
    std::uint64_t drawCalls = 0;      // glDrawElements
    std::uint64_t streamUploads = 0;  // vertex and index uploads
    std::uint64_t orphanings = 0;     // stream storage replaced
    std::uint64_t textureUploads = 0;
    std::uint64_t programsBuilt = 0;
};

// How the renderer streams geometry; tests change it to reach the rare paths.
struct GlStreamOptions {
    bool merge = true;                     // consecutive draws of the same state as one draw call
    std::size_t smallestRing = 64u << 10;  // the least storage of a stream ring, in bytes
    // Where the renderer keeps its counts (read after the backend has finished), or null.
    GlCounts* counts = nullptr;
};

class GlRenderer {
  public:
    GlRenderer(const BackBufferSpec& backBuffer, GlSurface& surface,
               const GlStreamOptions& options = {});
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Creates the context and the renderer's GL objects; false with the reason.
    bool Start(std::string* reason);
    // Creates every GL object the renderer draws with from what it keeps: the back buffer, the
    // vertex array, the stream buffers and the programs of every key it has seen (submitted
    // all before any is asked about); samplers and textures come back as draws need them.
    // Start calls it once the context is current; after a lost context comes back, call it
    // once the old names are forgotten (ForgetGlObjects). False with the reason.
    bool CreateGlObjects(std::string* reason);
    // Drops the names of a context that is gone, without deleting them (they died with it).
    void ForgetGlObjects();
    // The context lost every object (a browser may drop it and give it back empty): forgets them
    // and makes them again (CreateGlObjects); the backend uploads each texture again. False with
    // the reason.
    bool Recreate(std::string* reason);
    // The GL renderer string, for the user.
    const std::string& RendererName() const { return rendererName_; }

    void Upload(const GlTextureUpload& upload);
    void Forget(std::uint64_t texture);
    void Clear(const Viewport& viewport, std::uint32_t flags, std::uint32_t colour, float z);
    void Draw(const GlDraw& draw);
    // Builds the program of `draw` ahead of its first real draw, and draws it where no pixel is
    // (an empty scissor rectangle), so that a driver that builds code for a state at its first
    // draw does so now. Programs prepared one after another are submitted to the driver and only
    // asked about by FinishPreparing (or the first draw that needs one), so the driver may build
    // them in parallel; FinishPreparing then sends the empty draws.
    void Prepare(const GlDraw& draw);
    void FinishPreparing();
    // Shows the back buffer on the surface.
    void Show();
    // Packed X8R8G8B8, rows from the top.
    void Read(std::uint32_t* pixels);

  private:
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
    // A clear, or draws of one state, waiting for the frame's geometry to be uploaded.
    struct Batch {
        bool clear = false;
        Viewport clearViewport{};
        std::uint32_t clearFlags = 0, clearColour = 0;
        float clearZ = 1.0f;
        GlDrawState state;
        GlProgram* program = nullptr;
        bool lines = false;
        bool empty = false;         // drawn where no pixel is (Prepare)
        std::size_t firstByte = 0;  // the batch's vertices in the staged bytes
        std::uint32_t vertexCount = 0;
        std::size_t firstIndex = 0;  // its indices in the staged indices, from its first vertex
        std::size_t indexCount = 0;
    };
    GlProgram* ProgramFor(const GlProgramKey& key);
    // The program of `key`, submitted if it is new, not asked about.
    GlProgram& Submitted(const GlProgramKey& key);
    // Asks about every program submitted and not yet asked about.
    void CompletePrograms();
    // Adds `draw` to the batches, to the last one where it merges.
    void Stage(const GlDraw& draw, GlProgram& program, bool empty);
    unsigned SamplerFor(const GlSamplerKey& key);
    void UseProgram(unsigned name);
    void SetScissor(const Viewport& viewport);
    void SetDepthMask(bool write);
    void SetUniforms(GlProgram& program, const GlDrawState& draw);
    void SetFixedState(const GlFixedState& fixed);
    void BindTexture(int unit, unsigned texture, unsigned sampler);
    // Points the vertex attributes at the vertex buffer's start for the format and stride.
    void SetAttributes(std::uint8_t meshFormat, std::uint32_t stride);
    // Uploads the staged vertices and indices and runs the batches waiting for them, in order.
    void Flush();
    void RunClear(const Batch& batch);
    void RunDraw(const Batch& batch, std::size_t indexAt);
    // Writes `bytes` into the stream buffer bound to `target` through `ring`; returns where.
    std::size_t Upload(unsigned target, GlStreamRing& ring, const void* data, std::size_t bytes,
                       std::size_t align);
    void Release();

    BackBufferSpec backBuffer_;
    GlSurface& surface_;
    GlStreamOptions options_;
    GlCounts ownCounts_;
    GlCounts& counts_;
    bool started_ = false;
    std::string rendererName_;
    unsigned framebuffer_ = 0, colourBuffer_ = 0, depthBuffer_ = 0;
    unsigned vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GlStreamRing vertexRing_, indexRing_;
    std::unordered_map<GlProgramKey, std::unique_ptr<GlProgram>, GlProgramKeyHash> programs_;
    GlProgramKey lastKey_{};
    GlProgram* lastProgram_ = nullptr;
    std::unordered_map<std::uint64_t, unsigned> textures_;
    std::vector<std::pair<GlSamplerKey, unsigned>> samplers_;
    Sent sent_;
    bool flatFromFirst_ = true;
    bool polygonModes_ = true;             // the API draws triangles as lines itself
    std::uint8_t attributeFormat_ = 0xFF;  // the attributes as set last (0xFF: not yet)
    std::uint32_t attributeStride_ = 0;
    std::vector<Batch> batches_;
    std::vector<std::uint8_t> stagedVertices_;
    std::vector<std::uint32_t> stagedIndices_;
};

}  // namespace vesk::gfx
