/*
 * Runs a large jointed creature as a state machine held in t->state, stepped from skanda_update.
 * Walking leads into stands, leaps and drops, a landing into a recovery, and a fade-out into a
 * spell away and a new arrival. Movement shares two numbers, the fall speed vy and the slide
 * speed; a vy of 0 is read as being on the ground. skanda_post_update registers boxes on the
 * creature and two proxies, whose results skanda_hit reads to wound, stagger, knock down or defeat
 * it. A companion task plays the effects and is steered by writing its state.
 */
#include "creatures/skanda.h"

#include <algorithm>
#include <initializer_list>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/coll.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/slot.h"

namespace {

// Sequences: the left one of each pair, the right one follows.
enum : uint16_t {
    SEQ_EMERGE = 0,
    SEQ_WALK = 1,
    SEQ_AIR = 3,
    SEQ_STAND = 5,
    SEQ_DOWN = 7,
    SEQ_STAGGER = 9,
    SEQ_SPIN = 11,
};
constexpr uint16_t KEY_AIRBORNE = 2;  // the air pose held while it flies

// The pace of the keys falls with the level: 1.5 - 2 x 0.25 = 1.0 at level 2, and 0 from level 6
// on.
constexpr float PACE_BASE = 1.5f, PACE_STEP = 0.25f;
constexpr float SPEED_STEP = 2.5f, DECEL_STEP = 0.25f;
constexpr float START_DROP = 10.0f;
constexpr int32_t DEPTH_OFFSET = 6;

// Terrain boxes, relative to the position.
constexpr CreatureRect WALK_BOX = {60, 120, 40, 30};
constexpr CreatureRect WALL_LOW = {60, 120, 40, 29};
constexpr CreatureRect WALL_HIGH = {60, 70, 40, 25};
constexpr CreatureRect FLOOR_PROBE = {70, 110, 20, 40};
constexpr CreatureRect ARRIVAL_PROBE = {65, 110, 30, 40};
constexpr CreatureRect LEAP_ROOM = {60, 80, 40, 60};  // must be free of terrain to leap

// Screen limits.
constexpr float RIGHT_LIMIT = 480.0f, LEFT_LIMIT = 0.0f;
constexpr float TOP_LIMIT = -110.0f, GROUND = 290.0f;
constexpr float MIDDLE = 240.0f;
constexpr float LEDGE_LEAPS_BELOW = 280.0f, LEDGE_DROPS_ABOVE = 50.0f;

constexpr float GRAVITY = 0.25f, FALL_MAX = 8.0f;
constexpr float LEAP_VY = -6.5f, ARRIVAL_VY = -5.0f;
constexpr float PROBE_FALLING = 4.0f;  // the floor probe of drops and arrivals runs beyond this speed
// Replaces a fall speed of exactly 0 in mid-air, which dying() would take for the ground. A leap
// passes through that value: 26 steps of 0.25 bring -6.5 to 0.
constexpr float AIRBORNE_DYING = 0.01f;

// Past 90 the walk draws for a leap. A failed draw takes 91 back to 71, so the next comes 20
// walking updates later; a refused leap takes it back to 86.
constexpr int32_t WALK_PATIENCE = 90, WALK_SETBACK = 20, TURN_SETBACK = 5;
constexpr int32_t LEAP_TWEEN = 5, STAGGER_TWEEN = 3;
constexpr int32_t AWAY_FRAMES = 60, BLANK_FRAMES = 3, DAZED_FRAMES = 121;
// Put in the timer by skanda_hit, so that dying() plays its sound on the first dying update only.
constexpr int32_t DYING_MARK = 255;
// Emerging adds 4 an update and ends at the first value not below 251, which is 252 on the 63rd,
// before the byte can wrap. From 255, a fade-out takes 5 updates at 51 and a collapse 51 updates
// at 5.
constexpr uint8_t EMERGE_STEP = 4, EMERGED = 251, VANISH_STEP = 51, COLLAPSE_FADE = 5;

// The landing's dust and shake.
constexpr int32_t BURST_LEVEL = 1;
constexpr CreatureRect LANDING_DUST = {65, 145, 30, 10};
constexpr CreatureRect INTRO_DUST = {75, 145, 10, 10};
constexpr int32_t SHAKE = 2;

// The reappearance: points across the screen and the floor search.
constexpr float ARRIVAL_Y = 290.0f;
// The search starts at row 232 and goes up to 16 x 10 = 160 away from it. The figure is placed 232
// - 90 = 142 above the row it settles on.
constexpr float SEARCH_ROW = 232.0f, SEARCH_STEP = 10.0f, SEARCH_Y = 90.0f;
constexpr int SEARCH_ROWS = 17;
constexpr float SEARCH_COLUMNS[] = {62, 82, 102, 122};
constexpr CreatureRect SEARCH_FLOOR = {62, 10, 36, 2};

// The death: drops and the collapse of the parts.
constexpr float DROP_Y = 75.0f, DROP_WIDTH = 160.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float COLLAPSE_GAIN = 0.125f, COLLAPSE_MAX = 8.0f, COLLAPSE_FLOOR = 150.0f, COLLAPSE_BOUNCE = -0.6f;

// Boxes.
constexpr CreatureRect CONTACT = {-15, -20, 30, 40};  // about part 0
constexpr float HEAD_SIZE = 20.0f, HEAD_AHEAD = 6.0f;
constexpr float LIMB_SIZES[SKANDA_LIMBS] = {30, 20, 20, 10, 20, 20, 10};
constexpr CreatureRect HEAD_SPARK = {-16, -10, 20, 20};
constexpr uint32_t STAGGERING_BLOWS = 0x7F00;

constexpr CreatureSound SOUND_LAND_DEEP = {159, 1.0f, 200.0f};
constexpr CreatureSound SOUND_LAND = {17, 120.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_INTRO_DEEP = {159, 122.0f / 127.0f, 200.0f};
constexpr CreatureSound SOUND_INTRO = {17, 115.0f / 127.0f, 0.0f};
constexpr CreatureSound SOUND_LEAP = {157, 1.0f, -50.0f};
constexpr float STEP_VOLUME = 123.0f / 127.0f;
constexpr CreatureSound SOUND_STEP_FIRST = {161, STEP_VOLUME, 325.0f};
constexpr CreatureSound SOUND_STEP_SECOND = {161, STEP_VOLUME, 175.0f};
constexpr CreatureSound SOUND_VANISH = {130, 1.0f, 275.0f};
constexpr CreatureSound SOUND_APPEAR = {130, 1.0f, 375.0f};
constexpr CreatureSound SOUND_APPEAR_WIND = {60, 120.0f / 127.0f, -50.0f};
constexpr CreatureSound SOUND_ARRIVE_DEEP = {159, 125.0f / 127.0f, 250.0f};
constexpr CreatureSound SOUND_ARRIVE = {17, 118.0f / 127.0f, 50.0f};
constexpr CreatureSound SOUND_DOWN_DEEP = {159, 1.0f, 150.0f};
constexpr CreatureSound SOUND_DOWN = {17, 1.0f, -25.0f};
constexpr CreatureSound SOUND_DEFEATED = {130, 1.0f, 300.0f};
constexpr CreatureSound SOUND_HEAD_STRIKES = {CREATURE_SOUND_GUARD, 100.0f / 127.0f, 0.0f};
constexpr int SOUND_DYING = 8;

// Starts white with alpha 0, the values emerging() counts from. No after-hit is named here because
// emerging() installs it when it ends.
const CreatureLook look = {
    .depth_offset = DEPTH_OFFSET,
    .layer = 5,
    .colour = {255, 255, 255, 0},
    .facing_param = -1,
    .cells_face = true,
    .work_slots = SKANDA_WORK_SLOTS,
    .float_slots = SKANDA_FLOATS,
    .update = skanda_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = skanda_draw,
    .destroy = obj_destroy_free_anim_p0,
    .post_update = skanda_post_update,
};

constexpr CreatureParentLink EFX_PARENT = {0, 0};

const CreatureLook efx_look = {
    .front = true,
    .layer = 6,
    .life_param = -1,
    .facing_param = -1,
    .cells_face = true,
    .work_slots = 1,
    .update = skanda_efx_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = skanda_efx_draw,
    .destroy = obj_destroy_free_anim_p1,
};

AnimInstance* model(Task* t)
{
    return static_cast<AnimInstance*>(t->ptrs[SKANDA_PTR_MODEL]);
}

bool right(const Task* t)
{
    return creature_facing_right(t);
}

int32_t& timer(Task* t)
{
    return t->work[SKANDA_WORK_TIMER];
}

float& vy(Task* t)
{
    return t->floats[SKANDA_FLOAT_VY];
}

float& slide(Task* t)
{
    return t->floats[SKANDA_FLOAT_SLIDE];
}

float walk_speed(const Task* t)
{
    return t->floats[SKANDA_FLOAT_SPEED];
}

uint16_t sided(const Task* t, uint16_t left)
{
    return uint16_t(left + (right(t) ? 1 : 0));
}

uint16_t key(Task* t)
{
    const AnimInstance* m = model(t);
    return m ? m->key : 0;
}

// The model shows one of the pair (or sequence 0 standing in for a pair the set lacks).
bool showing(Task* t, uint16_t left)
{
    const AnimInstance* m = model(t);
    // Either side counts, so the flip in the middle of a spin is not taken for a different
    // sequence and does not restart it.
    return m && (m->sequence == creature_model_sequence(m, left) || m->sequence == creature_model_sequence(m, left + 1));
}

void play_at(AnimInstance* m, uint16_t seq, uint16_t k, float pace)
{
    if (!m)
        return;
    anim_set_sequence(creature_model_sequence(m, seq), m, 0);
    creature_model_set_key(m, k, pace);
}

void play(Task* t, uint16_t seq, uint16_t k)
{
    play_at(model(t), seq, k, t->floats[SKANDA_FLOAT_PACE]);
}

void next_key(Task* t)
{
    creature_model_set_key(model(t), uint16_t(key(t) + 1), t->floats[SKANDA_FLOAT_PACE]);
}

// False without a model, so the states that wait for a tween stay where they are instead of
// running through their keys.
bool tween_done(Task* t)
{
    AnimInstance* m = model(t);
    return m && anim_tween_step(m);
}

void step_keys(Task* t)
{
    if (tween_done(t))
        next_key(t);
}

void set_alpha(Task* t, uint8_t alpha)
{
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = alpha;
}

// The four alphas lose `step`; true once they are at 0.
bool fade_alpha(Task* t, uint8_t step)
{
    const uint8_t a = creature_alpha(t);
    // Held at 0 because the alpha is a byte: 30 less 51 would wrap round.
    set_alpha(t, a > step ? uint8_t(a - step) : 0);
    return creature_alpha(t) == 0;
}

// Callers test the result for null, since the spawn in skanda_create may have failed or the task
// may be gone.
Task* companion(Task* t)
{
    return TaskRef(t->ptrs[SKANDA_PTR_EFX], t->work[SKANDA_WORK_EFX_SERIAL]).get();
}

void companion_state(Task* t, int32_t state)
{
    if (Task* e = companion(t))
        e->state = state;
}

bool draw_among(std::initializer_list<int> values)
{
    return creature_draw_among(rng_below(10), values);
}

uint8_t walk_move(Task* t, uint8_t rightward, float speed)
{
    return coll_move_simple(rightward, t, speed, WALK_BOX.x, WALK_BOX.y, WALK_BOX.width, WALK_BOX.height);
}

// The slide slows; below 0 it stops, and nothing moves this frame.
bool slide_decays(Task* t)
{
    // Speed and deceleration both scale with level + 1, so a slide begun at walking speed comes
    // down to 0 in 10 steps whatever the level: 2.5 / 0.25 or 7.5 / 0.75.
    slide(t) -= t->floats[SKANDA_FLOAT_DECEL];
    if (slide(t) >= 0.0f)
        return true;
    slide(t) = 0.0f;
    return false;
}

// The slide's own move, at the slide speed.
void slide_on(Task* t)
{
    if (slide_decays(t))
        walk_move(t, right(t), slide(t));
}

float probe(Task* t, CreatureRect box)
{
    return coll_floor_distance(nullptr, t, box.x, box.y, int32_t(box.width), int32_t(box.height));
}

void fall(Task* t)
{
    // The move comes before gravity, so a leap rises by the full 6.5 on its first flying update
    // and by 87.75 in all, unless the top limit holds it.
    t->y += vy(t);
    vy(t) = std::min(vy(t) + GRAVITY, FALL_MAX);
}

// Across at the slide speed, held inside the screen and out of walls, then the fall.
void air_move(Task* t)
{
    t->x += right(t) ? slide(t) : -slide(t);
    const float sx = creature_screen_x(t);
    const uint8_t dir = right(t) ? 1 : 0;
    // When a screen edge holds it, the wall probes are skipped for this update.
    if (right(t) && sx > RIGHT_LIMIT) {
        t->x = t->draw_x + RIGHT_LIMIT;
    } else if (!right(t) && sx < LEFT_LIMIT) {
        t->x = t->draw_x + LEFT_LIMIT;
    } else {
        const float low = coll_wall_distance(nullptr, t, WALL_LOW.x, WALL_LOW.y, dir, int32_t(WALL_LOW.width),
                                             int32_t(WALL_LOW.height));
        const float high = coll_wall_distance(nullptr, t, WALL_HIGH.x, WALL_HIGH.y, dir, int32_t(WALL_HIGH.width),
                                              int32_t(WALL_HIGH.height));
        // Both boxes must be in the wall before it is pushed out, by the low one's distance; an
        // obstacle that reaches only one of them does not stop it. The sign of the distance
        // follows the direction: negative facing right, positive facing left.
        if (right(t) ? (low < 0.0f && high < 0.0f) : (low > 0.0f && high > 0.0f))
            t->x += low;
    }
    fall(t);
}

void dust(Task* t, CreatureRect r)
{
    fx_spawn_burst_particles(t->list, t->view, BURST_LEVEL, t->x + r.x, t->y + r.y, r.width, r.height);
}

void thud(Task* t)
{
    dust(t, LANDING_DUST);
    fade_start_shake(SHAKE);
    // Marks it as grounded: dying() and body_boxes() tell flight from standing by this value.
    vy(t) = 0.0f;
}

void walk_on(Task* t)
{
    play(t, sided(t, SEQ_WALK), 0);
    t->state = SKANDA_WALKING;
}

void flip(Task* t)
{
    t->work[SKANDA_WORK_FACING] ^= 1;
}

// A forced stand comes from a wall or a ledge and ends in a turn; an unforced one draws for what
// comes next. The slide is cleared so that no earlier speed carries into it.
void stand(Task* t, bool forced)
{
    play(t, sided(t, SEQ_STAND), 0);
    slide(t) = 0.0f;
    t->work[SKANDA_WORK_TURN] = forced ? 1 : 0;
    t->state = SKANDA_STANDING;
}

// Starts the tween into the air pose and gives the slide the walking speed, which both flight
// states use. The fall speed begins at 0: a drop falls from rest at once, while a leap waits for
// leaping() to set LEAP_VY.
void take_off(Task* t, uint16_t to_key, int32_t state)
{
    creature_model_tween_to(model(t), sided(t, SEQ_AIR), to_key, LEAP_TWEEN);
    vy(t) = 0.0f;
    slide(t) = walk_speed(t);
    t->state = state;
    creature_play(SOUND_LEAP);
}

void leap(Task* t)
{
    take_off(t, 0, SKANDA_LEAPING);
}

void drop(Task* t)
{
    take_off(t, KEY_AIRBORNE, SKANDA_DROPPING);
}

// Only sets the disappearance going: skanda_update fades the alpha out, counts 60 updates away and
// calls reappear() on the 61st. The depth goes back to that of the objects until reappear() brings
// it to the foreground.
void vanish(Task* t)
{
    t->state = SKANDA_FADING_OUT;
    companion_state(t, SKANDA_EFX_VANISH);
    creature_set_depth(t, object_depth_base + DEPTH_OFFSET);
    creature_play(SOUND_VANISH);
}

// Above the screen's top, or already in the half it faces.
bool leap_refused(Task* t)
{
    const float sx = creature_screen_x(t), sy = creature_screen_y(t);
    // Facing right at 300 it is already past the middle at 240, so the leap is refused; facing
    // left from the same place it is allowed.
    return sy < 0.0f || (right(t) ? sx > MIDDLE : sx < MIDDLE);
}

bool room_to_leap(Task* t)
{
    return !creature_terrain(coll_rect_solid(creature_screen_x(t) + LEAP_ROOM.x, creature_screen_y(t) + LEAP_ROOM.y,
                                             int32_t(LEAP_ROOM.width), int32_t(LEAP_ROOM.height)));
}

void walking(Task* t)
{
    if (++timer(t) > WALK_PATIENCE) {
        if (draw_among({0, 2, 7, 9})) {
            if (leap_refused(t)) {
                timer(t) -= TURN_SETBACK;
                // No return follows, so the walk's move below still runs in this update, and a
                // wall or ledge met there replaces this stand with a forced one, a leap or a drop.
                stand(t, false);
            } else if (room_to_leap(t)) {
                // Returning keeps the walk's move out of the update that takes off. Without room,
                // the timer stays past 90 and the draw is repeated on the next update.
                leap(t);
                return;
            }
        } else {
            timer(t) -= WALK_SETBACK;
        }
    }
    const uint8_t moved = walk_move(t, right(t), walk_speed(t));
    const float sy = creature_screen_y(t);
    switch (moved) {
    case COLL_MOVE_FREE:
        // The steps sound as a key is left, not as it is reached, so each is heard once per pass
        // through keys 0 and 2.
        if (tween_done(t)) {
            if (key(t) == 0)
                creature_play(SOUND_STEP_FIRST);
            else if (key(t) == 2)
                creature_play(SOUND_STEP_SECOND);
            next_key(t);
        }
        break;
    case COLL_MOVE_BLOCKED:
        stand(t, true);
        break;
    // Any other result is handled as a ledge. Lower than 280 on the screen it leaps and higher
    // than 50 it drops. In between, three of the ten draws drop, three leap and the other four
    // make it stand and turn.
    default:
        if (sy > LEDGE_LEAPS_BELOW) {
            leap(t);
        } else if (sy < LEDGE_DROPS_ABOVE) {
            drop(t);
        } else {
            const int r = rng_below(10);
            if (creature_draw_among(r, {0, 2, 7}))
                drop(t);
            else if (creature_draw_among(r, {1, 3, 6}))
                leap(t);
            else
                stand(t, true);
        }
        break;
    }
}

void standing(Task* t)
{
    if (slide_decays(t))
        walk_move(t, right(t), walk_speed(t));
    if (!tween_done(t))
        return;
    const bool forced = t->work[SKANDA_WORK_TURN] != 0;
    if (key(t) == 0) {
        // A forced stand passes over the draws: it goes on to key 1, and when that ends it flips
        // and walks.
        if (forced) {
            next_key(t);
            return;
        }
        // Two draws vanish, two walk on facing the same way and the other six go to the next key,
        // where a further draw may turn it round.
        const int r = rng_below(10);
        if (creature_draw_among(r, {0, 8}))
            vanish(t);
        else if (creature_draw_among(r, {2, 5}))
            walk_on(t);
        else
            next_key(t);
        return;
    }
    if (forced) {
        flip(t);
        t->work[SKANDA_WORK_TURN] = 0;
        walk_on(t);
    } else if (draw_among({0, 2, 5, 8})) {
        flip(t);
        walk_on(t);
    } else {
        next_key(t);
    }
}

// The clamps of a flight: held below the top limit, landed at the ground line.
// True when it landed at the ground line.
bool at_ground_line(Task* t)
{
    if (creature_screen_y(t) < TOP_LIMIT)
        t->y = t->draw_y + TOP_LIMIT;
    if (creature_screen_y(t) <= GROUND)
        return false;
    t->y = t->draw_y + GROUND;
    return true;
}

// A negative probe lifts it out of the floor: landed.
bool on_floor(Task* t, CreatureRect box)
{
    const float d = probe(t, box);
    if (d >= 0.0f)
        return false;
    t->y += d;
    return true;
}

// The ground line is tested first because that call also applies the top limit. The floor probe
// waits until the speed is beyond probe_above, so a leap, which passes 0, is not caught on its way
// up by the floor it left.
void airborne(Task* t, float probe_above)
{
    air_move(t);
    if (at_ground_line(t) || (vy(t) > probe_above && on_floor(t, FLOOR_PROBE)))
        skanda_land(t);
}

void leaping(Task* t)
{
    // Until the tween ends it stays on the ground and moves at walking speed while the slide value
    // runs down. The flight then uses what is left of the slide, so a leap travels across more
    // slowly than a drop.
    if (!showing(t, SEQ_AIR)) {
        if (slide_decays(t))
            walk_move(t, right(t), walk_speed(t));
        if (tween_done(t)) {
            play(t, sided(t, SEQ_AIR), 0);
            vy(t) = LEAP_VY;
        }
        return;
    }
    airborne(t, 0.0f);
    // airborne() may just have landed it, and skanda_land has then already chosen the key and
    // started the next tween.
    if (t->state == SKANDA_LEAPING && key(t) != KEY_AIRBORNE)
        step_keys(t);
}

void dropping(Task* t)
{
    // The fall speed first exceeds 4 on the 17th update, at 4.25, and by then it has fallen 34.
    // The floor it steps off is therefore not probed at the start of the drop.
    airborne(t, PROBE_FALLING);
    if (t->state != SKANDA_DROPPING || showing(t, SEQ_AIR))
        return;
    if (tween_done(t)) {
        AnimInstance* m = model(t);
        anim_set_sequence(creature_model_sequence(m, sided(t, SEQ_AIR)), m, 0);
        anim_set_key(KEY_AIRBORNE, m);
    }
}

void recovering(Task* t)
{
    // A leap or drop that lands clears the limb damage, so blows do not add up from one such
    // flight to the next.
    t->work[SKANDA_WORK_LIMB] = 0;
    slide_on(t);
    if (!tween_done(t))
        return;
    // Keys 3, 4 and 5 hold the ways out: three draws in ten vanish after 3, half walk on after 4,
    // and after 5 it turns and walks. Earlier keys just play through.
    switch (key(t)) {
    case 3:
        if (!skanda_try_vanish(t))
            next_key(t);
        break;
    case 4:
        if (draw_among({0, 2, 3, 7, 9}))
            walk_on(t);
        else
            next_key(t);
        break;
    case 5:
        flip(t);
        walk_on(t);
        break;
    default:
        next_key(t);
        break;
    }
}

// Whether a searched row is a floor: the cells across it free, a solid strip under it.
bool floor_row(float x, float row)
{
    for (float c : SEARCH_COLUMNS)
        if (creature_terrain(coll_cell_at(x + c, row)))
            return false;
    return creature_terrain(coll_rect_solid(x + SEARCH_FLOOR.x, row + SEARCH_FLOOR.y, int32_t(SEARCH_FLOOR.width),
                                            int32_t(SEARCH_FLOOR.height)));
}

struct Point {
    float x;
    bool right;
};

// The points left of the middle face right and those right of it face left, so it arrives facing
// inward; at 240 the side is drawn. Draws 6 and 9 take the default.
Point arrival_point()
{
    switch (rng_below(10)) {
    case 0:
    case 3:
        return {320, false};
    case 1:
    case 4:
        return {20, true};
    case 2:
    case 7:
        return {120, true};
    case 5:
    case 8:
        return {240, draw_among({2, 3, 5, 6, 8})};
    default:
        return {420, false};
    }
}

void reappear(Task* t)
{
    const Point p = arrival_point();
    t->work[SKANDA_WORK_FACING] = p.right ? 1 : 0;
    play(t, sided(t, SEQ_AIR), 0);
    t->x = t->draw_x + p.x;
    t->y = t->draw_y + ARRIVAL_Y;
    // Half of the draws search upward, to row 72 at the furthest, and the other half downward, to
    // row 392.
    const float dir = draw_among({0, 1, 3, 5, 7}) ? -1.0f : 1.0f;
    for (int i = 0; i < SEARCH_ROWS; i++) {
        const float step = dir * SEARCH_STEP * float(i);
        // The draw is made only for a row that is a floor and passes it over three times in ten,
        // so the nearest floor is not always the one chosen. If no row is taken, the figure keeps
        // ARRIVAL_Y, which is the ground line.
        if (!floor_row(p.x, SEARCH_ROW + step) || rng_below(10) <= 2)
            continue;
        t->y = t->draw_y + SEARCH_Y + step;
        break;
    }
    set_alpha(t, 255);
    creature_set_depth(t, foreground_depth);
    timer(t) = 0;
    t->state = SKANDA_ARRIVING;
    creature_play(SOUND_APPEAR);
    creature_play(SOUND_APPEAR_WIND);
    // The companion copies the position only while it follows, and the state written here ends
    // that, so it has to be placed now.
    if (Task* e = companion(t)) {
        e->x = t->x;
        e->y = t->y;
        e->state = SKANDA_EFX_ARRIVE;
    }
    t->work[SKANDA_WORK_WAIT] = 0;
    // A short hop: it rises 52.5 before falling. The probe in arriving() starts at 4.25, when it
    // has come down 34 from the top, still above the height it started from.
    vy(t) = ARRIVAL_VY;
}

void arriving(Task* t)
{
    // unseen() tests the same limit, so while the timer reads 0 to 3 the figure is neither drawn
    // nor given boxes. The two must change together.
    if (++timer(t) <= BLANK_FRAMES)
        return;
    int32_t& landed = t->work[SKANDA_WORK_WAIT];
    if (!landed) {
        fall(t);
        if (at_ground_line(t) || (vy(t) > PROBE_FALLING && on_floor(t, ARRIVAL_PROBE))) {
            landed = 1;
            thud(t);
            creature_play(SOUND_ARRIVE_DEEP);
            creature_play(SOUND_ARRIVE);
            // In the air the sequence stops at key 2. Setting that key again on landing starts its
            // hold afresh, and keys 3 and 4 then lead into the walk.
            creature_model_set_key(model(t), KEY_AIRBORNE, t->floats[SKANDA_FLOAT_PACE]);
            return;
        }
    }
    const uint16_t k = key(t);
    if (k == KEY_AIRBORNE && !landed)
        return;
    if (!tween_done(t))
        return;
    if (k == 4)
        walk_on(t);
    else
        next_key(t);
}

// A stagger's last key: dazed for 121 frames, then on its way.
void dazed(Task* t)
{
    if (++t->work[SKANDA_WORK_WAIT] >= DAZED_FRAMES)
        walk_on(t);
}

// Until the stagger's own pair shows, the tween toward it runs, then it starts at key 0.
bool into(Task* t, uint16_t left)
{
    if (showing(t, left))
        return true;
    if (tween_done(t))
        play(t, sided(t, left), 0);
    return false;
}

void staggering(Task* t)
{
    slide_on(t);
    if (!into(t, SEQ_STAGGER))
        return;
    if (key(t) == 2)
        dazed(t);
    else
        step_keys(t);
}

void spinning(Task* t)
{
    slide_on(t);
    if (!into(t, SEQ_SPIN))
        return;
    switch (key(t)) {
    case 0:
        if (slide(t) > 0.0f)
            walk_move(t, right(t), slide(t));
        if (tween_done(t)) {
            next_key(t);
            // The sequence picked before the turn plays on; only walk_on(), after the daze, picks
            // one for the new side.
            flip(t);
        }
        break;
    case 1:
        if (slide(t) > 0.0f)
            walk_move(t, right(t) ? 0 : 1, slide(t));
        step_keys(t);
        break;
    default:
        dazed(t);
        break;
    }
}

void knocked_up(Task* t)
{
    air_move(t);
    bool landed = at_ground_line(t);
    if (!landed && vy(t) > PROBE_FALLING && on_floor(t, FLOOR_PROBE)) {
        creature_play(SOUND_DOWN_DEEP);
        creature_play(SOUND_DOWN);
        landed = true;
    }
    if (landed) {
        thud(t);
        timer(t) = 0;
        t->state = SKANDA_DOWN;
        // Lying down begins at key 1 however far the animation got in the air. down() steps off
        // that key and then counts 121 updates before it vanishes.
        const AnimInstance* m = model(t);
        if (m && (m->sequence != creature_model_sequence(m, sided(t, SEQ_DOWN)) || m->key != 1))
            play(t, sided(t, SEQ_DOWN), 1);
        slide(t) = 0.0f;
        return;
    }
    if (showing(t, SEQ_DOWN)) {
        if (key(t) != 1)
            step_keys(t);
    } else if (tween_done(t)) {
        play(t, sided(t, SEQ_DOWN), 0);
    }
}

void down(Task* t)
{
    if (key(t) == 1)
        step_keys(t);
    else if (++timer(t) >= DAZED_FRAMES)
        vanish(t);
}

// Setting the state first takes it out of dying(), its only caller, so the slot is released and
// the drops are made once.
void defeated(Task* t)
{
    t->state = SKANDA_COLLAPSING;
    creature_play(SOUND_DEFEATED);
    creature_set_depth(t, object_depth_base + DEPTH_OFFSET);
    companion_state(t, SKANDA_EFX_DEATH);
    slot_release(t, t->life);
    drop_spawn_simple(t, t->ints[1], t->ints[0], t->x, t->y + DROP_Y, DROP_WIDTH);
    drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], t->x, t->y + DROP_Y, DROP_WIDTH);
}

