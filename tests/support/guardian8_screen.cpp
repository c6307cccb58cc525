/*
 * Reads a recorded frame pixel by pixel to judge what a player can see of the figure and of the
 * attacks around it. Screen points are mapped back into each quad's cell, and the texel found
 * there is scaled by the quad's look. seen_figure must come first: its pixels, their own light and
 * the index of the last body quad are what figure_hidden works from. FigureWatch then gathers
 * these results over many frames.
 */
#include "support/guardian8_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The demo player sheet and the cells its body is drawn from (torso, head, leg,
// arm: the top row, left of the blade), all opaque.
constexpr const char* PLAYER_SHEET = "00prof.png";
constexpr SeenCell BODY_CELLS[] = {{0, 0, 20, 22}, {32, 0, 16, 14}, {64, 0, 8, 14}, {96, 0, 6, 18}};
// Light laid or added onto a pixel washes it out once every channel is this
// bright; a pixel is a ghost once less than this share of it shows through
// what is laid over it.
constexpr float WASHED = 160.0f, SHOWS_THROUGH = 0.5f;
// A texel shows plainly from this alpha on (of 255).
constexpr float SHOWS = 96.0f;

template <typename Cells>
bool one_of(const DrawnQuad& q, const Cells& cells)
{
    return std::any_of(std::begin(cells), std::end(cells), [&](const SeenCell& c) { return q.cell == c; });
}

// Where a screen point falls in the quad's cell, in texels; false outside it.
bool texel_at(const DrawnQuad& q, float px, float py, int& tx, int& ty)
{
    // The quad is taken as a parallelogram from corner 0, with edges to corners 1 and 3. Solving
    // for the point's shares a and b along those edges handles turned and mirrored quads as well
    // as upright ones.
    const SeenPoint& o = q.corners[0];
    const float ex = q.corners[1].x - o.x, ey = q.corners[1].y - o.y;
    const float fx = q.corners[3].x - o.x, fy = q.corners[3].y - o.y;
    const float det = ex * fy - ey * fx;
    // Edges that are parallel or of no length enclose no area, and dividing by their determinant
    // would fail.
    if (std::abs(det) < 1e-6f)
        return false;
    const float dx = px - o.x, dy = py - o.y;
    const float a = (dx * fy - dy * fx) / det, b = (ex * dy - ey * dx) / det;
    // The far edges are left out, so two quads that meet at an edge do not both claim a point on
    // it.
    if (a < 0.0f || a >= 1.0f || b < 0.0f || b >= 1.0f)
        return false;
    // In a cell 20 wide, a share of 0.5 gives texel 10. The cap keeps a share rounded up to the
    // full width inside the cell.
    tx = std::min(int(a * float(q.cell.w)), q.cell.w - 1);
    ty = std::min(int(b * float(q.cell.h)), q.cell.h - 1);
    return true;
}

// How the quad shows its texels: the share of each texel's alpha and colour
// that reaches the screen, from the quad's look against its cell's own average.
struct Shown {
    const std::vector<uint32_t>* texels = nullptr;  // null: a plain quad of its look
    float alpha = 1.0f, rgb[3] = {1.0f, 1.0f, 1.0f};
    const DrawnQuad* q = nullptr;
    // The alpha (0..1) and colour (0..255) shown at texel (tx, ty).
    float at(int tx, int ty, float (&colour)[3]) const
    {
        if (!texels) {
            colour[0] = q->look.r, colour[1] = q->look.g, colour[2] = q->look.b;
            return float(q->look.a) / 255.0f;
        }
        // Texels hold alpha in the top byte, then red, green and blue, hence the shifts of 16, 8
        // and 0 below.
        const uint32_t t = (*texels)[size_t(ty) * size_t(q->cell.w) + size_t(tx)];
        for (int c = 0; c < 3; c++)
            colour[c] = std::min(255.0f, float((t >> (16 - 8 * c)) & 0xFF) * rgb[c]);
        return std::min(1.0f, float(t >> 24) / 255.0f * alpha);
    }
};

