/*
 * Runs a walking creature, the fireball it shoots and the images the ball leaves behind.
 * amon_update counts once per update and passes control to the current state, which asks
 * period_over whether its time is up. After enough walking a random lot chooses between a shot, a
 * move to another ledge and walking on; a ledge found leads through vanishing and reappearing back
 * to walking. The ball has its own states in amon_fireball_update. Values reach a new task through
 * the push calls made before slot_spawn.
 */
#include "creatures/amon.h"

#include <algorithm>
#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/hanuman.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "player/progress.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr CreatureRect AMON_BODY = {10, 10, 40, 50};
constexpr CreatureRect FIREBALL_BODY = {-15, -10, 30, 30};
constexpr int32_t FIREBALL_ATTRIBUTE = 2;  // a blockable shot
constexpr float AMON_SPEED_STEP = 0.23f;
constexpr int32_t AMON_PERIOD_BASE = 9;
constexpr int32_t AMON_DRAW_AFTER = 240;  // walking frames before the lots are drawn
constexpr int32_t AMON_DRAW_AGAIN = 60;   // walking on: the next draw this much later
constexpr int32_t AMON_SHOT_HOLD = 10;    // periods the shooting cell 9 is held
constexpr float AMON_MUZZLE_Y = 25.0f;
constexpr float AMON_WIDTH = 60.0f;
constexpr int AMON_SOUND_VANISH = 73;
constexpr float AMON_VANISH_PITCH = -300.0f;

// The ledge search, in screen rows: candidates 20 apart, a free place 59 x 59
// with a solid 9 x 9 under its middle.
constexpr int32_t LEDGE_STEP = 20;
// Row 170 leaves 10 and goes down to 160; row 171 leaves 11 and goes up to 180.
constexpr int32_t LEDGE_ROUND_UP = 11;  // a remainder from here goes to the next row
constexpr int32_t LEDGE_DOWN_FIRST = 60;
constexpr int32_t LEDGE_TRIES = 23;
constexpr int32_t LEDGE_TOP = 140;     // above it the walker only looks down
constexpr int32_t LEDGE_BOTTOM = 340;  // below it only up
constexpr int32_t LEDGE_PLACE = 59;
constexpr int32_t LEDGE_GROUND = 9;
constexpr float LEDGE_GROUND_X = 30.0f;

constexpr float FIREBALL_SPEED_STEP = 0.68f;
constexpr float FIREBALL_ACCEL = 0.048f;
constexpr int32_t FIREBALL_CELL_FRAMES = 4;  // the counter exceeds it: a cell lasts 5 frames
constexpr int32_t FIREBALL_HOMING = 120;
constexpr int32_t FIREBALL_TURN = 6;  // degrees a frame
constexpr int32_t FIREBALL_TRAIL_EVERY = 3;  // the counter exceeds it: an image every 4 frames
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr int FIREBALL_SOUND_LAUNCH = 9;
constexpr float FIREBALL_LAUNCH_PITCH = -100.0f;
constexpr int FIREBALL_SOUND_BLOCKED = 6;
constexpr int FIREBALL_SOUND_DOWN = 8;
constexpr float FIREBALL_VOLUME = 100.0f / 127.0f;
constexpr float PI = 3.14159265358979f;

// The fireball's three cells, each quad's place from its screen position.
constexpr float FIREBALL_QUAD[3][2] = {{-20, -25}, {-25, -15}, {-15, -15}};

enum : uint16_t {
    CELL_WALK_LAST = 5,
    CELL_TURN = 6,
    CELL_AIM = 7,
    CELL_RELEASE = 8,
    CELL_SHOT = 9,
    CELL_VANISH = 10,
    CELL_SEE_THROUGH = 12,
    CELL_VANISH_LAST = 15,
    CELL_DEAD = 16,
    CELL_FIREBALL = 17,
    CELL_FIREBALL_LAST = 19,
};

