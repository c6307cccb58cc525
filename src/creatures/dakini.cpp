/*
 * Runs a creature through a cycle of timed steps, with an optional detour in which it flickers
 * out, moves and flickers in again. dakini_update advances one shared timer each frame, checks the
 * watched game flag and then runs the current state; step_due turns the timer into steps, and the
 * step picks the cell, the movement and the flicker pattern. The hidden slot links update, hit and
 * draw: it blanks the picture during the flicker and, after a defeat, marks a payout still to be
 * made.
 */
#include "creatures/dakini.h"

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/gx.h"
#include "world/coll.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/scriptdata.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect DAKINI_BODY = {0, 12, 40, 40};
constexpr CreatureRect DAKINI_FEET = {5, 10, 30, 50};
constexpr float DAKINI_PACE = 4.0f;
constexpr int32_t DAKINI_WAIT = 5;
constexpr int32_t DAKINI_WAIT_LOOK = 30;  // at cell 9
constexpr int32_t DAKINI_WAIT_TURN = 50;  // before the turn
constexpr int32_t DAKINI_PAYOUT = 255;
constexpr int32_t DAKINI_FLAG_MASK = 0xFFFF;
constexpr int16_t DAKINI_EFFECT_LIST = 14;
constexpr float DAKINI_EFFECT_X = 20.0f, DAKINI_EFFECT_Y = 34.0f;
constexpr int32_t DAKINI_GLOW_TARGET = 2;
constexpr float DAKINI_DROP_Y = 14.0f;
constexpr float DAKINI_DROP_WIDTH = 40.0f;
constexpr float DAKINI_DRAW_Y = 8.0f;
constexpr float DAKINI_COPY_WIDTH = 40.0f, DAKINI_COPY_HEIGHT = 60.0f;
constexpr int DAKINI_SOUND_FLICKER = 113;
constexpr float DAKINI_FLICKER_PITCH = 175.0f;
constexpr int DAKINI_SOUND_DEFEAT = 8;

// Relocation: the centres by a draw of 10, the rings of candidates around them,
// and the space a candidate needs.
constexpr float DAKINI_CENTRES[10][2] = {{480, 360}, {160, 120}, {480, 360}, {160, 360}, {480, 120},
                                         {160, 120}, {320, 240}, {160, 360}, {480, 120}, {320, 240}};
constexpr int DAKINI_RINGS = 5, DAKINI_REACH = 7;
constexpr float DAKINI_RING_STEP = 20.0f;
constexpr int DAKINI_ODDS = 35;  // a candidate passes when a draw of 35 is below i x j
constexpr CreatureRect DAKINI_SPACE = {0, 0, 40, 38};
constexpr CreatureRect DAKINI_FLOOR = {10, 40, 20, 5};
constexpr float DAKINI_LIFT = 20.0f;
// The cell a step from 9..14 shows: the look about (10, 11, 12, 11, 10, 11), alike
// while present and while flickering.
constexpr uint16_t DAKINI_LOOK_CELLS[6] = {10, 11, 12, 11, 10, 11};
constexpr int32_t DAKINI_LOOK_FIRST = 9;

const CreatureLook dakini_look = {
    .pause_mask = TASK_PAUSE_TRANSITION,
    .life_param = 2,
    .work_slots = 6,
    .float_slots = 1,
    .update = dakini_update,
    .after_hit = dakini_hit,
    .draw = dakini_draw,
    .post_update = dakini_post_update,
};

void face(Task* t, bool right)
{
    // The facing slot steers the movement and the mirror flag steers the picture, so both are
    // written together.
    t->work[CREATURE_WORK_FACING] = right ? 1 : 0;
    t->orient = right ? CREATURE_MIRROR : 0;
}

// The step of the cycle once the counter has reached its wait.
bool step_due(Task* t, int32_t wait = DAKINI_WAIT)
{
    if (t->work[CREATURE_WORK_TIMER] < wait)
        return false;
    // The timer restarts with each step, so a wait of 5 means five frames a step. Callers read the
    // step before this call and go on working with the old number.
    t->work[DAKINI_WORK_STEP]++;
    t->work[CREATURE_WORK_TIMER] = 0;
    return true;
}