void dying(Task* t)
{
    if (timer(t) == DYING_MARK) {
        se_play(SOUND_DYING, CREATURE_SOUND_PRIORITY);
        timer(t) = 0;
    }
    // On the ground it slides until the speed is spent and only then collapses. Struck in the air,
    // it has to land first.
    if (vy(t) == 0.0f) {
        if (slide_decays(t))
            walk_move(t, right(t), slide(t));
        else
            defeated(t);
        return;
    }
    air_move(t);
    // This comes before the landing test because thud() must be able to leave vy at 0, which sends
    // the next update into the ground branch above.
    if (vy(t) == 0.0f)
        vy(t) = AIRBORNE_DYING;
    if (at_ground_line(t) || on_floor(t, FLOOR_PROBE))
        thud(t);
}

// The first parts fall and bounce on the line 150 below the figure while it fades.
bool collapsing(Task* t)
{
    if (AnimInstance* m = model(t)) {
        // Limited by the set's own part count, so a smaller set is not overrun, and a model
        // without a set moves no parts.
        const int n = std::min<int>(SKANDA_COLLAPSE_PARTS, m->set ? m->set->largest_part_count : 0);
        for (int k = 0; k < n; k++) {
            AnimPartState& p = m->parts[k];
            // step_y, elsewhere part of the animation, serves as the fall speed here and starts
            // from the 0 that skanda_hit left. A part that meets the line at 5 goes back up at -3.
            p.step_y = std::min(p.step_y + COLLAPSE_GAIN, COLLAPSE_MAX);
            p.y += p.step_y;
            if (p.y > COLLAPSE_FLOOR) {
                p.y = COLLAPSE_FLOOR;
                p.step_y *= COLLAPSE_BOUNCE;
            }
        }
    }
    if (creature_alpha(t) == 0)
        return false;
    fade_alpha(t, COLLAPSE_FADE);
    return true;
}

