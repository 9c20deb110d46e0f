// Shared helpers of the device tests: a small device, screen-space and mesh vertices, and
// reading pixels back.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/egl_surface.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gl_backend.h"

namespace vesk::test {

// A pre-transformed vertex: screen position with its reciprocal w, a packed colour and one pair of
// texture coordinates, drawn with VertexFormatScreen.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
// Draws pass sizeof(ScreenVertex) as the stride and other tests write 28 directly, so 4 floats
// (16) + colour (4) + 2 floats (8) must pack to exactly 28 bytes.
static_assert(sizeof(ScreenVertex) == 28);

// An untransformed vertex with a normal, diffuse and specular colours and texture coordinates,
// drawn with VertexFormatMesh.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
};
// 6 floats (24) + 2 colours (8) + 2 floats (8): any padding would shift every field the device
// reads at stride 40.
static_assert(sizeof(MeshVertex) == 40);

inline gfx::Matrix IdentityMatrix() {
    // Value-initialised so every off-diagonal entry is 0 before the diagonal is set to 1.
    gfx::Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

enum class Backend { Software, OpenGl };

inline const char* BackendName(Backend backend) {
    return backend == Backend::Software ? "Software" : "OpenGl";
}

// Owns one device for a test, already inside a scene with a cleared back buffer; copying is
// deleted because the destructor calls Release, and a copy would release the same device a second
// time.
class TestDevice {
  public:
    // An OpenGL device draws offscreen through EGL, streaming as `gl` says; where none can be
    // had, Available() is false and the device falls back to the software backend.
    explicit TestDevice(std::uint32_t width = 16, std::uint32_t height = 16,
                        gfx::Format format = gfx::Format::X8R8G8B8,
                        Backend backend = Backend::Software, const gfx::GlStreamOptions& gl = {}) {
        gfx::PresentParameters p;
        p.backBufferWidth = width;
        p.backBufferHeight = height;
        p.backBufferFormat = format;
        // Stays empty for the software backend and when the OpenGL backend cannot be made.
        std::unique_ptr<gfx::Backend> drawing;
        if (backend == Backend::OpenGl) {
            // The surface is made first and passed by reference to the backend, which writes any
            // failure reason into unavailable_.
            surface_ = platform::CreateOffscreenGlSurface();
            drawing = gfx::MakeGlBackend(gfx::BackBufferOf(p), *surface_, &unavailable_, gl);
            // A null backend only marks the device unavailable; construction goes on.
            if (!drawing)
                available_ = false;
        }
        device_ = new gfx::Device(p, nullptr, 4096, std::move(drawing));
        device_->BeginScene();
        // Colour 0 and depth 1.0, so each test starts from the same back buffer and depth values.
        device_->Clear(gfx::ClearTarget | gfx::ClearDepth, 0, 1.0f, 0);
        // Untextured, unlit, no culling: drawing shows exactly the vertex colours.
        device_->SetRenderState(gfx::RenderState::CullMode, gfx::CullMode::None);
        device_->SetRenderState(gfx::RenderState::Lighting, 0);
    }
    // Release runs in the destructor body, before surface_ is destroyed, which keeps the order
    // surface_'s comment requires.
    ~TestDevice() { device_->Release(); }
    bool Available() const { return available_; }
    const std::string& Unavailable() const { return unavailable_; }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    gfx::Device* operator->() { return device_; }
    gfx::Device& operator*() { return *device_; }

    // Row-major copy of the whole back buffer, width × height entries.
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> pixels(device_->BackBufferWidth() * device_->BackBufferHeight());
        device_->ReadBackBuffer(pixels.data());
        return pixels;
    }
    // Reads back the whole buffer on every call; (x, y) must lie inside the back buffer.
    std::uint32_t Pixel(int x, int y) { return Pixels()[y * device_->BackBufferWidth() + x]; }
    // Masks off the top byte, so X8 and A8 back buffers compare the same.
    std::uint32_t Rgb(int x, int y) { return Pixel(x, y) & 0xFFFFFF; }

    // Re-selects the screen vertex format on every call; the count is size / 3, so trailing
    // vertices short of a triangle are not drawn.
    gfx::Result Triangles(std::initializer_list<ScreenVertex> vertices) {
        std::vector<ScreenVertex> v(vertices);
        device_->SetVertexShader(gfx::VertexFormatScreen);
        return device_->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList,
                                        static_cast<std::uint32_t>(v.size() / 3), v.data(),
                                        sizeof(ScreenVertex));
    }
    // A fan of n vertices draws n − 2 triangles; four make the two of a quad.
    gfx::Result Fan(std::initializer_list<ScreenVertex> vertices) {
        std::vector<ScreenVertex> v(vertices);
        device_->SetVertexShader(gfx::VertexFormatScreen);
        return device_->DrawPrimitiveUP(gfx::PrimitiveType::TriangleFan,
                                        static_cast<std::uint32_t>(v.size() - 2), v.data(),
                                        sizeof(ScreenVertex));
    }
    // A rectangle as a fan from (x0, y0) to (x1, y1), texture coordinates 0…1.
    gfx::Result Quad(float x0, float y0, float x1, float y1, std::uint32_t colour, float z = 0.5f) {
        // Rhw is 1 and the corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1); with the culling
        // the constructor sets, their winding does not matter.
        return Fan({{x0, y0, z, 1, colour, 0, 0},
                    {x1, y0, z, 1, colour, 1, 0},
                    {x1, y1, z, 1, colour, 1, 1},
                    {x0, y1, z, 1, colour, 0, 1}});
    }
    gfx::Result MeshTriangles(const std::vector<MeshVertex>& v) {
        device_->SetVertexShader(gfx::VertexFormatMesh);
        return device_->DrawPrimitiveUP(gfx::PrimitiveType::TriangleList,
                                        static_cast<std::uint32_t>(v.size() / 3), v.data(),
                                        sizeof(MeshVertex));
    }

    // Source × 1 + destination × 1: each draw adds its colour onto what is already there.
    void SetAdditive() {
        device_->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
        device_->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::One);
        device_->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::One);
    }

    // A texture whose every level is filled by fill(level, x, y).
    template <class Fill>
    gfx::Texture* MakeTexture(std::uint32_t size, std::uint32_t levels, Fill fill,
                              gfx::Format format = gfx::Format::A8R8G8B8) {
        gfx::Texture* texture = nullptr;
        device_->CreateTexture(size, size, levels, 0, format, gfx::Pool::Managed, &texture);
        // Loops over the levels the texture reports, so a levels argument the device expands, such
        // as 0 for a full chain, is still filled throughout.
        for (std::uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
            gfx::LockedRect rect;
            texture->LockRect(level, &rect);
            for (std::uint32_t y = 0; y < texture->Height(level); ++y) {
                // Rows start pitch bytes apart, which may be more than width × bytes per texel.
                auto* row = static_cast<std::uint8_t*>(rect.bits) + y * rect.pitch;
                for (std::uint32_t x = 0; x < texture->Width(level); ++x) {
                    std::uint32_t value = fill(level, x, y);
                    // These two formats take 2 bytes per texel, so only the low 16 bits of fill's
                    // value are stored; every other format takes 4.
                    if (format == gfx::Format::A4R4G4B4 || format == gfx::Format::R5G6B5) {
                        auto v16 = static_cast<std::uint16_t>(value);
                        std::memcpy(row + x * 2, &v16, 2);
                    } else {
                        std::memcpy(row + x * 4, &value, 4);
                    }
                }
            }
            texture->UnlockRect(level);
        }
        return texture;
    }

  private:
    std::unique_ptr<gfx::GlSurface> surface_;  // outlives the device
    // True unless an OpenGL backend was asked for and could not be made.
    bool available_ = true;
    // Why the OpenGL backend could not be made, as MakeGlBackend wrote it.
    std::string unavailable_;
    gfx::Device* device_;
};

// Shifts 0, 8 and 16 pick blue, green and red of an ARGB value.
inline int Channel(std::uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Whether two colours differ by at most `tolerance` in each of red, green and blue.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 1) {
    // Alpha is never compared; e.g. 0x102030 and 0x112031 differ by 1 in red and in blue, so they
    // are near at the default tolerance.
    for (int shift : {0, 8, 16}) {
        int d = Channel(a, shift) - Channel(b, shift);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}

}  // namespace vesk::test
