// Building the GL backend's generated programs in two steps (see gl_program.h).
#include "platform/gfx/gl_program.h"

#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_dialect.h"

namespace vesk::gfx {

namespace {

// Nothing is queried here, so the driver may still be compiling when this returns; the status is
// read later by ShaderFailure.
GLuint SubmitShader(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The shader's log when it did not compile, else empty.
std::string ShaderFailure(GLuint shader) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return {};
    // The log is cut to the buffer's size, and an empty one becomes "no log", so a failed shader
    // never gives an empty string, which CompleteGlProgram takes to mean it compiled.
    char buffer[2048] = {};
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    return buffer[0] ? buffer : "no log";
}

}  // namespace

// Both sources use the same dialect; the shaders stay attached until CompleteGlProgram, which must
// follow before the program is used, and clearing `set` makes the next draw upload every uniform.
void SubmitGlProgram(GlProgram& program, const GlProgramKey& key) {
    program.vertexShader = SubmitShader(GL_VERTEX_SHADER, GlVertexSource(key, BuildGlDialect()));
    program.fragmentShader =
        SubmitShader(GL_FRAGMENT_SHADER, GlFragmentSource(key, BuildGlDialect()));
    program.name = glCreateProgram();
    glAttachShader(program.name, program.vertexShader);
    glAttachShader(program.name, program.fragmentShader);
    glLinkProgram(program.name);
    program.completed = false;
    program.set = false;
}

void CompleteGlProgram(GlProgram& program, const GlProgramKey& key) {
    program.completed = true;
    GLint linked = GL_FALSE;
    // This first status query is where the call waits for the driver to finish building the
    // program.
    glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
    if (!linked) {
        // The shaders' logs say more than the link's when one of them did not compile.
        std::string failure = ShaderFailure(program.vertexShader);
        if (failure.empty())
            failure = ShaderFailure(program.fragmentShader);
        if (failure.empty()) {
            char buffer[2048] = {};
            glGetProgramInfoLog(program.name, sizeof buffer, nullptr, buffer);
            failure = buffer[0] ? buffer : "no log";
        }
        program.failure = failure;
    }
    // The shaders are released whether or not the link succeeded; GL keeps attached shaders alive
    // until their program is deleted.
    glDeleteShader(program.vertexShader);
    glDeleteShader(program.fragmentShader);
    program.vertexShader = program.fragmentShader = 0;
    if (!linked) {
        // With name 0 and `failure` set, DeleteGlProgram has nothing left to free and the
        // program's draws can be dropped.
        glDeleteProgram(program.name);
        program.name = 0;
        return;
    }
    const GLuint p = program.name;
    // A name the generated source does not declare, such as uWorldView in an unlit program, gives
    // -1, which glUniform calls ignore.
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    program.viewport = at("uViewport");
    program.target = at("uTarget");
    program.alphaRef = at("uAlphaRef");
    program.worldViewProjection = at("uWorldViewProjection");
    program.worldView = at("uWorldView");
    program.normalMatrix = at("uNormalMatrix");
    program.materialDiffuse = at("uMaterialDiffuse");
    program.materialSpecular = at("uMaterialSpecular");
    program.materialAmbient = at("uMaterialAmbient");
    program.materialEmissive = at("uMaterialEmissive");
    program.power = at("uPower");
    program.globalAmbient = at("uGlobalAmbient");
    program.lightType = at("uLightType");
    program.lightPosition = at("uLightPosition");
    program.lightDirection = at("uLightDirection");
    program.lightDiffuse = at("uLightDiffuse");
    program.lightSpecular = at("uLightSpecular");
    program.lightAmbient = at("uLightAmbient");
    program.lightAttenuation = at("uLightAttenuation");
    program.lightSpot = at("uLightSpot");
    // glUniform1i sets the program in use, so it must be bound before the sampler units are
    // assigned.
    glUseProgram(p);
    for (int i = 0; i < key.stageCount; ++i) {
        const std::string name = "uTexture" + std::to_string(i);
        // Sampler uTexture i reads unit i; untextured stages declare no sampler, so their location
        // is -1 and the call does nothing.
        glUniform1i(glGetUniformLocation(p, name.c_str()), i);
    }
}

void DeleteGlProgram(GlProgram& program) {
    if (program.vertexShader)
        glDeleteShader(program.vertexShader);
    if (program.fragmentShader)
        glDeleteShader(program.fragmentShader);
    if (program.name)
        glDeleteProgram(program.name);
    // Zeroing the names makes a second call harmless.
    program.name = program.vertexShader = program.fragmentShader = 0;
}

}  // namespace vesk::gfx