void emerging(Task* t)
{
    // The alpha rises by what the colour loses, so the two add up to 255 throughout: after 62
    // updates they stand at 248 and 7, and the next update ends it.
    const uint8_t a = uint8_t(creature_alpha(t) + EMERGE_STEP);
    const uint8_t c = uint8_t(t->sprite.corner_colours[0][0] - EMERGE_STEP);
    if (a < EMERGED) {
        sprite_set_colours(&t->sprite, c, c, c, a);
        return;
    }
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->state = SKANDA_INTRO;
    creature_set_depth(t, foreground_depth);
    // From here on blows are handled; while it emerged, no after-hit was set.
    t->after_hit_fn = skanda_hit;
}

void intro(Task* t)
{
    if (!tween_done(t))
        return;
    switch (key(t)) {
    case 0:
        next_key(t);
        break;
    case 1:
        next_key(t);
        dust(t, INTRO_DUST);
        creature_play(SOUND_INTRO_DEEP);
        creature_play(SOUND_INTRO);
        break;
    default:
        walk_on(t);
        break;
    }
}

// ---- boxes ----

struct Screen {
    float x, y;
};

void head_box(Task* t, Screen s, int32_t category, int32_t value)
{
    Task* head = creature_proxy(t, SKANDA_PTR_HEAD);
    if (!head)
        return;
    const GuardianPartPose p = guardian_part_pose(model(t), SKANDA_PART_HEAD);
    const float ahead = right(t) ? HEAD_AHEAD : -HEAD_AHEAD;
    // Centred on the head part and then moved 6 toward the facing side: facing right, it spans
    // from 4 behind the part to 16 ahead of it.
    hitbox_add(0, head, s.x + p.x + ahead - HEAD_SIZE / 2, s.y + p.y - HEAD_SIZE / 2, HEAD_SIZE, HEAD_SIZE, value,
               category);
}

