/*
 * Runs a summoning from touch to companion, as three kinds of task linked by callbacks. A hit by
 * the player's box moves the spot out of its idle state, and its next update picks a kind and
 * spawns a controller, which it then waits on. The controller launches motes that close in on it,
 * swaps the music, creates the companion when its count runs out and restores the earlier track.
 * Motes read the controller's position and spin while they live, so they check that it is alive
 * before touching it. Sparkles share the motes' create function but need no controller.
 */
#include "creatures/summoning_spot.h"

#include <cmath>

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/companion.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr float PULSE_LOW = 0.7f, PULSE_HIGH = 1.0f, PULSE_STEP = 0.01f;
constexpr int32_t RING_STEP = 3, SPIN_STEP = 8;
constexpr float CENTRE = 20.0f;  // the spot's centre from its placement
constexpr float PLAYER_W = 40.0f, PLAYER_H = 48.0f;
constexpr int32_t FADE = 30;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
// Matches CREATURE145_GATHER_FRAMES: the motes use up their distance in 180 moves, just before the
// controller's 181st counted frame brings the companion. Changing one without the other pulls
// arrival and summoning apart.
constexpr float MOTE_FRAMES = 180.0f;
constexpr int32_t MOTE_TURN_STEP = 6, SPIRAL_STEP = 18;
// Red, green and blue move by different steps, so the channels drift out of phase and the mote's
// colour keeps changing.
constexpr int32_t TINT_STEPS[3] = {18, 15, 21};
constexpr int32_t TINT_TOP = 128;
constexpr int32_t SPARKLE_FULL_FRAMES = 16, SPARKLE_FADE = 5, SPARKLE_TINT_STEP = 2;
constexpr float FALL_ACCEL = 0.034f, FALL_TOP = 5.0f;
constexpr uint16_t SPARKLE_SET = 25, SPARKLE_CELL = 68;
constexpr int32_t BLEND_NORMAL = 2, BLEND_ADDITIVE = 4, STAGE_NORMAL = 2, STAGE_MINUS = 4;
constexpr float MOTE_U = 394.0f, MOTE_V = 50.0f, MOTE_SIZE = 36.0f;
constexpr float DEG = 3.14159265358979f / 180.0f;

// The spot's three quads: texel window, size, which ring angle turns it (-1 none), alpha.
struct RingQuad {
    float u, v, size;
    // Index into the spot's work array, where the update keeps that ring's angle in degrees; a
    // negative value selects the untransformed draw.
    int turn_slot;
    uint8_t alpha;
};
constexpr RingQuad RINGS[3] = {
    {464.0f, 60.0f, 60.0f, CREATURE145_WORK_RING1, 170},
    {520.0f, 60.0f, 60.0f, CREATURE145_WORK_RING2, 170},
    {580.0f, 40.0f, 80.0f, -1, 110},
};

// The controller's motes: offset, mode, angle, radii.
struct MoteSpec {
    float dx, dy;
    int32_t mode, angle;
    float rx, ry;
};
// A spiral's angle and radii must describe the same point as its offset: 180 degrees with radius
// 640 gives x -640 and y 0. The update recomputes the position from angle and radii alone, so a
// mismatched offset would make the mote jump on its first move.
constexpr MoteSpec SPIRAL_LEFT = {-640.0f, 0.0f, CREATURE145_MOTE_SPIRAL, 180, 640.0f, 320.0f};
constexpr MoteSpec SPIRAL_RIGHT = {640.0f, 0.0f, CREATURE145_MOTE_SPIRAL, 0, 640.0f, 320.0f};
constexpr MoteSpec STRAIGHT_UP = {0.0f, -480.0f, CREATURE145_MOTE_STRAIGHT, 0, 0.0f, 0.0f};
constexpr MoteSpec STRAIGHT_DOWN = {0.0f, 480.0f, CREATURE145_MOTE_STRAIGHT, 0, 0.0f, 0.0f};
constexpr MoteSpec MOTES_0[] = {STRAIGHT_UP, STRAIGHT_DOWN};
constexpr MoteSpec MOTES_1[] = {SPIRAL_LEFT, SPIRAL_RIGHT};
constexpr MoteSpec MOTES_2[] = {SPIRAL_LEFT, SPIRAL_RIGHT, STRAIGHT_DOWN, STRAIGHT_UP};
constexpr MoteSpec MOTES_3[] = {SPIRAL_LEFT, SPIRAL_RIGHT,
                                {0.0f, 480.0f, CREATURE145_MOTE_SPIRAL, 90, 240.0f, 480.0f},
                                {0.0f, -480.0f, CREATURE145_MOTE_SPIRAL, 270, 240.0f, 480.0f}};

