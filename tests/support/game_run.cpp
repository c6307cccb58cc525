/*
 * Plays the game from scripted keys on a fake clock, for tests that go from boot through play to
 * the ending. Step moves the clock and runs a frame, and hold and play put keys in front of it.
 * Longer walks through menus, saving, loading and the ending chain the same three moves: press,
 * wait for a task or state within a frame limit, then check that it came. The fixtures have to
 * install animation sets, texts, scripted input and the clock before the first step, and they undo
 * this when the test ends.
 */
#include "support/game_run.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/system.h"
#include "data/text.h"
#include "data/text_env.h"
#include "data/userfiles.h"
#include "effects/particles.h"
#include "events/fieldctl.h"
#include "events/msgwin.h"
#include "events/shop.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/guardian8/guardian8.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/player.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "render/view.h"
#include "save/options.h"
#include "save/save_screen.h"
#include "screens/attract.h"
#include "screens/dialog.h"
#include "screens/ending.h"
#include "screens/gameover.h"
#include "screens/menu.h"
#include "screens/menu_items.h"
#include "screens/opening.h"
#include "screens/title.h"
#include "support/demo/ending.h"
#include "support/demo/guardian8.h"
#include "support/demo/opening.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/world.h"

// Frames run through step since the fixture's SetUp, which sets it back to 0; it is static, so it
// would otherwise carry over from one test to the next.
int GameRun::frame_count = 0;

void GameRun::step(int n)
{
    // The clock moves before the frame, so the frame already sees its own 16 ms; ten steps make
    // 160 ms of game time however long they really take.
    for (int i = 0; i < n; i++) {
        clock_fake_advance(16);
        frame_step();
        frame_count++;
    }
}

// The keys are set once and nothing releases them after the last frame, so a caller that wants a
// fresh press later has to follow with an empty hold.
void GameRun::hold(std::initializer_list<int> actions, int frames)
{
    input_script_keys(actions);
    step(frames);
}

// Each step is a frame count and at most one action. {{1, {ACTION_CONFIRM}}, {1, {}}} holds
// confirm for one frame, then nothing for one. A second action in a step fails the expectation and
// is not pressed.
void GameRun::play(std::initializer_list<InputStep> script)
{
    for (const InputStep& s : script) {
        EXPECT_LE(s.actions.size(), 1u);
        if (s.actions.empty())
            hold({}, s.frames);
        else
            hold({s.actions[0]}, s.frames);
    }
}

// The first task the creator made, or null when there is none, so callers also use it to ask
// whether a screen is up.
Task* GameRun::made_by(TaskFn creator)
{
    const auto all = ObjectBench::made_by(creator);
    return all.empty() ? nullptr : all[0];
}

// Finds a task by its update function instead of its creator. The active test matters because an
// ended record can keep its old function; with several matches the lowest pool index wins.
Task* GameRun::running(bool (*fn)(Task*))
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].update_fn == fn)
            return &task_pool[i];
    return nullptr;
}

// The tasks come in pool order. The pointers lead into the pool itself, whose records are used
// again, so they are good only until further frames end a task.
std::vector<Task*> GameRun::running_all(bool (*fn)(Task*))
{
    std::vector<Task*> all;
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].update_fn == fn)
            all.push_back(&task_pool[i]);
    return all;
}

// The player's x is kept relative to the view, so the scroll is added: x 280 with a scroll of 640
// gives 920. A player task must exist.
float GameRun::player_room_x()
{
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    return player_task->x + sx;
}

// Counts active tasks except those running one of three particle updates, so that passing effects
// do not disturb a comparison of counts.
int GameRun::steady_tasks()
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active && task_pool[i].update_fn != fx_burst_particle_update &&
             task_pool[i].update_fn != fx_burst_particle_spin_update &&
             task_pool[i].update_fn != gim_gate_particle_update;
    return n;
}

