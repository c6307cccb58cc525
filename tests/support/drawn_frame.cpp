/*
 * Turns the GPU commands recorded for the last frame into a list of quads, each with its place on
 * the screen, the picture cell it shows and its average colour. A FrameReader first works out
 * which render target ends up in the window, then replays the commands in order, keeping the
 * device state that the next draw depends on. Averages live in a cache shared by all frames in the
 * program, so a texture upload has to drop the entries of its picture. Eyes keeps the last few
 * frames in a ring and hands out older ones.
 */
#include "support/drawn_frame.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <unordered_map>

#include "platform/gpu.h"

// An empty box adds nothing, so a union can start from an empty one. Boxes {10, 10, 20, 20} and
// {40, 0, 10, 10} join to {10, 0, 40, 30}.
SeenBox SeenBox::joined(const SeenBox& o) const
{
    if (o.empty())
        return *this;
    if (empty())
        return o;
    const float l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

bool DrawnQuad::on_screen() const
{
    // The comparisons are strict: a box that only touches an edge, such as one starting at x =
    // 640, is off the screen.
    return box.right() > 0.0f && box.x < 640.0f && box.bottom() > 0.0f && box.y < 480.0f;
}

bool DrawnQuad::visible() const
{
    // A quarter of the way to opaque at the least.
    constexpr uint8_t FAINT = 64;
    // The alpha tested is the one left after the texture stages, averaged over the cell, so a
    // mostly clear cell can count as invisible even when its few texels are opaque.
    return look.a >= FAINT && on_screen();
}

int16_t DrawnFrame::picture(const char* name) const
{
    // Names match without regard to case, and the first match wins.
    for (size_t i = 0; i < pictures.size(); i++)
        if (strcasecmp(pictures[i].c_str(), name) == 0)
            return int16_t(i);
    return -1;
}

std::vector<SeenBox> DrawnFrame::showing(const char* name, const SeenCell& cell) const
{
    std::vector<SeenBox> out;
    const int16_t p = picture(name);
    if (p < 0)
        return out;
    // Boxes come out in drawing order, one for each matching quad, so a picture drawn twice in the
    // same place is listed twice.
    for (const DrawnQuad& q : quads)
        if (q.picture == p && q.cell == cell && q.visible())
            out.push_back(q.box);
    return out;
}

SeenBox DrawnFrame::all_of(const char* name) const
{
    SeenBox all{};
    const int16_t p = picture(name);
    // Quads without a picture carry the index -1, the same value an unknown name gives; without
    // the test of p they would all be joined in.
    for (const DrawnQuad& q : quads)
        if (p >= 0 && q.picture == p && q.visible())
            all = all.joined(q.box);
    return all;
}

namespace {

// A picture's cell looks the same every time it is drawn: its average is
// worked out once per picture file and cell (a new upload of the picture
// forgets it). Files are known by a number, so that a look is found without
// comparing names: a frame draws thousands of quads.
std::vector<std::string> look_files;

// Gives a file its number, adding it on first sight. Entries are not removed, so a number stays
// good as a cache key for the whole run.
int32_t look_file(const std::string& name)
{
    for (size_t i = 0; i < look_files.size(); i++)
        if (look_files[i] == name)
            return int32_t(i);
    look_files.push_back(name);
    return int32_t(look_files.size() - 1);
}

struct LookKey {
    int32_t file;
    SeenCell cell;
    bool operator==(const LookKey& o) const
    {
        return file == o.file && cell == o.cell;
    }
};
struct LookHash {
    size_t operator()(const LookKey& k) const
    {
        // The casts to uint16_t keep a negative coordinate from spreading its sign bits over the
        // other fields of the packed value.
        const uint64_t cell = uint64_t(uint16_t(k.cell.x)) | uint64_t(uint16_t(k.cell.y)) << 16 |
                              uint64_t(uint16_t(k.cell.w)) << 32 | uint64_t(uint16_t(k.cell.h)) << 48;
        // The multiplication spreads the small file numbers over the high bits, so that they do
        // not merely disturb the low bits that hold x.
        return std::hash<uint64_t>{}(cell ^ uint64_t(uint32_t(k.file)) * 0x9E3779B97F4A7C15ull);
    }
};
// A cell's average and its texels.
struct CellSeen {
    SeenLook look;
    std::vector<uint32_t> texels;
};
std::unordered_map<LookKey, CellSeen, LookHash> looks;

// Looks in the cache first and reads the texture only on a miss. A failed read is stored as well,
// as an all-zero look, and stays until the picture's looks are forgotten.
SeenLook cell_look(const GpuTexture* t, int32_t file, const SeenCell& c)
{
    const LookKey key{file, c};
    const auto found = looks.find(key);
    if (found != looks.end())
        return found->second.look;
    GpuTappedTexture info;
    std::vector<uint32_t> texels;
    const GpuRect rect{c.x, c.y, c.x + c.w, c.y + c.h};
    SeenLook look{};
    if (gpu_tap_texture(t, info, &rect, &texels) && !texels.empty()) {
        // Alpha is averaged over all texels, colour only over those not fully clear, so holes do
        // not darken it. One opaque texel of red 255 beside one clear texel gives alpha 127 and
        // red 255.
        uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
        for (uint32_t px : texels) {
            a += px >> 24;
            if ((px >> 24) == 0)
                continue;
            r += (px >> 16) & 0xFF;
            g += (px >> 8) & 0xFF;
            b += px & 0xFF;
            n++;
        }
        look.a = uint8_t(a / texels.size());
        if (n > 0)
            look = {look.a, uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)};
    }
    // Clipped to the picture, the texels no longer fill the cell: none kept.
    if (texels.size() != size_t(c.w) * size_t(c.h))
        texels.clear();
    looks[key] = {look, std::move(texels)};
    return look;
}

void forget_looks(const std::string& name)
{
    const int32_t file = look_file(name);
    // Drops all cells of the file at once, since an upload may have changed any of them.
    std::erase_if(looks, [file](const auto& entry) { return entry.first.file == file; });
}

// The texture stages: what a draw shows is worked out from its texture and
// its corners' colour as the device's two stages combine them.
struct Stage {
    uint32_t colour_op = GPU_TOP_MODULATE, colour_arg1 = GPU_TA_TEXTURE, colour_arg2 = GPU_TA_CURRENT;
    // Until a recorded state changes it, alpha comes from the texture alone and the vertex alpha
    // has no effect.
    uint32_t alpha_op = GPU_TOP_SELECTARG1, alpha_arg1 = GPU_TA_TEXTURE, alpha_arg2 = GPU_TA_CURRENT;
    uint32_t factor = 0xFFFFFFFFu;  // the device's texture factor (kept in stage 0's)
};

struct Rgba {
    float c[4];  // a, r, g, b in 0..1
};

Rgba rgba(uint32_t argb)
{
    return {{float(argb >> 24) / 255.0f, float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
             float(argb & 0xFF) / 255.0f}};
}

// Any source other than the texture or the factor reads the running colour, which at stage 0 is
// the vertex colour. Replication is applied before the complement, so both flags together give one
// minus alpha.
float argument(uint32_t arg, int channel, const Rgba& texel, const Rgba& diffuse, const Rgba& factor)
{
    const uint32_t which = arg & 0x0F;
    const Rgba& from = which == GPU_TA_TEXTURE ? texel : which == GPU_TA_TFACTOR ? factor : diffuse;
    float v = from.c[(arg & GPU_TA_ALPHAREPLICATE) ? 0 : channel];
    return (arg & GPU_TA_COMPLEMENT) ? 1.0f - v : v;
}

// Works on one channel and may leave the range 0 to 1; shown() clamps the result. Operations not
// listed multiply like a plain modulate.
float combine(uint32_t op, float a1, float a2, float diffuse)
{
    switch (op) {
    case GPU_TOP_DISABLE: return diffuse;
    case GPU_TOP_SELECTARG1: return a1;
    case GPU_TOP_SELECTARG2: return a2;
    case GPU_TOP_MODULATE2X: return a1 * a2 * 2.0f;
    case GPU_TOP_MODULATE4X: return a1 * a2 * 4.0f;
    case GPU_TOP_ADD: return a1 + a2;
    case GPU_TOP_ADDSIGNED: return a1 + a2 - 0.5f;
    case GPU_TOP_SUBTRACT: return a1 - a2;
    default: return a1 * a2;
    }
}

// Runs one average texel through both stages. With stage 1 disabled and stage 0 modulating, a
// texel red of 200 under a vertex red of 128 gives 200 * 128 / 255, shown as 100.
SeenLook shown(const Stage (&stages)[2], const SeenLook& texels, uint32_t colour)
{
    const Rgba texel{{texels.a / 255.0f, texels.r / 255.0f, texels.g / 255.0f, texels.b / 255.0f}};
    const Rgba diffuse = rgba(colour), factor = rgba(stages[0].factor);
    // Stage 1 has no texture of its own: it reads the untextured texel.
    const Rgba none{{1.0f, 0.0f, 0.0f, 0.0f}};
    Rgba current = diffuse;
    for (int s = 0; s < 2; s++) {
        const Stage& st = stages[s];
        // A disabled colour operation in stage 1 ends the chain for alpha too. In stage 0 it only
        // passes the vertex colour on, and the alpha operation still runs.
        if (s == 1 && st.colour_op == GPU_TOP_DISABLE)
            break;
        const Rgba& tex = s == 0 ? texel : none;
        // Collected apart from current: alpha is worked out first, and the colour channels still
        // need the alpha that came into the stage.
        Rgba out;
        for (int ch = 0; ch < 4; ch++) {
            const bool alpha = ch == 0;
            const uint32_t op = alpha ? st.alpha_op : st.colour_op;
            const float a1 = argument(alpha ? st.alpha_arg1 : st.colour_arg1, ch, tex, current, factor);
            const float a2 = argument(alpha ? st.alpha_arg2 : st.colour_arg2, ch, tex, current, factor);
            // This blend needs the incoming alpha as its weight, which combine() is not given, so
            // it is worked out here.
            const float v = op == GPU_TOP_BLENDCURRENTALPHA ? a1 * current.c[0] + a2 * (1.0f - current.c[0])
                                                            : combine(op, a1, a2, current.c[ch]);
            out.c[ch] = std::clamp(v, 0.0f, 1.0f);
        }
        current = out;
    }
    const auto byte = [](float v) { return uint8_t(std::lround(v * 255.0f)); };
    return {byte(current.c[0]), byte(current.c[1]), byte(current.c[2]), byte(current.c[3])};
}

// What one frame's commands drew on the screen.
struct FrameReader {
    explicit FrameReader(DrawnFrame& frame) : out(frame) {}
    DrawnFrame& out;
    // The target the frame finally copies to the window (null: the window itself).
    const GpuTexture* screen = nullptr;
    const GpuTexture* target = nullptr;
    const GpuTexture* texture = nullptr;
    Stage stage[2];
    // Blending on and its destination factor: one adds the draw onto the
    // screen. The frame opens with both as the device holds them.
    bool blending = true;
    uint32_t dest_blend = GPU_BLEND_INVSRCALPHA;
    // The pictures met so far: their texture, index and size.
    struct Known {
        const GpuTexture* texture;
        int16_t index;  // -1: no picture file (a screen copy, the font)
        uint32_t width, height;
        bool render_target;
        int32_t file;  // its number among the looks' files
    };
    std::vector<Known> known;

    // Looks up a texture's entry, asking the device only the first time. The reference points into
    // the vector, so it must not be used after another call, which may add an entry and move them
    // all.
    const Known& about(const GpuTexture* t)
    {
        for (const Known& k : known)
            if (k.texture == t)
                return k;
        GpuTappedTexture info;
        Known k{t, -1, 0, 0, false, -1};
        if (t && gpu_tap_texture(t, info)) {
            k.width = info.width;
            k.height = info.height;
            k.render_target = info.render_target;
            // Render targets keep the index -1 even if they have a name, which marks their quads
            // as showing no picture.
            if (!info.render_target && !info.name.empty()) {
                k.file = look_file(info.name);
                k.index = out.picture(info.name.c_str());
                if (k.index < 0) {
                    k.index = int16_t(out.pictures.size());
                    out.pictures.push_back(info.name);
                }
            }
        }
        known.push_back(k);
        return known.back();
    }

    void quad(const GpuVertex* v, size_t n)
    {
        if (n == 0)
            return;
        DrawnQuad q;
        float x0 = v[0].x, y0 = v[0].y, x1 = x0, y1 = y0, u0 = v[0].u, v0 = v[0].v, u1 = u0, v1 = v0;
        for (size_t i = 1; i < n; i++) {
            x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
            y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
            u0 = std::min(u0, v[i].u), u1 = std::max(u1, v[i].u);
            v0 = std::min(v0, v[i].v), v1 = std::max(v1, v[i].v);
        }
        // Vertices carry the half-pixel shift of pixel centres.
        q.box = {x0 + 0.5f, y0 + 0.5f, x1 - x0, y1 - y0};
        // The corners run clockwise from the top left. This upright default stands when the
        // texture coordinates span no area and cannot tell the corners apart.
        q.corners = {SeenPoint{q.box.x, q.box.y}, SeenPoint{q.box.right(), q.box.y},
                     SeenPoint{q.box.right(), q.box.bottom()}, SeenPoint{q.box.x, q.box.bottom()}};
        if (u1 > u0 && v1 > v0)
            for (size_t i = 0; i < n; i++) {
                // The corner of the cell this vertex shows: left or right, top or bottom.
                const bool right = v[i].u - u0 > u1 - v[i].u, bottom = v[i].v - v0 > v1 - v[i].v;
                // Corners are filed by the part of the cell they show, not by where they lie, so
                // corner 0 of a turned or mirrored sprite is where the cell's top left went. With
                // u from 0 to 0.5, a vertex at 0.5 counts as right.
                q.corners[right ? (bottom ? 2 : 1) : (bottom ? 3 : 0)] = {v[i].x + 0.5f, v[i].y + 0.5f};
            }
        q.colour = v[0].colour;
        q.added = blending && dest_blend == GPU_BLEND_ONE;
        // Mirrored means that x and u run opposite ways between the first two vertices: x from 100
        // to 132 with u from 0.5 to 0.25 gives 32 * -0.25, below zero. Two vertices at the same x
        // count as not mirrored.
        if (n >= 2)
            q.mirrored = (v[1].x - v[0].x) * (v[1].u - v[0].u) < 0.0f;
        const Known& k = about(texture);
        q.picture = k.index;
        if (k.index >= 0) {
            const auto texel = [](float f, uint32_t size) { return int16_t(std::lround(f * float(size))); };
            // Both edges are rounded before subtracting, so shifts under half a texel vanish. On a
            // picture 256 wide, u from 0.125 to 0.25 is x = 32 and width 32.
            q.cell = {texel(u0, k.width), texel(v0, k.height), int16_t(texel(u1, k.width) - texel(u0, k.width)),
                      int16_t(texel(v1, k.height) - texel(v0, k.height))};
            q.look = shown(stage, cell_look(texture, k.file, q.cell), q.colour);
        } else {
            // No picture: the untextured texel, or a copy of the screen, taken as plain.
            q.look = shown(stage, texture ? SeenLook{255, 128, 128, 128} : SeenLook{255, 0, 0, 0}, q.colour);
        }
        out.quads.push_back(q);
    }

    void draw(const GpuRecordedCommand& c)
    {
        const GpuVertex* v = c.vertices.data();
        const size_t n = c.vertices.size();
        if (c.op == GpuOp::draw_indexed_primitive && c.a == GPU_PT_TRIANGLELIST) {
            // Two triangles a quad, over its four corners.
            GpuVertex corners[6];
            // Indices beyond the vertex list are dropped and the quad is measured from those left;
            // if none are, quad() adds nothing.
            for (size_t i = 0; i + 6 <= c.indices.size(); i += 6) {
                size_t k = 0;
                for (size_t j = 0; j < 6; j++)
                    if (c.indices[i + j] < n)
                        corners[k++] = v[c.indices[i + j]];
                quad(corners, k);
            }
            return;
        }
        if (c.op == GpuOp::draw_primitive && c.a == GPU_PT_TRIANGLELIST && n % 6 == 0) {
            for (size_t i = 0; i < n; i += 6)
                quad(v + i, 6);
            return;
        }
        // Strips, fans and triangle lists that do not divide into sixes count as one quad around
        // all their vertices.
        quad(v, n);
    }

    void read(const std::vector<GpuRecordedCommand>& commands)
    {
        // The picture the frame finally copies to the window...
        for (const GpuRecordedCommand& c : commands)
            if (c.op == GpuOp::stretch_rect && c.texture2 == nullptr && c.texture != nullptr)
                screen = c.texture;
        // ... may be drawn in turn from another target, the game's own screen
        // (the composition, a filter pass): follow it there.
        for (int hop = 0; hop < 4; hop++) {
            // Each hop replays only the target and texture changes and looks at the draws into the
            // current screen. It moves on only if all of them copy from render targets; a single
            // draw of a picture or of plain colour shows that the scene itself is composed here.
            const GpuTexture* from = nullptr;
            bool copies = true;
            int draws = 0;
            for (const GpuRecordedCommand& c : commands) {
                if (c.op == GpuOp::set_render_target)
                    target = c.texture;
                else if (c.op == GpuOp::set_texture && c.a == 0)
                    texture = c.texture;
                else if ((c.op == GpuOp::draw_primitive || c.op == GpuOp::draw_indexed_primitive) && target == screen) {
                    draws++;
                    if (texture && about(texture).render_target)
                        from = texture;
                    else
                        copies = false;
                }
            }
            // Each pass starts again at the first command, so the last pass's target and texture
            // must not leak into it, nor into the replay below.
            target = texture = nullptr;
            if (draws == 0 || !copies || !from)
                break;
            screen = from;
        }
        for (const GpuRecordedCommand& c : commands)
            take(c);
    }
    void take(const GpuRecordedCommand& c)
    {
        switch (c.op) {
        case GpuOp::set_render_target:
            target = c.texture;
            break;
        case GpuOp::set_texture:
            // Only the texture in slot 0 is followed, because shown() gives stage 1 no texture.
            if (c.a == 0)
                texture = c.texture;
            break;
        case GpuOp::set_texture_stage_state:
            if (c.a < 2) {
                Stage& st = stage[c.a];
                uint32_t* state = c.b == GPU_TSS_COLOROP     ? &st.colour_op
                                  : c.b == GPU_TSS_COLORARG1 ? &st.colour_arg1
                                  : c.b == GPU_TSS_COLORARG2 ? &st.colour_arg2
                                  : c.b == GPU_TSS_ALPHAOP   ? &st.alpha_op
                                  : c.b == GPU_TSS_ALPHAARG1 ? &st.alpha_arg1
                                  : c.b == GPU_TSS_ALPHAARG2 ? &st.alpha_arg2
                                                             : nullptr;
                if (state)
                    *state = c.c;
            }
            break;
        case GpuOp::set_render_state:
            if (c.a == GPU_RS_TEXTUREFACTOR)
                stage[0].factor = c.b;
            else if (c.a == GPU_RS_ALPHABLENDENABLE)
                blending = c.b != 0;
            else if (c.a == GPU_RS_DESTBLEND)
                dest_blend = c.b;
            break;
        case GpuOp::update_texture: {
            GpuTappedTexture info;
            // Handled whatever the target is, so that the next draw of this picture averages its
            // cells afresh.
            if (gpu_tap_texture(c.texture, info) && !info.name.empty())
                forget_looks(info.name);
            break;
        }
        case GpuOp::draw_primitive:
        case GpuOp::draw_indexed_primitive:
            // Draws into other targets are left out; those made straight to the window count even
            // when the scene has a target of its own.
            if (target == screen || target == nullptr)
                draw(c);
            break;
        default:
            break;
        }
    }
};

}  // namespace

