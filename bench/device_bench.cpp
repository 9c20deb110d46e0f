// The device on frames shaped like the show's: full-screen trilinear modulated quads, the
// heaviest flash frame (six additive bilinear full-screen quads), a lit flat-shaded torus, and a
// whole part-like frame (floor, torus, four tube silhouettes, a screen of text), at 640 × 480,
// 1920 × 1080 and 3840 × 2160. Every frame ends with the pixels read back, so a device that
// queues its work (OpenGL) has finished it.
// Usage: device_bench [--device software|gl|both] [benchmark flags]. With both, each frame is
// measured on the software device and on OpenGL (Mesa's llvmpipe without a GPU) in one run, so
// their ratio comes from the same machine load.
// Counters: fps (frames) and Mpix/s (covered pixels shaded) per second of processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/egl_surface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gl_backend.h"

namespace {

using namespace vesk::gfx;

struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

struct MeshVertex {
    float x, y, z, nx, ny, nz;
    std::uint32_t diffuse, specular;
    float u, v;
};

Matrix Identity() {
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

Matrix Translation(float x, float y, float z) {
    Matrix m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix RotationX(float a) {
    Matrix m = Identity();
    m.m[1][1] = std::cos(a);
    m.m[1][2] = std::sin(a);
    m.m[2][1] = -std::sin(a);
    m.m[2][2] = std::cos(a);
    return m;
}

// Left-handed perspective with a horizontal field of view of 90°, near 0.3, far 700.
Matrix Projection(float aspect) {
    Matrix m{};
    float zf = 700.0f, zn = 0.3f;
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f / aspect;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

struct Mesh {
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
};

// A grid of (columns + 1) × (rows + 1) vertices from point(i, j) (fractions 0…1), two
// triangles per cell.
template <class Point>
Mesh MakeGrid(Device& device, int columns, int rows, Point point) {
    std::vector<MeshVertex> v;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            v.push_back(point(float(i) / columns, float(j) / rows));
    std::vector<std::uint16_t> idx;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            auto a = std::uint16_t(j * (columns + 1) + i), b = std::uint16_t(a + 1),
                 c = std::uint16_t(a + columns + 1), d = std::uint16_t(c + 1);
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    }
    Mesh m;
    m.vertexCount = std::uint32_t(v.size());
    m.triangleCount = std::uint32_t(idx.size() / 3);
    device.CreateVertexBuffer(std::uint32_t(v.size() * 40), UsageWriteOnly, VertexFormatMesh,
                              Pool::Managed, &m.vertices);
    device.CreateIndexBuffer(std::uint32_t(idx.size() * 2), UsageWriteOnly, Pool::Managed,
                             &m.indices);
    void* data = nullptr;
    m.vertices->Lock(0, 0, &data);
    std::memcpy(data, v.data(), v.size() * 40);
    m.vertices->Unlock();
    m.indices->Lock(0, 0, &data);
    std::memcpy(data, idx.data(), idx.size() * 2);
    m.indices->Unlock();
    return m;
}

void DrawMesh(Device& device, const Mesh& m, const Matrix& world) {
    device.SetTransform(TransformKind::World, world);
    device.SetVertexShader(VertexFormatMesh);
    device.SetIndices(m.indices, 0);
    device.SetStreamSource(0, m.vertices, 40);
    device.DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, m.vertexCount, 0, m.triangleCount);
}

void Release(Mesh& m) {
    m.vertices->Release();
    m.indices->Release();
}

Texture* MakeTexture(Device& device) {
    Texture* t = nullptr;
    device.CreateTexture(256, 256, 0, 0, Format::A8R8G8B8, Pool::Managed, &t);
    for (std::uint32_t level = 0; level < t->GetLevelCount(); ++level) {
        LockedRect r;
        t->LockRect(level, &r);
        for (std::uint32_t y = 0; y < t->Height(level); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(r.bits) + y * r.pitch);
            for (std::uint32_t x = 0; x < t->Width(level); ++x) {
                row[x] = 0xFF000000u | ((x * 7 + level * 40) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 |
                         ((x ^ y) & 0xFF);
            }
        }
        t->UnlockRect(level);
    }
    return t;
}

// A device as the show sets it up: linear filters, trilinear on stage 0, alpha test ≥ 2.
struct Bench {
    Bench(benchmark::State& state, bool gl) {
        int width = int(state.range(0)), height = int(state.range(1));
        PresentParameters p;
        p.backBufferWidth = std::uint32_t(width);
        p.backBufferHeight = std::uint32_t(height);
        std::unique_ptr<Backend> backend;
        if (gl) {
            std::string reason = "no offscreen OpenGL context";
            surface = vesk::platform::CreateOffscreenGlSurface();
            if (surface)
                backend = MakeGlBackend(BackBufferOf(p), *surface, &reason);
            if (!backend) {
                state.SkipWithError(reason.c_str());
                return;
            }
        }
        device = new Device(p, nullptr, 4096, std::move(backend));
        for (std::uint32_t s = 0; s < StageCount; ++s) {
            device->SetTextureStageState(s, StageState::MinFilter, TextureFilter::Linear);
            device->SetTextureStageState(s, StageState::MagFilter, TextureFilter::Linear);
        }
        device->SetTextureStageState(0, StageState::MipFilter, TextureFilter::Linear);
        device->SetRenderState(RenderState::AlphaRef, 2);
        device->SetRenderState(RenderState::AlphaFunc, Compare::GreaterEqual);
        device->SetRenderState(RenderState::AlphaTestEnable, 1);
        device->SetRenderState(RenderState::CullMode, CullMode::None);
        texture = MakeTexture(*device);
        w = float(width);
        h = float(height);
        pixels.resize(std::size_t(width) * std::size_t(height));
    }
    ~Bench() {
        if (!device)
            return;
        device->SetTexture(0, nullptr);
        texture->Release();
        device->Release();
    }
    bool Ready() const { return device != nullptr; }

    // Ends a frame: its pixels, once the device has drawn them.
    void Finish() { device->ReadBackBuffer(pixels.data()); }

    void Quad(float x0, float y0, float x1, float y1, std::uint32_t colour, float uvScale = 1) {
        ScreenVertex v[4] = {{x0, y0, 0, 1, colour, 0, 0},
                             {x1, y0, 0, 1, colour, uvScale, 0},
                             {x1, y1, 0, 1, colour, uvScale, uvScale},
                             {x0, y1, 0, 1, colour, 0, uvScale}};
        device->SetVertexShader(VertexFormatScreen);
        device->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, v, sizeof(ScreenVertex));
    }

    std::unique_ptr<vesk::gfx::GlSurface> surface;  // outlives the device drawing on it
    Device* device = nullptr;
    Texture* texture = nullptr;
    float w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
};

void Report(benchmark::State& state, double pixelsPerFrame) {
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * pixelsPerFrame / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// Four full-screen quads of the texture repeated so that level 1…2 blend: trilinear, modulated.
void TrilinearQuads(benchmark::State& state, bool gl) {
    Bench b(state, gl);
    if (!b.Ready())
        return;
    b.device->SetTexture(0, b.texture);
    b.device->SetRenderState(RenderState::ZEnable, 0);
    for (auto _ : state) {
        b.device->BeginScene();
        for (int i = 0; i < 4; ++i)
            b.Quad(0, 0, b.w, b.h, 0xFFC0A080, b.w / 256 * 2.5f);
        b.device->EndScene();
        b.Finish();
    }
    Report(state, 4.0 * b.w * b.h);
}

// The heaviest flash frame: six full-screen bilinear quads, additive.
void AdditiveQuads(benchmark::State& state, bool gl) {
    Bench b(state, gl);
    if (!b.Ready())
        return;
    b.device->SetTexture(0, b.texture);
    b.device->SetTextureStageState(0, StageState::MipFilter, TextureFilter::None);
    b.device->SetRenderState(RenderState::ZEnable, 0);
    b.device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    b.device->SetRenderState(RenderState::SrcBlend, Blend::One);
    b.device->SetRenderState(RenderState::DestBlend, Blend::One);
    for (auto _ : state) {
        b.device->BeginScene();
        for (int i = 0; i < 6; ++i)
            b.Quad(-0.1f * i * b.w, 0, (1 + 0.1f * i) * b.w, b.h, 0x28282828);
        b.device->EndScene();
        b.Finish();
    }
    Report(state, 6.0 * b.w * b.h);
}

Mesh MakeTorus(Device& device) {
    return MakeGrid(device, 15, 15, [](float s, float t) {
        float a = s * 6.2831853f, c = t * 6.2831853f;
        float r = 4.0f + 1.4f * std::cos(c);
        return MeshVertex{r * std::cos(a),
                          1.4f * std::sin(c),
                          r * std::sin(a),
                          std::cos(c) * std::cos(a),
                          std::sin(c),
                          std::cos(c) * std::sin(a),
                          0xFFFF5B5B,
                          0,
                          s,
                          t};
    });
}

void SetSceneLight(Device& device) {
    Light light{};
    light.type = LightType::Point;
    light.diffuse = light.specular = {1, 1, 1, 1};
    light.position = {50, 50, 50};
    light.range = 1.8446743e19f;
    light.attenuation0 = 1;
    light.attenuation1 = 0.0001f;
    device.SetLight(0, light);
    device.LightEnable(0, true);
    device.SetRenderState(RenderState::Lighting, 1);
    device.SetRenderState(RenderState::ShadeMode, ShadeMode::Flat);
    device.SetRenderState(RenderState::SpecularEnable, 1);
    Material m{};
    m.diffuse = m.specular = {1, 1, 1, 0};
    m.ambient = {16 / 255.0f, 16 / 255.0f, 16 / 255.0f, 0};
    m.power = 35;
    device.SetMaterial(m);
    device.SetRenderState(RenderState::Ambient, 0xFFFFFFFF);
}

void SetCamera(Bench& b) {
    b.device->SetTransform(TransformKind::Projection, Projection(b.h / b.w));
    b.device->SetTransform(TransformKind::View, Translation(0, 0, 0));
}

// The lit, flat-shaded torus at the show's size and place.
void LitTorus(benchmark::State& state, bool gl) {
    Bench b(state, gl);
    if (!b.Ready())
        return;
    Mesh torus = MakeTorus(*b.device);
    SetCamera(b);
    SetSceneLight(*b.device);
    b.device->SetRenderState(RenderState::CullMode, CullMode::Clockwise);
    float angle = 0;
    for (auto _ : state) {
        b.device->BeginScene();
        b.device->Clear(ClearTarget | ClearDepth, 0, 1, 0);
        DrawMesh(*b.device, torus, Multiply(RotationX(1.87f + angle), Translation(-1, -1, 10)));
        b.device->EndScene();
        b.Finish();
        angle += 0.01f;
    }
    Report(state, 0.1 * b.w * b.h);
    Release(torus);
}

// The floor grid of PartFrame.
Mesh MakeFloor(Device& device) {
    return MakeGrid(device, 20, 20, [](float s, float t) {
        float g = 150 * std::fabs(std::sin(s * 9 + t * 5));
        auto grey = std::uint32_t(g);
        return MeshVertex{30 * s - 15,
                          0,
                          20 * t - 10,
                          0,
                          1,
                          0,
                          0xFF000000u | grey * 0x010101,
                          0xFF000000u | (grey / 4) * 0x010101,
                          1 - s,
                          t};
    });
}

// The floor as the show draws it: Gouraud with specular, trilinear, lighting off.
void SetFloorState(Device& d) {
    d.SetRenderState(RenderState::ShadeMode, ShadeMode::Gouraud);
    d.SetRenderState(RenderState::Lighting, 0);
    d.SetRenderState(RenderState::SpecularEnable, 1);
    d.SetRenderState(RenderState::CullMode, CullMode::None);
}

// The wave floor alone, tilted to fill the screen as the show's does: perspective spans whose
// level of detail changes from pixel to pixel, the costliest layer of a part frame.
void WaveFloor(benchmark::State& state, bool gl) {
    Bench b(state, gl);
    if (!b.Ready())
        return;
    Device& d = *b.device;
    Mesh floor = MakeFloor(d);
    SetCamera(b);
    SetFloorState(d);
    d.SetRenderState(RenderState::ZEnable, 0);
    d.SetTexture(0, b.texture);
    float p = 0;
    for (auto _ : state) {
        d.BeginScene();
        DrawMesh(d, floor, Multiply(RotationX(0.6f + 0.05f * std::sin(p)), Translation(0, -3, 6)));
        d.EndScene();
        b.Finish();
        p += 0.016f;
    }
    d.SetTexture(0, nullptr);
    Report(state, double(b.w * b.h));
    Release(floor);
}

// The show's tube: a twisted grid of 10 × 120 quads, black.
Mesh MakeTube(Device& d) {
    return MakeGrid(d, 10, 120, [](float s, float t) {
        float a = s * 6.2831853f, y = t * 25 - 12.5f;
        float twist = std::fabs(t - 0.5f) * 2;
        return MeshVertex{twist * std::cos(a + y * 0.3f),
                          y * twist,
                          twist * std::sin(a + y * 0.3f),
                          std::cos(a),
                          0,
                          std::sin(a),
                          0xFF000000,
                          0,
                          0,
                          0};
    });
}

// Four tubes: black, unlit, no depth test, sweeping through the camera.
void DrawTubes(Device& d, const Mesh& tube, float p) {
    d.SetRenderState(RenderState::Lighting, 0);
    d.SetRenderState(RenderState::CullMode, CullMode::None);
    d.SetRenderState(RenderState::ZEnable, 0);
    DrawMesh(d, tube, Multiply(RotationX(p), Translation(std::fmod(p, 25.0f) - 10, 0, 12)));
    DrawMesh(d, tube, Multiply(RotationX(p), Translation(-10, 0, 12)));
    DrawMesh(d, tube, Multiply(RotationX(p + 1.57f), Translation(0, 0, std::fmod(p, 20.0f) - 4)));
    DrawMesh(d, tube, Multiply(RotationX(p + 1.57f), Translation(0, 0, -100)));
}

// A glyph atlas of 16 × 16 cells, each an opaque block in a transparent border.
Texture* MakeGlyphAtlas(Device& d) {
    Texture* atlas = nullptr;
    d.CreateTexture(256, 256, 1, 0, Format::A4R4G4B4, Pool::Managed, &atlas);
    {
        LockedRect r;
        atlas->LockRect(0, &r);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                auto a = std::uint16_t(((x % 16) > 3 && (y % 16) > 2) ? 0xF : 0);
                reinterpret_cast<std::uint16_t*>(static_cast<char*>(r.bits) + y * r.pitch)[x] =
                    std::uint16_t(a << 12 | 0x0FFF);
            }
        atlas->UnlockRect(0);
    }
    return atlas;
}

// A typed page: 12 lines of 32 glyphs, 0.0375 of the height each.
std::vector<ScreenVertex> MakeTextPage(const Bench& b) {
    std::vector<ScreenVertex> text;
    float cw = b.h * 0.0375f, ch = b.h * 0.0375f;
    for (int line = 0; line < 12; ++line) {
        for (int c = 0; c < 32; ++c) {
            float x = b.w * 0.05f + c * cw * 0.6f, y = b.h * 0.1f + line * ch * 1.2f;
            float u = float(c % 16) / 16, v = float(c / 16) / 16;
            float u1 = u + 1 / 16.0f, v1 = v + 1 / 16.0f;
            std::uint32_t col = 0xFFFFFFFF;
            text.insert(text.end(), {{x, y + ch, 1, 1, col, u, v1},
                                     {x, y, 1, 1, col, u, v},
                                     {x + cw, y + ch, 1, 1, col, u1, v1},
                                     {x + cw, y, 1, 1, col, u1, v},
                                     {x + cw, y + ch, 1, 1, col, u1, v1},
                                     {x, y, 1, 1, col, u, v}});
        }
    }
    return text;
}

// The page, additive, from the glyph atlas, 100 glyphs a draw.
void DrawText(Device& d, Texture* atlas, const std::vector<ScreenVertex>& text) {
    d.SetTexture(0, atlas);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::SrcBlend, Blend::SourceAlpha);
    d.SetRenderState(RenderState::DestBlend, Blend::One);
    d.SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
    d.SetTextureStageState(0, StageState::ColourArg2, TextureArg::Diffuse);
    d.SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
    d.SetVertexShader(VertexFormatScreen);
    for (std::size_t i = 0; i < text.size(); i += 300) {
        std::size_t n = std::min<std::size_t>(300, text.size() - i);
        d.DrawPrimitiveUP(PrimitiveType::TriangleList, std::uint32_t(n / 3), &text[i],
                          sizeof(ScreenVertex));
    }
    d.SetRenderState(RenderState::AlphaBlendEnable, 0);
    d.SetTextureStageState(0, StageState::AlphaOp, TextureOp::SelectArg1);
    d.SetTexture(0, nullptr);
}

