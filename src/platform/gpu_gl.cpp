// The gl executor: a render thread that owns an OpenGL 3.3 core context and
// runs the command stream with Direct3D 9's results.
//
// - Vertices arrive pre-transformed in Direct3D screen pixels (pixel centres on
//   integers, so callers store x - 0.5); the vertex shader adds the 0.5 back,
//   so texel-aligned quads sample texel centres exactly.
// - Every surface keeps its top row first in memory (textures, render targets,
//   the back buffer, read-back); the only flip is the copy to the window.
// - A viewport over pre-transformed vertices only clips: it is a scissor.
// - Surfaces keep alpha 1 (alpha writes are masked), so destination alpha reads
//   1 as on Direct3D's alpha-less render targets.
// - The two texture stages run in one fragment shader.
// - States it cannot reproduce are kept and ignored; gpu_gl_emulates names them,
//   and the stream reports them once.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "platform/crash.h"
#include "platform/gpu_effect_internal.h"
#include "platform/gpu_internal.h"
#include "platform/sdl_init.h"
#include "platform/thread_name.h"
#include "platform/window.h"
#include "platform/window_x11.h"

namespace {

// Render-thread state: the Direct3D device state the stream has set.
struct GlExec {
    SDL_Window* window;
    bool own_window;
    SDL_GLContext context;
    GLuint program;
    GLuint vao;
    // The batch being run: its draws' words go up once into the next of two
    // buffers at its first draw (see gl_batch_buffer).
    GLuint batch_buffers[2];
    uint32_t next_buffer;
    const uint32_t* batch_data;
    size_t batch_words;
    bool batch_uploaded;
    GLuint samplers[2];
    GLint u_target_size, u_tex[2], u_has_tex[2], u_colour_op[2], u_alpha_op[2], u_tfactor;
    GLuint bb_texture, bb_framebuffer;
    uint32_t bb_width, bb_height;
    bool vsync;
    GpuTexture* target;  // null: back buffer
    uint32_t target_width, target_height;
    GpuViewport viewport;
    GpuStates states;
    // SDL's context on an X window: the window's connection (else null).
    void* x_display = nullptr;
};

}  // namespace

static GlExec gl{};
// Never destroyed: an exit() while it runs (the X server went away) must not abort.
static std::thread& gl_thread = *new std::thread;
static std::atomic<uint32_t> gl_max_texture_size{0};
static std::atomic<bool> gl_sdl_context_only{false};

// ---------------------------------------------------------------- shaders

static const char* const gl_vertex_source = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_colour;
layout(location = 2) in vec2 a_uv;
uniform vec2 u_target_size;
out vec4 v_colour;
out vec2 v_uv;
void main() {
    // Direct3D puts pixel centres on integer coordinates, GL on halves.
    vec2 p = (a_position.xy + 0.5) / u_target_size * 2.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
    v_colour = a_colour;
    v_uv = a_uv;
}
)";

// Stage operations and arguments carry their Direct3D numbers.
static const char* const gl_fragment_source = R"(#version 330 core
in vec4 v_colour;
in vec2 v_uv;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform int u_has_tex0;
uniform int u_has_tex1;
uniform ivec3 u_colour_op0;  // operation, argument 1, argument 2
uniform ivec3 u_alpha_op0;
uniform ivec3 u_colour_op1;
uniform ivec3 u_alpha_op1;
uniform vec4 u_tfactor;
out vec4 o_colour;

vec4 argument(int a, vec4 current, vec4 tex) {
    int which = a & 15;
    vec4 r = which == 1 ? current : which == 2 ? tex : which == 3 ? u_tfactor : v_colour;
    if ((a & 16) != 0) r = vec4(1.0) - r;
    if ((a & 32) != 0) r = vec4(r.a);
    return r;
}

