/*
 * Collects vertices emitted one at a time into a shared buffer and turns each batch into device
 * draws, and keeps the blend, texture-stage and clip choices those draws depend on. gx_begin fixes
 * how many slots a batch may fill, a position call claims a slot, colour and texture calls write
 * to the slot claimed last, and gx_end chooses the draw from the primitive kind and clears the
 * batch. All of this lives in globals, so one primitive can be open at a time. The emitters sit in
 * a replaceable table, and gx_end reads from that table whether the buffer holds one or two copies
 * of the vertices. Presets are remembered by number and skipped when selected twice in a row.
 */
#include "render/gx.h"

#include <algorithm>

#include "core/maths.h"
#include "render/compose.h"
#include "render/stereo.h"
#include "render/texture.h"

// Starts as the mono set, so vertices can be emitted before gx_install_emitters has run. The set
// must not change between gx_begin and gx_end, because gx_end works out the buffer layout from it.
GxVertexEmitters gx_emitters = {gx_count_mono, gx_position_mono, gx_colour_mono, gx_texcoord_mono, gx_compose_mono};
const GxVertexEmitters gx_mono_emitters = {gx_count_mono, gx_position_mono, gx_colour_mono, gx_texcoord_mono,
                                           gx_compose_mono};

GxVertex gx_vertex_buffer[GX_VERTEX_SLOTS];
// Six indices per quad, so 20000 quads need 120000 entries. gx_draw_quad_list rewrites it from the
// start for each list it draws.
uint32_t gx_index_buffer[GX_INDEX_SLOTS];
int32_t gx_prim_kind = 0;
uint32_t gx_vertex_count = 0;
uint32_t gx_vertex_capacity = 0;
uint32_t gx_vertex_cursor = 0;
uint32_t gx_emitted = 0;
uint16_t gx_group_size = 0;
GxVertex* gx_current_vertex = nullptr;
GxVertex* gx_current_vertex2 = nullptr;

uint8_t gx_in_scene = 0;
uint8_t gx_untextured = 0;
GpuTexture* gx_untextured_texture = nullptr;
uint8_t gx_clip_active = 0;

uint8_t gx_part_batch = 0;
int16_t gx_part_counter = 0;
uint8_t gx_fixed_depth_on = 0;
int16_t gx_fixed_depth = 0;
uint8_t gx_group_kept = 0;
float gx_group_min_y = 0.0f;
float gx_group_max_y = 0.0f;

static constexpr GpuViewport GX_SCREEN_VIEWPORT = {0, 0, 640, 480, 0.0f, 1.0f};
GpuViewport gx_full_viewport = GX_SCREEN_VIEWPORT;
GpuViewport gx_clip_viewport = {};

std::atomic<int32_t> gx_blend_preset{0};
std::atomic<int32_t> gx_stage_preset{0};
// With these start-up values preset 13 gives source ZERO and destination SRCCOLOR with stage 1
// off, the same blend as preset 6.
int32_t gx_custom_blend_mode = 1;
int32_t gx_custom_blend_src = 0;
int32_t gx_custom_blend_dst = 2;

GxRectF gx_view_rect = {0.0f, 0.0f, 640.0f, 480.0f};
GxRect16 gx_clip_rect = {0, 0, 640, 480};
uint8_t gx_clip_enabled = 0;

uint8_t stereo_requested = 0;
uint8_t gx_stereo_active = 0;
float gx_depth_scale = 0.0f;
float gx_parallax_scale = 0.0f;
float gx_screen_depth = 0.0f;

