// Two-eye output: both views of every primitive in one 640 x 1080 game target,
// put out side by side or through the quad-buffer interface. The device and the
// composition branch here while it is active (stereo_requested and
// gx_stereo_active, in gx.h).
#pragma once
#include <cstdint>

#include "platform/gpu.h"

extern uint8_t stereo_method;      // "Stereo" modulo 3: 1 side by side, 2 quad buffer
extern uint8_t gx_depth_step;      // "Depth" modulo 6
extern int32_t gx_eye_shift;       // floor(gx_depth_scale x 30 + 0.5) pixels
extern int32_t gx_visible_width;   // 640 - 2 x gx_eye_shift
extern float gx_visible_min_y;     // a quad is drawn within this y extent
extern float gx_visible_max_y;
extern uint8_t gx_qb_output;       // the per-frame quad-buffer copy is on

// The depth step from the "Depth" setting: any value, negative ones too, picks one
// of the six steps; the scale in use becomes the configured one.
void gx_set_stereo_depth(int32_t value);

// Start-up state of the storage above, for tests.
void gx_stereo_reset();

// ---- device and target steps of two-eye output, called by the device and the composition ----

// PENDING: probe the quad-buffer interface with a temporary 2 x 2 device from the
// full-screen template (set gx_stereo_active; skip when the probe already
// succeeded; command 1 and command 6 on the "AQBS" surface; keep the driver's
// stereo modes; set gx_qb_status bit 0 on success, clear it and device_state bit 0
// on failure).
void gx_stereo_probe(const GpuPresentParams& fullscreen_template);

// PENDING: pick the quad-buffer display mode after a creation or before a reset:
// clear gx_qb_output; in a window clear gx_stereo_active, stereo_requested and
// stereo_method; in full screen set gx_stereo_active and, with method 2 requested,
// find the stereo mode of the back buffer's size, send command 1 and reset the
// device into it (gx_qb_present, copied to gx_present_current). was_reset tells
// whether the device was reset; the result is the error, if any. Until it is
// built, two-eye output falls back to mono the way every failure of it does:
// stereo_requested and stereo_method are cleared and nothing is reset.
int32_t gx_stereo_select_mode(const GpuPresentParams& params, bool& was_reset);

// PENDING: settle the method for new targets: query the right view's line offset
// (gx_stereo_query_line_offset); with method 2, a failed probe or fewer than two
// simultaneous render targets release the command surface and fall back to
// method 1, else create gx_qb_target at the back buffer's size. Until it is built
// nothing is created.
void gx_stereo_prepare_targets();

// PENDING: release gx_qb_target and the "AQBS" command surface when they exist.
// Until it is built there is nothing to release.
void gx_stereo_release_targets();

// PENDING: the two-eye layout: the effect's "HEIGHT" 1080, full viewport 640 x 1080;
// with method 1 work on half the back buffer (fit mode 0 falls to 1 when the half
// is below 640 x 480; fit modes 0 and 1 double the vertical scale and take the
// vertical offset from the full height; side panels within the half). Returns true
// when it worked the layout out; until it is built it returns false and the mono
// layout is used.
bool gx_stereo_update_screen_layout();

// PENDING: after a present while gx_qb_output is set, copy the second view and then
// the first into gx_qb_target and on into the back buffer, each after command 8
// selecting its eye. Until it is built nothing is copied (gx_qb_output is never set).
void gx_stereo_copy_quad_buffer();
