// The immediate-mode renderer: primitives emitted vertex by vertex, the numbered
// blend and texture-stage presets with their caches, sampler and default states,
// the per-primitive clip viewport and the clip rectangle. The device and the
// frame composition live in device.h and compose.h, included for the callers.
// Game thread only.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/gpu.h"

// The device and its state (device_state), the targets and the composition.
#include "render/compose.h"
#include "render/device.h"

// ---- vertices and primitives ----

// A pre-transformed vertex: screen pixels already shifted by -0.5, z 0, rhw 1,
// ARGB colour, one texture coordinate pair. Same layout as the device's vertex.
struct GxVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GxVertex) == sizeof(GpuVertex));

// Primitive kinds for gx_begin; any other code draws as quads.
enum : int32_t {
    GX_QUADS = 0x80,           // four vertices each: top left, top right, bottom right, bottom left
    GX_TRIANGLES = 0x90,
    GX_TRIANGLE_STRIP = 0x98,  // accepted, never drawn
    GX_TRIANGLE_FAN = 0xA0,
    GX_LINES = 0xA8,           // accepted, never drawn
    GX_LINE_STRIP = 0xB0,
    GX_POINTS = 0xB8,          // accepted, never drawn
};

constexpr uint32_t GX_VERTEX_SLOTS = 200000;
constexpr uint32_t GX_MAX_QUADS = 20000;
constexpr uint32_t GX_INDEX_SLOTS = GX_MAX_QUADS * 6;

