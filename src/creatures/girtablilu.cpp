/*
 * Runs a large creature that fights with its back to the player, and the shot its tail throws.
 * Creation fixes the facing and derives the timing from one tempo. The update then dispatches on
 * the state: after the fade-in, a deciding state sends the creature into a walk, an advance or a
 * strike, each of which leads back to it. Defeat breaks that loop and leads through dying to
 * vanishing, where the rewards are paid. The shot is a task of its own that receives speed,
 * damage, side and heading as spawn arguments, flies, sticks, and then rises as a fading puff.
 */
#include "creatures/girtablilu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/se.h"
#include "core/task.h"
#include "creatures/andras.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int32_t LEVEL_MAX = 5;  // the tempo must stay above 0
constexpr int32_t LAYER = 5;
constexpr int32_t SHOT_LAYER = 10;
constexpr uint8_t FULL = 255;
// Has to divide 255 exactly, because fade_in waits for alpha 255 and then colour 0 while colours()
// wraps at a byte. With 5, each of the two phases takes 255 / 5 = 51 updates.
constexpr int FADE_IN_STEP = 5;
// A head start for decide(): at level 0 the next decision comes after 81 updates instead of 91.
constexpr int32_t AFTER_MOVE = 10;  // the counter after an advance or a strike
constexpr int32_t DYING_MARK = 255;
constexpr int32_t DYING_TWEEN = 30;

// Sequences from the facing's first: walk back, advance, strike, die.
enum : uint16_t { SEQ_BACK = 0, SEQ_AHEAD = 1, SEQ_STRIKE = 2, SEQ_DIE = 3 };
constexpr uint16_t KEY_THROW = 2;

// Geometry from its position.
constexpr float CENTRE_LINE = 80.0f, CENTRE_Y = 87.0f;
constexpr float MOVE_X = 8.0f, MOVE_Y = 65.0f, MOVE_W = 137.0f, MOVE_H = 55.0f;
constexpr float PLAYER_CENTRE_X = 20.0f, PLAYER_CENTRE_Y = 24.0f;
// Compared with squared distances, so a changed limit must be entered squared as well.
constexpr float NEAR_SQUARED = 22500.0f;  // 150 px
constexpr float FAR_SQUARED = 54756.0f;   // 234 px
constexpr float EDGE_RIGHT = 450.0f, EDGE_LEFT = 30.0f;
constexpr float TAIL_RIGHT = 39.0f, TAIL_LEFT = 121.0f, TAIL_Y = 43.0f;
constexpr float AIM_X = 20.0f, AIM_Y = 12.0f;
constexpr CreatureRect TORSO = {-26, -27, 40, 40};
constexpr CreatureRect CLAWS = {-20, -24, 55, 48};
constexpr CreatureRect TAIL = {-20, -20, 40, 40};

// The mirrored place while the player stands on the left.
constexpr float PLAYER_TOP = 40.0f, PLAYER_BOTTOM = 400.0f, PLAYER_LEFT_OF = 300.0f;
constexpr int32_t SCREEN_W = 640, MIRROR_AT = 480;

// Sounds.
constexpr CreatureSound SOUND_APPEAR = {81, 1.0f, -400.0f};
constexpr CreatureSound SOUND_VANISH = {137, 1.0f, -75.0f};
constexpr CreatureSound SOUND_THROW = {89, 120.0f / 127.0f, 200.0f};
constexpr CreatureSound SOUND_STICK_WALL = {124, 1.0f, -125.0f};
constexpr CreatureSound SOUND_STICK_FLOOR = {124, 1.0f, 125.0f};
constexpr int SOUND_DYING = 8;

// The payout.
constexpr float DROP_Y = 85.0f, DROP_WIDTH = 160.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
struct Rising {
    float dx, dy;
    uint8_t variant;
};
constexpr Rising RISING[] = {
    {34, 87, 1}, {77, 91, 2}, {101, 75, 0}, {61, 74, 3}, {74, 112, 0}, {111, 118, 1}, {130, 105, 2},
};