// The texels sit in the shared cache, so the reference ends once the picture's looks are
// forgotten. The list is empty for a quad without a picture and for a cell that reached past the
// picture's edge.
const std::vector<uint32_t>& drawn_quad_texels(const DrawnFrame& frame, const DrawnQuad& quad)
{
    static const std::vector<uint32_t> none;
    if (quad.picture < 0 || size_t(quad.picture) >= frame.pictures.size())
        return none;
    const auto found = looks.find({look_file(frame.pictures[size_t(quad.picture)]), quad.cell});
    return found != looks.end() ? found->second.texels : none;
}

void drawn_frame_read(DrawnFrame& out)
{
    out.clear();
    // Static, so the list's memory can serve the next frame too; calls must therefore not overlap.
    static std::vector<GpuRecordedCommand> commands;
    gpu_tap_last_frame(commands);
    FrameReader reader(out);
    reader.read(commands);
}

void drawn_frame_print(const DrawnFrame& f, std::FILE* out)
{
    // One line a quad in drawing order, with "-" for no picture and "m" for mirrored. The look is
    // printed as alpha, red, green, blue.
    for (const DrawnQuad& q : f.quads) {
        const char* name = q.picture >= 0 ? f.pictures[size_t(q.picture)].c_str() : "-";
        std::fprintf(out, "%-16s cell %4d %4d %3d x %3d%s  at %7.1f %7.1f %6.1f x %6.1f  colour %08x  look %3d %3d %3d %3d\n",
                     name, q.cell.x, q.cell.y, q.cell.w, q.cell.h, q.mirrored ? " m" : "  ", double(q.box.x),
                     double(q.box.y), double(q.box.w), double(q.box.h), q.colour, q.look.a, q.look.r, q.look.g,
                     q.look.b);
    }
}

void Eyes::look()
{
    gpu_tap_start();
    // Stepping on before reading overwrites the oldest frame once the ring is full. The serial is
    // set after the read, which begins by clearing the frame.
    newest = (newest + 1) % int(frames.size());
    drawn_frame_read(frames[size_t(newest)]);
    frames[size_t(newest)].serial = ++serial;
    count = std::min(count + 1, int(frames.size()));
}

const DrawnFrame& Eyes::back(int b) const
{
    // Looks not yet made, or already overwritten, give the empty frame.
    if (b < 0 || b >= count)
        return none;
    // Adding the size keeps the sum from going negative: in a ring of 8 with newest at 1, going
    // back 3 gives (1 - 3 + 8) % 8 = 6.
    return frames[size_t((newest - b + int(frames.size())) % int(frames.size()))];
}

const DrawnFrame& Eyes::seen() const
{
    // What is seen lags the newest look by the reaction, and is the empty frame until enough looks
    // have been made.
    return back(reaction);
}
