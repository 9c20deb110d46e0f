// One generated program of the GL backend: its shaders submitted to the driver in one step and
// its status, uniform locations and sampler units taken in another, so that every program the
// show needs can be submitted before any is asked about and the driver may build them in
// parallel (the first question about a program waits for it).
#pragma once

#include <string>

#include "platform/gfx/gl_program_key.h"
#include "platform/gfx/vertex_processing.h"

namespace vesk::gfx {

struct GlProgram {
    unsigned name = 0;
    unsigned vertexShader = 0, fragmentShader = 0;  // until completed
    bool completed = false;
    std::string failure;    // why it did not build (name 0 once completed)
    bool reported = false;  // that its draws are dropped has been said
    // What its uniforms were last set from (valid once `set`).
    bool set = false;
    Viewport setViewport{};
    std::uint32_t setAlphaRef = 0;
    VertexSetup setSetup;
    int viewport = -1, target = -1, alphaRef = -1;
    int worldViewProjection = -1, worldView = -1, normalMatrix = -1;
    int materialDiffuse = -1, materialSpecular = -1, materialAmbient = -1, materialEmissive = -1,
        power = -1, globalAmbient = -1;
    int lightType = -1, lightPosition = -1, lightDirection = -1, lightDiffuse = -1,
        lightSpecular = -1, lightAmbient = -1, lightAttenuation = -1, lightSpot = -1;
};

// Compiles and links the program of `key` without waiting for the driver: nothing is queried.
void SubmitGlProgram(GlProgram& program, const GlProgramKey& key);

// Takes the outcome of a submitted program: on failure its name is 0 and `failure` says why;
// otherwise its uniforms are found and its samplers given units 0…. The program is left in use.
void CompleteGlProgram(GlProgram& program, const GlProgramKey& key);

// Deletes the program's GL objects (the context's, when it is current).
void DeleteGlProgram(GlProgram& program);

}  // namespace vesk::gfx
