// Guardian 6 on the object bench: its sets from the demo writer, a player
// standing on the floor, the guardian entered through its room from a gate.
#pragma once

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/caster.h"
#include "input/bindings.h"
#include "input/pad.h"
#include "input/rumble.h"
#include "guardians/bossroom.h"
#include "guardians/guardian6/guardian6.h"
#include "render/anim.h"
#include "render/view.h"
#include "support/demo/guardian6.h"
#include "support/demo/rosters.h"
#include "support/guardian_bench.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

namespace guardian6_test {

constexpr int32_t DEPTH_BASE = 20, FRONT_DEPTH = 57;

constexpr float PI = 3.14159265358979f;

// The live tasks of a creator whose int 0 (the kind) is `kind`.
inline std::vector<Task*> made_of_kind(TaskFn creator, int32_t kind)
{
    std::vector<Task*> out;
    for (Task* t : ObjectBench::made_by(creator))
        if (t->ints[0] == kind)
            out.push_back(t);
    return out;
}

inline std::vector<Task*> segments()
{
    return made_of_kind(guardian6_bolt_create, GUARDIAN6_BOLT_SEGMENT);
}

inline uint8_t alpha(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

struct Rect {
    float x, y, w, h;
};

// The demo gate's values: level 1, life 60, contact 4, bolts 0/4, pillars 1/4,
// sparks 0/2, orbs 0/4, volleys 20, summons 300 apart, the first form ends at 30,
// flag 2961 := 1, casters' life 4.
inline std::vector<int32_t> demo_params()
{
    return {1, 60, 4, 0, 4, 1, 4, 0, 2, 0, 4, 20, 300, 30, 2961, 1, 4, 0, 0, 0, 0, 0, 0};
}

struct Guardian6Test : ::testing::Test {
    ObjectBench bench;
    Task* gate = nullptr;
    int32_t next_attack = 100;
    bool device = false;  // a drawing device, with "b06.png" as the field texture

    void SetUp() override
    {
        ASSERT_TRUE(bench.start({.device = device}));
        if (device)
            bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian6_picture());
        object_depth_base = DEPTH_BASE;
        foreground_depth = FRONT_DEPTH;
        bench.effect_sheets();
        for (uint16_t id = GUARDIAN6_SET_FIRST; id <= GUARDIAN6_SET_WING; id++)
            bench.anim_set(id, demo_guardian6_set(id));
        ASSERT_NE(bench.player(300, 400), nullptr);
        bench.player_stand_in()->life = 32;
        // A pad that vibrates, so that rumbles run their length.
        input_device_kind.store(INPUT_KIND_XINPUT);
        input_options |= INPUT_OPTION_VIBRATION;
    }
    void TearDown() override { bench.stop(); }

    // The guardian room of slot 6 entered from a gate with these parameters
    // (p0.. as the guardian gets them); steps until the controller has made the
    // guardian.
    Task* enter(std::vector<int32_t> params = demo_params())
    {
        return guardian_bench_enter(bench, 6, params, {-1, -1, -1, -1, -1, -1, -1, -1}, &gate);
    }
    // Entered and past the intro: the first form stands opaque in its greeting
    // with its hit callbacks, no figures made.
    Task* first_form(std::vector<int32_t> params = demo_params())
    {
        Task* g = enter(params);
        if (!g)
            return nullptr;
        // No figures: they would count into the attack counter.
        for (Task* m : ObjectBench::made_by(mage_create))
            task_kill_with_destroy(m);
        g->state = GUARDIAN6_GREETING;
        g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_FIRST;
        for (auto& c : g->sprite.corner_colours)
            c[0] = c[1] = c[2] = 0, c[3] = 255;
        g->after_hit_fn = guardian6_hit;
        g->post_update_fn = guardian6_register_hitboxes;
        return g;
    }
    static AnimInstance* a1(Task* g) { return static_cast<AnimInstance*>(g->ptrs[GUARDIAN6_PTR_FIRST]); }
    static Task* circle(Task* g) { return static_cast<Task*>(g->ptrs[GUARDIAN6_PTR_CIRCLE]); }
    // The first form's weak point (scroll 0).
    static Rect weak_point(Task* g)
    {
        const AnimPartState* p = a1(g)->parts_by_id[GUARDIAN6_PART_WEAK];
        return {g->x + p->x - 20.0f, g->y + p->y - 30.0f, 39.0f, 59.0f};
    }
    // One blow of the player's weapon over the middle of the rectangle, struck in
    // the next frame.
    void strike(const Rect& r, int32_t damage)
    {
        guardian_bench_strike(bench, r.x, r.y, r.w, r.h, damage, next_attack++);
    }
    // Steps until the task reaches the state; false after the limit or its end.
    bool run_to(Task* t, int32_t state, int limit = 3000)
    {
        const TaskRef held(t);
        for (int f = 0; f < limit && held.alive(); f++) {
            if (t->state == state)
                return true;
            bench.step();
        }
        return held.alive() && t->state == state;
    }
    static int heard(const std::vector<BenchSound>& sounds, int id)
    {
        return int(std::count_if(sounds.begin(), sounds.end(),
                                 [&](const BenchSound& s) { return s.kind == BenchSound::effect && s.id == id; }));
    }
    static bool heard_at(const std::vector<BenchSound>& sounds, int id, float pitch)
    {
        return std::any_of(sounds.begin(), sounds.end(), [&](const BenchSound& s) {
            return s.kind == BenchSound::effect && s.id == id && s.pitch == pitch;
        });
    }
    // The boxes of a category that the owner registered this frame.
    static std::vector<HitBox> boxes(int32_t category, const Task* owner)
    {
        std::vector<HitBox> out;
        for (int32_t i = 0; i < hitbox_counts[category]; i++)
            if (hitbox_arrays[category][i].owner == owner)
                out.push_back(hitbox_arrays[category][i]);
        return out;
    }
    // A rumble of that length runs (the fixture's pad vibrates).
    static bool rumbled(int32_t frames)
    {
        for (Task* r : ObjectBench::made_by(rumble_create))
            if (r->ints[1] == frames)
                return true;
        return false;
    }
    // The boxes the task's post-update registers now, alone.
    static void registered(Task* t)
    {
        clear_boxes();
        if (t->post_update_fn)
            t->post_update_fn(t);
    }
    static void clear_boxes()
    {
        for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
            hitbox_counts[c] = 0;
    }
};

inline AnimInstance* body_of(Task* g)
{
    return static_cast<AnimInstance*>(g->ptrs[GUARDIAN6_PTR_BODY]);
}

// The second form, faded out and about to choose its place.
inline Task* second_form(Guardian6Test& t, std::vector<int32_t> params = demo_params())
{
    Task* g = t.first_form(std::move(params));
    if (!g)
        return nullptr;
    g->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_SECOND;
    g->state = GUARDIAN6_SECOND_FADE_OUT;
    g->life = 20;
    for (auto& c : g->sprite.corner_colours)
        c[3] = 0;
    Task* c = Guardian6Test::circle(g);
    c->state = GUARDIAN6_CIRCLE_FOLLOWING;
    return g;
}

}  // namespace guardian6_test