// The part frame's small, many-triangle draws alone: the four tube silhouettes and the page
// of text, where setup, rows and spans cost more than pixels.
void SmallDraws(benchmark::State& state, bool gl) {
    Bench b(state, gl);
    if (!b.Ready())
        return;
    Device& d = *b.device;
    Mesh tube = MakeTube(d);
    Texture* atlas = MakeGlyphAtlas(d);
    const std::vector<ScreenVertex> text = MakeTextPage(b);
    SetCamera(b);
    float p = 0;
    for (auto _ : state) {
        d.BeginScene();
        d.Clear(ClearTarget, 0xFF808080u, 1, 0);
        DrawTubes(d, tube, p);
        DrawText(d, atlas, text);
        d.EndScene();
        b.Finish();
        p += 0.016f;
    }
    Report(state, double(b.w * b.h));
    atlas->Release();
    Release(tube);
}

// A whole part frame: the textured floor, the lit torus, four black tube silhouettes through
// the camera, and a screen of additive text.
void PartFrame(benchmark::State& state, bool gl) {
    Bench b(state, gl);
    if (!b.Ready())
        return;
    Device& d = *b.device;
    Mesh torus = MakeTorus(d);
    Mesh floor = MakeFloor(d);
    Mesh tube = MakeTube(d);
    Texture* atlas = MakeGlyphAtlas(d);
    const std::vector<ScreenVertex> text = MakeTextPage(b);
    SetCamera(b);
    float p = 0;
    for (auto _ : state) {
        d.BeginScene();
        d.Clear(ClearTarget | ClearDepth, 0, 1, 0);
        // Floor: Gouraud, lighting off, specular on, trilinear texture.
        SetFloorState(d);
        d.SetRenderState(RenderState::ZEnable, 1);
        d.SetTexture(0, b.texture);
        DrawMesh(d, floor, Multiply(RotationX(0.05f), Translation(0, -4, 8)));
        d.SetTexture(0, nullptr);
        // Torus.
        SetSceneLight(d);
        d.SetRenderState(RenderState::CullMode, CullMode::Clockwise);
        DrawMesh(d, torus, Multiply(RotationX(1.87f + p), Translation(-1, -1, 10)));
        DrawTubes(d, tube, p);
        DrawText(d, atlas, text);
        d.EndScene();
        b.Finish();
        p += 0.016f;
    }
    Report(state, double(b.w * b.h));
    atlas->Release();
    Release(torus);
    Release(floor);
    Release(tube);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // Rates are per second of processor time of all threads, so that a busy machine does not
    // distort them; on an idle machine with both cores working, frames per second of wall
    // time approach twice the fps counter.
    b->Args({640, 480})
        ->Args({1920, 1080})
        ->Args({3840, 2160})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
}

}  // namespace

int main(int argc, char** argv) {
    // --device is ours; the benchmark library gets the rest.
    std::vector<std::string> devices = {"software"};
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (arg.rfind("--device=", 0) == 0) {
            value = arg.substr(9);
        } else if (arg == "--device" && i + 1 < argc) {
            value = argv[++i];
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        if (value == "both") {
            devices = {"software", "gl"};
        } else if (value == "software" || value == "gl") {
            devices = {value};
        } else {
            std::fprintf(stderr, "device_bench: --device is software, gl or both\n");
            return 2;
        }
    }
    argc = kept;
    using Frame = void (*)(benchmark::State&, bool);
    const std::pair<const char*, Frame> frames[] = {{"TrilinearQuads", TrilinearQuads},
                                                    {"AdditiveQuads", AdditiveQuads},
                                                    {"LitTorus", LitTorus},
                                                    {"WaveFloor", WaveFloor},
                                                    {"PartFrame", PartFrame},
                                                    {"SmallDraws", SmallDraws}};
    for (const auto& [name, frame] : frames) {
        for (const std::string& device : devices) {
            std::string full = std::string(name) + "/" + device;
            benchmark::RegisterBenchmark(full.c_str(), frame, device == "gl")->Apply(Sizes);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
