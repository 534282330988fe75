/*
 * Draws one frame from a SceneBatch that was gathered beforehand. init builds three shader
 * programs and two vertex arrays, one for meshes with their instances and one for a flat quad that
 * the sky and the shadow share. draw then clears, paints the sky, copies the frame's instances
 * into a single buffer, and draws solid shapes, shadow and particles from it. The steps hand GL
 * state to one another (bound vertex array, bound buffer, blending, depth test), so their order
 * matters. The InstanceStarts table tells the later steps which slice of the buffer is theirs.
 */
#include "frontend/sdl/render/SceneRenderer.h"

#include "frontend/sdl/render/GlProgram.h"

#include <GLES3/gl3.h>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>

namespace zelk::window {

namespace {

// Locations 0 and 1 advance per vertex, 2 to 8 per instance; init and pointInstances use the same
// numbers, so change them together. A vertex is scaled, then rotated, then moved. The normal is
// divided by the scale so that it stays perpendicular on an unevenly stretched mesh, and the 1e-4
// floor keeps a flattened axis from dividing by zero.
const char* meshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iPosition;
layout(location = 3) in vec3 iScale;
layout(location = 4) in vec3 iRotation0;
layout(location = 5) in vec3 iRotation1;
layout(location = 6) in vec3 iRotation2;
layout(location = 7) in vec4 iColour;
layout(location = 8) in vec4 iAmbient;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec4 vAmbient;
void main() {
    mat3 r = mat3(iRotation0, iRotation1, iRotation2);
    vec3 world = iPosition + r * (aPosition * iScale);
    vWorld = world;
    vNormal = r * (aNormal / max(abs(iScale), vec3(1e-4)));
    vColour = iColour;
    vAmbient = iAmbient;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A face turned straight down gets only the 0.30 base light; one turned up adds 0.25 from the sky,
// and the sun adds up to 0.55. The emission in vAmbient.a slides from this lit colour to an unlit
// glow. Fog changes the colour but not the alpha, so translucent instances stay translucent at a
// distance.
const char* meshFragment = R"(#version 300 es
precision mediump float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec4 vAmbient;
uniform vec3 uLight;
uniform vec3 uCamera;
uniform vec3 uFogColour;
uniform vec2 uFog;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = vColour.rgb * (0.30 + 0.25 * sky + 0.55 * sun) + vAmbient.rgb * 0.6;
    vec3 glow = vColour.rgb + vAmbient.rgb * 0.3;
    vec3 c = mix(lit, glow, clamp(vAmbient.a, 0.0, 1.0));
    float fog = smoothstep(uFog.x, uFog.y, distance(vWorld, uCamera));
    fragColour = vec4(mix(c, uFogColour, fog), vColour.a);
}
)";

// The corners are already clip coordinates, so the quad fills the viewport without a matrix, and y
// from -1 to 1 becomes a height from 0 to 1.
const char* skyVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
out float vHeight;
void main() {
    vHeight = aCorner.y * 0.5 + 0.5;
    gl_Position = vec4(aCorner, 0.0, 1.0);
}
)";

const char* skyFragment = R"(#version 300 es
precision mediump float;
in float vHeight;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec4 fragColour;
void main() { fragColour = vec4(mix(uBottom, uTop, vHeight), 1.0); }
)";

// The quad is laid flat in the world: the corner's y becomes an offset along z, and the height is
// that of uCentre.
const char* shadowVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCentre;
uniform float uRadius;
out vec2 vLocal;
void main() {
    vLocal = aCorner;
    gl_Position = uViewProjection * vec4(uCentre + vec3(aCorner.x, 0.0, aCorner.y) * uRadius, 1.0);
}
)";

// Fades from the centre to a round edge: at half the radius d is 0.75, leaving 0.5625 of uAlpha.
// Beyond the radius, in the quad's corners, d is clamped to 0 and nothing shows.
const char* shadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
uniform float uAlpha;
out vec4 fragColour;
void main() {
    float d = clamp(1.0 - dot(vLocal, vLocal), 0.0, 1.0);
    fragColour = vec4(0.0, 0.0, 0.0, uAlpha * d * d);
}
)";

// Towards the sun: high, from the side the camera usually looks from.
const glm::vec3 sunDirection = glm::normalize(glm::vec3(-0.45f, 1.0f, -0.7f));

} // namespace

