/*
 * Drives three kinds of task, the cailleach, its spell and the shard groups, which hand data on
 * through pushed arguments. The cailleach's update steps through vanishing, gliding, materialising
 * and casting on one timer, and the cast makes a spell with the same texture shift. The spell's
 * update moves it until it leaves the terrain, then swaps its draw function for the pillar's,
 * grows it, and at the end makes a shard group for each segment. Work and float slots mean
 * different things in each kind, and argument slots are reused later, so a create function must
 * read its arguments before it writes there.
 */
#include "creatures/cailleach.h"

#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr uint8_t TERRAIN = 0x80;
constexpr uint8_t FULL = 255;

// ---- the cailleach's numbers ----
constexpr int32_t DELAY_BASE = 8;
// Cell 4 is held for one such wait before the cast and cell 5 for another after it. At level 0 the
// delay is 8, so each wait ends when the timer passes 40, on the 41st frame.
constexpr int32_t CAST_WAIT = 5;  // times the delay
constexpr uint16_t CELL_THERE = 4, CELL_CAST = 5, CELL_GLIDE_FIRST = 6, CELL_GLIDE_LAST = 9, CELL_DEAD = 10;
constexpr uint16_t CELL_TOUCHABLE_FIRST = 3;
// Each frame covers a quarter of what is left, so the glide slows as it nears: 200 pixels shrink
// below the 1-pixel snap after 19 frames, since 200 * 0.75^19 is about 0.85.
constexpr float GLIDE_SHARE = 0.25f;
constexpr CreatureRect BODY = {5, 10, 30, 30};
constexpr CreatureRect FEET = {10, 10, 20, 30};
constexpr float CENTRE = 20.0f;
constexpr float SPELL_FROM_X = 20.0f, SPELL_FROM_Y = 50.0f;
constexpr CreatureSound SOUND_VANISH = {111, 1.0f, 225.0f};
constexpr CreatureSound SOUND_CAST = {71, 1.0f, 200.0f};

// The destination search: anchors by draw of 10, then rings of spots around it.
struct Anchor {
    float x, y;
};
// Five points, each listed twice, so each has one chance in five.
constexpr Anchor ANCHORS[10] = {{480, 360}, {160, 120}, {480, 360}, {160, 360}, {480, 120},
                                {160, 120}, {320, 240}, {160, 360}, {480, 120}, {320, 240}};
constexpr int ROWS = 5, COLUMNS = 7;
constexpr float STEP = 20.0f;
// Equal to ROWS * COLUMNS. A free spot in row i, column j is taken with chance i * j in 35: 1 in
// 35 next to the anchor, certain at row 5, column 7.
constexpr int SPOT_DRAW = 35;
constexpr int32_t SPOT_W = 40, SPOT_H = 38;
constexpr float FLOOR_DX = 10.0f, FLOOR_DY = 40.0f;
constexpr int32_t FLOOR_W = 20, FLOOR_H = 5;

