/*
 * Runs a large body, the loose pieces around it and its small shots as three sorts of task that
 * cooperate through the body's work slots. The body publishes a mode; a piece at home that sees
 * the gather mode turns to its aim, adds one to the report counter and waits for the next mode.
 * The body moves on only when the counter reaches the number of pieces made, so the counter must
 * be zeroed before each new round of reports. For each sort, update moves it, the hit function
 * takes damage and post-update registers boxes.
 */
#include "creatures/tai_sui.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/backbeard.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/solid.h"

namespace {

// The slots in which a fragment keeps its body's pointer and serial. The fragment's update tests
// this link before it reads the body.
constexpr CreatureParentLink BODY_LINK = {TAI_SUI_FRAG_PTR_BODY, TAI_SUI_FRAG_WORK_SERIAL};
constexpr int32_t LEVEL_MAX = 5;
// The tween value is (6 - L) * 0.25: 1.5 at level 0 and 0.25 at level 5. The clamped level keeps
// it above zero.
constexpr float TWEEN_TOP = 6.0f, TWEEN_STEP = 0.25f;
constexpr int32_t DELAY_STEP = 20;
// At level 0 a lost fragment stays away for 150 updates and a resting one counts 200 before it may
// break away; at level 5 both waits are 0.
constexpr int32_t RETURN_WAIT_STEP = 30, LAUNCH_WAIT_STEP = 40;
constexpr float SINK_START = 80.0f, SINK_STEP = 1.25f;
constexpr int32_t STRUCK_LIMIT = 5;
constexpr uint8_t GREEN_GUARDED = 35;
constexpr int GREEN_STEP = 5;
constexpr uint32_t WEAPON_BITS = 0x80FF;
constexpr int32_t DYING_LAST_KEY = 6;
constexpr int32_t PUFF_EVERY = 10, PUFFS = 5;
constexpr float PUFF_SPREAD = 130.0f, PUFF_DEPTH = 40.0f;
constexpr float CENTRE_X = 20.0f, SHOT_Y = 45.0f, SHOT_SPREAD = 1.1f;
constexpr float AIMED_Y = 40.0f, AIMED_SPREAD_X = 1.3f, AIMED_SPREAD_Y = 0.4f;
constexpr int AIMED_SHOTS = 10;
constexpr CreatureRect BODY = {20, 40, 130, 30};
constexpr CreatureRect SPARK = {20, 40, 130, 40};
constexpr CreatureRect CONTACT = {10, 30, 140, 70};
constexpr CreatureRect SOLID = {20, 50, 130, 30};
constexpr float SOLID_PIVOT_X = 10.0f, SOLID_PIVOT_Y = 30.0f;
constexpr float DROP_Y = 80.0f, DROP_W = 130.0f;
constexpr int DROP_ORB_KIND = 12;
constexpr float SINK_PICTURE_W = 200.0f;
constexpr float SINK_X = 520.0f, SINK_Y = 302.0f, SINK_PICTURE_H = 80.0f;  // inset by 0.4 texel

constexpr CreatureSound SOUND_DEFEATED = {8, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_FIRE = {51, 1.0f, 300.0f};
constexpr CreatureSound SOUND_FIRE_ROAR = {86, 1.0f, 325.0f};
constexpr CreatureSound SOUND_SINK = {138, 1.0f, -250.0f};
constexpr CreatureSound SOUND_SINK_ROAR = {86, 1.0f, -250.0f};
constexpr CreatureSound SOUND_HURT = {CREATURE_SOUND_HURT, 100.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_LAUNCH = {51, 1.0f, 200.0f};

// Fragments and shots.
constexpr float ARC_SPEED_STEP = 0.71f, LEVEL_SPEED = 0.25f, AIMED_SPEED = 1.75f;
constexpr float GRAVITY = 0.13f, FALL_MAX = 5.0f;
constexpr float AIM_X = 20.0f, AIM_Y = 24.0f;
constexpr int32_t TURN_WAIT = 20, LAUNCH_MISS = 60;
constexpr int32_t FRAGMENT_DEPTH = 8;
constexpr float HIT_SQUARE = 40.0f;
constexpr CreatureRect SHOT_BOX = {-3, -3, 6, 6};
constexpr float SHOT_DRAW = -4.0f;
constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;

// Fragment kinds by the sheet x of their cell: draw offset, box offset, box size.
struct FragmentKind {
    float sheet_x, draw, box, size;
};
// The row number is the fragment's kind and is also added to TAI_SUI_FRAGMENT_CELL for drawing, so
// the rows must keep the order of the cells: sheet x 640 is row 2 and draws cell 11. Each box
// offset is minus half its size, which centres the box. The last row is the fallback, and its -1
// is never compared.
constexpr FragmentKind KINDS[] = {
    {600, -9, -7, 14}, {620, -8, -6, 12}, {640, -7, -5, 10}, {660, -6, -5, 10},
    {730, -5, -4, 8},  {774, -4, -3, 6},  {-1, -3, -2, 4},
};
constexpr int32_t OTHER_KIND = 6;

enum : uint8_t { RED_AND_BLUE = CREATURE_RED | CREATURE_BLUE };

// The slot counts must exceed the highest indices in the header's enum, 11 for the body's work
// slots and 1 for its floats.
const CreatureLook body_look = {
    .facing_param = -1,
    .work_slots = 12,
    .float_slots = 2,
    .update = tai_sui_update,
    .after_hit = tai_sui_hit,
    .draw = tai_sui_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = tai_sui_post_update,
};
const CreatureLook fragment_look = {
    .depth_offset = FRAGMENT_DEPTH,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 11,
    .float_slots = 4,
    .update = tai_sui_fragment_update,
    .after_hit = tai_sui_fragment_hit,
    .draw = tai_sui_fragment_draw,
    .post_update = tai_sui_fragment_post_update,
};
const CreatureLook shot_look = {
    .life_param = 1,
    .facing_param = -1,
    .work_slots = 3,
    .update = tai_sui_shot_update,
    .after_hit = tai_sui_shot_hit,
    .draw = tai_sui_shot_draw,
    .post_update = tai_sui_shot_post_update,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[TAI_SUI_PTR_MODEL]);
}
Task* body_of(const Task* f)
{
    return static_cast<Task*>(f->ptrs[TAI_SUI_FRAG_PTR_BODY]);
}
float tween(const Task* t)
{
    return t->floats[TAI_SUI_FLOAT_TWEEN];
}

void each_corner(Task* t, int channel, uint8_t value)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[channel] = value;
}
// The channel toward the goal by `step`, on all four corners.
void channel_toward(Task* t, int channel, int goal, int step)
{
    // Only the first corner is read and the result goes to all four, so the corners must agree in
    // this channel. The clamp prevents an overshoot: 33 toward 35 by 5 gives 35.
    int v = t->sprite.corner_colours[0][channel];
    v = v < goal ? std::min(v + step, goal) : std::max(v - step, goal);
    each_corner(t, channel, uint8_t(v));
}
// The red and blue flashes fall by 15 each, apart.
void flashes_decay(Task* t, uint8_t channels)
{
    // Bit n of the mask selects colour channel n. Green is left out because it carries the guard
    // glow, and channel 3 is the alpha.
    for (int c : {0, 2})
        if ((channels & (1 << c)) && t->sprite.corner_colours[0][c] > 0)
            channel_toward(t, c, 0, CREATURE_FADE_STEP);
}

float frand100()
{
    return float(rng_below(101)) * 0.01f;
}

int32_t wrap_degrees(int32_t a)
{
    // The remainder keeps the sign of the dividend, so -30 stays negative and needs the added turn
    // to become 330.
    a %= 360;
    return a < 0 ? a + 360 : a;
}
// Half of the turn from the angle to the target, the shorter way round.
int32_t half_turn(int32_t from, int32_t to)
{
    // From 350 to 20 the difference of -330 wraps to 30 and gives a step of 15. Two steps land
    // exactly on the target only if the difference is even, so resting angles and targets must
    // stay multiples of ten.
    int32_t d = wrap_degrees(to - from);
    if (d > 180)
        d -= 360;
    return d / 2;
}

// The heading (radians) from the object toward the player's aim point.
float heading_to_player(const Task* t)
{
    // With y growing downward, +90 degrees is straight down. The result lies in -PI..PI. The
    // callers check creature_player_here first, as the player is read here without a test.
    return std::atan2(player_ref->base_y + AIM_Y - t->y, player_ref->base_x + AIM_X - t->x);
}

void throw_shot(Task* body, int32_t kind, float x, float y)
{
    // The shot reads these by position: kind as p0, hit points as p1 (its life_param), speed level
    // as p2 and damage as p3.
    creature_spawn_at(x, y);
    task_push_int(kind);
    task_push_int(body->ints[6]);
    task_push_int(body->ints[7]);
    task_push_int(body->ints[8]);
    slot_spawn(body->list, tai_sui_shot_create);
}

void arc_shots(Task* t, int n)
{
    for (int i = 0; i < n; i++) {
        const float x = t->x + CENTRE_X + SHOT_SPREAD * float(rng_below(101));
        throw_shot(t, TAI_SUI_SHOT_ARC, x, t->y + SHOT_Y);
    }
}

void aimed_shots(Task* t)
{
    // Starts lie 20 to 150 across and 40 to 80 down from the body's position. Each shot takes its
    // own heading from there, so the paths converge on the player.
    for (int i = 0; i < AIMED_SHOTS; i++) {
        const float x = t->x + CENTRE_X + AIMED_SPREAD_X * float(rng_below(101));
        const float y = t->y + AIMED_Y + AIMED_SPREAD_Y * float(rng_below(101));
        throw_shot(t, TAI_SUI_SHOT_AIMED, x, y);
    }
}

// Each completed move takes the next key.
void keys_step(Task* t, float speed)
{
    AnimInstance* m = model(t);
    if (anim_tween_step(m)) {
        anim_set_key(uint16_t(m->key + 1), m);
        anim_tween_next_key(m, speed);
    }
}

bool all_reported(const Task* t)
{
    // With no fragments made, 0 >= 0 holds at once, so the body passes through a gather instead of
    // waiting for ever.
    return t->work[TAI_SUI_WORK_REPORTS] >= t->work[TAI_SUI_WORK_FRAGMENTS];
}

void clear_counters(Task* t)
{
    // The fragment count is deliberately not among these: tai_sui_create calls this after the
    // fragments have been made.
    t->work[TAI_SUI_WORK_SHOTS] = 0;
    t->work[TAI_SUI_WORK_REPORTS] = 0;
    t->work[TAI_SUI_WORK_STRUCK] = 0;
    t->work[TAI_SUI_WORK_COUNTDOWN] = 0;
}

void gather(Task* t, int32_t next)
{
    clear_counters(t);
    // This calls the fragments in. Only those at home answer, so flying, broken or re-forming ones
    // hold the gather up until they are back.
    t->work[TAI_SUI_WORK_MODE] = TAI_SUI_GATHER;
    t->work[TAI_SUI_WORK_NEXT] = next;
    t->state = TAI_SUI_GATHERING;
}

void active(Task* t)
{
    // A defeat suffered while firing is picked up here once the volley is over. One suffered
    // during a gather only changes that gather's next state.
    if (t->life < 1) {
        creature_play(SOUND_DEFEATED);
        gather(t, TAI_SUI_DYING);
        return;
    }
    const int32_t delay = t->work[TAI_SUI_WORK_DELAY];
    int32_t& shots = t->work[TAI_SUI_WORK_SHOTS];
    // At level 0 the delay is 100, so the 101st update draws. A draw that fires restarts the
    // count; any other takes off 50, and the next try comes 50 updates later. At level 5 the delay
    // is 0 and every active update draws.
    if (++shots > delay) {
        const int n = rng_below(10);
        if (creature_draw_among(n, {1, 8})) {
            arc_shots(t, 3);
            shots = 0;
        } else if (creature_draw_among(n, {5, 7})) {
            arc_shots(t, 5);
            shots = 0;
        } else {
            shots -= delay / 2;
        }
    }
    keys_step(t, tween(t));
    // Only the first branch of tai_sui_hit adds to this total, which must reach 6. Damage taken
    // during the volley is wiped when the body becomes active again.
    if (t->work[TAI_SUI_WORK_STRUCK] > STRUCK_LIMIT)
        gather(t, TAI_SUI_FIRING);
}

void start_dying_moves(Task* t)
{
    AnimInstance* m = model(t);
    // Fragments waiting in the aiming state end when they see this mode, so it may be set only
    // after all of them have reported.
    t->work[TAI_SUI_WORK_MODE] = TAI_SUI_DISSOLVE;
    slot_release(t, t->life);
    anim_set_sequence(creature_model_sequence(m, 2), m, 0);
    anim_set_key(0, m);
    anim_tween_next_key(m, 1.0f);
}

void dying(Task* t)
{
    int32_t& countdown = t->work[TAI_SUI_WORK_COUNTDOWN];
    AnimInstance* m = model(t);
    // The countdown covers the tween begun by tai_sui_update. It starts the dying keys on reaching
    // zero and then stays there, so later calls go on to the key stepping below.
    if (countdown > 0) {
        anim_tween_step(m);
        if (--countdown == 0)
            start_dying_moves(t);
        return;
    }
    if (!anim_tween_step(m))
        return;
    // The drops come when the tween begun at key 6 completes. The change of state in the same call
    // keeps them from being spawned twice.
    if (m->key != DYING_LAST_KEY) {
        anim_set_key(uint16_t(m->key + 1), m);
        anim_tween_next_key(m, 1.0f);
        return;
    }
    drop_spawn_simple(t, t->ints[1], t->ints[0], t->x + CENTRE_X, t->y + DROP_Y, DROP_W);
    drop_spawn(t, DROP_ORB_KIND, 0, t->ints[5], t->x + CENTRE_X, t->y + DROP_Y, DROP_W);
    t->state = TAI_SUI_SINKING;
    creature_play(SOUND_SINK);
    creature_play(SOUND_SINK_ROAR);
}

bool sinking(Task* t)
{
    t->work[CREATURE_WORK_TIMER]++;
    float& sink = t->floats[TAI_SUI_FLOAT_SINK];
    // From 80, the 63rd call leaves 1.25 and the 64th leaves 0, which is under 1 and ends the
    // body.
    sink -= SINK_STEP;
    if (sink < 1.0f)
        return false;
    if (t->work[CREATURE_WORK_TIMER] % PUFF_EVERY == 0) {
        // The puffs spread over 40 vertically until less height than that is left: at 25 they
        // start 40 to 65 below the body's y.
        const float k = sink > PUFF_DEPTH ? PUFF_DEPTH : sink;
        for (int i = 0; i < PUFFS; i++) {
            const float a = frand100();
            const float b = frand100();
            creature_spawn_at(t->x + CENTRE_X + PUFF_SPREAD * a, t->y + AIMED_Y + k * b);
            slot_spawn(t->list, backbeard_puff_create);
        }
    }
    return true;
}

const FragmentKind& kind_of(const Task* f)
{
    return KINDS[f->work[TAI_SUI_FRAG_WORK_KIND]];
}

void launch(Task* f, float speed, int32_t degrees)
{
    f->floats[TAI_SUI_FRAG_FLOAT_VX] = speed * std::cos(float(degrees) * DEG);
    f->floats[TAI_SUI_FRAG_FLOAT_VY] = speed * std::sin(float(degrees) * DEG);
}

float speed_level(const Task* body)
{
    return float(body->ints[7] + 1);
}

void retarget(Task* f, int32_t target)
{
    // The step is derived from the angle at this moment, so nothing else may change the angle
    // until the turn has ended.
    f->work[TAI_SUI_FRAG_WORK_TARGET] = target;
    f->work[TAI_SUI_FRAG_WORK_STEP] = half_turn(f->work[TAI_SUI_FRAG_WORK_ANGLE], target);
}

// At home: turning, aiming for the gather, or breaking away now and then.
bool fragment_home(Task* f, Task* body)
{
    int32_t& angle = f->work[TAI_SUI_FRAG_WORK_ANGLE];
    const int32_t target = f->work[TAI_SUI_FRAG_WORK_TARGET];
    int32_t& wait = f->work[TAI_SUI_FRAG_WORK_WAIT];
    int32_t& launch_timer = f->work[TAI_SUI_FRAG_WORK_LAUNCH];
    // A turn already begun is finished first, even when a gather is called. The test for equality
    // relies on the steps landing exactly.
    if (angle != target) {
        angle = wrap_degrees(angle + f->work[TAI_SUI_FRAG_WORK_STEP]);
        return true;
    }
    if (body->work[TAI_SUI_WORK_MODE] == TAI_SUI_GATHER) {
        // Without a player to aim at it holds its angle.
        const int32_t a =
            creature_player_here() ? wrap_degrees(int32_t(heading_to_player(f) / DEG) + 180) : angle - angle % 10;
        // The stored angle is opposite to the flight direction, hence the added 180, and is cut to
        // a multiple of ten: a heading of 37 gives 217, then 210, and the fragment is later fired
        // at 30.
        retarget(f, a - a % 10);
        // Here the wait is a flag, not a time: it tells fragment_aiming that this fragment still
        // owes its report.
        wait = 1;
        launch_timer = 0;
        f->state = TAI_SUI_FRAG_AIMING;
        return true;
    }
    launch_timer++;
    wait++;
    // Angles below 180 give flight directions from 180 to 350, level or upward. A failed draw
    // takes off 60, so the next try is 60 resting updates away.
    if (launch_timer > f->work[TAI_SUI_FRAG_WORK_LAUNCH_WAIT] && angle < 180) {
        if (creature_draw_among(rng_below(10), {1, 3, 6, 8})) {
            wait = 0;
            launch_timer = 0;
            f->state = TAI_SUI_FRAG_THROWN;
            const float s = float(rng_below(5) + 1) * ARC_SPEED_STEP + speed_level(body) * LEVEL_SPEED;
            launch(f, s, angle + 180);
            creature_set_depth(f, foreground_depth);
            creature_play(SOUND_LAUNCH);
            return true;
        }
        launch_timer -= LAUNCH_MISS;
    }
    // A successful draw takes 21 down to 16, so another follows after five resting updates; a
    // failed one takes it to 1, and the next is 20 away.
    if (wait > TURN_WAIT) {
        if (creature_draw_among(rng_below(10), {1, 3, 6, 8})) {
            retarget(f, rng_below(36) * 10);
            wait -= 5;
        } else {
            wait -= TURN_WAIT;
        }
    }
    return true;
}

bool fragment_aiming(Task* f, Task* body)
{
    int32_t& wait = f->work[TAI_SUI_FRAG_WORK_WAIT];
    int32_t& angle = f->work[TAI_SUI_FRAG_WORK_ANGLE];
    const int32_t target = f->work[TAI_SUI_FRAG_WORK_TARGET];
    if (wait != 0) {
        if (angle != target)
            angle = wrap_degrees(angle + f->work[TAI_SUI_FRAG_WORK_STEP]);
        if (angle == target) {
            // Clearing the flag with the report makes it count once per gather; later calls go on
            // to the mode switch.
            body->work[TAI_SUI_WORK_REPORTS]++;
            wait = 0;
        }
        return true;
    }
    switch (body->work[TAI_SUI_WORK_MODE]) {
    case TAI_SUI_IDLE:
        f->state = TAI_SUI_FRAG_HOME;
        return true;
    case TAI_SUI_FIRE:
        // The flight is opposite to the target angle: 210 fires at 30. The report below is the
        // second of the cycle, and the body has zeroed the counter in between, so the two rounds
        // cannot mix.
        launch(f, speed_level(body) * AIMED_SPEED, target > 180 ? target - 180 : target + 180);
        f->state = TAI_SUI_FRAG_FIRED;
        body->work[TAI_SUI_WORK_REPORTS]++;
        return true;
    case TAI_SUI_DISSOLVE:
        return false;
    default:
        return true;
    }
}

// A flying fragment: home again on terrain or past the screen's sides and bottom.
// A fired one has no gravity, so it also comes home past the top of the screen:
// fired straight up it would rise for ever, and every later gather, the defeat's
// too, would wait for its report. A thrown one falls back by itself.
void fragment_flying(Task* f)
{
    f->x += f->floats[TAI_SUI_FRAG_FLOAT_VX];
    f->y += f->floats[TAI_SUI_FRAG_FLOAT_VY];
    float& vy = f->floats[TAI_SUI_FRAG_FLOAT_VY];
    // The cap is tested before the addition, so the fall speed can end up to 0.13 above it.
    if (f->state == TAI_SUI_FRAG_THROWN && vy < FALL_MAX)
        vy += GRAVITY;
    const float sx = creature_screen_x(f), sy = creature_screen_y(f);
    const bool above = f->state == TAI_SUI_FRAG_FIRED && sy < 0.0f;
    if (creature_terrain(coll_cell_at(sx, sy)) || above || sy > 480.0f || sx < 0.0f || sx > 640.0f)
        tai_sui_fragment_reset(f);
}

void set_alpha(Task* t, int a)
{
    each_corner(t, 3, uint8_t(a));
}

}  // namespace

