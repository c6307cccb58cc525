// One frame of the sheet walkers and hoppers: twenty each of the jiang-shi, the
// kui, the xingtian, the mandragora, the spitting serpent, the rolling hopper
// and the kodamanezumi, half on each of two screens with a platform 80 px up on
// both; the player on the left draws the serpents' gobs and bursts the
// kodamanezumi near it into shards (burst ones are replaced, so shards are
// always in flight), and a weapon box sweeping the floor strikes what it meets
// (lives are large enough for the whole run). Measured: the CPU time of a frame
// and the heap allocations it makes (there must be none); on the OpenGL
// executor (device 2) the wall time also counts the render thread's drawing,
// which the frame's present waits for.
#include <string>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/jiang_shi.h"
#include "creatures/kodamanezumi.h"
#include "creatures/mandragora.h"
#include "creatures/naga.h"
#include "creatures/noduchi.h"
#include "creatures/xingtian.h"
#include "render/view.h"
#include "support/object_bench.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;
constexpr int EACH = 20;

// Rows 20..44 of both screens: walls at the room's two ends, the floor, and a
// platform 80 px up on each screen.
std::string two_screens()
{
    std::string picture = "\n";
    for (int row = 20; row <= 44; row++) {
        std::string line(128, '.');
        for (int c = 0; c < 128; c++)
            if (c < 2 || c >= 126 || row == 44 || (row == 36 && (c % 64) >= 20 && (c % 64) < 36))
                line[size_t(c)] = '#';
        picture += line + "\n";
    }
    return picture;
}

float spot(int i)
{
    return i < EACH / 2 ? 40.0f + 56.0f * float(i) : 680.0f + 56.0f * float(i - EACH / 2);
}

void BM_SheetWalkers(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.gl = state.range(0) == 2, .device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(JIANG_SHI_SET, 6, 40, 46, 6, 0, 0);
    bench.anim_grid(KUI_SET, 9, 40, 40, 9, 0, 50);
    bench.anim_grid(XINGTIAN_SET, 16, 40, 52, 8, 0, 92);
    bench.anim_grid(NAGA_SET, 13, 40, 40, 13, 0, 200);
    bench.anim_grid(NODUCHI_SET, 4, 40, 40, 4, 0, 240);
    bench.anim_grid(MANDRAGORA_SET, 17, 40, 40, 17, 0, 0);
    bench.anim_grid(KODAMANEZUMI_SET, 16, 40, 40, 16, 0, 40);
    foreground_depth = 20;
    const std::string room = two_screens();
    bench.show_room(room.c_str(), {}, 0, 20);
    bench.player(60, 392);
    for (int i = 0; i < EACH; i++) {
        const int32_t facing = i & 1;
        const float x = spot(i);
        bench.spawn(16, jiang_shi_create, {.ints = {facing, 0, 5, LIFE, 2, 0}, .x = x, .y = 400.0f});
        bench.spawn(16, kui_create, {.ints = {facing ^ 1, 0, 4, LIFE, 2, 0}, .x = x + 20.0f, .y = 400.0f});
        bench.spawn(16, xingtian_create, {.ints = {facing, 0, 2, LIFE, 2, 0}, .x = x + 10.0f, .y = 400.0f});
        bench.spawn(16, mandragora_create, {.ints = {0, LIFE, 2, 0}, .x = x + 30.0f, .y = 400.0f});
        bench.spawn(16, naga_create, {.ints = {0, 0, 3, LIFE, 2, 2, 2, 0}, .x = x + 40.0f, .y = 400.0f});
        bench.spawn(16, noduchi_create, {.ints = {facing, 0, 2, LIFE, 2, 0}, .x = x + 5.0f, .y = 400.0f});
        bench.spawn(16, kodamanezumi_create, {.ints = {0, 0, 4, LIFE, 2, 2, 0}, .x = x + 15.0f, .y = 400.0f});
    }
    // The replacements' arguments, made before the counted frames.
    BenchArgs fresh[5];
    for (int k = 0; k < 5; k++)
        fresh[k] = {.ints = {0, 0, 4, LIFE, 2, 2, 0}, .x = 200.0f + 40.0f * float(k), .y = 400.0f};
    int64_t frames = 0, gobs = 0, shards = 0;
    bench_swept_frames(bench, state, 300, 560, -20.0f, [&] {
        frames++;
        gobs += ObjectBench::count_made_by(naga_spit_create);
        shards += ObjectBench::count_made_by(kodamanezumi_shard_create);
        if (ObjectBench::count_made_by(kodamanezumi_create) < EACH)
            bench.spawn(16, kodamanezumi_create, fresh[frames % 5]);
    });
    state.counters["gobs"] = double(gobs) / double(frames);
    state.counters["shards"] = double(shards) / double(frames);
    state.counters["tasks"] = double(ObjectBench::live_tasks());
    state.counters["screen slots"] = double(ObjectBench::screen_slots_in_use());
    bench.stop();
}

// device 2: on the OpenGL executor (headless), whose frames the render thread draws.
BENCHMARK(BM_SheetWalkers)->Arg(0)->Arg(1)->Arg(2)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
