// The object bench for the sub-weapons: the effect sheets, set 87 ("subweapon")
// as 16 cells of 18 x 18 in rows of 8, the room's depth base at a value of its
// own, and boxes that stand still and count the blows they take.
#pragma once

#include <gtest/gtest.h>

#include "core/task.h"
#include "effects/subweapon.h"
#include "effects_env.h"
#include "input/bindings.h"
#include "platform/keys.h"
#include "player/player.h"
#include "player/player_item.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"

constexpr int SW_CELL = 18;
constexpr int32_t TEST_DEPTH_BASE = 50;

// A box of the category that stays where it was put (room pixels) and counts the
// blows it takes: work[0] the damage summed, work[1] the frames it was struck in.
inline void target_post_update(Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    hitbox_register(t->ints[0], 0, t->floats[0] - sx, t->floats[1] - sy, t->floats[2], t->floats[3], t, 0, 0, 0);
}

inline bool target_after_hit(Task* t)
{
    if (t->damage > 0) {
        t->work[0] += t->damage;
        t->work[1]++;
    }
    return true;
}

inline void target_create(Task* t)
{
    t->update_fn = obj_callback_true;
    t->post_update_fn = target_post_update;
    t->after_hit_fn = target_after_hit;
    t->destroy_fn = obj_destroy_release_slot;
    t->work[0] = t->work[1] = 0;
}

// The player stand-in throws its selected sub-weapon: action 2 released for a
// frame, pressed in the next; then the launcher runs as the player's update
// would, its pose of an earlier throw over. Needs input_script_start().
inline void throw_subweapon(ObjectBench& bench, Task* player)
{
    uint8_t keys[256] = {};
    keys_inject_snapshot(keys);
    bench.step();
    keys[action_bindings.key_set[ACTION_SUB_WEAPON]] = 0x80;
    keys_inject_snapshot(keys);
    bench.step();
    player_state.item_pose = 0;
    player_fire_subweapon(player);
}

struct SubweaponTest : EffectsTest {
    void SetUp() override
    {
        EffectsTest::SetUp();
        bench.anim_grid(SUBWEAPON_ANIM_SET, 16, SW_CELL, SW_CELL, 8);
        object_depth_base = TEST_DEPTH_BASE;
    }
    Task* blade(float x, float y, int32_t arg = 1, TaskFn creator = subweapon_k8_create)
    {
        return bench.spawn(SUBWEAPON_LIST, creator, {.ints = {arg}, .x = x, .y = y});
    }
    Task* target(int32_t category, float x, float y, float w, float h)
    {
        return bench.spawn(20, target_create, {.ints = {category}, .floats = {x, y, w, h}});
    }
    static int struck(const Task* target) { return target->work[1]; }
};