// ---- the body ----

void tai_sui_create(Task* t)
{
    creature_init(t, body_look);
    // Several formulas subtract the level from 5 or 6; an unclamped 7 would make the tween value
    // and the waits negative.
    const int32_t level = std::clamp(t->ints[2], 0, LEVEL_MAX);
    t->work[TAI_SUI_WORK_LEVEL] = level;
    t->floats[TAI_SUI_FLOAT_TWEEN] = (TWEEN_TOP - float(level)) * TWEEN_STEP;
    AnimInstance* m = anim_create(TAI_SUI_SET);
    t->ptrs[TAI_SUI_PTR_MODEL] = m;
    if (m) {
        anim_set_sequence(m->set->sequence_count > 1 ? 1 : 0, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, tween(t));
    }
    // The fragments take their places and cells from the posed model and their waits from the
    // stored level, so both must be ready by now.
    tai_sui_spawn_fragments(t);
    t->floats[TAI_SUI_FLOAT_SINK] = SINK_START;
    clear_counters(t);
    t->work[TAI_SUI_WORK_DELAY] = DELAY_STEP * (LEVEL_MAX - level);
}

void tai_sui_spawn_fragments(Task* t)
{
    AnimInstance* m = model(t);
    int32_t& made = t->work[TAI_SUI_WORK_FRAGMENTS];
    made = 0;
    if (!m)
        return;
    for (int id = TAI_SUI_FIRST_PART; id <= TAI_SUI_LAST_PART; id++) {
        const AnimPartState* part = m->parts_by_id[id];
        if (!part || !part->pose || !part->pose->cell)
            continue;  // a part the set lacks makes none
        creature_spawn_at(t->x + part->x, t->y + part->y);
        task_push_int(tai_sui_fragment_kind(part->pose->cell->x));
        task_push_ptr(t);
        // Counting a spawn that failed would leave every gather waiting for a report that never
        // comes.
        if (creature_made(slot_spawn(t->list, tai_sui_fragment_create)))
            made++;
    }
}

