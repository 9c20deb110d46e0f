// The graphics device: a fixed-function 3D device in the shape the show draws with, drawn by
// one of two backends (the software rasteriser or OpenGL). One instance per process (created
// through the DisplaySystem), used from several threads: every public call is serialised on
// the device's own lock. Resources (device_resources.h) are reference counted and released by
// their owner with Release().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gfx/device_resources.h"
#include "platform/gfx/types.h"

namespace vesk::platform {
class Presenter;
}

namespace vesk::gfx {

class Backend;
struct BackBufferSpec;

using StateBlockHandle = std::uint32_t;  // 0 is never a valid block

// What the device is created with (the presentation parameters the show window fills).
struct PresentParameters {
    std::uint32_t backBufferWidth = 0;   // 0: the window's client width
    std::uint32_t backBufferHeight = 0;  // 0: the window's client height
    Format backBufferFormat = Format::X8R8G8B8;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    Format autoDepthStencilFormat = Format::D24S8;
    std::uint32_t refreshRate = 0;
    bool waitForRetrace = false;  // fullscreen only: present once per vertical retrace
};

// The back buffer a device with these parameters draws into.
BackBufferSpec BackBufferOf(const PresentParameters& parameters);

class Device {
  public:
    // A device with a back buffer of the given size and format and its depth buffer. Frames go
    // to the presenter (which must outlive the device; null drops them). Textures may be at
    // most maxTextureSize texels wide and high. The backend draws (null: the software one).
    Device(const PresentParameters& parameters, platform::Presenter* presenter,
           std::uint32_t maxTextureSize = 4096);
    Device(const PresentParameters& parameters, platform::Presenter* presenter,
           std::uint32_t maxTextureSize, std::unique_ptr<Backend> backend);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device itself is owned like a resource by its creator.
    std::uint32_t AddRef();
    std::uint32_t Release();

    // --- Frame
    Result BeginScene();
    Result EndScene();
    // Clears the whole viewport: target to colour (packed ARGB), depth to z. No stencil bits are
    // kept (nothing draws with a stencil test), so the stencil value changes nothing.
    Result Clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil);
    Result Present();

    // --- State
    Result SetRenderState(RenderState state, std::uint32_t value);
    template <StateEnum Value>
    Result SetRenderState(RenderState state, Value value) {
        return SetRenderState(state, StateValue(value));
    }
    Result GetRenderState(RenderState state, std::uint32_t* value);
    Result SetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value);
    template <StateEnum Value>
    Result SetTextureStageState(std::uint32_t stage, StageState state, Value value) {
        return SetTextureStageState(stage, state, StateValue(value));
    }
    Result GetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* value);
    Result SetTexture(std::uint32_t stage, Texture* texture);  // null unbinds
    Result SetMaterial(const Material& material);
    Result GetMaterial(Material* material);
    Result SetLight(std::uint32_t index, const Light& light);
    Result LightEnable(std::uint32_t index, bool enable);
    Result SetTransform(TransformKind kind, const Matrix& matrix);
    Result GetTransform(TransformKind kind, Matrix* matrix);
    Result SetViewport(const Viewport& viewport);
    Result GetViewport(Viewport* viewport);
    Result GetDeviceCaps(Capabilities* caps);

    // --- State blocks
    Result BeginStateBlock();
    Result EndStateBlock(StateBlockHandle* block);
    Result CaptureStateBlock(StateBlockHandle block);
    Result ApplyStateBlock(StateBlockHandle block);
    Result DeleteStateBlock(StateBlockHandle block);

    // --- Resources (each new resource has one reference, released by its owner)
    Result CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                         std::uint32_t usage, Format format, Pool pool, Texture** texture);
    Result CreateVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t vertexFormat,
                              Pool pool, VertexBuffer** buffer);
    Result CreateIndexBuffer(std::uint32_t bytes, std::uint32_t usage, Pool pool,
                             IndexBuffer** buffer);

    // --- Drawing
    Result SetVertexShader(std::uint32_t vertexFormat);  // VertexFormatMesh or VertexFormatScreen
    Result SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t stride);
    Result SetIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex);
    Result DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                         std::uint32_t primitiveCount);
    Result DrawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex,
                                std::uint32_t vertexCount, std::uint32_t startIndex,
                                std::uint32_t primitiveCount);
    Result DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                           std::uint32_t stride);

    // --- Back buffer access (tests, capture): a copy of the current back buffer as packed
    // X8R8G8B8 pixels, rows from the top.
    std::uint32_t BackBufferWidth() const;
    std::uint32_t BackBufferHeight() const;
    Format BackBufferFormat() const;
    void ReadBackBuffer(std::uint32_t* pixels);
    // After the backend's context lost its objects (a browser's WebGL context given back): the
    // backend makes them again from the resources the device keeps; false when it cannot.
    bool RecreateBackendObjects();
    // Which backend draws, and the same in words for the user ("the software device",
    // "OpenGL (...)").
    bool DrawsWithOpenGl() const;
    std::string BackendName() const;

    // --- Rehearsal (while a show loads): runs `draws` with each draw only announced to the
    // backend, which builds what such a draw needs (the GL backend's programs) and has it all
    // built when this returns; clears and presents are left out, and the device's state and
    // state blocks are as before. Runs nothing, and returns false, where the backend needs no
    // preparing (the software device), while recording a state block, or outside a scene.
    bool Rehearse(const std::function<void()>& draws);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    std::uint32_t references_ = 1;
};

}  // namespace vesk::gfx
