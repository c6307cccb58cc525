// The last form's floor-strike pattern: an unseen object that calls up volleys
// of floor strikes (light-column waves of kind 2) along the floor line, one
// volley every 121 frames, in one of five layouts.
#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    INT_DAMAGE = 1,
    INT_LAYOUT = 2,
    WORK_TIMER = 0,
    VOLLEY_TIME = 120,
    START_TIME = 90,
    STRIKE_KIND = 2,
    LAST_LIFE = 9,
};

constexpr float FLOOR_Y = 440.0f, PLAYER_HALF = 20.0f, MIRROR = 640.0f;

// The layout of each draw of ten.
constexpr int32_t RANDOM_LAYOUTS[10] = {3, 0, 1, 2, 3, 2, 4, 1, 4, 0};

// One strike of a volley: where it lies from its anchor, and its start delay.
struct Strike {
    enum Anchor : uint8_t { player, screen, mirrored } anchor;
    float dx;
    int32_t delay;
};

struct Volley {
    Strike strikes[4];
    int count;
};

constexpr Strike P(float dx)
{
    return {Strike::player, dx, 0};
}
constexpr Strike S(float dx, int32_t delay = 0)
{
    return {Strike::screen, dx, delay};
}

// Each layout's volleys, the strikes in the order they are spawned; a layout
// with fewer volleys ends its list with an empty one.
constexpr Volley LAYOUTS[5][4] = {
    {{{P(0)}, 1}, {{P(0)}, 1}, {{P(0)}, 1}, {{P(0)}, 1}},
    {{{P(-220), P(220)}, 2}, {{P(-100), P(100)}, 2}, {{P(-120), P(120)}, 2}, {{P(-60), P(60)}, 2}},
    {{{S(200, 30), S(440)}, 2},
     {{S(80), S(560, 30)}, 2},
     {{S(160), S(480, 30)}, 2},
     {{S(240, 30), S(400)}, 2}},
    {{{S(220), S(420)}, 2}, {{S(160), S(480)}, 2}, {{S(120), S(520), S(220, 40), S(420, 40)}, 4}, {{}, 0}},
    {{{{Strike::mirrored, 0, 30}}, 1},
     {{{Strike::mirrored, 0, 30}}, 1},
     {{{Strike::mirrored, 0, 30}}, 1},
     {{{Strike::mirrored, 0, 30}}, 1}},
};

int volleys_of(int32_t layout)
{
    int n = 0;
    while (n < 4 && LAYOUTS[layout][n].count > 0)
        n++;
    return n;
}

void volley(Task* t, int32_t layout, int n)
{
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const bool player = player_ref_valid && player_ref;
    const Volley& v = LAYOUTS[layout][n];
    for (int i = 0; i < v.count; i++) {
        const Strike& s = v.strikes[i];
        float x;
        switch (s.anchor) {
        case Strike::player:
            // Without a player there is nothing to strike at.
            if (!player)
                continue;
            x = player_ref->base_x + PLAYER_HALF + s.dx;
            break;
        case Strike::mirrored:
            if (!player)
                continue;
            x = sx + MIRROR - (player_ref->x + PLAYER_HALF);
            break;
        default:
            x = sx + s.dx;
            break;
        }
        if (s.delay)
            guardian8_floor_strike_delayed_at(t, s.delay, x, sy + FLOOR_Y);
        else
            guardian8_floor_strike_at(t, x, sy + FLOOR_Y);
    }
}

}  // namespace

void guardian8_strike_pattern_create(Task* t)
{
    guardian8_child_start(t);
    t->update_fn = guardian8_strike_pattern_update;
    t->work[WORK_TIMER] = START_TIME;
    int32_t& layout = t->ints[INT_LAYOUT];
    if (layout < 0)
        layout = RANDOM_LAYOUTS[rng_below(10)];
    else if (layout > 4)
        layout = 4;  // an index past the table
}

bool guardian8_strike_pattern_update(Task* t)
{
    const Task* form = guardian8_owner(t);
    if (!form || form->work[GUARDIAN8_LAST_WORK_LIVES] > LAST_LIFE)
        return false;
    int32_t& timer = t->work[WORK_TIMER];
    if (timer < VOLLEY_TIME) {
        timer++;
        return true;
    }
    timer = 0;
    const int32_t layout = t->ints[INT_LAYOUT];
    const int n = t->anim_seq;
    volley(t, layout, n);
    if (n + 1 >= volleys_of(layout))
        return false;
    t->anim_seq = uint16_t(n + 1);
    return true;
}

void guardian8_floor_strike_delayed_at(Task* t, int32_t delay, float x, float y)
{
    world_spawn_at(x, y);
    task_push_ptr(t->ptrs[GUARDIAN8_CHILD_PTR_OWNER]);
    task_push_int(delay);
    task_push_int(STRIKE_KIND);
    task_push_int(t->ints[INT_DAMAGE]);
    slot_spawn(t->list, guardian8_strip_wave_create);
}

void guardian8_floor_strike_at(Task* t, float x, float y)
{
    guardian8_floor_strike_delayed_at(t, 0, x, y);
}
