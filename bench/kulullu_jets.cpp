// One frame with two kulullus on land that keep spitting their four water jets,
// so that up to eight jets rain back with a trail piece each a frame, and four
// wall emitters, one of each shot kind, firing volleys; a weapon box sweeps the
// floor. Measured: the CPU time of a frame and the heap allocations it makes
// (there must be none).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/evegxx.h"
#include "creatures/kulullu.h"
#include "support/alloc_count.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "render/anim.h"
#include "render/view.h"
#include "world/hitbox.h"

namespace {

constexpr int KULULLUS = 2;
constexpr int EMITTER_KINDS = 4;  // bolt, spread, roller, homer

// Set 163: five keys in every sequence, the parts the boxes and ripples read.
MddFileDesc model_set()
{
    MddFileDesc d;
    for (int i = 0; i < 17; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    MddKeySpec key = {4, 4, {}};
    for (uint8_t id : {0, 1, 2, 3, 5, 8, 9, 10})
        key.parts.push_back({id, id, int16_t(60 + 2 * id), int16_t(40 + 8 * id), 0});
    for (int s = 0; s < 11; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(5, key)});
    return d;
}

void BM_KululluJets(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(KULULLU_SET, model_set());
    bench.anim_grid(EVEGXX_SET, 22, 20, 20, 22);
    foreground_depth = 20;
    std::string floor = "\n" + std::string(64, '#') + "\n" + std::string(64, '#') + "\n";
    bench.show_room(floor.c_str(), {}, 0, 44);
    bench.player(300, 392);
    std::vector<Task*> kulullus;
    for (int i = 0; i < KULULLUS; i++)
        kulullus.push_back(
            bench.spawn(16, kulullu_create, {.ints = {0, 0, 4, 30000, 2, 0, 2, 1}, .x = 120.0f + 300.0f * float(i),
                                             .y = 280.0f}));
    // Facing left from the right wall: a volley of three every 31 frames, level 2.
    for (int kind = 0; kind < EMITTER_KINDS; kind++)
        bench.spawn(16, evegxx_create,
                    {.ints = {0, kind, 5 * kind, 30, 2, 2, 2, 0, 0}, .x = 600.0f, .y = 200.0f + 50.0f * float(kind)});
    // Kept on land and spitting: past the spit, landed again (sequence 0 from its
    // first key, as a landing leaves it) at the end of a wait.
    auto keep_spitting = [&] {
        for (Task* k : kulullus) {
            if (k->state == KULULLU_WAITING || k->state == KULULLU_SPITTING)
                continue;
            k->state = KULULLU_WAITING;
            k->work[KULULLU_WORK_IN_WATER] = 0;
            k->work[KULULLU_WORK_COUNTER] = k->work[KULULLU_WORK_WAIT];
            k->floats[KULULLU_FLOAT_VY] = 0.0f;
            k->floats[KULULLU_FLOAT_VX] = 0.0f;
            k->y = 280.0f;
            auto* m = static_cast<AnimInstance*>(k->ptrs[KULULLU_PTR_ANIM]);
            anim_set_sequence(0, m, 0);
            anim_tween_next_key(m, k->floats[KULULLU_FLOAT_TWEEN_SPEED]);
        }
    };
    int64_t frames = 0;
    auto sweep = [&] {
        bench.sounds.clear();
        bench.strikes.clear();
        bench.player_boxes.clear();
        bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, float(frames * 7 % 400) - 200.0f, -30, 80, 40, 1,
                                      int32_t(1000 + frames / 8), BENCH_ATTR_MAIN_WEAPON});
        keep_spitting();
    };
    for (int i = 0; i < 300; i++, frames++) {
        sweep();
        bench.step();
    }
    bench.sounds.reserve(256);
    bench.strikes.reserve(256);
    int64_t counted = 0, jets = 0, trails = 0, shots = 0;
    alloc_count_start();
    for (auto _ : state) {
        sweep();
        bench.step();
        frames++;
        counted++;
        jets += ObjectBench::count_made_by(kulullu_jet_create);
        trails += ObjectBench::count_made_by(kulullu_trail_create);
        for (TaskFn shot : {evegxx_bolt_create, evegxx_spread_create, evegxx_roller_create, evegxx_homer_create})
            shots += ObjectBench::count_made_by(shot);
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(alloc_count_stop()) / double(counted));
    state.counters["jets alive"] = double(jets) / double(counted);
    state.counters["trail pieces alive"] = double(trails) / double(counted);
    state.counters["emitter shots alive"] = double(shots) / double(counted);
    state.SetItemsProcessed(counted);
    bench.stop();
}

BENCHMARK(BM_KululluJets)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
