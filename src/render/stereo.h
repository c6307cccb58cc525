// Two-eye output: every primitive drawn twice into one 640 x 1080 game target,
// a first view at lines 0 to 479 moved right by a parallax that grows with the
// vertex's distance from the screen depth, a second view at lines 600 to 1079
// moved left by as much; at the end of the frame both views go side by side into
// the back buffer. It is on while stereo_requested and gx_stereo_active (gx.h)
// are both set; the device, the targets and the layout branch on it.
//
// "Stereo" 2 asks for the display driver's quad-buffer interface. No such
// interface exists under the graphics layer here, so the probe never finds it and
// the target creation turns method 2 into side by side, as it does for a driver
// without it.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

extern uint8_t stereo_method;      // "Stereo" modulo 3: 1 side by side, 2 quad buffer
extern uint8_t gx_depth_step;      // "Depth" modulo 6
extern int32_t gx_eye_shift;       // floor(gx_depth_scale x 30 + 0.5) pixels
extern int32_t gx_visible_width;   // 640 - 2 x gx_eye_shift
extern float gx_visible_min_y;     // a quad is drawn within this y extent
extern float gx_visible_max_y;
// The full-screen back buffer the views are put into.
extern uint16_t gx_back_width;
extern uint16_t gx_back_height;

// Where the second view starts in the game target.
constexpr float GX_SECOND_VIEW_Y = 600.0f;

// The depth step from the "Depth" setting: any value, negative ones too, picks one
// of the six steps; the scale in use becomes the configured one.
void gx_set_stereo_depth(int32_t value);

// Start-up state of the storage above, for tests.
void gx_stereo_reset();

// ---- the two-eye emitter set (GxVertexEmitters in gx.h) ----

// Count n, room for 2n vertices: both copies of each.
void gx_count_stereo(uint32_t n);
// Opens both copies of a vertex, moved apart by its parallax; keeps a quad only
// when it reaches near the screen and its y extent stays inside the visible band.
void gx_position_stereo(float x, float y, float z);
void gx_colour_stereo(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
void gx_texcoord_stereo(float u, float v);
// Both views into filter target A with the eyes' outer columns cut off, the
// filter pass over the whole target, then the views side by side.
void gx_compose_stereo();

// Counts the current group's two copies for drawing (gx_emitted) when it was
// marked kept and either the clip viewport is set or its y extent lies inside the
// visible band. Every group ends here: at the next group's first vertex, the last
// one at gx_end.
void gx_stereo_count_group();

// ---- device and target steps, called by the device and the composition ----

// At device start-up: two-eye output becomes possible; the quad-buffer
// interface is looked for and not found.
void gx_stereo_probe();

// After a creation, or before a reset with method 2: in a window two-eye output
// ends until "Stereo" is chosen anew; in full screen it is possible again.
// Without the quad-buffer interface there is no stereo display mode to reset
// into: the device is left as it was made (was_reset false) and the result is
// GPU_OK.
int32_t gx_stereo_select_mode(const GpuPresentParams& params, bool& was_reset);

// At target creation: in a window two-eye output is off (false); in full screen
// it notes the back buffer's size and returns true.
bool gx_stereo_query_line_offset();

// Settles the method for new targets: method 2, without the quad-buffer
// interface, becomes side by side.
void gx_stereo_prepare_targets();

// The composed picture (filter target A or B) into the back buffer: the second
// view in the left half, the first in the right half, the side panels in both.
void gx_stereo_pack_side_by_side(GpuTexture* source);