// After a successful init, the GL context must still be current here, so destroy the renderer
// before the context.
SceneRenderer::~SceneRenderer() {
    // Only what init made is given back: when it never ran (no window, so no GL context) or
    // stopped at a shader, there are no GL calls to make.
    for (unsigned p : {meshProgram_, skyProgram_, shadowProgram_}) {
        if (p) {
            glDeleteProgram(p);
        }
    }
    // init makes these five objects together once all the shaders are built, so vao_ alone tells
    // whether they exist.
    if (vao_) {
        const GLuint buffers[] = {meshBuffer_, instanceBuffer_, quadBuffer_};
        glDeleteBuffers(3, buffers);
        const GLuint arrays[] = {vao_, skyVao_};
        glDeleteVertexArrays(2, arrays);
    }
}

// Call it once per renderer: a second call would overwrite the GL names without deleting the first
// objects. After a failure, the programs already built stay in their members for the destructor.
bool SceneRenderer::init(std::string& error) {
    // Each program is tried only if the one before it was built, so error keeps the first
    // failure's reason and testing the last program covers all three.
    meshProgram_ = compileProgram(meshVertex, meshFragment, error);
    skyProgram_ = meshProgram_ ? compileProgram(skyVertex, skyFragment, error) : 0;
    shadowProgram_ = skyProgram_ ? compileProgram(shadowVertex, shadowFragment, error) : 0;
    if (!shadowProgram_) {
        return false;
    }
    uViewProjection_ = glGetUniformLocation(meshProgram_, "uViewProjection");
    uLight_ = glGetUniformLocation(meshProgram_, "uLight");
    uCamera_ = glGetUniformLocation(meshProgram_, "uCamera");
    uFogColour_ = glGetUniformLocation(meshProgram_, "uFogColour");
    uFog_ = glGetUniformLocation(meshProgram_, "uFog");
    uSkyTop_ = glGetUniformLocation(skyProgram_, "uTop");
    uSkyBottom_ = glGetUniformLocation(skyProgram_, "uBottom");
    uShadowViewProjection_ = glGetUniformLocation(shadowProgram_, "uViewProjection");
    uShadowCentre_ = glGetUniformLocation(shadowProgram_, "uCentre");
    uShadowRadius_ = glGetUniformLocation(shadowProgram_, "uRadius");
    uShadowAlpha_ = glGetUniformLocation(shadowProgram_, "uAlpha");

    meshes_ = buildMeshSet();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &meshBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, meshBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(meshes_.vertices.size() * sizeof(MeshVertex)),
                 meshes_.vertices.data(), GL_STATIC_DRAW);
    // An attribute pointer remembers the buffer bound when it is set, so these two stay on
    // meshBuffer_ after instanceBuffer_ is bound below.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Divisor 1 steps these attributes once per instance instead of once per vertex. Their
    // pointers are left to pointInstances, because they change with each draw.
    for (GLuint a = 2; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }

    // In triangle strip order: bottom left, bottom right, top left, top right.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    upload_.reserve(4096);
    return true;
}

// OpenGL ES 3.0 has no draw call that takes a first instance, so the attribute pointers are moved
// to the slice instead. A MeshInstance is 23 floats, 92 bytes: for firstInstance 10 the positions
// begin at byte 920 and the scales at 932. Both vao_ and instanceBuffer_ must be bound.
void SceneRenderer::pointInstances(std::size_t firstInstance) {
    const std::size_t base = firstInstance * sizeof(MeshInstance);
    const auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    const GLsizei stride = sizeof(MeshInstance);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, position)));
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, scale)));
    // The matrix goes in as three vec3 columns, at 0, 3 and 6 floats into rotation, matching
    // iRotation0 to iRotation2.
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, rotation)));
    glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, rotation) + 3 * sizeof(float)));
    glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, rotation) + 6 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, colour)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, ambient)));
}