// The contact box about the head, and on every limb a contact box, with a box
// the limb follower takes blows on while it flies.
void body_boxes(Task* t, Screen s)
{
    const GuardianPartPose p0 = guardian_part_pose(model(t), SKANDA_PART_HEAD);
    hitbox_add(0, t, s.x + p0.x + CONTACT.x, s.y + p0.y + CONTACT.y, CONTACT.width, CONTACT.height, t->ints[4],
               HITBOX_CREATURE_ATTACK);
    // The limbs hurt by touch on the ground and in flight alike, but they can be struck only while
    // vy is not 0, and not once it has been knocked up.
    Task* limbs = vy(t) != 0.0f && t->state < SKANDA_KNOCKED_UP ? creature_proxy(t, SKANDA_PTR_LIMBS) : nullptr;
    for (int i = 0; i < SKANDA_LIMBS; i++) {
        const GuardianPartPose p = guardian_part_pose(model(t), SKANDA_PART_FIRST_LIMB + i);
        const float size = LIMB_SIZES[i];
        const float x = s.x + p.x - size / 2, y = s.y + p.y - size / 2;
        if (limbs)
            hitbox_add(0, limbs, x, y, size, size, 1, HITBOX_CREATURE_BODY);
        hitbox_add(0, t, x, y, size, size, t->ints[4], HITBOX_CREATURE_ATTACK);
    }
}