// The tail shot.
constexpr float SHOT_SPEED_STEP = 0.65f;
constexpr int32_t SHOT_TURN_EVERY = 4;  // a quarter turn when the timer exceeds this
constexpr float SHOT_FALL = 0.0085f, SHOT_FALL_MAX = 6.0f;
constexpr float SHOT_SWELL = 0.0123f, SHOT_HARMLESS_AT = 1.3f;
constexpr float SHOT_RISE = 0.015f, SHOT_RISE_MAX = -3.0f;
constexpr int32_t SHOT_SPIN = 3, SHOT_SPIN_WRAP = 357;
constexpr float SHOT_BOX = -10.0f;
constexpr int32_t SHOT_BOX_SIZE = 20;
constexpr float SCREEN_RIGHT = 640.0f, SCREEN_BOTTOM = 480.0f;
constexpr float SHOT_HALF = 12.0f, PUFF_HALF = 18.0f;

// No hit or post-update handler stands here: fade_in installs both at its end, so before that the
// creature registers no boxes. The colour is white with alpha 0, the values fade_in counts from.
const CreatureLook girtablilu_look = {
    .front = true,
    .layer = LAYER,
    .colour = {FULL, FULL, FULL, 0},
    .life_param = 3,
    .facing_param = -1,
    .work_slots = GIRTABLILU_WORK_SLOTS,
    .float_slots = GIRTABLILU_FLOAT_SLOTS,
    .update = girtablilu_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = girtablilu_draw,
    .destroy = obj_destroy_free_anim_p0,
};

const CreatureLook shot_look = {
    .front = true,
    .layer = SHOT_LAYER,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 2,
    .update = girtablilu_shot_update,
    .queue_draw = drawq_enqueue_layered,
    .after_hit = girtablilu_update_until_killed,
    .draw = girtablilu_shot_draw,
    .post_update = andras_register_shot_hitbox,
};


AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[GIRTABLILU_PTR_MODEL]);
}

// anim_seq holds the first sequence of the facing, 0 or 4, and stays as creation set it.
bool facing_left(const Task* t)
{
    return t->anim_seq == GIRTABLILU_FACING_LEFT;
}

// Smaller is faster: the waits are multiplied by it and the walking speeds divided by it. It is
// 1.5 at level 0 and 0.25 at level 5.
float tempo(const Task* t)
{
    return t->floats[GIRTABLILU_FLOAT_TEMPO];
}

float screen_x(const Task* t)
{
    return t->x - t->draw_x;
}

// The sum wraps at a byte, 255 + 5 giving 4, so callers have to stop exactly on their end value.
void colours(Task* t, int channels, int step)
{
    for (auto& c : t->sprite.corner_colours)
        for (int k = 0; k < 4; k++)
            if (channels & (1 << k))
                c[k] = uint8_t(c[k] + step);
}
constexpr int WHITE = 7, ALPHA = 8;  // channel bits: red, green, blue; alpha

// The sequence of that use for the facing, from key 0 toward key 1.
void start_sequence(Task* t, uint16_t use, float speed)
{
    AnimInstance* m = model(t);
    if (!m)
        return;
    // The strike is sequence 2 facing right and 4 + 2 = 6 facing left, so both facings must list
    // their sequences in the same order.
    anim_set_sequence(uint16_t(t->anim_seq + use), m, 0);
    anim_tween_next_key(m, speed);
}

// When the move is over, the next key; a move toward the one after unless the
// sequence ended there (key 0) or `hold` (the caller starts its own). The key
// reached, -1 while moving.
int advance(Task* t, bool hold = false)
{
    // A missing model also gives -1, so for the callers the move then does not end.
    AnimInstance* m = model(t);
    if (!m || !anim_tween_step(m))
        return -1;
    anim_set_key(uint16_t(m->key + 1), m);
    if (m->key != 0 && !hold)
        anim_tween_next_key(m, tempo(t));
    return m->key;
}

