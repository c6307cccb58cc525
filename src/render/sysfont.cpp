#include "render/sysfont.h"

#include <new>
#include <vector>

#include "platform/font.h"
#include "platform/gpu.h"
#include "render/gx.h"
#include "render/texture.h"

// The atlas: 32 x 32-pixel cells, 16 by 16. The printable ASCII characters are
// rasterised when the font is made; any other character takes a free cell the
// first time it is drawn (a full atlas draws it as nothing).
enum : uint32_t {
    SYSFONT_CELL_HEIGHT = 24,
    SYSFONT_ATLAS_SIZE = 512,
    SYSFONT_SLOT_SIZE = 32,
    SYSFONT_SLOTS_PER_ROW = SYSFONT_ATLAS_SIZE / SYSFONT_SLOT_SIZE,
    SYSFONT_SLOT_COUNT = SYSFONT_SLOTS_PER_ROW * SYSFONT_SLOTS_PER_ROW,
    SYSFONT_FIRST_ASCII = 0x20,
    SYSFONT_LAST_ASCII = 0x7E,
};

struct GxFontGlyph {
    uint32_t code;
    uint16_t atlas_x, atlas_y;  // top-left texel of the bitmap
    uint16_t width, height;     // 0 for a blank glyph
    int16_t left, top;          // bitmap offset from the pen and above the baseline
};

struct GxFont {
    FontFace* face;
    GpuTexture* atlas;
    int32_t ascent;
    uint32_t glyph_count;
    GxFontGlyph glyphs[SYSFONT_SLOT_COUNT];
    uint8_t coverage[SYSFONT_SLOT_SIZE * SYSFONT_SLOT_SIZE];  // one glyph being rasterised
    uint32_t texels[SYSFONT_SLOT_SIZE * SYSFONT_SLOT_SIZE];   // and uploaded
};

GxFont* gx_font = nullptr;
uint32_t gx_font_colour = 0xFFFFFFFFu;
int32_t gx_font_cell_height = 0;

void sysfont_reset()
{
    // The gpu frees the atlas when it shuts down: only the face is closed here.
    if (gx_font) {
        font_close(gx_font->face);
        delete gx_font;
    }
    gx_font = nullptr;
    gx_font_colour = 0xFFFFFFFFu;
    gx_font_cell_height = 0;
}

void gx_release_font()
{
    if (!gx_font)
        return;
    if (gx_font->atlas) {
        if (gx_bound_texture == gx_font->atlas)
            gx_bound_texture = nullptr;
        if (gx_untextured_texture == gx_font->atlas)
            gx_untextured_texture = nullptr;
        gpu_release_texture(gx_font->atlas);
    }
    font_close(gx_font->face);
    delete gx_font;
    gx_font = nullptr;
}

// Rasterises code into the next free cell and describes it; the texels of the cell
// are left in font->texels. Null when the atlas is full or the face lacks the glyph.
static GxFontGlyph* sysfont_rasterise(GxFont* font, uint32_t code)
{
    if (font->glyph_count >= SYSFONT_SLOT_COUNT)
        return nullptr;
    FontGlyph g;
    for (uint8_t& c : font->coverage)
        c = 0;
    if (!font_render_glyph(font->face, code, g, font->coverage, SYSFONT_SLOT_SIZE, sizeof font->coverage))
        return nullptr;
    uint32_t slot = font->glyph_count++;
    GxFontGlyph& out = font->glyphs[slot];
    out.code = code;
    out.atlas_x = uint16_t((slot % SYSFONT_SLOTS_PER_ROW) * SYSFONT_SLOT_SIZE);
    out.atlas_y = uint16_t((slot / SYSFONT_SLOTS_PER_ROW) * SYSFONT_SLOT_SIZE);
    out.width = uint16_t(g.width);
    out.height = uint16_t(g.height);
    out.left = int16_t(g.left);
    out.top = int16_t(g.top);
    // Black texels whose alpha is the coverage: the vertex colour added to them is
    // the glyph's colour, and the vertex alpha scales the coverage.
    for (uint32_t i = 0; i < SYSFONT_SLOT_SIZE * SYSFONT_SLOT_SIZE; i++)
        font->texels[i] = uint32_t(font->coverage[i]) << 24;
    return &out;
}