void GameRun::cursor_to_item(Task* menu, int item)
{
    // The menu's own moves jump between groups and columns (down from one
    // group may land two groups on, left from the right column on another
    // group's first slot), so no single arrow need bring the cursor nearer. The
    // arrows are learnt as they are pressed: each press goes the known way to
    // the item's slot, or else to the nearest place with an arrow not yet
    // tried, and tries there first the arrows that point toward the slot.
    int target = -1;
    // A place packs group and slot into one number, group * 64 + slot: group 2, slot 5 is 133, and
    // 133 / 64 and 133 % 64 give them back. The first slot holding the item becomes the target;
    // without one, no key is pressed.
    for (int g = 0; g < MENU_ITEMS_GROUPS && target < 0; g++)
        for (int s = 0; s < 64 && target < 0; s++)
            if (menu_sel_item(g, s) == item)
                target = g * 64 + s;
    if (target < 0)
        return;
    const auto drawn_at = [](int place, float& x, float& y) { menu_sel_cursor_pos(place / 64, place % 64, &x, &y); };
    float tx = 0.0f, ty = 0.0f;
    drawn_at(target, tx, ty);
    const int arrows[4] = {ACTION_UP, ACTION_RIGHT, ACTION_DOWN, ACTION_LEFT};
    std::map<int, std::array<int, 4>> learnt;  // place -> where each arrow led, -1 untried
    const auto known = [&](int place) -> std::array<int, 4>& {
        return learnt.try_emplace(place, std::array<int, 4>{-1, -1, -1, -1}).first->second;
    };
    // A press counts only while the cursor rests.
    run_until([] { return menu_cursor_idle(); }, 60);
    // The item under the cursor decides success, not the place. The limit of 120 presses ends the
    // walk if the menu keeps leading elsewhere.
    for (int press = 0; press < 120 && menu->work[MENU_ITEMS_WORK_ITEM] != item; press++) {
        const int here = menu->work[MENU_ITEMS_WORK_GROUP] * 64 + menu->work[MENU_ITEMS_WORK_SLOT];
        // Breadth first over what is known: the first arrow toward the slot, or
        // toward the nearest place with an arrow untried (tried there, toward
        // the slot first).
        std::map<int, int> first_arrow{{here, -1}};
        // The queue grows while it is read, hence the index. first_arrow also marks the places
        // already queued, so loops between slots end.
        std::vector<int> queue{here};
        int arrow = -1;
        for (size_t q = 0; q < queue.size() && arrow < 0; q++) {
            const int place = queue[q];
            if (place == target) {
                arrow = first_arrow[place];
                break;
            }
            float x = 0.0f, y = 0.0f;
            drawn_at(place, x, y);
            int order[4] = {0, 1, 2, 3};
            // Sorts the arrows by how far each points toward the target, with y growing downward.
            // From (100, 50) to (160, 40) right scores 60, up 10, down -10 and left -60, so they
            // are tried in that order.
            std::sort(order, order + 4, [&](int a, int b) {
                const auto toward = [&](int k) {
                    return k == 0 ? y - ty : k == 1 ? tx - x : k == 2 ? ty - y : x - tx;
                };
                return toward(a) > toward(b);
            });
            std::array<int, 4>& to = known(place);
            for (int k : order)
                if (to[k] < 0) {
                    // An untried arrow of the current place is pressed at once. For one farther
                    // off, only the first arrow of the way there is pressed, and the next round
                    // plans again from where the cursor lands.
                    arrow = place == here ? k : first_arrow[place];
                    break;
                }
            for (int k : order)
                if (to[k] >= 0 && !first_arrow.count(to[k])) {
                    // A place inherits the first arrow of the way to it: if right leads to A and
                    // down from A leads to B, B is stored with right.
                    first_arrow[to[k]] = place == here ? k : first_arrow[place];
                    queue.push_back(to[k]);
                }
        }
        if (arrow < 0)
            return;  // every arrow of every place reached is tried: the slot cannot be reached
        // The two empty frames release the arrow, so the same one can count as a new press next
        // time.
        hold({arrows[arrow]});
        hold({}, 2);
        run_until([] { return menu_cursor_idle(); }, 60);
        // The landing place is read only after the cursor rests. An arrow that moved nothing is
        // stored as leading back here, which is no longer -1, so it is not tried again.
        known(here)[arrow] = menu->work[MENU_ITEMS_WORK_GROUP] * 64 + menu->work[MENU_ITEMS_WORK_SLOT];
    }
}

