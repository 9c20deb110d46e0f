// The device's calls: each takes the call lock, then works on the state, the resources or the
// buffers. Drawing finishes before its call returns.
#include "platform/gfx/device.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/gfx/backend_choice.h"
#include "platform/gfx/device_impl.h"
#include "platform/gfx/primitive_assembly.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/vertex_processing.h"

namespace vesk::gfx {

namespace {

// Where a set call goes: into the block being recorded, or into the device.
DeviceState& Target(Device::Impl& impl) {
    // While a state block records, set calls write into the block's values and leave the device
    // untouched. Getters always read impl.state, so a get made during recording returns the
    // device's value, not the recorded one.
    return impl.recording ? impl.recorded.values : impl.state;
}
StateMask* Recording(Device::Impl& impl) {
    // Null outside recording. Otherwise each set call marks what it wrote in the block's holds
    // mask. Only marked items are later captured or applied.
    return impl.recording ? &impl.recorded.holds : nullptr;
}

}  // namespace

BackBufferSpec BackBufferOf(const PresentParameters& parameters) {
    BackBufferSpec backBuffer;
    // A zero size is raised to 1, so neither back-buffer dimension is ever empty.
    backBuffer.width = std::max<std::uint32_t>(1, parameters.backBufferWidth);
    backBuffer.height = std::max<std::uint32_t>(1, parameters.backBufferHeight);
    backBuffer.format = parameters.backBufferFormat;
    backBuffer.depthBuffer = parameters.enableAutoDepthStencil;
    // Retrace waiting survives only in fullscreen: waitForRetrace true with windowed true yields
    // false.
    backBuffer.waitForRetrace = parameters.waitForRetrace && !parameters.windowed;
    return backBuffer;
}

Device::Device(const PresentParameters& parameters, platform::Presenter* presenter,
               std::uint32_t maxTextureSize)
    : Device(parameters, presenter, maxTextureSize, nullptr) {}

Device::Device(const PresentParameters& parameters, platform::Presenter* presenter,
               std::uint32_t maxTextureSize, std::unique_ptr<Backend> backend)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    BackBufferSpec backBuffer = BackBufferOf(parameters);
    d.presenter = presenter;
    d.width = backBuffer.width;
    d.height = backBuffer.height;
    d.format = backBuffer.format;
    d.depthBuffer = backBuffer.depthBuffer;
    d.maxTextureSize = maxTextureSize;
    // With no backend given, MakeBackend receives a null surface, skips OpenGL and returns the
    // software device.
    d.backend = backend ? std::move(backend) : MakeBackend(backBuffer, nullptr, nullptr);
    *d.liveBackend = d.backend.get();
    // Built last, because the default state needs the back-buffer size and the depth flag set just
    // above.
    d.state = DefaultDeviceState(d.width, d.height, d.depthBuffer);
}

Device::~Device() {
    // Clears the shared liveBackend slot under the call lock, so the slot stops pointing at the
    // backend that is destroyed along with impl_.
    std::lock_guard lock(*impl_->lock);
    *impl_->liveBackend = nullptr;
}

std::uint32_t Device::AddRef() {
    std::lock_guard lock(*impl_->lock);
    // references_ starts at 1 for the creator, so the first Release of an unshared device deletes
    // it.
    return ++references_;
}

std::uint32_t Device::Release() {
    std::uint32_t left;
    {
        std::lock_guard lock(*impl_->lock);
        left = --references_;
    }
    // The lock is released before delete this, because the destructor takes the same lock again.
    if (left == 0)
        delete this;
    return left;
}

// --- Frame

Result Device::BeginScene() {
    std::lock_guard lock(*impl_->lock);
    // BeginScene cannot nest. Draws check inScene, so they are refused outside a
    // BeginScene/EndScene pair.
    if (impl_->inScene)
        return Result::InvalidCall;
    impl_->inScene = true;
    return Result::Ok;
}