bool gx_create_font()
{
    gx_release_font();
    GxFont* font = new (std::nothrow) GxFont{};
    if (!font)
        return false;
    font->face = font_open(font_system_path(), SYSFONT_CELL_HEIGHT);
    if (font->face)
        font->atlas = gpu_create_texture(SYSFONT_ATLAS_SIZE, SYSFONT_ATLAS_SIZE, 0, GPU_FMT_A8R8G8B8, GPU_POOL_DEFAULT);
    if (!font->face || !font->atlas) {
        if (font->atlas)
            gpu_release_texture(font->atlas);
        font_close(font->face);
        delete font;
        return false;
    }
    font->ascent = font_ascent(font->face);

    std::vector<uint32_t> atlas(size_t(SYSFONT_ATLAS_SIZE) * SYSFONT_ATLAS_SIZE, 0u);
    for (uint32_t code = SYSFONT_FIRST_ASCII; code <= SYSFONT_LAST_ASCII; code++) {
        const GxFontGlyph* g = sysfont_rasterise(font, code);
        if (!g)
            continue;
        for (uint32_t row = 0; row < SYSFONT_SLOT_SIZE; row++)
            for (uint32_t col = 0; col < SYSFONT_SLOT_SIZE; col++)
                atlas[size_t(g->atlas_y + row) * SYSFONT_ATLAS_SIZE + g->atlas_x + col] =
                    font->texels[row * SYSFONT_SLOT_SIZE + col];
    }
    gpu_update_texture(font->atlas, GpuRect{0, 0, int32_t(SYSFONT_ATLAS_SIZE), int32_t(SYSFONT_ATLAS_SIZE)},
                       atlas.data(), SYSFONT_ATLAS_SIZE);

    gx_font = font;
    gx_font_cell_height = int32_t(SYSFONT_CELL_HEIGHT);
    gx_font_colour = 0xFFFFFFFFu;
    return true;
}

static const GxFontGlyph* sysfont_glyph(GxFont* font, uint32_t code)
{
    for (uint32_t i = 0; i < font->glyph_count; i++)
        if (font->glyphs[i].code == code)
            return &font->glyphs[i];
    const GxFontGlyph* g = sysfont_rasterise(font, code);
    if (g) {
        GpuRect cell{g->atlas_x, g->atlas_y, int32_t(g->atlas_x + SYSFONT_SLOT_SIZE),
                     int32_t(g->atlas_y + SYSFONT_SLOT_SIZE)};
        gpu_update_texture(font->atlas, cell, font->texels, SYSFONT_SLOT_SIZE);
    }
    return g;
}

// The first character of a UTF-16 text (a surrogate pair counts as one).
static uint32_t sysfont_first_code(const char16_t* text)
{
    uint32_t c = text[0];
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
        return 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[1]) - 0xDC00);
    return c;
}

static void sysfont_emit(const GxFontGlyph* g, float left, float top)
{
    const float inv = 1.0f / float(SYSFONT_ATLAS_SIZE);
    float right = left + float(g->width);
    float bottom = top + float(g->height);
    float u0 = float(g->atlas_x) * inv, v0 = float(g->atlas_y) * inv;
    float u1 = float(g->atlas_x + g->width) * inv, v1 = float(g->atlas_y + g->height) * inv;
    const GpuVertex quad[4] = {
        {left - 0.5f, top - 0.5f, 0.0f, 1.0f, gx_font_colour, u0, v0},
        {right - 0.5f, top - 0.5f, 0.0f, 1.0f, gx_font_colour, u1, v0},
        {right - 0.5f, bottom - 0.5f, 0.0f, 1.0f, gx_font_colour, u1, v1},
        {left - 0.5f, bottom - 0.5f, 0.0f, 1.0f, gx_font_colour, u0, v1},
    };
    gpu_draw_primitive_up(GPU_PT_TRIANGLEFAN, 2, quad, sizeof(GpuVertex));
}