// Each link names the pointer slot and the work slot of the serial that belong together. The
// spot's pair is filled through creature_hold_child; a mote gets its pointer as a spawn argument
// and mote_init stores the serial itself.
constexpr CreatureParentLink SPOT_CONTROLLER = {CREATURE145_PTR_CONTROLLER, CREATURE145_WORK_CONTROLLER_SERIAL};
constexpr CreatureParentLink MOTE_CONTROLLER = {0, CREATURE145_WORK_PARENT_SERIAL};

// The flags start at EQUIP_FIRST_ITEM, so an item number below that would index before the array.
bool equipped(uint8_t item)
{
    return equip_flags[item - EQUIP_FIRST_ITEM] != 0;
}

// A draw of the generator kept to its low bits.
int32_t draw_masked(int32_t mask)
{
    return rng_hash_mod(rng_next(), 32767) & mask;
}

// Takes off one turn at most, so steps must stay under 360. 361 becomes 1, while 360 itself is
// kept.
int32_t wrap_up(int32_t angle)
{
    return angle > 360 ? angle - 360 : angle;
}

// A tint channel bouncing between 0 and 128 by its step.
void bounce(int32_t& value, int32_t& falling, int32_t step)
{
    // Passing zero reflects the value: 10 less a step of 18 gives -8, which is stored as 8, and
    // the channel starts to rise.
    if (falling) {
        value -= step;
        if (value < 0) {
            value = -value;
            falling = 0;
        }
    } else {
        value += step;
        if (value > TINT_TOP) {
            value -= TINT_TOP;
            falling = 1;
        }
    }
}

