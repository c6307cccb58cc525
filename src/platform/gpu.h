// The graphics device: a Direct3D 9-shaped interface over a command stream.
//
// Any thread may call it. Every call appends one command to the stream (vertex
// and pixel data are copied, so the caller's memory may change at once); an
// executor runs the stream:
//   - gl: a render thread that owns an OpenGL 3.3 core context (libepoxy) on
//     the game window or on a hidden window, and is the only code touching GL;
//   - recording: runs nothing, keeps the commands of the last frames for tests
//     and can pretend the device is lost.
// gpu_present waits until its frame has been executed, so the device behaves
// as if immediate; calls that return data (read-back) wait as well.
//
// Constants carry Direct3D 9's numbers because the renderer keeps them in
// tables (blend factors, texture-stage operations, primitive types, results).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- results (HRESULT values) ----
enum : int32_t {
    GPU_OK = 0,
    GPU_ERR_FAIL = static_cast<int32_t>(0x80004005u),
    GPU_ERR_DEVICELOST = static_cast<int32_t>(0x88760868u),
    GPU_ERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u),
    GPU_ERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu),
};

// ---- formats, pools, usage ----
enum : uint32_t {
    GPU_FMT_UNKNOWN = 0,
    GPU_FMT_A8R8G8B8 = 21,
    GPU_FMT_X8R8G8B8 = 22,
};
enum : uint32_t {
    GPU_POOL_DEFAULT = 0,  // lost with the device: must be released before a reset
    GPU_POOL_MANAGED = 1,
};
enum : uint32_t {
    GPU_USAGE_RENDERTARGET = 0x1,
};

// ---- primitive types ----
enum : uint32_t {
    GPU_PT_POINTLIST = 1,
    GPU_PT_LINELIST = 2,
    GPU_PT_LINESTRIP = 3,
    GPU_PT_TRIANGLELIST = 4,
    GPU_PT_TRIANGLESTRIP = 5,
    GPU_PT_TRIANGLEFAN = 6,
};

// ---- render states (state id, then its values) ----
enum : uint32_t {
    GPU_RS_ZENABLE = 7,
    GPU_RS_ZWRITEENABLE = 14,
    GPU_RS_ALPHATESTENABLE = 15,
    GPU_RS_SRCBLEND = 19,
    GPU_RS_DESTBLEND = 20,
    GPU_RS_CULLMODE = 22,
    GPU_RS_ALPHABLENDENABLE = 27,
    GPU_RS_STENCILENABLE = 52,
    GPU_RS_TEXTUREFACTOR = 60,
    GPU_RS_LIGHTING = 137,
    GPU_RS_COLORVERTEX = 141,
    GPU_RS_BLENDOP = 171,
    GPU_RS_SEPARATEALPHABLENDENABLE = 206,
};
enum : uint32_t {
    GPU_BLEND_ZERO = 1,
    GPU_BLEND_ONE = 2,
    GPU_BLEND_SRCCOLOR = 3,
    GPU_BLEND_INVSRCCOLOR = 4,
    GPU_BLEND_SRCALPHA = 5,
    GPU_BLEND_INVSRCALPHA = 6,
    GPU_BLEND_DESTALPHA = 7,
    GPU_BLEND_INVDESTALPHA = 8,
    GPU_BLEND_DESTCOLOR = 9,
    GPU_BLEND_INVDESTCOLOR = 10,
    GPU_BLEND_SRCALPHASAT = 11,
};
enum : uint32_t {
    GPU_BLENDOP_ADD = 1,
    GPU_BLENDOP_SUBTRACT = 2,
    GPU_BLENDOP_REVSUBTRACT = 3,
    GPU_BLENDOP_MIN = 4,
    GPU_BLENDOP_MAX = 5,
};
enum : uint32_t {
    GPU_CULL_NONE = 1,
    GPU_CULL_CW = 2,
    GPU_CULL_CCW = 3,
};

