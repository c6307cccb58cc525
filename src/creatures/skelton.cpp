/*
 * Runs a walking skeleton and its shots as a state machine: skelton_create picks the variant, then
 * each update settles the body on the floor before one switch on t->state moves, turns, drops,
 * collapses or raises it. The two throwing variants wrap that update and add an attack roll and a
 * volley on top. skelton_post_update offers hitboxes that depend on the state, and skelton_hit
 * turns a blow into either lost life or a collapse. The steps talk through the work slots, where a
 * count left by one state is read by the next, so a change of state must also set or clear its
 * counts.
 */
#include "creatures/skelton.h"

#include <algorithm>
#include <cmath>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

constexpr float STEP = 0.5f;
constexpr double SPEED_LOSS = 0.125;
constexpr int32_t TURN_STEP_BASE = 6;
constexpr int32_t WALK_WAIT_STEP = 180, WALK_WAIT_BASE = 120;
constexpr int32_t STAGGER_STEP = 5, STAGGER_BASE = 60;
constexpr int32_t RISE_KEY_UPDATES = 6;  // a key every 7 updates
// A floor up to this many pixels below the feet is followed as a slope or small step; anything
// farther starts a fall.
constexpr float FLOOR_KEEP = 9.9f;
constexpr float FALL_GAIN = 0.25f, FALL_TOP = 10.0f, FALL_OUT = 460.0f;
constexpr int32_t ATTACK_ROLL_AFTER = 60;
constexpr float REST_FRAMES = 60.0f;
constexpr int32_t DEPTH_PILE = 4, DEPTH_RISING = 5, DEPTH_UPRIGHT = 6;
constexpr int ITEM_DEFEATS = 61;
constexpr int SOUND_CLATTER = 22, SOUND_RISE = 100;
constexpr CreatureSound SOUND_BONE = {157, 122.0f / 127.0f, 325.0f};
constexpr CreatureSound SOUND_FLAMES = {160, 1.0f, 250.0f};
constexpr CreatureRect BODY = {0, 0, 40, 40};
constexpr CreatureRect PILE = {0, 10, 40, 30};
// Offsets from the creature's corner: only the middle half of the 40 px body, from x 10 to 30,
// needs floor under it.
constexpr CreatureRect FLOOR_PROBE = {10, 0, 20, 40};
constexpr CreatureRect LANDING_PROBE = {11, 0, 18, 40};
constexpr float DEFEAT_AT = 20.0f;
constexpr float DRAW_Y = -6.0f;
constexpr int32_t PILE_GRID = 20, PILE_GRID_HALF = 9;
// The shots leave from (x + 50, y + 10) facing right, (x - 10, y + 10) facing left.
constexpr float SHOT_RIGHT = 50.0f, SHOT_LEFT = -10.0f, SHOT_Y = 10.0f;
// Row 0 faces left, row 1 right. Y grows downward, so 330 and 300 climb to the right, 210 and 240
// to the left.
constexpr int32_t FLAME_ANGLES[2][3] = {{240, 210, 180}, {0, 330, 300}};

// The shots.
constexpr float BONE_STEP = 1.9f, FLAME_STEP = 1.83f;
constexpr float BONE_OFFSET = -10.0f, FLAME_OFFSET = -4.0f, SHOT_DRAW_X = -10.0f;
constexpr float BONE_GAIN = 0.15f, BONE_TOP = 7.0f;
constexpr float SPIN_TRAVEL = 2.0f;
constexpr int32_t SPIN_STEP = 6;
constexpr CreatureRect SHOT_BOX = {-5, -5, 10, 10};

// What differs between the variants: model set, update, and the period in updates. The period is
// the unit of the short waits and also the delay before a failed attack roll is repeated.
struct Variant {
    uint16_t set;
    TaskBoolFn update;
    int32_t period;
};
constexpr Variant VARIANTS[3] = {
    {SKELTON_SET, skelton_update, 60},
    {SKALTON_SET, skalton_update, 40},
    {SKILTON_SET, skilton_update, 20},
};