Shown shown_of(const DrawnFrame& frame, const DrawnQuad& q)
{
    Shown s;
    s.q = &q;
    const std::vector<uint32_t>& texels = drawn_quad_texels(frame, q);
    if (texels.empty())
        return s;
    s.texels = &texels;
    // The look is the quad's average, so dividing it by the cell's own average recovers the scale
    // applied to each texel. A half opaque, half clear cell averages 127.5 alpha; a look of 64
    // then means that each opaque texel shows at about half strength.
    double a = 0, rgb[3] = {0, 0, 0};
    size_t seen = 0;
    for (uint32_t t : texels) {
        a += t >> 24;
        // Clear texels count towards the alpha average but not towards the colour, which they
        // would otherwise darken or tint.
        if ((t >> 24) == 0)
            continue;
        for (int c = 0; c < 3; c++)
            rgb[c] += (t >> (16 - 8 * c)) & 0xFF;
        seen++;
    }
    a /= double(texels.size());
    s.alpha = a > 0 ? float(q.look.a / a) : 0.0f;
    const uint8_t look[3] = {q.look.r, q.look.g, q.look.b};
    for (int c = 0; c < 3; c++) {
        const double mean = seen ? rgb[c] / double(seen) : 0.0;
        s.rgb[c] = mean > 0 ? float(look[c] / mean) : 0.0f;
    }
    return s;
}

}  // namespace

SeenFigure seen_figure(const DrawnFrame& frame)
{
    SeenFigure f;
    const int16_t sheet = frame.picture(PLAYER_SHEET);
    if (sheet < 0)
        return f;
    std::vector<const DrawnQuad*> parts;
    for (size_t i = 0; i < frame.quads.size(); i++) {
        const DrawnQuad& q = frame.quads[i];
        // A faded body quad is not taken as part of the figure, and one without area would cover
        // no pixel.
        if (q.picture == sheet && one_of(q, BODY_CELLS) && q.look.a == 255 && q.box.w > 0.0f && q.box.h > 0.0f) {
            parts.push_back(&q);
            f.box = f.box.joined(q.box);
            // Quads up to this index cannot cover the whole figure's final drawing, so
            // figure_hidden starts after it.
            f.last_quad = i;
        }
    }
    if (parts.empty())
        return f;
    // The box grows outwards to whole pixels: 10.4 to 20.2 becomes 11 pixels from 10.
    const int x0 = int(std::floor(f.box.x)), y0 = int(std::floor(f.box.y));
    const int w = int(std::ceil(f.box.right())) - x0, h = int(std::ceil(f.box.bottom())) - y0;
    // Marking a grid first gives each pixel one entry even where body parts overlap, which keeps
    // the hidden share from counting it twice.
    std::vector<uint8_t> on(size_t(w) * size_t(h), 0);
    for (const DrawnQuad* q : parts)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int tx, ty;
                if (texel_at(*q, float(x0 + x) + 0.5f, float(y0 + y) + 0.5f, tx, ty))
                    on[size_t(y) * size_t(w) + size_t(x)] = 1;
            }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (on[size_t(y) * size_t(w) + size_t(x)])
                f.pixels.push_back({float(x0 + x) + 0.5f, float(y0 + y) + 0.5f});
    // Each pixel's own light: the texel of the last part drawn there.
    f.light.assign(f.pixels.size(), 0.0f);
    for (const DrawnQuad* q : parts) {
        const Shown s = shown_of(frame, *q);
        for (size_t p = 0; p < f.pixels.size(); p++) {
            int tx, ty;
            float colour[3];
            // A clear texel leaves the light of the part beneath it. The sum runs from 0 to 765
            // over the three channels.
            if (texel_at(*q, f.pixels[p].x, f.pixels[p].y, tx, ty) && s.at(tx, ty, colour) > 0.0f)
                f.light[p] = colour[0] + colour[1] + colour[2];
        }
    }
    return f;
}