// Resets the globals and sends nothing to the device; the buffer contents stay. With both preset
// caches at 0, the next selection of a non-zero preset is applied again.
void gx_reset()
{
    gx_emitters = gx_mono_emitters;
    gx_prim_kind = 0;
    gx_vertex_count = 0;
    gx_vertex_capacity = 0;
    gx_vertex_cursor = 0;
    gx_emitted = 0;
    gx_group_size = 0;
    gx_current_vertex = nullptr;
    gx_current_vertex2 = nullptr;
    gx_in_scene = 0;
    gx_untextured = 0;
    gx_untextured_texture = nullptr;
    gx_bound_texture = nullptr;
    gx_clip_active = 0;
    gx_part_batch = 0;
    gx_part_counter = 0;
    gx_fixed_depth_on = 0;
    gx_fixed_depth = 0;
    gx_group_kept = 0;
    gx_group_min_y = 0.0f;
    gx_group_max_y = 0.0f;
    gx_full_viewport = GX_SCREEN_VIEWPORT;
    gx_clip_viewport = GpuViewport{};
    gx_blend_preset = 0;
    gx_stage_preset = 0;
    gx_custom_blend_mode = 1;
    gx_custom_blend_src = 0;
    gx_custom_blend_dst = 2;
    gx_view_rect = GxRectF{0.0f, 0.0f, 640.0f, 480.0f};
    gx_clip_rect = GxRect16{0, 0, 640, 480};
    gx_clip_enabled = 0;
    stereo_requested = 0;
    gx_stereo_active = 0;
    gx_depth_scale = 0.0f;
    gx_parallax_scale = 0.0f;
    gx_screen_depth = 0.0f;
}

// ---------------------------------------------------------------- emitters

bool gx_two_eye_output()
{
    return stereo_requested != 0 && gx_stereo_active != 0;
}

// Has to run again after either two-eye flag changes. The table is copied whole so that the colour
// and texture entries agree with the position entry about how many copies a vertex has.
void gx_install_emitters()
{
    gx_emitters = gx_two_eye_output() ? gx_two_eye_emitters : gx_mono_emitters;
}

// Mono needs one slot per announced vertex. Count and capacity are still separate numbers because
// gx_begin divides one by the other to learn the slots per vertex.
void gx_count_mono(uint32_t n)
{
    gx_vertex_count = n;
    gx_vertex_capacity = n;
}

