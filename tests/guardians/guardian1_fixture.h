// Guardian 1 made on a bench: its six sets from the demo writer, the field
// texture its picture, the player stand-in on the floor to the right.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "effects/sparks.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/demo/guardian1.h"
#include "support/demo/rosters.h"
#include "support/object_bench.h"
#include "world/hitbox.h"
#include "world/solid.h"

struct Guardian1Test : ::testing::Test {
    static constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;
    ObjectBench bench;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.device = false}));
        object_depth_base = DEPTH_BASE;
        foreground_depth = FRONT_DEPTH;
        bench.effect_sheets();
        for (uint16_t id = GUARDIAN1_SET_BODY; id <= GUARDIAN1_SET_WEAPON; id++)
            bench.anim_set(id, demo_guardian1_set(id));
        bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian1_picture());
        ASSERT_NE(bench.player(560, 392), nullptr);
        bench.player_stand_in()->life = 32;
    }
    void TearDown() override { bench.stop(); }

    // The gate's values of the demo hall unless given.
    Task* make(std::vector<int32_t> params = {2, 40, 4, 0, 4, 30, 2, 20, 80, 0, 4, 2781, 1, 2, 2})
    {
        params.resize(31, 0);
        return bench.create(15, guardian1_create, {.ints = params});
    }
    // Made and stepped into the stance of the fight.
    Task* fighting(std::vector<int32_t> params = {2, 40, 4, 0, 4, 30, 2, 20, 80, 0, 4, 2781, 1, 2, 2})
    {
        Task* b = make(std::move(params));
        for (int f = 0; f < 600 && !(b->state == GUARDIAN1_STANCE && model(b)->sequence == b->anim_seq); f++)
            bench.step();
        EXPECT_EQ(b->state, GUARDIAN1_STANCE);
        return b;
    }
    void kill(Task* b)
    {
        task_kill_with_destroy(b);
        bench.step(2);
    }
    static Task* limb(Task* b, int slot) { return guardian1_limb(b, slot); }
    static AnimInstance* model(Task* b) { return static_cast<AnimInstance*>(b->ptrs[GUARDIAN1_PTR_MODEL]); }
    bool heard(int id, float pitch) const
    {
        return std::any_of(bench.sounds.begin(), bench.sounds.end(), [&](const BenchSound& s) {
            return s.kind == BenchSound::effect && s.id == id && std::fabs(s.pitch - pitch) < 0.01f;
        });
    }
    bool run_to(Task* b, int32_t state, int limit)
    {
        for (int f = 0; f < limit && b->active && b->state != state; f++)
            bench.step();
        return b->active && b->state == state;
    }
    // A start state whose draws of rng_below(10) give r in order, set; its value.
    uint32_t seed_drawing(const std::vector<int>& r)
    {
        for (uint32_t s = 1; s < 0x8000; s++) {
            rng_state = s;
            bool all = true;
            for (int v : r)
                all = all && rng_below(10) == v;
            if (all) {
                rng_state = s;
                return s;
            }
        }
        ADD_FAILURE() << "no seed gives the draws";
        return 0;
    }
    // The body in its stance at screen x `sx`, the player's centre d right of the
    // body's: the next frame decides.
    void decide_now(Task* b, float sx, float d)
    {
        b->x = sx;
        bench.player_move(sx + 150.0f + d - 20.0f, 392.0f);
        b->work[GUARDIAN1_WORK_FRAMES] = b->work[GUARDIAN1_WORK_IDLE];
        bench.sounds.clear();
        bench.step();
    }
    // The damage the proxy took this frame, then the after-hit.
    void hit(Task* b, int32_t damage)
    {
        Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN1_PTR_PROXY]);
        proxy->damage = damage;
        b->attack_hit = 0;
        guardian1_hit(b);
        proxy->damage = 0;
    }
    // Only the task's own boxes: the categories and the solid list emptied, then
    // its post-update.
    static void boxes_of(Task* t)
    {
        for (int32_t& c : hitbox_counts)
            c = 0;
        solidbox_counts[solidbox_index] = 0;
        if (t->post_update_fn)
            t->post_update_fn(t);
    }
    static std::vector<HitBox> boxes(int32_t category)
    {
        return {hitbox_arrays[category], hitbox_arrays[category] + hitbox_counts[category]};
    }
    static std::vector<SolidBox> solids()
    {
        return {solidbox_lists[solidbox_index], solidbox_lists[solidbox_index] + solidbox_counts[solidbox_index]};
    }
};