// A template: skelton_create copies it, fills in the update and may change the sheets and the draw
// before passing the copy to creature_init.
const CreatureLook skelton_look = {
    .sheet = CreatureSheet::system2,
    .late_sheet = CreatureSheet::area2,
    .late_shift_v = 40.0f,
    .shift_slot = SKELTON_FLOAT_SHIFT,
    .life_param = 5,
    .facing_param = -1,
    .cells_face = true,
    .work_slots = 9,
    .float_slots = 2,
    .after_hit = skelton_hit,
    .draw = skelton_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = skelton_post_update,
};

// Update and after-hit are left out here because skelton_shot_create sets them by the kind of
// shot.
const CreatureLook shot_look = {
    .front = true,
    .sheet = CreatureSheet::system2,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 5,
    .float_slots = 4,
    .draw = skelton_shot_draw,
    .post_update = skelton_shot_post_update,
};

AnimInstance* model(const Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[SKELTON_PTR_MODEL]);
}

bool late_field(const Task* t)
{
    return t->field_no >= CREATURE_LATE_FIELD_FIRST && t->field_no <= CREATURE_LATE_FIELD_LAST;
}

float model_speed(const Task* t)
{
    return t->floats[SKELTON_FLOAT_SPEED];
}

// The sequence of a pair for the facing: the right-facing one is the next.
void play(Task* t, int32_t pair)
{
    creature_play_sequence(model(t), uint16_t(pair + (creature_facing_right(t) ? 1 : 0)));
}