// ---- texture-stage states (stages 0 and 1) ----
enum : uint32_t {
    GPU_TSS_COLOROP = 1,
    GPU_TSS_COLORARG1 = 2,
    GPU_TSS_COLORARG2 = 3,
    GPU_TSS_ALPHAOP = 4,
    GPU_TSS_ALPHAARG1 = 5,
    GPU_TSS_ALPHAARG2 = 6,
};
// Stage operations.
enum : uint32_t {
    GPU_TOP_DISABLE = 1,
    GPU_TOP_SELECTARG1 = 2,
    GPU_TOP_SELECTARG2 = 3,
    GPU_TOP_MODULATE = 4,
    GPU_TOP_MODULATE2X = 5,
    GPU_TOP_MODULATE4X = 6,
    GPU_TOP_ADD = 7,
    GPU_TOP_ADDSIGNED = 8,
    GPU_TOP_SUBTRACT = 10,
    GPU_TOP_BLENDDIFFUSEALPHA = 12,
    GPU_TOP_BLENDTEXTUREALPHA = 13,
    GPU_TOP_BLENDFACTORALPHA = 14,
    GPU_TOP_BLENDCURRENTALPHA = 16,
};
// Stage arguments, optionally or-ed with the two modifiers.
enum : uint32_t {
    GPU_TA_DIFFUSE = 0,
    GPU_TA_CURRENT = 1,
    GPU_TA_TEXTURE = 2,
    GPU_TA_TFACTOR = 3,
    GPU_TA_COMPLEMENT = 0x10,
    GPU_TA_ALPHAREPLICATE = 0x20,
};

// ---- sampler states (samplers 0 and 1) ----
enum : uint32_t {
    GPU_SAMP_ADDRESSU = 1,
    GPU_SAMP_ADDRESSV = 2,
    GPU_SAMP_ADDRESSW = 3,
    GPU_SAMP_BORDERCOLOR = 4,
    GPU_SAMP_MAGFILTER = 5,
    GPU_SAMP_MINFILTER = 6,
    GPU_SAMP_MIPFILTER = 7,
    GPU_SAMP_MIPMAPLODBIAS = 8,
    GPU_SAMP_MAXMIPLEVEL = 9,
    GPU_SAMP_MAXANISOTROPY = 10,
    GPU_SAMP_SRGBTEXTURE = 11,
    GPU_SAMP_ELEMENTINDEX = 12,
    GPU_SAMP_DMAPOFFSET = 13,
};
enum : uint32_t {
    GPU_TADDRESS_WRAP = 1,
    GPU_TADDRESS_MIRROR = 2,
    GPU_TADDRESS_CLAMP = 3,
    GPU_TADDRESS_BORDER = 4,
};
enum : uint32_t {
    GPU_TEXF_NONE = 0,
    GPU_TEXF_POINT = 1,
    GPU_TEXF_LINEAR = 2,
};

// ---- clear flags ----
enum : uint32_t {
    GPU_CLEAR_TARGET = 0x1,
    GPU_CLEAR_ZBUFFER = 0x2,
    GPU_CLEAR_STENCIL = 0x4,
};

// The vertex format of pre-transformed, coloured, textured vertices
// (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) and its layout.
enum : uint32_t { GPU_FVF_XYZRHW_DIFFUSE_TEX1 = 0x144 };

struct GpuVertex {
    float x, y, z, rhw;  // screen pixels, already shifted by -0.5; rhw 1
    uint32_t colour;     // ARGB
    float u, v;
};
static_assert(sizeof(GpuVertex) == 28);

// Opaque texture object (a texture and its level-0 surface in one).
struct GpuTexture;

struct GpuRect {
    int32_t left, top, right, bottom;
};

struct GpuViewport {
    uint32_t x, y, width, height;
    float min_z, max_z;
};

struct GpuPresentParams {
    uint32_t back_buffer_width;
    uint32_t back_buffer_height;
    bool windowed;
    bool vsync;             // present waits for the vertical blank
    uint32_t refresh_rate;  // full screen only; 0 in a window
};

struct GpuDisplayMode {
    uint32_t mode_width;
    uint32_t mode_height;
    uint32_t refresh_rate;
    uint32_t mode_format;  // always GPU_FMT_X8R8G8B8
};

struct GpuCaps {
    bool shaders_ok;                 // pixel shaders 2.0 and vertex shaders 3.0 or better
    uint32_t max_render_targets;     // simultaneous render targets
    bool quad_buffer_stereo;         // never offered here
    uint32_t max_texture_size;
};

// A picture loaded into a texture; texture null and sizes 0 when it failed.
struct GpuImage {
    GpuTexture* texture;
    uint32_t width;
    uint32_t height;
};

// ---- executors ----

// Starts the recording executor (replacing any running one). Always true.
bool gpu_start_recording();
// Starts the gl executor on its render thread. On the game window (created by
// platform/window with window_create) when on_window, else on a hidden window of
// its own. False when no GL 3.3 context could be made.
bool gpu_start_gl(bool on_window);
// Stops the executor, frees every texture and puts the module back to its
// start-up state. Safe to call at any time, also twice.
void gpu_shutdown();
bool gpu_running();
// Tests: the gl executor on an X window takes SDL's context, on SDL's own
// display connection, as it does where a context of its own cannot be made (no
// GLX on the server, a second connection refused). Read by gpu_start_gl.
void gpu_gl_use_sdl_context(bool use);

// ---- device ----

