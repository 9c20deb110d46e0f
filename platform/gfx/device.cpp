// The device's calls: each takes the call lock, then works on the state, the resources or the
// buffers. Drawing finishes before its call returns.
#include "platform/gfx/device.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

#include "platform/gfx/device_impl.h"
#include "platform/gfx/pixel_pipeline.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/vertex_processing.h"
#include "platform/presenter.h"

namespace vesk::gfx {

namespace {

int HelperThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u)) - 1;
}

bool HasStencil(Format depthFormat) {
    return depthFormat == Format::D24S8 || depthFormat == Format::D24X4S4 ||
           depthFormat == Format::D15S1;
}

// Where a set call goes: into the block being recorded, or into the device.
DeviceState& Target(Device::Impl& impl) {
    return impl.recording ? impl.recorded.values : impl.state;
}
StateMask* Recording(Device::Impl& impl) {
    return impl.recording ? &impl.recorded.holds : nullptr;
}

std::uint32_t StoredColour(const Device::Impl& impl, std::uint32_t argb) {
    return impl.format == Format::R5G6B5 ? pixel::Quantise565(argb) : (argb | 0xFF000000u);
}

}  // namespace

Device::Device(const PresentParameters& parameters, platform::Presenter* presenter,
               std::uint32_t maxTextureSize)
    : impl_(std::make_unique<Impl>(HelperThreads())) {
    Impl& d = *impl_;
    d.presenter = presenter;
    d.width = std::max<std::uint32_t>(1, parameters.backBufferWidth);
    d.height = std::max<std::uint32_t>(1, parameters.backBufferHeight);
    d.format = parameters.backBufferFormat;
    d.depthBuffer = parameters.enableAutoDepthStencil;
    d.stencilBuffer = d.depthBuffer && HasStencil(parameters.autoDepthStencilFormat);
    d.maxTextureSize = maxTextureSize;
    std::size_t pixels = static_cast<std::size_t>(d.width) * d.height;
    d.colour.assign(pixels, StoredColour(d, 0));
    if (d.depthBuffer)
        d.depth.assign(pixels, 1.0f);
    if (d.stencilBuffer)
        d.stencil.assign(pixels, 0);
    d.state = DefaultDeviceState(d.width, d.height, d.depthBuffer);
}

Device::~Device() = default;

std::uint32_t Device::AddRef() {
    std::lock_guard lock(*impl_->lock);
    return ++references_;
}

std::uint32_t Device::Release() {
    std::uint32_t left;
    {
        std::lock_guard lock(*impl_->lock);
        left = --references_;
    }
    if (left == 0)
        delete this;
    return left;
}

// --- Frame

Result Device::BeginScene() {
    std::lock_guard lock(*impl_->lock);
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

Result Device::Clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) {
    std::lock_guard lock(*impl_->lock);
    Impl& d = *impl_;
    const Viewport& v = d.state.viewport;
    std::uint32_t x1 = std::min(d.width, v.x + v.width);
    std::uint32_t y1 = std::min(d.height, v.y + v.height);
    std::uint32_t stored = StoredColour(d, colour);
    // Without stencil bits the stencil part of a clear has nothing to clear; the rest of the
    // clear still happens.
    for (std::uint32_t y = v.y; y < y1; ++y) {
        std::size_t row = static_cast<std::size_t>(y) * d.width;
        if (flags & ClearTarget) {
            std::fill(d.colour.begin() + row + v.x, d.colour.begin() + row + x1, stored);
        }
        if ((flags & ClearDepth) && d.depthBuffer) {
            std::fill(d.depth.begin() + row + v.x, d.depth.begin() + row + x1, z);
        }
        if ((flags & ClearStencil) && d.stencilBuffer) {
            std::fill(d.stencil.begin() + row + v.x, d.stencil.begin() + row + x1,
                      static_cast<std::uint8_t>(stencil));
        }
    }
    return Result::Ok;
}