const CreatureLook amon_look = {
    .sheet = CreatureSheet::area1,
    .anim_set = AMON_SET,
    .second_look_cell = AMON_SECOND_LOOK_CELL,
    .shift_slot = AMON_FLOAT_SHIFT,
    .work_slots = 5,
    .float_slots = 2,
    .update = amon_update,
    .after_hit = amon_hit,
    .draw = amon_draw,
    .post_update = amon_post_update,
};

const CreatureLook fireball_look = {
    .front = true,
    .sheet = CreatureSheet::area1,
    .life_param = 1,
    .facing_param = -1,
    .work_slots = 5,
    .update = amon_fireball_update,
    .after_hit = amon_fireball_hit,
    .draw = amon_fireball_draw,
    .post_update = amon_fireball_post_update,
};

const CreatureLook trail_look = {
    .front = true,
    .sheet = CreatureSheet::area1,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 0,
    .update = hanuman_fade_out_update,
    .draw = amon_fireball_draw,
};


// Settles two things: these cells are drawn with blend preset 4, and amon_post_update registers no
// boxes while one of them shows.
bool see_through(const Task* t)
{
    return t->anim_seq >= CELL_SEE_THROUGH && t->anim_seq <= CELL_VANISH_LAST;
}

// The counter exceeded the period: it starts again.
bool period_over(Task* t, int32_t periods = 1)
{
    // The count must exceed the period, so at level 2 (period 7) a step takes 8 updates. Success
    // clears the count, so a state asks just once per update.
    if (t->work[AMON_WORK_COUNT] <= periods * t->work[AMON_WORK_PERIOD])
        return false;
    t->work[AMON_WORK_COUNT] = 0;
    return true;
}

// Near the top or bottom of the screen one direction is searched; in between, a coin picks the
// first and the other follows if that finds nothing. If no ledge turns up, the state stays walking
// and the walked count stays over its limit, so the next walking update that is not blocked draws
// lots again.
void vertical_move(Task* t)
{
    const float sy = t->y - t->draw_y;
    if (sy < float(LEDGE_TOP)) {
        amon_find_ledge(t, true);
    } else if (sy > float(LEDGE_BOTTOM)) {
        amon_find_ledge(t, false);
    } else {
        const bool down_first = rng_below(2) == 1;
        if (!amon_find_ledge(t, down_first))
            amon_find_ledge(t, !down_first);
    }
}

void walking(Task* t)
{
    const CreatureRect& b = AMON_BODY;
    // A blocked move returns before the walked count rises but does not clear it, so pacing
    // between two walls still leads to a draw.
    if (coll_move(t, uint8_t(t->work[CREATURE_WORK_FACING] != 0), t->floats[AMON_FLOAT_SPEED], b.x, b.y, b.width,
                  b.height, 0, 1) != COLL_MOVE_FREE) {
        t->state = AMON_TURNING;
        t->work[AMON_WORK_COUNT] = 0;
        t->work[AMON_WORK_TURN_STEP] = 0;
        t->anim_seq = CELL_TURN;
        return;
    }
    if (period_over(t))
        t->anim_seq = t->anim_seq >= CELL_WALK_LAST ? 0 : uint16_t(t->anim_seq + 1);
    if (++t->work[AMON_WORK_WALKED] <= AMON_DRAW_AFTER)
        return;
    // Three lots in ten shoot, two look for a ledge and five walk on.
    switch (rng_below(10)) {
    case 0:
    case 3:
    case 9:
        t->work[AMON_WORK_WALKED] = 0;
        t->work[AMON_WORK_COUNT] = 0;
        t->anim_seq = CELL_AIM;
        t->state = AMON_SHOOTING;
        break;
    case 1:
    case 7:
        vertical_move(t);
        break;
    default:
        // 241 falls to 181, so the next draw comes 60 counted updates later.
        t->work[AMON_WORK_WALKED] -= AMON_DRAW_AGAIN;
        break;
    }
}