Result Device::EndScene() {
    std::lock_guard lock(*impl_->lock);
    if (!impl_->inScene)
        return Result::InvalidCall;
    impl_->inScene = false;
    return Result::Ok;
}

// The stencil value is accepted and has nothing to clear: no backend keeps stencil bits.
Result Device::Clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t) {
    std::lock_guard lock(*impl_->lock);
    // While rehearsing, clears do nothing but still succeed, so rehearsed code runs as it would in
    // a real frame.
    if (impl_->rehearsing)
        return Result::Ok;
    impl_->backend->Clear(impl_->state.viewport, flags, colour, z);
    return Result::Ok;
}

Result Device::Present() {
    // Present is serialised on its own presentMutex, not the call lock. It hands the call lock to
    // the backend, which decides when to hold it while presenting.
    std::lock_guard presenting(impl_->presentMutex);
    if (impl_->rehearsing)
        return Result::Ok;
    impl_->backend->Present(impl_->presenter, *impl_->lock);
    return Result::Ok;
}

// --- State

Result Device::SetRenderState(RenderState state, std::uint32_t value) {
    // Range checks come before the lock, since they read no device state.
    if (state >= RenderState::Count)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    auto i = static_cast<std::size_t>(state);
    Target(*impl_).renderStates[i] = value;
    if (StateMask* m = Recording(*impl_))
        m->renderStates.set(i);
    return Result::Ok;
}

Result Device::GetRenderState(RenderState state, std::uint32_t* value) {
    if (state >= RenderState::Count || !value)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    *value = impl_->state.renderStates[static_cast<std::size_t>(state)];
    return Result::Ok;
}

Result Device::SetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value) {
    if (stage >= StageCount || state >= StageState::Count)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    auto i = static_cast<std::size_t>(state);
    Target(*impl_).stageStates[stage][i] = value;
    // The stage mask is flat: stage s, state i is bit s * StageStateCount + i. For example, stage
    // 1, state 3 is bit StageStateCount + 3.
    if (StateMask* m = Recording(*impl_))
        m->stageStates.set(stage * StageStateCount + i);
    return Result::Ok;
}

Result Device::GetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* value) {
    if (stage >= StageCount || state >= StageState::Count || !value)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    *value = impl_->state.stageStates[stage][static_cast<std::size_t>(state)];
    return Result::Ok;
}

Result Device::SetTexture(std::uint32_t stage, Texture* texture) {
    if (stage >= StageCount)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    // A null texture gives an empty ResourceRef, which unbinds the stage.
    Target(*impl_).textures[stage] = ResourceRef<Texture>(texture);
    if (StateMask* m = Recording(*impl_))
        m->textures.set(stage);
    return Result::Ok;
}

Result Device::SetMaterial(const Material& material) {
    std::lock_guard lock(*impl_->lock);
    Target(*impl_).material = material;
    if (StateMask* m = Recording(*impl_))
        m->material = true;
    return Result::Ok;
}

Result Device::GetMaterial(Material* material) {
    if (!material)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    *material = impl_->state.material;
    return Result::Ok;
}

Result Device::SetLight(std::uint32_t index, const Light& light) {
    if (index >= LightCount)
        return Result::InvalidCall;
    // A light with any other type is refused before anything is stored.
    if (light.type != LightType::Point && light.type != LightType::Spot &&
        light.type != LightType::Directional) {
        return Result::InvalidCall;
    }
    std::lock_guard lock(*impl_->lock);
    Target(*impl_).lights[index] = light;
    if (StateMask* m = Recording(*impl_))
        m->lights.set(index);
    return Result::Ok;
}

Result Device::LightEnable(std::uint32_t index, bool enable) {
    if (index >= LightCount)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    Target(*impl_).lightEnabled[index] = enable;
    if (StateMask* m = Recording(*impl_))
        m->lightEnables.set(index);
    return Result::Ok;
}

Result Device::SetTransform(TransformKind kind, const Matrix& matrix) {
    auto i = static_cast<std::size_t>(kind);
    if (i >= TransformCount)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    Target(*impl_).transforms[i] = matrix;
    if (StateMask* m = Recording(*impl_))
        m->transforms.set(i);
    return Result::Ok;
}