float figure_hidden(const DrawnFrame& frame, const SeenFigure& figure)
{
    // No figure counts as nothing hidden, so callers must ask empty() to tell a missing figure
    // from a plainly visible one.
    if (figure.empty())
        return 0.0f;
    const int16_t sheet = frame.picture(PLAYER_SHEET);
    // For each pixel, keep is the share of the figure still showing through and light the colour
    // gathered over it, three floats per pixel.
    std::vector<float> keep(figure.pixels.size(), 1.0f);
    std::vector<float> light(figure.pixels.size() * 3, 0.0f);
    // Of that, the light added onto the pixel (what lies over it dims it too).
    std::vector<float> added(figure.pixels.size(), 0.0f);
    // Quads are blended in draw order, since each one dims what the earlier ones left.
    for (size_t i = figure.last_quad + 1; i < frame.quads.size(); i++) {
        const DrawnQuad& q = frame.quads[i];
        if (q.picture == sheet || !q.box.overlaps(figure.box))
            continue;
        const Shown s = shown_of(frame, q);
        for (size_t p = 0; p < figure.pixels.size(); p++) {
            int tx = 0, ty = 0;
            if (!texel_at(q, figure.pixels[p].x, figure.pixels[p].y, tx, ty))
                continue;
            float colour[3];
            const float a = s.at(tx, ty, colour);
            if (a <= 0.0f)
                continue;
            float* l = &light[p * 3];
            // Added light leaves keep alone, because the figure's own colour is still there
            // beneath it.
            if (q.added) {
                for (int c = 0; c < 3; c++)
                    l[c] += colour[c] * a;
                added[p] += (colour[0] + colour[1] + colour[2]) * a;
            } else {
                // Layers multiply: two at alpha 0.3 leave 0.49 of the pixel, which is under
                // SHOWS_THROUGH although neither hides it alone.
                keep[p] *= 1.0f - a;
                for (int c = 0; c < 3; c++)
                    l[c] = l[c] * (1.0f - a) + colour[c] * a;
                added[p] *= 1.0f - a;
            }
        }
    }
    size_t hidden = 0;
    for (size_t p = 0; p < figure.pixels.size(); p++) {
        const float* l = &light[p * 3];
        // Any one of three tests hides a pixel: too little showing through, the darkest gathered
        // channel at WASHED or more, or added light above what remains of its own. With a light of
        // 300 and a keep of 0.8, added light beyond 240 hides it.
        hidden += keep[p] < SHOWS_THROUGH || std::min({l[0], l[1], l[2]}) >= WASHED ||
                  keep[p] * figure.light[p] < added[p];
    }
    return float(hidden) / float(figure.pixels.size());
}