Result Device::Present() {
    // The presenter may wait for another thread (a window showing frames on the main thread,
    // which may itself be making a device call), so it runs on a copy, outside the call lock.
    std::lock_guard presenting(impl_->presentMutex);
    platform::FrameView view;
    {
        std::lock_guard lock(*impl_->lock);
        if (!impl_->presenter)
            return Result::Ok;
        impl_->presented.assign(impl_->colour.begin(), impl_->colour.end());
        view.width = static_cast<int>(impl_->width);
        view.height = static_cast<int>(impl_->height);
    }
    view.pitchPixels = view.width;
    view.pixels = impl_->presented.data();
    impl_->presenter->Present(view);
    return Result::Ok;
}

// --- State

Result Device::SetRenderState(RenderState state, std::uint32_t value) {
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
    impl_->recorded = StateBlock{};
    return Result::Ok;
}

Result Device::CaptureStateBlock(StateBlockHandle block) {
    std::lock_guard lock(*impl_->lock);
    auto it = impl_->blocks.find(block);
    if (impl_->recording || it == impl_->blocks.end())
        return Result::InvalidCall;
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
    std::uint32_t fullChain = static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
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
        std::size_t words = (static_cast<std::size_t>(level.pitch) * level.height + 3) / 4;
        level.storage.assign(words, 0);
        ExpandLevel(format, level);
        impl->levels.push_back(std::move(level));
    }
    *texture = new Texture(this, std::move(impl));
    return Result::Ok;
}

Result Device::CreateVertexBuffer(std::uint32_t bytes, std::uint32_t, std::uint32_t, Pool,
                                  VertexBuffer** buffer) {
    if (!buffer)
        return Result::InvalidCall;
    *buffer = nullptr;
    if (bytes == 0)
        return Result::InvalidCall;
    auto impl = std::make_unique<VertexBuffer::Impl>();
    impl->bytes.assign(bytes, 0);
    *buffer = new VertexBuffer(this, std::move(impl));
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
    *buffer = new IndexBuffer(this, std::move(impl));
    return Result::Ok;
}

// --- Drawing

Result Device::SetVertexShader(std::uint32_t vertexFormat) {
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
    if (stream != 0)
        return Result::InvalidCall;
    std::lock_guard lock(*impl_->lock);
    DeviceState& s = Target(*impl_);
    s.streamBuffer = ResourceRef<VertexBuffer>(buffer);
    s.streamStride = stride;
    if (StateMask* m = Recording(*impl_))
        m->stream = true;
    return Result::Ok;
}

Result Device::SetIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) {
    std::lock_guard lock(*impl_->lock);
    DeviceState& s = Target(*impl_);
    s.indexBuffer = ResourceRef<IndexBuffer>(buffer);
    s.baseVertexIndex = baseVertexIndex;
    if (StateMask* m = Recording(*impl_))
        m->indices = true;
    return Result::Ok;
}

namespace {

std::uint32_t VertexBytes(std::uint32_t format) {
    return format == VertexFormatMesh ? MeshVertexBytes
                                      : (format == VertexFormatScreen ? ScreenVertexBytes : 0);
}

std::uint32_t VerticesFor(PrimitiveType type, std::uint32_t primitives) {
    return type == PrimitiveType::TriangleFan ? primitives + 2 : primitives * 3;
}

// Appends the triangles of `primitives` primitives whose n-th vertex is number at(n).
template <class At>
void Assemble(PrimitiveType type, std::uint32_t primitives, At at,
              std::vector<std::uint32_t>& out) {
    for (std::uint32_t p = 0; p < primitives; ++p) {
        if (type == PrimitiveType::TriangleFan) {
            // Starting at vertex p + 1 keeps the winding and makes it the flat-shading vertex.
            out.insert(out.end(), {at(p + 1), at(p + 2), at(0)});
        } else {
            out.insert(out.end(), {at(3 * p), at(3 * p + 1), at(3 * p + 2)});
        }
    }
}

// Processes `count` vertices starting at `data` into the draw's scratch.
void ProcessVertices(Device::Impl& d, const std::uint8_t* data, std::uint32_t stride,
                     std::uint32_t count) {
    d.vertices.resize(count);
    if (d.state.vertexFormat == VertexFormatMesh) {
        ProcessMeshVertices(MakeVertexSetup(d.state), data, stride, count, d.vertices.data());
    } else {
        ReadScreenVertices(d.state.viewport, data, stride, count, d.vertices.data());
    }
}

bool ValidType(PrimitiveType type) {
    return type == PrimitiveType::TriangleList || type == PrimitiveType::TriangleFan;
}

}  // namespace