Result Device::GetTransform(TransformKind kind, Matrix* matrix) {
    auto i = static_cast<std::size_t>(kind);
    if (i >= TransformCount || !matrix)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    *matrix = impl_->state.transforms[i];
    return Result::Ok;
}

Result Device::SetViewport(const Viewport& viewport) {
    std::lock_guard lock(*impl_->lock);
    const Impl& d = *impl_;
    // The viewport is checked against the back buffer even while recording. Subtracting rather
    // than adding keeps x + width from wrapping. With a 640-wide buffer, x = 600 and width = 50
    // fail because 50 > 640 − 600 = 40. The x ≥ width test runs first, so that subtraction cannot
    // go below zero.
    if (viewport.width == 0 || viewport.height == 0 || viewport.x >= d.width ||
        viewport.y >= d.height || viewport.width > d.width - viewport.x ||
        viewport.height > d.height - viewport.y) {
        return Result::InvalidCall;
    }
    Target(*impl_).viewport = viewport;
    if (StateMask* m = Recording(*impl_))
        m->viewport = true;
    return Result::Ok;
}

Result Device::GetViewport(Viewport* viewport) {
    if (!viewport)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    *viewport = impl_->state.viewport;
    return Result::Ok;
}

Result Device::GetDeviceCaps(Capabilities* caps) {
    if (!caps)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    caps->alphaCompareCaps = 0xFF;  // every comparison
    caps->maxTextureWidth = impl_->maxTextureSize;
    caps->maxTextureHeight = impl_->maxTextureSize;
    return Result::Ok;
}

// --- State blocks

Result Device::BeginStateBlock() {
    std::lock_guard lock(*impl_->lock);
    // Only one block records at a time. recorded is reset, so a new block starts out holding
    // nothing.
    if (impl_->recording)
        return Result::InvalidCall;
    impl_->recording = true;
    impl_->recorded = StateBlock{};
    return Result::Ok;
}

Result Device::EndStateBlock(StateBlockHandle* block) {
    std::lock_guard lock(*impl_->lock);
    if (!impl_->recording || !block)
        return Result::InvalidCall;
    impl_->recording = false;
    *block = impl_->nextBlock++;
    impl_->blocks.emplace(*block, std::move(impl_->recorded));
    // recorded is reset after the move, so the next recording starts from an empty block rather
    // than a moved-from one.
    impl_->recorded = StateBlock{};
    return Result::Ok;
}

Result Device::CaptureStateBlock(StateBlockHandle block) {
    std::lock_guard lock(*impl_->lock);
    auto it = impl_->blocks.find(block);
    if (impl_->recording || it == impl_->blocks.end())
        return Result::InvalidCall;
    // Capture copies the device's current values into the block, but only for the items its holds
    // mask marks. Apply below copies the other way. Capture, Apply and Delete are all refused
    // while recording.
    CopyStates(it->second.holds, impl_->state, it->second.values);
    return Result::Ok;
}

Result Device::ApplyStateBlock(StateBlockHandle block) {
    std::lock_guard lock(*impl_->lock);
    auto it = impl_->blocks.find(block);
    if (impl_->recording || it == impl_->blocks.end())
        return Result::InvalidCall;
    CopyStates(it->second.holds, it->second.values, impl_->state);
    return Result::Ok;
}

Result Device::DeleteStateBlock(StateBlockHandle block) {
    std::lock_guard lock(*impl_->lock);
    auto it = impl_->blocks.find(block);
    if (impl_->recording || it == impl_->blocks.end())
        return Result::InvalidCall;
    impl_->blocks.erase(it);
    return Result::Ok;
}

// --- Resources