void turning(Task* t)
{
    if (!period_over(t))
        return;
    // The drawing turns after one period and the direction of travel after two, so orient and
    // facing disagree in between.
    if (++t->work[AMON_WORK_TURN_STEP] == 1) {
        t->orient ^= CREATURE_MIRROR;  // cell 6 faces the other way first
    } else if (t->work[AMON_WORK_TURN_STEP] == 2) {
        t->work[CREATURE_WORK_FACING] ^= 1;
        t->state = AMON_WALKING;
        t->anim_seq = 0;
    }
}

void vanishing(Task* t)
{
    // The cell advances just when the period is over, because the || stops at a true first test.
    // Cells 10..15 each last a period before the creature is moved.
    if (!period_over(t) || ++t->anim_seq <= CELL_VANISH_LAST)
        return;
    // The height is set first, since the floor distance is measured from the new place. The search
    // finds ground with a probe 9 px high, so the floor can lie a few pixels below the row.
    t->y = t->floats[AMON_FLOAT_TARGET_Y];
    // Cell 15 has just been shown, so the way back starts at 14 and runs down to 10.
    t->anim_seq = CELL_VANISH_LAST - 1;
    t->state = AMON_REAPPEARING;
    const CreatureRect& b = AMON_BODY;
    t->y += coll_floor_distance(nullptr, t, b.x, b.y, int32_t(b.width), int32_t(b.height));
    creature_play_pitched(AMON_SOUND_VANISH, AMON_VANISH_PITCH);
}

void reappearing(Task* t)
{
    if (!period_over(t) || --t->anim_seq >= CELL_VANISH)
        return;
    t->state = AMON_WALKING;
    t->work[AMON_WORK_WALKED] = 0;
    t->anim_seq = 0;
}

void shoot(Task* t)
{
    if (!creature_player_here())
        return;  // nothing to home in on
    // The creature's ints[6..9] become the ball's ints[0..3], of which the first three are its
    // speed level, its life and its contact value. The order of the pushes has to match what the
    // new task reads.
    for (int i = 6; i <= 9; i++)
        task_push_int(t->ints[i]);
    for (int i = 0; i < 3; i++)
        task_push_float(0.0f);
    task_push_float(t->floats[AMON_FLOAT_SHIFT]);
    task_push_float(t->floats[AMON_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->work[CREATURE_WORK_FACING] ? t->x + AMON_WIDTH : t->x, t->y + AMON_MUZZLE_Y);
    Task* ball = slot_spawn(t->list, amon_fireball_create);
    ball->view = t->view;
}

void shooting(Task* t)
{
    switch (t->anim_seq) {
    case CELL_AIM:
        if (period_over(t))
            t->anim_seq = CELL_RELEASE;
        break;
    case CELL_RELEASE:
        // The ball leaves as cell 9 appears. Without a player the pose still plays through, but no
        // ball is made.
        if (period_over(t)) {
            t->anim_seq = CELL_SHOT;
            shoot(t);
        }
        break;
    default:
        if (period_over(t, AMON_SHOT_HOLD)) {
            t->anim_seq = 0;
            t->state = AMON_WALKING;
            t->work[AMON_WORK_WALKED] = 0;
        }
        break;
    }
}

// Whole degrees of the plane angle from the point to the player, 0..359.
int32_t degrees_to_player(float x, float y, float* radians = nullptr)
{
    // Reads player_ref untested, so the caller must ask creature_player_here first. The radians
    // are handed out before the angle is cut to whole degrees.
    float a = std::atan2(player_ref->base_y - y, player_ref->base_x - x);
    if (a < 0.0f)
        a += 2.0f * PI;
    if (radians)
        *radians = a;
    return int32_t(a * 180.0f / PI);
}

void fireball_cycle(Task* t)
{
    if (++t->work[AMON_FIREBALL_WORK_COUNT] > FIREBALL_CELL_FRAMES) {
        t->work[AMON_FIREBALL_WORK_COUNT] = 0;
        t->anim_seq = t->anim_seq >= CELL_FIREBALL_LAST ? uint16_t(CELL_FIREBALL) : uint16_t(t->anim_seq + 1);
    }
}

// Turns the heading 6 degrees toward the player; straight at it, it turns +6,
// so the ball weaves about the line.
void fireball_home(Task* t)
{
    if (!creature_player_here())
        return;  // the heading is kept
    // Picks the shorter way round. At heading 350 with the player at 10, d is -340, below -180, so
    // the ball turns +6 to 356; the next turn gives 362, wrapped to 2.
    const int32_t d = degrees_to_player(t->x, t->y) - t->work[AMON_FIREBALL_WORK_DEGREES];
    int32_t h = t->work[AMON_FIREBALL_WORK_DEGREES] + ((d >= 0 && d <= 180) || d < -180 ? FIREBALL_TURN : -FIREBALL_TURN);
    if (h > 360)
        h -= 360;
    else if (h < 0)
        h += 360;
    t->work[AMON_FIREBALL_WORK_DEGREES] = h;
    t->floats[AMON_FIREBALL_FLOAT_HEADING] = float(h) * PI / 180.0f;
}

void spawn_trail(Task* t)
{
    // The present cell is the image's first integer, read by amon_fireball_trail_create. The texel
    // shift goes along because ball and image share one drawing function.
    task_push_int(t->anim_seq);
    for (int i = 0; i < 3; i++)
        task_push_float(0.0f);
    task_push_float(t->floats[AMON_FIREBALL_FLOAT_SHIFT]);
    task_push_float(t->floats[AMON_FIREBALL_FLOAT_SHIFT + 1]);
    creature_spawn_at(t->x, t->y);
    Task* trail = slot_spawn(t->list, amon_fireball_trail_create);
    trail->view = t->view;
}

}  // namespace