// The depth is ignored here. A position of (10, 20) is stored as (9.5, 19.5), opaque white with
// texture coordinates 0, so a caller may leave out the colour or texture call.
void gx_position_mono(float x, float y, float)
{
    // Clearing the pointer keeps the dropped vertex's colour and texture calls from overwriting
    // the last vertex that did get a slot.
    if (gx_vertex_cursor >= gx_vertex_capacity) {
        gx_current_vertex = nullptr;
        return;
    }
    gx_emitted++;
    GxVertex* v = &gx_vertex_buffer[gx_vertex_cursor++];
    gx_current_vertex = v;
    *v = GxVertex{x - 0.5f, y - 0.5f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

// A vertex that got no slot has nothing to colour or texture.
void gx_colour_mono(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    if (gx_current_vertex == nullptr) return;
    // Packs to ARGB: alpha 255 with red, green and blue 50 gives 0xFF323232.
    gx_current_vertex->colour = uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

void gx_texcoord_mono(float u, float v)
{
    if (gx_current_vertex == nullptr) return;
    gx_current_vertex->u = u;
    gx_current_vertex->v = v;
}

// The route for any emitter set, including one that stores two copies. Position has to come first
// for each corner, since it opens the vertex and resets its colour and texture coordinates.
void gx_vertex_quad_by_entries(const GxQuad& q, float z)
{
    for (int i = 0; i < 4; i++) {
        const uint32_t c = q.colour[i];
        gx_vertex_pos(q.x[i], q.y[i], z);
        gx_vertex_colour(uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
        gx_vertex_uv(q.u[i], q.v[i]);
    }
}

// ---------------------------------------------------------------- primitives

static bool gx_is_quad_kind(int32_t kind)
{
    switch (kind) {
    case GX_TRIANGLES:
    case GX_TRIANGLE_STRIP:
    case GX_TRIANGLE_FAN:
    case GX_LINES:
    case GX_LINE_STRIP:
    case GX_POINTS:
        return false;
    default:
        return true;
    }
}

// The emitter set decides the capacity first, and only then is it cut to what the arrays hold.
// Calling this with a batch still open discards that batch undrawn.
void gx_begin(int32_t kind, uint32_t n)
{
    gx_prim_kind = kind;
    gx_vertex_cursor = 0;
    gx_emitted = 0;
    gx_emitters.count(n);
    // The arrays are fixed: a quad batch is bounded by the index array, every
    // other kind by the vertex array. The surplus of a larger announcement is
    // dropped, keeping the emitters' ratio of slots per announced vertex.
    const bool quads = gx_is_quad_kind(kind);
    // The quad limit is 80000 vertices, which is 20000 quads and exactly fills the index array;
    // the other kinds use no indices and may take all 200000 slots.
    const uint32_t limit = quads ? GX_MAX_QUADS * 4 : GX_VERTEX_SLOTS;
    if (gx_vertex_capacity > limit) {
        // With two slots per vertex, 50000 announced quad vertices ask for 100000 slots;
        // per_vertex is 2, so the count becomes 40000 and the capacity 80000. Dividing first keeps
        // the second copies inside the buffer. The test for 0 avoids a division by zero.
        const uint32_t per_vertex = gx_vertex_count != 0 ? std::max(gx_vertex_capacity / gx_vertex_count, 1u) : 1u;
        gx_vertex_count = limit / per_vertex;
        gx_vertex_capacity = gx_vertex_count * per_vertex;
    }
    gx_group_kept = 0;
    gx_group_size = quads ? uint16_t(4) : uint16_t(gx_vertex_count);
    gx_group_min_y = 0.0f;
    gx_group_max_y = 0.0f;
}

// The primitive was emitted with both copies of every vertex (two-eye output).
// Texture targets and the composition draw with the mono set even then.
static bool gx_batch_two_eye()
{
    // Tells the sets apart by the address of their count entry, so it reflects what is installed
    // at gx_end and not the stereo flags.
    return gx_emitters.count == gx_two_eye_emitters.count;
}

// Non-quad kinds always draw inside the eyes' viewports, which in mono is the
// whole screen, so a clip viewport only affects quads. With two eyes the second
// copies follow the first n vertices and draw in the second eye's viewport.
static void gx_draw_list(uint32_t type, int64_t prims, bool two_eye)
{
    gpu_set_viewport(gx_eye_viewport_first);
    // The count is signed because short primitives go to zero or below: a fan of one vertex gives
    // -1 triangles, a line strip of none gives -1 lines.
    if (prims < 1) return;
    // The number of primitives comes from the announced count, not from the vertices emitted, so a
    // caller has to emit every vertex it announced.
    gpu_draw_primitive_up(type, uint32_t(prims), gx_vertex_buffer, sizeof(GxVertex));
    if (!two_eye) return;
    gpu_set_viewport(gx_eye_viewport_second);
    // For a fan of 42 vertices the first eye uses slots 0 to 41 and the second starts at slot 42.
    gpu_draw_primitive_up(type, uint32_t(prims), &gx_vertex_buffer[gx_vertex_count], sizeof(GxVertex));
}

// One indexed triangle list of prims triangles, two per quad, over quads whose
// first vertices are first, first + stride, ...
static void gx_draw_quad_list(uint32_t prims, uint32_t first, uint32_t stride)
{
    if (prims == 0) return;
    // Rounds up so that an odd triangle count still gets its indices: 3 triangles fill the entries
    // of 2 quads and the draw uses the first 9.
    const uint32_t quads = (prims + 1) / 2;
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t v = first + q * stride;
        uint32_t* i = &gx_index_buffer[q * 6];
        // The triangles are corners 0, 1, 3 and 1, 2, 3, sharing the diagonal from top right to
        // bottom left. That diagonal shows in quads whose corner colours differ.
        i[0] = v;
        i[1] = v + 1;
        i[2] = v + 3;
        i[3] = v + 1;
        i[4] = v + 2;
        i[5] = v + 3;
    }
    // One more than the highest index used: first 4, stride 8 and 3 quads give 4 + 16 + 4 = 24.
    const uint32_t vertices = first + (quads - 1) * stride + 4;
    gpu_draw_indexed_primitive_up(GPU_PT_TRIANGLELIST, vertices, prims, gx_index_buffer, gx_vertex_buffer,
                                  sizeof(GxVertex));
}

static void gx_draw_quads(bool two_eye)
{
    if (two_eye) gx_stereo_count_group();
    // A single mono quad goes out as a fan from its four slots without indices, split along the
    // other diagonal, top left to bottom right. With two copies the same quad has eight slots and
    // takes the indexed path.
    if (gx_vertex_capacity <= 4) {
        gpu_draw_primitive_up(GPU_PT_TRIANGLEFAN, 2, gx_vertex_buffer, sizeof(GxVertex));
        return;
    }
    if (gx_emitted < 1) return;
    // Half the emitted vertices is the triangle count: 12 vertices are 3 quads and 6 triangles.
    // With two eyes gx_emitted includes both copies.
    if (!two_eye || gx_clip_active == 0) {
        // Both copies of each kept quad lie side by side: all in one list, over
        // the whole target.
        gx_draw_quad_list(gx_emitted / 2, 0, 4);
        return;
    }
    // A clip viewport holds for one eye: the first copies inside it, then the
    // second copies inside it moved down to the second view.
    const uint32_t prims = gx_emitted / 4;
    // Each quad takes eight slots, four per eye. With 16 emitted vertices each eye gets 4
    // triangles: this call uses slots 0-3 and 8-11, the later one 4-7 and 12-15. The clip viewport
    // is already on the device from gx_set_viewport.
    gx_draw_quad_list(prims, 0, 8);
    GpuViewport second = gx_clip_viewport;
    second.y += uint32_t(GX_SECOND_VIEW_Y);
    // Keeps the moved viewport within the two-eye height. If it starts at or below that height it
    // becomes empty, where a plain unsigned subtraction would wrap to a huge value.
    const uint32_t end = std::min(second.y + second.height, GX_TWO_EYE_HEIGHT);
    second.height = end > second.y ? end - second.y : 0;
    gpu_set_viewport(second);
    gx_draw_quad_list(prims, 4, 8);
}

// Until a scene has begun this only does the clean-up, so batches emitted that early vanish
// without a draw.
void gx_end()
{
    gx_current_vertex = nullptr;
    gx_current_vertex2 = nullptr;
    if (gx_in_scene != 0) {
        const int64_t n = gx_vertex_count;
        const bool two_eye = gx_batch_two_eye();
        switch (gx_prim_kind) {
        case GX_TRIANGLES:
            gx_draw_list(GPU_PT_TRIANGLELIST, n / 3, two_eye);
            break;
        case GX_TRIANGLE_FAN:
            gx_draw_list(GPU_PT_TRIANGLEFAN, n - 2, two_eye);
            break;
        case GX_LINE_STRIP:
            gx_draw_list(GPU_PT_LINESTRIP, n - 1, two_eye);
            break;
        case GX_TRIANGLE_STRIP:
        case GX_LINES:
        case GX_POINTS:
            break;
        default:
            gx_draw_quads(two_eye);
            break;
        }
    }
    // The clip viewport and depth controls last for one primitive, so they are undone even when
    // nothing was drawn. gx_clip_rect and gx_clip_enabled are left as they are.
    gpu_set_viewport(gx_full_viewport);
    gx_clip_active = 0;
    gx_part_batch = 0;
    gx_part_counter = 0;
    gx_fixed_depth_on = 0;
    gx_fixed_depth = 0;
    gx_vertex_cursor = 0;
    gx_emitted = 0;
    gx_vertex_count = 0;
    // With no capacity left, a mono position emitted before the next gx_begin finds no slot and is
    // dropped.
    gx_vertex_capacity = 0;
}

// ---------------------------------------------------------------- presets

static void gx_stage1_off()
{
    gpu_set_texture_stage_state(1, GPU_TSS_COLOROP, GPU_TOP_DISABLE);
    gpu_set_texture_stage_state(1, GPU_TSS_ALPHAOP, GPU_TOP_DISABLE);
}

// Stage 1 fades the colour toward the texture factor by the current alpha.
static void gx_stage1_factor_blend()
{
    // The arguments come from gx_set_default_states: argument 1 is the current colour, argument 2
    // the texture factor. Alpha passes through unchanged.
    gpu_set_texture_stage_state(1, GPU_TSS_ALPHAOP, GPU_TOP_SELECTARG1);
    gpu_set_texture_stage_state(1, GPU_TSS_COLOROP, GPU_TOP_BLENDCURRENTALPHA);
}

static void gx_blend(uint32_t src, uint32_t dst)
{
    gpu_set_render_state(GPU_RS_SRCBLEND, src);
    gpu_set_render_state(GPU_RS_DESTBLEND, dst);
}

// The number is stored before the states are set, and selecting the same number again returns at
// once. States changed directly on the device are therefore not repaired by repeating a preset.
void gx_set_blend_preset(int32_t n)
{
    if (n == gx_blend_preset) return;
    gx_blend_preset = n;
    switch (n) {
    case 1:
        gx_blend(GPU_BLEND_ZERO, GPU_BLEND_ZERO);
        gx_stage1_off();
        break;
    // Ordinary translucency: at alpha 0.25 the result is a quarter of the source plus three
    // quarters of what is already there.
    case 2:
    case 3:
        gx_blend(GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA);
        gx_stage1_off();
        break;
    // Adds light scaled by alpha; the target can only get brighter.
    case 4:
    case 5:
    case 8:
        gx_blend(GPU_BLEND_SRCALPHA, GPU_BLEND_ONE);
        gx_stage1_off();
        break;
    // Multiplies the target by the source colour, so white leaves it unchanged and black blackens
    // it.
    case 6:
        gx_blend(GPU_BLEND_ZERO, GPU_BLEND_SRCCOLOR);
        gx_stage1_off();
        break;
    // Adds the source to the target weighted by one minus the source colour, so the sum approaches
    // white without exceeding it.
    case 7:
        gx_blend(GPU_BLEND_ONE, GPU_BLEND_INVSRCCOLOR);
        gx_stage1_off();
        break;
    case 9:
        gx_blend(GPU_BLEND_DESTCOLOR, GPU_BLEND_INVSRCALPHA);
        gx_stage1_factor_blend();
        break;
    // Weights the source by the alpha stored in the target, so the result depends on what earlier
    // draws left there.
    case 11:
        gx_blend(GPU_BLEND_INVDESTALPHA, GPU_BLEND_INVSRCALPHA);
        gx_stage1_off();
        break;
    case 12:
        gx_blend(GPU_BLEND_INVDESTCOLOR, GPU_BLEND_INVSRCCOLOR);
        gx_stage1_off();
        break;
    // The custom values are read at the moment of selection. Changing them while 13 is the cached
    // preset has no effect until the cache holds another number.
    case 13:
        gx_set_blend_factors(gx_custom_blend_mode, gx_custom_blend_src, gx_custom_blend_dst);
        break;
    default:
        // 10 marks a blend the caller set itself; 0 and the rest only move the cache.
        break;
    }
}

// Codes 2 and 8 give the same source factor, and unknown or negative codes give ZERO.
static uint32_t gx_source_factor(int32_t code)
{
    switch (code) {
    case 1: return GPU_BLEND_ONE;
    case 2: return GPU_BLEND_DESTCOLOR;
    case 3: return GPU_BLEND_INVDESTCOLOR;
    case 4: return GPU_BLEND_SRCALPHA;
    case 5: return GPU_BLEND_INVSRCALPHA;
    case 6: return GPU_BLEND_DESTALPHA;
    case 7: return GPU_BLEND_INVDESTALPHA;
    case 8: return GPU_BLEND_DESTCOLOR;
    default: return GPU_BLEND_ZERO;
    }
}

// Codes 5 and 8 give the same factor here; they differ in that gx_set_blend_factors also turns on
// the stage 1 fade for 8.
static uint32_t gx_destination_factor(int32_t code)
{
    switch (code) {
    case 1: return GPU_BLEND_ONE;
    case 2: return GPU_BLEND_SRCCOLOR;
    case 3: return GPU_BLEND_INVSRCCOLOR;
    case 4: return GPU_BLEND_SRCALPHA;
    case 5: return GPU_BLEND_INVSRCALPHA;
    case 6: return GPU_BLEND_DESTALPHA;
    case 7: return GPU_BLEND_INVDESTALPHA;
    case 8: return GPU_BLEND_INVSRCALPHA;
    default: return GPU_BLEND_ZERO;
    }
}

// Leaves gx_blend_preset alone. A direct caller has to move that cache itself, or selecting the
// preset it still names will be skipped and this blend stays on.
void gx_set_blend_factors(int32_t, int32_t src_code, int32_t dst_code)
{
    gx_blend(gx_source_factor(src_code), gx_destination_factor(dst_code));
    if (dst_code == 8) gx_stage1_factor_blend();
    else gx_stage1_off();
}

// Code 8 is refused although gx_set_blend_factors accepts it, so 8 and -1 both give the fallback,
// which is returned unchecked.
int32_t gx_blend_factor_or_default(int32_t code, int32_t fallback)
{
    return code >= 0 && code <= 7 ? code : fallback;
}

// What the textured presets do with a texture preset 3 took off.
static void gx_rebind_if_untextured()
{
    if (gx_untextured == 0) return;
    gpu_set_texture(0, gx_untextured_texture);
    gx_bound_texture = gx_untextured_texture;
}

void gx_set_texture_stage_preset(int32_t n)
{
    if (n == gx_stage_preset) return;
    gx_stage_preset = n;
    switch (n) {
    // A texture factor of 0 is also what the stage 1 fade of blend preset 9 then blends toward.
    // Any custom factor has to be set after this preset is applied.
    case 2:
    case 5:
        gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD);
        gx_rebind_if_untextured();
        gpu_set_render_state(GPU_RS_TEXTUREFACTOR, 0);
        break;
    // If this is applied again with nothing bound, for instance after the cache was forgotten, the
    // texture saved earlier is kept and not replaced by null.
    case 3:
        gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD);
        // With no texture the stage reads black, so the vertex colour shows plain.
        if (gx_untextured == 0 || gx_bound_texture != nullptr) gx_untextured_texture = gx_bound_texture;
        gpu_set_texture(0, nullptr);
        gx_untextured = 1;
        gx_bound_texture = nullptr;
        break;
    case 4:
        gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_SUBTRACT);
        gx_rebind_if_untextured();
        break;
    // After preset 4, for example, selecting 1 brings the texture back but goes on subtracting.
    default:
        // 1, 6 and every other number keep the operation.
        gx_rebind_if_untextured();
        break;
    }
}

