// The GL backend's device side: under the device lock it copies what a draw needs (state,
// vertices, triangles, changed textures) into commands for the command thread, which owns
// the context. Presents keep at most one frame in flight.
#include "platform/gfx/gl_backend.h"

#include <memory>
#include <unordered_map>

#include "platform/gfx/command_thread.h"
#include "platform/gfx/draw_state.h"
#include "platform/gfx/gl_renderer.h"
#include "platform/gfx/primitive_assembly.h"
#include "platform/gfx/resources.h"
#include "platform/presenter.h"

namespace vesk::gfx {

namespace {

template <StateEnum Value>
std::uint8_t Byte(Value value) {
    return static_cast<std::uint8_t>(StateValue(value));
}

class GlBackend final : public Backend {
  public:
    GlBackend(const BackBufferSpec& backBuffer, GlSurface& surface, const GlStreamOptions& options)
        : backBuffer_(backBuffer),
          surface_(surface),
          renderer_(std::make_shared<std::unique_ptr<GlRenderer>>(
              std::make_unique<GlRenderer>(backBuffer, surface, options))),
          thread_(std::make_shared<CommandThread>()) {}

    ~GlBackend() override {
        // The context's objects go on the thread that owns it, before the surface goes.
        thread_->Post([renderer = renderer_] { renderer->reset(); });
        thread_->Finish();
    }

    bool Start(std::string* reason) {
        bool started = false;
        thread_->Post([&] {
            started = (*renderer_)->Start(reason);
            rendererName_ = (*renderer_)->RendererName();
        });
        thread_->Finish();
        return started;
    }

    BackendKind Kind() const override { return BackendKind::OpenGl; }
    std::string Name() const override { return "OpenGL (" + rendererName_ + ")"; }

    void Clear(const Viewport& viewport, std::uint32_t flags, std::uint32_t colour,
               float z) override {
        thread_->Post([=, this] { (*renderer_)->Clear(viewport, flags, colour, z); });
    }

    void Draw(const DeviceState& state, const DrawCall& call) override {
        if (auto draw = MakeDraw(state, call, false))
            thread_->Post(
                [this, d = std::shared_ptr<GlDraw>(std::move(draw))] { (*renderer_)->Draw(*d); });
    }

    bool Prepares() const override { return true; }

    void Prepare(const DeviceState& state, const DrawCall& call) override {
        if (auto draw = MakeDraw(state, call, true))
            thread_->Post([this, d = std::shared_ptr<GlDraw>(std::move(draw))] {
                (*renderer_)->Prepare(*d);
            });
    }

    void FinishPreparing() override {
        thread_->Post([this] { (*renderer_)->FinishPreparing(); });
        thread_->Finish();
    }

    void Present(platform::Presenter* presenter, std::mutex& deviceLock) override {
        if (!surface_.Offscreen()) {
            std::uint64_t previous;
            {
                std::lock_guard lock(deviceLock);
                previous = lastPresent_;
                lastPresent_ = thread_->Post([this] { (*renderer_)->Show(); });
            }
            // One frame may be drawn while the one before is still being shown.
            thread_->WaitFor(previous);
            return;
        }
        if (!presenter)
            return;
        platform::FrameView view;
        {
            std::lock_guard lock(deviceLock);
            presented_.resize(static_cast<std::size_t>(backBuffer_.width) * backBuffer_.height);
            thread_->Post([this] { (*renderer_)->Read(presented_.data()); });
            thread_->Finish();
            view.width = static_cast<int>(backBuffer_.width);
            view.height = static_cast<int>(backBuffer_.height);
        }
        view.pitchPixels = view.width;
        view.pixels = presented_.data();
        presenter->Present(view);
    }

    void ReadBackBuffer(std::uint32_t* pixels) override {
        thread_->Post([this, pixels] { (*renderer_)->Read(pixels); });
        thread_->Finish();
    }