void amon_create(Task* t)
{
    creature_init(t, amon_look);
    // A period at or below 0 is only compared: the cells then step every update.
    const int32_t level = t->ints[2];
    // Level 2 gives period 7 and speed 0.69.
    t->work[AMON_WORK_PERIOD] = AMON_PERIOD_BASE - level;
    t->floats[AMON_FLOAT_SPEED] = AMON_SPEED_STEP * float(level + 1);
}

bool amon_update(Task* t)
{
    obj_refresh_scroll(t);
    t->work[AMON_WORK_COUNT]++;
    switch (t->state) {
    case AMON_WALKING:
        walking(t);
        break;
    case AMON_TURNING:
        turning(t);
        break;
    case AMON_VANISHING:
        vanishing(t);
        break;
    case AMON_REAPPEARING:
        reappearing(t);
        break;
    case AMON_SHOOTING:
        shooting(t);
        break;
    default: {
        // Tested before the cell is overwritten: true on the first dying update, false afterwards.
        const bool first = t->anim_seq != CELL_DEAD;
        t->anim_seq = CELL_DEAD;
        return creature_dying_step(t, first);
    }
    }
    return true;
}

// Steps through screen rows away from the creature until one has free room with ground under it.
// On success it starts the vanishing itself; on failure it changes nothing, so the caller may
// search the other way.
bool amon_find_ledge(Task* t, bool down)
{
    const float sx = t->x - t->draw_x;
    const int32_t s = int32_t(t->y - t->draw_y);
    const int32_t r = s % LEDGE_STEP;
    // From screen row 173 the base is 180: downward it tries 240, 260 and on to 340, upward 160
    // and 140.
    const int32_t base = s - r + (r >= LEDGE_ROUND_UP ? LEDGE_STEP : 0);
    for (int32_t i = down ? 0 : 1; i <= LEDGE_TRIES; i++) {
        const int32_t c = down ? base + LEDGE_DOWN_FIRST + LEDGE_STEP * i : base - LEDGE_STEP * i;
        if (down ? c > LEDGE_BOTTOM : c < LEDGE_TOP)
            return false;
        if (coll_rect_solid(sx, float(c), LEDGE_PLACE, LEDGE_PLACE) >= COLL_TERRAIN_BIT ||
            coll_rect_solid(sx + LEDGE_GROUND_X, float(c + LEDGE_PLACE), LEDGE_GROUND, LEDGE_GROUND) <
                COLL_TERRAIN_BIT)
            continue;
        t->state = AMON_VANISHING;
        t->work[AMON_WORK_COUNT] = 0;
        t->anim_seq = CELL_VANISH;
        creature_play_pitched(AMON_SOUND_VANISH, AMON_VANISH_PITCH);
        // The row was tested on the screen but is kept as a height in the level, so scrolling
        // during the vanishing does not shift it.
        t->floats[AMON_FLOAT_TARGET_Y] = float(c) + t->draw_y;
        return true;
    }
    return false;
}

