// Every effect of a parent or of the player behaves the same in a task record
// that still holds an old task's numbers as in a fresh one: its creator sets
// every slot its callbacks read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/bubble.h"
#include "effects/fx.h"
#include "effects/glow.h"
#include "effects/hurt.h"
#include "effects/item_burst.h"
#include "effects/puff.h"
#include "effects/warp.h"
#include "effects_env.h"
#include "support/frame_stepper.h"
#include "world/flags.h"

namespace {

struct StaleRecordTest : EffectsTest {
    Task* parent = nullptr;
    void SetUp() override
    {
        EffectsTest::SetUp();
        bench.anim_grid(0, 112, 16, 16, 16);
        bench.anim_grid(3, 32, 16, 16, 8);
        bench.player(300, 300);
        parent = bench.create(17, [](Task* t) { t->update_fn = [](Task*) { return true; }; });
    }
    // What can be seen of the object after each of its first updates: where it
    // is, its state, its place in the draw order and what it draws.
    std::vector<float> watch(Task* t, TaskFn creator, int updates)
    {
        std::vector<float> seen;
        const TaskRef held(t);
        for (int n = 0; n < updates && held.alive(); n++) {
            bench.step();
            if (!held.alive())
                break;
            for (float v : {t->x, t->y, float(t->state)})
                seen.push_back(v);
            // The draw order of what draws.
            if (t->draw_fn)
                for (int32_t v : {t->depth, t->layer})
                    seen.push_back(float(v));
            for (const BenchDraw& d : bench.draws())
                for (const GpuVertex& v : d.vertices)
                    for (float f : {v.x, v.y, v.u, v.v, float(v.colour)})
                        seen.push_back(f);
        }
        seen.push_back(float(held.alive()));
        // It and what it made, so that the next run draws alone.
        for (TaskFn made_with : {creator, TaskFn(fx_hurt_shard_create)})
            for (Task* made : ObjectBench::made_by(made_with))
                task_kill_with_destroy(made);
        return seen;
    }
};

TEST_F(StaleRecordTest, EachEffectBehavesAsInAFreshRecord)
{
    struct Case {
        const char* name;
        TaskFn creator;
        std::vector<int32_t> ints;
        std::vector<float> floats;
        bool with_parent;
    };
    const Case cases[] = {
        {"blast", fx_blast_create, {3, 80, 1, 20}, {}, false},
        {"light", fx_child_overlay_create, {0, 4, 6, 2, 1, 0}, {3, 4, 1, 1.5f, 255, 100}, true},
        {"hurt effect", fx_player_hurt_create, {0}, {}, true},
        {"shard", fx_hurt_shard_create, {30}, {}, false},
        {"bubble", fx_bubble_create, {30, 2}, {}, false},
        {"warp kind 0", fx_warp_effect_create, {0}, {}, false},
        {"warp kind 2", fx_warp_effect_create, {2}, {}, false},
        {"item burst", fx_item_burst_create, {0, 1}, {}, false},
        {"particles only", fx_item_burst_create, {2, 0}, {}, false},
        {"flying glow", fx_flying_glow_create, {0}, {}, false},
        {"aura", fx_parent_aura_create, {}, {}, true},
        {"swinging panel", fx_quad_effect_create, {20, 100, 60, -20, 12, 2, 1}, {}, false},
        {"puff burst", fx_burst3_create, {12}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BenchArgs args{.ints = c.ints, .floats = c.floats,
                             .ptrs = c.with_parent ? std::vector<void*>{parent} : std::vector<void*>{}, .x = 320,
                             .y = 240};
        std::vector<float> seen[2];
        for (int stale = 0; stale < 2; stale++) {
            bench.seed(5);
            if (stale)
                task_stale_next_record(1000, 80.0f, 0x2000, 4);
            seen[stale] = watch(bench.spawn(15, c.creator, args), c.creator, 10);
            task_pause_bits = 0;
            flag_words[1] = flag_words[2] = 0;
        }
        EXPECT_EQ(seen[1], seen[0]);

        EXPECT_GT(seen[0].size(), 1u);
    }
}

}  // namespace
