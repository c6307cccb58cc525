/*
 * Runs two independent tasks, the timed stop of the world and the ring. Each create function hangs
 * its callbacks on the task, and an update that returns false ends it. The stop raises bits in
 * flag_words and task_pause_bits, saves the pending music request and counts frames; its destroy
 * takes the bits down and reads bgm_requested_track to learn whether other music was asked for
 * meanwhile. The ring works from its own slots: create derives span and direction, step moves
 * radius and colour, draw reads them.
 */
#include "effects/time_stop.h"

#include <cmath>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/system.h"
#include "core/task.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

namespace {

enum : int {
    TS_INT_LENGTH = 0,
    TS_WORK_COUNT = 0,
    TS_WORK_MUSIC = 3,
    TS_SOUND_TICK = 45,
    TS_SOUND_PRIORITY = 15,
    TS_TICK_FRAMES = 60,
    TS_MUSIC_FADE = 30,
};

enum : int {
    RING_INT_START = 0,  // 0..3 red, green, blue, alpha
    RING_INT_END = 4,    // 4..7
    RING_INT_GROWS = 8,
    RING_FLOAT_DEPTH = 0,
    RING_FLOAT_START = 1,
    RING_FLOAT_END = 2,
    RING_FLOAT_GROWTH = 3,
    RING_FLOAT_ACCEL = 4,
    RING_FLOAT_DIR = 5,
    RING_FLOAT_SPAN = 6,
    RING_FLOAT_SPEED = 7,
    RING_FLOAT_RADIUS = 8,
    RING_FLOAT_COLOUR_SPAN = 9,    // 9..12
    RING_FLOAT_COLOUR_START = 13,  // 13..16
    RING_WORK_VIEW = 1,
    RING_WORK_COLOUR = 4,  // 4..7
    RING_RIM_POINTS = 61,  // every 6 degrees, the first again at 360
    RING_STAGE_COLOUR_ONLY = 3,
    RING_STAGE_TEXTURED = 2,
    RING_BLEND_INVERT = 12,
};

// Rim points beyond these lines are pulled back onto them along their spoke.
constexpr float RING_TOP = -100.0f, RING_BOTTOM = 580.0f, RING_LEFT = -100.0f, RING_RIGHT = 740.0f;
constexpr float RING_DEG_TO_RAD = 3.14159265358979f / 180.0f;

void tick()
{
    se_play(TS_SOUND_TICK, TS_SOUND_PRIORITY);
}

// The point moved along the line from the centre until its coordinate `along`
// lies on `edge`.
void ring_pull(float cx, float cy, float& x, float& y, bool vertical, float edge)
{
    const float from = vertical ? cy : cx;
    const float to = vertical ? y : x;
    // A point level with the centre on this axis has no crossing with the edge, and the division
    // below would be by zero.
    if (to == from)
        return;
    // The share of the spoke that is kept, used on both axes so the angle stays the same. With cy
    // 240, y 680 and edge 580 it is 340 / 440, about 0.77.
    const float k = (edge - from) / (to - from);
    x = cx + (x - cx) * k;
    y = cy + (y - cy) * k;
}

}  // namespace

// ---- the time stop ----

void fx_time_stop_create(Task* t)
{
    t->update_fn = fx_time_stop_update;
    t->destroy_fn = fx_time_stop_destroy;
    task_pause_bits |= TASK_PAUSE_TIME_STOP;
    t->work[TS_WORK_COUNT] = 0;
    t->work[TS_WORK_MUSIC] = bgm_requested_track;
    // Emptied so that destroy can tell a request made during the stop from the one saved above.
    bgm_requested_track = -1;
    flag_words[0] |= TIME_STOP_FW0_STOPPED;
    // A time stop already running has paused the music.
    if (!(flag_words[4] & TIME_STOP_FW4_MUSIC_HELD))
        bgm_request(-1, BGM_MODE_PAUSE, TS_MUSIC_FADE);
    tick();
    // Goes up after the pause request, since requests made under this bit are only recorded.
    flag_words[4] |= TIME_STOP_FW4_MUSIC_HELD;
    tracked_task = t;
}