// How far the player stands behind the centre line (negative: in front), and
// the square of its distance from the body's centre.
struct Behind {
    float e, d2;
};
Behind behind(const Task* t)
{
    // Facing right at x = 300 the centre line is 380. A player at base x 280 has its centre at
    // 300, so e = 80, behind; facing left the same place gives -80, in front.
    const float px = player_ref->base_x + PLAYER_CENTRE_X, cx = t->x + CENTRE_LINE;
    const float e = facing_left(t) ? px - cx : cx - px;
    const float dy = t->y + CENTRE_Y - (player_ref->base_y + PLAYER_CENTRE_Y);
    return {e, e * e + dy * dy};
}

bool near_edge(const Task* t)
{
    const float sx = screen_x(t);
    return sx > EDGE_RIGHT || sx < EDGE_LEFT;
}

// Whether the tail reaches the player from here.
bool strikes(const Task* t, Behind b)
{
    // These are the bands in which decide() picks the strike, so the two have to be changed
    // together.
    return (b.d2 < NEAR_SQUARED && near_edge(t)) || (b.d2 >= NEAR_SQUARED && b.d2 < FAR_SQUARED);
}

// The order of the tests matters. A player in front, or closer than 150 px behind while there is
// room, makes it advance; what is left below 234 px is a strike, and anything farther is
// approached backwards. So 100 px behind in mid-screen means an advance, but the same distance at
// screen x 460 means a strike.
void decide(Task* t)
{
    int32_t& counter = t->work[GIRTABLILU_WORK_COUNTER];
    if (++counter <= t->work[GIRTABLILU_WORK_DECIDE])
        return;
    counter = 0;
    const Behind b = behind(t);
    if (b.e < 0.0f || (b.d2 < NEAR_SQUARED && !near_edge(t))) {
        t->state = GIRTABLILU_ADVANCING;
        start_sequence(t, SEQ_AHEAD, tempo(t));
    } else if (b.d2 < FAR_SQUARED) {
        t->state = GIRTABLILU_STRIKING;
        start_sequence(t, SEQ_STRIKE, tempo(t));
    } else {
        t->state = GIRTABLILU_WALKING_BACK;
        start_sequence(t, SEQ_BACK, tempo(t));
    }
}

// The animation's return to key 0 ends the walk. A negative counter_after leaves the 0 that
// decide() set, so walking back is followed by the whole interval.
void walk(Task* t, int dir_slot, float speed, int32_t counter_after)
{
    coll_move_simple(uint8_t(t->work[dir_slot]), t, speed, MOVE_X, MOVE_Y, MOVE_W, MOVE_H);
    if (advance(t) == 0) {
        if (counter_after >= 0)
            t->work[GIRTABLILU_WORK_COUNTER] = counter_after;
        t->state = GIRTABLILU_DECIDING;
    }
}

// The pushes must keep the order girtablilu_shot_create reads: speed level, damage and side as
// integers 0 to 2, the heading as float 0. The backward direction doubles as the shot's side.
void throw_shot(Task* t)
{
    const float u = facing_left(t) ? TAIL_LEFT : TAIL_RIGHT;
    const float sx = t->x + u, sy = t->y + TAIL_Y;
    // With y growing downward, a player straight above gives -pi/2, which becomes 3 pi / 2 below:
    // the same direction in the range from 0 to 2 pi.
    float heading = std::atan2(player_ref->base_y + AIM_Y - sy, player_ref->base_x + AIM_X - sx);
    if (heading < 0.0f)
        heading += 2.0f * PI;
    task_push_int(t->ints[6]);
    task_push_int(t->ints[7]);
    task_push_int(t->work[GIRTABLILU_WORK_BACK]);
    task_push_float(heading);
    creature_spawn_at(sx, sy);
    slot_spawn(t->list, girtablilu_shot_create);
}