// Hidden on two counts of each `period`.
int32_t flicker(int32_t c, int32_t period)
{
    // A period of 6 hides two frames in six and a period of 4 hides two in four, so a shorter
    // period looks fainter.
    const int32_t m = c % period;
    return m == 1 || m == 2;
}

void effect_at(Task* t, TaskFn creator)
{
    creature_spawn_at(t->x + DAKINI_EFFECT_X, t->y + DAKINI_EFFECT_Y);
    Task* child = slot_spawn(DAKINI_EFFECT_LIST, creator);
    child->view = t->view;
}

void flying_glow(Task* t)
{
    // The parameter is pushed before effect_at spawns the glow; the order of the two calls
    // matters.
    task_push_int(DAKINI_GLOW_TARGET);
    effect_at(t, fx_flying_glow_create);
}

// The watched flag ends the cycle for good: 1 and 2 each fade it their own way.
void watch_flag(Task* t)
{
    const uint8_t v = creature_watch_flag(t, t->ints[5] & DAKINI_FLAG_MASK, DAKINI_EFFECT_X, DAKINI_EFFECT_Y);
    if (v != 1 && v != 2)
        return;
    // The timer restarts because the fades take it as their frame count. dakini_update calls this
    // before its switch, so the fade begins in the same frame with a count of 0.
    t->work[CREATURE_WORK_TIMER] = 0;
    t->state = v == 1 ? DAKINI_DISPELLED_GREEN : DAKINI_DISPELLED_RED;
}

void present(Task* t)
{
    const int32_t s = t->work[DAKINI_WORK_STEP];
    if (s <= 8) {
        if (!step_due(t))
            return;
        t->anim_seq++;
        // Cells run in step with steps 0..8, and steps 4..7 each move 4 px, 16 in all. A full
        // cycle without a flicker takes 9 x 5 + 30 + 5 x 5 + 50 = 150 frames.
        if (s >= 4 && s <= 7) {
            const CreatureRect& f = DAKINI_FEET;
            coll_move_simple(uint8_t(t->work[CREATURE_WORK_FACING]), t, DAKINI_PACE, f.x, f.y, f.width, f.height);
        }
    } else if (s == 9) {
        if (!step_due(t, DAKINI_WAIT_LOOK))
            return;
        t->anim_seq++;
        // Three draws in ten leave the cycle. step_due has already moved the step to 10, and
        // flickering_out carries on from there.
        const int r = rng_below(10);
        if (r == 2 || r == 5 || r == 8) {
            t->state = DAKINI_FLICKERING_OUT;
            t->work[DAKINI_WORK_FLICKER] = 0;
            creature_play_pitched(DAKINI_SOUND_FLICKER, DAKINI_FLICKER_PITCH);
        }
    } else if (s < 15) {
        if (step_due(t))
            t->anim_seq = DAKINI_LOOK_CELLS[s - DAKINI_LOOK_FIRST];
    } else if (step_due(t, DAKINI_WAIT_TURN)) {
        t->anim_seq = 0;
        creature_turn(t);
        t->work[DAKINI_WORK_STEP] = 0;
    }
}

void flickering_out(Task* t)
{
    const int32_t c = ++t->work[DAKINI_WORK_FLICKER];
    const int32_t s = t->work[DAKINI_WORK_STEP];
    int32_t& hidden = t->work[DAKINI_WORK_HIDDEN];
    // The flicker quickens as the steps pass: two frames in six, then two in four, then every
    // other frame. Steps 10..15 take 5 frames each, 30 in all.
    hidden = s <= 11 ? flicker(c, 6) : s <= 13 ? flicker(c, 4) : !hidden;
    if (!step_due(t))
        return;
    if (s < 15) {
        t->anim_seq = DAKINI_LOOK_CELLS[s - DAKINI_LOOK_FIRST];
        return;
    }
    t->anim_seq = 9;
    t->work[DAKINI_WORK_STEP] = 9;
    t->state = DAKINI_RELOCATING;
    t->work[CREATURE_WORK_TIMER] = 0;
}