// The states the glyph quad is drawn with: normal alpha blending, the colour
// added to the black atlas texels with the coverage as alpha, stage 1 off.
struct SysfontState {
    bool stage;  // a stage-0 or stage-1 state, else a render state
    uint32_t index;
    uint32_t type;
    uint32_t value;
};
static const SysfontState sysfont_states[] = {
    {false, 0, GPU_RS_ALPHABLENDENABLE, 1},
    {false, 0, GPU_RS_SRCBLEND, GPU_BLEND_SRCALPHA},
    {false, 0, GPU_RS_DESTBLEND, GPU_BLEND_INVSRCALPHA},
    {false, 0, GPU_RS_BLENDOP, GPU_BLENDOP_ADD},
    {true, 0, GPU_TSS_COLOROP, GPU_TOP_ADD},
    {true, 0, GPU_TSS_COLORARG1, GPU_TA_TEXTURE},
    {true, 0, GPU_TSS_COLORARG2, GPU_TA_DIFFUSE},
    {true, 0, GPU_TSS_ALPHAOP, GPU_TOP_MODULATE},
    {true, 0, GPU_TSS_ALPHAARG1, GPU_TA_TEXTURE},
    {true, 0, GPU_TSS_ALPHAARG2, GPU_TA_DIFFUSE},
    {true, 1, GPU_TSS_COLOROP, GPU_TOP_DISABLE},
    {true, 1, GPU_TSS_ALPHAOP, GPU_TOP_DISABLE},
};
constexpr size_t SYSFONT_STATE_COUNT = sizeof sysfont_states / sizeof sysfont_states[0];

static void sysfont_set_state(const SysfontState& s, uint32_t value)
{
    if (s.stage)
        gpu_set_texture_stage_state(s.index, s.type, value);
    else
        gpu_set_render_state(s.type, value);
}

void gx_draw_font_glyph(int32_t x, int32_t y, const char16_t* text)
{
    if (!gx_font || !text || !text[0])
        return;
    const GxFontGlyph* g = sysfont_glyph(gx_font, sysfont_first_code(text));
    if (!g || g->width == 0 || g->height == 0)
        return;

    // Drawn straight to the device, outside any quad batch, with states of its
    // own. The caller's states and texture are saved and put back afterwards, so
    // its preset caches and bound texture still tell what the device holds.
    uint32_t saved[SYSFONT_STATE_COUNT];
    for (size_t i = 0; i < SYSFONT_STATE_COUNT; i++) {
        const SysfontState& s = sysfont_states[i];
        const int32_t got = s.stage ? gpu_get_texture_stage_state(s.index, s.type, &saved[i])
                                    : gpu_get_render_state(s.type, &saved[i]);
        if (got != GPU_OK)
            saved[i] = s.value;
        if (saved[i] != s.value)
            sysfont_set_state(s, s.value);
    }
    GpuTexture* saved_texture = nullptr;
    gpu_get_texture(0, &saved_texture);
    if (saved_texture != gx_font->atlas)
        gpu_set_texture(0, gx_font->atlas);

    float left = float(x + g->left);
    float top = float(y + gx_font->ascent - g->top);
    sysfont_emit(g, left, top);
    // Two-eye output: the second view lies 600 lines below the first.
    if (gx_two_eye_output())
        sysfont_emit(g, left, top + 600.0f);

    if (saved_texture != gx_font->atlas)
        gpu_set_texture(0, saved_texture);
    for (size_t i = SYSFONT_STATE_COUNT; i-- > 0;)
        if (saved[i] != sysfont_states[i].value)
            sysfont_set_state(sysfont_states[i], saved[i]);
}
