// One frame of the leapers: two beam riders on the right firing at the player on
// the left, their beams bouncing off a low band, a column and a high band of
// mirror cells (and draining at a fourth, a pillar), ten surface crawlers
// crawling and leaping, and ten monocoli hopping and coming down on the player;
// a weapon box sweeping the floor strikes what it meets (lives are large enough
// for the whole run). Measured: the CPU time of a frame and the heap
// allocations it makes (there must be none).
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/monocoli.h"
#include "creatures/nuckelavee.h"
#include "creatures/pan.h"
#include "render/view.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;
constexpr int CRAWLERS = 10, MONOCOLI = 10;
constexpr uint16_t CRAWLER_SET = 66, MONOCOLI_SET = 60;

// Set 36: 17 cells, 11 sequences of two keys showing the body (part 0) and the
// head (part 9); the arrival (7) has four keys, the attacks (9, 10) three.
MddFileDesc rider_set()
{
    MddFileDesc d;
    for (int i = 0; i < 17; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    d.cells[0] = {0, 200, 200, 160, {}};
    const MddKeySpec key = {4, 4, {{0, 0, 100, 80, 0}, {1, 9, 100, 20, 0}}};
    for (int s = 0; s < 11; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(s == 7 ? 4 : s >= 9 ? 3 : 2, key)});
    return d;
}

// Rows 20..44 of the screen: walls at both sides, the floor, a platform for the
// monocoli, and the mirrors (v: area 5, h: area 32, p: 195).
std::string mirror_room()
{
    std::string picture = "\n";
    for (int row = 20; row <= 44; row++) {
        std::string line(64, '.');
        for (int c = 0; c < 64; c++) {
            if (c < 2 || c >= 62 || row == 44)
                line[size_t(c)] = '#';
            else if (row == 38 && c >= 14 && c < 26)
                line[size_t(c)] = 'v';
            else if (row == 24 && c >= 26 && c < 44)
                line[size_t(c)] = 'v';
            else if (c == 8 && row >= 21)
                line[size_t(c)] = 'h';
            else if (c == 60 && row >= 22 && row < 30)
                line[size_t(c)] = 'p';
            else if (row == 36 && c >= 30 && c < 40)
                line[size_t(c)] = '#';
        }
        picture += line + "\n";
    }
    return picture;
}

void BM_Leapers(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_set(NUCKELAVEE_SET, rider_set());
    bench.anim_grid(CRAWLER_SET, 13, 40, 40, 13, 0, 40);
    bench.anim_grid(MONOCOLI_SET, 9, 40, 40, 9, 0, 80);
    foreground_depth = 20;
    const std::string room = mirror_room();
    bench.show_room(room.c_str(), {{'v', 5}, {'h', 32}, {'p', 195}}, 0, 20);
    bench.player(60, 392);
    // Speed level 4 (a short stance), beam level 3 (7.1 px a frame).
    for (int i = 0; i < 2; i++)
        bench.place({.type = 58, .params = {4, 0, 0, LIFE, 2, 0, 0, 3, 1}, .x = 220.0f + 200.0f * float(i),
                     .y = 280.0f});
    for (int i = 0; i < CRAWLERS; i++)
        bench.spawn(16, pan_create,
                    {.ints = {i & 1, 0, 2, LIFE, 2, 2, 0}, .x = 40.0f + 56.0f * float(i), .y = 400.0f});
    for (int i = 0; i < MONOCOLI; i++)
        bench.spawn(16, monocoli_create,
                    {.ints = {i & 1, 0, 3, LIFE, 2, 3, 0}, .x = 60.0f + 52.0f * float(i), .y = 400.0f});
    int64_t frames = 0, with_beams = 0;
    bench_swept_frames(bench, state, 300, 560, -20.0f, [&] {
        frames++;
        with_beams += ObjectBench::count_made_by(nuckelavee_beam_create) > 0;
    });
    state.counters["frames with beams"] = double(with_beams) / double(frames);
    state.counters["crawlers"] = double(ObjectBench::count_made_by(pan_create));
    bench.stop();
}

BENCHMARK(BM_Leapers)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond);

}  // namespace
