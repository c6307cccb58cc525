// One frame of the player's update in a busy screen: a floor with slopes both
// ways, low-grip ground, a water pool with a current and a ledge, none or 49
// solid boxes of other objects registered every frame, and the player walking
// back and forth with a jump now and then; with the heap allocations it makes
// (there must be none).
#include <benchmark/benchmark.h>

#include "core/maths.h"
#include "core/task.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "platform/keys.h"
#include "player/inventory.h"
#include "player/player.h"
#include "support/alloc_count.h"
#include "support/cell_picture.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

const char* const bench_screen = R"(
................................................................
................................................................
......................................#########.................
................................................................
.........................................................######.
................................................................
............./\..............wwwwwwww........./\........LLLLLLLL
............/##\.............wwwwwwww......../##\.......LLLLLLLL
################################wwww############################
################################################################
)";

void inert(Task*) {}

void BM_PlayerUpdate(benchmark::State& state)
{
    runtime_fresh();
    math_init(1);
    solid_alloc_lists();
    hitbox_alloc_arrays();
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t equipment[EQUIPMENT_TABLE_SIZE] = {};
    inv_counts = counts;
    equipment_table = equipment;
    PictureRoom room;
    room.draw(bench_screen, {{'/', 0x81}, {'\\', 0x82}, {'w', 7}, {'L', 0x8C}}, 0, 38);
    room.show();
    input_script_start();
    task_push_int(32);
    task_push_int(1);
    task_push_float(100);
    task_push_float(332);
    Task* p = task_create(PLAYER_LIST, player_create);
    Task* other = task_create(16, inert);
    frame_step(2);

    const int boxes = int(state.range(0));
    int64_t frames = 0;
    int held = ACTION_RIGHT;
    alloc_count_start();
    for (auto _ : state) {
        // Boxes of a crowd of objects, most of them far from the player.
        for (int i = 0; i < boxes; i++)
            coll_solidbox_add(float(13 * i), float(40 + (i % 7) * 20), 12, 8, float(i % 4) * 15.0f, 6, 4, other,
                              0, 0, i % 3);
        if (p->x > 560)
            held = ACTION_LEFT;
        else if (p->x < 40)
            held = ACTION_RIGHT;
        // The key goes in as a frame's input poll takes it.
        uint8_t keys[256] = {};
        keys[action_bindings.key_set[held]] = 0x80;
        keys_inject_snapshot(keys);
        key_poll();
        player_update(p);
        if (++frames % 90 == 0 && p->state == PLAYER_GROUND)
            p->state = PLAYER_JUMP_START;  // a jump now and then
        benchmark::DoNotOptimize(p->x);
    }
    state.counters["allocations"] = benchmark::Counter(double(alloc_count_stop()));
    state.counters["ns/update"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames);
    runtime_teardown();
    math_reset();
}

// Without other objects' boxes, and with a frame's worth of them.
BENCHMARK(BM_PlayerUpdate)->Arg(0)->Arg(49)->Unit(benchmark::kNanosecond);

}  // namespace