uint16_t key(const Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

// Stores the wait twice: the timer counts down while the seed keeps the full value, both to derive
// the next wait and to restart the pile's wait after a blow.
void set_wait(Task* t, int32_t wait)
{
    t->work[SKELTON_WORK_TIMER] = wait;
    t->work[SKELTON_WORK_SEED] = wait;
}

int32_t seeded(const Task* t)
{
    return rng_hash_mod(t->work[SKELTON_WORK_SEED], 10);
}

// Gives 120 to 1740 updates in steps of 180. The old seed is read before set_wait replaces it; a
// hash of 3, for example, gives 3 x 180 + 120 = 660.
void walk_wait(Task* t)
{
    set_wait(t, seeded(t) * WALK_WAIT_STEP + WALK_WAIT_BASE);
}

// One to ten periods: with a period of 40 and a hash of 4 the wait is 200 updates.
void short_wait(Task* t)
{
    set_wait(t, (seeded(t) + 1) * t->work[SKELTON_WORK_PERIOD]);
}

void stagger_wait(Task* t)
{
    set_wait(t, seeded(t) * STAGGER_STEP + STAGGER_BASE);
}

void set_depth(Task* t, int32_t offset)
{
    creature_set_depth(t, object_depth_base + offset);
}

void restart_counts(Task* t)
{
    t->work[SKELTON_WORK_STEP] = 0;
    t->work[SKELTON_WORK_KEY] = 0;
}

void walk_on(Task* t)
{
    t->state = SKELTON_WALKING;
    walk_wait(t);
    play(t, SKELTON_SEQ_WALK);
}

// Falls apart: a collapse from its first key, drawn behind the upright ones.
void collapse(Task* t)
{
    t->state = SKELTON_COLLAPSING;
    se_play(SOUND_CLATTER, CREATURE_SOUND_PRIORITY);
    set_depth(t, DEPTH_PILE);
    play(t, SKELTON_SEQ_COLLAPSE);
}

// Negative distances lift the body out of the floor and small positive ones lower it. With no
// floor in reach it starts falling from rest, showing the first key of the collapse, which fall()
// does not advance and collapsing() later plays on.
void keep_to_floor(Task* t)
{
    const CreatureRect& p = FLOOR_PROBE;
    const float d = coll_floor_distance(nullptr, t, p.x, p.y, int32_t(p.width), int32_t(p.height));
    if (d <= FLOOR_KEEP) {
        t->y += d;
        return;
    }
    t->state = SKELTON_FALLING;
    t->floats[SKELTON_FLOAT_FALL] = 0.0f;
    play(t, SKELTON_SEQ_COLLAPSE);
}

void walk(Task* t)
{
    // Standing plays no sequence of its own: the walk's current key stays on screen, since stand()
    // does not advance the model.
    if (--t->work[SKELTON_WORK_TIMER] <= 0) {
        restart_counts(t);
        t->state = SKELTON_STANDING;
        short_wait(t);
        return;
    }
    const float step = float(t->ints[2]) * STEP;
    // Only an obstacle makes it turn. At a ledge it walks on, and keep_to_floor starts the fall on
    // a later update.
    if (coll_move_simple(uint8_t(creature_facing_right(t)), t, step, BODY.x, BODY.y, BODY.width, BODY.height)) {
        restart_counts(t);
        t->state = SKELTON_TURNING;
        play(t, SKELTON_SEQ_TURN);
        return;
    }
    anim_frame_timer(model(t), model_speed(t));
}

void pile(Task* t)
{
    if (--t->work[SKELTON_WORK_TIMER] >= 1)
        return;
    // The rise clears the seed: the walk after it always lasts h(0) x 180 + 120.
    t->work[SKELTON_WORK_STEP] = 0;
    // The rise plays the collapse backward from the key now shown, so that key must be saved
    // before rise() counts down from it.
    t->work[SKELTON_WORK_KEY] = key(t);
    set_wait(t, 0);
    t->work[SKELTON_WORK_ATTACK] = 0;
    t->state = SKELTON_RISING;
    se_play(SOUND_RISE, CREATURE_SOUND_PRIORITY);
    set_depth(t, DEPTH_RISING);
}

// Two steps of TURN_STEP + 1 updates each: the first shows key 1, the second flips the facing and
// walks on. At level 0 that is 7 + 7 = 14 updates. The walk's timer is not touched, so the walk
// resumes with whatever was left of its wait.
void turn(Task* t)
{
    if (++t->work[SKELTON_WORK_STEP] <= t->work[SKELTON_WORK_TURN_STEP])
        return;
    t->work[SKELTON_WORK_STEP] = 0;
    int32_t& k = t->work[SKELTON_WORK_KEY];
    if (k == 0) {
        anim_set_key(1, model(t));
        k = 1;
    } else if (k == 1) {
        // The flip must come before play(), which picks the left or right sequence from the
        // facing.
        t->work[CREATURE_WORK_FACING] ^= 1;
        k = 0;
        t->state = SKELTON_WALKING;
        play(t, SKELTON_SEQ_WALK);
    }
}

// Speed grows by 0.25 before each move and reaches its top of 10 after 40 updates. Returns false
// once the body is below the view; otherwise a negative floor distance means it has sunk into the
// floor, and it is lifted back by that much and falls apart there.
bool fall(Task* t)
{
    float& v = t->floats[SKELTON_FLOAT_FALL];
    if (v < FALL_TOP)
        v += FALL_GAIN;
    t->y += v;
    if (creature_screen_y(t) > FALL_OUT)
        return false;
    const CreatureRect& p = LANDING_PROBE;
    const float d = coll_floor_distance(nullptr, t, p.x, p.y, int32_t(p.width), int32_t(p.height));
    if (d < 0.0f) {
        t->state = SKELTON_COLLAPSING;
        t->y += d;
        se_play(SOUND_CLATTER, CREATURE_SOUND_PRIORITY);
    }
    return true;
}

void collapsing(Task* t)
{
    anim_frame_timer(model(t), 1.0f);
    // Compared for equality, so skelton_pile_key must name a key the sequence really reaches, or
    // the collapse would never become a pile.
    if (key(t) == skelton_pile_key(t)) {
        t->state = SKELTON_PILE;
        short_wait(t);
    }
}

// Steps one key back every 7 updates. From pile key 3 it shows 2, 1 and 0, then walks on after 4 x
// 7 = 28 updates.
void rise(Task* t)
{
    if (++t->work[SKELTON_WORK_STEP] <= RISE_KEY_UPDATES)
        return;
    t->work[SKELTON_WORK_STEP] = 0;
    int32_t& k = t->work[SKELTON_WORK_KEY];
    if (--k >= 0) {
        anim_set_key(uint16_t(k), model(t));
        return;
    }
    k = 0;
    t->work[SKELTON_WORK_ATTACK] = 0;
    walk_on(t);
}

void stand(Task* t)
{
    if (--t->work[SKELTON_WORK_TIMER] >= 1)
        return;
    const int r = rng_below(10);
    restart_counts(t);
    if (creature_draw_among(r, {0, 1, 4, 5, 7})) {
        // The timer does not run during the collapse; this wait matters as the seed from which
        // collapsing() draws the pile's own wait. The draw falls apart on 5 values of 10.
        short_wait(t);
        collapse(t);
    } else {
        walk_on(t);
    }
}

// The model advances only while on the first key and then holds the next one. The count stays 0
// until then, so it reads 1 on the first update of the hold, which is thrower_update's signal to
// fire. At level 0 the hold ends when the count reaches 61; at model speed 0.75 it ends at 46.
void attack(Task* t)
{
    int32_t& count = t->work[SKELTON_WORK_ATTACK];
    if (key(t) == 0) {
        anim_frame_timer(model(t), model_speed(t));
        count = 0;
        return;
    }
    if (float(++count) <= model_speed(t) * REST_FRAMES)
        return;
    restart_counts(t);
    count = 0;
    t->state = SKELTON_STANDING;
    short_wait(t);
    play(t, SKELTON_SEQ_WALK);
}

// The push order is the shot's parameter order: skelton_shot_create reads kind, angle and speed
// level as ints 0 to 2, and the shot's post-update reads the damage as int 3.
void spawn_shot(Task* t, int32_t kind, int32_t angle)
{
    creature_spawn_at(t->x + (creature_facing_right(t) ? SHOT_RIGHT : SHOT_LEFT), t->y + SHOT_Y);
    task_push_int(kind);
    task_push_int(angle);
    task_push_int(t->ints[9]);
    task_push_int(t->ints[7]);
    slot_spawn(t->list, skelton_shot_create);
}

// The attack roll of the throwing variants, and their volley on the first
// update after the attack leaves its first key.
bool thrower_update(Task* t, void (*fire)(Task*))
{
    // Must run first: attack() raises the count that is tested below. A false result is passed on
    // at once, before the task is used again.
    if (!skelton_update(t))
        return false;
    int32_t& count = t->work[SKELTON_WORK_ATTACK];
    if (t->state == SKELTON_WALKING || t->state == SKELTON_STANDING) {
        if (++count > ATTACK_ROLL_AFTER) {
            if (creature_draw_among(rng_below(10), {2, 5, 6})) {
                play(t, SKELTON_SEQ_ATTACK);
                t->state = SKELTON_ATTACKING;
                count = 0;
            } else {
                // A failed roll at count 61 falls back by the period: with 40 it goes to 21 and
                // rolls again 40 updates later, with 20 to 41 and again after 20. Only walking and
                // standing updates count.
                count -= t->work[SKELTON_WORK_PERIOD];
            }
        }
    } else if (t->state == SKELTON_ATTACKING && key(t) != 0 && count == 1) {
        fire(t);
    }
    return true;
}

void throw_bone(Task* t)
{
    // Facing right the angles are 310, 300 or 290 degrees, facing left the mirrored 230, 240 or
    // 250, all upward.
    const int r = rng_below(3);
    spawn_shot(t, SKELTON_SHOT_BONE, creature_facing_right(t) ? (155 - 5 * r) * 2 : (115 + 5 * r) * 2);
    creature_play(SOUND_BONE);
}

void fire_flames(Task* t)
{
    creature_play(SOUND_FLAMES);
    for (int32_t angle : FLAME_ANGLES[creature_facing_right(t) ? 1 : 0])
        spawn_shot(t, SKELTON_SHOT_FLAME, angle);
}

// The blows that take life: item 61 held takes it all, the pile's wait restarts.
int32_t life_blow(Task* t, int32_t damage)
{
    if (inv_count(ITEM_DEFEATS) != 0)
        return t->life;
    if (t->state == SKELTON_PILE)
        t->work[SKELTON_WORK_TIMER] = t->work[SKELTON_WORK_SEED];
    return damage;
}

// Stands in for life_blow in a knock-down, so the common hit handling still runs but takes no
// life.
int32_t no_blow(Task*, int32_t)
{
    return 0;
}

void draw_model(Task* t, float offset_x, float offset_y, float shift_v)
{
    gx_set_blend_preset(2);
    anim_draw_uv_shift_depth(t, model(t), offset_x, offset_y, 0.0f, shift_v, int16_t(t->z));
}

}  // namespace