// Bytes 11 22 33 44 in memory read as 0x44332211 on a little-endian machine and become 0x44112233.
void gx_set_texture_factor(uint32_t rgba)
{
    // Red, green, blue, alpha in memory become A R G B once red and blue swap places.
    const uint32_t argb = (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
    gpu_set_render_state(GPU_RS_TEXTUREFACTOR, argb);
}

// The flag affects shrinking only. Enlarged textures use point sampling either way, and mipmaps
// are off.
void gx_set_sampler_states(bool linear)
{
    gpu_set_sampler_state(0, GPU_SAMP_ADDRESSU, GPU_TADDRESS_WRAP);
    gpu_set_sampler_state(0, GPU_SAMP_ADDRESSV, GPU_TADDRESS_WRAP);
    gpu_set_sampler_state(0, GPU_SAMP_ADDRESSW, GPU_TADDRESS_WRAP);
    gpu_set_sampler_state(0, GPU_SAMP_MAGFILTER, GPU_TEXF_POINT);
    gpu_set_sampler_state(0, GPU_SAMP_MINFILTER, linear ? GPU_TEXF_LINEAR : GPU_TEXF_POINT);
    gpu_set_sampler_state(0, GPU_SAMP_MIPFILTER, GPU_TEXF_NONE);
    gpu_set_sampler_state(0, GPU_SAMP_BORDERCOLOR, 0);
    gpu_set_sampler_state(0, GPU_SAMP_MIPMAPLODBIAS, 0);  // the bits of 0.0f
    gpu_set_sampler_state(0, GPU_SAMP_MAXMIPLEVEL, 0);
    gpu_set_sampler_state(0, GPU_SAMP_MAXANISOTROPY, 1);
    gpu_set_sampler_state(0, GPU_SAMP_SRGBTEXTURE, 0);
    gpu_set_sampler_state(0, GPU_SAMP_ELEMENTINDEX, 0);
    gpu_set_sampler_state(0, GPU_SAMP_DMAPOFFSET, 0);
}

// Sets neither blend factors nor the stage 1 operations; those come from the blend presets. The
// preset caches are untouched, so on a device that has lost its states they must be forgotten
// before a preset is selected.
void gx_set_default_states()
{
    gx_install_emitters();
    gpu_set_render_state(GPU_RS_ALPHABLENDENABLE, 1);
    gpu_set_render_state(GPU_RS_SEPARATEALPHABLENDENABLE, 0);
    gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD);
    // Opacity is vertex alpha times texture alpha, while the colours are added.
    gpu_set_texture_stage_state(0, GPU_TSS_ALPHAOP, GPU_TOP_MODULATE);
    gpu_set_texture_stage_state(0, GPU_TSS_ALPHAARG1, GPU_TA_CURRENT);
    gpu_set_texture_stage_state(0, GPU_TSS_ALPHAARG2, GPU_TA_TEXTURE);
    gpu_set_render_state(GPU_RS_TEXTUREFACTOR, 0x787878FFu);
    gpu_set_texture_stage_state(1, GPU_TSS_COLORARG1, GPU_TA_CURRENT);
    gpu_set_texture_stage_state(1, GPU_TSS_COLORARG2, GPU_TA_TFACTOR);
    gpu_set_texture_stage_state(1, GPU_TSS_ALPHAARG1, GPU_TA_CURRENT);
    gpu_set_render_state(GPU_RS_LIGHTING, 0);
    gpu_set_render_state(GPU_RS_COLORVERTEX, 0);
    gpu_set_render_state(GPU_RS_CULLMODE, GPU_CULL_NONE);
    // Without a depth test, drawing order alone decides what covers what.
    gpu_set_render_state(GPU_RS_ZENABLE, 0);
    gpu_set_render_state(GPU_RS_ZWRITEENABLE, 0);
    gpu_set_render_state(GPU_RS_STENCILENABLE, 0);
    gx_update_screen_layout();
}