Result Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                             std::uint32_t primitiveCount) {
    std::lock_guard lock(*impl_->lock);
    Impl& d = *impl_;
    std::uint32_t bytes = VertexBytes(d.state.vertexFormat);
    VertexBuffer* buffer = d.state.streamBuffer.get();
    std::uint32_t stride = d.state.streamStride;
    if (!d.inScene || !ValidType(type) || bytes == 0 || !buffer || stride < bytes) {
        return Result::InvalidCall;
    }
    if (primitiveCount == 0)
        return Result::Ok;
    std::uint64_t count = VerticesFor(type, primitiveCount);
    const auto& memory = buffer->impl()->bytes;
    if ((static_cast<std::uint64_t>(startVertex) + count - 1) * stride + bytes > memory.size()) {
        return Result::InvalidCall;
    }
    ProcessVertices(d, memory.data() + static_cast<std::size_t>(startVertex) * stride, stride,
                    static_cast<std::uint32_t>(count));
    d.triples.clear();
    Assemble(
        type, primitiveCount, [](std::uint32_t n) { return n; }, d.triples);
    DrawTriangles(d, d.state.vertexFormat == VertexFormatScreen);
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
    if ((static_cast<std::uint64_t>(startIndex) + count) * 2 > indexBytes.size()) {
        return Result::InvalidCall;
    }
    const auto& memory = buffer->impl()->bytes;
    std::uint64_t available = memory.size() < bytes ? 0 : (memory.size() - bytes) / stride + 1;
    auto vertexOf = [&](std::uint32_t n) {
        std::uint16_t index;
        std::memcpy(&index, indexBytes.data() + (static_cast<std::size_t>(startIndex) + n) * 2, 2);
        return static_cast<std::uint64_t>(d.state.baseVertexIndex) + index;
    };
    // Only the vertices the indices reach are processed.
    std::uint64_t lowest = UINT64_MAX, highest = 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint64_t v = vertexOf(n);
        if (v >= available)
            continue;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    if (lowest > highest)
        return Result::Ok;
    ProcessVertices(d, memory.data() + lowest * stride, stride,
                    static_cast<std::uint32_t>(highest - lowest + 1));
    d.triples.clear();
    constexpr std::uint32_t Outside = UINT32_MAX;
    Assemble(
        type, primitiveCount,
        [&](std::uint32_t n) {
            std::uint64_t v = vertexOf(n);
            return v < lowest || v > highest ? Outside : static_cast<std::uint32_t>(v - lowest);
        },
        d.triples);
    // A triangle with an index past the end of the vertex buffer is dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i + 2 < d.triples.size(); i += 3) {
        if (d.triples[i] == Outside || d.triples[i + 1] == Outside || d.triples[i + 2] == Outside) {
            continue;
        }
        std::copy(d.triples.begin() + i, d.triples.begin() + i + 3, d.triples.begin() + kept);
        kept += 3;
    }
    d.triples.resize(kept);
    DrawTriangles(d, d.state.vertexFormat == VertexFormatScreen);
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
    std::uint32_t count = VerticesFor(type, primitiveCount);
    ProcessVertices(d, static_cast<const std::uint8_t*>(vertices), stride, count);
    d.triples.clear();
    Assemble(
        type, primitiveCount, [](std::uint32_t n) { return n; }, d.triples);
    DrawTriangles(d, d.state.vertexFormat == VertexFormatScreen);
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

void Device::ReadBackBuffer(std::uint32_t* pixels) {
    std::lock_guard lock(*impl_->lock);
    std::memcpy(pixels, impl_->colour.data(), impl_->colour.size() * sizeof(std::uint32_t));
}

}  // namespace vesk::gfx