void SceneRenderer::clearOnly(const SceneBatch& batch, int width, int height) {
    glViewport(0, 0, width, height);
    const glm::vec3 bg = batch.view().background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    // glClear obeys the depth mask, so with depth writes off the old depth values would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

int SceneRenderer::draw(const SceneBatch& batch, int width, int height) {
    clearOnly(batch, width, height);
    const SceneView& view = batch.view();
    int calls = drawSky(view);
    // Must follow drawSky, which leaves skyVao_ bound; the upload binds vao_ and instanceBuffer_,
    // and drawShapes relies on both.
    const InstanceStarts starts = uploadInstances(batch);
    calls += drawShapes(view, starts);
    // Shadow and particles blend over what is drawn and leave the depth alone.
    glDepthMask(GL_FALSE);
    calls += drawShadow(batch.shadow(), view);
    calls += drawParticles(starts);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return calls;
}

int SceneRenderer::drawSky(const SceneView& view) {
    // The background colour, lighter at the top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram_);
    // A background channel of 0.1 gives 0.165 at the top and 0.075 at the bottom; the top is
    // capped at 1.
    const glm::vec3 top = glm::min(view.background * 1.25f + glm::vec3(0.04f), glm::vec3(1));
    const glm::vec3 bottom = view.background * 0.75f;
    glUniform3fv(uSkyTop_, 1, glm::value_ptr(top));
    glUniform3fv(uSkyBottom_, 1, glm::value_ptr(bottom));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return 1;
}

// Each entry is the running total before its list: lists of 3, 0 and 2 instances start at 0, 3 and
// 3, and the next at 5. A list's size is therefore the next start minus its own, and an empty list
// gives 0.
SceneRenderer::InstanceStarts SceneRenderer::uploadInstances(const SceneBatch& batch) {
    // Every instance of the frame in one upload: the shapes, then the particles.
    upload_.clear();
    InstanceStarts starts{};
    for (std::size_t s = 0; s < meshShapeCount; ++s) {
        starts[s] = upload_.size();
        const auto& list = batch.shape(static_cast<engine::MeshShape>(s));
        upload_.insert(upload_.end(), list.begin(), list.end());
    }
    starts[meshShapeCount] = upload_.size();
    upload_.insert(upload_.end(), batch.particles().begin(), batch.particles().end());

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Capacity counts instances, not bytes. Growing by half plus 256 (1000 instances make room for
    // 1756) keeps a slowly growing scene from reallocating every frame. The null data only
    // reserves storage; the copy below fills it.
    if (upload_.size() > instanceCapacity_) {
        instanceCapacity_ = upload_.size() + upload_.size() / 2 + 256;
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (!upload_.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(upload_.size() * sizeof(MeshInstance)),
                        upload_.data());
    }
    return starts;
}

// Also sets up the later steps: drawShadow and drawParticles rely on the depth test and blending
// enabled here, and drawParticles on the uniforms, which stay with meshProgram_.
int SceneRenderer::drawShapes(const SceneView& view, const InstanceStarts& starts) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(uLight_, 1, glm::value_ptr(sunDirection));
    glUniform3fv(uCamera_, 1, glm::value_ptr(view.cameraPosition));
    glUniform3fv(uFogColour_, 1, glm::value_ptr(view.background));
    // smoothstep is undefined unless its first edge is below the second, so fogStart must be less
    // than fogEnd.
    glUniform2f(uFog_, view.fogStart, view.fogEnd);
    int calls = 0;
    for (std::size_t s = 0; s < meshShapeCount; ++s) {
        const GLsizei count = static_cast<GLsizei>(starts[s + 1] - starts[s]);
        if (count == 0) {
            continue;
        }
        pointInstances(starts[s]);
        // ranges is indexed by the same number as the batch's shapes, so the mesh set has to keep
        // the order of engine::MeshShape.
        const MeshRange range = meshes_.ranges[s];
        glDrawArraysInstanced(GL_TRIANGLES, range.first, range.count, count);
        ++calls;
    }
    return calls;
}

// The depth test is still on, so nearer shapes hide the shadow.
int SceneRenderer::drawShadow(const BlobShadow& shadow, const SceneView& view) {
    if (!shadow.visible) {
        return 0;
    }
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(uShadowViewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(uShadowCentre_, 1, glm::value_ptr(shadow.centre));
    glUniform1f(uShadowRadius_, shadow.radius);
    glUniform1f(uShadowAlpha_, shadow.alpha);
    glBindVertexArray(skyVao_); // the same unit quad
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return 1;
}

// Counts from upload_, so it is valid only after uploadInstances has run for the same frame.
int SceneRenderer::drawParticles(const InstanceStarts& starts) {
    const GLsizei particleCount = static_cast<GLsizei>(upload_.size() - starts[meshShapeCount]);
    if (particleCount <= 0) {
        return 0;
    }
    glUseProgram(meshProgram_);
    // drawShadow may have left skyVao_ bound. The array buffer binding is not part of a vertex
    // array and no step since the upload has changed it, so pointInstances still reads
    // instanceBuffer_.
    glBindVertexArray(vao_);
    pointInstances(starts[meshShapeCount]);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE); // additive: sparks glow
    const MeshRange cube = meshes_.ranges[0];
    glDrawArraysInstanced(GL_TRIANGLES, cube.first, cube.count, particleCount);
    // Back to the ordinary blending that drawShapes set.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return 1;
}

} // namespace zelk::window