GpuCaps gpu_caps();
// Display modes of display 0 in Direct3D's enumeration order (ascending size,
// then ascending refresh rate). Returns the count; fills at most max entries
// of out (out may be null to count only).
uint32_t gpu_display_modes(GpuDisplayMode* out, uint32_t max);

// Creates the device with its back buffer. The window's own mode (full screen,
// size) is set through platform/window; the device only sizes its back buffer.
int32_t gpu_create_device(const GpuPresentParams& params);
// Resets the device with new parameters. Refused (GPU_ERR_INVALIDCALL) while
// default-pool textures exist; GPU_ERR_DEVICELOST while the device is lost.
int32_t gpu_reset_device(const GpuPresentParams& params);
void gpu_release_device();
bool gpu_device_exists();
// GPU_OK, GPU_ERR_DEVICELOST (lost, cannot reset yet) or GPU_ERR_DEVICENOTRESET.
int32_t gpu_test_cooperative_level();
GpuPresentParams gpu_present_params();

// ---- textures ----

// A texture of one level; null when the size or format is unusable. Render
// targets must use the default pool and the format without alpha
// (GPU_FMT_X8R8G8B8): destination alpha reads 1.
GpuTexture* gpu_create_texture(uint32_t width, uint32_t height, uint32_t usage, uint32_t format, uint32_t pool);
// Loads a PNG held in memory into a new texture at the picture's own size.
// A broken or truncated picture gives an empty GpuImage.
GpuImage gpu_load_png(const void* data, size_t size, uint32_t pool, const char* name = nullptr);
// Decodes a PNG into ARGB words (top row first) with the values it stores: no
// gamma step, 16-bit samples cut to their high byte. False on any error, with
// one line on stderr naming the picture (name, when given: its file).
bool gpu_decode_png(const void* data, size_t size, std::vector<uint32_t>& pixels, uint32_t& width,
                    uint32_t& height, bool& has_alpha, const char* name = nullptr);
// Every call below that names a texture (and the effect's) refuses one already
// released, or never made by the running device, before reading it: the call
// does nothing (GPU_ERR_INVALIDCALL, or 0) and says so on stderr, naming itself
// and the pointer. A second release is refused likewise. In the checked builds
// (the sanitizers', the heap-checked one) a refusal then ends the process
// (SIGABRT), as the write after free it stands for would under AddressSanitizer:
// otherwise a run there would pass with it unseen. A player's build goes on.
void gpu_release_texture(GpuTexture* texture);
// Calls refused so since the executor started.
uint32_t gpu_refused_texture_calls();
// Whether a refusal ends the process in this build.
bool gpu_refusal_aborts();
// For a test that refuses on purpose: while it is set, a refusal is said and
// counted in every build, and ends none. Any thread.
void gpu_expect_refusals(bool expected);
uint32_t gpu_texture_width(const GpuTexture* texture);
uint32_t gpu_texture_height(const GpuTexture* texture);
uint32_t gpu_texture_format(const GpuTexture* texture);
bool gpu_texture_is_render_target(const GpuTexture* texture);
// Writes ARGB words into a rectangle of level 0 (clipped to the texture);
// pitch_words is the distance between rows of pixels.
int32_t gpu_update_texture(GpuTexture* texture, const GpuRect& rect, const uint32_t* pixels, uint32_t pitch_words);
// Reads level 0 of a render target, or the back buffer when texture is null,
// into out (width x height ARGB words, top row first). Waits for execution.
int32_t gpu_read_pixels(GpuTexture* texture, uint32_t* out, size_t out_words);

// ---- drawing ----

// A render-target texture, or the back buffer when null. Resets the viewport to
// the whole target, as Direct3D does.
int32_t gpu_set_render_target(GpuTexture* texture);
// Clears the viewport of the current target.
int32_t gpu_clear(uint32_t flags, uint32_t argb);
int32_t gpu_begin_scene();
int32_t gpu_end_scene();
int32_t gpu_set_texture(uint32_t stage, GpuTexture* texture);
// A state or value the gl executor does not reproduce (depth, alpha test, fog,
// anisotropic filtering, ...) is still set, and said once on stderr.
int32_t gpu_set_render_state(uint32_t state, uint32_t value);
int32_t gpu_set_texture_stage_state(uint32_t stage, uint32_t type, uint32_t value);
int32_t gpu_set_sampler_state(uint32_t sampler, uint32_t type, uint32_t value);
// What the device holds: the value last set, else a fresh (or reset) device's
// (Direct3D's default for the states named above, 0 for the others).
// GPU_ERR_INVALIDCALL without a device, for stage 2 and above, or for a state
// number Direct3D 9 does not have.
int32_t gpu_get_render_state(uint32_t state, uint32_t* value);
int32_t gpu_get_texture_stage_state(uint32_t stage, uint32_t type, uint32_t* value);
int32_t gpu_get_texture(uint32_t stage, GpuTexture** texture);
// Only clips: pre-transformed vertices are not moved by it. Refused when it
// does not fit inside the current target.
int32_t gpu_set_viewport(const GpuViewport& viewport);
int32_t gpu_set_fvf(uint32_t fvf);
// Draws from user memory; vertices are GpuVertex (stride 28).
int32_t gpu_draw_primitive_up(uint32_t type, uint32_t prim_count, const void* vertices, uint32_t stride);
// Indexed from user memory with 32-bit indices; vertex_count vertices are copied.
int32_t gpu_draw_indexed_primitive_up(uint32_t type, uint32_t vertex_count, uint32_t prim_count,
                                      const uint32_t* indices, const void* vertices, uint32_t stride);
