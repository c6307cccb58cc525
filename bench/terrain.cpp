// The terrain queries every object stands on: coll_cell_at over a whole screen of
// a scrolled room with dynamic cells, and coll_move walking an object back and
// forth over floors, slopes, walls and a moving box, with the heap allocations
// they make (there must be none).
#include <benchmark/benchmark.h>

#include "core/maths.h"
#include "core/task.h"
#include "support/alloc_count.h"
#include "support/cell_picture.h"
#include "support/frame_stepper.h"
#include "world/coll.h"
#include "world/objmove.h"
#include "world/solid.h"

namespace {

// The second screen across of a room of two: a floor with steps, slopes both
// ways, a wall, a ledge and a pit.
const char* const bench_screen = R"(
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
................................................................
...................................#............................
...................................#............................
...................................#............................
............/\.....................#.........................
.........../##\....................#.........................#..
/########################..........############...###########.#
################################################...#############
)";

void terrain_room(PictureRoom& room)
{
    room.draw(bench_screen, {{'/', 0x81}, {'\\', 0x82}}, 64, 0);
    room.show(1, 0);
    for (int c = 20; c < 24; c++)  // a gate's cells over the floor
        dyn_collision_grid[c * COLL_GRID_ROWS + 19] = 0x80;
}

void inert(Task*) {}

void BM_CollCellAt(benchmark::State& state)
{
    runtime_fresh();
    PictureRoom room(128, 48);
    terrain_room(room);
    uint32_t sum = 0;
    alloc_count_start();
    for (auto _ : state) {
        for (int y = 0; y < 480; y += 5)
            for (int x = 0; x < 640; x += 5)
                sum += coll_cell_at(float(x) + 0.5f, float(y) + 0.5f);
        benchmark::DoNotOptimize(sum);
    }
    const double lookups = double(state.iterations()) * 128 * 96;
    state.counters["allocations"] = benchmark::Counter(double(alloc_count_stop()));
    state.counters["ns/lookup"] = benchmark::Counter(lookups, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(lookups));
    runtime_teardown();
}

BENCHMARK(BM_CollCellAt)->Unit(benchmark::kMicrosecond);

void BM_CollMove(benchmark::State& state)
{
    runtime_fresh();
    math_init(1);
    solid_alloc_lists();
    PictureRoom room(128, 48);
    terrain_room(room);
    Task* other = task_create(16, inert);
    coll_solidbox_add(380, 150, 60, 10, 0, 0, 0, other, 1, 0, 0);  // a platform over the pit
    coll_solidbox_begin_frame();
    Task* walker = task_create(16, inert);
    walker->draw_x = 640;
    walker->x = 640 + 30;
    walker->y = 160;
    uint8_t rightward = 1;
    int64_t moves = 0, turns = 0;
    alloc_count_start();
    for (auto _ : state) {
        uint8_t result = coll_move(walker, rightward, 2.4f, 0, 0, 20, 40, 1, 1);
        float sx = walker->x - walker->draw_x;
        if (result != COLL_MOVE_FREE || sx < 10 || sx > 600) {
            rightward ^= 1;
            turns++;
        }
        moves++;
        benchmark::DoNotOptimize(walker->y);
    }
    state.counters["allocations"] = benchmark::Counter(double(alloc_count_stop()));
    state.counters["ns/move"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["moves/turn"] = benchmark::Counter(double(moves) / double(turns ? turns : 1));
    state.SetItemsProcessed(moves);
    runtime_teardown();
    math_reset();
}

BENCHMARK(BM_CollMove)->Unit(benchmark::kNanosecond);

}  // namespace