vec4 operation(int op, vec4 a1, vec4 a2, vec4 current, vec4 tex) {
    vec4 r;
    if (op == 2) r = a1;
    else if (op == 3) r = a2;
    else if (op == 4) r = a1 * a2;
    else if (op == 5) r = 2.0 * a1 * a2;
    else if (op == 6) r = 4.0 * a1 * a2;
    else if (op == 7) r = a1 + a2;
    else if (op == 8) r = a1 + a2 - 0.5;
    else if (op == 9) r = 2.0 * (a1 + a2 - 0.5);
    else if (op == 10) r = a1 - a2;
    else if (op == 11) r = a1 + a2 - a1 * a2;
    else if (op == 12) r = mix(a2, a1, v_colour.a);
    else if (op == 13) r = mix(a2, a1, tex.a);
    else if (op == 14) r = mix(a2, a1, u_tfactor.a);
    else if (op == 16) r = mix(a2, a1, current.a);
    else r = a1;
    return clamp(r, 0.0, 1.0);
}

vec4 stage(vec4 current, vec4 tex, ivec3 c, ivec3 a) {
    vec4 colour = operation(c.x, argument(c.y, current, tex), argument(c.z, current, tex), current, tex);
    float alpha = a.x == 1 ? current.a
                           : operation(a.x, argument(a.y, current, tex), argument(a.z, current, tex), current, tex).a;
    return vec4(colour.rgb, alpha);
}

void main() {
    // An empty stage reads the texel (0, 0, 0, 1).
    vec4 t0 = u_has_tex0 != 0 ? texture(u_tex0, v_uv) : vec4(0.0, 0.0, 0.0, 1.0);
    vec4 t1 = u_has_tex1 != 0 ? texture(u_tex1, v_uv) : vec4(0.0, 0.0, 0.0, 1.0);
    vec4 current = v_colour;
    if (u_colour_op0.x != 1) {
        current = stage(current, t0, u_colour_op0, u_alpha_op0);
        if (u_colour_op1.x != 1) current = stage(current, t1, u_colour_op1, u_alpha_op1);
    }
    o_colour = current;
}
)";

static GLuint gl_compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "gpu: shader compile failed: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned gpu_gl_link_program(const char* vertex_source, const char* fragment_source) {
    GLuint vs = gl_compile(GL_VERTEX_SHADER, vertex_source);
    GLuint fs = gl_compile(GL_FRAGMENT_SHADER, fragment_source);
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::fprintf(stderr, "gpu: shader link failed\n");
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return program;
}

static bool gl_build_program() {
    gl.program = gpu_gl_link_program(gl_vertex_source, gl_fragment_source);
    if (gl.program == 0)
        return false;
    gl.u_target_size = glGetUniformLocation(gl.program, "u_target_size");
    gl.u_tex[0] = glGetUniformLocation(gl.program, "u_tex0");
    gl.u_tex[1] = glGetUniformLocation(gl.program, "u_tex1");
    gl.u_has_tex[0] = glGetUniformLocation(gl.program, "u_has_tex0");
    gl.u_has_tex[1] = glGetUniformLocation(gl.program, "u_has_tex1");
    gl.u_colour_op[0] = glGetUniformLocation(gl.program, "u_colour_op0");
    gl.u_colour_op[1] = glGetUniformLocation(gl.program, "u_colour_op1");
    gl.u_alpha_op[0] = glGetUniformLocation(gl.program, "u_alpha_op0");
    gl.u_alpha_op[1] = glGetUniformLocation(gl.program, "u_alpha_op1");
    gl.u_tfactor = glGetUniformLocation(gl.program, "u_tfactor");
    glUseProgram(gl.program);
    glUniform1i(gl.u_tex[0], 0);
    glUniform1i(gl.u_tex[1], 1);
    return true;
}

// ---------------------------------------------------------------- state

// ---------------------------------------------------------------- what is emulated