// Red sits in the lowest byte, then green, then blue; mote_quad unpacks in the same order, so both
// must change together.
int32_t pack_tint(int32_t r, int32_t g, int32_t b)
{
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

bool cool_down_runs()
{
    return (flag_words[1] & CREATURE145_FW1_COOL_DOWN) != 0;
}

// Setup shared by motes and sparkles. The scroll is refreshed here because mote_init reads draw_x
// and draw_y right afterwards to fix its screen rectangle.
void light_common(Task* t)
{
    creature_init(t, {.front = true,
                      .sheet = CreatureSheet::system2,
                      .pause_mask = TASK_PAUSE_TRANSITION,
                      .life_param = -1,
                      .facing_param = -1,
                      .work_slots = 1});
    t->view = view_index;
    sprite_init_on_system_texture3(&t->sprite);
    obj_refresh_scroll(t);
}

// Expects the controller in ptrs[0] and dereferences it without a test, so the spawner must push
// it. Both mote modes end up with a per-frame step that spends the whole distance in MOTE_FRAMES
// moves.
void mote_init(Task* t, int32_t mode)
{
    // All three trail points begin at the spawn position, so the first draws have valid ghosts to
    // show before any head position has been recorded.
    for (int i = 0; i < 3; i++) {
        t->floats[CREATURE145_FLOAT_TRAIL + 2 * i] = t->x;
        t->floats[CREATURE145_FLOAT_TRAIL + 2 * i + 1] = t->y;
    }
    t->state = mode;
    t->update_fn = creature145_mote_update;
    t->draw_fn = creature145_mote_draw;
    const int32_t f = draw_masked(0xFF);
    int32_t* tint = &t->work[CREATURE145_WORK_TINT];
    // The channels are offset from one random value and brought back into range by adding 255 when
    // negative: a draw of 200 gives 200, 73, 200, and a draw of 100 gives 100, 228, 100.
    tint[0] = f;
    tint[1] = f - 127 < 0 ? f - 127 + 255 : f - 127;
    tint[2] = f - 255 < 0 ? f - 255 + 255 : f - 255;
    for (int i = 0; i < 3; i++)
        t->work[CREATURE145_WORK_TRAIL_TINT + i] = pack_tint(tint[0], tint[1], tint[2]);
    t->work[CREATURE145_WORK_SPIRAL] = t->ints[CREATURE145_INT_ANGLE];
    t->work[CREATURE145_WORK_QUAD_TURN] = 0;
    Task* controller = static_cast<Task*>(t->ptrs[0]);
    t->work[CREATURE145_WORK_PARENT_SERIAL] = int32_t(controller->serial);
    const float sx = t->draw_x, sy = t->draw_y;
    // The visible screen in room pixels, taken once at creation. Later scrolling does not move it,
    // and the draw hides whatever lies outside it.
    const float rect[4] = {sx, sy, sx + SCREEN_W, sy + SCREEN_H};
    for (int i = 0; i < 4; i++)
        t->floats[CREATURE145_FLOAT_RECT + i] = rect[i];
    for (int i = 0; i < 3; i++)
        t->work[CREATURE145_WORK_TINT_DIR + i] = draw_masked(1);
    if (mode == CREATURE145_MOTE_SPIRAL) {
        // The step here is a shrink of the radius, not a motion: 640 / 180 takes about 3.56 pixels
        // off the horizontal radius each frame.
        t->floats[CREATURE145_FLOAT_STEP_X] = t->floats[CREATURE145_FLOAT_RADIUS_X] / MOTE_FRAMES;
        t->floats[CREATURE145_FLOAT_STEP_Y] = t->floats[CREATURE145_FLOAT_RADIUS_Y] / MOTE_FRAMES;
        return;
    }
    // Straight motes aim at the controller's position at creation. Cosine and sine of the angle
    // times the distance give back dx and dy, so 480 pixels become about 2.67 per frame.
    const float dx = controller->x - t->x, dy = controller->y - t->y;
    const float d = std::sqrt(dx * dx + dy * dy);
    t->floats[CREATURE145_FLOAT_SPEED] = d / MOTE_FRAMES;
    float a = std::atan2(dy, dx);
    if (a < 0.0f)
        a += 2.0f * 3.14159265358979f;
    t->floats[CREATURE145_FLOAT_STEP_X] = std::cos(a) * d / MOTE_FRAMES;
    t->floats[CREATURE145_FLOAT_STEP_Y] = std::sin(a) * d / MOTE_FRAMES;
}

// Size and speed arrive as hundredths: size 50 is a scale of 0.5 and speed 150 is 1.5 pixels per
// frame along the angle. Every mode other than drift takes the falling branch below.
void sparkle_init(Task* t, int32_t mode)
{
    const float s = float(t->ints[CREATURE145_INT_SIZE]) / 100.0f;
    t->floats[CREATURE145_FLOAT_SCALE] = s;
    t->floats[CREATURE145_FLOAT_OFFSET] = -16.0f * s;
    const float v = float(t->ints[CREATURE145_INT_SPEED]) / 100.0f;
    const float b = float(t->ints[CREATURE145_INT_ANGLE]) * DEG;
    t->floats[CREATURE145_FLOAT_VX] = std::cos(b) * v;
    t->floats[CREATURE145_FLOAT_VY] = std::sin(b) * v;
    t->work[1] = 0;
    t->update_fn = creature145_sparkle_update;
    t->draw_fn = creature145_sparkle_draw;
    int32_t* tint = &t->work[CREATURE145_WORK_SPARKLE_TINT];
    if (mode == CREATURE145_SPARKLE_DRIFT) {
        t->state = 0;
        t->work[CREATURE145_WORK_ROTATION] = 0;
        tint[0] = tint[1] = tint[2] = 0;
        return;
    }
    t->state = 1;
    t->work[CREATURE145_WORK_ROTATION] = t->ints[CREATURE145_INT_ANGLE];
    for (int i = 0; i < 3; i++)
        tint[i] = draw_masked(0x7F);
    for (int i = 0; i < 3; i++)
        t->work[CREATURE145_WORK_SPARKLE_TINT_DIR + i] = draw_masked(1);
    // The spin depends on sideways speed and scale. At scale 1, a vx of 1 gives turn 4 and a step
    // of 4 degrees; a vx of -3 gives turn -4 and a step of -4, so the two spin opposite ways.
    const int32_t turn = int32_t((2.0f * t->floats[CREATURE145_FLOAT_VX] + 2.0f) * s);
    t->work[CREATURE145_WORK_SPIN_STEP] = turn >= 0 ? 8 - turn : -8 - turn;
}

// The comparisons are strict, so a point exactly on the border counts as outside.
bool inside_rect(const Task* t, float x, float y)
{
    const float* r = &t->floats[CREATURE145_FLOAT_RECT];
    return x > r[0] && x < r[2] && y > r[1] && y < r[3];
}

// One mote quad centred on the room point, turned about it.
void mote_quad(Task* t, float x, float y, int32_t turn, uint8_t alpha, int32_t tint)
{
    SpriteRecord* s = &t->sprite;
    sprite_set_colours(s, uint8_t(tint), uint8_t(tint >> 8), uint8_t(tint >> 16), alpha);
    const float sx = x - t->draw_x, sy = y - t->draw_y;
    math_set_rotation_about(float(turn), sx, sy);
    sprite_emit_quad_transformed(s, sx - s->width / 2.0f, sy - s->height / 2.0f, t->z, alpha, 0);
}

}  // namespace