// Away, or in the first frames back: nothing is drawn or registered.
bool unseen(const Task* t)
{
    return t->state == SKANDA_AWAY || (t->state == SKANDA_ARRIVING && t->work[SKANDA_WORK_TIMER] <= BLANK_FRAMES);
}

}  // namespace

void skanda_create(Task* t)
{
    t->ptrs[SKANDA_PTR_MODEL] = anim_create(SKANDA_SET);
    creature_init(t, look);
    // Both slots are nulled before creature_proxy first works on them. The box code and skanda_hit
    // later ask for the same slots again, and allow for a null head.
    t->ptrs[SKANDA_PTR_LIMBS] = nullptr;
    t->ptrs[SKANDA_PTR_HEAD] = nullptr;
    creature_proxy(t, SKANDA_PTR_LIMBS);
    creature_proxy(t, SKANDA_PTR_HEAD);
    t->y += START_DROP;
    // Below level 0 the walk would run backwards; a factor below 0 would wrap the key holds.
    const int32_t level = std::max(t->ints[2], 0);
    // Level 2, for example, gives a pace of 1.0, a speed of 7.5 and a deceleration of 0.75.
    t->floats[SKANDA_FLOAT_PACE] = std::max(PACE_BASE - PACE_STEP * float(level), 0.0f);
    t->floats[SKANDA_FLOAT_SPEED] = SPEED_STEP * float(level + 1);
    t->floats[SKANDA_FLOAT_DECEL] = DECEL_STEP * float(level + 1);
    play(t, SEQ_EMERGE, 0);
    // The pointer and the position are handed over before the spawn, because skanda_efx_create
    // takes its parent from ptrs[0].
    task_push_ptr(t);
    creature_spawn_at(t->x, t->y);
    Task* e = slot_spawn(t->list, skanda_efx_create);
    t->ptrs[SKANDA_PTR_EFX] = e;
    // The serial is stored beside the pointer for companion() to look the task up with. A failed
    // spawn leaves null and 0, and the creature carries on without effects.
    t->work[SKANDA_WORK_EFX_SERIAL] = int32_t(e ? e->serial : 0);
}