// Examples: 47 leaves 7 and gives -7, down to 40; 52 leaves 12 and gives +8, up to 60.
float skelton_grid_offset(float v)
{
    const int32_t r = int32_t(v) % PILE_GRID;
    return float(r <= PILE_GRID_HALF ? -r : PILE_GRID - r);
}

uint16_t skelton_pile_key(const Task* t)
{
    const uint16_t keys = anim_current_key_count(model(t));
    // A sequence of 3 keys gives 2. The test for an empty one keeps 0 - 1 from wrapping to 65535.
    return keys > SKELTON_KEY_PILE ? uint16_t(SKELTON_KEY_PILE) : uint16_t(keys > 0 ? keys - 1 : 0);
}

void skelton_create(Task* t)
{
    const int32_t v = t->ints[4];
    const Variant& variant = VARIANTS[v == 0 ? 0 : v == 1 ? 1 : 2];
    CreatureLook look = skelton_look;
    look.update = variant.update;
    // Only variant 0 uses the late fields' sheet and grid-snapped pile; the other two keep their
    // sheet in every field.
    if (v != 0) {
        look.late_sheet = CreatureSheet::keep;
        look.late_shift_v = 0.0f;
    } else if (late_field(t)) {
        look.draw = skelton_area_draw;
    }
    creature_init(t, look);
    t->ptrs[SKELTON_PTR_MODEL] = anim_create(variant.set);
    t->work[SKELTON_WORK_PERIOD] = variant.period;
    // Below level 0 the speeds would run backwards.
    const int32_t s = std::max(t->ints[2], 0);
    t->ints[2] = s + 1;
    t->work[SKELTON_WORK_TURN_STEP] = TURN_STEP_BASE - s;
    t->floats[SKELTON_FLOAT_SPEED] = float(1.0 - SPEED_LOSS * double(s));

    const int32_t facing = t->ints[0];
    t->work[CREATURE_WORK_FACING] = facing == 1 ? 1 : 0;
    // Any facing other than 0 or 1 ignores the pile flag and starts walking to the left.
    const bool pile_start = (facing == 0 || facing == 1) && t->ints[3] == 1;
    if (pile_start) {
        play(t, SKELTON_SEQ_COLLAPSE);
        anim_set_key(SKELTON_KEY_PILE, model(t));
        t->state = SKELTON_PILE;
        // No seed exists yet, so the first wait is drawn at random here; the later waits are
        // hashed from it until a rise resets the seed to 0.
        set_wait(t, (rng_below(10) + 1) * variant.period);
        set_depth(t, DEPTH_PILE);
    } else {
        play(t, SKELTON_SEQ_WALK);
        t->state = SKELTON_WALKING;
        set_wait(t, rng_below(10) * WALK_WAIT_STEP + WALK_WAIT_BASE);
        set_depth(t, DEPTH_UPRIGHT);
    }
}