int32_t tai_sui_fragment_kind(float sheet_x)
{
    // The comparison is exact: 640 gives 2, while 641 matches no row and gives 6.
    for (int32_t k = 0; k < OTHER_KIND; k++)
        if (KINDS[k].sheet_x == sheet_x)
            return k;
    return OTHER_KIND;
}

bool tai_sui_update(Task* t)
{
    obj_refresh_scroll(t);
    const int32_t value = scriptdata_read_flag(t->ints[9]);
    const bool vulnerable = value >= t->ints[10];
    t->work[TAI_SUI_WORK_VULNERABLE] = vulnerable;
    if (t->state <= TAI_SUI_FIRING)
        channel_toward(t, 1, vulnerable ? 0 : GREEN_GUARDED, GREEN_STEP);

    switch (t->state) {
    case TAI_SUI_ACTIVE:
        active(t);
        return true;
    case TAI_SUI_GATHERING:
        keys_step(t, tween(t));
        if (all_reported(t)) {
            t->state = t->work[TAI_SUI_WORK_NEXT];
            // The mode is still gather at this point and waiting fragments do nothing in it, so
            // none can report before the next update sets the fire mode.
            t->work[TAI_SUI_WORK_REPORTS] = 0;
            if (t->state == TAI_SUI_DYING) {
                // Truncated to 15 updates at level 0 and 2 at level 5. It must not be 0, because
                // dying() starts the dying keys only when a countdown runs out.
                const int32_t frames = int32_t(10.0f * tween(t));
                t->work[TAI_SUI_WORK_COUNTDOWN] = frames;
                anim_tween_to_key(model(t), 1, 0, frames);
            }
        }
        return true;
    case TAI_SUI_FIRING:
        keys_step(t, tween(t));
        // The mode left over from the gather marks the first update of this state, so the shots
        // and sounds come once.
        if (t->work[TAI_SUI_WORK_MODE] == TAI_SUI_GATHER) {
            t->work[TAI_SUI_WORK_MODE] = TAI_SUI_FIRE;
            aimed_shots(t);
            creature_play(SOUND_FIRE);
            creature_play(SOUND_FIRE_ROAR);
        } else if (all_reported(t)) {
            t->state = TAI_SUI_ACTIVE;
            t->work[TAI_SUI_WORK_MODE] = TAI_SUI_IDLE;
            clear_counters(t);
        }
        return true;
    case TAI_SUI_DYING:
        dying(t);
        return true;
    default:
        return sinking(t);
    }
}