bool skanda_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case SKANDA_EMERGING:
        emerging(t);
        break;
    case SKANDA_INTRO:
        intro(t);
        break;
    case SKANDA_WALKING:
        walking(t);
        break;
    case SKANDA_STANDING:
        standing(t);
        break;
    case SKANDA_LEAPING:
        leaping(t);
        break;
    case SKANDA_DROPPING:
        dropping(t);
        break;
    case SKANDA_RECOVERING:
        recovering(t);
        break;
    case SKANDA_FADING_OUT:
        if (fade_alpha(t, VANISH_STEP)) {
            t->state = SKANDA_AWAY;
            timer(t) = 0;
        }
        break;
    case SKANDA_AWAY:
        if (++timer(t) > AWAY_FRAMES)
            reappear(t);
        break;
    case SKANDA_ARRIVING:
        arriving(t);
        break;
    case SKANDA_STAGGERING:
        staggering(t);
        break;
    case SKANDA_SPINNING:
        spinning(t);
        break;
    case SKANDA_KNOCKED_UP:
        knocked_up(t);
        break;
    case SKANDA_DOWN:
        down(t);
        break;
    case SKANDA_DYING:
        dying(t);
        break;
    default:
        // The collapse alone can return false, on the update after its alpha has come down to 0.
        return collapsing(t);
    }
    return true;
}

