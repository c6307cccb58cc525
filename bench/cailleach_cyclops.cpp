// One frame with three cailleach pillars shattering (a new one standing up to
// shatter as soon as one has faded), a keselanpatharan wisp bursting into its
// shards (again once it has faded), hun-dun sitting with eight clones, and two
// cyclops eyes in flight (sent off again should one land). Measured: the CPU time
// of a frame and the heap allocations it makes (there must be none).
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/cailleach.h"
#include "creatures/cyclops.h"
#include "creatures/hun_dun.h"
#include "creatures/keselanpatharan.h"
#include "creatures/pattern.h"
#include "render/view.h"
#include "support/bench_frames.h"
#include "support/object_bench.h"
#include "world/slot.h"

namespace {

constexpr int PILLARS = 3, CLONES = 8, EYES = 2;
constexpr int32_t LASTING = 30000;

// A pillar of five segments at the end of its stand: it shatters on its next update.
void top_up_pillars()
{
    static int next = 0;
    for (int n = ObjectBench::count_made_by(cailleach_spell_create); n < PILLARS; n++) {
        task_push_int(0);
        task_push_int(1);
        task_push_float(0.0f);
        task_push_float(0.0f);
        creature_spawn_at(140.0f + 160.0f * float(next++ % PILLARS), 440.0f);
        Task* p = slot_spawn(16, cailleach_spell_create);
        if (!creature_made(p))
            return;
        p->state = CAILLEACH_SPELL_STANDING;
        p->work[CAILLEACH_SPELL_WORK_SEGMENTS] = CAILLEACH_SPELL_SEGMENTS;
        p->work[CAILLEACH_SPELL_WORK_TIMER] = 120;
        p->draw_fn = cailleach_pillar_draw;
    }
}

// A wisp already defeated: its next update bursts.
void top_up_wisp()
{
    if (ObjectBench::count_made_by(keselanpatharan_create) > 0)
        return;
    for (int32_t p : {1, 0, 0, 1, 2, 0})
        task_push_int(p);
    creature_spawn_at(300.0f, 160.0f);
    Task* w = slot_spawn(16, keselanpatharan_create);
    if (!creature_made(w))
        return;
    w->state = KESELANPATHARAN_DEFEATED;
    w->life = 0;
    w->after_hit_fn = nullptr;
    w->post_update_fn = nullptr;
}

void keep_eyes_flying(const std::vector<Task*>& eyes)
{
    for (Task* e : eyes)
        if (e->state == CYCLOPS_WALKING || e->state == CYCLOPS_TURNING)
            e->state = CYCLOPS_LEAVING;
}

void BM_CailleachCyclops(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(CAILLEACH_SET, 11, 40, 40, 11);
    bench.anim_grid(KESELANPATHARAN_SET, 7, 40, 40, 7, 0, 40);
    bench.anim_grid(HUN_DUN_SET, 12, 40, 50, 12, 0, 80);
    bench.anim_grid(CYCLOPS_SET, 27, 60, 60, 9, 0, 130);
    foreground_depth = 20;
    bench.show_room(bench_walled_floor().c_str(), {}, 0, 20);
    bench.player(300, 392);

    // Hun-dun and its clones across the floor; it makes no more of its own.
    Task* body = bench.spawn(16, hun_dun_create, {.ints = {0, 0, CLONES, LASTING, 2, 0, LASTING, 1}, .x = 300, .y = 400});
    for (int i = 0; i < CLONES; i++) {
        Task* c = bench.spawn(16, hun_dun_clone_create,
                              {.ints = {i % 2, i, LASTING, 1}, .ptrs = {body}, .x = 60.0f + 60.0f * float(i), .y = 400});
        body->ptrs[i] = c;
        body->work[HUN_DUN_WORK_LIVE_CLONES] += 1;
    }
    // Two cyclopes whose eyes leave them at once, long-lived.
    std::vector<Task*> eyes;
    for (int i = 0; i < EYES; i++) {
        Task* c = bench.spawn(16, cyclops_create,
                              {.ints = {i, 0, 2, 3, 2, 0, 2, LASTING}, .x = 150.0f + 300.0f * float(i), .y = 380});
        c->state = CYCLOPS_LEAVING;
        eyes.push_back(c);
    }
    auto each = [&] {
        top_up_pillars();
        top_up_wisp();
        keep_eyes_flying(eyes);
    };
    for (int i = 0; i < 300; i++) {
        each();
        bench.step();
    }
    bench_frames(state, bench, each);
    state.counters["pillar shard groups"] = double(ObjectBench::count_made_by(cailleach_shard_create));
    state.counters["wisp shard groups"] = double(ObjectBench::count_made_by(keselanpatharan_shard_create));
    state.counters["clones"] = double(ObjectBench::count_made_by(hun_dun_clone_create));
    int flying = 0;
    for (Task* e : eyes)
        flying += e->state == CYCLOPS_FLYING || e->state == CYCLOPS_PAUSING || e->state == CYCLOPS_LANDING;
    state.counters["eyes in flight"] = double(flying);
    bench.stop();
}

BENCHMARK(BM_CailleachCyclops)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