bool tai_sui_hit(Task* t)
{
    flashes_decay(t, RED_AND_BLUE);
    const int32_t damage = t->damage;
    if (damage <= 0 || t->life < 1)
        return true;
    // The masked kind must equal one of these values exactly; 8 combined with another masked bit
    // takes the other branch. That branch costs one life point whatever the damage and does not
    // count toward the next volley.
    const uint32_t bits = t->hit_kind & WEAPON_BITS;
    if (bits == 8 || bits == 32 || bits == 64 || bits == 128) {
        fx_spawn_hit_spark(t, t->x + SPARK.x, t->y + SPARK.y, SPARK.width, SPARK.height, 1);
        each_corner(t, 0, 255);
        t->life -= damage;
        t->work[TAI_SUI_WORK_STRUCK] += damage;
    } else {
        fx_spawn_hit_spark(t, t->x + SPARK.x, t->y + SPARK.y, SPARK.width, SPARK.height, 0);
        each_corner(t, 2, 255);
        t->life -= 1;
    }
    if (t->life >= 1) {
        creature_play(SOUND_HURT);
        return true;
    }
    // The gather under way is reused with a new destination, so the fragments need not report
    // again.
    if (t->state == TAI_SUI_GATHERING)
        t->work[TAI_SUI_WORK_NEXT] = TAI_SUI_DYING;
    if (creature_time_stopped())
        creature_play(SOUND_HURT);
    // From here on the body adds no contact, body or solid box, while its update keeps running
    // toward the dying states.
    t->post_update_fn = nullptr;
    return true;
}

