// GL calls of the GL backend. The back buffer is a framebuffer object whose row 0 is the
// screen's top row, so reads come out in the device's order and the vertex shaders map the
// device's y-down screen directly; a present blits it upside down onto the window. Draws wait
// in batches (consecutive draws of one state in one batch) until the frame is shown or read, a
// texture changes or a lot has gathered; then their vertices and indices go up in one upload
// each, into rings orphaned when full (gl_stream_ring.h), and each batch is one draw call.
#include "platform/gfx/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_dialect.h"

namespace vesk::gfx {

namespace {

// Staged geometry beyond this is sent before the frame ends, to bound the staging memory.
constexpr std::size_t FlushBytes = 4u << 20;

// Maps the device's compare to GL's depth function one to one; Always, and any value not listed,
// falls to GL_ALWAYS.
GLenum CompareOf(Compare compare) {
    switch (compare) {
        case Compare::Never:
            return GL_NEVER;
        case Compare::Less:
            return GL_LESS;
        case Compare::Equal:
            return GL_EQUAL;
        case Compare::LessEqual:
            return GL_LEQUAL;
        case Compare::Greater:
            return GL_GREATER;
        case Compare::NotEqual:
            return GL_NOTEQUAL;
        case Compare::GreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// Only three factors have their own case; One and every other value give GL_ONE.
GLenum BlendOf(Blend blend) {
    switch (blend) {
        case Blend::Zero:
            return GL_ZERO;
        case Blend::SourceAlpha:
            return GL_SRC_ALPHA;
        case Blend::InverseSourceAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

// Euclid's algorithm leaves the greatest common divisor in x, and the result is a·b divided by it,
// dividing first to keep the product small. For example, 24 and 36 leave x = 12, so the result is
// 24 / 12 · 36 = 72.
std::size_t CommonMultiple(std::size_t a, std::size_t b) {
    std::size_t x = a, y = b;
    while (y != 0) {
        const std::size_t r = x % y;
        x = y;
        y = r;
    }
    return a / x * b;
}

// GL takes offsets into the bound buffer as pointers, both in glVertexAttribPointer and
// glDrawElements; this wraps a byte count as one.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

// counts_ binds to the caller's GlCounts when options.counts is set, otherwise to the renderer's
// own, so every later increment lands in one place.
GlRenderer::GlRenderer(const BackBufferSpec& backBuffer, GlSurface& surface,
                       const GlStreamOptions& options)
    : backBuffer_(backBuffer),
      surface_(surface),
      options_(options),
      counts_(options.counts ? *options.counts : ownCounts_) {
    // CreateGlObjects resets both rings again; this sets them for the time before Start.
    vertexRing_.smallest = indexRing_.smallest = options.smallestRing;
}

GlRenderer::~GlRenderer() {
    Release();
}

// started_ is set as soon as the context exists, so Release destroys it even when a later step
// returns false.
bool GlRenderer::Start(std::string* reason) {
    if (!surface_.CreateContext(reason))
        return false;
    started_ = true;
    if (!GlContextUsable(reason))
        return false;
    // glGetString may return null, which becomes "unknown" rather than a crash on assignment.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    rendererName_ = renderer ? renderer : "unknown";
    return CreateGlObjects(reason);
}

// Runs the setup in order: the back buffer, the fixed GL state, the stream objects, and then the
// rebuild of every known program.
bool GlRenderer::CreateGlObjects(std::string* reason) {
    auto width = static_cast<GLsizei>(backBuffer_.width);
    auto height = static_cast<GLsizei>(backBuffer_.height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colourBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    // A 16-bit mode keeps its banding: colours are quantised as they are written.
    glRenderbufferStorage(GL_RENDERBUFFER,
                          backBuffer_.format == Format::R5G6B5 ? GL_RGB565 : GL_RGBA8, width,
                          height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    if (backBuffer_.depthBuffer) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer_);
    }
    // When the framebuffer is incomplete the names already generated stay in the members, so
    // Release still deletes them.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *reason = "the back buffer cannot be rendered to";
        return false;
    }
    // The viewport always spans the whole back buffer; each draw's area comes from the scissor
    // rectangle and the viewport uniforms, which is why the scissor test stays on from here. Show
    // turns it off only around its blit.
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    // Flat shading takes the triangle's first vertex, as the device does.
    flatFromFirst_ = UseFirstVertexForFlat();
    // SetPolygonFill reports whether the API can draw polygons as lines. When it can't, Stage
    // turns wireframe draws into line lists instead.
    polygonModes_ = SetPolygonFill(false);
    glFrontFace(GL_CCW);
    // Everything cached is forgotten so the first draw sends it all; polygonMode is 0 because
    // filled mode was just set. attributeFormat_ 0xFF forces SetAttributes on the first draw.
    sent_ = Sent{};
    sent_.polygonMode = 0;
    attributeFormat_ = 0xFF;

    // The streams' storage comes with their first upload.
    glGenVertexArrays(1, &vertexArray_);
    // The vertex array stays bound from here on, and it records the element buffer bound next, so
    // no draw binds either again.
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Fresh rings make the first upload into each stream allocate its storage rather than write
    // into a buffer that has none.
    vertexRing_ = GlStreamRing{.smallest = options_.smallestRing};
    indexRing_ = GlStreamRing{.smallest = options_.smallestRing};
    surface_.SetSwapInterval(backBuffer_.waitForRetrace ? 1 : 0);

    // Every known program is submitted before CompletePrograms asks about any of them, so a driver
    // that compiles in parallel can overlap them all. The empty map at Start submits nothing.
    AllowParallelShaderCompile();
    // Clears the one-entry cache of ProgramFor so the next draw looks its program up again.
    lastProgram_ = nullptr;
    for (auto& [key, program] : programs_)
        SubmitGlProgram(*program, key);
    CompletePrograms();
    // A GL error left by any step above fails the whole setup with one general reason.
    if (glGetError() != GL_NO_ERROR) {
        *reason = "setting up the back buffer failed";
        return false;
    }
    return true;
}

// Programs keep their keys and objects with the names zeroed, so CreateGlObjects can resubmit
// them. Textures and samplers are dropped outright: samplers come back through SamplerFor and
// textures through the backend's uploads. Waiting batches are dropped because they point into the
// lost context.
void GlRenderer::ForgetGlObjects() {
    for (auto& [key, program] : programs_)
        program->name = program->vertexShader = program->fragmentShader = 0;
    textures_.clear();
    samplers_.clear();
    framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
    vertexArray_ = vertexBuffer_ = indexBuffer_ = 0;
    lastProgram_ = nullptr;
    batches_.clear();
    stagedVertices_.clear();
    stagedIndices_.clear();
    sent_ = Sent{};
    lastKey_ = GlProgramKey{};
    attributeFormat_ = 0xFF;
    attributeStride_ = 0;
}

// Returns false without setting a reason when Start never ran.
bool GlRenderer::Recreate(std::string* reason) {
    if (!started_)
        return false;
    // The old names belong to the lost context, which took their objects with it: they are
    // forgotten, not deleted (a browser warns of deleting another context's objects).
    ForgetGlObjects();
    // Errors of the lost context (a browser reports the loss once) are not the new objects'.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return CreateGlObjects(reason);
}

// Names that were never made are 0, and GL ignores deleting 0, so a back buffer without depth
// needs no special case.
void GlRenderer::Release() {
    if (!started_)
        return;
    for (auto& [key, program] : programs_)
        DeleteGlProgram(*program);
    programs_.clear();
    for (auto& [id, name] : textures_)
        glDeleteTextures(1, &name);
    textures_.clear();
    for (auto& [key, name] : samplers_)
        glDeleteSamplers(1, &name);
    samplers_.clear();
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteRenderbuffers(1, &colourBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
    // The context goes last, after every object was deleted while it was still current.
    surface_.DestroyContext();
    started_ = false;
}

// textures_[id] inserts 0 for an id it has not seen, which is the cue to generate a name; an id
// seen before keeps its name and gets its levels replaced.
void GlRenderer::Upload(const GlTextureUpload& upload) {
    // The draws waiting read the texture as it was.
    Flush();
    ++counts_.textureUploads;
    GLuint& name = textures_[upload.id];
    if (name == 0)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The bind lands on whatever unit is active. When that unit is known, only its cached texture
    // changes; when it is unknown, the whole cache is reset so every unit is sent again.
    if (sent_.activeUnit >= 0)
        sent_.textures[sent_.activeUnit] = name;
    else
        sent_ = Sent{};
    // Texels are 4-byte words, so every row starts 4-aligned whatever its width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Level i of the upload becomes mip level i, so the levels are expected largest first.
    for (std::size_t i = 0; i < upload.levels.size(); ++i) {
        const auto& level = upload.levels[i];
        // ARGB words are the bytes B, G, R, A: stored as RGBA and swapped back in the shader.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8,
                     static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, level.texels.data());
    }
    // The max level is the count minus one. Three levels give 2, and a single level gives 0, which
    // keeps the texture complete even under a mipmapping sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL,
                    static_cast<GLint>(upload.levels.size()) - 1);
}

// An unknown id returns at once, without flushing. A known one flushes first, so waiting draws
// still sample it.
void GlRenderer::Forget(std::uint64_t texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end())
        return;
    Flush();
    // Deleting a bound texture unbinds it.
    for (unsigned& bound : sent_.textures) {
        if (bound == it->second)
            bound = 0;
    }
    glDeleteTextures(1, &it->second);
    textures_.erase(it);
}

// Queued as a batch, not run now, so that it keeps its place among the draws when Flush runs them.
void GlRenderer::Clear(const Viewport& v, std::uint32_t flags, std::uint32_t colour, float z) {
    Batch batch;
    batch.clear = true;
    batch.clearViewport = v;
    batch.clearFlags = flags;
    batch.clearColour = colour;
    batch.clearZ = z;
    batches_.push_back(batch);
}

// The scissor rectangle limits glClear to the viewport. The colour is an ARGB word with its alpha
// ignored: 0x00FF8000 clears to (1, 128/255, 0, 1).
void GlRenderer::RunClear(const Batch& batch) {
    SetScissor(batch.clearViewport);
    GLbitfield mask = 0;
    if (batch.clearFlags & ClearTarget) {
        constexpr float k = 1.0f / 255.0f;
        const std::uint32_t colour = batch.clearColour;
        glClearColor(((colour >> 16) & 0xFF) * k, ((colour >> 8) & 0xFF) * k, (colour & 0xFF) * k,
                     1.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // The depth write mask masks glClear too, so it is turned on, and cached as on, before
    // clearing depth. The depth clear happens only when the back buffer has a depth buffer.
    if ((batch.clearFlags & ClearDepth) && backBuffer_.depthBuffer) {
        SetDepthMask(true);
        SetClearDepth(batch.clearZ);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
}

// A cached ~0u, set by CompletePrograms, never matches a real name, so the program is sent again.
void GlRenderer::UseProgram(unsigned name) {
    if (sent_.program != name)
        glUseProgram(name);
    sent_.program = name;
}

// The back buffer's row 0 is the top, so the device's rectangle goes to glScissor as it is; an
// unchanged rectangle sends nothing.
void GlRenderer::SetScissor(const Viewport& v) {
    const int rect[4] = {static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.width),
                         static_cast<int>(v.height)};
    if (std::equal(rect, rect + 4, sent_.scissor))
        return;
    glScissor(rect[0], rect[1], rect[2], rect[3]);
    std::copy(rect, rect + 4, sent_.scissor);
}

// The cached -1 matches neither 0 nor 1, so the first call always sends.
void GlRenderer::SetDepthMask(bool write) {
    if (sent_.depthMask != static_cast<int>(write))
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    sent_.depthMask = write;
}

// operator[] makes an empty slot for a new key; filling it submits the program without waiting for
// it, and counts one build per key.
GlProgram& GlRenderer::Submitted(const GlProgramKey& key) {
    auto& slot = programs_[key];
    if (!slot) {
        slot = std::make_unique<GlProgram>();
        SubmitGlProgram(*slot, key);
        ++counts_.programsBuilt;
    }
    return *slot;
}

// Repeated draws of one key skip the map lookup. An unfinished program completes all pending
// programs together, not this one alone.
GlProgram* GlRenderer::ProgramFor(const GlProgramKey& key) {
    if (lastProgram_ && key == lastKey_)
        return lastProgram_;
    GlProgram& program = Submitted(key);
    // Asking about one program waits for it; those submitted with it are asked too.
    if (!program.completed)
        CompletePrograms();
    lastKey_ = key;
    lastProgram_ = &program;
    return lastProgram_;
}

// Programs already completed are skipped, so calling this again costs only the loop.
void GlRenderer::CompletePrograms() {
    for (auto& [key, program] : programs_) {
        if (!program->completed)
            CompleteGlProgram(*program, key);
    }
    sent_.program = ~0u;  // completing leaves a program in use
}

// empty=true keeps the draw from merging and makes RunDraw scissor it to nothing. The program is
// only submitted here; completion waits for FinishPreparing or a real draw.
void GlRenderer::Prepare(const GlDraw& draw) {
    Stage(draw, Submitted(draw.key), true);
}

void GlRenderer::FinishPreparing() {
    CompletePrograms();
    Flush();
}

// Samplers are found by a linear search and made once per distinct key, then kept until Release or
// a lost context.
unsigned GlRenderer::SamplerFor(const GlSamplerKey& key) {
    for (auto& [k, name] : samplers_) {
        if (k == key)
            return name;
    }
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    auto filter = [](std::uint8_t f) {
        return static_cast<TextureFilter>(f) == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    };
    GLint min = filter(key.minFilter);
    // Point or Linear mip filtering turns the minification filter into its mipmap form, so Linear
    // min with Point mip gives GL_LINEAR_MIPMAP_NEAREST. Any other value keeps the plain filter,
    // which samples the base level only.
    switch (static_cast<TextureFilter>(key.mipFilter)) {
        case TextureFilter::Point:
            min = min == GL_LINEAR ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            break;
        case TextureFilter::Linear:
            min = min == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            break;
        default:
            break;
    }
    // Clamp maps to clamp-to-edge; every other value repeats.
    auto address = [](std::uint8_t a) {
        return static_cast<TextureAddress>(a) == TextureAddress::Clamp ? GL_CLAMP_TO_EDGE
                                                                       : GL_REPEAT;
    };
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter(key.magFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(key.addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(key.addressV));
    samplers_.emplace_back(key, sampler);
    return sampler;
}

namespace {

// Compares raw bytes, padding included. Values that are equal but whose bytes differ are sent
// again; bytes that match are never skipped wrongly.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

void GlRenderer::SetUniforms(GlProgram& p, const GlDrawState& draw) {
    const Viewport& v = draw.fixed.viewport;
    if (!p.set || !Same(v, p.setViewport)) {
        glUniform4f(p.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                    static_cast<float>(v.width), static_cast<float>(v.height));
        // The target uniform scales pixels to clip space: a 640×480 back buffer gives 2/640 =
        // 0.003125 and 2/480 ≈ 0.00417, with the viewport's depth range in z and w.
        glUniform4f(p.target, 2.0f / static_cast<float>(backBuffer_.width),
                    2.0f / static_cast<float>(backBuffer_.height), v.minZ, v.maxZ);
        p.setViewport = v;
    }
    if (!p.set || draw.fixed.alphaRef != p.setAlphaRef) {
        glUniform1i(p.alphaRef, static_cast<GLint>(draw.fixed.alphaRef));
        p.setAlphaRef = draw.fixed.alphaRef;
    }
    const bool first = !p.set;
    p.set = true;
    // Screen-space vertices (format 0) use no matrices or lights, so only the viewport and alpha
    // reference are sent for them.
    if (!draw.key.meshFormat)
        return;
    const VertexSetup& s = draw.setup;
    // Row-vector matrices read as column-major are their transposes: M·p in the shader.
    if (first || !Same(s.worldViewProjection, p.setSetup.worldViewProjection)) {
        glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, &s.worldViewProjection.m[0][0]);
        p.setSetup.worldViewProjection = s.worldViewProjection;
    }
    // The lighting uniforms go as one group: when any of them changed, or the program is new,
    // every one is sent and the whole setup is cached.
    if (!draw.key.lighting || (!first && SameLightingUniforms(s, p.setSetup)))
        return;
    p.setSetup = s;
    glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &s.worldView.m[0][0]);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &s.normalMatrix[0][0]);
    auto colour = [](GLint at, const ColourValue& c) { glUniform4f(at, c.r, c.g, c.b, c.a); };
    colour(p.materialDiffuse, s.material.diffuse);
    colour(p.materialSpecular, s.material.specular);
    colour(p.materialAmbient, s.material.ambient);
    colour(p.materialEmissive, s.material.emissive);
    glUniform1f(p.power, s.material.power);
    glUniform3f(p.globalAmbient, s.globalAmbient.r, s.globalAmbient.g, s.globalAmbient.b);
    // With no lights only the material and ambient are sent; the light arrays are left as they
    // were.
    int n = s.lightCount;
    if (n == 0)
        return;
    // The arrays hold LightCount entries and only the first n are filled and sent, so lightCount
    // must not exceed LightCount.
    GLint types[LightCount];
    float position[LightCount][3], direction[LightCount][3], diffuse[LightCount][3],
        specular[LightCount][3], ambient[LightCount][3], attenuation[LightCount][4],
        spot[LightCount][3];
    for (int i = 0; i < n; ++i) {
        const auto& cl = s.lights[i];
        const Light& l = cl.light;
        types[i] = static_cast<GLint>(l.type);
        std::memcpy(position[i], cl.position, sizeof position[i]);
        std::memcpy(direction[i], cl.direction, sizeof direction[i]);
        float d[3] = {l.diffuse.r, l.diffuse.g, l.diffuse.b};
        float sp[3] = {l.specular.r, l.specular.g, l.specular.b};
        float a[3] = {l.ambient.r, l.ambient.g, l.ambient.b};
        std::memcpy(diffuse[i], d, sizeof d);
        std::memcpy(specular[i], sp, sizeof sp);
        std::memcpy(ambient[i], a, sizeof a);
        float at[4] = {l.attenuation0, l.attenuation1, l.attenuation2, l.range};
        std::memcpy(attenuation[i], at, sizeof at);
        // The cone is sent as cosines of half of phi and half of theta, plus falloff; phi = π/2
        // gives cos(π/4) ≈ 0.707.
        float cone[3] = {std::cos(l.phi * 0.5f), std::cos(l.theta * 0.5f), l.falloff};
        std::memcpy(spot[i], cone, sizeof cone);
    }
    glUniform1iv(p.lightType, n, types);
    glUniform3fv(p.lightPosition, n, &position[0][0]);
    glUniform3fv(p.lightDirection, n, &direction[0][0]);
    glUniform3fv(p.lightDiffuse, n, &diffuse[0][0]);
    glUniform3fv(p.lightSpecular, n, &specular[0][0]);
    glUniform3fv(p.lightAmbient, n, &ambient[0][0]);
    glUniform4fv(p.lightAttenuation, n, &attenuation[0][0]);
    glUniform3fv(p.lightSpot, n, &spot[0][0]);
}

namespace {

// Sets a capability on or off unless `sent` says it already is.
void Enable(GLenum capability, bool on, int& sent) {
    // A cached -1 matches neither state, so the first call always sends.
    if (sent == static_cast<int>(on))
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    sent = on;
}

// Whether `value` differs from what was sent, noting it as sent.
bool Changed(int& sent, GLenum value) {
    // The value is recorded even when unchanged, so the next call compares against it.
    const bool changed = sent != static_cast<int>(value);
    sent = static_cast<int>(value);
    return changed;
}

}  // namespace

void GlRenderer::SetFixedState(const GlFixedState& f) {
    SetScissor(f.viewport);
    Enable(GL_DEPTH_TEST, f.depthTest, sent_.depthTest);
    // With the depth test off GL neither tests nor writes depth, so the function and mask are left
    // cached as they were until a draw turns the test on.
    if (f.depthTest) {
        if (Changed(sent_.depthFunc, CompareOf(f.depthFunc)))
            glDepthFunc(CompareOf(f.depthFunc));
        SetDepthMask(f.depthWrite);
    }
    Enable(GL_BLEND, f.blend, sent_.blend);
    if (f.blend) {
        // The source is checked on its own line because || would skip it whenever dest changed,
        // leaving its cache stale.
        const bool source = Changed(sent_.sourceBlend, BlendOf(f.sourceBlend));
        if (Changed(sent_.destBlend, BlendOf(f.destBlend)) || source)
            glBlendFunc(BlendOf(f.sourceBlend), BlendOf(f.destBlend));
    }
    // The target's rows run top-down, which mirrors GL's view of the winding: a triangle
    // clockwise on the screen is counter-clockwise, so "front", to GL.
    Enable(GL_CULL_FACE, f.cull != CullMode::None, sent_.cullFace);
    if (f.cull != CullMode::None) {
        // Clockwise culls GL_FRONT because, with glFrontFace(GL_CCW) and flipped rows, a triangle
        // clockwise on the device is counter-clockwise to GL.
        const GLenum face = f.cull == CullMode::Clockwise ? GL_FRONT : GL_BACK;
        if (Changed(sent_.cullMode, face))
            glCullFace(face);
    }
    // Without polygon modes wireframe is already drawn as lines (Stage), so nothing is sent here.
    if (polygonModes_ && Changed(sent_.polygonMode, f.wireframe ? 1 : 0))
        SetPolygonFill(f.wireframe);
}

// The active unit changes only when a texture bind needs it; glBindSampler names its unit directly
// and never needs it.
void GlRenderer::BindTexture(int unit, unsigned texture, unsigned sampler) {
    auto select = [&] {
        if (sent_.activeUnit != unit)
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        sent_.activeUnit = unit;
    };
    if (sent_.textures[unit] != texture) {
        select();
        glBindTexture(GL_TEXTURE_2D, texture);
        sent_.textures[unit] = texture;
    }
    if (sent_.samplers[unit] != sampler) {
        glBindSampler(static_cast<GLuint>(unit), sampler);
        sent_.samplers[unit] = sampler;
    }
}

// A program that failed to build is reported once, then its draws are skipped before they reach
// staging.
void GlRenderer::Draw(const GlDraw& draw) {
    GlProgram* program = ProgramFor(draw.key);
    if (!program->name) {
        // A generated program that does not build is our fault: its draws are dropped here,
        // which is said once per program.
        if (!program->reported) {
            std::fprintf(stderr, "OpenGL: draws dropped, their program did not build: %s\n",
                         program->failure.c_str());
            program->reported = true;
        }
        return;
    }
    Stage(draw, *program, false);
}

// Lines take over when wireframe has no polygon mode. Flat shading reorders its triangles only
// when the API could not take the first vertex.
void GlRenderer::Stage(const GlDraw& draw, GlProgram& program, bool empty) {
    const std::uint32_t stride = draw.stride;
    const bool lines = draw.fixed.wireframe && !polygonModes_;
    const GlTriangleOrder order = lines                              ? GlTriangleOrder::EdgesAsLines
                                  : draw.key.flat && !flatFromFirst_ ? GlTriangleOrder::FlatLast
                                                                     : GlTriangleOrder::AsRecorded;
    // A draw joins the last batch only when that batch is a draw, not a clear or an empty draw,
    // and the two states merge; a clear between draws always starts a new batch.
    const bool merge = options_.merge && !empty && !batches_.empty() && !batches_.back().clear &&
                       !batches_.back().empty && GlDrawsMerge(batches_.back().state, draw);
    if (!merge) {
        Batch batch;
        batch.state = draw;
        batch.program = &program;
        batch.lines = lines;
        batch.empty = empty;
        // Whole vertices from the staging's start, so the batch's first vertex is a whole
        // number of its vertices into the ring too (see Flush).
        stagedVertices_.resize((stagedVertices_.size() + stride - 1) / stride * stride);
        batch.firstByte = stagedVertices_.size();
        batch.firstIndex = stagedIndices_.size();
        batches_.push_back(batch);
    }
    Batch& batch = batches_.back();
    const std::size_t before = stagedIndices_.size();
    // The batch's vertexCount so far is the base, so a merged draw's indices continue after the
    // vertices already in the batch; Flush then adds the batch's place in the ring.
    AppendDrawnIndices(draw, batch.vertexCount, order, stagedIndices_);
    batch.indexCount += stagedIndices_.size() - before;
    batch.vertexCount += static_cast<std::uint32_t>(draw.vertices.size() / stride);
    stagedVertices_.insert(stagedVertices_.end(), draw.vertices.begin(), draw.vertices.end());
    // Staging past 4 MiB of vertices plus 4-byte indices runs everything waiting now, in the
    // middle of the frame.
    if (stagedVertices_.size() + stagedIndices_.size() * sizeof(std::uint32_t) > FlushBytes)
        Flush();
}

std::size_t GlRenderer::Upload(unsigned target, GlStreamRing& ring, const void* data,
                               std::size_t bytes, std::size_t align) {
    // PlaceInRing picks the offset. A nonzero orphanBytes means the ring was full and starts again
    // in new storage of that size.
    const GlStreamPlacement at = PlaceInRing(ring, bytes, align);
    if (at.orphanBytes != 0) {
        // Fresh storage: the GPU keeps reading the old until the draws in flight are done.
        glBufferData(target, static_cast<GLsizeiptr>(at.orphanBytes), nullptr, GL_STREAM_DRAW);
        ++counts_.orphanings;
    }
    glBufferSubData(target, static_cast<GLintptr>(at.offset), static_cast<GLsizeiptr>(bytes), data);
    ++counts_.streamUploads;
    return at.offset;
}

// The framebuffer is rebound because Show binds GL_FRAMEBUFFER to it, but other GL users could
// change it.
void GlRenderer::Flush() {
    if (batches_.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    std::size_t vertexAt = 0, indexAt = 0;
    // Batches that are all clears stage no indices, so nothing is uploaded and indexAt stays 0.
    if (!stagedIndices_.empty()) {
        // Placed at a multiple of every stride, each batch's first vertex is a whole number.
        std::size_t align = 4;
        for (const Batch& batch : batches_) {
            if (!batch.clear)
                align = CommonMultiple(align, batch.state.stride);
        }
        vertexAt = Upload(GL_ARRAY_BUFFER, vertexRing_, stagedVertices_.data(),
                          stagedVertices_.size(), align);
        for (const Batch& batch : batches_) {
            if (batch.clear)
                continue;
            // Rebases the indices on the ring. At 720 bytes in, with firstByte 120 and stride 24,
            // first is 30 + 5 = 35, and each index of the batch gains 35.
            const auto first =
                static_cast<std::uint32_t>((vertexAt + batch.firstByte) / batch.state.stride);
            for (std::size_t i = 0; i < batch.indexCount; ++i)
                stagedIndices_[batch.firstIndex + i] += first;
        }
        indexAt = Upload(GL_ELEMENT_ARRAY_BUFFER, indexRing_, stagedIndices_.data(),
                         stagedIndices_.size() * sizeof(std::uint32_t), sizeof(std::uint32_t));
    }
    // Clears and draws run in the order they were recorded, which keeps a clear from wiping later
    // draws.
    for (const Batch& batch : batches_) {
        if (batch.clear)
            RunClear(batch);
        else
            RunDraw(batch, indexAt);
    }
    batches_.clear();
    stagedVertices_.clear();
    stagedIndices_.clear();
}

// A program that failed is skipped silently here, since Draw already reported it.
void GlRenderer::RunDraw(const Batch& batch, std::size_t indexAt) {
    const GlDrawState& draw = batch.state;
    if (!batch.program->completed)
        CompletePrograms();
    if (!batch.program->name)
        return;  // said when a real draw needs it
    // The framebuffer, vertex array and both stream buffers stay bound from Start on (Show
    // binds the framebuffer back when it is done).
    UseProgram(batch.program->name);
    SetFixedState(draw.fixed);
    // Set after SetFixedState so that the zero-area rectangle overrides the viewport's scissor.
    if (batch.empty)
        SetScissor(Viewport{0, 0, 0, 0, 0.0f, 1.0f});
    // The uniforms follow UseProgram because glUniform targets the program in use.
    SetUniforms(*batch.program, draw);
    for (int i = 0; i < draw.key.stageCount; ++i) {
        if (!draw.key.stages[i].textured)
            continue;
        // A texture id without a name binds 0 rather than failing.
        auto it = textures_.find(draw.textures[i]);
        BindTexture(i, it == textures_.end() ? 0 : it->second, SamplerFor(draw.samplers[i]));
    }
    // The attributes point at the buffer's start and the indices count from there, so they stay
    // as they are while the format does (setting them is what costs most per draw in a browser).
    if (attributeFormat_ != draw.key.meshFormat || attributeStride_ != draw.stride)
        SetAttributes(draw.key.meshFormat, draw.stride);
    // The index offset is the ring position plus the batch's first index, 4 bytes each.
    glDrawElements(batch.lines ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount),
                   GL_UNSIGNED_INT, Offset(indexAt + batch.firstIndex * sizeof(std::uint32_t)));
    ++counts_.drawCalls;
}

// Attributes 0 to 4 come from fixed offsets. A mesh vertex has position, normal, two byte colours
// and texture coordinates, reaching 40 bytes; a screen vertex has a 4-float position, one colour
// and texture coordinates, reaching 28 bytes.
void GlRenderer::SetAttributes(std::uint8_t meshFormat, std::uint32_t vertexStride) {
    if (attributeFormat_ != meshFormat) {
        // Screen vertices have no normal (1) and no second colour (3).
        for (GLuint index = 0; index < 5; ++index) {
            // Mesh formats enable all five attributes; screen vertices disable 1 and 3.
            if (meshFormat || (index != 1 && index != 3))
                glEnableVertexAttribArray(index);
            else
                glDisableVertexAttribArray(index);
        }
    }
    // Format and stride are cached for the check in RunDraw; the pointers are sent again whenever
    // either changes.
    attributeFormat_ = meshFormat;
    attributeStride_ = vertexStride;
    const auto stride = static_cast<GLsizei>(vertexStride);
    auto attribute = [&](GLuint index, GLint size, GLenum type, GLboolean normalised,
                         std::size_t offset) {
        glVertexAttribPointer(index, size, type, normalised, stride, Offset(offset));
    };
    if (meshFormat) {
        attribute(0, 3, GL_FLOAT, GL_FALSE, 0);
        attribute(1, 3, GL_FLOAT, GL_FALSE, 12);
        attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24);
        attribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, 28);
        attribute(4, 2, GL_FLOAT, GL_FALSE, 32);
    } else {
        attribute(0, 4, GL_FLOAT, GL_FALSE, 0);
        attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16);
        attribute(4, 2, GL_FLOAT, GL_FALSE, 20);
    }
}

// Flushes first so the blit shows every recorded draw, and counts a frame.
void GlRenderer::Show() {
    Flush();
    ++counts_.frames;
    int width = 0, height = 0;
    surface_.DrawableSize(&width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The blit and the bar clear honour the scissor, so the test is off to cover the whole window.
    glDisable(GL_SCISSOR_TEST);
    auto w = static_cast<GLint>(backBuffer_.width);
    auto h = static_cast<GLint>(backBuffer_.height);
    bool same = width == w && height == h;
    // A window of another shape shows the whole frame, its aspect kept, between black bars.
    GLint left = 0, bottom = 0, right = width, top = height;
    // The bars are split evenly. A 1280×720 window with a 640×480 frame has 1280·480 > 720·640, so
    // fit = 720·640 / 480 = 960, left = 160 and right = 1120. A zero-sized back buffer skips this.
    if (!same && w > 0 && h > 0) {
        const long long wide = static_cast<long long>(width) * h;
        const long long tall = static_cast<long long>(height) * w;
        if (wide > tall) {
            const auto fit = static_cast<GLint>(static_cast<long long>(height) * w / h);
            left = (width - fit) / 2;
            right = left + fit;
        } else if (tall > wide) {
            const auto fit = static_cast<GLint>(static_cast<long long>(width) * h / w);
            bottom = (height - fit) / 2;
            top = bottom + fit;
        }
        // The clear colour and write mask are read back and restored, so later clears and draws
        // keep the state they expect.
        GLfloat clearColour[4];
        GLboolean colourMask[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glClearColor(0, 0, 0, 1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    }
    // Row 0 is the top: the window's origin is at the bottom.
    glBlitFramebuffer(0, 0, w, h, left, top, right, bottom, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    // The scissor test and the framebuffer are restored before swapping, as RunDraw assumes them.
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    surface_.SwapBuffers();
}

// Counts as a frame like Show. Alpha is forced to 0xFF because the format is X8R8G8B8 and a 16-bit
// back buffer stores no alpha.
void GlRenderer::Read(std::uint32_t* pixels) {
    Flush();
    ++counts_.frames;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    ReadPixelsArgb(static_cast<int>(backBuffer_.width), static_cast<int>(backBuffer_.height),
                   pixels);
    std::size_t count = static_cast<std::size_t>(backBuffer_.width) * backBuffer_.height;
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
}

}  // namespace vesk::gfx