bool skelton_update(Task* t)
{
    obj_refresh_scroll(t);
    // Done before the switch, so a body that has just lost its floor already falls in this update.
    // A falling one is left out because fall() makes its own landing test, and a dead one stays
    // where it is.
    if (t->life > 0 && t->state != SKELTON_FALLING)
        keep_to_floor(t);
    switch (t->state) {
    case SKELTON_WALKING:
        walk(t);
        return true;
    case SKELTON_PILE:
        pile(t);
        return true;
    case SKELTON_TURNING:
        turn(t);
        return true;
    case SKELTON_FALLING:
        return fall(t);
    case SKELTON_COLLAPSING:
        collapsing(t);
        return true;
    case SKELTON_RISING:
        rise(t);
        return true;
    case SKELTON_STANDING:
        stand(t);
        return true;
    case SKELTON_DYING:
        return creature_dying_step(t, creature_alpha(t) == 255);
    case SKELTON_ATTACKING:
        attack(t);
        return true;
    default:
        return true;
    }
}

bool skalton_update(Task* t)
{
    return thrower_update(t, throw_bone);
}

bool skilton_update(Task* t)
{
    return thrower_update(t, fire_flames);
}

// Registers boxes for the current state. The pile gets only a body box over its lower 30 px, so it
// can be struck but adds no contact damage; the upright states and the fall register body and
// contact together.
void skelton_post_update(Task* t)
{
    if (t->life < 1)
        return;
    obj_refresh_scroll(t);
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    switch (t->state) {
    case SKELTON_PILE:
        hitbox_add(0, t, sx + PILE.x, sy + PILE.y, PILE.width, PILE.height, 0, HITBOX_CREATURE_BODY);
        return;
    case SKELTON_COLLAPSING:
    case SKELTON_RISING:
        // Falling apart or rising it cannot be struck, except in a time stop.
        if (creature_time_stopped())
            hitbox_add(0, t, sx, sy, BODY.width, BODY.height, 0, HITBOX_CREATURE_BODY);
        return;
    case SKELTON_DYING:
        return;
    default:
        creature_register_pair(t, BODY, t->ints[6]);
    }
}

