// The device's frame, state and back-buffer operations. Drawing and resources come with the
// rasteriser; until then they answer NotAvailable.
#include "platform/gfx/device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/presenter.h"

namespace vesk::gfx {

int BitsPerPixel(Format format) {
    switch (format) {
        case Format::X8R8G8B8:
        case Format::A8R8G8B8:
            return 32;
        case Format::R5G6B5:
        case Format::A4R4G4B4:
            return 16;
        default:
            return 0;
    }
}

const char* FormatName(Format format) {
    switch (format) {
        case Format::X8R8G8B8: return "X8R8G8B8";
        case Format::A8R8G8B8: return "A8R8G8B8";
        case Format::R5G6B5: return "R5G6B5";
        case Format::A4R4G4B4: return "A4R4G4B4";
        case Format::D24S8: return "D24S8";
        case Format::D24X4S4: return "D24X4S4";
        case Format::D24X8: return "D24X8";
        case Format::D15S1: return "D15S1";
        case Format::D32: return "D32";
        case Format::D16: return "D16";
        case Format::Other: return "other";
        case Format::Unknown: break;
    }
    return "unknown";
}

struct Device::Impl {
    std::mutex mutex;
    platform::Presenter* presenter = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Format format = Format::X8R8G8B8;
    std::vector<std::uint32_t> colour;
    std::vector<float> depth;
    std::vector<std::uint8_t> stencil;
    bool inScene = false;
    std::array<std::uint32_t, static_cast<std::size_t>(RenderState::Count)> renderStates{};
    std::array<std::array<std::uint32_t, static_cast<std::size_t>(StageState::Count)>, StageCount>
        stageStates{};
    Material material{};
    Light light{};
    bool lightEnabled = false;
    std::array<Matrix, 3> transforms{};
    Viewport viewport{};
};

Device::Device(const PresentParameters& parameters, platform::Presenter* presenter)
    : impl_(std::make_unique<Impl>()) {
    impl_->presenter = presenter;
    impl_->width = std::max<std::uint32_t>(1, parameters.backBufferWidth);
    impl_->height = std::max<std::uint32_t>(1, parameters.backBufferHeight);
    impl_->format = parameters.backBufferFormat;
    std::size_t pixels = static_cast<std::size_t>(impl_->width) * impl_->height;
    impl_->colour.assign(pixels, 0);
    impl_->depth.assign(pixels, 1.0f);
    impl_->stencil.assign(pixels, 0);
    impl_->viewport = {0, 0, impl_->width, impl_->height, 0.0f, 1.0f};
    auto& rs = impl_->renderStates;
    rs[static_cast<std::size_t>(RenderState::ZEnable)] = 1;
    rs[static_cast<std::size_t>(RenderState::ZWriteEnable)] = 1;
    rs[static_cast<std::size_t>(RenderState::ZFunc)] = static_cast<std::uint32_t>(Compare::LessEqual);
    rs[static_cast<std::size_t>(RenderState::FillMode)] = static_cast<std::uint32_t>(FillMode::Solid);
    rs[static_cast<std::size_t>(RenderState::ShadeMode)] = static_cast<std::uint32_t>(ShadeMode::Gouraud);
    rs[static_cast<std::size_t>(RenderState::CullMode)] =
        static_cast<std::uint32_t>(CullMode::CounterClockwise);
    rs[static_cast<std::size_t>(RenderState::Lighting)] = 1;
    rs[static_cast<std::size_t>(RenderState::ColourVertex)] = 1;
    rs[static_cast<std::size_t>(RenderState::LocalViewer)] = 1;
    rs[static_cast<std::size_t>(RenderState::DiffuseMaterialSource)] =
        static_cast<std::uint32_t>(MaterialSource::Colour1);
    rs[static_cast<std::size_t>(RenderState::SpecularMaterialSource)] =
        static_cast<std::uint32_t>(MaterialSource::Colour2);
    rs[static_cast<std::size_t>(RenderState::SrcBlend)] = static_cast<std::uint32_t>(Blend::One);
    rs[static_cast<std::size_t>(RenderState::DestBlend)] = static_cast<std::uint32_t>(Blend::Zero);
    rs[static_cast<std::size_t>(RenderState::AlphaFunc)] = static_cast<std::uint32_t>(Compare::Always);
}

Device::~Device() = default;

std::uint32_t Device::AddRef() {
    std::lock_guard lock(impl_->mutex);
    return ++references_;
}

std::uint32_t Device::Release() {
    std::uint32_t left;
    {
        std::lock_guard lock(impl_->mutex);
        left = --references_;
    }
    if (left == 0) delete this;
    return left;
}

Result Device::BeginScene() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->inScene) return Result::InvalidCall;
    impl_->inScene = true;
    return Result::Ok;
}