bool fx_time_stop_update(Task* t)
{
    // These bits have the values of FIELDCTL_FW0_WARP_SCREEN and FIELDCTL_FW0_MENU_OPEN, so either
    // screen freezes the count. A request to end also waits until both are down.
    if (flag_words[0] & (TIME_STOP_FW0_MENU | TIME_STOP_FW0_HELD))
        return true;
    if (flag_words[3] & TIME_STOP_FW3_END) {
        // Taken down here, or it would also end the next time stop.
        flag_words[3] &= ~TIME_STOP_FW3_END;
        return false;
    }
    // Raised before the tests: a length of 120 ticks at 60 and 120 and ends on the 120th counted
    // frame.
    const int32_t count = ++t->work[TS_WORK_COUNT];
    if (count % TS_TICK_FRAMES == 0)
        tick();
    // A length of none or less ends it on its first counted frame.
    return count < t->ints[TS_INT_LENGTH];
}

void fx_time_stop_destroy(Task* t)
{
    flag_words[0] &= ~TIME_STOP_FW0_STOPPED;
    flag_words[4] &= ~TIME_STOP_FW4_MUSIC_HELD;
    // A later time stop that took over stays the one outside code can end.
    if (tracked_task == t)
        tracked_task = nullptr;
    if (!(flag_words[4] & TIME_STOP_FW4_KILLED) && player_life() >= 1 && !system_flag(SYSF_TASK_CLEARING)) {
        // -1 means nothing was asked for during the stop, so the request saved at the start comes
        // back, or the current track if there was none.
        if (bgm_requested_track == -1) {
            const int32_t kept = t->work[TS_WORK_MUSIC];
            bgm_request(kept != -1 ? kept : bgm_current_track, BGM_MODE_PLAY_KEEP, TS_MUSIC_FADE);
        } else {
            // Asked for while the music was held: it plays now.
            bgm_request(bgm_requested_track, BGM_MODE_PLAY, TS_MUSIC_FADE);
        }
    }
    flag_words[4] &= ~TIME_STOP_FW4_KILLED;
    task_pause_bits &= ~uint32_t(TASK_PAUSE_TIME_STOP);
}

// ---- the ring ----

void fx_time_stop_ring_create(Task* t)
{
    t->update_fn = fx_time_stop_ring_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = fx_time_stop_ring_draw;
    t->state = 0;
    float* f = t->floats;
    t->depth = int32_t(f[RING_FLOAT_DEPTH]);
    t->z = float(int16_t(t->depth));
    if (f[RING_FLOAT_START] == 0.0f)
        f[RING_FLOAT_START] = 1.0f;
    if (f[RING_FLOAT_END] == 0.0f)
        f[RING_FLOAT_END] = 1.0f;
    f[RING_FLOAT_DIR] = f[RING_FLOAT_END] > f[RING_FLOAT_START] ? 1.0f : -1.0f;
    f[RING_FLOAT_SPAN] = f[RING_FLOAT_END] - f[RING_FLOAT_START];
    // The first step adds the acceleration again before moving. With acceleration 2, growth 1 and
    // start radius 1, a growing ring has radius 5 after one step and 12 after two.
    f[RING_FLOAT_SPEED] = f[RING_FLOAT_ACCEL];
    f[RING_FLOAT_RADIUS] = f[RING_FLOAT_START];
    for (int c = 0; c < 4; c++) {
        const int32_t start = t->ints[RING_INT_START + c];
        f[RING_FLOAT_COLOUR_SPAN + c] = float(t->ints[RING_INT_END + c] - start);
        f[RING_FLOAT_COLOUR_START + c] = float(start);
        t->work[RING_WORK_COLOUR + c] = start;
    }
    // Kept for draw, which subtracts the scroll of this same view, so the ring stays at its place
    // in the room while the screen scrolls.
    t->work[RING_WORK_VIEW] = view_index;
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    t->x += sx;
    t->y += sy;
}

