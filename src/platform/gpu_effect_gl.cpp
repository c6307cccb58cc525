// The screen filter's two techniques on the gl executor's render thread.
//
// "BLUR" softens the picture with a 3 x 3 binomial kernel; "SAL" raises the
// saturation and the contrast. Both read "SrcMap" at texel centres (their
// neighbours WIDTH and HEIGHT apart) and write every pixel of the bound target.
// Clip space has y up, as on Direct3D; the surfaces keep their top row first, so
// y is turned over once here.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

#include "platform/gpu_effect_internal.h"
#include "platform/gpu_internal.h"

namespace {

struct GlEffect {
    bool tried;
    bool ok;
    GLuint programs[3];  // by technique; 0 unused
    GLint u_source[3];
    GLint u_size[3];
    GLuint vao, vbo, sampler;
};

}  // namespace

static GlEffect gl_effect{};

static const char* const gl_effect_vertex_source = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    gl_Position = vec4(a_position.x, -a_position.y, 0.0, 1.0);
    v_uv = a_uv;
}
)";

static const char* const gl_effect_blur_source = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_size;
out vec4 o_colour;
vec3 at(float dx, float dy) { return texture(u_source, v_uv + vec2(dx, dy) / u_size).rgb; }
void main() {
    vec3 c = 4.0 * at(0.0, 0.0)
           + 2.0 * (at(-1.0, 0.0) + at(1.0, 0.0) + at(0.0, -1.0) + at(0.0, 1.0))
           + at(-1.0, -1.0) + at(1.0, -1.0) + at(-1.0, 1.0) + at(1.0, 1.0);
    o_colour = vec4(c / 16.0, 1.0);
}
)";

static const char* const gl_effect_sal_source = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_size;
out vec4 o_colour;
void main() {
    vec3 c = texture(u_source, v_uv).rgb;
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(vec3(luma), c, 1.4);
    c = (c - 0.5) * 1.15 + 0.5;
    o_colour = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

static GLuint gl_effect_link(const char* fragment_source)
{
    return gpu_gl_link_program(gl_effect_vertex_source, fragment_source);
}

// Built on first use, on the render thread.
static bool gl_effect_ready()
{
    if (gl_effect.tried) return gl_effect.ok;
    gl_effect.tried = true;
    const char* sources[3] = {nullptr, gl_effect_blur_source, gl_effect_sal_source};
    for (uint32_t t = GPU_EFFECT_TECHNIQUE_BLUR; t <= GPU_EFFECT_TECHNIQUE_SAL; ++t) {
        gl_effect.programs[t] = gl_effect_link(sources[t]);
        if (gl_effect.programs[t] == 0) return false;
        gl_effect.u_source[t] = glGetUniformLocation(gl_effect.programs[t], "u_source");
        gl_effect.u_size[t] = glGetUniformLocation(gl_effect.programs[t], "u_size");
    }
    glGenVertexArrays(1, &gl_effect.vao);
    glGenBuffers(1, &gl_effect.vbo);
    glBindVertexArray(gl_effect.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_effect.vbo);
    const GLsizei stride = sizeof(GpuEffectVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GpuEffectVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GpuEffectVertex, u)));
    glGenSamplers(1, &gl_effect.sampler);
    // Texel centres are read exactly; the edges repeat instead of wrapping round.
    glSamplerParameteri(gl_effect.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(gl_effect.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(gl_effect.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(gl_effect.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_effect.ok = true;
    return true;
}

void gpu_gl_effect_draw(const GpuCmd& cmd, const uint32_t* data)
{
    const uint32_t technique = cmd.a;
    if (technique < GPU_EFFECT_TECHNIQUE_BLUR || technique > GPU_EFFECT_TECHNIQUE_SAL || cmd.texture == nullptr)
        return;
    if (!gl_effect_ready()) return;
    float width, height;
    std::memcpy(&width, &cmd.d, sizeof width);
    std::memcpy(&height, &cmd.e, sizeof height);
    if (!(width > 0.0f) || !(height > 0.0f)) {
        width = float(cmd.texture->width);
        height = float(cmd.texture->height);
    }
    GLenum mode = GL_TRIANGLE_FAN;
    if (cmd.b == GPU_PT_TRIANGLELIST) mode = GL_TRIANGLES;
    else if (cmd.b == GPU_PT_TRIANGLESTRIP) mode = GL_TRIANGLE_STRIP;

    // The executor sets its own program, buffers, textures, blend and culling
    // before each of its draws, so nothing needs restoring afterwards.
    glUseProgram(gl_effect.programs[technique]);
    glUniform1i(gl_effect.u_source[technique], 0);
    glUniform2f(gl_effect.u_size[technique], width, height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cmd.texture->gl_texture);
    glBindSampler(0, gl_effect.sampler);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(gl_effect.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_effect.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cmd.data_words) * 4, data + cmd.data_offset, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, GLsizei(cmd.c));
}

void gpu_gl_effect_free()
{
    for (GLuint& program : gl_effect.programs)
        if (program != 0) glDeleteProgram(program);
    if (gl_effect.vbo != 0) glDeleteBuffers(1, &gl_effect.vbo);
    if (gl_effect.vao != 0) glDeleteVertexArrays(1, &gl_effect.vao);
    if (gl_effect.sampler != 0) glDeleteSamplers(1, &gl_effect.sampler);
    gl_effect = GlEffect{};
}