// Cuts to the held air pose whatever was showing, even an unfinished tween, so that recovering()
// starts from key 2. The slide is left as it is and runs down during the recovery.
void skanda_land(Task* t)
{
    AnimInstance* m = model(t);
    if (m) {
        anim_set_sequence(creature_model_sequence(m, sided(t, SEQ_AIR)), m, 0);
        anim_set_key(KEY_AIRBORNE, m);
    }
    thud(t);
    timer(t) = 0;
    t->state = SKANDA_RECOVERING;
    creature_play(SOUND_LAND_DEEP);
    creature_play(SOUND_LAND);
    if (m)
        anim_tween_next_key(m, t->floats[SKANDA_FLOAT_PACE]);
}

bool skanda_try_vanish(Task* t)
{
    if (!draw_among({5, 6, 9}))
        return false;
    vanish(t);
    return true;
}

bool skanda_hit(Task* t)
{
    Task* head = creature_proxy(t, SKANDA_PTR_HEAD);
    // The head struck the player, or a guard stopped a blow on it: no wound.
    const int32_t result = head ? head->attack_hit : 0;
    if (result == 1)
        creature_play(SOUND_HEAD_STRIKES);
    const GuardianPartPose p = guardian_part_pose(model(t), SKANDA_PART_HEAD);
    // The damage is taken from the head's proxy; what the limbs took is totalled separately at the
    // end and costs no life here.
    HitRule rule = {
        .spark = {p.x + HEAD_SPARK.x, p.y + HEAD_SPARK.y, HEAD_SPARK.width, HEAD_SPARK.height},
        .spark_kind = 1,
        .damage_from = head,
        .dying_state = SKANDA_DYING,
        .defeat_kind = -1,
        .defeat_below = 0,  // it lives on at exactly 0
    };
    if (!head || result != 0)
        rule.before_damage = [](Task*, int32_t) { return 0; };
    // Read beforehand because creature_after_hit is given a state to set. Only a blow that finds
    // it walking or standing can stagger it.
    const int32_t before = t->state;
    switch (creature_after_hit(t, rule)) {
    case CreatureHit::defeated:
        timer(t) = DYING_MARK;
        // collapsing() uses step_y as a fall speed, so what the last tween left must not seed it.
        // dying() does not step the animation in between, so the zeros last until then.
        if (AnimInstance* m = model(t))
            for (int k = 0; k < std::min<int>(SKANDA_COLLAPSE_PARTS, m->set ? m->set->largest_part_count : 0); k++)
                m->parts[k].step_x = m->parts[k].step_y = m->parts[k].step_angle = 0.0f;
        return true;
    case CreatureHit::hurt:
        if ((before == SKANDA_WALKING || before == SKANDA_STANDING) && (head->hit_kind & STAGGERING_BLOWS)) {
            // By the blow's angle: between 90 and 270 a right-facing one reels, a left-facing one spins.
            const bool inside = head->hit_angle > 90.0f && head->hit_angle <= 270.0f;
            // At an angle of 180, one facing left compares true with false and spins. 90 itself
            // counts as outside and 270 as inside.
            const bool reels = inside == right(t);
            creature_model_tween_to(model(t), sided(t, reels ? SEQ_STAGGER : SEQ_SPIN), 0, STAGGER_TWEEN);
            t->state = reels ? SKANDA_STAGGERING : SKANDA_SPINNING;
            t->work[SKANDA_WORK_WAIT] = 0;
        }
        break;
    default:
        break;
    }
    // Limb damage must not reach a dying one, since being knocked up would take it out of the
    // dying states.
    if (t->state >= SKANDA_DYING)
        return true;
    Task* limbs = static_cast<Task*>(t->ptrs[SKANDA_PTR_LIMBS]);
    if (creature_made(limbs) && limbs->damage > 0) {
        t->work[SKANDA_WORK_LIMB] += limbs->damage;
        se_play(CREATURE_SOUND_HURT, CREATURE_SOUND_PRIORITY);
        // The total has to exceed the limit: with a limit of 10, it flies on at 10 and is knocked
        // up at 11.
        if (t->work[SKANDA_WORK_LIMB] > t->ints[6]) {
            t->work[SKANDA_WORK_LIMB] = 0;
            creature_model_tween_to(model(t), sided(t, SEQ_DOWN), 0, LEAP_TWEEN);
            t->state = SKANDA_KNOCKED_UP;
        }
    }
    return true;
}