bool fx_time_stop_ring_update(Task* t)
{
    return t->ints[RING_INT_GROWS] == 0 || fx_time_stop_ring_step(t);
}

bool fx_time_stop_ring_step(Task* t)
{
    if (t->state == 1)
        return false;
    float* f = t->floats;
    f[RING_FLOAT_SPEED] += f[RING_FLOAT_ACCEL];
    f[RING_FLOAT_ACCEL] += f[RING_FLOAT_GROWTH];
    const float dir = f[RING_FLOAT_DIR];
    const float radius = f[RING_FLOAT_RADIUS] += f[RING_FLOAT_SPEED] * dir;
    const float start = f[RING_FLOAT_START], end = f[RING_FLOAT_END];
    if (dir > 0.0f ? radius >= end : radius <= end)
        return false;
    // Equal radii would divide by nothing: the colour is then at its end.
    float fraction = 1.0f;
    if (dir > 0.0f && end - start != 0.0f)
        fraction = radius / (end - start);
    else if (dir < 0.0f && start - end != 0.0f)
        fraction = (start - end - radius) / (start - end);
    if (fraction >= 1.0f) {
        fraction = 1.0f;
        // This step still returns true with the end colour set; the next one ends the ring,
        // whatever its radius.
        t->state = 1;
    }
    for (int c = 0; c < 4; c++)
        t->work[RING_WORK_COLOUR + c] =
            int32_t(f[RING_FLOAT_COLOUR_START + c] + f[RING_FLOAT_COLOUR_SPAN + c] * fraction);
    return true;
}

void fx_time_stop_ring_draw(Task* t)
{
    gx_set_texture_stage_preset(RING_STAGE_COLOUR_ONLY);
    gx_set_blend_preset(RING_BLEND_INVERT);
    float sx, sy;
    room_get_scroll(t->work[RING_WORK_VIEW], &sx, &sy);
    const float cx = t->x - sx, cy = t->y - sy;
    const float radius = t->floats[RING_FLOAT_RADIUS];
    const float depth = t->floats[RING_FLOAT_DEPTH];
    const int32_t* colour = &t->work[RING_WORK_COLOUR];
    const uint8_t red = uint8_t(colour[0]), green = uint8_t(colour[1]), blue = uint8_t(colour[2]),
                  alpha = uint8_t(colour[3]);
    // The count must match the vertices sent below, the centre and 61 rim points.
    gx_begin(GX_TRIANGLE_FAN, RING_RIM_POINTS + 1);
    auto vertex = [&](float x, float y) {
        gx_vertex_pos(x, y, depth);
        gx_vertex_colour(alpha, red, green, blue);
        gx_vertex_uv(0.0f, 0.0f);
    };
    vertex(cx, cy);
    for (int i = 0; i < RING_RIM_POINTS; i++) {
        // Angle 0 points straight up and the points run clockwise on the screen: i = 15 lies to
        // the right, i = 60 closes the fan.
        const float a = float(i * 6) * RING_DEG_TO_RAD;
        float x = cx + std::sin(a) * radius;
        float y = cy - std::cos(a) * radius;
        if (y < RING_TOP)
            ring_pull(cx, cy, x, y, true, RING_TOP);
        else if (y > RING_BOTTOM)
            ring_pull(cx, cy, x, y, true, RING_BOTTOM);
        else if (x < RING_LEFT)
            ring_pull(cx, cy, x, y, false, RING_LEFT);
        else if (x > RING_RIGHT)
            ring_pull(cx, cy, x, y, false, RING_RIGHT);
        vertex(x, y);
    }
    gx_end();
    // Preset 2 binds again the texture preset 3 took off.
    gx_set_texture_stage_preset(RING_STAGE_TEXTURED);
}