void relocating(Task* t)
{
    dakini_relocate(t);
    const int r = rng_below(10);
    // Five of the ten draws face it right, so either side is equally likely.
    face(t, r == 1 || r == 3 || r == 4 || r == 5 || r == 8);
    t->anim_seq = 9;
    t->work[DAKINI_WORK_STEP] = 9;
    t->work[DAKINI_WORK_FLICKER] = 0;
    t->state = DAKINI_FLICKERING_IN;
    creature_play_pitched(DAKINI_SOUND_FLICKER, DAKINI_FLICKER_PITCH);
}

void flickering_in(Task* t)
{
    const int32_t c = ++t->work[DAKINI_WORK_FLICKER];
    const int32_t s = t->work[DAKINI_WORK_STEP];
    int32_t& hidden = t->work[DAKINI_WORK_HIDDEN];
    // This is the order of flickering_out reversed, from every other frame to two in six. The last
    // pattern goes on through the 50 frames of step 15.
    hidden = s <= 10 ? !hidden : s <= 13 ? flicker(c, 4) : flicker(c, 6);
    if (s < 15) {
        if (step_due(t))
            t->anim_seq = DAKINI_LOOK_CELLS[s - DAKINI_LOOK_FIRST];
        return;
    }
    if (!step_due(t, DAKINI_WAIT_TURN))
        return;
    creature_turn(t);
    t->work[DAKINI_WORK_STEP] = 0;
    // The flicker may have ended on a hidden frame, and present does not touch this slot, so it
    // has to be cleared here.
    hidden = 0;
    t->state = DAKINI_PRESENT;
    t->anim_seq = 0;
}

bool open_spot(float a, float b)
{
    const CreatureRect& s = DAKINI_SPACE;
    const CreatureRect& f = DAKINI_FLOOR;
    // Both tests are needed: the first rejects terrain inside the space, the second demands it in
    // a narrow strip starting 40 px down. The arguments are screen pixels.
    return coll_rect_solid(a + s.x, b + s.y, int32_t(s.width), int32_t(s.height)) < COLL_TERRAIN_BIT &&
           coll_rect_solid(a + f.x, b + f.y, int32_t(f.width), int32_t(f.height)) >= COLL_TERRAIN_BIT;
}

}  // namespace

void dakini_create(Task* t)
{
    creature_init(t, dakini_look);
    t->work[DAKINI_WORK_COPY_ALPHA] = 255;
    t->floats[DAKINI_FLOAT_COPY_SCALE] = 1.0f;
}

bool dakini_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[CREATURE_WORK_TIMER]++;
    if (t->state >= DAKINI_PRESENT && t->state <= DAKINI_FLICKERING_IN)
        watch_flag(t);
    switch (t->state) {
    case DAKINI_PRESENT:
        present(t);
        return true;
    case DAKINI_FLICKERING_OUT:
        flickering_out(t);
        return true;
    case DAKINI_RELOCATING:
        relocating(t);
        return true;
    case DAKINI_FLICKERING_IN:
        flickering_in(t);
        return true;
    case DAKINI_DISPELLED_GREEN:
        return creature_flag_fade_green(t, t->work[CREATURE_WORK_TIMER], flying_glow);
    case DAKINI_DISPELLED_RED:
        return creature_flag_fade_red(t, t->work[CREATURE_WORK_TIMER], flying_glow);
    default: {
        // dakini_hit leaves 255 in the hidden slot as a one-time mark. Clearing it here makes the
        // drop and the sound happen once and lets the picture be drawn again for the fade.
        const bool first = t->work[DAKINI_WORK_HIDDEN] == DAKINI_PAYOUT;
        if (first) {
            t->work[DAKINI_WORK_HIDDEN] = 0;
            drop_spawn(t, t->ints[1], 0, t->ints[4], t->x, t->y + DAKINI_DROP_Y, DAKINI_DROP_WIDTH);
            se_play(DAKINI_SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
        }
        return creature_glow_fade_step(t, first, t->work[DAKINI_WORK_COPY_ALPHA], t->floats[DAKINI_FLOAT_COPY_SCALE]);
    }
    }
}