// Copies a rectangle of a default-pool texture (render target or not) or of the
// back buffer (src null) into a render target or, when dst is null, the back
// buffer; null rectangles mean the whole surface.
int32_t gpu_stretch_rect(GpuTexture* src, const GpuRect* src_rect, GpuTexture* dst, const GpuRect* dst_rect,
                         uint32_t filter);
// Shows the back buffer; waits until the frame has been executed.
int32_t gpu_present();

// ---- recording executor ----

enum class GpuOp : uint8_t {
    create_device,
    reset_device,
    release_device,
    create_texture,
    update_texture,
    release_texture,
    read_pixels,
    set_render_target,
    clear,
    begin_scene,
    end_scene,
    set_texture,
    set_render_state,
    set_texture_stage_state,
    set_sampler_state,
    set_viewport,
    set_fvf,
    draw_primitive,
    draw_indexed_primitive,
    stretch_rect,
    present,
    effect_draw,
};

// One executed command as the recording executor keeps it. Which fields mean
// something depends on op:
//   create_device/reset_device: params
//   create_texture/release_texture: texture (+ width, height, usage, format, pool in a, b, c, d, e)
//   update_texture: texture, rect, data (rows of ARGB words, tightly packed)
//   read_pixels, set_render_target: texture (null = back buffer)
//   clear: a = flags, b = colour
//   set_texture: a = stage, texture
//   set_render_state: a = state, b = value
//   set_texture_stage_state, set_sampler_state: a = stage, b = type, c = value
//   set_viewport: viewport;  set_fvf: a = fvf
//   draw_primitive: a = type, b = primitive count, c = vertex count, vertices
//   draw_indexed_primitive: as draw_primitive plus indices
//   stretch_rect: texture = source, texture2 = destination, rect = source,
//                 rect2 = destination (whole surfaces when has_rect/has_rect2 false), a = filter
//   effect_draw: see platform/gpu_effect.h
struct GpuRecordedCommand {
    GpuOp op;
    GpuTexture* texture;
    GpuTexture* texture2;
    uint32_t a, b, c, d, e;
    GpuRect rect;
    GpuRect rect2;
    bool has_rect;
    bool has_rect2;
    GpuViewport viewport;
    GpuPresentParams params;
    std::vector<GpuVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> data;
};

// Commands of the last few presented frames and of the frame under way, oldest first.
std::vector<GpuRecordedCommand> gpu_recorded_commands();
void gpu_recording_clear();
// While set, present and reset report a lost device and the cooperative level
// says lost; once cleared it says not-reset until the device is reset.
void gpu_recording_set_lost(bool lost);
// ---- the tap: what the frames drew, on any executor ----
// While on, the stream keeps the drawing commands of the newest presented
// frame (targets, textures, states, draws, copies, uploads) as the recording
// executor keeps them, and the pixels of every picture uploaded since (so that
// a test or tool can tell what each quad shows). Off at start-up and after
// gpu_shutdown.
void gpu_tap_start();
// The kept commands of the newest presented frame, oldest first, into out;
// none while the tap is off or before a present.
void gpu_tap_last_frame(std::vector<GpuRecordedCommand>& out);
// What the stream knows of a live texture.
struct GpuTappedTexture {
    uint32_t width = 0, height = 0;
    bool render_target = false;
    std::string name;  // the picture's file name when it was loaded from one, else empty
};
// A texture's record and, when texels is given, the texels of rect clipped to
// it (ARGB words, top row first; none for a render target, or for a picture
// uploaded before the tap was on under the gl executor). False for a texture
// already released.
bool gpu_tap_texture(const GpuTexture* texture, GpuTappedTexture& out, const GpuRect* rect = nullptr,
                     std::vector<uint32_t>* texels = nullptr);