void strike(Task* t)
{
    // Held, because at the throwing key the next move depends on the player: either the rewind or
    // the tween at the end of this method.
    const int key = advance(t, true);
    if (key == 0) {
        t->work[GIRTABLILU_WORK_COUNTER] = AFTER_MOVE;
        t->state = GIRTABLILU_DECIDING;
        return;
    }
    if (key < 0)
        return;
    AnimInstance* m = model(t);
    if (key == KEY_THROW) {
        throw_shot(t);
        // Measured anew after each throw. While the player stays in reach, the strike goes back to
        // key 1 and passes key 2 again, so it keeps throwing without returning to decide().
        const Behind b = behind(t);
        if (b.e > 0.0f && strikes(t, b)) {
            t->state = GIRTABLILU_REWINDING;
            anim_tween_to_key(m, uint16_t(t->anim_seq + SEQ_STRIKE), 1, t->work[GIRTABLILU_WORK_REWIND]);
            return;
        }
    }
    anim_tween_next_key(m, tempo(t));
}

void rewind(Task* t)
{
    AnimInstance* m = model(t);
    if (m && anim_tween_step(m)) {
        // The tween started from key 1 leads to key 2, the throwing key.
        anim_set_key(1, m);
        anim_tween_next_key(m, tempo(t));
        t->state = GIRTABLILU_STRIKING;
    }
}

void fade_in(Task* t)
{
    // The colours alone tell the phases apart: alpha rises to 255, then white sinks to 0, then the
    // handlers go in. The sound belongs to the update that still finds alpha 0.
    if (creature_alpha(t) < FULL) {
        if (creature_alpha(t) == 0)
            creature_play(SOUND_APPEAR);
        colours(t, ALPHA, FADE_IN_STEP);
    } else if (t->sprite.corner_colours[0][0] != 0) {
        colours(t, WHITE, -FADE_IN_STEP);
    } else {
        t->post_update_fn = girtablilu_post_update;
        t->after_hit_fn = girtablilu_hit;
        t->state = GIRTABLILU_DECIDING;
    }
}

void dying(Task* t)
{
    if (t->work[GIRTABLILU_WORK_COUNTER] == DYING_MARK) {
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        t->work[GIRTABLILU_WORK_COUNTER] = 0;
    }
    // Waits for the tween that girtablilu_hit started; without a model there is nothing to wait
    // for and the vanishing begins at once.
    AnimInstance* m = model(t);
    if (m && !anim_tween_step(m))
        return;
    start_sequence(t, SEQ_DIE, 1.0f);
    t->state = GIRTABLILU_VANISHING;
    // With the handler gone, a later hit cannot put the creature back into the dying state.
    t->after_hit_fn = nullptr;
    for (auto& c : t->sprite.corner_colours)
        c[0] = 0;
    creature_play(SOUND_VANISH);
}

void pay_out(Task* t)
{
    creature_item63_release(t);
    // Kind and amount use the low byte of their parameters. The second drop's value comes from the
    // parameter that is also the contact damage.
    drop_spawn(t, t->ints[1] & 0xFF, t->ints[0] & 0xFF, 0, t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
    for (const Rising& r : RISING)
        fx_spawn_rising_sprite(r.variant, t->list, t->x + r.dx, t->y + r.dy);
}

bool vanishing(Task* t)
{
    return creature_model_long_fade(t, model(t), pay_out);
}

}  // namespace