void tai_sui_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    hitbox_add(0, t, sx + CONTACT.x, sy + CONTACT.y, CONTACT.width, CONTACT.height, t->ints[4],
               HITBOX_CREATURE_ATTACK);
    if (t->work[TAI_SUI_WORK_VULNERABLE])
        hitbox_add(0, t, sx + BODY.x, sy + BODY.y, BODY.width, BODY.height, 0, HITBOX_CREATURE_BODY);
    coll_solidbox_add(sx + SOLID.x, sy + SOLID.y, SOLID.width, SOLID.height, 0.0f, sx + SOLID_PIVOT_X,
                      sy + SOLID_PIVOT_Y, t, 0.0f, 0.0f, 0);
}

void tai_sui_draw(Task* t)
{
    gx_set_blend_preset(2);
    if (t->state != TAI_SUI_SINKING) {
        anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
        return;
    }
    obj_refresh_scroll(t);
    const float sink = t->floats[TAI_SUI_FLOAT_SINK];
    // The picture squeezed to the sink height, its bottom edge fixed.
    SpriteRecord& s = t->sprite;
    sprite_set_uv_keep_size(&s, SINK_X, SINK_Y, SINK_PICTURE_W, SINK_PICTURE_H);
    s.width = SINK_PICTURE_W;
    s.height = sink;
    sprite_bind_texture(&s);
    gx_begin(0x80, 4);
    sprite_emit_quad(&s, creature_screen_x(t), creature_screen_y(t) + DROP_Y - sink, t->z, creature_alpha(t),
                     t->orient);
    gx_end();
}