    bool RecreateObjects() override {
        bool made = false;
        thread_->Post([&] {
            std::string reason;
            made = (*renderer_)->Recreate(&reason);
        });
        thread_->Finish();
        // Every texture is uploaded again from its texels when a draw next uses it.
        uploaded_.clear();
        return made;
    }

  private:
    // What the renderer needs of a draw (of its first triangle only, with `firstOnly`); null when
    // no triangle is left to draw.
    std::unique_ptr<GlDraw> MakeDraw(const DeviceState& state, const DrawCall& call,
                                     bool firstOnly) {
        auto draw = std::make_unique<GlDraw>();
        AssembledTriangles reached = AssembleTriangles(call, draw->indices);
        if (reached.count == 0 || draw->indices.empty())
            return nullptr;
        if (firstOnly)
            draw->indices.resize(3);
        const std::uint8_t* first =
            call.vertices + static_cast<std::size_t>(reached.first) * call.stride;
        draw->vertices.assign(first, first + static_cast<std::size_t>(reached.count) * call.stride);
        draw->stride = call.stride;

        const DrawState decoded = DecodeDrawState(state, backBuffer_.depthBuffer);
        for (int s = 0; s < decoded.stageCount; ++s) {
            const DrawStage& stage = decoded.stages[s];
            if (!stage.texture)
                continue;
            draw->textures[s] = Track(*stage.texture->impl());
            draw->samplers[s] = {Byte(stage.minFilter), Byte(stage.magFilter),
                                 Byte(stage.mipFilter), Byte(stage.addressU), Byte(stage.addressV)};
        }
        draw->key = MakeGlProgramKey(state, decoded);
        if (draw->key.meshFormat)
            draw->setup = MakeVertexSetup(state);
        static_cast<PixelOps&>(draw->fixed) = decoded;
        draw->fixed.viewport = state.viewport;
        draw->fixed.cull = decoded.cull;
        return draw;
    }

    // The texture's id, after queueing an upload when the renderer's copy is stale.
    std::uint64_t Track(Texture::Impl& texture) {
        auto [it, added] = uploaded_.try_emplace(texture.id, texture.version + 1);
        if (added) {
            // A texture may go on any thread, and after this backend: the weak link then finds
            // no thread, and a renderer already gone has nothing to forget.
            std::weak_ptr<CommandThread> thread = thread_;
            texture.onRelease = [thread, renderer = renderer_](std::uint64_t id) {
                if (auto alive = thread.lock()) {
                    alive->Post([renderer, id] {
                        if (*renderer)
                            (*renderer)->Forget(id);
                    });
                }
            };
        }
        if (it->second != texture.version) {
            it->second = texture.version;
            auto upload = std::make_shared<GlTextureUpload>();
            upload->id = texture.id;
            for (const TextureLevel& level : texture.levels) {
                const std::uint32_t* texels = level.Texels();
                upload->levels.push_back(
                    {level.width, level.height,
                     std::vector<std::uint32_t>(
                         texels, texels + static_cast<std::size_t>(level.width) * level.height)});
            }
            thread_->Post([this, upload] { (*renderer_)->Upload(*upload); });
        }
        return texture.id;
    }

    BackBufferSpec backBuffer_;
    GlSurface& surface_;
    // Shared with commands that may run after this backend is gone (texture releases).
    std::shared_ptr<std::unique_ptr<GlRenderer>> renderer_;
    std::string rendererName_;
    std::shared_ptr<CommandThread> thread_;
    std::uint64_t lastPresent_ = 0;
    std::vector<std::uint32_t> presented_;
    // Texture id -> the version the renderer holds (entries of released textures stay; ids
    // are never reused).
    std::unordered_map<std::uint64_t, std::uint32_t> uploaded_;
};

}  // namespace

std::unique_ptr<Backend> MakeGlBackend(const BackBufferSpec& backBuffer, GlSurface& surface,
                                       std::string* reason, const GlStreamOptions& options) {
    auto backend = std::make_unique<GlBackend>(backBuffer, surface, options);
    if (!backend->Start(reason))
        return nullptr;
    return backend;
}

}  // namespace vesk::gfx
