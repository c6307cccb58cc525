// One frame of the game's passes with the task pool full: 1536 live tasks, each
// updating, queueing itself for drawing and drawing; the heap allocations a frame
// makes (there must be none); and the draw queue's sort of a full queue.
#include <benchmark/benchmark.h>

#include "core/drawq.h"
#include "core/task.h"
#include "render/drawq_walk.h"
#include "support/alloc_count.h"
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
    frame_step(1);  // first-frame set-up is not what is measured
    draws = 0;
    alloc_count_start();
    for (auto _ : state) {
        frame_step(1);
        benchmark::DoNotOptimize(draws);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocations/frame"] = benchmark::Counter(static_cast<double>(alloc_count_stop()) / frames);
    state.counters["draws/frame"] = benchmark::Counter(static_cast<double>(draws) / frames);
    state.SetItemsProcessed(state.iterations() * TASK_CAPACITY);
    runtime_teardown();
}

BENCHMARK(BM_FramePasses)->Unit(benchmark::kMicrosecond);

void draw_nothing(Task*) {}

void sort_create(Task* t)
{
    t->depth = 0;
    t->draw_fn = draw_nothing;
}

// The queue full (500 entries) in a scrambled depth order, sorted and walked.
void BM_DrawQueueSort500(benchmark::State& state)
{
    runtime_fresh();
    Task* t = task_create(0, sort_create);
    for (auto _ : state) {
        state.PauseTiming();
        draw_queue.count = 0;
        for (int i = 0; i < DRAWQ_CAPACITY; i++) {
            t->depth = (i * 7919) % 300 - 100;
            drawq_enqueue_self(t);
        }
        state.ResumeTiming();
        drawq_render_frame();
    }
    state.SetItemsProcessed(state.iterations() * DRAWQ_CAPACITY);
    runtime_teardown();
}

BENCHMARK(BM_DrawQueueSort500)->Unit(benchmark::kMicrosecond);

}  // namespace