// ================================================================ the spot

void creature145_create(Task* t)
{
    // While the cool-down flag is set the spot starts with neither a picture nor a touch test.
    const bool shown = !cool_down_runs();
    creature_init(t, {.front = true,
                      .sheet = CreatureSheet::system2,
                      .pause_mask = TASK_PAUSE_TRANSITION,
                      .life_param = -1,
                      .facing_param = -1,
                      .work_slots = 4,
                      .update = creature145_update,
                      .after_hit = shown ? creature145_hit : nullptr,
                      .draw = shown ? creature145_draw : nullptr});
    sprite_init_on_system_texture1(&t->sprite);
    t->ptrs[CREATURE145_PTR_CONTROLLER] = nullptr;
    t->floats[CREATURE145_FLOAT_PULSE] = PULSE_HIGH;
    // From here on x and y are the centre, which the touch test, the rings and the motes' target
    // rely on. The controller subtracts the same offset again when it places the companion.
    t->x += CENTRE;
    t->y += CENTRE;
}

// The steering items count only while the key item is equipped too, and the first match wins in
// the order luck, shooter, seeker. Without a match the placement parameter decides, shifted down
// by one, so 1 gives kind 0.
int32_t creature145_choose_kind(const Task* t)
{
    if (equipped(CREATURE145_ITEM_KEY)) {
        if (equipped(CREATURE145_ITEM_LUCK))
            return CREATURE145_KIND_LUCK;
        if (equipped(CREATURE145_ITEM_SHOOTER))
            return CREATURE145_KIND_SHOOTER;
        if (equipped(CREATURE145_ITEM_SEEKER))
            return CREATURE145_KIND_SEEKER;
    }
    // A parameter beyond kind 3 would make a companion with no work that never
    // stops rising: it chooses at random as 0 does.
    const int32_t p0 = t->ints[0];
    if (p0 >= 1 && p0 <= 4)
        return p0 - 1;
    // Of the 20 possible draws, one gives the seeker, three luck, three the shooter, and the
    // remaining 13 the healer.
    switch (rng_below(20)) {
    case 1:
        return CREATURE145_KIND_SEEKER;
    case 2:
    case 9:
    case 13:
        return CREATURE145_KIND_LUCK;
    case 4:
    case 11:
    case 17:
        return CREATURE145_KIND_SHOOTER;
    default:
        return CREATURE145_KIND_HEALER;
    }
}

