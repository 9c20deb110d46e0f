// Program keys and the GLSL they stand for. The shaders follow the software device's
// vertex processing and pixel pipeline step for step: lighting in camera space with the
// specular term only where N·L > 0, the texture cascade with "current" starting at the
// diffuse colour, specular added after texturing, the alpha test on 0…255.
#include "platform/gfx/gl_program_key.h"

#include <cstring>
#include <string_view>

namespace vesk::gfx {

namespace {

// Keeps the low eight bits, so a key field holds a state value exactly only when it lies in 0…255.
std::uint8_t Byte(std::uint32_t value) {
    return static_cast<std::uint8_t>(value);
}

// The GLSL expression of a stage argument.
std::string_view Argument(std::uint8_t arg) {
    // Any value other than Texture or Diffuse reads "previous", the result so far; for stage 0
    // that is the diffuse colour, since current starts there.
    switch (static_cast<TextureArg>(arg)) {
        case TextureArg::Texture:
            return "texel";
        case TextureArg::Diffuse:
            return "diffuse";
        default:
            return "previous";
    }
}

// The GLSL expression of a stage operation on a1 and a2 (".rgb" or ".a" appended to each).
std::string Operation(std::uint8_t op, std::string_view a1, std::string_view a2,
                      std::string_view part) {
    // For example a1 "texel" with part ".rgb" gives "texel.rgb".
    std::string x = std::string(a1) + std::string(part);
    std::string y = std::string(a2) + std::string(part);
    switch (static_cast<TextureOp>(op)) {
        case TextureOp::SelectArg1:
            return x;
        case TextureOp::Modulate:
            return x + " * " + y;
        case TextureOp::Add:
            // Add saturates each channel: 0.7 + 0.6 gives 1.0.
            return "min(" + x + " + " + y + ", 1.0)";
        default:
            // Every operation other than the three above yields the second argument.
            return y;
    }
}

// The returned expression compares the fragment's integer alpha with uAlphaRef, and the fragment
// shader discards when it is false: Never discards every fragment, and unlisted values keep every
// fragment.
std::string_view CompareOperator(Compare compare) {
    switch (compare) {
        case Compare::Never:
            return "false";
        case Compare::Less:
            return "alpha < uAlphaRef";
        case Compare::Equal:
            return "alpha == uAlphaRef";
        case Compare::LessEqual:
            return "alpha <= uAlphaRef";
        case Compare::Greater:
            return "alpha > uAlphaRef";
        case Compare::NotEqual:
            return "alpha != uAlphaRef";
        case Compare::GreaterEqual:
            return "alpha >= uAlphaRef";
        default:
            return "true";
    }
}

// The material colour a source picks: the material's own, or a vertex colour.
std::string_view SourceOf(std::uint8_t source, std::string_view material) {
    // Only Colour1 and Colour2 pick a vertex colour; any other source keeps the material uniform
    // passed in.
    switch (static_cast<MaterialSource>(source)) {
        case MaterialSource::Colour1:
            return "vertexDiffuse";
        case MaterialSource::Colour2:
            return "vertexSpecular";
        default:
            return material;
    }
}

// The version directive has to open a GLSL source, so both generated sources begin with this
// string.
const char* Header(GlDialect dialect) {
    // ES has no default float precision in fragment shaders; highp matches the desktop's.
    return dialect == GlDialect::Es300
               ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               : "#version 330 core\n";
}

}  // namespace

std::size_t GlProgramKeyHash::operator()(const GlProgramKey& key) const {
    // FNV-1a over the bytes: every field is a byte, so the key has no padding.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    // Each byte is XORed into the hash, which is then multiplied by the prime; operator== compares
    // every field, so equal keys hash alike.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof key; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return static_cast<std::size_t>(hash);  // a 32-bit size_t (WebAssembly) keeps the low half
}

GlProgramKey MakeGlProgramKey(const DeviceState& state, const DrawState& draw) {
    GlProgramKey key;
    // Any vertex format other than VertexFormatMesh is treated as pre-transformed.
    key.meshFormat = state.vertexFormat == VertexFormatMesh;
    // Pre-transformed draws, or mesh draws with lighting off, leave every lighting field 0, so
    // they share keys whatever their lighting states.
    if (key.meshFormat && state.Render(RenderState::Lighting) != 0) {
        key.lighting = 1;
        for (bool enabled : state.lightEnabled)
            key.lightCount += enabled;
        key.localViewer = state.Render(RenderState::LocalViewer) != 0;
        key.normalise = state.Render(RenderState::NormalizeNormals) != 0;
        key.colourVertex = state.Render(RenderState::ColourVertex) != 0;
        key.sources = {Byte(state.Render(RenderState::DiffuseMaterialSource)),
                       Byte(state.Render(RenderState::SpecularMaterialSource)),
                       Byte(state.Render(RenderState::AmbientMaterialSource)),
                       Byte(state.Render(RenderState::EmissiveMaterialSource))};
    }
    key.specular = draw.specular;
    key.flat = draw.flat;
    // With the test off, alphaTest stays 0 whatever alphaFunc holds.
    if (draw.alphaTest)
        key.alphaTest = Byte(StateValue(draw.alphaFunc));
    key.stageCount = static_cast<std::uint8_t>(draw.stageCount);
    // Stages from stageCount on keep their zero defaults, so keys that differ only in unused
    // stages cannot arise.
    for (int s = 0; s < draw.stageCount; ++s) {
        const DrawStage& d = draw.stages[s];
        GlStageKey& st = key.stages[s];
        st.colourOp = Byte(StateValue(d.colourOp));
        st.colourArg1 = Byte(StateValue(d.colourArg1));
        st.colourArg2 = Byte(StateValue(d.colourArg2));
        st.alphaOp = Byte(StateValue(d.alphaOp));
        st.alphaArg1 = Byte(StateValue(d.alphaArg1));
        st.alphaArg2 = Byte(StateValue(d.alphaArg2));
        // textured records only whether a texture is bound, whether or not an argument reads it.
        st.textured = d.texture != nullptr;
    }
    return key;
}

std::string GlVertexSource(const GlProgramKey& key, GlDialect dialect) {
    std::string s = Header(dialect);
    // The same qualifier is written on the matching inputs in GlFragmentSource, since the two
    // stages' interpolation must agree for the link to succeed.
    const char* flat = key.flat ? "flat " : "";
    s += "uniform vec4 uViewport;  // x, y, width, height in pixels\n"
         "uniform vec4 uTarget;    // 2 / target width, 2 / target height, min z, max z\n";
    s += std::string(flat) + "out vec4 vDiffuse;\n" + flat + "out vec3 vSpecular;\nout vec2 vUv;\n";
    // Both formats read positions, diffuse colour and UVs at locations 0, 2 and 4; only the mesh
    // format adds 1 (normal) and 3 (specular). Pre-transformed coordinates are scaled by w so the
    // divide lands them back on the pixel: x 0 in a 640-wide target at viewport x 0 gives p 0.5
    // and 0.5 · 2/640 − 1 = −1 + 1/640, the first column's centre; w ≤ 0 is taken as 1.
    if (!key.meshFormat) {
        // Pre-transformed: pixels with centres at integers, depth, and 1/w for perspective.
        s += "layout(location = 0) in vec4 aPosition;\n"
             "layout(location = 2) in vec4 aDiffuse;\n"
             "layout(location = 4) in vec2 aUv;\n"
             "void main() {\n"
             "    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "    vec2 p = aPosition.xy + uViewport.xy + 0.5;\n"
             "    gl_Position = vec4((p * uTarget.xy - 1.0) * w, (2.0 * aPosition.z - 1.0) * w, "
             "w);\n"
             "    vDiffuse = aDiffuse.bgra;\n"
             "    vSpecular = vec3(0.0);\n"
             "    vUv = aUv;\n"
             "}\n";
        return s;
    }
    // Place below gives mesh vertices the same pixel centres as pre-transformed ones: with w 1,
    // c.x −1, viewport x 0 and width 640, x = 0.5 and lands on the first column's centre; c.y +1
    // gives the top row, since y grows downwards; clip z 0…w maps to min z…max z, then 2z − w
    // turns that into GL's −w…w.
    s += "layout(location = 0) in vec3 aPosition;\n"
         "layout(location = 1) in vec3 aNormal;\n"
         "layout(location = 2) in vec4 aDiffuse;   // the bytes of ARGB: blue first\n"
         "layout(location = 3) in vec4 aSpecular;\n"
         "layout(location = 4) in vec2 aUv;\n"
         "uniform mat4 uWorldViewProjection;\n";
    // The device's screen mapping (pixel centres at integers, y down) written as clip
    // coordinates of the whole target, so GL's clipping and perspective stay intact.
    s += "vec4 Place(vec4 c) {\n"
         "    float w = c.w;\n"
         "    float x = uViewport.x * w + (c.x + w) * 0.5 * uViewport.z + 0.5 * w;\n"
         "    float y = uViewport.y * w + (w - c.y) * 0.5 * uViewport.w + 0.5 * w;\n"
         "    float z = uTarget.z * w + c.z * (uTarget.w - uTarget.z);\n"
         "    return vec4(x * uTarget.x - w, y * uTarget.y - w, 2.0 * z - w, w);\n"
         "}\n";
    if (key.lighting) {
        s += "uniform mat4 uWorldView;\n"
             "uniform mat3 uNormalMatrix;\n"
             "uniform vec4 uMaterialDiffuse, uMaterialSpecular, uMaterialAmbient, "
             "uMaterialEmissive;\n"
             "uniform float uPower;\n"
             "uniform vec3 uGlobalAmbient;\n";
        if (key.lightCount > 0) {
            std::string n = std::to_string(key.lightCount);
            // The arrays are sized by lightCount, so each distinct count builds its own program;
            // with no lights none is declared, since GLSL does not allow arrays of size 0.
            s += "uniform int uLightType[" + n + "];  // 1 point, 2 spot, 3 directional\n" +
                 "uniform vec3 uLightPosition[" + n + "];   // camera space\n" +
                 "uniform vec3 uLightDirection[" + n + "];  // camera space, normalised\n" +
                 "uniform vec3 uLightDiffuse[" + n + "], uLightSpecular[" + n +
                 "], uLightAmbient[" + n + "];\n" + "uniform vec4 uLightAttenuation[" + n +
                 "];  // a0, a1, a2, range\n" + "uniform vec3 uLightSpot[" + n +
                 "];  // cos(phi / 2), cos(theta / 2), falloff\n";
        }
        // A zero vector is returned unchanged rather than divided by its zero length.
        s += "vec3 Normalise(vec3 v) { float l = length(v); return l > 0.0 ? v / l : v; }\n";
    }
    s += "void main() {\n"
         "    gl_Position = Place(uWorldViewProjection * vec4(aPosition, 1.0));\n"
         "    vUv = aUv;\n"
         "    vec4 vertexDiffuse = aDiffuse.bgra;\n"
         "    vec4 vertexSpecular = aSpecular.bgra;\n";
    if (!key.lighting) {
        s += "    vDiffuse = vertexDiffuse;\n"
             "    vSpecular = vertexSpecular.rgb;\n"
             "}\n";
        return s;
    }
    // Without colourVertex every material colour is its uniform, whatever the key's sources say.
    auto source = [&](int i, std::string_view material) {
        return std::string(key.colourVertex ? SourceOf(key.sources[i], material) : material);
    };
    s += "    vec4 md = " + source(0, "uMaterialDiffuse") + ";\n" +
         "    vec4 ms = " + source(1, "uMaterialSpecular") + ";\n" +
         "    vec4 ma = " + source(2, "uMaterialAmbient") + ";\n" +
         "    vec4 me = " + source(3, "uMaterialEmissive") + ";\n";
    s += "    vec3 p = (uWorldView * vec4(aPosition, 1.0)).xyz;\n"
         "    vec3 n = uNormalMatrix * aNormal;\n";
    if (key.normalise)
        s += "    n = Normalise(n);\n";
    // Without a local viewer every vertex uses one fixed eye direction, so highlights do not
    // depend on the vertex's position.
    s += key.localViewer ? "    vec3 toEye = Normalise(-p);\n"
                         : "    vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
    s += "    vec3 ambient = uGlobalAmbient;\n"
         "    vec3 diffuseSum = vec3(0.0);\n"
         "    vec3 specularSum = vec3(0.0);\n";
    if (key.lightCount > 0) {
        // Directional lights skip range and attenuation. A point light at distance 2 with
        // attenuation (1, 0.5, 0, range 10) has denominator 1 + 1 = 2 and gives half its colour. A
        // spot with (0.5, 0.9, falloff 1) gives nothing when rho is at most 0.5, is scaled by (0.7
        // − 0.5) / 0.4 = 0.5 when rho is 0.7, and gives full strength from 0.9 up.
        s += "    for (int i = 0; i < " + std::to_string(key.lightCount) + "; ++i) {\n" +
             "        vec3 l;\n"
             "        float attenuation = 1.0;\n"
             "        if (uLightType[i] == 3) {\n"
             "            l = -uLightDirection[i];\n"
             "        } else {\n"
             "            l = uLightPosition[i] - p;\n"
             "            float d = length(l);\n"
             "            vec4 a = uLightAttenuation[i];\n"
             "            if (d > a.w) continue;  // beyond its range a light gives nothing\n"
             "            float denominator = a.x + a.y * d + a.z * d * d;\n"
             "            attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;\n"
             "            l = Normalise(l);\n"
             "            if (uLightType[i] == 2) {\n"
             "                vec3 spot = uLightSpot[i];\n"
             "                float rho = dot(-l, uLightDirection[i]);\n"
             "                if (rho <= spot.x) continue;\n"
             "                if (rho < spot.y && spot.y > spot.x) {\n"
             "                    float t = (rho - spot.x) / (spot.y - spot.x);\n"
             "                    attenuation *= spot.z == 1.0 ? t : pow(t, spot.z);\n"
             "                }\n"
             "            }\n"
             "        }\n"
             "        ambient += attenuation * uLightAmbient[i];\n"
             "        float nl = dot(n, l);\n"
             "        if (nl <= 0.0) continue;  // no highlight on the far side either\n"
             "        diffuseSum += uLightDiffuse[i] * nl * attenuation;\n";
        // h is the half vector between the eye and the light: with uPower 10 and n·h 0.9, the
        // highlight is 0.9^10 ≈ 0.35 of the light's specular times its attenuation. Without
        // key.specular, specularSum stays zero.
        if (key.specular) {
            s += "        vec3 h = Normalise(toEye + l);\n"
                 "        float nh = dot(n, h);\n"
                 "        if (nh > 0.0) specularSum += uLightSpecular[i] * pow(nh, uPower) * "
                 "attenuation;\n";
        }
        s += "    }\n";
    }
    // Emissive, ambient and diffuse terms are summed and clamped to 0…1; alpha comes from the
    // diffuse material source alone, clamped to 0…1.
    s += "    vDiffuse = vec4(clamp(me.rgb + ma.rgb * ambient + md.rgb * diffuseSum, 0.0, 1.0),\n"
         "                    clamp(md.a, 0.0, 1.0));\n"
         "    vSpecular = clamp(ms.rgb * specularSum, 0.0, 1.0);\n"
         "}\n";
    return s;
}

std::string GlFragmentSource(const GlProgramKey& key, GlDialect dialect) {
    std::string s = Header(dialect);
    const char* flat = key.flat ? "flat " : "";
    // The names and flat qualifiers match the vertex shader's outputs, which the link requires.
    s += std::string(flat) + "in vec4 vDiffuse;\n" + flat + "in vec3 vSpecular;\nin vec2 vUv;\n";
    s += "uniform int uAlphaRef;\n"
         "out vec4 fragColour;\n";
    for (int i = 0; i < key.stageCount; ++i) {
        // Only textured stages declare a sampler, so CompleteGlProgram finds no uTexture location
        // for the others.
        if (key.stages[i].textured)
            s += "uniform sampler2D uTexture" + std::to_string(i) + ";\n";
    }
    s += "void main() {\n"
         "    vec4 diffuse = vDiffuse;\n"
         "    vec4 current = diffuse;\n"
         "    vec4 previous, texel;\n";
    // Each stage saves the result so far as "previous" before overwriting current, so stages chain
    // in order.
    for (int i = 0; i < key.stageCount; ++i) {
        const GlStageKey& st = key.stages[i];
        s += "    previous = current;\n";
        // Texels are stored as the bytes of ARGB words, blue first. A stage without a texture
        // reads white with the diffuse alpha, so untextured primitives keep their own alpha.
        s += st.textured ? "    texel = texture(uTexture" + std::to_string(i) + ", vUv).bgra;\n"
                         : std::string("    texel = vec4(1.0, 1.0, 1.0, diffuse.a);\n");
        s += "    current.rgb = " +
             Operation(st.colourOp, Argument(st.colourArg1), Argument(st.colourArg2), ".rgb") +
             ";\n";
        // With the alpha operation disabled, current.a carries over from the stage before, which
        // is the diffuse alpha when every stage disables it.
        if (st.alphaOp != static_cast<std::uint8_t>(TextureOp::Disable)) {
            s += "    current.a = " +
                 Operation(st.alphaOp, Argument(st.alphaArg1), Argument(st.alphaArg2), ".a") +
                 ";\n";
        }
    }
    // Specular is added once, after every stage, and saturates at 1.0.
    if (key.specular)
        s += "    current.rgb = min(current.rgb + vSpecular, 1.0);\n";
    if (key.alphaTest) {
        // Alpha is rounded to 0…255 before the comparison: 0.5 gives floor(127.5 + 0.5) = 128. The
        // key's alphaTest value is used as the Compare directly, 0 having meant off.
        s += "    int alpha = int(floor(current.a * 255.0 + 0.5));\n"
             "    if (!(" +
             std::string(CompareOperator(static_cast<Compare>(key.alphaTest))) + ")) discard;\n";
    }
    s += "    fragColour = current;\n"
         "}\n";
    return s;
}

}  // namespace vesk::gfx
