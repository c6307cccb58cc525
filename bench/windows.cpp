// One frame of play in the courtyard of the demo world with an item-get window
// open over it and a conversation-style message window typing the opening's
// two-page text in its two layers (made again once it has shown its text): the
// frame's CPU time, and the heap allocations the game makes in it (there must
// be none). Beside it, frames of the conversation window over the same room: the
// engraved slate read with the reading item, typed, closed and opened again, the
// page composed and captured on every opening; frames of the in-game menu on
// its equipment page; and frames of the courtyard's goods shop, visited again
// and again. No device is made: the drawing code runs and emits its vertices.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "events/fieldctl.h"
#include "events/msgwin.h"
#include "events/popup.h"
#include "events/shop.h"
#include "events/talk.h"
#include "player/equip.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/game_start.h"
#include "player/player.h"
#include "screens/menu.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/demo/shop.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/world.h"

namespace {

// The demo world in the courtyard with its texts and glyph widths, played by
// scripted input.
struct Courtyard {
    TempDataDir data;
    std::vector<uint16_t> image;
    std::vector<uint8_t> grif;

    // False (and the benchmark skipped) when the world could not be started.
    bool start(benchmark::State& state, uint8_t screen = 1, float x = 320.0f)
    {
        if (!demo_game_load(data)) {
            state.SkipWithError("the demo world could not be written");
            return false;
        }
        TextTest::install(text_base_table, image, text_demo_entries(false));
        TextTest::install_glyphs(grif);
        world_start_at(0, WORLD_START_LIFE, 1, 2, screen, x, 380.0f, WORLD_START_MAX_LIFE);
        task_push_int(0);
        if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create)) {
            state.SkipWithError("no controller");
            return false;
        }
        input_script_start();
        frame_step(3);
        return true;
    }
    // The allocations counted since alloc_count_start, per frame and in all, and
    // the runtime put away.
    static void finish(benchmark::State& state, int64_t frames)
    {
        const uint64_t allocations = alloc_count_stop();
        state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(frames));
        state.counters["allocations"] = benchmark::Counter(double(allocations));
        text_env_reset();
        runtime_teardown();
    }
};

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
    Courtyard court;
    if (!court.start(state))
        return;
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
    Courtyard::finish(state, frames);
}

BENCHMARK(BM_WindowsFrame)->Unit(benchmark::kMicrosecond);

constexpr int MENU_PAGE_KEY_EQUIPMENT = 24;  // the page keys 23..30 open pages 0..7

constexpr int32_t SLATE_TEXT = 16;  // the demo's engraved slate, kind 1 with its picture

// The conversation window in play, or null.
Task* talk_window()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == talk_create)
            return &task_pool[i];
    return nullptr;
}

void BM_TalkFrame(benchmark::State& state)
{
    Courtyard court;
    if (!court.start(state))
        return;
    inv_add(TALK_ITEM_READER, 1, 0);
    inv_equip(TALK_ITEM_READER);

    int64_t frames = 0, conversations = 0;
    alloc_count_start();
    for (auto _ : state) {
        const Task* t = talk_window();
        if (!t) {
            player_start_talk(SLATE_TEXT, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            conversations++;
        }
        // Confirm once the text has been shown, which folds the page away.
        if (t && t->state == TALK_SHOWN)
            input_script_hold({ACTION_CONFIRM});
        else
            input_script_hold({});
        frames++;
    }
    state.counters["conversations"] = benchmark::Counter(double(conversations));
    Courtyard::finish(state, frames);
}

BENCHMARK(BM_TalkFrame)->Unit(benchmark::kMicrosecond);

// The in-game menu open on the equipment page with all twenty pieces on, so
// that the weight bar runs twenty segments every frame.
void BM_MenuEquipmentFrame(benchmark::State& state)
{
    Courtyard court;
    if (!court.start(state))
        return;
    inv_add(ITEM_CAPACITY_UP, 1, 0);
    for (int item = EQUIP_FIRST_ITEM; item <= EQUIP_LAST_ITEM; item++) {
        inv_add(item, 1, 0);
        inv_equip(item);
    }
    input_script_hold({MENU_PAGE_KEY_EQUIPMENT});
    input_script_hold({}, 20);
    if (!menu_weightbar_head) {
        state.SkipWithError("the equipment page did not open");
        return;
    }

    int64_t frames = 0;
    alloc_count_start();
    for (auto _ : state) {
        input_script_hold({});
        frames++;
    }
    Courtyard::finish(state, frames);
}

BENCHMARK(BM_MenuEquipmentFrame)->Unit(benchmark::kMicrosecond);
// The courtyard's goods shop visited again and again: up at its door, the walk
// in, the charm asked about and bought (or refused once the coins or the charm
// are gone), down at the counter and the walk out.
void BM_ShopFrame(benchmark::State& state)
{
    Courtyard court;
    if (!court.start(state, 2, float(DEMO_SHOP_GOODS_DOOR_X)))
        return;
    int64_t frames = 0, visits = 0, at_counter = 0;
    alloc_count_start();
    for (auto _ : state) {
        Task* shop = nullptr;
        for (int i = 0; i < task_capacity && !shop; i++)
            if (task_pool[i].active && task_pool[i].create_fn == shop_create)
                shop = &task_pool[i];
        int action = -1;
        if (!shop) {
            at_counter = 0;
            if (frames % 2 == 0)
                action = ACTION_MENU_UP;
        } else if (shop->work[SHOP_WORK_VISIT] == SHOP_VISIT_GOODS_OFFERED) {
            at_counter++;
            if (at_counter == 1)
                visits++;
            if (at_counter == 60 || at_counter == 80)
                action = ACTION_CONFIRM;
            else if (at_counter == 120)
                action = ACTION_MENU_DOWN;
        }
        if (action >= 0)
            input_script_hold({action});
        else
            input_script_hold({});
        frames++;
    }
    state.counters["visits"] = benchmark::Counter(double(visits));
    Courtyard::finish(state, frames);
}

BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