void amon_post_update(Task* t)
{
    if (t->life > 0 && !see_through(t))
        creature_register_pair(t, AMON_BODY, t->ints[4]);
}

bool amon_hit(Task* t)
{
    const HitRule rule = {.spark = AMON_BODY,
                          .dying_state = AMON_DYING,
                          .point_x = 30.0f,
                          .point_y = 30.0f,
                          .drop_kind = uint8_t(t->ints[1]),
                          .drop_flag = t->ints[5]};
    if (creature_after_hit(t, rule) == CreatureHit::defeated)
        t->work[AMON_WORK_COUNT] = 0;
    return true;
}

void amon_draw(Task* t)
{
    obj_refresh_scroll(t);
    gx_set_blend_preset(see_through(t) ? 4 : 2);
    anim_draw_cell(AMON_SET, t->anim_seq, t, 0, 1.0f, 1.0f, t->floats[AMON_FLOAT_SHIFT],
                   t->floats[AMON_FLOAT_SHIFT + 1], 0.0f, 0.0f);
}

// ---- the fireball ----

void amon_fireball_create(Task* t)
{
    creature_init(t, fireball_look);
    t->anim_seq = CELL_FIREBALL;
    // At speed level 0 the cap is 0.68, reached from rest on the 15th update with gains of 0.048.
    t->floats[AMON_FIREBALL_FLOAT_CAP] = FIREBALL_SPEED_STEP * float(t->ints[0] + 1);
    t->floats[AMON_FIREBALL_FLOAT_SPEED] = 0.0f;
    float heading = 0.0f;
    t->work[AMON_FIREBALL_WORK_DEGREES] = creature_player_here() ? degrees_to_player(t->x, t->y, &heading) : 0;
    t->floats[AMON_FIREBALL_FLOAT_HEADING] = heading;
    creature_play_pitched(FIREBALL_SOUND_LAUNCH, FIREBALL_LAUNCH_PITCH);
}

bool amon_fireball_update(Task* t)
{
    obj_refresh_scroll(t);
    // The move comes before the state's own step, so a turn takes effect in the next update.
    // Leaving the screen returns false; a ball without life no longer moves and just fades.
    if (t->life > 0) {
        float& speed = t->floats[AMON_FIREBALL_FLOAT_SPEED];
        speed = std::min(speed + FIREBALL_ACCEL, t->floats[AMON_FIREBALL_FLOAT_CAP]);
        const float heading = t->floats[AMON_FIREBALL_FLOAT_HEADING];
        t->x += std::cos(heading) * speed;
        t->y += std::sin(heading) * speed;
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
        if (sx < 0.0f || sx > SCREEN_W || sy < 0.0f || sy > SCREEN_H)
            return false;
    }
    switch (t->state) {
    case AMON_FIREBALL_HOMING:
        fireball_cycle(t);
        // The 121st update switches to straight flight, yet still makes one last turn below.
        if (++t->work[AMON_FIREBALL_WORK_HOMED] > FIREBALL_HOMING)
            t->state = AMON_FIREBALL_STRAIGHT;
        t->work[AMON_FIREBALL_WORK_TRAIL]++;
        fireball_home(t);
        break;
    case AMON_FIREBALL_STRAIGHT:
        fireball_cycle(t);
        t->work[AMON_FIREBALL_WORK_TRAIL]++;
        break;
    default:
        if (creature_alpha(t) == 0)
            return false;
        // The subtraction is done in int, so a small alpha stops at 0 instead of wrapping round to
        // a high one. The test above then returns false an update later.
        for (auto& corner : t->sprite.corner_colours)
            corner[3] = uint8_t(std::max(corner[3] - CREATURE_FADE_STEP, 0));
        break;
    }
    if (t->work[AMON_FIREBALL_WORK_TRAIL] > FIREBALL_TRAIL_EVERY) {
        t->work[AMON_FIREBALL_WORK_TRAIL] = 0;
        spawn_trail(t);
    }
    return true;
}

