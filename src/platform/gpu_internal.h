// Shared between the gpu's command stream and its executors.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu.h"

struct SDL_Window;

// Texture sides above this are refused, pictures before their pixels are read.
constexpr uint32_t GPU_MAX_TEXTURE_SIDE = 8192;

// The state ids a device keeps: render states below 256, texture-stage types
// below 33, sampler types below 14 (Direct3D 9 has none beyond).
enum : uint32_t {
    GPU_RS_LIMIT = 256,
    GPU_TSS_LIMIT = 33,
    GPU_SAMP_LIMIT = 14,
};

struct GpuTexture {
    // Fixed at creation; read by any thread.
    uint32_t width;
    uint32_t height;
    uint32_t usage;
    uint32_t format;
    uint32_t pool;
    // gl executor (render thread) only.
    uint32_t gl_texture;
    uint32_t gl_framebuffer;
    // Under the stream's lock. The recording executor: contents as clears,
    // uploads and copies left them; the gl executor with the tap on: uploads.
    std::vector<uint32_t> shadow;
    // The picture's file name (gpu_load_png), under the registry lock.
    std::string name;
    // Registry of live textures (under the registry lock).
    GpuTexture* registry_prev;
    GpuTexture* registry_next;
};

// One command of the stream. Its data lives in the batch's word arenas: a
// draw's vertices (7 words each) and indices in draw_data, everything else
// (pixels, a filter pass's vertices) in data.
struct GpuCmd {
    GpuOp op;
    bool has_rect;
    bool has_rect2;
    GpuTexture* texture;
    GpuTexture* texture2;
    uint32_t a, b, c, d, e;
    GpuRect rect;
    GpuRect rect2;
    GpuViewport viewport;
    GpuPresentParams params;
    uint32_t data_offset;
    uint32_t data_words;
    uint32_t index_offset;
    uint32_t index_count;
    uint32_t* out;     // read_pixels: caller's buffer (the caller waits)
    int32_t* result;   // synchronous commands: where the executor puts its result
    uint64_t seq;
};

struct GpuBatch {
    std::vector<GpuCmd> cmds;
    std::vector<uint32_t> data;
    // Apart, so that the gl executor uploads what its draws read and no pixels.
    std::vector<uint32_t> draw_data;
};

// The states of a device: what the stream's callers have set, and what the gl
// executor draws with. Indexed by the Direct3D numbers.
struct GpuStates {
    uint32_t render[GPU_RS_LIMIT];
    uint32_t stage[2][GPU_TSS_LIMIT];
    uint32_t sampler[2][GPU_SAMP_LIMIT];
    GpuTexture* texture[2];
};

// A fresh (or reset) Direct3D device's states: Direct3D's defaults for every
// state gpu.h names; the others start at 0. No texture is bound.
void gpu_states_default(GpuStates& states);
// Keeps what a set_render_state, set_texture_stage_state, set_sampler_state or
// set_texture command sets; other commands and ids beyond the limits change nothing.
void gpu_states_apply(GpuStates& states, const GpuCmd& cmd);
// A released texture is bound nowhere any more.
void gpu_states_unbind(GpuStates& states, const GpuTexture* texture);

inline bool gpu_is_render_target(const GpuTexture* t) { return t != nullptr && (t->usage & GPU_USAGE_RENDERTARGET) != 0; }

// ---- the stream, for executors ----

// Render thread: waits for the next batch (swapped into batch, whose old
// contents are dropped). False once the executor is being stopped and nothing is left.
bool gpu_stream_wait_batch(GpuBatch& batch);
// Render thread: every command up to seq has been executed.
void gpu_stream_batch_done(uint64_t seq);
// Frees a texture object once its release has been executed.
void gpu_registry_free(GpuTexture* texture);
// Calls fn for every live texture (shutdown of an executor, no other thread running).
void gpu_registry_for_each(void (*fn)(GpuTexture*));
// Names a live texture after the file its picture came from.
void gpu_registry_set_name(GpuTexture* texture, const char* name);

// ---- the recording executor (called with the stream's lock held) ----

// Runs the commands against the pixel model (clears, uploads and copies change
// contents; draws are only kept), keeps them as GpuRecordedCommands and frees
// released textures. The batch is left empty. Returns the sequence number of
// the last command run, 0 when there was none.
uint64_t gpu_rec_run(GpuBatch& batch);
// Appends the kept commands, oldest first.
void gpu_rec_append_kept(std::vector<GpuRecordedCommand>& out);
// A command as kept: its data copied out of the batch.
GpuRecordedCommand gpu_rec_convert(const GpuCmd& cmd, const GpuBatch& batch);
// An upload's pixels into the texture's shadow (allocated when empty).
void gpu_rec_shadow_upload(const GpuCmd& cmd, const uint32_t* data);
void gpu_rec_forget_kept();
// Start-up state: nothing kept, no back buffer.
void gpu_rec_reset();

// ---- the gl executor ----

// Whether the gl executor reproduces what a state-setting command (op, state
// type, value) asks for; the stream reports the ones it does not.
bool gpu_gl_emulates(GpuOp op, uint32_t type, uint32_t value);

// Starts the render thread on the window (or a hidden window of its own when
// window is null). False when no GL 3.3 context could be made.
bool gpu_gl_start(SDL_Window* window);
// Joins the render thread after the stream was told to stop; deletes GL objects.
void gpu_gl_stop();
uint32_t gpu_gl_max_texture_size();

// The GL context on a window of SDL's x11 driver, made by the render thread on
// an X display connection of its own (gpu_glx.cpp): SDL's connection is the
// window thread's, which sleeps on it until an event comes. Render thread only.
enum class GpuGlxStart : uint8_t { made, not_x11, failed };
// Makes a 3.3 core context for the window's X window and makes it current.
// not_x11 when the window is on another driver; failed (with a line on stderr)
// when the context could not be made.
GpuGlxStart gpu_glx_start(SDL_Window* window);
bool gpu_glx_running();
void gpu_glx_swap();
void gpu_glx_set_swap_interval(int interval);
// Releases the context and closes the connection.
void gpu_glx_stop();
// The X server is gone: drops the context and the connection without a word to
// the server (any call would go to the dead connection). They stay reachable
// for the rest of the process, and so does sdl_context, SDL's context when that
// one drew, so that a leak checker does not report what was dropped on purpose.
void gpu_glx_abandon(void* sdl_context);
// Render thread only: compiles and links a program from two GLSL sources;
// 0 (with the log on stderr) when either fails.
unsigned gpu_gl_link_program(const char* vertex_source, const char* fragment_source);