Result Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                             std::uint32_t, Format format, Pool, Texture** texture) {
    if (!texture)
        return Result::InvalidCall;
    *texture = nullptr;
    // The output was nulled above, so every failure leaves it null. Only these four formats are
    // accepted; any other gives NotAvailable rather than InvalidCall.
    if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8 && format != Format::A4R4G4B4 &&
        format != Format::R5G6B5) {
        return Result::NotAvailable;
    }
    std::lock_guard lock(*impl_->lock);
    // Power-of-two sizes only, so that wrapping is a mask.
    if (width == 0 || height == 0 || !std::has_single_bit(width) || !std::has_single_bit(height) ||
        width > impl_->maxTextureSize || height > impl_->maxTextureSize) {
        return Result::InvalidCall;
    }
    // A full chain has bit_width(larger side) levels. For example, 256×64 gives 9 levels, from 256
    // down to 1. The height reaches 1 at level 6 and is held there by the max below.
    std::uint32_t fullChain = static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
    // levels = 0 asks for the full chain; asking for more than the full chain is refused.
    if (levels == 0)
        levels = fullChain;
    if (levels > fullChain)
        return Result::InvalidCall;
    auto impl = std::make_unique<Texture::Impl>();
    impl->format = format;
    int bytes = BitsPerPixel(format) / 8;
    for (std::uint32_t i = 0; i < levels; ++i) {
        TextureLevel level;
        level.width = std::max<std::uint32_t>(1, width >> i);
        level.height = std::max<std::uint32_t>(1, height >> i);
        level.pitch = level.width * bytes;
        // Storage is counted in 32-bit words, rounded up. A 1×1 R5G6B5 level has pitch 2 and gets
        // one word.
        std::size_t words = (static_cast<std::size_t>(level.pitch) * level.height + 3) / 4;
        level.storage.assign(words, 0);
        ExpandLevel(format, level);
        impl->levels.push_back(std::move(level));
    }
    *texture = new Texture(impl_->Link(), std::move(impl));
    return Result::Ok;
}

Result Device::CreateVertexBuffer(std::uint32_t bytes, std::uint32_t, std::uint32_t, Pool,
                                  VertexBuffer** buffer) {
    if (!buffer)
        return Result::InvalidCall;
    *buffer = nullptr;
    // A zero-byte buffer is refused; a new buffer's bytes start as zeros.
    if (bytes == 0)
        return Result::InvalidCall;
    auto impl = std::make_unique<VertexBuffer::Impl>();
    impl->bytes.assign(bytes, 0);
    *buffer = new VertexBuffer(impl_->Link(), std::move(impl));
    return Result::Ok;
}

Result Device::CreateIndexBuffer(std::uint32_t bytes, std::uint32_t, Pool, IndexBuffer** buffer) {
    if (!buffer)
        return Result::InvalidCall;
    *buffer = nullptr;
    if (bytes == 0)
        return Result::InvalidCall;
    auto impl = std::make_unique<IndexBuffer::Impl>();
    impl->bytes.assign(bytes, 0);
    *buffer = new IndexBuffer(impl_->Link(), std::move(impl));
    return Result::Ok;
}

// --- Drawing

Result Device::SetVertexShader(std::uint32_t vertexFormat) {
    // Only the two formats the draw paths know are accepted, so VertexBytes gets no other value
    // from this call.
    if (vertexFormat != VertexFormatMesh && vertexFormat != VertexFormatScreen) {
        return Result::InvalidCall;
    }
    std::lock_guard lock(*impl_->lock);
    Target(*impl_).vertexFormat = vertexFormat;
    if (StateMask* m = Recording(*impl_))
        m->vertexFormat = true;
    return Result::Ok;
}

Result Device::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t stride) {
    // Only stream 0 exists.
    if (stream != 0)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    DeviceState& s = Target(*impl_);
    s.streamBuffer = ResourceRef<VertexBuffer>(buffer);
    // The stride is stored unchecked here; each draw refuses a stride smaller than one vertex.
    s.streamStride = stride;
    if (StateMask* m = Recording(*impl_))
        m->stream = true;
    return Result::Ok;
}

