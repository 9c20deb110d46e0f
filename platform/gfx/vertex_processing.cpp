// Transform and lighting. Lighting works in camera space, with colours in 0…1 until the
// results are clamped and scaled to 0…255 for the rasteriser.
#include "platform/gfx/vertex_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk::gfx {

namespace {

// Row-major product a × b. Because points are row vectors multiplied on the left, the first factor
// applies first. So Multiply(world, view) maps world coordinates and then view coordinates.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

// Takes p as the row vector (x, y, z, 1), so row 3 of the matrix adds the translation. All four
// results are kept, and out[3] is the w that projection produces.
void TransformPoint(const Matrix& m, const float p[3], float out[4]) {
    for (int j = 0; j < 4; ++j) {
        out[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    }
}

// A zero-length vector is left as it is. A degenerate normal or direction then stays zero rather
// than becoming NaN.
void Normalise(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

float Dot(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Inverse transpose of the upper 3 × 3, so normals stay perpendicular under any scaling.
void NormalMatrix(const Matrix& m, float out[3][3]) {
    const auto& a = m.m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float c10 = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    float c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    float c12 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    float c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    float c21 = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    float c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    // Expanding along row 0 with the cofactors above gives the determinant of the upper 3 × 3.
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A singular matrix yields an all-zero normal matrix. Its transformed normals are then zero,
    // so those vertices get ambient and emissive light but no diffuse or highlight.
    float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // The inverse transpose is the cofactor matrix over the determinant.
    float c[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out[i][j] = c[i][j] * inv;
    }
}

// Scales each channel to 0…1 in r, g, b, a order from bits 16, 8, 0 and 24. For example,
// 0x80FF0000 gives r = 1, g = 0, b = 0 and a ≈ 0.502.
ColourValue FromArgb(std::uint32_t argb) {
    constexpr float k = 1.0f / 255.0f;
    return {((argb >> 16) & 0xFF) * k, ((argb >> 8) & 0xFF) * k, (argb & 0xFF) * k,
            (argb >> 24) * k};
}

// Colour1 picks the vertex diffuse and Colour2 the vertex specular. Material, and any other number
// the state holds, falls back to the material's own colour.
ColourValue Source(MaterialSource source, const ColourValue& material, const ColourValue& diffuse,
                   const ColourValue& specular) {
    switch (source) {
        case MaterialSource::Colour1:
            return diffuse;
        case MaterialSource::Colour2:
            return specular;
        default:
            return material;
    }
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Unlike FromArgb, the channels stay on the 0…255 scale the rasteriser works in, still in r, g, b,
// a order.
void UnpackColour(std::uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF);
    out[1] = static_cast<float>((argb >> 8) & 0xFF);
    out[2] = static_cast<float>(argb & 0xFF);
    out[3] = static_cast<float>(argb >> 24);
}

// Snapshots the device state once, for a batch of vertices. Enabled lights are packed to the front
// of s.lights in index order, and lightCount counts them. Lighting then works in camera space.
VertexSetup MakeVertexSetup(const DeviceState& state) {
    VertexSetup s;
    const Matrix& world = state.transforms[static_cast<int>(TransformKind::World)];
    const Matrix& view = state.transforms[static_cast<int>(TransformKind::View)];
    const Matrix& projection = state.transforms[static_cast<int>(TransformKind::Projection)];
    // worldView gives camera-space positions and the normal matrix, while worldViewProjection
    // gives the clip-space position.
    s.worldView = Multiply(world, view);
    s.worldViewProjection = Multiply(s.worldView, projection);
    NormalMatrix(s.worldView, s.normalMatrix);
    s.lighting = state.Render(RenderState::Lighting) != 0;
    s.normalise = state.Render(RenderState::NormalizeNormals) != 0;
    s.localViewer = state.Render(RenderState::LocalViewer) != 0;
    s.specular = state.Render(RenderState::SpecularEnable) != 0;
    s.colourVertex = state.Render(RenderState::ColourVertex) != 0;
    s.diffuseSource = static_cast<MaterialSource>(state.Render(RenderState::DiffuseMaterialSource));
    s.specularSource =
        static_cast<MaterialSource>(state.Render(RenderState::SpecularMaterialSource));
    s.ambientSource = static_cast<MaterialSource>(state.Render(RenderState::AmbientMaterialSource));
    s.emissiveSource =
        static_cast<MaterialSource>(state.Render(RenderState::EmissiveMaterialSource));
    s.material = state.material;
    s.globalAmbient = FromArgb(state.Render(RenderState::Ambient));
    for (int i = 0; i < LightCount; ++i) {
        if (!state.lightEnabled[i])
            continue;
        auto& cl = s.lights[s.lightCount++];
        cl.light = state.lights[i];
        const Vector& p = cl.light.position;
        float position[3] = {p.x, p.y, p.z};
        float camera[4];
        // A light's position moves by the view transform alone, since lights are placed in world
        // space. Only x, y and z are copied out.
        TransformPoint(view, position, camera);
        std::memcpy(cl.position, camera, sizeof cl.position);
        const Vector& d = cl.light.direction;
        // A direction takes only the upper 3 × 3, so the view's translation never moves it. It is
        // then normalised, so spot cosines are true cosines.
        for (int j = 0; j < 3; ++j) {
            cl.direction[j] = d.x * view.m[0][j] + d.y * view.m[1][j] + d.z * view.m[2][j];
        }
        Normalise(cl.direction);
    }
    return s;
}

namespace {

// The lit diffuse and specular colours of one vertex, in 0…1.
void LightVertex(const VertexSetup& s, const float position[3], const float normal[3],
                 const ColourValue& vertexDiffuse, const ColourValue& vertexSpecular,
                 ColourValue& diffuse, ColourValue& specular) {
    // With colour vertex off, all four colours are the material's. With it on, each
    // material-source state chooses independently.
    bool cv = s.colourVertex;
    const Material& m = s.material;
    ColourValue md =
        cv ? Source(s.diffuseSource, m.diffuse, vertexDiffuse, vertexSpecular) : m.diffuse;
    ColourValue ms =
        cv ? Source(s.specularSource, m.specular, vertexDiffuse, vertexSpecular) : m.specular;
    ColourValue ma =
        cv ? Source(s.ambientSource, m.ambient, vertexDiffuse, vertexSpecular) : m.ambient;
    ColourValue me =
        cv ? Source(s.emissiveSource, m.emissive, vertexDiffuse, vertexSpecular) : m.emissive;

    float ambient[3] = {s.globalAmbient.r, s.globalAmbient.g, s.globalAmbient.b};
    float diff[3] = {0, 0, 0};
    float specularSum[3] = {0, 0, 0};
    // This points from the vertex to the eye. A local viewer sits at the camera origin, so the
    // vector becomes the normalised negated position.
    float toEye[3] = {0.0f, 0.0f, -1.0f};  // a viewer at infinity looks along +z
    if (s.localViewer) {
        toEye[0] = -position[0];
        toEye[1] = -position[1];
        toEye[2] = -position[2];
        Normalise(toEye);
    }
    for (int i = 0; i < s.lightCount; ++i) {
        const auto& cl = s.lights[i];
        const Light& light = cl.light;
        float l[3];
        float attenuation = 1.0f;
        // For a directional light, l points towards the light, the opposite of its direction.
        if (light.type == LightType::Directional) {
            l[0] = -cl.direction[0];
            l[1] = -cl.direction[1];
            l[2] = -cl.direction[2];
        } else {
            l[0] = cl.position[0] - position[0];
            l[1] = cl.position[1] - position[1];
            l[2] = cl.position[2] - position[2];
            float d = std::sqrt(Dot(l, l));
            // The range test uses the true distance before normalising, and it skips even the
            // light's ambient term.
            if (d > light.range)
                continue;  // beyond its range a light gives nothing at all
            float denominator =
                light.attenuation0 + light.attenuation1 * d + light.attenuation2 * d * d;
            // The attenuation is 1 / (a0 + a1·d + a2·d²). For example, a0 = 1, a1 = 0, a2 = 0.01
            // and d = 10 give 1 / 2 = 0.5. A denominator at or below zero leaves the attenuation
            // at 1.
            attenuation = denominator > 0.0f ? 1.0f / denominator : 1.0f;
            Normalise(l);
            if (light.type == LightType::Spot) {
                float minusL[3] = {-l[0], -l[1], -l[2]};
                // rho is the cosine between the spot's axis and the ray from the light to the
                // vertex.
                float rho = Dot(minusL, cl.direction);
                float outer = std::cos(light.phi * 0.5f);
                float inner = std::cos(light.theta * 0.5f);
                if (rho <= outer)
                    continue;
                // Between the cones, t runs from 0 at the outer edge to 1 at the inner edge. For
                // example, phi = π/2 and theta = 0 give outer ≈ 0.707 and inner = 1. Then rho ≈
                // 0.854 gives t ≈ 0.5, and falloff 2 scales the attenuation by 0.25. The inner >
                // outer guard avoids dividing by zero; when theta ≥ phi, the whole outer cone is
                // lit fully.
                if (rho < inner && inner > outer) {
                    float t = (rho - outer) / (inner - outer);
                    attenuation *= light.falloff == 1.0f ? t : std::pow(t, light.falloff);
                }
            }
        }
        // A light's ambient term counts before the facing test, so surfaces facing away still
        // receive it.
        ambient[0] += attenuation * light.ambient.r;
        ambient[1] += attenuation * light.ambient.g;
        ambient[2] += attenuation * light.ambient.b;
        float nl = Dot(normal, l);
        if (nl <= 0.0f)
            continue;  // no diffuse and, by choice, no highlight on the far side
        diff[0] += light.diffuse.r * nl * attenuation;
        diff[1] += light.diffuse.g * nl * attenuation;
        diff[2] += light.diffuse.b * nl * attenuation;
        if (s.specular) {
            // Blinn's half vector between eye and light; the highlight's strength is (n·h) raised
            // to the material power.
            float h[3] = {toEye[0] + l[0], toEye[1] + l[1], toEye[2] + l[2]};
            Normalise(h);
            float nh = Dot(normal, h);
            if (nh > 0.0f) {
                float p = std::pow(nh, m.power) * attenuation;
                specularSum[0] += light.specular.r * p;
                specularSum[1] += light.specular.g * p;
                specularSum[2] += light.specular.b * p;
            }
        }
    }
    // Emissive, plus ambient times the material ambient, plus diffuse times the material diffuse,
    // clamped to 0…1. The alpha comes from the diffuse source alone.
    diffuse.r = Clamp01(me.r + ma.r * ambient[0] + md.r * diff[0]);
    diffuse.g = Clamp01(me.g + ma.g * ambient[1] + md.g * diff[1]);
    diffuse.b = Clamp01(me.b + ma.b * ambient[2] + md.b * diff[2]);
    diffuse.a = Clamp01(md.a);
    specular.r = Clamp01(ms.r * specularSum[0]);
    specular.g = Clamp01(ms.g * specularSum[1]);
    specular.b = Clamp01(ms.b * specularSum[2]);
    specular.a = 0.0f;
}

}  // namespace

// Reads the mesh vertex format at fixed offsets: position at 0, normal at 12, diffuse at 24,
// specular at 28, u at 32 and v at 36. The stride allows records longer than those 40 bytes. The
// output position is in clip space, with no divide by w here.
void ProcessMeshVertices(const VertexSetup& s, const std::uint8_t* data, std::uint32_t stride,
                         std::uint32_t count, PipelineVertex* out) {
    for (std::uint32_t i = 0; i < count; ++i, data += stride) {
        float position[3], normal[3];
        std::uint32_t diffuse, specular;
        std::memcpy(position, data, 12);
        std::memcpy(normal, data + 12, 12);
        std::memcpy(&diffuse, data + 24, 4);
        std::memcpy(&specular, data + 28, 4);
        PipelineVertex& v = out[i];
        std::memcpy(&v.u, data + 32, 4);
        std::memcpy(&v.v, data + 36, 4);
        TransformPoint(s.worldViewProjection, position, v.position);
        // Without lighting, the vertex's own colours go through unchanged on the 0…255 scale.
        if (!s.lighting) {
            UnpackColour(diffuse, v.colour);
            float specularColour[4];
            UnpackColour(specular, specularColour);
            std::memcpy(v.specular, specularColour, sizeof v.specular);
            continue;
        }
        float camera[4];
        TransformPoint(s.worldView, position, camera);
        float n[3];
        for (int j = 0; j < 3; ++j) {
            n[j] = normal[0] * s.normalMatrix[0][j] + normal[1] * s.normalMatrix[1][j] +
                   normal[2] * s.normalMatrix[2][j];
        }
        // Without normalising, any scale in worldView also scales the normals, and with them every
        // diffuse and highlight term.
        if (s.normalise)
            Normalise(n);
        ColourValue litDiffuse, litSpecular;
        LightVertex(s, camera, n, FromArgb(diffuse), FromArgb(specular), litDiffuse, litSpecular);
        // Lit colours come back in 0…1 and are scaled to the rasteriser's 0…255.
        v.colour[0] = litDiffuse.r * 255.0f;
        v.colour[1] = litDiffuse.g * 255.0f;
        v.colour[2] = litDiffuse.b * 255.0f;
        v.colour[3] = litDiffuse.a * 255.0f;
        v.specular[0] = litSpecular.r * 255.0f;
        v.specular[1] = litSpecular.g * 255.0f;
        v.specular[2] = litSpecular.b * 255.0f;
    }
}

// Screen vertices are already transformed: x, y, z and rhw at 0, diffuse at 16, u at 20 and v at
// 24. They are only shifted to the viewport's origin. Having no specular, theirs is zero.
void ReadScreenVertices(const Viewport& viewport, const std::uint8_t* data, std::uint32_t stride,
                        std::uint32_t count, PipelineVertex* out) {
    for (std::uint32_t i = 0; i < count; ++i, data += stride) {
        PipelineVertex& v = out[i];
        std::memcpy(v.position, data, 16);
        v.position[0] += static_cast<float>(viewport.x);
        v.position[1] += static_cast<float>(viewport.y);
        std::uint32_t diffuse;
        std::memcpy(&diffuse, data + 16, 4);
        UnpackColour(diffuse, v.colour);
        v.specular[0] = v.specular[1] = v.specular[2] = 0.0f;
        std::memcpy(&v.u, data + 20, 4);
        std::memcpy(&v.v, data + 24, 4);
    }
}

}  // namespace vesk::gfx
