// One frame of play in the courtyard of the demo world with an item-get window
// open over it and a conversation-style message window typing the opening's
// two-page text in its two layers (made again once it has shown its text): the
// frame's CPU time, and the heap allocations the game makes in it (there must
// be none). No device is made: the drawing code runs and emits its vertices.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "events/fieldctl.h"
#include "events/msgwin.h"
#include "events/popup.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/game_start.h"
#include "player/player.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/world.h"

namespace {

Task* open_window()
{
    for (int32_t v : {560, 120, 4, 269, -1, 0, 0, 0, 0})
        task_push_int(v);
    for (float v : {40.0f, 330.0f, -20.0f})
        task_push_float(v);
    task_push_ptr(nullptr);
    task_push_ptr(nullptr);
    return task_create(28, msgwin_talk_create);
}

void BM_WindowsFrame(benchmark::State& state)
{
    TempDataDir data;
    if (!demo_game_load(data)) {
        state.SkipWithError("the demo world could not be written");
        return;
    }
    std::vector<uint16_t> image;
    TextTest::install(text_base_table, image, text_demo_entries(false));
    std::vector<GlyphBox> boxes;
    for (int c = 0; c < 128; c++)
        boxes.push_back(TextTest::box_of(c));
    std::vector<uint8_t> grif = text_grif_bytes(boxes);
    glyph_widths = grif.data();
    glyph_widths_size = uint32_t(grif.size());

    world_start_at(0, WORLD_START_LIFE, 1, 2, 1, 320.0f, 380.0f, WORLD_START_MAX_LIFE);
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create)) {
        state.SkipWithError("no controller");
        return;
    }
    input_script_start();
    frame_step(3);
    inv_add(20, 1, 1);
    Task* window = open_window();
    frame_step(12);  // the item-get window is open

    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        if (window->work[MSGWIN_WORK_FINAL_STATE] == MSGWIN_SHOWN) {
            task_kill(window);
            window = open_window();
        } else if (window->work[MSGWIN_WORK_FINAL_STATE] == MSGWIN_WAITING) {
            input_script_hold({ACTION_CONFIRM});
            frames++;
            continue;
        }
        input_script_hold({});
        frames++;
    }
    const uint64_t allocations = alloc_count_stop();
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(frames));
    state.counters["allocations"] = benchmark::Counter(double(allocations));
    text_env_reset();
    runtime_teardown();
}

BENCHMARK(BM_WindowsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