// The replaceable entry points; the mono and the two-eye set are swapped as a whole.
struct GxVertexEmitters {
    void (*count)(uint32_t n);
    void (*position)(float x, float y, float z);
    void (*colour)(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
    void (*texcoord)(float u, float v);
    void (*compose)();
};

extern GxVertexEmitters gx_emitters;             // the set in use
extern const GxVertexEmitters gx_mono_emitters;  // gx_count_mono ... gx_compose_mono
// gx_count_stereo ... gx_compose_stereo (stereo.h), installed instead of the
// mono set while two-eye output is active.
extern const GxVertexEmitters gx_two_eye_emitters;

// Batch state; valid between gx_begin and gx_end.
extern GxVertex gx_vertex_buffer[GX_VERTEX_SLOTS];
extern uint32_t gx_index_buffer[GX_INDEX_SLOTS];
extern int32_t gx_prim_kind;
extern uint32_t gx_vertex_count;     // the announced n
extern uint32_t gx_vertex_capacity;  // slots the emitters may fill (n in mono, 2n in two-eye output)
extern uint32_t gx_vertex_cursor;    // vertices emitted
extern uint32_t gx_emitted;          // vertices that count for drawing
extern uint16_t gx_group_size;       // 4 for quads, n for the other kinds
extern GxVertex* gx_current_vertex;  // written by the colour and texcoord emitters; null: none
extern GxVertex* gx_current_vertex2; // its second copy in two-eye output

// Set by the first successful scene begin and never cleared: before it no
// primitive is drawn.
extern uint8_t gx_in_scene;
// 1 after texture-stage preset 3 took the texture off stage 0 (bit 1 belongs to
// the two-eye output); the next textured preset binds it again.
extern uint8_t gx_untextured;
// The stage-0 texture preset 3 took off, bound again by the next textured preset.
// gx_bound_texture itself is forgotten by preset 3 so that the next sprite bind
// really binds.
extern GpuTexture* gx_untextured_texture;
extern uint8_t gx_clip_active;  // a clip viewport is set for the next primitive

// Two-eye per-primitive depth controls and group bookkeeping; gx_end clears the controls.
extern uint8_t gx_part_batch;
extern int16_t gx_part_counter;
extern uint8_t gx_fixed_depth_on;
extern int16_t gx_fixed_depth;
extern uint8_t gx_group_kept;
extern float gx_group_min_y;
extern float gx_group_max_y;

// Restored after every primitive; the screen layout sets it (640 x 480, or 640 x 1080
// in two-eye output).
extern GpuViewport gx_full_viewport;
extern GpuViewport gx_clip_viewport;  // the last one gx_set_viewport set

// Preset caches: the numbers last selected. Code that sets states behind them
// sets a cache to a number that makes the next selection apply (0, or 10 for blends).
// The boot loading screen selects presets on the service thread while the game
// thread's resident-data load forgets them (the system textures).
extern std::atomic<int32_t> gx_blend_preset;
extern std::atomic<int32_t> gx_stage_preset;
// What blend preset 13 applies (start-up 1, 0, 2); the room tile layers change it.
extern int32_t gx_custom_blend_mode;
extern int32_t gx_custom_blend_src;
extern int32_t gx_custom_blend_dst;

struct GxRectF {
    float x, y, width, height;
};
struct GxRect16 {
    int16_t x, y, width, height;
};
extern GxRectF gx_view_rect;     // the drawable screen area
extern GxRect16 gx_clip_rect;    // read by the text drawer
extern uint8_t gx_clip_enabled;

// Two-eye output: on while both stereo_requested and gx_stereo_active are set.
extern uint8_t stereo_requested;   // the "Stereo" setting is non-zero
extern uint8_t gx_stereo_active;   // the device is in a mode that can show two eyes
extern float gx_depth_scale;       // the configured separation
extern float gx_parallax_scale;    // the separation in use: gx_depth_scale or 0 (flat)
extern float gx_screen_depth;      // the depth drawn without parallax

// Start-up state of the storage above, for tests.
void gx_reset();

// Starts a primitive of n vertices. An n larger than the arrays hold is cut to them.
void gx_begin(int32_t kind, uint32_t n);
// Draws the primitive (once a scene has begun) and resets the batch state.
void gx_end();

// Callers always go through the entries, never the implementations.
// Position opens a vertex (opaque white, texture coordinates 0, 0).
inline void gx_vertex_pos(float x, float y, float z) { gx_emitters.position(x, y, z); }
inline void gx_vertex_colour(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    gx_emitters.colour(alpha, red, green, blue);
}
inline void gx_vertex_uv(float u, float v) { gx_emitters.texcoord(u, v); }

// The mono set.
void gx_count_mono(uint32_t n);
void gx_position_mono(float x, float y, float z);
void gx_colour_mono(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
void gx_texcoord_mono(float u, float v);

// A quad's four corners in emission order: positions, ARGB colours and texture
// coordinates.
struct GxQuad {
    float x[4], y[4];
    uint32_t colour[4];
    float u[4], v[4];
};
// How a quad goes into the open batch.
using GxQuadOut = void (*)(const GxQuad& quad, float z);

// The mono entries' steps for a quad's four vertices, taken at once: only while
// the mono set is the set in place (gx_mono_entries). A vertex past the batch's
// slots is dropped, and with it the vertex to colour.
// A vertex as the mono entries write it: the position less half a pixel, on
// the screen plane.
inline GxVertex gx_mono_vertex(float x, float y, uint32_t colour, float u, float v)
{
    return GxVertex{x - 0.5f, y - 0.5f, 0.0f, 1.0f, colour, u, v};
}
inline void gx_vertex_quad_mono(const GxQuad& quad, float)
{
    GxVertex* v = &gx_vertex_buffer[gx_vertex_cursor];
    uint32_t n = 4;
    if (gx_vertex_cursor + 4 > gx_vertex_capacity)
        n = gx_vertex_capacity > gx_vertex_cursor ? gx_vertex_capacity - gx_vertex_cursor : 0;
    if (n == 4) {
        for (int i = 0; i < 4; i++)
            v[i] = gx_mono_vertex(quad.x[i], quad.y[i], quad.colour[i], quad.u[i], quad.v[i]);
    } else {
        for (uint32_t i = 0; i < n; i++)
            v[i] = gx_mono_vertex(quad.x[i], quad.y[i], quad.colour[i], quad.u[i], quad.v[i]);
    }
    gx_vertex_cursor += n;
    gx_emitted += n;
    gx_current_vertex = n == 4 ? &v[3] : nullptr;
}
// Quads written straight into the open batch's slots under the mono entries,
// for a loop that knows how many it writes: one check of the room for them all,
// and the batch's cursor written back once at the end (a quad's colour store
// may alias it, so a write-back per quad is also a reload per quad).
struct GxMonoQuads {
    GxVertex* at;  // null when the quads do not all fit

    explicit GxMonoQuads(uint32_t quads)
        : at(gx_vertex_cursor + 4 * uint64_t(quads) <= gx_vertex_capacity ? &gx_vertex_buffer[gx_vertex_cursor]
                                                                            : nullptr)
    {
    }
    // The upright quad from (left, top) to (right, bottom): what gx_vertex_quad_mono
    // writes for the quad {left, right, right, left} x {top, top, bottom, bottom}.
    void rect(float left, float top, float right, float bottom, const uint32_t (&colour)[4], const float (&u)[4],
              const float (&v)[4])
    {
        at[0] = gx_mono_vertex(left, top, colour[0], u[0], v[0]);
        at[1] = gx_mono_vertex(right, top, colour[1], u[1], v[1]);
        at[2] = gx_mono_vertex(right, bottom, colour[2], u[2], v[2]);
        at[3] = gx_mono_vertex(left, bottom, colour[3], u[3], v[3]);
        at += 4;
    }
    // The quads written so far become the batch's, as quad by quad they would.
    void commit()
    {
        const uint32_t n = uint32_t(at - &gx_vertex_buffer[gx_vertex_cursor]);
        gx_vertex_cursor += n;
        gx_emitted += n;
        if (n != 0)
            gx_current_vertex = at - 1;
    }
};
// One upright quad so; the batch's last slots drop vertices as gx_vertex_quad_mono does.
inline void gx_vertex_rect_mono(float left, float top, float right, float bottom, const uint32_t (&colour)[4],
                                const float (&u)[4], const float (&v)[4])
{
    GxMonoQuads out(1);
    if (out.at) {
        out.rect(left, top, right, bottom, colour, u, v);
        out.commit();
        return;
    }
    const GxQuad quad = {{left, right, right, left},
                         {top, top, bottom, bottom},
                         {colour[0], colour[1], colour[2], colour[3]},
                         {u[0], u[1], u[2], u[3]},
                         {v[0], v[1], v[2], v[3]}};
    gx_vertex_quad_mono(quad, 0.0f);
}

inline bool gx_mono_entries()
{
    return gx_emitters.position == gx_position_mono && gx_emitters.colour == gx_colour_mono &&
           gx_emitters.texcoord == gx_texcoord_mono;
}

// The quad's four vertices, as four rounds of the three entries above; with the
// mono set in place, at once. Drawing is mostly quads, thousands a frame: a loop
// of them can check gx_mono_entries once and hand them to gx_vertex_quad_mono.
void gx_vertex_quad_by_entries(const GxQuad& quad, float z);
inline void gx_vertex_quad(const GxQuad& quad, float z)
{
    if (gx_mono_entries())
        gx_vertex_quad_mono(quad, z);
    else
        gx_vertex_quad_by_entries(quad, z);
}

// Whether two-eye output is active, and the emitter set that goes with it.
bool gx_two_eye_output();
void gx_install_emitters();

// While it lives, two-eye output draws on the screen plane (no separation);
// the separation in use comes back when it ends.
struct GxFlatInTwoEyes {
    const bool two_eye = gx_two_eye_output();
    const float kept = gx_parallax_scale;
    GxFlatInTwoEyes()
    {
        if (two_eye)
            gx_parallax_scale = 0.0f;
    }
    ~GxFlatInTwoEyes()
    {
        if (two_eye)
            gx_parallax_scale = kept;
    }
    GxFlatInTwoEyes(const GxFlatInTwoEyes&) = delete;
    GxFlatInTwoEyes& operator=(const GxFlatInTwoEyes&) = delete;
};

void gx_set_blend_preset(int32_t n);
void gx_set_texture_stage_preset(int32_t n);
// A custom blend from blend-factor codes 0..8; the mode does not change the factors.
void gx_set_blend_factors(int32_t mode, int32_t src_code, int32_t dst_code);
// The code when it is 0..7, else the default.
int32_t gx_blend_factor_or_default(int32_t code, int32_t fallback);
// rgba: a 32-bit value whose bytes in memory are red, green, blue, alpha.
void gx_set_texture_factor(uint32_t rgba);
void gx_set_sampler_states(bool linear);
// The render states of a fresh device, then the screen layout.
void gx_set_default_states();
// Start of every frame's drawing.
void gx_reset_transform();
// A clip viewport for the next primitive only; negative x or y are cut off.
void gx_set_viewport(int16_t x, int16_t y, int16_t width, int16_t height);
void gx_set_clip_rect(float x, float y, float width, float height);
void gx_reset_clip_rect();
void gx_reset_view_state();
// A rounded translucent grey panel (scale x width by scale x height) centred on
// the screen centre plus the offsets.
void gx_draw_rounded_panel(float scale, float width, float height, uint8_t alpha, float offset_x, float offset_y);