void gx_reset_transform()
{
    // Vertices come pre-transformed, so the device has no world transform to reset.
    gpu_set_fvf(GPU_FVF_XYZRHW_DIFFUSE_TEX1);
    gx_emitted = 0;
    // Forgetting the target and textures stops this frame from relying on bindings left by the
    // last one, and stops a textured preset from bringing back an old texture.
    gx_bound_target = nullptr;
    gx_bound_texture = nullptr;
    gx_untextured_texture = nullptr;
}

// ---------------------------------------------------------------- clipping

void gx_set_viewport(int16_t x, int16_t y, int16_t width, int16_t height)
{
    int32_t vx = x, vy = y, vw = width, vh = height;
    // Moves the left edge to 0 while the right edge stays put: x -10 with width 100 becomes x 0
    // with width 90. The top edge is treated the same way.
    if (vx < 0) {
        vw += vx;
        vx = 0;
    }
    if (vy < 0) {
        vh += vy;
        vy = 0;
    }
    // Tells gx_draw_quads that each eye needs its own pass inside this viewport.
    gx_clip_active = 1;
    gx_clip_viewport = GpuViewport{uint32_t(vx), uint32_t(vy), uint32_t(vw), uint32_t(vh), 0.0f, 1.0f};
    gpu_set_viewport(gx_clip_viewport);
}