Result Device::SetIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) {
    std::lock_guard lock(*impl_->lock);
    DeviceState& s = Target(*impl_);
    s.indexBuffer = ResourceRef<IndexBuffer>(buffer);
    // baseVertexIndex reaches indexed draws as call.baseVertex.
    s.baseVertexIndex = baseVertexIndex;
    if (StateMask* m = Recording(*impl_))
        m->indices = true;
    return Result::Ok;
}

namespace {

std::uint32_t VertexBytes(std::uint32_t format) {
    // Any other format gives 0, which makes every draw fail its bytes == 0 check.
    return format == VertexFormatMesh ? MeshVertexBytes
                                      : (format == VertexFormatScreen ? ScreenVertexBytes : 0);
}

// Whether vertices [first, first + count) of `stride` bytes, each `bytes` long, lie within
// `size` bytes. Divides rather than multiplies, so no count can wrap past the check.
bool VerticesFit(std::uint64_t first, std::uint64_t count, std::uint32_t stride,
                 std::uint32_t bytes, std::uint64_t size) {
    // The last vertex index may be at most (size − bytes) / stride. With size 100, bytes 20 and
    // stride 32, that is 2, and vertex 2 spans bytes 64–84. size ≥ bytes is tested first so the
    // subtraction cannot wrap. count is at least 1 here, because draws return earlier when
    // primitiveCount is 0.
    return size >= bytes && first + count - 1 <= (size - bytes) / stride;
}

bool ValidType(PrimitiveType type) {
    return type == PrimitiveType::TriangleList || type == PrimitiveType::TriangleFan;
}

// Hands a checked draw to the backend, or only announces it while rehearsing.
void Submit(Device::Impl& d, const DrawCall& call) {
    if (d.rehearsing)
        d.backend->Prepare(d.state, call);
    else
        d.backend->Draw(d.state, call);
}

}  // namespace

Result Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                             std::uint32_t primitiveCount) {
    std::lock_guard lock(*impl_->lock);
    Impl& d = *impl_;
    std::uint32_t bytes = VertexBytes(d.state.vertexFormat);
    VertexBuffer* buffer = d.state.streamBuffer.get();
    std::uint32_t stride = d.state.streamStride;
    // A draw needs an open scene, a list or fan type, a known vertex format, a bound buffer, and a
    // stride at least one vertex long.
    if (!d.inScene || !ValidType(type) || bytes == 0 || !buffer || stride < bytes) {
        return Result::InvalidCall;
    }
    // Zero primitives succeed without reaching the backend.
    if (primitiveCount == 0)
        return Result::Ok;
    std::uint64_t count = VerticesFor(type, primitiveCount);
    const auto& memory = buffer->impl()->bytes;
    if (!VerticesFit(startVertex, count, stride, bytes, memory.size()))
        return Result::InvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    // The offset is computed in size_t after the fit check, so the pointer stays inside the
    // buffer.
    call.vertices = memory.data() + static_cast<std::size_t>(startVertex) * stride;
    call.stride = stride;
    call.vertexCount = static_cast<std::uint32_t>(count);
    Submit(d, call);
    return Result::Ok;
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, std::uint32_t, std::uint32_t,
                                    std::uint32_t startIndex, std::uint32_t primitiveCount) {
    std::lock_guard lock(*impl_->lock);
    Impl& d = *impl_;
    std::uint32_t bytes = VertexBytes(d.state.vertexFormat);
    VertexBuffer* buffer = d.state.streamBuffer.get();
    IndexBuffer* indexBuffer = d.state.indexBuffer.get();
    std::uint32_t stride = d.state.streamStride;
    if (!d.inScene || !ValidType(type) || bytes == 0 || !buffer || !indexBuffer || stride < bytes) {
        return Result::InvalidCall;
    }
    if (primitiveCount == 0)
        return Result::Ok;
    std::uint64_t count = VerticesFor(type, primitiveCount);
    const auto& indexBytes = indexBuffer->impl()->bytes;
    // Indices are 2 bytes each. count is 64-bit, so startIndex + count is summed in 64 bits and
    // cannot wrap.
    if ((startIndex + count) * 2 > indexBytes.size())
        return Result::InvalidCall;
    const auto& memory = buffer->impl()->bytes;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertices = memory.data();
    call.stride = stride;
    // The vertex count is how many whole vertices the buffer holds. 100 bytes with 20-byte
    // vertices at stride 32 gives (100 − 20) / 32 + 1 = 3. A buffer smaller than one vertex gives
    // 0.
    call.vertexCount = memory.size() < bytes
                           ? 0
                           : static_cast<std::uint32_t>((memory.size() - bytes) / stride + 1);
    call.indices = indexBytes.data() + static_cast<std::size_t>(startIndex) * 2;
    call.baseVertex = d.state.baseVertexIndex;
    Submit(d, call);
    return Result::Ok;
}

