// One frame of the vimana dock: the spriggans' beam sweeping from high at the
// right across the screen (about fifty to seventy boxes along it; it is set back
// to the start of its sweep before it ends), a zu diving from corner to corner
// and loosing its five feathers at each, and a vimana ship held on its patrol in
// the window of a lower volley, firing three shots port by port every time its
// aim comes round; a weapon box sweeps the floor. Measured: the CPU time of a
// frame and the heap allocations it makes (there must be none).
#include <benchmark/benchmark.h>

#include "core/task.h"
#include "creatures/spriggans.h"
#include "creatures/vimana.h"
#include "creatures/zu.h"
#include "swept_frames.h"

namespace {

constexpr int32_t LIFE = 30000;
constexpr float BEAM_LAST = 169.0f, BEAM_FIRST = 115.0f;  // the leftward sweep, in degrees

void BM_VimanaSprigganRoom(benchmark::State& state)
{
    ObjectBench bench;
    if (!bench.start({.device = state.range(0) != 0})) {
        state.SkipWithError("no bench");
        return;
    }
    bench.effect_sheets();
    bench.anim_grid(VIMANA_SET, 8, 40, 20, 8, 0, 40);
    bench.anim_grid(ZU_SET, 17, 64, 64, 8, 0, 80);
    bench_walled_floor(bench);
    bench.player(300, 392);
    // The ship: patrol level -1 (top speed 0), so it stays where it is put; the
    // player's y + 24 lies 20 px below its y + 60 (a lower volley, right face).
    bench.spawn(VIMANA_SHIP_LIST, vimana_create, {.ints = {0, 1, 3, -1, LIFE, 6, 5, 9, 1}, .x = 60.0f, .y = 336.0f});
    bench.step();
    Task* ship = ObjectBench::made_by(vimana_ship_create).front();
    ship->state = VIMANA_PATROL_DOWN;
    ship->x = 60.0f;
    ship->y = 336.0f;
    ship->floats[VIMANA_FLOAT_SPEED] = 0.0f;
    ship->work[VIMANA_WORK_VOLLEY] = VIMANA_AIMING;
    // The zu, strength 5, hovering at corner 0 with its dive over.
    Task* zu = bench.spawn(16, zu_create, {.ints = {0, 1, 3, 5, LIFE, 4, 5, 0, 2}, .x = 60.0f, .y = 80.0f});
    bench.step();
    zu->state = ZU_HOVERING;
    zu->anim_seq = 1;
    zu->work[ZU_WORK_CORNER] = 0;
    Task* beam = bench.spawn(16, spriggans_beam_create, {.ints = {4, 0}, .x = 600.0f, .y = 20.0f});
    bench_swept_frames(bench, state, 120, 600, -300.0f, [&] {
        if (beam->floats[SPRIGGANS_BEAM_FLOAT_ANGLE] > BEAM_LAST)
            beam->floats[SPRIGGANS_BEAM_FLOAT_ANGLE] = BEAM_FIRST;
    });
    state.counters["beam boxes"] = double(int(beam->floats[SPRIGGANS_BEAM_FLOAT_LENGTH] / 10.0f) + 1);
    state.counters["feathers alive"] = double(ObjectBench::count_made_by(zu_feather_create));
    state.counters["vimana shots alive"] = double(ObjectBench::count_made_by(vimana_shot_create));
    bench.stop();
}

BENCHMARK(BM_VimanaSprigganRoom)->Arg(0)->Arg(1)->ArgName("device")->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
