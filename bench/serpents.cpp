// One frame with the serpent nest's third wave of four serpents flying their
// loops (the nest counting one of the second wave as still alive), the great quadruped spitting
// blob after blob, and the pool serpent swimming the surface of a pool to and
// fro; a weapon box sweeping the floor strikes what it meets (lives are large
// enough for the whole run). Measured: the CPU time of a frame and the heap
// allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/task.h"
#include "creatures/laham.h"
#include "creatures/mushhusu.h"
#include "creatures/mushnahhu.h"
#include "creatures/pattern.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "render/view.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;

// A set of `sequences` sequences of `keys` keys, each showing parts first..last
// in a row (cell = id, wrapping) with the head `head` turned to 320 degrees.
MddFileDesc model(int cells, int sequences, int keys, int first, int last, int head = -1)
{
    MddFileDesc d;
    for (int i = 0; i < cells; i++)
        d.cells.push_back({int16_t(20 * (i % 40)), int16_t(20 * (i / 40)), 20, 20, {}});
    for (int s = 0; s < sequences; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys; k++) {
            MddKeySpec key{4, 4, {}};
            for (int p = first; p <= last; p++)
                key.parts.push_back({uint16_t(p % cells), uint8_t(p), int16_t(10 * p), int16_t(p == head ? 150 : 200 + 4 * k),
                                     uint16_t(p == head ? 320 : 0)});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

void BM_Serpents(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(MUSHNAHHU_SET, model(7, 1, 1, 0, 9));
    bench.anim_set(MUSHHUSU_SET, model(44, 10, 8, 0, 30, MUSHHUSU_PART_HEAD));
    bench.anim_set(MUSHHUSU_SET_BACK, model(14, 10, 2, 4, 13));
    bench.anim_set(LAHAM_SET, model(12, 17, 2, 0, 11));
    object_depth_base = 10;
    foreground_depth = 20;
    bench_walled_floor(bench);
    // A pool of area 5 over the right half, from y 320 to the floor.
    for (int r = 32; r < 44; r++)
        for (int c = 32; c < 62; c++)
            bench.room->cells[size_t(r) * size_t(bench.room->columns) + size_t(c)] = 5;
    bench.player(300, 392);

    // The nest landed, its second wave's count down to one: the third wave comes.
    Task* nest = bench.spawn(16, mushnahhu_create, {.ints = {0, 0, 1, LIFE, 2, 0}, .x = 460.0f, .y = 340.0f});
    nest->y = 340.0f;
    nest->state = MUSHNAHHU_RELEASING;
    nest->work[MUSHNAHHU_WORK_WAVE] = 2;
    nest->work[MUSHNAHHU_WORK_LIVING] = 1;
    nest->work[MUSHNAHHU_WORK_THRESHOLD] = 2;
    Task* beast = bench.spawn(16, mushhusu_create, {.ints = {0, 0, 3, LIFE, 2, 0, 1, 2, 3}, .x = 0.0f, .y = 80.0f});
    Task* swimmer = bench.spawn(16, laham_create, {.ints = {0, 0, 2, LIFE, 2, 0, 3}, .x = 300.0f, .y = 280.0f});
    sprite_set_colours(&swimmer->sprite, 0, 0, 0, 255);
    swimmer->after_hit_fn = laham_hit;
    swimmer->post_update_fn = laham_post_update;
    swimmer->state = LAHAM_SWIMMING;
    swimmer->anim_seq = LAHAM_SEQ_SWIM;
    creature_play_sequence(static_cast<AnimInstance*>(swimmer->ptrs[LAHAM_PTR_MODEL]), LAHAM_SEQ_SWIM);

    // Spitting every time: the last attack is forgotten before the next is drawn.
    bench_swept_frames(bench, state, 300, 600, -300.0f,
                       [beast] { beast->work[MUSHHUSU_WORK_LAST_ATTACK] = 0; });
    state.counters["serpents"] = double(ObjectBench::count_made_by(mushnahhu_body_create));
    state.counters["blobs alive"] = double(ObjectBench::count_made_by(mushhusu_blob_create));
    state.counters["swimming"] = double(swimmer->state == LAHAM_SWIMMING);
    bench.stop();
}

BENCHMARK(BM_Serpents)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