void skanda_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const Screen s = {creature_screen_x(t), creature_screen_y(t)};
    // While it fades out it is still drawn, but it can neither hurt nor be struck.
    if (unseen(t) || t->state == SKANDA_FADING_OUT)
        return;
    switch (t->state) {
    case SKANDA_EMERGING:
    case SKANDA_INTRO:
        // It already hurts by touch at this stage, but has no head box to strike.
        body_boxes(t, s);
        break;
    case SKANDA_STAGGERING:
    case SKANDA_SPINNING:
        body_boxes(t, s);
        head_box(t, s, HITBOX_WEAPON_TARGET, 1);
        break;
    case SKANDA_DOWN:
        // Lying down, it keeps only the head box, so it can be struck without hurting by touch.
        head_box(t, s, HITBOX_CREATURE_BODY, 0);
        break;
    default:
        body_boxes(t, s);
        head_box(t, s, HITBOX_CREATURE_BODY, 0);
        break;
    }
}

void skanda_draw(Task* t)
{
    if (unseen(t))
        return;
    gx_set_blend_preset(2);
    if (t->state == SKANDA_EMERGING) {
        // Subtracting the white corners darkens the model until it has emerged.
        gx_set_texture_stage_preset(4);
        anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
        gx_set_texture_factor(0);
        gx_set_texture_stage_preset(2);
        return;
    }
    anim_draw_parts(t, model(t), 0.0f, 0.0f, 0.0f, 0.0f, 0);
}

// ---- the companion ----

namespace {

AnimInstance* efx_model(Task* e)
{
    return static_cast<AnimInstance*>(e->ptrs[1]);
}

// The alpha is restored because the previous effect faded it to 0. The state written by the
// creature is a request, and replacing it here makes the effect start once.
void efx_start(Task* e, uint16_t seq, bool front, int32_t next)
{
    set_alpha(e, 255);
    play_at(efx_model(e), seq, 0, 1.0f);
    creature_set_depth(e, front ? foreground_depth : object_depth_base + DEPTH_OFFSET);
    e->state = next;
}

}  // namespace

void skanda_efx_create(Task* e)
{
    Task* skanda = static_cast<Task*>(e->ptrs[0]);
    e->ptrs[1] = anim_create(SKANDA_EFX_SET);
    creature_init(e, efx_look);
    creature_hold_parent(e, skanda, EFX_PARENT);
}

bool skanda_efx_update(Task* e)
{
    if (!creature_parent_alive(e, EFX_PARENT))
        return false;
    AnimInstance* m = efx_model(e);
    switch (e->state) {
    case SKANDA_EFX_FOLLOWING: {
        const Task* skanda = static_cast<const Task*>(e->ptrs[0]);
        // The companion is not drawn while it follows. It stops copying the position when an
        // effect starts, so the effect stays where it began.
        e->x = skanda->x;
        e->y = skanda->y;
        break;
    }
    case SKANDA_EFX_VANISH:
        efx_start(e, 0, false, SKANDA_EFX_PLAYING);
        break;
    case SKANDA_EFX_ARRIVE:
        // The arrival plays a single key in front of the figure, while the vanishing and the death
        // go on through key 1 at the depth of the objects.
        efx_start(e, 1, true, SKANDA_EFX_LAST_KEY);
        break;
    case SKANDA_EFX_PLAYING:
        if (m && anim_tween_step(m)) {
            if (m->key == 1)
                e->state = SKANDA_EFX_FADING;
            else
                creature_model_set_key(m, uint16_t(m->key + 1), 1.0f);
        }
        break;
    case SKANDA_EFX_LAST_KEY:
        if (m && anim_tween_step(m))
            e->state = SKANDA_EFX_FADING;
        break;
    case SKANDA_EFX_FADING:
        if (fade_alpha(e, CREATURE_FADE_STEP))
            e->state = SKANDA_EFX_FOLLOWING;
        break;
    case SKANDA_EFX_DEATH:
        efx_start(e, 2, false, SKANDA_EFX_PLAYING);
        break;
    default:
        break;
    }
    return true;
}

void skanda_efx_draw(Task* e)
{
    if (e->state == SKANDA_EFX_FOLLOWING)
        return;
    gx_set_blend_preset(2);
    anim_draw_parts(e, efx_model(e), 0.0f, 0.0f, 0.0f, 0.0f, 0);
}
