/*
 * Decides what a defeated or opened object leaves behind as a pickup and runs that pickup until it
 * is collected or its time ends. drop_spawn settles the kind and amount by dice, pushes them as
 * creation ints and spawns a task; drop_pickup_create reads those ints, picks the sprite cell and
 * installs the coin, item or orb update. Positions are kept in room coordinates, and draw_x and
 * draw_y hold the view's scroll, so take_scroll has to run before code that turns a position into
 * a screen one. Speed, water kind, lifetime and cell size live in the task's floats and work
 * slots, which the update, draw and hitbox steps share. An update or collect that returns false
 * ends the pickup.
 */
#include "player/drops.h"

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "world/objects.h"
#include "core/task.h"
#include "effects/fx.h"
#include "player/inventory.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "guardians/bossroom.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "render/view.h"

namespace {

constexpr uint32_t PICKUP_PAUSE_MASK = 2;
constexpr int32_t AMOUNT_MAX = 127;  // amounts are signed bytes
constexpr int32_t ORB_EXACT_FROM = 30;
constexpr int32_t ORB_LARGE_FROM = 20;
constexpr int32_t ITEM_RISE = 7;
constexpr float SCREEN_WIDTH = 640.0f;
constexpr float SCREEN_HEIGHT = 480.0f;
// Both clamps leave 20 pixels to the screen edge, the largest cell size a coin or item uses, so a
// new pickup's whole box starts inside 640 x 480.
constexpr float CLAMP_RIGHT = 620.0f;   // where a new pickup's box may start at most
constexpr float CLAMP_BOTTOM = 460.0f;
constexpr uint8_t SOLID_FROM = 0x80;

enum : int {
    SE_COIN_BOUNCE = 69,
    SE_SPLASH = 99,
    SE_COIN = 109,
    SE_ITEM = 23,
    SE_ORB = 62,
    SE_PRIORITY = 15,
};

// These values index the three-entry Fall tables in the coin and item updates, so their order must
// match the order of the table rows.
enum : int32_t {
    WATER_AIR = 0,
    WATER_FIRST = 1,
    WATER_SECOND = 2,
};

// Top-left texture position and side length of a square sprite. The size also becomes the pickup's
// collision and touch box through set_cell.
struct Cell {
    float u, v;
    int32_t size;
};

// Read afresh at each use. When set, it selects other dice tables, multiplies coin amounts by 5
// and triples the amounts of life and items.
bool improved()
{
    return (flag_words[1] & DROP_FW1_IMPROVED) != 0;
}

bool is_coin_value(int32_t v)
{
    return v == 1 || v == 2 || v == 5 || v == 10 || v == 20;
}

// The default serves value 1; drop_pickup_create has already turned unlisted values into 1.
Cell coin_cell(int32_t value)
{
    switch (value) {
    case 2: return {562, 0, 10};
    case 5: return {512, 4, 16};
    case 10: return {452, 0, 20};
    case 20: return {392, 0, 20};
    default: return {572, 0, 10};
    }
}

Cell item_cell(int32_t id)
{
    switch (id) {
    case 107: return {412, 20, 20};
    case 108: return {432, 20, 20};
    case 109: return {452, 20, 20};
    case 110: return {472, 20, 20};
    case 111: return {492, 20, 20};
    case 112: return {492, 40, 20};
    case 113: return {472, 40, 20};
    case 114: return {512, 20, 20};
    default: return {392, 20, 20};  // 105
    }
}

void play(int id, float pitch)
{
    se_play_entry(se_entry_for_id(id), id, SE_PRIORITY, 1.0f, pitch, 0.5f);
}

// The collision queries read the view's scroll from draw_x and draw_y.
void take_scroll(Task* t)
{
    room_get_scroll(t->view, &t->draw_x, &t->draw_y);
}

int32_t width_of(const Task* t)
{
    return t->work[DROP_WORK_WIDTH];
}

int32_t height_of(const Task* t)
{
    return t->work[DROP_WORK_HEIGHT];
}

// The terrain cell under the box's top-left corner.
uint8_t corner_cell(const Task* t)
{
    return coll_cell_at(t->x - t->draw_x, t->y - t->draw_y);
}

// Cells outside both ranges count as air, including 14 and 15, which lie between them.
int32_t water_of(uint8_t cell)
{
    if (cell >= 5 && cell <= 13)
        return WATER_FIRST;
    if (cell >= 16 && cell <= 24)
        return WATER_SECOND;
    return WATER_AIR;
}

// Tests the box's top-left corner, not the whole box, against solid terrain and against solid
// boxes other than the pickup itself.
bool point_blocked(Task* t)
{
    const float x = t->x - t->draw_x;
    const float y = t->y - t->draw_y;
    return coll_cell_at(x, y) >= SOLID_FROM || coll_solidbox_hit_point(x, y, t);
}

// The stored u and v stay the base position of the cell; spin adds its frame offset to them
// without writing them back.
void set_cell(Task* t, float u, float v, int32_t size)
{
    t->floats[DROP_FLOAT_U] = u;
    t->floats[DROP_FLOAT_V] = v;
    t->work[DROP_WORK_WIDTH] = size;
    t->work[DROP_WORK_HEIGHT] = size;
    sprite_set_uv_rect(&t->sprite, u, v, float(size), float(size));
}

// The position travels through the global task_spawn_pos, and the creation ints must have been
// pushed before this call. The result can be null.
Task* spawn_pickup(Task* object, float x, float y)
{
    task_spawn_pos.x = x;
    task_spawn_pos.y = y;
    return slot_spawn(object->list, drop_pickup_create);
}

// Kinds 1..10 and 12 from the re-roll table.
int32_t reroll(int32_t param)
{
    const int r = rng_below(10);
    // Of the ten rolls, three give life, four give coins and three (0, 1 and 8) give an orb, or
    // coins when param holds no experience. Nothing is not a result here.
    if (improved()) {
        switch (r) {
        case 3: case 5: case 7: return DROP_LIFE;
        case 2: case 4: case 6: case 9: return DROP_COINS;
        default: return param > 0 ? DROP_ORB : DROP_COINS;
        }
    }
    // Four rolls in ten give an orb if param allows one, five give nothing, and roll 3 goes on to
    // a second roll: 4 in 10 life, otherwise coins. That makes life 4 and coins 6 in 100.
    switch (r) {
    case 1: case 4: case 5: case 8: return param > 0 ? DROP_ORB : DROP_NOTHING;
    case 3: {
        const int r2 = rng_below(10);
        return (r2 == 1 || r2 == 4 || r2 == 6 || r2 == 8) ? DROP_LIFE : DROP_COINS;
    }
    default: return DROP_NOTHING;
    }
}

// Whether a kind the caller asked for without an amount really drops.
int32_t roll_kept(int32_t kind, int32_t param)
{
    // Improved: three rolls in ten turn the kind into an orb when param is positive, and the rest
    // keep it. Otherwise two in ten keep the kind, three give an orb or nothing, and five give
    // nothing.
    const int r = rng_below(10);
    if (improved())
        return ((r == 4 || r == 6 || r == 9) && param > 0) ? DROP_ORB : kind;
    if (r == 3 || r == 8)
        return kind;
    if (r == 1 || r == 5 || r == 9)
        return param > 0 ? DROP_ORB : DROP_NOTHING;
    return DROP_NOTHING;
}

// Sideways speed in tenths of a pixel per frame, each code on two of the ten rolls. spawn_coins
// picks the sign and drop_pickup_create divides by 10, so 6 becomes 0.6.
int32_t coin_speed_code(int r)
{
    switch (r) {
    case 0: case 6: return 2;
    case 1: case 7: return 0;
    case 2: case 5: return 6;
    case 3: case 8: return 4;
    default: return 1;  // 4, 9
    }
}

void spawn_coins(Task* object, int32_t amount, float x, float y, float width)
{
    const float cx = x + float(int32_t(width) / 2);
    // The coins' rise speeds come from a sequence of their own, started from the generator.
    int32_t s = (rng_next() * 109 + 1021) % 32767;
    // Without a usable amount the drop is worth 1 or 2, before the improved factor.
    if (amount <= 0)
        amount = 1 + rng_below(2);
    int32_t n = improved() ? amount * 5 : amount;
    while (n > 0) {
        // The comparisons are strict, so an exact coin value is split further: 20 becomes 10, 5,
        // 2, 2 and 1. The value is at most n, so the loop ends at exactly 0.
        const int32_t value = n > 20 ? 20 : n > 10 ? 10 : n > 5 ? 5 : n >= 3 ? 2 : 1;
        n -= value;
        s = (s * 109 + 1021) % 32767;
        int32_t d = coin_speed_code(rng_below(10));
        if (rng_below(2) == 0)
            d = -d;
        task_push_int(ITEM_COINS);
        task_push_int(value);
        task_push_int(d);
        // The remainder 0, 1 or 2 gives a rise of 3, 5 or 7 pixels per frame, which makes coins of
        // one drop fly to different heights.
        task_push_int(3 + 2 * (s % 3));
        Task* coin = spawn_pickup(object, cx, y);
        // The view is copied only to a task that exists and still carries the pickup's creator.
        if (coin && coin->create_fn == drop_pickup_create)
            coin->view = object->view;
    }
}

void spawn_orb(Task* object, int32_t param, float x, float y, float width)
{
    if (param <= 0)
        return;
    int32_t value = param;
    // Small orbs vary by one: a param of 10 gives 9, 10 or 11, three rolls in nine each. From 30
    // on the value is exact.
    if (param < ORB_EXACT_FROM) {
        switch (rng_below(9)) {
        case 0: case 5: case 8: value = param - 1; break;
        case 2: case 4: case 7: value = param; break;
        default: value = param + 1; break;
        }
    }
    task_push_int(DROP_ID_ORB);
    // Two ints are enough for an orb, since drop_pickup_create returns from its orb branch before
    // it reads the speed code or the rise.
    task_push_int(value);
    spawn_pickup(object, x + width / 2.0f, y);
}

// What entering another water kind (or leaving the water) does to a pickup, by
// the kind it comes from and the kind it goes to.
struct WaterChange {
    uint8_t splash;
    // The velocity values are factors applied once at the crossing. A coin entering the second
    // water from air with vx 0.6 and vy 5 goes on with 0.18 and 0.5.
    float coin_pitch, coin_vx, coin_vy;
    // Items have no sideways factor because their update does not move them by DROP_FLOAT_VX.
    float item_pitch, item_vy;
};

// Null means the water kind did not change and nothing is to be done.
const WaterChange* water_change(int32_t from, int32_t to)
{
    static const WaterChange into_first_from_air = {0, 0.0f, 0.6f, 0.4f, 0.0f, 0.6f};
    static const WaterChange into_first_from_second = {0, -75.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    static const WaterChange into_second_from_air = {1, -75.0f, 0.3f, 0.1f, -75.0f, 0.3f};
    static const WaterChange into_second_from_first = {1, -75.0f, 0.6f, 0.4f, -75.0f, 0.6f};
    static const WaterChange out_of_first = {0, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    static const WaterChange out_of_second = {1, -75.0f, 1.0f, 1.0f, -75.0f, 1.0f};
    if (from == to)
        return nullptr;
    if (to == WATER_FIRST)
        return from == WATER_AIR ? &into_first_from_air : &into_first_from_second;
    if (to == WATER_SECOND)
        return from == WATER_AIR ? &into_second_from_air : &into_second_from_first;
    return from == WATER_FIRST ? &out_of_first : &out_of_second;
}

void water_transitions(Task* t, bool coin)
{
    const uint8_t cell = corner_cell(t);
    t->work[DROP_WORK_CELL] = cell;
    // A corner inside solid terrain says nothing about water, so the old kind is kept; otherwise
    // touching the ground under water would count as leaving it and splash.
    if (cell >= SOLID_FROM)
        return;
    const int32_t from = t->work[DROP_WORK_WATER];
    const int32_t to = water_of(cell);
    const WaterChange* c = water_change(from, to);
    if (!c)
        return;
    float& vx = t->floats[DROP_FLOAT_VX];
    float& vy = t->floats[DROP_FLOAT_VY];
    // The burst comes before the factors are applied, so it takes the speed the pickup had when it
    // met the surface.
    fx_spawn_debris_burst(width_of(t), t->depth, t->view, c->splash, t->x - t->draw_x,
                          t->y - t->draw_y, -vy, vx);
    if (coin) {
        play(SE_SPLASH, c->coin_pitch);
        vx *= c->coin_vx;
        vy *= c->coin_vy;
    } else {
        play(SE_SPLASH, c->item_pitch);
        vy *= c->item_vy;
    }
    // Storing the new kind makes the splash happen once per crossing and selects the gravity row
    // for the next frame.
    t->work[DROP_WORK_WATER] = to;
}

// Downward acceleration per frame and the greatest falling speed.
struct Fall {
    float gravity, cap;
};

void fall(Task* t, const Fall (&by_water)[3])
{
    float& vy = t->floats[DROP_FLOAT_VY];
    const Fall& f = by_water[t->work[DROP_WORK_WATER]];
    vy += f.gravity;
    // The cap limits downward speed only; a rising pickup has a negative vy and passes unchanged.
    if (vy > f.cap)
        vy = f.cap;
}

// The sign of step tells on which side the limit lies. From -4.9, a step of -0.25 with limit -5
// gives -5.15, which is set to -5.
void nudge(float& v, float step, float limit)
{
    v += step;
    if (step < 0.0f ? v < limit : v > limit)
        v = limit;
}

// Cells 6 to 9 push up, right, down and left, and 17 to 20 do the same more weakly in the second
// water. The cell is the one stored at creation or by the last water_transitions, so it is from
// before this frame's move.
void currents(Task* t)
{
    float& vx = t->floats[DROP_FLOAT_VX];
    float& vy = t->floats[DROP_FLOAT_VY];
    const int32_t cell = t->work[DROP_WORK_CELL];
    if (t->work[DROP_WORK_WATER] == WATER_FIRST) {
        switch (cell) {
        case 6: nudge(vy, -0.25f, -5.0f); break;
        case 7: nudge(vx, 0.25f, 5.0f); break;
        case 8: nudge(vy, 0.25f, 5.0f); break;
        case 9: nudge(vx, -0.25f, -5.0f); break;
        default: break;
        }
    } else if (t->work[DROP_WORK_WATER] == WATER_SECOND) {
        switch (cell) {
        case 17: nudge(vy, -0.18f, -3.0f); break;
        case 18: nudge(vx, 0.18f, 3.0f); break;
        case 19: nudge(vy, 0.09f, 3.0f); break;
        case 20: nudge(vx, -0.18f, -3.0f); break;
        default: break;
        }
    }
}

// Rising: out of the ground below, held at the screen top, pushed out of a ceiling.
void rise(Task* t, float f)
{
    // A negative f is how deep the box has sunk into the floor, so adding it lifts the pickup out.
    if (f < 0.0f)
        t->y += f;
    if (t->y - t->draw_y < 0.0f) {
        t->y = t->draw_y;
    } else {
        // A positive distance is the overlap with a ceiling and pushes the pickup down. The speed
        // is left alone; gravity turns it round.
        const float c = coll_ceiling_distance(t, float(width_of(t) / 2), 0.0f, 1);
        if (c > 0.0f)
            t->y += c;
    }
}

// Measured below the middle of the box: positive is the gap to the floor, zero or less means
// standing on it or sunk into it.
float floor_distance(Task* t)
{
    return coll_floor_distance(nullptr, t, float(width_of(t) / 2), 0.0f, 1, height_of(t));
}

// The callers turn ends into false, and held into true without moving the pickup.
enum class FrameStart { ends, held, moves };

// The common start of a falling pickup's frame: its lifetime runs out, or, born
// inside a wall, it waits until the wall opens.
FrameStart begin_frame(Task* t)
{
    take_scroll(t);
    // The lifetime is counted before the wall test, so a pickup stuck in a wall expires too.
    if (--t->work[DROP_WORK_LIFETIME] < 0)
        return FrameStart::ends;
    if (t->work[DROP_WORK_STUCK]) {
        if (point_blocked(t))
            return FrameStart::held;
        t->work[DROP_WORK_STUCK] = 0;
    }
    return FrameStart::moves;
}

void bounce_sound(int32_t water)
{
    if (water == WATER_AIR)
        se_play(SE_COIN_BOUNCE, SE_PRIORITY);
    else
        play(SE_COIN_BOUNCE, water == WATER_FIRST ? -25.0f : -37.5f);
}

void spin(Task* t)
{
    const int32_t life = t->work[DROP_WORK_LIFETIME];
    // The spin slows as the lifetime runs down: a new frame every 2 ticks above 240 left, every 6
    // in the last 60.
    const int32_t every = life > 240 ? 2 : life > 180 ? 3 : life > 120 ? 4 : life > 60 ? 5 : 6;
    int32_t& frame = t->work[DROP_WORK_SPIN];
    if (life % every == 0)
        frame = (frame + 1) % 5;
    static const float small[5] = {0, 10, 20, 20, 10};
    static const float middle[5] = {0, 16, 32, 32, 16};
    static const float large[5] = {0, 20, 40, 40, 20};
    float u = t->floats[DROP_FLOAT_U];
    float v = t->floats[DROP_FLOAT_V];
    const int32_t value = t->ints[DROP_INT_AMOUNT];
    // Frames of the 1 and 2 coins lie below each other in the texture, those of the larger coins
    // side by side.
    if (value == 1 || value == 2)
        v += small[frame];
    else if (value == 5)
        u += middle[frame];
    else
        u += large[frame];
    sprite_set_uv_rect(&t->sprite, u, v, float(width_of(t)), float(height_of(t)));
    // Five frames come from three cells: frames 3 and 4 reuse the cells of frames 2 and 1,
    // mirrored.
    t->orient = frame >= 3 ? SPRITE_MIRROR : 0;
}

}  // namespace

// A nonzero amount makes a life or item drop certain, while an amount of 0 leaves it to the dice.
// For orbs, param is the experience value and amount only decides whether a roll is needed.
void drop_spawn(Task* object, int32_t kind, int32_t amount, int32_t param, float x, float y, float width)
{
    if (kind < DROP_COINS || kind > DROP_ORB)
        return;
    // Amounts are cut to a signed byte: 200 becomes -56 and is then handled like any amount below
    // 1.
    amount = int8_t(amount);
    bool rerolled = false;
    // Ammunition drops only while the inventory holds the item with id kind + 5. Otherwise the
    // kind is rolled again, and the zeroed amount keeps the ammunition count from becoming a
    // number of coins.
    if (kind >= DROP_AMMO_FIRST && kind <= DROP_AMMO_LAST && inv_count(kind + 5) <= 0) {
        amount = 0;
        rerolled = true;
    } else if (kind == DROP_RANDOM) {
        rerolled = true;
    } else if (kind == DROP_ORB && amount != 0) {
        // An orb asked for with an amount appears on five rolls in ten when improved, else on two.
        const int r = rng_below(10);
        const bool keep = improved() ? (r == 0 || r == 1 || r == 3 || r == 5 || r == 8) : (r == 3 || r == 8);
        if (!keep)
            return;
    }
    if (rerolled)
        kind = reroll(param);
    else if (kind != DROP_ORB && amount == 0)
        kind = roll_kept(kind, param);

    switch (kind) {
    case DROP_COINS:
        spawn_coins(object, amount, x, y, width);
        return;
    case DROP_ORB:
        spawn_orb(object, param, x, y, width);
        return;
    case DROP_NOTHING:
        return;
    default:
        break;
    }
    // Life counts as 1 whatever was asked for; the tripling below still applies to it.
    if (kind == DROP_LIFE)
        amount = 1;
    else if (amount < 1)
        amount = 1;
    // Tripled amounts saturate: a signed byte would wrap to a negative gain.
    if (improved())
        amount = amount * 3 > AMOUNT_MAX ? AMOUNT_MAX : amount * 3;
    task_push_int(kind == DROP_LIFE ? ITEM_LIFE : kind + 104);
    task_push_int(amount);
    // Only coins use the speed code, but its place must be filled so that the rise arrives as the
    // fourth int.
    task_push_int(0);
    task_push_int(ITEM_RISE);
    spawn_pickup(object, x + width / 2.0f, y);
}

// With param 0 no path yields an orb; rolls that would give one end in coins, the kind asked for
// or nothing.
void drop_spawn_simple(Task* object, int32_t kind, int32_t amount, float x, float y, float width)
{
    drop_spawn(object, kind, amount, 0, x, y, width);
}

void drop_pickup_create(Task* t)
{
    // The clamping and terrain tests further down need the scroll.
    take_scroll(t);
    sprite_init_on_system_texture2(&t->sprite);
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = drop_pickup_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->post_update_fn = drop_pickup_post_update;
    t->after_hit_fn = drop_pickup_collect;
    t->life = 1;
    t->pause_mask = PICKUP_PAUSE_MASK;
    t->depth = object_depth_base + 1;
    t->work[DROP_WORK_LIFETIME] = DROP_LIFETIME;
    // Read by the draw, the coin's spin, the orb's pulse and the water splash.
    t->orient = 0;
    t->work[DROP_WORK_SPIN] = 0;
    t->work[DROP_WORK_PULSE_DOWN] = 0;
    t->floats[DROP_FLOAT_VX] = 0.0f;

    const int32_t id = t->ints[DROP_INT_ID];
    if (id == DROP_ID_ORB) {
        t->update_fn = drop_orb_update;
        t->after_hit_fn = drop_orb_collect;
        t->depth = foreground_depth;
        // Half the rolls start the bobbing at 180 degrees, so orbs do not all swing the same way.
        const int r = rng_below(10);
        t->floats[DROP_FLOAT_ANGLE] = (r == 1 || r == 2 || r == 5 || r == 6 || r == 8) ? 180.0f : 0.0f;
        const bool large = t->ints[DROP_INT_AMOUNT] >= ORB_LARGE_FROM;
        if (large)
            set_cell(t, 614, 52, 32);
        else
            set_cell(t, 430, 50, 12);
        // Half the cell size, which centres the orb on the spawn point.
        const float shift = large ? 16.0f : 6.0f;
        t->floats[DROP_FLOAT_AMPLITUDE] = large ? 10.0f : 5.0f;
        t->x -= shift;
        t->y -= shift;
        // Taken after the shift, because drop_orb_update computes y from this base each frame.
        t->floats[DROP_FLOAT_BASE_Y] = t->y;
        // Orbs ignore terrain and water, so the clamping, water and stuck setup below is skipped.
        return;
    }

    if (id == ITEM_COINS) {
        t->floats[DROP_FLOAT_VX] = float(t->ints[DROP_INT_SPEED_CODE]) / 10.0f;
        if (!is_coin_value(t->ints[DROP_INT_AMOUNT]))
            t->ints[DROP_INT_AMOUNT] = 1;
        const Cell c = coin_cell(t->ints[DROP_INT_AMOUNT]);
        set_cell(t, c.u, c.v, c.size);
        t->update_fn = drop_coin_update;
    } else {
        const Cell c = item_cell(id);
        set_cell(t, c.u, c.v, c.size);
        t->update_fn = drop_item_update;
    }
    // Negative is upwards: the pickup pops up first and gravity brings it down.
    t->floats[DROP_FLOAT_VY] = -float(t->ints[DROP_INT_RISE]);
    // The spawn point is the middle of the box's bottom edge. set_cell must have stored the size
    // by now.
    t->x -= float(width_of(t)) / 2.0f;
    t->y -= float(height_of(t));
    const float sx = t->x - t->draw_x;
    const float sy = t->y - t->draw_y;
    if (sx < 0.0f)
        t->x = t->draw_x;
    else if (sx > CLAMP_RIGHT)
        t->x = t->draw_x + CLAMP_RIGHT;
    if (sy < 0.0f)
        t->y = t->draw_y;
    else if (sy > CLAMP_BOTTOM)
        t->y = t->draw_y + CLAMP_BOTTOM;
    const uint8_t cell = corner_cell(t);
    t->work[DROP_WORK_CELL] = cell;
    // Starting with the water kind at the spawn point keeps a pickup born under water from
    // splashing in its first frame.
    t->work[DROP_WORK_WATER] = water_of(cell);
    // Tested after clamping, at the place where the pickup will really start.
    t->work[DROP_WORK_STUCK] = point_blocked(t) ? 1 : 0;
}

bool drop_coin_update(Task* t)
{
    static const Fall gravity[3] = {{0.61f, 8.0f}, {0.3f, 5.0f}, {0.15f, 3.0f}};
    if (const FrameStart start = begin_frame(t); start != FrameStart::moves)
        return start == FrameStart::held;
    float& vx = t->floats[DROP_FLOAT_VX];
    float& vy = t->floats[DROP_FLOAT_VY];
    const int32_t w = width_of(t), h = height_of(t);

    t->y += vy;
    // The floor is measured after the move, and gravity is added only while there is a gap, so the
    // new speed takes effect in the next frame.
    const float f = floor_distance(t);
    if (f > 0.0f)
        fall(t, gravity);
    currents(t);

    if (vy < 0.0f) {
        rise(t, f);
    } else {
        // The coin ends once its bottom edge is below the screen; for a 20-pixel coin that is a y
        // above 460.
        if (t->y - t->draw_y > SCREEN_HEIGHT - float(h))
            return false;
        if (f <= 0.0f) {
            // A landing at speed 5 bounces back at 3.5 with a sound, one at 2 bounces at 1.4
            // silently, and one at 0.61 or less comes to rest.
            vy = vy > 0.61f ? -0.7f * vy : 0.0f;
            if (vy < -1.5f)
                bounce_sound(t->work[DROP_WORK_WATER]);
            // Each frame on the floor takes a quarter of the sideways speed; tiny remainders
            // become 0 so that the coin stops.
            vx *= 0.75f;
            if (vx < 0.01f && vx > -0.01f)
                vx = 0.0f;
            t->y += f;
        }
    }

    t->x += vx;
    coll_push_out_solidboxes(t, 0.0f, 0.0f, float(w), float(h));
    // Only the side the coin moves towards is tested. An overlap with a right wall is negative and
    // with a left wall positive, so adding d moves the coin out in both cases before it turns
    // back.
    if (vx > 0.0f) {
        const float d = coll_wall_distance(nullptr, t, 0.0f, 0.0f, 1, w, h);
        if (d < 0.0f) {
            t->x += d;
            vx = -vx;
        } else if (t->x - t->draw_x > SCREEN_WIDTH - float(w)) {
            t->x = t->draw_x + SCREEN_WIDTH - float(w);
            vx = -vx;
        }
    } else if (vx < 0.0f) {
        const float d = coll_wall_distance(nullptr, t, 0.0f, 0.0f, 0, w, h);
        if (d > 0.0f) {
            t->x += d;
            vx = -vx;
        } else if (t->x - t->draw_x < 0.0f) {
            t->x = t->draw_x;
            vx = -vx;
        }
    }

    spin(t);
    // Comes after the move so that the cell and water kind are ready for the next frame's gravity
    // and currents.
    water_transitions(t, true);
    t->life = 1;
    return true;
}

bool drop_item_update(Task* t)
{
    static const Fall gravity[3] = {{0.75f, 8.0f}, {0.375f, 5.0f}, {0.27f, 3.0f}};
    if (const FrameStart start = begin_frame(t); start != FrameStart::moves)
        return start == FrameStart::held;
    // Unlike a coin, an item ends as soon as the scroll leaves its top edge above the screen.
    const float sy = t->y - t->draw_y;
    if (sy < 0.0f || sy > SCREEN_HEIGHT)
        return false;
    float& vy = t->floats[DROP_FLOAT_VY];
    const int32_t w = width_of(t), h = height_of(t);

    // The drift is added before the floor is measured, so an item carried into the ground is
    // lifted out in the same frame.
    t->y += arena_drift.y;
    t->y += vy;
    const float f = floor_distance(t);
    if (f > 0.0f)
        fall(t, gravity);

    if (vy < 0.0f) {
        rise(t, f);
    } else {
        if (t->y - t->draw_y > SCREEN_HEIGHT - float(h))
            return false;
        if (f <= 0.0f) {
            // Items bounce at half speed: 4 becomes 2 upwards, and 1 or less comes to rest.
            vy = vy > 1.0f ? -0.5f * vy : 0.0f;
            t->y += f;
            // Resting on a moving box: ride along with it.
            const float cx = t->x - t->draw_x + float(w) / 2.0f;
            const float bottom = t->y - t->draw_y + float(h);
            // The probe reaches 2 pixels above and below the bottom edge, so a box the item merely
            // touches is found as well.
            if (coll_solidbox_hit_rect_any(cx, bottom - 2.0f, 0.0f, 4.0f, t)) {
                const CollQueryResult* r = coll_result();
                t->x += r->slot[CQ_CARRY_X].f;
                t->y += r->slot[CQ_CARRY_Y].f;
            }
        }
    }

    coll_push_out_solidboxes(t, 0.0f, 0.0f, float(w), float(h));
    t->x += arena_drift.x;

    water_transitions(t, false);
    t->life = 1;
    return true;
}

bool drop_orb_update(Task* t)
{
    if (--t->work[DROP_WORK_LIFETIME] < 0)
        return false;
    // The brightness is kept in the sprite's own third colour byte. From 0 it climbs by 5 to 125,
    // turns and falls back to 0, 25 frames each way.
    int32_t level = t->sprite.corner_colours[0][2];
    int32_t& down = t->work[DROP_WORK_PULSE_DOWN];
    if (!down) {
        level += 5;
        if (level > 124)
            down = 1;
    } else {
        level -= 5;
        if (level <= 0) {
            level = 0;
            down = 0;
        }
    }
    for (auto& corner : t->sprite.corner_colours)
        corner[2] = uint8_t(level);
    float& angle = t->floats[DROP_FLOAT_ANGLE];
    // 3 degrees per frame make one swing last 120 frames.
    angle += 3.0f;
    if (angle >= 360.0f)
        angle -= 360.0f;
    // Computed from the base rather than added to y, so rounding errors do not build up. A large
    // orb moves 10 pixels either way, a small one 5.
    t->y = t->floats[DROP_FLOAT_BASE_Y] + t->floats[DROP_FLOAT_AMPLITUDE] * math_sin_deg(angle);
    return true;
}

void drop_pickup_draw(Task* t)
{
    const int32_t life = t->work[DROP_WORK_LIFETIME];
    // Near the end the pickup blinks, two frames shown and two skipped: with 11 and 10 left it is
    // drawn, with 9 and 8 it is not.
    if (life < DROP_BLINK_FRAMES && life % 4 != 2 && life % 4 != 3)
        return;
    obj_prepare_draw(t);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad(&t->sprite, t->draw_x, t->draw_y, float(t->depth), t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}

void drop_pickup_post_update(Task* t)
{
    // The scroll is read again here because the orb's update does not read it, and the touch box
    // is placed in screen coordinates.
    take_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x, t->y - t->draw_y, float(width_of(t)), float(height_of(t)), 0,
               HITBOX_TOUCH_SENSOR);
}

bool drop_pickup_collect(Task* t)
{
    // Without positive damage nothing has touched the pickup, and true keeps it alive.
    if (t->damage <= 0)
        return true;
    const int32_t id = t->ints[DROP_INT_ID];
    if (id == ITEM_COINS) {
        // The more a coin is worth, the lower its sound.
        switch (t->ints[DROP_INT_AMOUNT]) {
        case 5: play(SE_COIN, -12.5f); break;
        case 10: play(SE_COIN, -25.0f); break;
        case 20: play(SE_COIN, -50.0f); break;
        default: play(SE_COIN, 0.0f); break;
        }
    } else {
        se_play(SE_ITEM, SE_PRIORITY);
    }
    inv_add(id, t->ints[DROP_INT_AMOUNT], 1);
    slot_release(t, t->life);
    return false;
}

// The value is credited twice: to the player's experience and to the inventory's experience entry.
bool drop_orb_collect(Task* t)
{
    if (t->damage <= 0)
        return true;
    se_play(SE_ORB, SE_PRIORITY);
    player_add_exp(t->ints[DROP_INT_AMOUNT]);
    inv_add(ITEM_EXPERIENCE, t->ints[DROP_INT_AMOUNT], 1);
    slot_release(t, t->life);
    return false;
}