void dakini_relocate(Task* t)
{
    const float* centre = DAKINI_CENTRES[rng_below(10)];
    for (int i = 1; i <= DAKINI_RINGS; i++)
        for (int j = 1; j <= DAKINI_REACH; j++) {
            // The four candidates are mirror images about the centre, up to 140 px across and 100
            // px up or down. For centre (320, 240) with i = 2 and j = 3 they lie at x 260 or 380
            // and y 200 or 280, and each open one passes 6 draws in 35. At i = 5 and j = 7 an open
            // one always passes.
            const float dx = DAKINI_RING_STEP * float(j), dy = DAKINI_RING_STEP * float(i);
            const float candidates[4][2] = {{centre[0] + dx, centre[1] - dy},
                                            {centre[0] + dx, centre[1] + dy},
                                            {centre[0] - dx, centre[1] - dy},
                                            {centre[0] - dx, centre[1] + dy}};
            for (const auto& c : candidates) {
                // Only an open candidate costs a draw.
                if (!open_spot(c[0], c[1]) || rng_below(DAKINI_ODDS) >= i * j)
                    continue;
                t->x = c[0] + t->draw_x;
                // The tested floor starts 40 px below the candidate, while the feet box ends 60 px
                // below the creature's corner. The lift of 20 makes the two meet, and adding the
                // scroll turns screen pixels into room pixels.
                t->y = c[1] - DAKINI_LIFT + t->draw_y;
                return;
            }
        }
    t->y -= DAKINI_LIFT;
}

void dakini_post_update(Task* t)
{
    // No boxes are registered from the start of the flicker until it is fully back, so during that
    // time it neither hurts nor can be struck.
    if (t->state >= DAKINI_FLICKERING_OUT && t->state <= DAKINI_FLICKERING_IN)
        return;
    creature_register_pair(t, DAKINI_BODY, t->ints[3]);
}

bool dakini_hit(Task* t)
{
    const HitRule rule = {.spark = DAKINI_BODY, .dying_state = DAKINI_DEFEATED, .defeat_kind = -1};
    if (creature_after_hit(t, rule) == CreatureHit::defeated) {
        // The payout itself waits for the next update. Until then the mark, being non-zero, also
        // keeps dakini_draw from drawing anything.
        t->work[CREATURE_WORK_TIMER] = 0;
        t->work[DAKINI_WORK_HIDDEN] = DAKINI_PAYOUT;
    }
    return true;
}

void dakini_draw(Task* t)
{
    if (t->work[DAKINI_WORK_HIDDEN] != 0)
        return;
    creature_draw_cell(t, DAKINI_SET, 0.0f, 0.0f, 0.0f, DAKINI_DRAW_Y);
    if (t->state != DAKINI_DEFEATED)
        return;
    gx_set_blend_preset(4);
    const float s = t->floats[DAKINI_FLOAT_COPY_SCALE];
    // The offsets keep the growing copy centred on the cell: at a scale of 1.5 they are (40 - 60)
    // / 2 = -10 and (60 - 90) / 2 = -15.
    creature_draw_cell_alpha(t, DAKINI_SET, t->anim_seq, 0, s, 0.0f, 0.0f,
                             (DAKINI_COPY_WIDTH - DAKINI_COPY_WIDTH * s) / 2.0f,
                             (DAKINI_COPY_HEIGHT - DAKINI_COPY_HEIGHT * s) / 2.0f,
                             uint8_t(t->work[DAKINI_WORK_COPY_ALPHA]));
}