// ---- a fragment ----

void tai_sui_fragment_create(Task* t)
{
    creature_init(t, fragment_look);
    Task* body = body_of(t);
    creature_hold_parent(t, body, BODY_LINK);
    t->work[TAI_SUI_FRAG_WORK_KIND] = std::clamp(t->ints[0], 0, OTHER_KIND);
    t->floats[TAI_SUI_FRAG_FLOAT_HOME_X] = t->x;
    t->floats[TAI_SUI_FRAG_FLOAT_HOME_Y] = t->y;
    const int32_t angle = rng_below(36) * 10;
    t->work[TAI_SUI_FRAG_WORK_ANGLE] = angle;
    t->work[TAI_SUI_FRAG_WORK_TARGET] = angle;
    // Life keeps the full value; blows lower the separate hit-point slot, which is refilled from
    // life when the fragment breaks.
    t->life = body->ints[6];
    t->work[TAI_SUI_FRAG_WORK_HP] = body->ints[6];
    const int32_t level = body->work[TAI_SUI_WORK_LEVEL];
    t->work[TAI_SUI_FRAG_WORK_RETURN_WAIT] = (LEVEL_MAX - level) * RETURN_WAIT_STEP;
    t->work[TAI_SUI_FRAG_WORK_LAUNCH_WAIT] = (LEVEL_MAX - level) * LAUNCH_WAIT_STEP;
}