Result Device::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount,
                               const void* vertices, std::uint32_t stride) {
    std::lock_guard lock(*impl_->lock);
    Impl& d = *impl_;
    std::uint32_t bytes = VertexBytes(d.state.vertexFormat);
    if (!d.inScene || !ValidType(type) || bytes == 0 || !vertices || stride < bytes) {
        return Result::InvalidCall;
    }
    if (primitiveCount == 0)
        return Result::Ok;
    // User memory has no size to check against; the count must at least be addressable.
    std::uint64_t count = VerticesFor(type, primitiveCount);
    // A count above UINT32_MAX would not fit call.vertexCount. A span above PTRDIFF_MAX could not
    // be addressed from one pointer. Both factors are at most 32-bit, so their 64-bit product
    // cannot wrap.
    if (count > UINT32_MAX || count * stride > PTRDIFF_MAX)
        return Result::InvalidCall;
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertices = static_cast<const std::uint8_t*>(vertices);
    call.stride = stride;
    call.vertexCount = static_cast<std::uint32_t>(count);
    Submit(d, call);
    return Result::Ok;
}

// --- Back buffer

std::uint32_t Device::BackBufferWidth() const {
    return impl_->width;
}
std::uint32_t Device::BackBufferHeight() const {
    return impl_->height;
}
Format Device::BackBufferFormat() const {
    return impl_->format;
}

bool Device::Rehearse(const std::function<void()>& draws) {
    // State and blocks are copied under the lock so they can be restored afterwards. That undoes
    // every set call and state-block change the rehearsed draws make.
    DeviceState state;
    std::map<StateBlockHandle, StateBlock> blocks;
    {
        std::lock_guard lock(*impl_->lock);
        Impl& d = *impl_;
        // Refused when the backend does no preparing, a rehearsal is already running, a block is
        // recording, or no scene is open.
        if (!d.backend->Prepares() || d.rehearsing || d.recording || !d.inScene)
            return false;
        state = d.state;
        blocks = d.blocks;
        d.rehearsing = true;
    }
    // draws runs with the lock released, because the device calls inside it take the lock
    // themselves.
    draws();
    std::lock_guard lock(*impl_->lock);
    impl_->state = std::move(state);
    impl_->blocks = std::move(blocks);
    impl_->rehearsing = false;
    // FinishPreparing runs under the lock after rehearsing is cleared, so the backend has built
    // what the announced draws asked for before Rehearse returns.
    impl_->backend->FinishPreparing();
    return true;
}

void Device::ReadBackBuffer(std::uint32_t* pixels) {
    std::lock_guard lock(*impl_->lock);
    impl_->backend->ReadBackBuffer(pixels);
}

bool Device::DrawsWithOpenGl() const {
    std::lock_guard lock(*impl_->lock);
    return impl_->backend->Kind() == BackendKind::OpenGl;
}

bool Device::RecreateBackendObjects() {
    std::lock_guard lock(*impl_->lock);
    // Forwarded under the call lock, so no draw reaches the backend while its objects are remade.
    return impl_->backend->RecreateObjects();
}

std::string Device::BackendName() const {
    std::lock_guard lock(*impl_->lock);
    return impl_->backend->Name();
}

}  // namespace vesk::gfx