bool creature145_update(Task* t)
{
    switch (t->state) {
    case CREATURE145_IDLE: {
        // The flag is read again on each idle update, so a cool-down that starts after creation
        // also removes the picture and the touch test.
        if (cool_down_runs()) {
            t->draw_fn = nullptr;
            t->after_hit_fn = nullptr;
            return false;
        }
        t->draw_fn = creature145_draw;
        t->after_hit_fn = creature145_hit;
        float& pulse = t->floats[CREATURE145_FLOAT_PULSE];
        int32_t& dir = t->work[CREATURE145_WORK_PULSE_DIR];
        // Direction 0 shrinks and 1 grows. The frame that finds the limit reached only flips the
        // direction, so the pulse rests there for one frame; a sweep from 1.0 to 0.7 takes about
        // 30 steps.
        if (dir == 0) {
            if (pulse > PULSE_LOW)
                pulse -= PULSE_STEP;
            else
                dir = 1;
        } else {
            if (pulse < PULSE_HIGH)
                pulse += PULSE_STEP;
            else
                dir = 0;
        }
        t->work[CREATURE145_WORK_RING1] = wrap_up(t->work[CREATURE145_WORK_RING1] + RING_STEP);
        int32_t& ring2 = t->work[CREATURE145_WORK_RING2];
        // Turns against the first ring: 0 less 3 gives -3, which becomes 357.
        ring2 -= RING_STEP;
        if (ring2 < 0)
            ring2 += 360;
        return true;
    }
    case CREATURE145_TOUCHED: {
        // The state moves on before the spawn and the touch test is dropped after it, so one touch
        // yields one controller.
        t->state = CREATURE145_WAITING;
        creature_spawn_at(t->x, t->y);
        task_push_int(creature145_choose_kind(t));
        Task* controller = slot_spawn(t->list, creature145_summon_create);
        t->after_hit_fn = nullptr;
        // A full pool made no controller: nothing was summoned, so the placement
        // is not used up.
        if (!creature_made(controller))
            return false;
        creature_hold_child(t, controller, SPOT_CONTROLLER);
        return true;
    }
    default:
        if (!creature_child_done(t, SPOT_CONTROLLER))
            return true;
        // Life is zeroed only on this path, after the controller has finished. The exit for a
        // failed spawn leaves it alone, and that difference separates a used placement from an
        // unused one.
        t->life = 0;
        return false;
    }
}

bool creature145_hit(Task* t)
{
    // Must come before the reads below, since player_ref is only usable while this flag is set.
    if (!player_ref_valid)
        return true;
    const float px = player_ref->base_x, py = player_ref->base_y;
    // The spot's centre, a single point, has to lie strictly inside the player's 40 by 48 box.
    // Only the state changes here; the spawning is left to the update.
    if (px < t->x && t->x < px + PLAYER_W && py < t->y && t->y < py + PLAYER_H) {
        t->state = CREATURE145_TOUCHED;
        t->queue_draw_fn = nullptr;
        t->draw_fn = nullptr;
    }
    return true;
}

void creature145_draw(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_ADDITIVE);
    // Three quads of four vertices; the count has to follow the size of RINGS.
    gx_begin(GX_QUADS, 12);
    const float pulse = t->floats[CREATURE145_FLOAT_PULSE];
    for (const RingQuad& q : RINGS) {
        sprite_set_uv_rect(s, q.u, q.v, q.size, q.size);
        // The pulse scales the drawn size but not the texel window, and left and top are derived
        // from the scaled size so that the rings breathe about their centre.
        s->width = s->height = q.size * pulse;
        const float left = sx - s->width / 2.0f, top = sy - s->height / 2.0f;
        if (q.turn_slot < 0) {
            sprite_emit_quad(s, left, top, t->z, q.alpha, 0);
            continue;
        }
        math_set_rotation_about(float(t->work[q.turn_slot]), sx, sy);
        sprite_emit_quad_transformed(s, left, top, t->z, q.alpha, 0);
    }
    gx_end();
}

// ================================================================ the controller

void creature145_summon_create(Task* t)
{
    creature_init(t, {.front = true,
                      .sheet = CreatureSheet::system2,
                      .pause_mask = 0,
                      .life_param = -1,
                      .facing_param = -1,
                      .float_slots = 2,
                      .update = creature145_summon_update,
                      .queue_draw = nullptr,
                      .destroy = creature145_summon_destroy});
    t->view = view_index;
    obj_refresh_scroll(t);
    // The four-mote set is the default and serves the seeker, which has no case of its own. Luck
    // changes the set but keeps the count of 4.
    const MoteSpec* motes = MOTES_3;
    int count = 4;
    switch (t->ints[CREATURE145_INT_KIND]) {
    case CREATURE145_KIND_HEALER:
        motes = MOTES_0;
        count = 2;
        break;
    case CREATURE145_KIND_SHOOTER:
        motes = MOTES_1;
        count = 2;
        break;
    case CREATURE145_KIND_LUCK:
        motes = MOTES_2;
        break;
    default:
        break;
    }
    for (int i = 0; i < count; i++) {
        const MoteSpec& m = motes[i];
        creature_spawn_at(t->x + m.dx, t->y + m.dy);
        // The push order is the argument layout read back through the CREATURE145_INT slots. Radii
        // are pushed for spirals only, because straight motes never read those two floats.
        task_push_int(m.mode);
        task_push_int(100);
        task_push_int(m.angle);
        task_push_ptr(t);
        if (m.mode == CREATURE145_MOTE_SPIRAL) {
            task_push_float(m.rx);
            task_push_float(m.ry);
        }
        slot_spawn(t->list, creature145_light_create);
    }
    t->state = CREATURE145_GATHERING;
    // Has to be saved before the request below, since this is the track the controller later
    // brings back.
    t->work[CREATURE145_WORK_SAVED_TRACK] = bgm_current_track;
    bgm_request(CREATURE145_TRACK, BGM_MODE_PLAY, FADE);
}