bool tai_sui_fragment_update(Task* t)
{
    if (!creature_parent_alive(t, BODY_LINK))
        return false;
    obj_refresh_scroll(t);
    Task* body = body_of(t);
    switch (t->state) {
    case TAI_SUI_FRAG_HOME:
        return fragment_home(t, body);
    case TAI_SUI_FRAG_AIMING:
        return fragment_aiming(t, body);
    case TAI_SUI_FRAG_THROWN:
    case TAI_SUI_FRAG_FIRED:
        fragment_flying(t);
        return true;
    case TAI_SUI_FRAG_REFORMING:
        if (t->work[TAI_SUI_FRAG_WORK_WAIT] < t->work[TAI_SUI_FRAG_WORK_RETURN_WAIT]) {
            t->work[TAI_SUI_FRAG_WORK_WAIT]++;
            return true;
        }
        // Alpha goes from 0 to 255 in 17 steps of 15. Only then is the fragment home and able to
        // answer a gather.
        set_alpha(t, std::min(creature_alpha(t) + CREATURE_FADE_STEP, 255));
        if (creature_alpha(t) == 255) {
            t->state = TAI_SUI_FRAG_HOME;
            t->work[TAI_SUI_FRAG_WORK_LAUNCH] = 0;
            t->work[TAI_SUI_FRAG_WORK_WAIT] = 0;
        }
        return true;
    default:
        set_alpha(t, std::max(creature_alpha(t) - CREATURE_FADE_STEP, 0));
        if (creature_alpha(t) == 0)
            tai_sui_fragment_reset(t);
        return true;
    }
}

void tai_sui_fragment_reset(Task* t)
{
    t->work[TAI_SUI_FRAG_WORK_WAIT] = 0;
    const int32_t angle = body_of(t)->work[TAI_SUI_WORK_MODE] > TAI_SUI_IDLE ? 0 : rng_below(36) * 10;
    t->work[TAI_SUI_FRAG_WORK_ANGLE] = angle;
    // Angle and target must be equal here because the step becomes 0; with different values the
    // turn would never end.
    t->work[TAI_SUI_FRAG_WORK_TARGET] = angle;
    t->x = t->floats[TAI_SUI_FRAG_FLOAT_HOME_X];
    t->y = t->floats[TAI_SUI_FRAG_FLOAT_HOME_Y];
    t->work[TAI_SUI_FRAG_WORK_STEP] = 0;
    set_alpha(t, 0);
    creature_set_depth(t, object_depth_base + FRAGMENT_DEPTH);
    t->state = TAI_SUI_FRAG_REFORMING;
}

bool tai_sui_fragment_hit(Task* t)
{
    flashes_decay(t, CREATURE_RED);
    if (t->damage <= 0)
        return true;
    int32_t& hp = t->work[TAI_SUI_FRAG_WORK_HP];
    hp -= t->damage;
    each_corner(t, 0, 255);
    fx_spawn_hit_spark(t, t->x, t->y, HIT_SQUARE, HIT_SQUARE, 0);
    if (hp >= 1) {
        creature_play(SOUND_HURT);
        return true;
    }
    hp = t->life;
    t->state = TAI_SUI_FRAG_BROKEN;
    fx_spawn_defeat_effect(2, t, 0, 0, t->x, t->y, 0);
    return true;
}

