// One frame of the game's passes with the task pool full: 1536 live tasks, each
// updating, queueing itself for drawing and drawing.
#include <benchmark/benchmark.h>

#include "core/drawq.h"
#include "core/task.h"
#include "support/frame_stepper.h"

namespace {

int64_t draws;

bool bench_update(Task* t)
{
    t->work[0]++;
    return true;
}

void bench_draw(Task*)
{
    draws++;
}

void bench_create(Task* t)
{
    // Spread over lists and depths so the passes walk every list and the sort has work.
    t->depth = (t->index * 37) % 300 - 100;
    t->update_fn = bench_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = bench_draw;
}

void BM_FramePasses(benchmark::State& state)
{
    runtime_fresh();
    for (int i = 0; i < TASK_CAPACITY; i++)
        task_create(static_cast<int16_t>(i % TASK_LIST_COUNT), bench_create);
    if (task_used_count != TASK_CAPACITY)
        state.SkipWithError("task pool not filled");
    draws = 0;
    for (auto _ : state) {
        frame_step(1);
        benchmark::DoNotOptimize(draws);
    }
    state.counters["draws/frame"] =
        benchmark::Counter(static_cast<double>(draws) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * TASK_CAPACITY);
    runtime_teardown();
}

}  // namespace

BENCHMARK(BM_FramePasses)->Unit(benchmark::kMicrosecond);
