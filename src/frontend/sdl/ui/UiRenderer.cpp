/*
 * Holds one shader program, vertex array, vertex buffer and single-channel texture, and draws a
 * batch from them as blended triangles. init has to succeed, with a GL context current, before
 * draw is called. Each draw first brings the texture level with the atlas image, then refills the
 * buffer and makes the one call. The atlas's dirty rows are the state shared with whatever fills
 * it: draw uploads them and marks them clean.
 */
#include "frontend/sdl/ui/UiRenderer.h"

#include "frontend/sdl/render/GlProgram.h"

#include <GLES3/gl3.h>
#include <cstddef>

namespace zelk::window {

namespace {

// Pixels count down from the top and clip space counts up, hence the negated y. In an 800 by 600
// viewport the point (200, 0) becomes (-0.5, -1) and then (-0.5, 1), on the top edge.
const char* uiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    vec2 ndc = aPosition / uViewport * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

const char* uiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uAtlas;
out vec4 fragColour;
void main() { fragColour = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r); }
)";

} // namespace

UiRenderer::~UiRenderer() {
    // Only what init made is given back: when it never ran (no window, so no GL context) or
    // its shader did not build, there are no GL calls to make.
    if (!program_) {
        return;
    }
    glDeleteProgram(program_);
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &texture_);
}

bool UiRenderer::init(std::string& error) {
    program_ = compileProgram(uiVertex, uiFragment, error);
    if (!program_) {
        return false;
    }
    uViewport_ = glGetUniformLocation(program_, "uViewport");
    uAtlas_ = glGetUniformLocation(program_, "uAtlas");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    glGenTextures(1, &texture_);
    return true;
}

int UiRenderer::draw(const UiBatch& batch, AtlasImage& atlas, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are one byte a pixel with no padding; GL's default alignment of 4 would shear an atlas
    // whose width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!textureMade_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas.pixels());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        textureMade_ = true;
        atlas.markClean();
    } else if (atlas.dirty()) {
        // Whole rows go up, with the end exclusive: a begin of 10 and an end of 14 send four rows,
        // read from 10 * width bytes into the image.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.dirtyBegin(), atlas.width(),
                        atlas.dirtyEnd() - atlas.dirtyBegin(), GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels() +
                            static_cast<std::size_t>(atlas.dirtyBegin()) * atlas.width());
        atlas.markClean();
    }
    const auto& vertices = batch.vertices();
    // Checked after the upload, so atlas changes still reach the texture on a frame with nothing
    // to draw.
    if (vertices.empty()) {
        return 0;
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    if (vertices.size() > capacity_) {
        // Counted in vertices, with room to spare so that a slowly growing UI does not reallocate
        // every frame: 1000 vertices make room for 2100.
        capacity_ = vertices.size() + vertices.size() / 2 + 600;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(UiVertex)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                    vertices.data());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE); // flat quads, facing either way
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);
    glUseProgram(program_);
    glUniform2f(uViewport_, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(uAtlas_, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    return 1;
}

} // namespace zelk::window