void amon_fireball_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    creature_register_pair(t, {.body = FIREBALL_BODY,
                               .contact = FIREBALL_BODY,
                               .contact_value = t->ints[2],
                               .contact_category = HITBOX_BLOCKABLE_SHOT,
                               .contact_attribute = FIREBALL_ATTRIBUTE});
}

bool amon_fireball_hit(Task* t)
{
    // A non-zero attack_hit returns false without reaching creature_after_hit, and 1 plays a sound
    // as well. With 0 the ball takes the blow like a creature.
    if (t->attack_hit == 1) {
        se_play_entry(se_entry_for_id(FIREBALL_SOUND_BLOCKED), FIREBALL_SOUND_BLOCKED, CREATURE_SOUND_PRIORITY,
                      FIREBALL_VOLUME, 0.0f, 0.5f);
        return false;
    }
    if (t->attack_hit != 0)
        return false;
    const HitRule rule = {.spark = FIREBALL_BODY, .dying_state = AMON_FIREBALL_DYING, .defeat_kind = -1};
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    if (!(flag_words[0] & FW0_TIME_STOPPED))
        se_play_entry(se_entry_for_id(FIREBALL_SOUND_DOWN), FIREBALL_SOUND_DOWN, CREATURE_SOUND_PRIORITY,
                      FIREBALL_VOLUME, 0.0f, 0.5f);
    slot_release(t, t->life);
    // The dying state does not raise this count, so from 0 no further image comes due while the
    // ball fades.
    t->work[AMON_FIREBALL_WORK_TRAIL] = 0;
    return true;
}

void amon_fireball_draw(Task* t)
{
    const AnimSet* set = anim_set_by_id(AMON_SET);
    // The loop below indexes cells 17..19, so a set with fewer than 20 cells draws nothing.
    if (set == nullptr || set->cell_count <= CELL_FIREBALL_LAST)
        return;
    SpriteRecord* s = &t->sprite;
    // From here draw_x and draw_y are used as the place on the screen, not as the scroll as in the
    // update.
    obj_screen_position(t);
    sprite_bind_texture(s);
    if (s->valid == 0)
        return;
    gx_set_blend_preset(4);
    const float u = t->floats[AMON_FIREBALL_FLOAT_SHIFT], v = t->floats[AMON_FIREBALL_FLOAT_SHIFT + 1];
    // The three quads keep their places while the cells rotate through them: with cell 18 current,
    // first is 1 and the places take cells 18, 19 and 17.
    const int first = t->anim_seq == CELL_FIREBALL ? 0 : t->anim_seq == CELL_FIREBALL + 1 ? 1 : 2;
    gx_begin(GX_QUADS, 12);
    for (int i = 0; i < 3; i++) {
        const AnimCell& cell = set->cells[CELL_FIREBALL + (first + i) % 3];
        sprite_set_uv_rect(s, cell.x + u, cell.y + v, cell.width, cell.height);
        anim_draw_quad_snapped(s, t->draw_x + FIREBALL_QUAD[i][0], t->draw_y + FIREBALL_QUAD[i][1], t->z,
                               creature_alpha(t), t->orient);
    }
    gx_end();
}

void amon_fireball_trail_create(Task* t)
{
    creature_init(t, trail_look);
    t->anim_seq = uint16_t(t->ints[0]);
}