// ---- the spell's numbers ----
constexpr float SPELL_SPEED = 9.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
constexpr int32_t SPELL_LIFE = 5;
constexpr int32_t STAND_FRAMES = 120;
constexpr float BREAK_CELL = 10.0f;
constexpr float SPELL_DRAW_OFFSET = -20.0f;
constexpr CreatureSound SOUND_GROW = {13, 1.0f, -100.0f};
constexpr CreatureSound SOUND_SHATTER = {13, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_BREAK = {110, 1.0f, -100.0f};
constexpr CreatureSound SOUND_HURT = {CREATURE_SOUND_HURT, 100.0f / 127.0f, 0.0f};

// The pillar, upright from its base point: base, middles and top.
constexpr float SEGMENT_STEP = 26.0f;
// Tops are measured from the base point, upward being negative. Segments are 40 high but only 26
// apart, so neighbours overlap by 14.
constexpr float BASE_TOP = -40.0f, SECOND_TOP = -68.0f, PILLAR_LEFT = -20.0f;
constexpr float BASE_U = 360, BASE_V = 190, BASE_W = 40, BASE_H = 60;
constexpr float MIDDLE_U = 320, MIDDLE_V = 210, TOP_U = 280, TOP_V = 210, SEGMENT_TEXELS = 40;
constexpr CreatureRect BASE_BODY = {-20, -20, 40, 40};
constexpr CreatureRect BASE_CONTACT = {-30, -30, 60, 60};
// Distance from the base point to the middle of the first segment above the base: its top at 68
// less half of its 40 texels. Changing SECOND_TOP alone would part the hit boxes from the picture.
constexpr float SEGMENT_FIRST = 48.0f, SEGMENT_HALF = 13.0f, SEGMENT_BOX = 26.0f;
constexpr int32_t PILLAR_ATTRIBUTE = 4;

// The direction r (0 up, clockwise) and the orientation by the whole degrees of the aim.
struct Heading {
    int32_t last_degree, r;
    uint16_t orientation;
};
// Rows are tried in order and the first whose last_degree is not below the aim wins. The aim grows
// clockwise from the right, as screen y points down: a target at 45 degrees, below and to the
// right, falls in the second row and gives r = 135.
constexpr Heading HEADINGS[] = {
    {23, 90, 0},         {68, 135, 0},        {113, 180, CREATURE_MIRROR}, {158, 225, CREATURE_MIRROR},
    {203, 270, CREATURE_MIRROR}, {248, 315, CREATURE_MIRROR}, {293, 0, 0}, {338, 45, 0}, {359, 90, 0},
};

// ---- the shards ----
constexpr float SHARD_GROUP_LEFT = -20.0f, SHARD_BASE_TOP = -40.0f;
constexpr float SHARD_DRIFT = 2.89f;
constexpr float SHARD_SIZE = 20.0f, SHARD_HALF = 10.0f;
constexpr int32_t SHARD_FULL_FRAMES = 2;
// dx and dy give the shard's middle from the group's top left corner, angle its drift in degrees,
// 0 to the right and growing clockwise. All are for an upright pillar and are turned with it when
// drawn.
struct Shard {
    float dx, dy;
    int32_t angle;
    float u, v;
};
constexpr Shard BASE_SHARDS[] = {{15, 15, 251, 260, 210}, {10, 15, 210, 240, 210}, {5, 40, 135, 220, 210},
                                 {20, 50, 80, 220, 230},  {15, 40, 110, 260, 210}, {30, 40, 20, 260, 230},
                                 {30, 20, 310, 240, 230}};
constexpr Shard MIDDLE_SHARDS[] = {{15, 10, 250, 240, 210}, {10, 20, 110, 260, 210}, {25, 25, 60, 260, 230},
                                   {30, 20, 320, 240, 210}};
constexpr Shard TOP_SHARDS[] = {{20, 10, 275, 260, 230}, {15, 30, 240, 240, 230}, {20, 30, 102, 260, 210},
                                {25, 30, 40, 220, 210}};
struct ShardKind {
    const Shard* shards;
    int32_t count;
};
// Indexed by the shard kinds, so the order must stay top, middle, base. No count may pass 7: three
// floats for each shard from slot 3 on fill slots 3 to 23, and the texture shift sits at 24.
constexpr ShardKind SHARD_KINDS[3] = {{TOP_SHARDS, 4}, {MIDDLE_SHARDS, 4}, {BASE_SHARDS, 7}};

int32_t& timer(Task* t)
{
    return t->work[CAILLEACH_WORK_TIMER];
}

float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}
float screen_y(const Task* t)
{
    return t->y - t->draw_y;
}

// Fades the red of a hit. All four corners are reddened together, so the first one can stand for
// the rest in the early exit. The comparison with the step keeps the byte from wrapping below 0.
void red_decay(Task* t)
{
    if (t->sprite.corner_colours[0][0] == 0)
        return;
    for (auto& c : t->sprite.corner_colours)
        c[0] = uint8_t(c[0] > CREATURE_FADE_STEP ? c[0] - CREATURE_FADE_STEP : 0);
}