bool creature145_summon_update(Task* t)
{
    const int32_t saved = t->work[CREATURE145_WORK_SAVED_TRACK];
    // While locked, the count and the spin stand still. The earlier track is asked for only if the
    // summoning track is current, requested and still sounding, so music chosen elsewhere is left
    // alone.
    if (flag_words[0] & CREATURE145_FW0_LOCKED) {
        if (bgm_current_track == CREATURE145_TRACK && bgm_requested_track == CREATURE145_TRACK && bgm_is_active())
            bgm_request(saved, BGM_MODE_PLAY, FADE);
        return true;
    }
    if ((flag_words[0] & CREATURE145_FW0_HELD) || (flag_words[2] & CREATURE145_FW2_SCRIPTED))
        return true;
    int32_t& spin = t->work[CREATURE145_WORK_SPIN];
    switch (t->state) {
    case CREATURE145_GATHERING:
        // The increment comes before the test, so counts 1 to 180 only wait and 181 triggers the
        // summoning.
        if (++t->work[CREATURE145_WORK_COUNT] > CREATURE145_GATHER_FRAMES) {
            game_start_timed_mode();
            creature_spawn_at(t->x - CENTRE, t->y - CENTRE);
            task_push_int(t->ints[CREATURE145_INT_KIND]);
            // If no task is made, the pushed kind is cleared so that it cannot reach the next
            // creation. The controller goes on to the jingle either way.
            if (!task_create(t->list, creature145_companion_create))
                slot_clear_args();
            t->state = CREATURE145_JINGLE;
        }
        spin = wrap_up(spin + SPIN_STEP);
        return true;
    case CREATURE145_JINGLE:
        spin = wrap_up(spin + SPIN_STEP);
        // Another track has taken over, so the controller ends without restoring the saved one
        // over it.
        if (bgm_current_track != CREATURE145_TRACK)
            return false;
        if (bgm_is_active())
            return true;
        bgm_request(saved, BGM_MODE_PLAY_KEEP, FADE);
        return false;
    default:
        return true;
    }
}

void creature145_summon_destroy(Task* t)
{
    // Covers a controller that goes away because the player left for another room or screen of the
    // same field. It restores the music only if the summoning track is current with no request
    // outstanding; after a change of field the music is not touched.
    if (bgm_current_track == CREATURE145_TRACK && bgm_requested_track == -1 && cur_field == t->field_no &&
        (cur_room != t->room_no || cur_screen != t->screen_no))
        bgm_request(t->work[CREATURE145_WORK_SAVED_TRACK], BGM_MODE_PLAY, FADE);
    slot_release(t, t->life);
}

// ================================================================ the lights

void creature145_light_create(Task* t)
{
    light_common(t);
    // Routes by mode, with everything that is not a mote mode becoming a sparkle. The size slot is
    // written last and lies beyond the slots that either init fills.
    const int32_t mode = t->ints[CREATURE145_INT_MODE];
    if (mode == CREATURE145_MOTE_STRAIGHT || mode == CREATURE145_MOTE_SPIRAL)
        mote_init(t, mode);
    else
        sparkle_init(t, mode);
    t->floats[CREATURE145_FLOAT_SIZE] = float(t->ints[CREATURE145_INT_SIZE]) / 100.0f;
}