void girtablilu_create(Task* t)
{
    t->ptrs[GIRTABLILU_PTR_MODEL] = anim_create(GIRTABLILU_SET);
    creature_init(t, girtablilu_look);
    // The scroll must be current before the player's screen position is derived from it.
    obj_refresh_scroll(t);
    const float psx = player_ref->base_x - t->draw_x, psy = player_ref->base_y - t->draw_y;
    const bool mirror = psy > PLAYER_TOP && psy < PLAYER_BOTTOM && psx < PLAYER_LEFT_OF;
    if (mirror) {
        // Reflects the place within its 640 px page: x = 1000 has offset 360, so it becomes 640 +
        // 480 - 360 = 760, which is offset 120.
        const int32_t x = int16_t(t->x);
        t->x = float(x - x % SCREEN_W + MIRROR_AT - x % SCREEN_W);
    }
    t->work[GIRTABLILU_WORK_BACK] = mirror ? 1 : 0;
    t->work[GIRTABLILU_WORK_AHEAD] = mirror ? 0 : 1;
    t->anim_seq = mirror ? GIRTABLILU_FACING_LEFT : 0;
    t->orient = mirror ? CREATURE_MIRROR : 0;

    // Level 0 gives a decision interval of 90 and a rewind of 75 frames, level 5 gives 15 and 12.
    // An uncapped level 6 would make the divisors below 0.
    const int32_t n = std::min(t->ints[2], LEVEL_MAX);
    const float g = 1.75f - 0.25f * float(n + 1);
    t->floats[GIRTABLILU_FLOAT_TEMPO] = g;
    t->floats[GIRTABLILU_FLOAT_BACK_SPEED] = 31.0f / (g * 60.0f);
    t->floats[GIRTABLILU_FLOAT_AHEAD_SPEED] = 42.0f / (g * 30.0f);
    t->work[GIRTABLILU_WORK_DECIDE] = int32_t(g * 60.0f);
    t->work[GIRTABLILU_WORK_REWIND] = std::max(int32_t(g * 50.0f), 1);

    if (AnimInstance* m = model(t)) {
        anim_set_sequence(t->anim_seq, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, g);
    }
    t->ptrs[GIRTABLILU_PTR_PROXY] = nullptr;
    creature_proxy(t, GIRTABLILU_PTR_PROXY);
}

bool girtablilu_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case GIRTABLILU_FADING_IN:
        fade_in(t);
        break;
    case GIRTABLILU_DECIDING:
        decide(t);
        break;
    case GIRTABLILU_WALKING_BACK:
        walk(t, GIRTABLILU_WORK_BACK, t->floats[GIRTABLILU_FLOAT_BACK_SPEED], -1);
        break;
    case GIRTABLILU_ADVANCING:
        walk(t, GIRTABLILU_WORK_AHEAD, t->floats[GIRTABLILU_FLOAT_AHEAD_SPEED], AFTER_MOVE);
        break;
    case GIRTABLILU_STRIKING:
        strike(t);
        break;
    case GIRTABLILU_REWINDING:
        rewind(t);
        break;
    case GIRTABLILU_DYING:
        dying(t);
        break;
    default:
        return vanishing(t);
    }
    return true;
}

bool girtablilu_hit(Task* t)
{
    Task* proxy = creature_proxy(t, GIRTABLILU_PTR_PROXY);
    const GuardianPartPose torso = guardian_part_pose(model(t), GIRTABLILU_PART_TORSO);
    // Damage is read from the follower holding the torso box, and the spark uses that same
    // rectangle at the torso's current pose.
    const HitRule rule = {
        .spark = {torso.x + TORSO.x, torso.y + TORSO.y, TORSO.width, TORSO.height},
        .spark_kind = 1,
        .damage_from = proxy,
        .guard_sound = true,
        .dying_state = GIRTABLILU_DYING,
        .defeat_kind = -1,
        .item63 = true,
    };
    if (creature_after_hit(t, rule) != CreatureHit::defeated)
        return true;
    AnimInstance* m = model(t);
    const uint16_t seq = uint16_t(t->anim_seq + SEQ_DIE);
    // A missing model, part or pose skips just this direct change of the torso; the tween below
    // needs the model alone.
    AnimPartState* part = m ? m->parts_by_id[GIRTABLILU_PART_TORSO] : nullptr;
    if (const AnimPose* pose = part ? anim_find_pose(seq, m, GIRTABLILU_PART_TORSO, 0) : nullptr)
        part->pose = pose;
    if (m)
        anim_tween_to_key(m, seq, 0, DYING_TWEEN);
    t->work[GIRTABLILU_WORK_COUNTER] = DYING_MARK;
    return true;
}