// The body box must hold no terrain and the strip 40 below must hold some. The strip is inset by
// 10 on both sides, so ground under only the outer edge of the box does not count.
bool spot_free(float x, float y)
{
    return coll_rect_solid(x, y, SPOT_W, SPOT_H) < TERRAIN &&
           coll_rect_solid(x + FLOOR_DX, y + FLOOR_DY, FLOOR_W, FLOOR_H) >= TERRAIN;
}

// The pushes must come before the spawn and keep their order: the spell reads them as ints 0 and 1
// (growth level, damage) and floats 0 and 1 (texture shift). Its start lies 50 below the
// cailleach's y, past the strip at 40 to 45 where spot_free() wants ground.
void cast_spell(Task* t)
{
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_float(t->floats[CAILLEACH_FLOAT_SHIFT]);
    task_push_float(t->floats[CAILLEACH_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->x + SPELL_FROM_X, t->y + SPELL_FROM_Y);
    slot_spawn(t->list, cailleach_spell_create)->view = t->view;
    creature_play(SOUND_CAST);
}

// Ends the glide once less than 1 pixel is left. The exact destination is set first and then
// corrected by the floor distance, because spot_free() only proves that there is terrain somewhere
// in a strip 5 pixels deep, not at which height.
void glide(Task* t)
{
    const float dest_x = t->floats[CAILLEACH_FLOAT_DEST_X], dest_y = t->floats[CAILLEACH_FLOAT_DEST_Y];
    t->x += (dest_x - t->x) * GLIDE_SHARE;
    t->y += (dest_y - t->y) * GLIDE_SHARE;
    const float dx = dest_x - t->x, dy = dest_y - t->y;
    if (dx * dx + dy * dy >= 1.0f)
        return;
    t->x = dest_x;
    t->y = dest_y;
    const float below = coll_floor_distance(nullptr, t, FEET.x, FEET.y, int32_t(FEET.width), int32_t(FEET.height));
    if (below != 0.0f)
        t->y += below;
    t->state = CAILLEACH_MATERIALISING;
    timer(t) = 0;
    t->anim_seq = 0;
}

const CreatureLook cailleach_look = {
    .anim_set = CAILLEACH_SET,
    .second_look_cell = CAILLEACH_SECOND_LOOK_CELL,
    .shift_slot = CAILLEACH_FLOAT_SHIFT,
    .work_slots = 3,
    .float_slots = 2,
    .update = cailleach_update,
    .after_hit = cailleach_hit,
    .draw = cailleach_draw,
    .post_update = cailleach_post_update,
};

// The -1 entries mean that no placement parameter gives life or facing; the create function sets
// life and orientation itself after creature_init().
const CreatureLook spell_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 4,
    .update = cailleach_spell_update,
    .after_hit = cailleach_spell_hit,
    .draw = cailleach_spell_draw,
    .post_update = cailleach_spell_post_update,
};

const CreatureLook shard_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .update = cailleach_shard_update,
    .draw = cailleach_shard_draw,
};

}  // namespace

// ---- the cailleach ----

void cailleach_create(Task* t)
{
    // Starts in cell 4 and already vanishing, so the first spell comes only after a first glide.
    // Level 3 gives a delay of 5, and as the timer must pass the delay, a cell change every 6
    // frames.
    creature_init(t, cailleach_look);
    t->work[CAILLEACH_WORK_CAST] = 0;
    t->work[CAILLEACH_WORK_DELAY] = DELAY_BASE - t->ints[2];
    t->anim_seq = CELL_THERE;
    t->state = CAILLEACH_VANISHING;
}