// Pushes no pointer argument, so it suits the sparkle modes only: mote_init would need a
// controller in ptrs[0].
Task* creature145_spawn_light(int16_t list, float x, float y, int32_t mode, int32_t size, int32_t angle,
                              int32_t speed)
{
    creature_spawn_at(x, y);
    task_push_int(mode);
    task_push_int(size);
    task_push_int(angle);
    task_push_int(speed);
    return slot_spawn(list, creature145_light_create);
}

bool creature145_mote_update(Task* t)
{
    // Ends the mote with its controller, and must precede the reads of the controller's position
    // below.
    if (!creature_parent_alive(t, MOTE_CONTROLLER))
        return false;
    // Allows 180 moves and ends on the 181st update.
    if (++t->work[CREATURE145_WORK_AGE] > int32_t(MOTE_FRAMES))
        return false;
    t->work[CREATURE145_WORK_QUAD_TURN] = wrap_up(t->work[CREATURE145_WORK_QUAD_TURN] + MOTE_TURN_STEP);
    for (int i = 0; i < 3; i++)
        bounce(t->work[CREATURE145_WORK_TINT + i], t->work[CREATURE145_WORK_TINT_DIR + i], TINT_STEPS[i]);
    if (t->state == CREATURE145_MOTE_STRAIGHT) {
        t->x += t->floats[CREATURE145_FLOAT_STEP_X];
        t->y += t->floats[CREATURE145_FLOAT_STEP_Y];
        return true;
    }
    const Task* controller = static_cast<const Task*>(t->ptrs[0]);
    int32_t& angle = t->work[CREATURE145_WORK_SPIRAL];
    angle -= SPIRAL_STEP;
    if (angle < 0)
        angle += 360;
    // The position is rebuilt from the controller each frame, using the radii before they shrink.
    // The first move of a left spiral is therefore at 162 degrees with the full 640 by 320 radii.
    t->x = controller->x + std::cos(float(angle) * DEG) * t->floats[CREATURE145_FLOAT_RADIUS_X];
    t->y = controller->y + std::sin(float(angle) * DEG) * t->floats[CREATURE145_FLOAT_RADIUS_Y];
    t->floats[CREATURE145_FLOAT_RADIUS_X] -= t->floats[CREATURE145_FLOAT_STEP_X];
    t->floats[CREATURE145_FLOAT_RADIUS_Y] -= t->floats[CREATURE145_FLOAT_STEP_Y];
    return true;
}

// Draws three ghosts from stored head positions, then the head, and records that head as the
// newest ghost. The trail advances here and not in the update, so its spacing follows the number
// of draws.
void creature145_mote_draw(Task* t)
{
    if (!creature_parent_alive(t, MOTE_CONTROLLER))
        return;
    const Task* controller = static_cast<const Task*>(t->ptrs[0]);
    obj_refresh_scroll(t);
    SpriteRecord* s = &t->sprite;
    sprite_bind_texture(s);
    gx_set_blend_preset(BLEND_NORMAL);
    gx_set_texture_stage_preset(STAGE_MINUS);
    sprite_set_uv_rect(s, MOTE_U, MOTE_V, MOTE_SIZE, MOTE_SIZE);
    s->width = s->height = MOTE_SIZE * t->floats[CREATURE145_FLOAT_SIZE];
    // Room for exactly three ghosts and one head. Points outside the screen rectangle are emitted
    // with alpha 0 instead of being skipped, which keeps the vertex count right.
    gx_begin(GX_QUADS, 16);
    float* trail = &t->floats[CREATURE145_FLOAT_TRAIL];
    int32_t* tints = &t->work[CREATURE145_WORK_TRAIL_TINT];
    const int32_t turn = t->work[CREATURE145_WORK_QUAD_TURN];
    for (int k = 0; k < 3; k++) {
        // Older ghosts lag further behind in angle and are fainter: lags of 9, 6 and 3 degrees go
        // with alphas 80, 140 and 200. A turn of 6 gives 357, 0 and 3.
        int32_t a = turn - (9 - 3 * k);
        if (a < 0)
            a += 360;
        const float x = trail[2 * k], y = trail[2 * k + 1];
        mote_quad(t, x, y, a, inside_rect(t, x, y) ? uint8_t(80 + 60 * k) : 0, tints[k]);
    }
    // Shifts the points and tints one place towards the oldest. This has to follow the ghost draws
    // and precede the store of the new head in the last place.
    for (int k = 0; k < 2; k++) {
        trail[2 * k] = trail[2 * k + 2];
        trail[2 * k + 1] = trail[2 * k + 3];
        tints[k] = tints[k + 1];
    }
    // The head, turned about the controller by its spin.
    const float spin = float(controller->work[CREATURE145_WORK_SPIN]) * DEG;
    // The offset from the controller is rotated for display only; t->x and t->y stay unspun. At a
    // spin of 90 degrees a mote 480 above the controller is drawn 480 to its right.
    const float dx = t->x - controller->x, dy = t->y - controller->y;
    const float hx = controller->x + dx * std::cos(spin) - dy * std::sin(spin);
    const float hy = controller->y + dx * std::sin(spin) + dy * std::cos(spin);
    const int32_t* tint = &t->work[CREATURE145_WORK_TINT];
    const int32_t head_tint = pack_tint(tint[0], tint[1], tint[2]);
    trail[4] = hx;
    trail[5] = hy;
    tints[2] = head_tint;
    mote_quad(t, hx, hy, turn, inside_rect(t, hx, hy) ? 200 : 0, head_tint);
    gx_end();
    // Put back so that later draws do not inherit the mote's texture stage.
    gx_set_texture_stage_preset(STAGE_NORMAL);
}

