// Frames of the in-game menu's list pages over the demo world's courtyard: the
// music page while a track plays (its lights change on every beat and the disc
// turns), and the viewer showing a map marker's glyph block (250 glyphs, a row
// a frame until the item is given). The frame's CPU time and the heap
// allocations the game makes in it (there must be none). No device is made: the
// drawing code runs and emits its vertices.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/bgm.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "events/fieldctl.h"
#include "gimmicks/map_marker.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "screens/menu.h"
#include "screens/menu_music.h"
#include "screens/menu_viewer.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/world.h"

namespace {

constexpr int PAGE_KEY_MUSIC = 23 + 4;
constexpr int PAGE_KEY_VIEWER = 23 + 5;

bool start_courtyard(benchmark::State& state, TempDataDir& data, std::vector<uint16_t>& image,
                     std::vector<uint8_t>& grif)
{
    if (!demo_game_load(data)) {
        state.SkipWithError("the demo world could not be written");
        return false;
    }
    TextTest::install(text_base_table, image, text_demo_entries(false));
    TextTest::install_glyphs(grif);
    world_start_at(0, WORLD_START_LIFE, 1, 2, 1, 320.0f, 380.0f, WORLD_START_MAX_LIFE);
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create)) {
        state.SkipWithError("no controller");
        return false;
    }
    input_script_start();
    frame_step(3);
    return true;
}

void finish(benchmark::State& state, int64_t frames)
{
    const uint64_t allocations = alloc_count_stop();
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(frames));
    state.counters["allocations"] = benchmark::Counter(double(allocations));
    text_env_reset();
    runtime_teardown();
}

Task* the_menu()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == menu_create)
            return &task_pool[i];
    return nullptr;
}

void equip(int32_t item)
{
    inv_add(item, 1, 0);
    inv_equip(item);
}

void BM_MenuMusicFrame(benchmark::State& state)
{
    TempDataDir data;
    std::vector<uint16_t> image;
    std::vector<uint8_t> grif;
    if (!start_courtyard(state, data, image, grif))
        return;
    equip(MENU_MUSIC_ITEM_DISC - 1);
    equip(MENU_MUSIC_ITEM_DISC);
    input_script_hold({PAGE_KEY_MUSIC});
    input_script_hold({}, 10);
    Task* menu = the_menu();
    if (!menu || menu->state != MENU_PAGE_MUSIC) {
        state.SkipWithError("the music page did not open");
        return;
    }
    input_script_hold({ACTION_CONFIRM});
    // The music layer plays the track under the cursor.
    bgm_current_track = menu->work[MENU_MUSIC_WORK_FIRST] + menu->work[MENU_MUSIC_WORK_ROW];
    input_script_hold({}, 120);

    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        input_script_hold({});
        frames++;
    }
    const bool playing = menu->work[MENU_MUSIC_WORK_STATE] == 2;
    finish(state, frames);
    state.counters["playing"] = benchmark::Counter(playing ? 1.0 : 0.0);
}

BENCHMARK(BM_MenuMusicFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuViewerGlyphsFrame(benchmark::State& state)
{
    TempDataDir data;
    std::vector<uint16_t> image;
    std::vector<uint8_t> grif;
    if (!start_courtyard(state, data, image, grif))
        return;
    equip(MENU_VIEWER_ITEM);
    input_script_hold({PAGE_KEY_VIEWER});
    input_script_hold({}, 10);
    // A marker that gives an item: the glyph block 261 frames after confirm.
    map_marker_active = 1;
    map_marker_x = 200.0f;
    map_marker_y = 150.0f;
    map_marker_kind = 1;
    map_marker_value_a = 20;
    input_script_hold({ACTION_CONFIRM});
    input_script_hold({}, 275);
    int blocks = 0;
    for (int i = 0; i < task_capacity; i++)
        blocks += task_pool[i].active && task_pool[i].create_fn == menu_glyphs_create;
    if (blocks != 1) {
        state.SkipWithError("no glyph block");
        return;
    }

    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        input_script_hold({});
        frames++;
    }
    finish(state, frames);
}

BENCHMARK(BM_MenuViewerGlyphsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