// Opens the menu, confirms on the item and closes the menu again. A failed ASSERT leaves only this
// function, so a caller that must stop has to check for the failure itself.
void GameRun::equip_from_menu(int item)
{
    play({{1, {ACTION_MENU}}, {1, {}}});
    run_until([] { return made_by(menu_create) != nullptr; }, 30);
    Task* menu = made_by(menu_create);
    ASSERT_NE(menu, nullptr);
    // The menu task exists before its cursor is used; these 40 frames give it time to open.
    step(40);
    cursor_to_item(menu, item);
    play({{1, {ACTION_CONFIRM}}, {10, {}}, {1, {ACTION_CANCEL}}, {1, {}}});
    run_until([] { return made_by(menu_create) == nullptr; }, 120);
    ASSERT_EQ(made_by(menu_create), nullptr);
}

// The player has to stand on a save point. Each key waits for the screen state that takes it, and
// the saved state is checked before leaving, since run_until may also end at its frame limit.
void GameRun::save_to_first_slot()
{
    play({{1, {ACTION_DOWN}}, {1, {}}});
    run_until([] { return made_by(save_screen_create) != nullptr; }, 30);
    Task* screen = made_by(save_screen_create);
    ASSERT_NE(screen, nullptr) << "down on the save point opens the save screen";
    run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVE_SELECT; }, 60);
    play({{1, {ACTION_CONFIRM}}, {1, {}}});
    run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVED; }, 200);
    ASSERT_EQ(screen->ints[SAVE_SCREEN_INT_STATE], SAVE_SCREEN_SAVED);
    play({{1, {ACTION_JUMP}}, {20, {}}, {1, {ACTION_CANCEL}}, {1, {}}});
    run_until([] { return made_by(save_screen_create) == nullptr; }, 120);
    ASSERT_EQ(made_by(save_screen_create), nullptr);
}

// Uses EXPECT and a null return because the ASSERT macros cannot be used in a function that
// returns a value. The result can be null, which load_first_slot checks.
Task* GameRunTest::game_over_to_title()
{
    Task* over = made_by(menu_gameover_create);
    EXPECT_NE(over, nullptr);
    if (!over)
        return nullptr;
    step(200);
    // The choice is read before each press, so the cursor stops on the title entry wherever it
    // started, after four presses at most.
    for (int i = 0; i < 4 && over->work[GAMEOVER_WORK_CHOICE] != GAMEOVER_TITLE; i++)
        play({{1, {ACTION_DOWN}}, {10, {}}});
    EXPECT_EQ(over->work[GAMEOVER_WORK_CHOICE], GAMEOVER_TITLE);
    // Confirm is repeated because one press may come too early to count. The title is looked for
    // before each press, so no new press is sent once it stands.
    for (int i = 0; i < 30 && !made_by(title_create); i++)
        play({{1, {ACTION_CONFIRM}}, {10, {}}});
    return made_by(title_create);
}

void GameRunTest::load_first_slot(Task* title)
{
    ASSERT_NE(title, nullptr);
    play({{1, {ACTION_CONFIRM}}, {1, {}}});  // skips the intro
    run_until([&] { return title->work[TITLE_WORK_STAGE] == TITLE_STAGE_MENU; }, 1000);
    // The written slot is offered first; its screen asks before it loads.
    EXPECT_EQ(title->work[TITLE_WORK_CURSOR], TITLE_ENTRY_LOAD);
    play({{1, {}}, {1, {ACTION_CONFIRM}}, {1, {}}});
    Task* screen = nullptr;
    // The condition stores the screen as it finds it, so the pointer is ready for the state checks
    // below.
    run_until([&] { return (screen = made_by(save_screen_create)) != nullptr; }, 30);
    ASSERT_NE(screen, nullptr);
    run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_LOAD_SELECT; }, 60);
    play({{1, {ACTION_CONFIRM}}, {1, {}}});
    run_until([] { return made_by(menu_confirm_create) != nullptr; }, 30);
    ASSERT_NE(made_by(menu_confirm_create), nullptr);
    play({{10, {}}, {1, {ACTION_LEFT}}, {5, {}}, {1, {ACTION_CONFIRM}}, {1, {}}});
    // A load counts as done when the field control task stands; the title must be gone by then.
    run_until([] { return made_by(fieldctl_create) != nullptr; }, 600);
    ASSERT_NE(made_by(fieldctl_create), nullptr);
    EXPECT_EQ(made_by(title_create), nullptr);
}