// Drops the fraction toward zero: 99.9 gives 99 and -0.5 gives 0.
static int16_t gx_trunc16(float v)
{
    return int16_t(int32_t(v));
}

// The rectangle and the enabled flag persist, but the viewport set here ends with the next gx_end,
// so it must be set again for each further clipped primitive.
void gx_set_clip_rect(float x, float y, float width, float height)
{
    gx_clip_rect = GxRect16{gx_trunc16(x), gx_trunc16(y), gx_trunc16(width), gx_trunc16(height)};
    gx_clip_enabled = 1;
    gx_set_viewport(gx_clip_rect.x, gx_clip_rect.y, gx_clip_rect.width, gx_clip_rect.height);
}

// Goes through gx_set_viewport as well, so the next primitive still counts as clipped, now to the
// whole view rectangle.
void gx_reset_clip_rect()
{
    gx_clip_enabled = 0;
    gx_clip_rect = GxRect16{gx_trunc16(gx_view_rect.x), gx_trunc16(gx_view_rect.y), gx_trunc16(gx_view_rect.width),
                            gx_trunc16(gx_view_rect.height)};
    gx_set_viewport(gx_clip_rect.x, gx_clip_rect.y, gx_clip_rect.width, gx_clip_rect.height);
}

void gx_reset_view_state()
{
    gx_view_rect = GxRectF{0.0f, 0.0f, 640.0f, 480.0f};
    gx_set_texture_stage_preset(2);
    gx_set_blend_preset(2);
}