bool gpu_gl_emulates(GpuOp op, uint32_t type, uint32_t value) {
    switch (op) {
    case GpuOp::set_render_state:
        switch (type) {
        case GPU_RS_ALPHABLENDENABLE:
        case GPU_RS_TEXTUREFACTOR:
            return true;
        case GPU_RS_SRCBLEND:
        case GPU_RS_DESTBLEND:
            return value >= GPU_BLEND_ZERO && value <= GPU_BLEND_SRCALPHASAT;
        case GPU_RS_BLENDOP:
            return value >= GPU_BLENDOP_ADD && value <= GPU_BLENDOP_MAX;
        case GPU_RS_CULLMODE:
            return value >= GPU_CULL_NONE && value <= GPU_CULL_CCW;
        // Pre-transformed vertices are never lit, and every target keeps alpha 1,
        // so blending alpha apart changes nothing.
        case GPU_RS_LIGHTING:
        case GPU_RS_COLORVERTEX:
        case GPU_RS_SEPARATEALPHABLENDENABLE:
            return true;
        // There is no depth or stencil buffer and no alpha test: only "off" is what happens.
        case GPU_RS_ZENABLE:
        case GPU_RS_ZWRITEENABLE:
        case GPU_RS_STENCILENABLE:
        case GPU_RS_ALPHATESTENABLE:
            return value == 0;
        default:
            return false;
        }
    case GpuOp::set_texture_stage_state:
        switch (type) {
        case GPU_TSS_COLOROP:
        case GPU_TSS_ALPHAOP:
            // The operations the fragment shader has.
            return (value >= GPU_TOP_DISABLE && value <= GPU_TOP_BLENDFACTORALPHA) || value == GPU_TOP_BLENDCURRENTALPHA;
        case GPU_TSS_COLORARG1:
        case GPU_TSS_COLORARG2:
        case GPU_TSS_ALPHAARG1:
        case GPU_TSS_ALPHAARG2:
            return (value & ~uint32_t(GPU_TA_COMPLEMENT | GPU_TA_ALPHAREPLICATE)) <= GPU_TA_TFACTOR;
        default:
            return false;
        }
    case GpuOp::set_sampler_state:
        switch (type) {
        case GPU_SAMP_ADDRESSU:
        case GPU_SAMP_ADDRESSV:
            return value >= GPU_TADDRESS_WRAP && value <= GPU_TADDRESS_BORDER;
        case GPU_SAMP_MAGFILTER:
        case GPU_SAMP_MINFILTER:
            return value == GPU_TEXF_POINT || value == GPU_TEXF_LINEAR;
        // Textures are flat and have one level; anisotropy only counts with its
        // own filter, which is reported by itself; displacement maps are not drawn.
        case GPU_SAMP_ADDRESSW:
        case GPU_SAMP_BORDERCOLOR:
        case GPU_SAMP_MIPFILTER:
        case GPU_SAMP_MIPMAPLODBIAS:
        case GPU_SAMP_MAXMIPLEVEL:
        case GPU_SAMP_MAXANISOTROPY:
        case GPU_SAMP_DMAPOFFSET:
            return true;
        case GPU_SAMP_SRGBTEXTURE:
        case GPU_SAMP_ELEMENTINDEX:
            return value == 0;
        default:
            return false;
        }
    default:
        return true;
    }
}

// ---------------------------------------------------------------- state