float box_drawn_share(const DrawnFrame& frame, const char* picture_name, const std::vector<SeenCell>& cells,
                      const SeenBox& box, float near)
{
    const int16_t picture = frame.picture(picture_name);
    if (picture < 0 || box.w <= 0.0f || box.h <= 0.0f)
        return 0.0f;
    // What shows about the box, pixel by pixel, as far as `near` out of it.
    const int reach = int(std::ceil(near));
    const int x0 = int(std::floor(box.x)) - reach, y0 = int(std::floor(box.y)) - reach;
    const int w = int(std::ceil(box.right())) + reach - x0, h = int(std::ceil(box.bottom())) + reach - y0;
    const SeenBox around{float(x0), float(y0), float(w), float(h)};
    std::vector<uint8_t> shows(size_t(w) * size_t(h), 0);
    for (const DrawnQuad& q : frame.quads) {
        if (q.picture != picture || !q.box.overlaps(around) || !one_of(q, cells))
            continue;
        const Shown s = shown_of(frame, q);
        // Clipping the quad to the grid keeps the index below in range for quads that reach far
        // beyond the box.
        const int qx0 = std::max(x0, int(std::floor(q.box.x))), qx1 = std::min(x0 + w, int(std::ceil(q.box.right())));
        const int qy0 = std::max(y0, int(std::floor(q.box.y))), qy1 = std::min(y0 + h, int(std::ceil(q.box.bottom())));
        for (int y = qy0; y < qy1; y++)
            for (int x = qx0; x < qx1; x++) {
                int tx, ty;
                float colour[3];
                uint8_t& on = shows[size_t(y - y0) * size_t(w) + size_t(x - x0)];
                if (!on && texel_at(q, float(x) + 0.5f, float(y) + 0.5f, tx, ty) && s.at(tx, ty, colour) * 255.0f >= SHOWS)
                    on = 1;
            }
    }
    int inside = 0, drawn = 0;
    for (int y = reach; y < h - reach; y++)
        for (int x = reach; x < w - reach; x++) {
            const float px = float(x0 + x) + 0.5f, py = float(y0 + y) + 0.5f;
            // Rounding outwards can bring in edge pixels whose centres lie outside the box; these
            // are not counted.
            if (px < box.x || px > box.right() || py < box.y || py > box.bottom())
                continue;
            inside++;
            bool found = false;
            // The search covers a disc, not a square. With near at 1.5 the reach is 2, but squared
            // distances up to 2.25 admit just the 3 x 3 block; with near at 0 the pixel itself
            // must show.
            for (int dy = -reach; dy <= reach && !found; dy++)
                for (int dx = -reach; dx <= reach && !found; dx++)
                    found = float(dx * dx + dy * dy) <= near * near && shows[size_t(y + dy) * size_t(w) + size_t(x + dx)];
            drawn += found;
        }
    // A box too thin to hold a pixel centre gives 0 instead of a division by zero.
    return inside ? float(drawn) / float(inside) : 0.0f;
}

bool drawn_on_figure(const DrawnFrame& frame, const SeenFigure& figure, const char* picture_name,
                     const std::vector<SeenCell>& cells, float margin)
{
    return !figure.empty() && box_drawn_share(frame, picture_name, cells, figure.box, margin) > 0.0f;
}

int drawn_behind_backdrop(const DrawnFrame& frame)
{
    int behind = 0;
    for (const DrawnQuad& q : frame.quads) {
        // A plain quad has a negative picture number. The box must cover the full 640 x 480
        // window, as a smaller black quad would leave something behind it in view.
        const bool backdrop = q.picture < 0 && !q.added && q.look.a == 255 && q.look.r == 0 && q.look.g == 0 &&
                              q.look.b == 0 && q.box.x <= 0.0f && q.box.y <= 0.0f && q.box.right() >= 640.0f &&
                              q.box.bottom() >= 480.0f;
        if (backdrop)
            return behind;
        behind++;
    }
    // Without a backdrop the count is dropped, since nothing was covered by one.
    return 0;
}

void FigureWatch::tally(const DrawnFrame& shown, const SeenFigure& figure, int frame)
{
    // A frame without the attack on the figure breaks the run, so longest joins only lost frames
    // that follow each other directly.
    if (!drawn_on_figure(shown, figure, picture, cells, 0.0f)) {
        run = 0;
        return;
    }
    on++;
    const float hidden = figure_hidden(shown, figure);
    most = std::max(most, hidden);
    run = hidden > FIGURE_LOST ? run + 1 : 0;
    longest = std::max(longest, run);
    if (hidden > FIGURE_LOST) {
        lost++;
        std::printf("  frame %d: %.0f%% of the figure hidden under the %s at (%.0f, %.0f)\n", frame,
                    double(hidden * 100.0f), what, double(figure.box.x), double(figure.box.y));
    }
}

void FigureWatch::print() const
{
    std::printf("  the %s on the figure in %d frames: the figure lost in %d (%d in a row at the most), %.0f%% of it "
                "hidden at the most\n",
                what, on, lost, longest, double(most * 100.0f));
}