// ---------------------------------------------------------------- drawing

void gx_draw_rounded_panel(float scale, float width, float height, uint8_t alpha, float offset_x, float offset_y)
{
    // The scaled size spans the arc centres, and the radius comes on top. At scale 1, 200 by 100
    // without offsets has centres from (220, 190) to (420, 290) and covers (210, 180) to (430,
    // 300).
    const float w = scale * width;
    const float h = scale * height;
    const float left = 320.0f - w / 2.0f + offset_x;
    const float top = 240.0f - h / 2.0f + offset_y;
    gx_set_texture_stage_preset(3);
    gx_set_blend_preset(2);

    // One hub, four arcs of ten points and one closing point make the 42 vertices; change the
    // count together with the loops.
    gx_begin(GX_TRIANGLE_FAN, 42);
    auto vertex = [alpha](float x, float y) {
        gx_vertex_pos(x, y, -40.0f);
        gx_vertex_colour(alpha, 50, 50, 50);
        gx_vertex_uv(0.0f, 0.0f);
    };
    vertex(320.0f, 240.0f);
    // Corner arcs of radius 10, clockwise from the top-left one.
    const struct {
        float cx, cy, start;
    } arcs[4] = {{left, top, 270.0f}, {left + w, top, 0.0f}, {left + w, top + h, 90.0f}, {left, top + h, 180.0f}};
    for (const auto& arc : arcs) {
        for (int i = 0; i < 10; ++i) {
            // Angle 0 points up and grows clockwise. The first arc runs from 270, at (left - 10,
            // top), to 360, at (left, top - 10), and the straight top edge then leads to the next
            // arc's first point.
            const float a = arc.start + float(i * 10);
            vertex(arc.cx + 10.0f * math_sin_deg(a), arc.cy - 10.0f * math_cos_deg(a));
        }
    }
    // The last arc ends at (left - 10, top + h). This point closes the left side, ending one pixel
    // above where the first arc began.
    vertex(left - 10.0f, top - 1.0f);
    gx_end();

    // Does by hand what texture-stage preset 2 does and records that number, so a later selection
    // of 2 is rightly skipped. The caller's earlier presets are not restored; both caches end at
    // 2.
    gpu_set_render_state(GPU_RS_TEXTUREFACTOR, 0);
    gpu_set_texture_stage_state(0, GPU_TSS_COLOROP, GPU_TOP_ADD);
    gx_rebind_if_untextured();
    gx_stage_preset = 2;
}