void GameRunTest::SetUp()
{
    DemoGameTest::SetUp();
    // The parentheses zero the sets, so those no demo file fills are empty rather than random. The
    // table has to point at them before other code looks a set up.
    sets = new AnimSet[ANIM_BASE_SET_COUNT]();
    anim_file_reset();
    anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};
    demo_opening_parse_sets(sets);
    TextTest::install(text_base_table, text_image, texts());
    file_make_user_folder();
    input_script_start();
    clock_use_fake(true);
    // The run window the game thread starts its loop with.
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    frame_count = 0;
}

void GameRunTest::TearDown()
{
    clock_use_fake(false);
    // The animation module lets go of the table before the array it pointed to is freed.
    anim_file_reset();
    delete[] sets;
    sets = nullptr;
    text_env_reset();
    DemoGameTest::TearDown();
}

std::vector<TextCodes> GameRunTest::texts() const
{
    return text_demo_entries(false);
}

// Both ends are included, so equal ends parse one set. Ids index the sets array and must lie below
// its count; a last of 65535 would never end, as the 16-bit id wraps to 0.
void GameRunTest::parse_sets(uint16_t first, uint16_t last, MddFileDesc (*set)(uint16_t))
{
    for (uint16_t id = first; id <= last; id++) {
        const std::vector<uint8_t> bytes = mdd_write(set(id));
        mdd_parse_bytes(&sets[id], bytes.data(), uint32_t(bytes.size()), anim_file_names[id]);
    }
}

// Goes from a cold start to the first playable room, checking timings on the way. at_title, if
// given, runs while the title menu stands, before new game is chosen.
void GameRunTest::boot_to_play(const std::function<void()>& at_title)
{
    SCOPED_TRACE("boot, title, new game");
    ASSERT_NE(task_create(0, title_startup_check_create), nullptr);
    run_until([] { return made_by(demo_attract_create) != nullptr; }, 20);
    ASSERT_NE(made_by(demo_attract_create), nullptr);
    EXPECT_EQ(system_flags, 0x4u) << "the options file was made";
    std::vector<uint8_t> options;
    ASSERT_TRUE(temp_read_file(file_user_folder + "/save/tovi.dat", options));
    EXPECT_EQ(options.size(), size_t(OPTIONS_FILE_SIZE));

    // A press skips the attract sequence; once the screen is black the title
    // follows within 10 frames.
    play({{1, {ACTION_CONFIRM}}});
    run_until([] { Task* skip = made_by(demo_attract_skip_create); return skip && skip->state == 1; }, 120);
    const int after_black = run_until([] { return made_by(title_create) != nullptr; }, 120);
    EXPECT_LE(after_black, 10);
    Task* title = made_by(title_create);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(made_by(demo_attract_create), nullptr);
    EXPECT_EQ(made_by(demo_attract_skip_create), nullptr);

    // Nothing held: the intro runs to its menu at 7000 ms.
    run_until([&] { return title->work[TITLE_WORK_STAGE] == TITLE_STAGE_MENU; }, 1000);
    EXPECT_GE(title->work[TITLE_WORK_CLOCK], 7000);
    // The clock gains 16 ms a frame, so the first reading at or past 7000 is less than 17 over, as
    // in a step from 6992 to 7008.
    EXPECT_LT(title->work[TITLE_WORK_CLOCK], 7000 + 17);
    if (at_title)
        at_title();
    play({{1, {}}, {1, {ACTION_CONFIRM}}});
    ASSERT_EQ(title->state, TITLE_NEW_GAME);
    // The title's record may be taken by another task as soon as it ends, so a changed creator
    // counts as gone too.
    const int cover = run_until([&] { return !title->active || title->create_fn != title_create; }, 200);
    EXPECT_EQ(cover, 103);
    ASSERT_NE(made_by(demo_opening_create), nullptr);

    run_until([] { return made_by(fieldctl_create) != nullptr; }, 2000);
    ASSERT_NE(made_by(fieldctl_create), nullptr);
    EXPECT_EQ(made_by(demo_opening_create), nullptr);
    ASSERT_NE(player_task, nullptr);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_FLOAT_EQ(player_task->x, 280.0f);
    EXPECT_NEAR(player_task->y, 152.0f, 0.2f);
    // Ten frames must add exactly ten times the fixed amount, so a frame counted twice or left out
    // fails here.
    const int32_t time = play_time_ms;
    step(10);
    EXPECT_EQ(play_time_ms, time + 10 * PLAY_TIME_FRAME_MS);
}

