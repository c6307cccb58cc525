// What a drawn frame shows of the player in the final guardian's arena, read
// as a player reads the window (support/drawn_frame.h): the player's figure,
// how much of it the quads drawn over it hide, and whether an attack of the
// guardian is drawn on it.
#pragma once

#include <cstdint>
#include <vector>

#include "support/drawn_frame.h"

// The player's figure in a frame: the screen pixels its body's quads cover.
struct SeenFigure {
    std::vector<SeenPoint> pixels;  // pixel centres
    std::vector<float> light;       // each one's own colour, its channels summed
    SeenBox box;                    // about them
    size_t last_quad = 0;           // the index of its last quad in the frame
    bool empty() const { return pixels.empty(); }
};
// The figure of the demo player sheet's body cells as the frame draws it:
// empty when it shows none.
SeenFigure seen_figure(const DrawnFrame& frame);

// The share of the figure's pixels (0..1) that the quads drawn after it hide,
// texel by texel: what is laid over a pixel hides it once less than half of
// the pixel shows through; light hides it once it is bright in every channel,
// washing the figure out, or once the light added onto it outshines the
// pixel's own colour (the figure turns the colour of the light). The player's
// own sheet (its blade, its flashes) hides none.
float figure_hidden(const DrawnFrame& frame, const SeenFigure& figure);
// A figure more than this share of which is hidden is one a player loses
// sight of.
constexpr float FIGURE_LOST = 0.5f;

// The share of the box's pixels (0..1) that lie within `near` pixels of a
// texel that shows at all, of a quad of picture `picture_name` showing one of
// `cells`: how much of where an attack hurts the frame shows it.
float box_drawn_share(const DrawnFrame& frame, const char* picture_name, const std::vector<SeenCell>& cells,
                      const SeenBox& box, float near);
// Whether such a texel lies within `margin` pixels of the figure's box: an
// attack drawn on the player.
bool drawn_on_figure(const DrawnFrame& frame, const SeenFigure& figure, const char* picture_name,
                     const std::vector<SeenCell>& cells, float margin);

// What the window showed of the figure, frame after frame, while one kind of
// attack (its cells of picture `picture`) was drawn on it: the frames it was,
// those of them in which more than FIGURE_LOST of the figure was hidden (each
// printed), the most of them in a row and the largest share hidden.
struct FigureWatch {
    const char* what;
    const char* picture;
    std::vector<SeenCell> cells;
    int on = 0, lost = 0, longest = 0;
    float most = 0.0f;
    int run = 0;  // the frames lost in a row so far

    void tally(const DrawnFrame& shown, const SeenFigure& figure, int frame);
    void print() const;
};

// How many quads the frame draws before the first opaque black quad over the
// whole screen (the arena's backdrop): drawn behind it, they never show.
int drawn_behind_backdrop(const DrawnFrame& frame);