// Goes outward from a random anchor, trying four mirrored spots 20 * j across and 20 * i up or
// down. Terrain is tested before the draw, so a blocked spot uses no random number. If nothing is
// taken, the destination is the present place and the next glide() arrives at once. The search
// runs in screen positions; the scroll is added back at the end.
void cailleach_find_destination(Task* t)
{
    float to_x = t->x - t->draw_x, to_y = t->y - t->draw_y;
    const Anchor a = ANCHORS[rng_below(10)];
    bool taken = false;
    for (int i = 1; i <= ROWS && !taken; i++) {
        for (int j = 1; j <= COLUMNS && !taken; j++) {
            const float h = STEP * float(j), v = STEP * float(i);
            const Anchor spots[4] = {{a.x + h, a.y - v}, {a.x + h, a.y + v}, {a.x - h, a.y - v}, {a.x - h, a.y + v}};
            for (const Anchor& s : spots) {
                if (!spot_free(s.x, s.y))
                    continue;
                if (rng_below(SPOT_DRAW) < i * j) {
                    to_x = s.x;
                    to_y = s.y;
                    taken = true;
                    break;
                }
            }
        }
    }
    t->floats[CAILLEACH_FLOAT_DEST_X] = to_x + t->draw_x;
    t->floats[CAILLEACH_FLOAT_DEST_Y] = to_y + t->draw_y;
}

// Each living state zeroes the timer when it acts, so no state inherits part of an earlier wait.
// Vanishing takes five steps, four from cell 4 down to 0 and one to leave it: 45 frames at delay
// 8.
bool cailleach_update(Task* t)
{
    obj_refresh_scroll(t);
    timer(t) += 1;
    const int32_t delay = t->work[CAILLEACH_WORK_DELAY];
    const bool step = timer(t) > delay;
    switch (t->state) {
    case CAILLEACH_VANISHING:
        if (!step)
            return true;
        timer(t) = 0;
        if (t->anim_seq > 0) {
            t->anim_seq -= 1;
            return true;
        }
        t->anim_seq = CELL_GLIDE_FIRST;
        t->state = CAILLEACH_GLIDING;
        cailleach_find_destination(t);
        creature_play(SOUND_VANISH);
        return true;
    case CAILLEACH_GLIDING:
        if (step) {
            timer(t) = 0;
            t->anim_seq = t->anim_seq >= CELL_GLIDE_LAST ? CELL_GLIDE_FIRST : uint16_t(t->anim_seq + 1);
        }
        // Must follow the cell step: on arrival glide() sets cell 0 and a zero timer for
        // materialising, which the step would otherwise alter.
        glide(t);
        return true;
    case CAILLEACH_MATERIALISING:
        if (!step)
            return true;
        timer(t) = 0;
        t->anim_seq += 1;
        if (t->anim_seq == CELL_THERE) {
            t->state = CAILLEACH_CASTING;
            t->work[CAILLEACH_WORK_CAST] = 0;
        }
        return true;
    case CAILLEACH_CASTING:
        if (timer(t) <= CAST_WAIT * delay)
            return true;
        timer(t) = 0;
        // The cast flag splits this state into two waits. The first ends with the spell, the
        // second puts back cell 4, from which vanishing counts down.
        if (t->work[CAILLEACH_WORK_CAST] == 0) {
            t->anim_seq = CELL_CAST;
            t->work[CAILLEACH_WORK_CAST] = 1;
            cast_spell(t);
        } else {
            t->anim_seq = CELL_THERE;
            t->state = CAILLEACH_VANISHING;
        }
        return true;
    default: {
        // The dead cell doubles as the mark of the first dying frame, so it must be compared
        // before it is set.
        const bool first = t->anim_seq != CELL_DEAD;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
}

void cailleach_post_update(Task* t)
{
    // Cell 3 both ends materialising and follows cell 4 in vanishing, so the boxes are there
    // shortly before and after the cast. The glide cells and the dead cell lie above the range.
    if (t->life > 0 && t->anim_seq >= CELL_TOUCHABLE_FIRST && t->anim_seq <= CELL_CAST)
        creature_register_pair(t, BODY, t->ints[4]);
}

bool cailleach_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = BODY,
                                  .dying_state = CAILLEACH_DYING,
                                  .point_x = CENTRE,
                                  .point_y = CENTRE,
                                  .drop_kind = uint8_t(t->ints[1]),
                                  .drop_flag = t->ints[5]});
    return true;
}