bool creature145_sparkle_update(Task* t)
{
    obj_refresh_scroll(t);
    // From the 16th update on, alpha drops by 5 per frame, clamped at 0 so the byte cannot wrap
    // round. The zero test comes first, so the sparkle ends on the update after it has faded out;
    // a full 255 would take 51 steps.
    if (++t->work[CREATURE145_WORK_AGE] >= SPARKLE_FULL_FRAMES) {
        if (creature_alpha(t) == 0)
            return false;
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(c[3] < SPARKLE_FADE ? 0 : c[3] - SPARKLE_FADE);
    }
    int32_t& rotation = t->work[CREATURE145_WORK_ROTATION];
    if (t->state == 0) {
        rotation = wrap_up(rotation + 3);
    } else {
        for (int i = 0; i < 3; i++)
            bounce(t->work[CREATURE145_WORK_SPARKLE_TINT + i], t->work[CREATURE145_WORK_SPARKLE_TINT_DIR + i],
                   SPARKLE_TINT_STEP);
        // The step may be negative, so both ends are corrected. The draw casts the angle to an
        // unsigned type and relies on it not being below 0.
        rotation += t->work[CREATURE145_WORK_SPIN_STEP];
        if (rotation < 0)
            rotation += 360;
        rotation = wrap_up(rotation);
    }
    t->x += t->floats[CREATURE145_FLOAT_VX];
    t->y += t->floats[CREATURE145_FLOAT_VY];
    // Gravity applies to falling sparkles only, after the move. The speed is tested before the
    // addition, so it can end slightly above 5 but by less than one step of 0.034.
    if (t->state != 0 && t->floats[CREATURE145_FLOAT_VY] < FALL_TOP)
        t->floats[CREATURE145_FLOAT_VY] += FALL_ACCEL;
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // A sparkle that leaves the current screen ends at once, even before it has faded; the borders
    // themselves still count as on screen.
    return sx >= 0.0f && sx <= SCREEN_W && sy >= 0.0f && sy <= SCREEN_H;
}

void creature145_sparkle_draw(Task* t)
{
    gx_set_blend_preset(BLEND_NORMAL);
    gx_set_texture_stage_preset(STAGE_MINUS);
    const int32_t* tint = &t->work[CREATURE145_WORK_SPARKLE_TINT];
    // Only the three colour bytes are written, because the fourth holds the fade kept by the
    // update.
    for (auto& c : t->sprite.corner_colours) {
        c[0] = uint8_t(tint[0]);
        c[1] = uint8_t(tint[1]);
        c[2] = uint8_t(tint[2]);
    }
    const float s = t->floats[CREATURE145_FLOAT_SCALE];
    anim_draw_cell(SPARKLE_SET, SPARKLE_CELL, t, uint16_t(t->work[CREATURE145_WORK_ROTATION]), s, s, 0.0f, 0.0f,
                   -16.0f * s, -16.0f * s);
    gx_set_texture_stage_preset(STAGE_NORMAL);
}