Result Device::EndScene() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->inScene) return Result::InvalidCall;
    impl_->inScene = false;
    return Result::Ok;
}

Result Device::Clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) {
    std::lock_guard lock(impl_->mutex);
    const Viewport& v = impl_->viewport;
    std::uint32_t x1 = std::min(impl_->width, v.x + v.width);
    std::uint32_t y1 = std::min(impl_->height, v.y + v.height);
    for (std::uint32_t y = v.y; y < y1; ++y) {
        std::size_t row = static_cast<std::size_t>(y) * impl_->width;
        if (flags & ClearTarget) {
            std::fill(impl_->colour.begin() + row + v.x, impl_->colour.begin() + row + x1, colour);
        }
        if (flags & ClearDepth) {
            std::fill(impl_->depth.begin() + row + v.x, impl_->depth.begin() + row + x1, z);
        }
        if (flags & ClearStencil) {
            std::fill(impl_->stencil.begin() + row + v.x, impl_->stencil.begin() + row + x1,
                      static_cast<std::uint8_t>(stencil));
        }
    }
    return Result::Ok;
}

Result Device::Present() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->presenter) {
        platform::FrameView view;
        view.width = static_cast<int>(impl_->width);
        view.height = static_cast<int>(impl_->height);
        view.pitchPixels = view.width;
        view.pixels = impl_->colour.data();
        impl_->presenter->Present(view);
    }
    return Result::Ok;
}

Result Device::SetRenderState(RenderState state, std::uint32_t value) {
    if (state >= RenderState::Count) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    impl_->renderStates[static_cast<std::size_t>(state)] = value;
    return Result::Ok;
}

Result Device::GetRenderState(RenderState state, std::uint32_t* value) {
    if (state >= RenderState::Count || !value) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    *value = impl_->renderStates[static_cast<std::size_t>(state)];
    return Result::Ok;
}

Result Device::SetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value) {
    if (stage >= StageCount || state >= StageState::Count) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    impl_->stageStates[stage][static_cast<std::size_t>(state)] = value;
    return Result::Ok;
}

Result Device::GetTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* value) {
    if (stage >= StageCount || state >= StageState::Count || !value) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    *value = impl_->stageStates[stage][static_cast<std::size_t>(state)];
    return Result::Ok;
}

Result Device::SetMaterial(const Material& material) {
    std::lock_guard lock(impl_->mutex);
    impl_->material = material;
    return Result::Ok;
}

Result Device::GetMaterial(Material* material) {
    if (!material) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    *material = impl_->material;
    return Result::Ok;
}

Result Device::SetLight(std::uint32_t index, const Light& light) {
    if (index != 0) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    impl_->light = light;
    return Result::Ok;
}

Result Device::LightEnable(std::uint32_t index, bool enable) {
    if (index != 0) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    impl_->lightEnabled = enable;
    return Result::Ok;
}

Result Device::SetTransform(TransformKind kind, const Matrix& matrix) {
    std::lock_guard lock(impl_->mutex);
    impl_->transforms[static_cast<std::size_t>(kind)] = matrix;
    return Result::Ok;
}

Result Device::GetTransform(TransformKind kind, Matrix* matrix) {
    if (!matrix) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    *matrix = impl_->transforms[static_cast<std::size_t>(kind)];
    return Result::Ok;
}

Result Device::SetViewport(const Viewport& viewport) {
    std::lock_guard lock(impl_->mutex);
    if (viewport.x + viewport.width > impl_->width || viewport.y + viewport.height > impl_->height) {
        return Result::InvalidCall;
    }
    impl_->viewport = viewport;
    return Result::Ok;
}

Result Device::GetViewport(Viewport* viewport) {
    if (!viewport) return Result::InvalidCall;
    std::lock_guard lock(impl_->mutex);
    *viewport = impl_->viewport;
    return Result::Ok;
}

Result Device::GetDeviceCaps(Capabilities* caps) {
    if (!caps) return Result::InvalidCall;
    caps->alphaCompareCaps = 0xFF;
    caps->maxTextureWidth = 4096;
    caps->maxTextureHeight = 4096;
    return Result::Ok;
}

std::uint32_t Device::BackBufferWidth() const { return impl_->width; }
std::uint32_t Device::BackBufferHeight() const { return impl_->height; }
Format Device::BackBufferFormat() const { return impl_->format; }

void Device::ReadBackBuffer(std::uint32_t* pixels) {
    std::lock_guard lock(impl_->mutex);
    std::memcpy(pixels, impl_->colour.data(), impl_->colour.size() * sizeof(std::uint32_t));
}

}  // namespace vesk::gfx