void cailleach_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(CAILLEACH_SET, t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[CAILLEACH_FLOAT_SHIFT],
                   t->floats[CAILLEACH_FLOAT_SHIFT + 1], 0.0f, 0.0f);
}

// ---- the spell and its pillar ----

void cailleach_spell_create(Task* t)
{
    // The shift arrives in floats 0 and 1, which become the velocity below, so it is read first
    // and kept in slots 5 and 6.
    const float shift_u = t->floats[0], shift_v = t->floats[1];
    creature_init(t, spell_look);
    t->floats[CAILLEACH_SPELL_FLOAT_SHIFT] = shift_u;
    t->floats[CAILLEACH_SPELL_FLOAT_SHIFT + 1] = shift_v;
    t->life = SPELL_LIFE;
    t->anim_seq = CELL_GLIDE_FIRST;
    // Growth level 0 gives 8, a new segment every 9 frames; level 4 gives 0, one every frame.
    t->work[CAILLEACH_SPELL_WORK_GROW_DELAY] = 2 * (4 - t->ints[0]);

    // Without a player the target is the spell's own position; atan2(0, 0) is 0, so the spell
    // flies right.
    float px = t->x, py = t->y;
    if (player_ref_valid && player_ref) {
        px = player_ref->base_x + PLAYER_CENTRE_X;
        py = player_ref->base_y + PLAYER_CENTRE_Y;
    }
    float phi = std::atan2(py - t->y, px - t->x);
    if (phi < 0.0f)
        phi += 2.0f * PI;
    t->floats[CAILLEACH_SPELL_FLOAT_VX] = SPELL_SPEED * std::cos(phi);
    t->floats[CAILLEACH_SPELL_FLOAT_VY] = SPELL_SPEED * std::sin(phi);
    const int32_t degrees = int32_t(phi / DEG);
    // The first row also serves if rounding yields 360 degrees, which no row covers; it holds the
    // same direction as the last row.
    Heading h = HEADINGS[0];
    for (const Heading& c : HEADINGS) {
        if (degrees <= c.last_degree) {
            h = c;
            break;
        }
    }
    // Only the pillar is held to one of eight directions; the flight above keeps the exact aim.
    t->work[CAILLEACH_SPELL_WORK_DIRECTION] = h.r;
    t->floats[CAILLEACH_SPELL_FLOAT_DIRECTION] = float(h.r);
    t->orient = h.orientation;
    // Exact on the four axes.
    static constexpr float AXIS[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // The sine of a float 180 degrees is not quite 0 and would push the segment boxes slightly off
    // the axis. Here r = 180 picks entry 2, {0, 1}, straight down.
    if (h.r % 90 == 0) {
        t->floats[CAILLEACH_SPELL_FLOAT_UX] = AXIS[h.r / 90][0];
        t->floats[CAILLEACH_SPELL_FLOAT_UY] = AXIS[h.r / 90][1];
    } else {
        t->floats[CAILLEACH_SPELL_FLOAT_UX] = std::sin(float(h.r) * DEG);
        t->floats[CAILLEACH_SPELL_FLOAT_UY] = -std::cos(float(h.r) * DEG);
    }
}

namespace {

// The corner of the free 10-pixel cell that faces back along the travel.
float break_point(float s, float v)
{
    // Moving right or down, 137 gives 130; moving left or up it gives 140. s must not be negative,
    // because % would then round toward zero; the update has turned such points away before the
    // call.
    const int32_t whole = int32_t(s);
    return float(whole - whole % 10) + (v < 0.0f ? BREAK_CELL : 0.0f);
}

void shatter(Task* t)
{
    // The heights repeat those of cailleach_pillar_draw(), so shards start where the segments
    // stood. With n = 5 the base is at y - 40, the middles at y - 68, y - 94 and y - 120, and the
    // top at y - 146. A pillar broken at n = 1 leaves the base group alone.
    const int32_t n = t->work[CAILLEACH_SPELL_WORK_SEGMENTS];
    auto group = [&](int32_t kind, float y) {
        // The shard create function reads these as int 0 and floats 0 to 4. The base point goes
        // along as the pivot, since each group is placed as if upright and turned only when drawn.
        task_push_int(kind);
        task_push_float(t->x);
        task_push_float(t->y);
        task_push_float(t->floats[CAILLEACH_SPELL_FLOAT_DIRECTION]);
        task_push_float(t->floats[CAILLEACH_SPELL_FLOAT_SHIFT]);
        task_push_float(t->floats[CAILLEACH_SPELL_FLOAT_SHIFT + 1]);
        creature_spawn_at(t->x + SHARD_GROUP_LEFT, y);
        slot_spawn(t->list, cailleach_shard_create);
    };
    group(CAILLEACH_SHARD_BASE, t->y + SHARD_BASE_TOP);
    if (n >= 2) {
        for (int32_t k = 0; k < n - 2; k++)
            group(CAILLEACH_SHARD_MIDDLE, t->y + SECOND_TOP - SEGMENT_STEP * float(k));
        group(CAILLEACH_SHARD_TOP, t->y + SECOND_TOP - SEGMENT_STEP * float(n - 2));
    }
    creature_play(SOUND_SHATTER);
    creature_play(SOUND_BREAK);
}

}  // namespace

bool cailleach_spell_update(Task* t)
{
    obj_refresh_scroll(t);
    int32_t& n = t->work[CAILLEACH_SPELL_WORK_SEGMENTS];
    int32_t& clock = t->work[CAILLEACH_SPELL_WORK_TIMER];
    switch (t->state) {
    case CAILLEACH_SPELL_TRAVELLING: {
        const float vx = t->floats[CAILLEACH_SPELL_FLOAT_VX], vy = t->floats[CAILLEACH_SPELL_FLOAT_VY];
        t->x += vx;
        t->y += vy;
        const float sx = screen_x(t), sy = screen_y(t);
        // Comes before the cell lookup and break_point(), so both get on-screen coordinates only.
        // A spell that meets no open cell ends here.
        if (sx < 0.0f || sx > SCREEN_W || sy < 0.0f || sy > SCREEN_H)
            return false;
        if (coll_cell_at(sx, sy) >= TERRAIN)
            return true;
        t->state = CAILLEACH_SPELL_GROWING;
        // The sums are done on the screen, so the scroll is added back. The count of 1 goes with
        // the new draw function, which draws nothing below that.
        t->x = t->draw_x + break_point(sx, vx);
        t->y = t->draw_y + break_point(sy, vy);
        t->draw_fn = cailleach_pillar_draw;
        n = 1;
        return true;
    }
    case CAILLEACH_SPELL_GROWING:
        // Four segments join the base, which takes 36 frames at growth level 0. The stand starts
        // one frame after the fifth is there.
        if (n < CAILLEACH_SPELL_SEGMENTS) {
            clock += 1;
            if (clock > t->work[CAILLEACH_SPELL_WORK_GROW_DELAY]) {
                clock = 0;
                n += 1;
                creature_play(SOUND_GROW);
            }
        } else {
            t->state = CAILLEACH_SPELL_STANDING;
            clock = 0;
        }
        return true;
    case CAILLEACH_SPELL_STANDING:
        clock += 1;
        if (clock > STAND_FRAMES)
            t->state = CAILLEACH_SPELL_SHATTERING;
        return true;
    default: {
        // The first shattering frame breaks it up and releases the slot.
        const bool first = creature_alpha(t) == FULL;
        if (first)
            shatter(t);
        return creature_dying_step(t, first);
    }
    }
}

// Only a growing or standing pillar has boxes: the travelling spell neither hurts nor can be
// struck, and a shattering one stops hurting although it is still drawn.
void cailleach_spell_post_update(Task* t)
{
    if (t->state != CAILLEACH_SPELL_GROWING && t->state != CAILLEACH_SPELL_STANDING)
        return;
    const int32_t damage = t->ints[1];
    creature_register_pair(t, CreatureBoxes{.body = BASE_BODY,
                                            .contact = BASE_CONTACT,
                                            .contact_value = damage,
                                            .contact_attribute = PILLAR_ATTRIBUTE});
    const float ux = t->floats[CAILLEACH_SPELL_FLOAT_UX], uy = t->floats[CAILLEACH_SPELL_FLOAT_UY];
    // The boxes are not rotated; only their middles follow the direction, at 48, 74, 100 and 126.
    // For a pillar pointing right, k = 1 covers x from 35 to 61 and y from -13 to 13 about the
    // base point.
    for (int32_t k = 1; k < t->work[CAILLEACH_SPELL_WORK_SEGMENTS]; k++) {
        const float d = SEGMENT_FIRST + SEGMENT_STEP * float(k - 1);
        const CreatureRect box = {d * ux - SEGMENT_HALF, d * uy - SEGMENT_HALF, SEGMENT_BOX, SEGMENT_BOX};
        creature_register_pair(t, CreatureBoxes{.body = box,
                                                .contact = box,
                                                .contact_value = damage,
                                                .contact_attribute = PILLAR_ATTRIBUTE});
    }
}

// The decay runs before the damage test, so a new hit ends the frame at full red. All segments
// share one life of 5.
bool cailleach_spell_hit(Task* t)
{
    red_decay(t);
    if (t->damage <= 0)
        return true;
    t->life -= t->damage;
    for (auto& c : t->sprite.corner_colours)
        c[0] = FULL;
    if (t->life >= 1) {
        creature_play(SOUND_HURT);
        return true;
    }
    // The shard groups and the breaking sounds wait for the update. With the time-stopped flag
    // set, the hurt sound marks the last blow here.
    t->state = CAILLEACH_SPELL_SHATTERING;
    t->post_update_fn = nullptr;
    if (flag_words[0] & FW0_TIME_STOPPED)
        creature_play(SOUND_HURT);
    return true;
}

void cailleach_spell_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(CAILLEACH_SET, t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[CAILLEACH_SPELL_FLOAT_SHIFT],
                   t->floats[CAILLEACH_SPELL_FLOAT_SHIFT + 1], SPELL_DRAW_OFFSET, SPELL_DRAW_OFFSET);
}