void girtablilu_post_update(Task* t)
{
    obj_refresh_scroll(t);
    AnimInstance* m = model(t);
    const float sx = screen_x(t), sy = t->y - t->draw_y;
    const int32_t contact = t->ints[5];
    auto at = [&](int part, CreatureRect r, Task* owner, int32_t value, int category) {
        const GuardianPartPose p = guardian_part_pose(m, part);
        hitbox_add(0, owner, sx + p.x + r.x, sy + p.y + r.y, r.width, r.height, value, category);
    };
    // The follower's box takes the blows and carries no damage, while the creature's own box on
    // the same rectangle is the one that hurts on contact.
    if (Task* proxy = creature_proxy(t, GIRTABLILU_PTR_PROXY))
        at(GIRTABLILU_PART_TORSO, TORSO, proxy, 0, HITBOX_CREATURE_BODY);
    at(GIRTABLILU_PART_TORSO, TORSO, t, contact, HITBOX_CREATURE_ATTACK);
    at(GIRTABLILU_PART_CLAWS, CLAWS, t, contact, HITBOX_CREATURE_ATTACK);
    at(GIRTABLILU_PART_CLAWS, CLAWS, t, 1, HITBOX_WEAPON_TARGET);
    for (int part = GIRTABLILU_PART_TAIL_FIRST; part <= GIRTABLILU_PART_TAIL_LAST; part++)
        at(part, TAIL, t, contact, HITBOX_CREATURE_ATTACK);
}