void tai_sui_fragment_post_update(Task* t)
{
    // Outside flight it has no boxes, so it neither hurts nor can be struck. In flight one box
    // carries the damage and the other lets weapons reach it.
    if (t->state != TAI_SUI_FRAG_THROWN && t->state != TAI_SUI_FRAG_FIRED)
        return;
    obj_refresh_scroll(t);
    const FragmentKind& k = kind_of(t);
    const float x = creature_screen_x(t) + k.box, y = creature_screen_y(t) + k.box;
    hitbox_add(0, t, x, y, k.size, k.size, body_of(t)->ints[7], HITBOX_BLOCKABLE_SHOT);
    hitbox_add(0, t, x, y, k.size, k.size, 0, HITBOX_CREATURE_BODY);
}

void tai_sui_fragment_draw(Task* t)
{
    const FragmentKind& k = kind_of(t);
    gx_set_blend_preset(2);
    anim_draw_cell(TAI_SUI_SET, uint16_t(t->work[TAI_SUI_FRAG_WORK_KIND] + TAI_SUI_FRAGMENT_CELL), t,
                   uint16_t(t->work[TAI_SUI_FRAG_WORK_ANGLE]), 1.0f, 1.0f, 0.0f, 0.0f, k.draw, k.draw);
}

// ---- a shot ----

void tai_sui_shot_create(Task* t)
{
    creature_init(t, shot_look);
    const float level = float(t->ints[2] + 1);
    float speed, direction;
    if (t->ints[0] == 1) {
        t->state = TAI_SUI_SHOT_AIMED;
        speed = level * AIMED_SPEED;
        direction = creature_player_here() ? heading_to_player(t) : 0.0f;
        if (direction < 0.0f)
            direction += 2.0f * PI;
    } else {
        t->state = TAI_SUI_SHOT_ARC;
        speed = float(rng_below(5) + 1) * ARC_SPEED_STEP + level * LEVEL_SPEED;
        // This is 216 to 324 degrees, which is upward with y growing down.
        direction = (1.2f + 0.006f * float(rng_below(101))) * PI;
    }
    t->floats[TAI_SUI_SHOT_FLOAT_VX] = speed * std::cos(direction);
    t->floats[TAI_SUI_SHOT_FLOAT_VY] = speed * std::sin(direction);
    // The picture is turned opposite to the flight, as for fragments: 216 gives 36, and 90 gives
    // -90, then 270.
    const int32_t rotation = int32_t(direction / DEG) - 180;
    t->work[TAI_SUI_SHOT_WORK_ROTATION] = rotation < 0 ? rotation + 360 : rotation;
}

bool tai_sui_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    t->x += t->floats[TAI_SUI_SHOT_FLOAT_VX];
    t->y += t->floats[TAI_SUI_SHOT_FLOAT_VY];
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Unlike a thrown fragment, a shot also ends past the top of the screen.
    if (sy < 0.0f || sy > 480.0f || sx < 0.0f || sx > 640.0f || creature_terrain(coll_cell_at(sx, sy)))
        return false;
    switch (t->state) {
    case TAI_SUI_SHOT_ARC:
        if (t->floats[TAI_SUI_SHOT_FLOAT_VY] < FALL_MAX)
            t->floats[TAI_SUI_SHOT_FLOAT_VY] += GRAVITY;
        return true;
    case TAI_SUI_SHOT_AIMED:
        return true;
    default:
        // Alpha is full only on the first update after the shot is brought down, so the release
        // happens once. The shot keeps its straight motion while it fades.
        if (creature_alpha(t) == 255)
            slot_release(t, t->life);
        set_alpha(t, std::max(creature_alpha(t) - CREATURE_FADE_STEP, 0));
        return creature_alpha(t) > 0;
    }
}

bool tai_sui_shot_hit(Task* t)
{
    const HitRule rule = {
        .spark = {0, 0, HIT_SQUARE, HIT_SQUARE},
        .dying_state = TAI_SUI_SHOT_DOWN,
        .keep_boxes = true,
    };
    creature_after_hit(t, rule);
    return true;
}

void tai_sui_shot_post_update(Task* t)
{
    creature_register_shot_box(t, SHOT_BOX, t->ints[3]);
    hitbox_add(0, t, creature_screen_x(t) + SHOT_BOX.x, creature_screen_y(t) + SHOT_BOX.y, SHOT_BOX.width,
               SHOT_BOX.height, 0, HITBOX_CREATURE_BODY);
}

void tai_sui_shot_draw(Task* t)
{
    gx_set_blend_preset(2);
    anim_draw_cell(TAI_SUI_SET, TAI_SUI_SHOT_CELL, t, uint16_t(t->work[TAI_SUI_SHOT_WORK_ROTATION]), 1.0f, 1.0f,
                   0.0f, 0.0f, SHOT_DRAW, SHOT_DRAW);
}