// The count given to gx_begin() must match what is emitted: one quad for the base, n - 2 middles
// and one top make n quads of 4 vertices. The quads are placed as for an upright pillar, and the
// rotation about the base point turns them together.
void cailleach_pillar_draw(Task* t)
{
    const int32_t n = t->work[CAILLEACH_SPELL_WORK_SEGMENTS];
    if (n < 1)
        return;
    obj_refresh_scroll(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(2);
    gx_begin(0x80, uint32_t(4 * n));
    const float sx = screen_x(t), sy = screen_y(t);
    const float su = t->floats[CAILLEACH_SPELL_FLOAT_SHIFT], sv = t->floats[CAILLEACH_SPELL_FLOAT_SHIFT + 1];
    math_set_rotation_about(float(t->work[CAILLEACH_SPELL_WORK_DIRECTION]), sx, sy);
    const uint8_t alpha = creature_alpha(t);
    sprite_set_uv_rect(&s, BASE_U + su, BASE_V + sv, BASE_W, BASE_H);
    sprite_emit_quad_transformed(&s, sx + PILLAR_LEFT, sy + BASE_TOP, t->z, alpha, t->orient);
    if (n >= 2) {
        sprite_set_uv_rect(&s, MIDDLE_U + su, MIDDLE_V + sv, SEGMENT_TEXELS, SEGMENT_TEXELS);
        for (int32_t k = 0; k < n - 2; k++)
            sprite_emit_quad_transformed(&s, sx + PILLAR_LEFT, sy + SECOND_TOP - SEGMENT_STEP * float(k), t->z, alpha,
                                         t->orient);
        sprite_set_uv_rect(&s, TOP_U + su, TOP_V + sv, SEGMENT_TEXELS, SEGMENT_TEXELS);
        sprite_emit_quad_transformed(&s, sx + PILLAR_LEFT, sy + SECOND_TOP - SEGMENT_STEP * float(n - 2), t->z,
                                     alpha, t->orient);
    }
    gx_end();
}

// ---- the shards ----

void cailleach_shard_create(Task* t)
{
    // Slots 3 and 4 bring the shift but will hold the first shard's offsets, so all arguments are
    // read first and the shift moves to 24 and 25.
    const float pivot_x = t->floats[0], pivot_y = t->floats[1], r = t->floats[2];
    const float shift_u = t->floats[3], shift_v = t->floats[4];
    creature_init(t, shard_look);
    t->orient = 0;
    t->floats[CAILLEACH_SHARD_FLOAT_PIVOT_X] = pivot_x;
    t->floats[CAILLEACH_SHARD_FLOAT_PIVOT_Y] = pivot_y;
    t->floats[CAILLEACH_SHARD_FLOAT_DIRECTION] = r;
    t->floats[CAILLEACH_SHARD_FLOAT_SHIFT] = shift_u;
    t->floats[CAILLEACH_SHARD_FLOAT_SHIFT + 1] = shift_v;
    // An unknown kind becomes a top group. The corrected value is written back because the draw
    // indexes SHARD_KINDS with it.
    const int32_t kind = t->ints[0] < 0 || t->ints[0] > 2 ? CAILLEACH_SHARD_TOP : t->ints[0];
    t->ints[0] = kind;
    const ShardKind& set = SHARD_KINDS[kind];
    t->work[CAILLEACH_SHARD_WORK_COUNT] = set.count;
    for (int32_t k = 0; k < set.count; k++) {
        float* f = &t->floats[CAILLEACH_SHARD_FLOAT_FIRST + 3 * k];
        f[0] = set.shards[k].dx;
        f[1] = set.shards[k].dy;
        f[2] = float(set.shards[k].angle) * DEG;
    }
}

// The first state lasts three frames, then the fade begins. The clock runs on through the fade, so
// the shards keep drifting.
bool cailleach_shard_update(Task* t)
{
    int32_t& clock = t->work[CAILLEACH_SHARD_WORK_TIMER];
    clock += 1;
    if (t->state == 0) {
        if (clock > SHARD_FULL_FRAMES)
            t->state = 1;
        return true;
    }
    return creature_dying_step(t, false);
}

void cailleach_shard_draw(Task* t)
{
    obj_refresh_scroll(t);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    gx_set_blend_preset(2);
    const int32_t count = t->work[CAILLEACH_SHARD_WORK_COUNT];
    gx_begin(0x80, uint32_t(4 * count));
    math_set_rotation_about(t->floats[CAILLEACH_SHARD_FLOAT_DIRECTION],
                            t->floats[CAILLEACH_SHARD_FLOAT_PIVOT_X] - t->draw_x,
                            t->floats[CAILLEACH_SHARD_FLOAT_PIVOT_Y] - t->draw_y);
    const ShardKind& set = SHARD_KINDS[t->ints[0]];
    // The whole way since creation, not one frame's step: 2.89 * 3 = 8.67 pixels at clock 3.
    const float drift = SHARD_DRIFT * float(t->work[CAILLEACH_SHARD_WORK_TIMER]);
    const float su = t->floats[CAILLEACH_SHARD_FLOAT_SHIFT], sv = t->floats[CAILLEACH_SHARD_FLOAT_SHIFT + 1];
    for (int32_t k = 0; k < count; k++) {
        const float* f = &t->floats[CAILLEACH_SHARD_FLOAT_FIRST + 3 * k];
        sprite_set_uv_rect(&s, set.shards[k].u + su, set.shards[k].v + sv, SHARD_SIZE, SHARD_SIZE);
        sprite_emit_quad_transformed(&s, screen_x(t) - SHARD_HALF + f[0] + drift * std::cos(f[2]),
                                     screen_y(t) - SHARD_HALF + f[1] + drift * std::sin(f[2]), t->z,
                                     creature_alpha(t), t->orient);
    }
    gx_end();
}