bool skelton_hit(Task* t)
{
    HitRule rule = {.spark = BODY,
                    .before_damage = life_blow,
                    .dying_state = SKELTON_DYING,
                    .point_x = DEFEAT_AT,
                    .point_y = DEFEAT_AT,
                    .drop_kind = uint8_t(t->ints[1]),
                    .drop_flag = t->ints[8]};
    // An upright skeleton outside a time stop is knocked down: a flash and no life lost.
    const bool knock_down = t->damage > 0 && t->life >= 1 && inv_count(ITEM_DEFEATS) == 0 &&
                            t->state != SKELTON_PILE && !creature_time_stopped();
    if (!knock_down) {
        creature_after_hit(t, rule);
        return true;
    }
    rule.before_damage = no_blow;
    creature_after_hit(t, rule);
    fx_spawn_hit_spark(t, t->x, t->y, BODY.width, BODY.height, 0);
    restart_counts(t);
    // Serves as a seed only, 60 to 105: collapsing() replaces it with the pile's wait when the
    // bones have settled.
    stagger_wait(t);
    collapse(t);
    for (auto& corner : t->sprite.corner_colours)
        corner[0] = 255;
    return true;
}

void skelton_draw(Task* t)
{
    draw_model(t, 0.0f, DRAW_Y, 0.0f);
}

void skelton_area_draw(Task* t)
{
    const AnimInstance* m = model(t);
    // Tests both facings of the collapse. The first 7 updates of a rise still show the pile key
    // and so stay snapped. The shift is for drawing alone: position and hitboxes do not move.
    const bool on_pile = m && (m->sequence == SKELTON_SEQ_COLLAPSE || m->sequence == SKELTON_SEQ_COLLAPSE + 1) &&
                         m->key == skelton_pile_key(t);
    const float shift_v = t->floats[SKELTON_FLOAT_SHIFT + 1];
    if (on_pile)
        draw_model(t, skelton_grid_offset(t->x), skelton_grid_offset(t->y) + DRAW_Y, shift_v);
    else
        draw_model(t, 0.0f, DRAW_Y, shift_v);
}