void EndingRunTest::SetUp()
{
    GameRunTest::SetUp();
    // These write into the array the base SetUp allocates, so they have to come after it.
    parse_sets(GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_ATTACK_SET, demo_guardian8_set);
    parse_sets(SEQ_ANIM_GUESTS, SEQ_ANIM_GUESTS, [](uint16_t) { return demo_ending_anim(); });
    fade_reset();
}

void EndingRunTest::TearDown()
{
    fade_reset();
    GameRunTest::TearDown();
}

// Adds the ending's entries to the base list, so the boot and title texts stay available.
std::vector<TextCodes> EndingRunTest::texts() const
{
    std::vector<TextCodes> entries = GameRunTest::texts();
    demo_ending_texts(entries, false);
    return entries;
}

// The player must stand at the farewell door. The test is followed by what exists: shop, first
// scene, second scene, clear time, then title.
void EndingRunTest::farewell_door_to_title()
{
    {
        SCOPED_TRACE("the farewell door");
        play({{1, {ACTION_MENU_UP}}, {1, {}}});
        run_until([] { return made_by(shop_create) != nullptr; }, 400);
        ASSERT_NE(made_by(shop_create), nullptr);
        // The keeper's words, typed to their page break; a confirm passes it.
        const auto words_shown = [] {
            // The shop is looked up anew on each call, so a shop or window that is not there yet
            // gives false instead of a stale pointer.
            const Task* shop = made_by(shop_create);
            const Task* window = shop ? static_cast<const Task*>(shop->ptrs[SHOP_PTR_WINDOW]) : nullptr;
            return window && window->state == MSGWIN_WAITING;
        };
        run_until(words_shown, 600);
        ASSERT_TRUE(words_shown()) << "the keeper's farewell";
        play({{1, {ACTION_CONFIRM}}, {1, {}}});
        run_until([] { return made_by(seq_ending_part1_create) != nullptr; }, 1200);
        ASSERT_NE(made_by(seq_ending_part1_create), nullptr);
        EXPECT_EQ(made_by(shop_create), nullptr);
        EXPECT_EQ(made_by(player_create), nullptr) << "the ending clears play";
    }
    {
        SCOPED_TRACE("the ending");
        run_until([] { return made_by(seq_ending_part2_create) != nullptr; }, 3000);
        ASSERT_NE(made_by(seq_ending_part2_create), nullptr) << "the first scene washes into the second";
        // Remembers that the staff roll was seen at some frame, since it may be gone by the time
        // the clear time appears.
        bool roll = false;
        run_until([&] {
            roll = roll || made_by(seq_staff_roll_create) != nullptr;
            return made_by(seq_clear_time_create) != nullptr;
        }, 6000);
        EXPECT_TRUE(roll) << "the staff roll";
        ASSERT_NE(made_by(seq_clear_time_create), nullptr) << "the clear time";
        // The confirm waits for the closable flag, because a press before it might not close the
        // screen.
        run_until([] { return (flag_words[3] & SEQ_FW3_CLOSABLE) != 0; }, 600);
        ASSERT_NE(flag_words[3] & SEQ_FW3_CLOSABLE, 0u);
        play({{1, {ACTION_CONFIRM}}, {1, {}}});
        run_until([] { return made_by(fade_create) != nullptr; }, 10);
        EXPECT_NE(made_by(fade_create), nullptr) << "the confirm fades out";
        run_until([] { return made_by(title_create) != nullptr; }, 600);
        ASSERT_NE(made_by(title_create), nullptr);
    }
}