void girtablilu_draw(Task* t)
{
    gx_set_blend_preset(2);
    // The vanishing is drawn with another texture stage preset, which is set back to 2 afterwards
    // so that later drawing does not inherit it.
    if (t->state >= GIRTABLILU_VANISHING) {
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
        gx_set_texture_stage_preset(2);
    } else {
        anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
}

// ---- the tail shot ----

void girtablilu_shot_create(Task* t)
{
    creature_init(t, shot_look);
    t->orient = t->ints[2] != 0 ? CREATURE_MIRROR : 0;
    // Level 0 flies at 0.65 px an update, level 3 at 2.6. The horizontal part stays constant;
    // gravity changes the vertical one.
    const float v = float(t->ints[0] + 1) * SHOT_SPEED_STEP;
    t->floats[GIRTABLILU_SHOT_FLOAT_VX] = std::cos(t->floats[0]) * v;
    t->floats[GIRTABLILU_SHOT_FLOAT_VY] = std::sin(t->floats[0]) * v;
    t->floats[GIRTABLILU_SHOT_FLOAT_SCALE] = 1.0f;
    creature_play(SOUND_THROW);
}

namespace {

void stick(Task* t, CreatureSound sound)
{
    t->state = GIRTABLILU_SHOT_STUCK;
    t->anim_seq = 1;
    t->work[GIRTABLILU_SHOT_WORK_ANGLE] = 0;
    t->floats[GIRTABLILU_SHOT_FLOAT_VY] = 0.0f;
    creature_play(sound);
}

bool shot_flies(Task* t)
{
    t->x += t->floats[GIRTABLILU_SHOT_FLOAT_VX];
    int32_t& angle = t->work[GIRTABLILU_SHOT_WORK_ANGLE];
    // The timer exceeds 4 on every fifth update. Thrown left the angle runs 0, 90, 180, 270, 0;
    // thrown right it runs 360, 270, 180, 90, 360.
    if (++t->work[GIRTABLILU_SHOT_WORK_TURN] > SHOT_TURN_EVERY) {
        t->work[GIRTABLILU_SHOT_WORK_TURN] = 0;
        if (t->ints[2] != 0)
            angle = angle > 90 ? angle - 90 : 360;
        else
            angle = angle < 270 ? angle + 90 : 0;
    }
    const float sx = screen_x(t);
    if (sx < 0.0f || sx > SCREEN_RIGHT)
        return false;
    // The wall is looked for on the left only, whichever way the shot flies.
    const float wall = coll_wall_distance(nullptr, t, SHOT_BOX, SHOT_BOX, 0, SHOT_BOX_SIZE, SHOT_BOX_SIZE);
    // A shot stopped by the wall still goes through the fall and the floor test of this update.
    // Its vertical speed was just cleared, so the fall adds nothing before the floor is tested.
    if (wall > 0.0f) {
        t->x += wall;
        stick(t, SOUND_STICK_WALL);
    }
    float& vy = t->floats[GIRTABLILU_SHOT_FLOAT_VY];
    t->y += vy;
    vy = std::min(vy + SHOT_FALL, SHOT_FALL_MAX);
    // Leaving by the bottom or the sides ends the shot. The top is not tested, so a shot thrown
    // upward can fall back into view.
    if (t->y - t->draw_y > SCREEN_BOTTOM)
        return false;
    const float floor = coll_floor_distance(nullptr, t, SHOT_BOX, SHOT_BOX, SHOT_BOX_SIZE, SHOT_BOX_SIZE);
    if (floor < 0.0f) {
        t->y += floor;
        stick(t, SOUND_STICK_FLOOR);
    }
    return true;
}

bool shot_puffs(Task* t)
{
    // From scale 1.0 in steps of 0.0123, the 25th update is the first above 1.3. It removes the
    // hitbox and starts the fade, so until then the puff can still hurt.
    float& scale = t->floats[GIRTABLILU_SHOT_FLOAT_SCALE];
    scale += SHOT_SWELL;
    int32_t& angle = t->work[GIRTABLILU_SHOT_WORK_ANGLE];
    angle += SHOT_SPIN;
    if (angle >= SHOT_SPIN_WRAP)
        angle = 0;
    float& vy = t->floats[GIRTABLILU_SHOT_FLOAT_VY];
    vy = std::max(vy - SHOT_RISE, SHOT_RISE_MAX);
    t->y += vy;
    if (scale <= SHOT_HARMLESS_AT)
        return true;
    t->post_update_fn = nullptr;
    if (creature_alpha(t) == 0)
        return false;
    colours(t, ALPHA, -CREATURE_FADE_STEP);
    return true;
}

}  // namespace

bool girtablilu_shot_update(Task* t)
{
    obj_refresh_scroll(t);
    return t->state == GIRTABLILU_SHOT_FLYING ? shot_flies(t) : shot_puffs(t);
}

void girtablilu_shot_draw(Task* t)
{
    gx_set_blend_preset(4);
    const uint16_t angle = uint16_t(t->work[GIRTABLILU_SHOT_WORK_ANGLE]);
    if (t->anim_seq == 0) {
        anim_draw_cell(GIRTABLILU_SET, GIRTABLILU_CELL_SHOT, t, angle, 1.0f, 1.0f, 0.0f, 0.0f, -SHOT_HALF, -SHOT_HALF);
        return;
    }
    // The offset grows with the picture to keep the puff centred: at scale 1.3 it is -23.4 instead
    // of -18.
    const float scale = t->floats[GIRTABLILU_SHOT_FLOAT_SCALE];
    anim_draw_cell(GIRTABLILU_SET, GIRTABLILU_CELL_PUFF, t, angle, scale, scale, 0.0f, 0.0f, -PUFF_HALF * scale,
                   -PUFF_HALF * scale);
}

bool girtablilu_update_until_killed(Task* t)
{
    return fx_update_until_end_request(t);
}