// Turns angle and level into a velocity: a level 0 bone at 300 degrees gets about (0.95, -1.65),
// so it starts upward to the right. Kinds other than the bone are treated as flames.
void skelton_shot_create(Task* t)
{
    const int32_t kind = t->ints[0], a = t->ints[1];
    creature_init(t, shot_look);
    t->anim_seq = SKELTON_SHOT_CELL;
    const bool flame = kind != SKELTON_SHOT_BONE;
    const float theta = float(a) / 180.0f * float(M_PI);
    const float v = float(t->ints[2] + 1) * (flame ? FLAME_STEP : BONE_STEP);
    const float vx = std::cos(theta) * v;
    t->floats[SKELTON_SHOT_FLOAT_VX] = vx;
    t->floats[SKELTON_SHOT_FLOAT_VY] = std::sin(theta) * v;
    t->floats[SKELTON_SHOT_FLOAT_OFFSET] = flame ? FLAME_OFFSET : BONE_OFFSET;
    t->work[SKELTON_SHOT_WORK_SET] = flame ? SKILTON_SET : SKALTON_SET;
    t->orient = vx < 0.0f ? CREATURE_MIRROR : 0;
    if (flame) {
        t->update_fn = skelton_flame_update;
        t->after_hit_fn = girtablilu_update_until_killed;
        // A mirrored picture already points left, so its rotation is half a turn from the flight
        // angle: 240 becomes 60, 210 becomes 30, and 180 becomes 360, a full turn.
        t->work[SKELTON_SHOT_WORK_ROTATION] = vx < 0.0f ? (a > 180 ? a - 180 : a + 180) : a;
    } else {
        t->update_fn = skelton_bone_update;
        t->after_hit_fn = skelton_bone_hit;
    }
}

// Pulls the bone down by 0.15 an update after each flight step, so a start of -1.65 turns downward
// after 11 updates. The speed is tested before the gain and can end slightly above 7.
bool skelton_bone_update(Task* t)
{
    if (!creature_shot_fly(t))
        return false;
    t->work[SKELTON_SHOT_WORK_HIDDEN] = creature_screen_y(t) < 0.0f;  // above the view it flies on unseen
    float& vy = t->floats[SKELTON_SHOT_FLOAT_VY];
    if (vy < BONE_TOP)
        vy += BONE_GAIN;
    float& spin = t->floats[SKELTON_SHOT_FLOAT_SPIN];
    int32_t& rotation = t->work[SKELTON_SHOT_WORK_ROTATION];
    // The spin follows the distance travelled sideways: 6 degrees each time the sum passes 2 px,
    // then the sum restarts at 0. At 0.95 px an update that is every third update.
    spin += t->floats[SKELTON_SHOT_FLOAT_VX];
    if (spin < -SPIN_TRAVEL) {
        spin = 0.0f;
        // Keeps the rotation from going negative, as the draw casts it to an unsigned value: 0
        // goes to 354. In the other direction 354 goes to 360 and then to 6.
        rotation += rotation > SPIN_STEP - 1 ? -SPIN_STEP : 360 - SPIN_STEP;
    } else if (spin > SPIN_TRAVEL) {
        spin = 0.0f;
        rotation += rotation < 360 - SPIN_STEP + 1 ? SPIN_STEP : SPIN_STEP - 360;
    }
    return true;
}

// Unlike the flame, a bone can be struck down: with no hit of its own recorded it takes the blow,
// and on defeat it releases its slot and returns false.
bool skelton_bone_hit(Task* t)
{
    if (t->attack_hit != 0)
        return girtablilu_update_until_killed(t);
    const HitRule rule = {.spark = {}, .spark_kind = -1, .ignore_block = true, .defeat_kind = 2};
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    slot_release(t, t->life);
    return false;
}

bool skelton_flame_update(Task* t)
{
    return creature_shot_fly(t);
}

// Runs for hidden bones too, so one above the view keeps its boxes although it is not drawn.
void skelton_shot_post_update(Task* t)
{
    creature_register_pair(t, {.body = SHOT_BOX,
                               .contact = SHOT_BOX,
                               .contact_value = t->ints[3],
                               .contact_category = HITBOX_BLOCKABLE_SHOT});
}

void skelton_shot_draw(Task* t)
{
    if (t->work[SKELTON_SHOT_WORK_HIDDEN])
        return;
    gx_set_blend_preset(2);
    anim_draw_cell(uint16_t(t->work[SKELTON_SHOT_WORK_SET]), SKELTON_SHOT_CELL, t,
                   uint16_t(t->work[SKELTON_SHOT_WORK_ROTATION]), 1.0f, 1.0f, 0.0f, 0.0f, SHOT_DRAW_X,
                   t->floats[SKELTON_SHOT_FLOAT_OFFSET]);
}