static GLenum gl_blend_factor(uint32_t f) {
    switch (f) {
    case GPU_BLEND_ZERO: return GL_ZERO;
    case GPU_BLEND_ONE: return GL_ONE;
    case GPU_BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GPU_BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GPU_BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GPU_BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GPU_BLEND_DESTALPHA: return GL_DST_ALPHA;
    case GPU_BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GPU_BLEND_DESTCOLOR: return GL_DST_COLOR;
    case GPU_BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case GPU_BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

static GLenum gl_blend_equation(uint32_t op) {
    switch (op) {
    case GPU_BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GPU_BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GPU_BLENDOP_MIN: return GL_MIN;
    case GPU_BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

static GLint gl_address(uint32_t mode) {
    switch (mode) {
    case GPU_TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case GPU_TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case GPU_TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

static void gl_apply_sampler(int s) {
    const uint32_t* sm = gl.states.sampler[s];
    const GLuint sampler = gl.samplers[s];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, gl_address(sm[GPU_SAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, gl_address(sm[GPU_SAMP_ADDRESSV]));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, sm[GPU_SAMP_MAGFILTER] == GPU_TEXF_POINT ? GL_NEAREST : GL_LINEAR);
    // Textures have one level, so the mip filter has nothing to choose from.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, sm[GPU_SAMP_MINFILTER] == GPU_TEXF_POINT ? GL_NEAREST : GL_LINEAR);
    const uint32_t b = sm[GPU_SAMP_BORDERCOLOR];
    const float border[4] = {float((b >> 16) & 255) / 255.0f, float((b >> 8) & 255) / 255.0f, float(b & 255) / 255.0f,
                             float(b >> 24) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
}

static void gl_apply_scissor() {
    const GpuViewport& vp = gl.viewport;
    glScissor(GLint(vp.x), GLint(vp.y), GLsizei(vp.width), GLsizei(vp.height));
}

static void gl_bind_target() {
    GLuint fb = gl.bb_framebuffer;
    gl.target_width = gl.bb_width;
    gl.target_height = gl.bb_height;
    if (gl.target != nullptr) {
        fb = gl.target->gl_framebuffer;
        gl.target_width = gl.target->width;
        gl.target_height = gl.target->height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glViewport(0, 0, GLsizei(gl.target_width), GLsizei(gl.target_height));
}

static GLuint gl_framebuffer_of(GpuTexture* t) {
    if (t == nullptr) return gl.bb_framebuffer;
    if (t->gl_framebuffer == 0) {
        // A plain texture read by a copy gets its framebuffer on first use.
        glGenFramebuffers(1, &t->gl_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t->gl_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->gl_texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return t->gl_framebuffer;
}

// ---------------------------------------------------------------- surfaces

static void gl_make_surface(GLuint& texture, GLuint& framebuffer, uint32_t width, uint32_t height, bool target) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    framebuffer = 0;
    if (!target) return;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // A new target starts opaque black; alpha stays 1 from here on.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    gl_bind_target();
}

static void gl_free_surface(GLuint& texture, GLuint& framebuffer) {
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
    texture = framebuffer = 0;
}

static void gl_make_back_buffer(const GpuPresentParams& p) {
    gl_free_surface(gl.bb_texture, gl.bb_framebuffer);
    gl.bb_width = p.back_buffer_width;
    gl.bb_height = p.back_buffer_height;
    gl.target = nullptr;
    gl_make_surface(gl.bb_texture, gl.bb_framebuffer, gl.bb_width, gl.bb_height, true);
    gl.vsync = p.vsync;
    if (gpu_glx_running())
        gpu_glx_set_swap_interval(p.vsync ? 1 : 0);
    else
        SDL_GL_SetSwapInterval(p.vsync ? 1 : 0);
}

// ---------------------------------------------------------------- commands

// Binds the running batch's buffer (as vertex and index buffer), uploading the
// batch's draw words (vertices and indices, never a texture's pixels) at its
// first draw. One upload per batch, not one per draw:
// re-specifying a buffer that drawing not yet done still reads makes llvmpipe
// finish everything so far first, a round trip through its threads for every
// draw. Two buffers take turns, so a batch never re-specifies the one the batch
// before it drew from.
static void gl_batch_buffer() {
    const GLuint buffer = gl.batch_buffers[gl.next_buffer];
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    if (gl.batch_uploaded) return;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(gl.batch_words) * 4, gl.batch_data, GL_STREAM_DRAW);
    gl.batch_uploaded = true;
}

static void gl_draw(const GpuCmd& cmd) {
    // States are applied per draw: a few uniforms and GL calls, far below the
    // cost of the draw itself on any driver.
    glUseProgram(gl.program);
    glUniform2f(gl.u_target_size, float(gl.target_width), float(gl.target_height));
    for (int s = 0; s < 2; ++s) {
        const uint32_t* st = gl.states.stage[s];
        glUniform3i(gl.u_colour_op[s], GLint(st[GPU_TSS_COLOROP]), GLint(st[GPU_TSS_COLORARG1]),
                    GLint(st[GPU_TSS_COLORARG2]));
        glUniform3i(gl.u_alpha_op[s], GLint(st[GPU_TSS_ALPHAOP]), GLint(st[GPU_TSS_ALPHAARG1]),
                    GLint(st[GPU_TSS_ALPHAARG2]));
        GpuTexture* t = gl.states.texture[s];
        glActiveTexture(GL_TEXTURE0 + GLenum(s));
        glBindTexture(GL_TEXTURE_2D, t != nullptr ? t->gl_texture : 0);
        glBindSampler(GLuint(s), gl.samplers[s]);
        glUniform1i(gl.u_has_tex[s], t != nullptr ? 1 : 0);
    }
    const uint32_t* rs = gl.states.render;
    const uint32_t tf = rs[GPU_RS_TEXTUREFACTOR];
    glUniform4f(gl.u_tfactor, float((tf >> 16) & 255) / 255.0f, float((tf >> 8) & 255) / 255.0f,
                float(tf & 255) / 255.0f, float(tf >> 24) / 255.0f);
    if (rs[GPU_RS_ALPHABLENDENABLE] != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(gl_blend_factor(rs[GPU_RS_SRCBLEND]), gl_blend_factor(rs[GPU_RS_DESTBLEND]));
        glBlendEquation(gl_blend_equation(rs[GPU_RS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    // Direct3D's clockwise on screen (y down) is GL's counter-clockwise here.
    const uint32_t cull = rs[GPU_RS_CULLMODE];
    if (cull == GPU_CULL_CW || cull == GPU_CULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == GPU_CULL_CCW ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }

    GLenum mode = GL_TRIANGLES;
    switch (cmd.a) {
    case GPU_PT_POINTLIST: mode = GL_POINTS; break;
    case GPU_PT_LINELIST: mode = GL_LINES; break;
    case GPU_PT_LINESTRIP: mode = GL_LINE_STRIP; break;
    case GPU_PT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
    case GPU_PT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
    default: mode = GL_TRIANGLES; break;
    }
    glBindVertexArray(gl.vao);
    gl_batch_buffer();
    // The vertices start at the draw's data; the indices are found by their offset.
    const uintptr_t base = uintptr_t(cmd.data_offset) * 4;
    const GLsizei stride = sizeof(GpuVertex);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(GpuVertex, x)));
    // ARGB words are B, G, R, A bytes in memory.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base + offsetof(GpuVertex, u)));
    if (cmd.op == GpuOp::draw_indexed_primitive) {
        glDrawElements(mode, GLsizei(cmd.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(cmd.index_offset) * 4));
    } else {
        glDrawArrays(mode, 0, GLsizei(cmd.c));
    }
}

static void gl_stretch(const GpuCmd& cmd) {
    const uint32_t sw = cmd.texture != nullptr ? cmd.texture->width : gl.bb_width;
    const uint32_t sh = cmd.texture != nullptr ? cmd.texture->height : gl.bb_height;
    const uint32_t dw = cmd.texture2 != nullptr ? cmd.texture2->width : gl.bb_width;
    const uint32_t dh = cmd.texture2 != nullptr ? cmd.texture2->height : gl.bb_height;
    const GpuRect s = cmd.has_rect ? cmd.rect : GpuRect{0, 0, int32_t(sw), int32_t(sh)};
    const GpuRect d = cmd.has_rect2 ? cmd.rect2 : GpuRect{0, 0, int32_t(dw), int32_t(dh)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_framebuffer_of(cmd.texture));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl_framebuffer_of(cmd.texture2));
    // A copy is not clipped by the viewport.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      cmd.a == GPU_TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    // A picture with alpha may be the source; the target keeps alpha 1.
    glBindFramebuffer(GL_FRAMEBUFFER, gl_framebuffer_of(cmd.texture2));
    glEnable(GL_SCISSOR_TEST);
    glScissor(d.left, d.top, d.right - d.left, d.bottom - d.top);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gl_apply_scissor();
    gl_bind_target();
}

static void gl_present() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(gl.window, &dw, &dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.bb_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    const bool same = uint32_t(dw) == gl.bb_width && uint32_t(dh) == gl.bb_height;
    // The one flip: the window's first row is at the bottom.
    glBlitFramebuffer(0, 0, GLint(gl.bb_width), GLint(gl.bb_height), 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_SCISSOR_TEST);
    if (gpu_glx_running())
        gpu_glx_swap();
    else
        SDL_GL_SwapWindow(gl.window);
    gl_bind_target();
}

static void gl_release(GpuTexture* t) {
    gl_free_surface(t->gl_texture, t->gl_framebuffer);
    // Direct3D would keep a bound texture alive; here the binding is dropped.
    gpu_states_unbind(gl.states, t);
    if (gl.target == t) {
        gl.target = nullptr;
        gl.viewport = GpuViewport{0, 0, gl.bb_width, gl.bb_height, 0.0f, 1.0f};
        gl_bind_target();
        gl_apply_scissor();
    }
    gpu_registry_free(t);
}

static void gl_execute(const GpuCmd& cmd, uint32_t* data) {
    switch (cmd.op) {
    case GpuOp::create_device:
    case GpuOp::reset_device:
        gpu_states_default(gl.states);
        gl_apply_sampler(0);
        gl_apply_sampler(1);
        gl_make_back_buffer(cmd.params);
        gl.viewport = GpuViewport{0, 0, gl.bb_width, gl.bb_height, 0.0f, 1.0f};
        gl_bind_target();
        gl_apply_scissor();
        break;
    case GpuOp::release_device:
        break;
    case GpuOp::create_texture:
        gl_make_surface(cmd.texture->gl_texture, cmd.texture->gl_framebuffer, cmd.a, cmd.b, gpu_is_render_target(cmd.texture));
        break;
    case GpuOp::update_texture: {
        GpuTexture* t = cmd.texture;
        uint32_t* px = data + cmd.data_offset;
        // Alpha-less formats and targets read alpha 1.
        if (t->format == GPU_FMT_X8R8G8B8 || gpu_is_render_target(t))
            for (uint32_t i = 0; i < cmd.data_words; ++i) px[i] |= 0xFF000000u;
        glBindTexture(GL_TEXTURE_2D, t->gl_texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, cmd.rect.left, cmd.rect.top, cmd.rect.right - cmd.rect.left,
                        cmd.rect.bottom - cmd.rect.top, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, px);
        glBindTexture(GL_TEXTURE_2D, 0);
        break;
    }
    case GpuOp::release_texture:
        gl_release(cmd.texture);
        break;
    case GpuOp::read_pixels: {
        GpuTexture* t = cmd.texture;
        const uint32_t w = t != nullptr ? t->width : gl.bb_width;
        const uint32_t h = t != nullptr ? t->height : gl.bb_height;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_framebuffer_of(t));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, cmd.out);
        for (size_t i = 0; i < size_t(w) * h; ++i) cmd.out[i] |= 0xFF000000u;
        gl_bind_target();
        if (cmd.result != nullptr) *cmd.result = GPU_OK;
        break;
    }
    case GpuOp::set_render_target:
        gl.target = cmd.texture;
        gl_bind_target();
        gl.viewport = GpuViewport{0, 0, gl.target_width, gl.target_height, 0.0f, 1.0f};
        gl_apply_scissor();
        break;
    case GpuOp::clear:
        if ((cmd.a & GPU_CLEAR_TARGET) != 0) {
            const uint32_t c = cmd.b;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        }
        break;
    case GpuOp::begin_scene:
    case GpuOp::end_scene:
    case GpuOp::set_fvf:
        break;
    // States are kept as set and read at the next draw; what gpu_gl_emulates
    // says no to has no effect here.
    case GpuOp::set_texture:
    case GpuOp::set_render_state:
    case GpuOp::set_texture_stage_state:
        gpu_states_apply(gl.states, cmd);
        break;
    case GpuOp::set_sampler_state:
        gpu_states_apply(gl.states, cmd);
        gl_apply_sampler(int(cmd.a));
        break;
    case GpuOp::set_viewport:
        gl.viewport = cmd.viewport;
        gl_apply_scissor();
        break;
    case GpuOp::draw_primitive:
    case GpuOp::draw_indexed_primitive:
        gl_draw(cmd);
        break;
    case GpuOp::stretch_rect:
        gl_stretch(cmd);
        break;
    case GpuOp::present:
        gl_present();
        if (cmd.result != nullptr) *cmd.result = GPU_OK;
        break;
    case GpuOp::effect_draw:
        gpu_gl_effect_draw(cmd, data);
        break;
    }
    if (cmd.result != nullptr && cmd.op != GpuOp::read_pixels && cmd.op != GpuOp::present) *cmd.result = GPU_OK;
}

// ---------------------------------------------------------------- render thread

// SDL's context draws over the window's own X connection: the window module
// then watches it for the window thread (see window_set_connection_watched).
static void gl_start_watching() {
    int fd = -1;
    if (!window_x11_connection(gl.window, gl.x_display, fd)) return;
    window_set_connection_watched(true);
}

static void gl_stop_watching() {
    if (gl.x_display == nullptr) return;
    window_set_connection_watched(false);
    gl.x_display = nullptr;
}

static bool gl_init_context() {
    // On an X window the context is ours, on a connection of its own; SDL's
    // serves on any other driver, and where ours could not be made.
    if (gl_sdl_context_only.load() || gpu_glx_start(gl.window) != GpuGlxStart::made) {
        gl.context = SDL_GL_CreateContext(gl.window);
        if (gl.context == nullptr) {
            std::fprintf(stderr, "gpu: no GL context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(gl.window, gl.context);
        if (!gl.own_window) gl_start_watching();
    }
    sdl_pin_gl_libraries();
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "gpu: OpenGL 3.3 needed, have %d.%d\n", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    if (!gl_build_program()) return false;
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    gl_max_texture_size.store(uint32_t(std::max(max, 0)));

    glGenVertexArrays(1, &gl.vao);
    glBindVertexArray(gl.vao);
    glGenBuffers(2, gl.batch_buffers);
    // The attribute pointers are set per draw, at the draw's place in its batch.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glGenSamplers(2, gl.samplers);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    gpu_states_default(gl.states);
    gl_apply_sampler(0);
    gl_apply_sampler(1);
    return true;
}

static void gl_free_texture_objects(GpuTexture* t) { gl_free_surface(t->gl_texture, t->gl_framebuffer); }

static void gl_destroy_context() {
    gl_stop_watching();
    if (gl.context == nullptr && !gpu_glx_running()) return;
    if (window_connection_lost()) {
        // Releasing either context would speak to the dead server; the GL
        // objects go with them.
        gpu_glx_abandon(gl.context);
        gl.context = nullptr;
        return;
    }
    gpu_registry_for_each(gl_free_texture_objects);
    gpu_gl_effect_free();
    gl_free_surface(gl.bb_texture, gl.bb_framebuffer);
    if (gl.samplers[0] != 0) glDeleteSamplers(2, gl.samplers);
    if (gl.batch_buffers[0] != 0) glDeleteBuffers(2, gl.batch_buffers);
    if (gl.vao != 0) glDeleteVertexArrays(1, &gl.vao);
    if (gl.program != 0) glDeleteProgram(gl.program);
    if (gpu_glx_running()) {
        gpu_glx_stop();
        return;
    }
    SDL_GL_MakeCurrent(gl.window, nullptr);
    SDL_GL_DeleteContext(gl.context);
    gl.context = nullptr;
}

static void gl_thread_main(std::promise<bool>* started) {
    crash_thread_install();
    const bool ok = gl_init_context();
    started->set_value(ok);
    if (!ok) {
        gl_destroy_context();
        return;
    }
    GpuBatch batch;
    while (gpu_stream_wait_batch(batch)) {
        gl.batch_data = batch.draw_data.data();
        gl.batch_words = batch.draw_data.size();
        gl.batch_uploaded = false;
        // Once the X server is gone nothing is drawn any more, from the next
        // command on: the callers' waits still end (results that must be set
        // stay failures) while the window's close ends the game.
        for (const GpuCmd& cmd : batch.cmds) {
            if (window_connection_lost()) break;
            gl_execute(cmd, batch.data.data());
        }
        if (gl.batch_uploaded) gl.next_buffer ^= 1;
        // Events this batch's replies brought in are the window thread's.
        if (gl.x_display != nullptr && !window_connection_lost() && window_x11_events_queued(gl.x_display, true))
            window_wake();
        gpu_stream_batch_done(batch.cmds.back().seq);
    }
    gl_destroy_context();
}

bool gpu_gl_start(SDL_Window* window) {
    gl = GlExec{};
    if (window == nullptr) {
        // Tests and tools draw without a visible window.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "gpu: SDL video start failed: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("gpu", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr) {
            std::fprintf(stderr, "gpu: hidden window failed: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        gl.own_window = true;
    }
    gl.window = window;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    gl_thread = std::thread(gl_thread_main, &started);
    thread_name(gl_thread, "render");
    if (result.get()) return true;
    gl_thread.join();
    if (gl.own_window) {
        SDL_DestroyWindow(gl.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    gl = GlExec{};
    return false;
}

void gpu_gl_stop() {
    if (gl_thread.joinable()) gl_thread.join();
    if (gl.own_window && gl.window != nullptr) {
        SDL_DestroyWindow(gl.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    gl = GlExec{};
}

void gpu_gl_use_sdl_context(bool use) { gl_sdl_context_only.store(use); }

uint32_t gpu_gl_max_texture_size() { return gl_max_texture_size.load(); }
