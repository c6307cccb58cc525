// The whole game as one program on the demo world: the start-up check with no
// options file, the attract sequence skipped, the title, a new game with the
// opening demo, play in the courtyard (creatures, switches, talk, the menu, a
// save and a continue from the title), guardian 0's gate, its fight and the
// room's exit. Every step runs the program's own frame order with scripted keys
// and checks that each hand-over leaves no task, bit or run window behind.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "creatures/blackdog.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/sheet_walker.h"
#include "creatures/hanuman.h"
#include "creatures/leucrocota.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "core/task.h"
#include "data/userfiles.h"
#include "events/fieldctl.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/bossroom.h"
#include "guardians/guardians.h"
#include "world/bossroom_state.h"
#include "events/talk.h"
#include "events/talk_point.h"
#include "support/demo/courtyard_ways.h"
#include "events/popup.h"
#include "app/game.h"
#include "gimmicks/bonus_sprite.h"
#include "gimmicks/strike_switch.h"
#include "gimmicks/tile_gate.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "input/bindings.h"
#include "player/player.h"
#include "screens/dialog.h"
#include "screens/gameover.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "data/image_bytes.h"
#include "screens/menu.h"
#include "screens/menu_warp.h"
#include "gimmicks/passages.h"
#include "screens/menu_items.h"
#include "screens/title.h"
#include "support/alloc_count.h"
#include "support/demo_game.h"
#include "support/demo/guardian0.h"
#include "support/frame_stepper.h"
#include "support/game_run.h"
#include "support/guardian0_blows.h"
#include "support/object_bench.h"
#include "support/play_free.h"
#include "support/scripted_input.h"
#include "support/screen_objects.h"
#include "support/scripted_weapon.h"
#include "support/temp_dirs.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/room.h"
#include "render/view.h"
#include "world/overlay.h"
#include "world/world.h"

namespace {

// A creature's blow at the player every few frames while set.
bool strike_player = false;
// Blows on guardian 0's weak points while set.
bool strike_weak_point = false;

// The key action that opens menu page 7.
constexpr int ACTION_PAGE_CONFIG = 30;

// Scripted blows of the main weapon: every few frames a player's attack box,
// with a new attack id, over the target's place (or nothing while none is set).
Task* strike_target = nullptr;
constexpr int STRIKE_EVERY = 6;
constexpr int32_t STRIKE_DAMAGE = 4;
// A strengthened weapon's blow: the guardian falls before its contact and orbs
// wear down a player who stands still.
constexpr int32_t GUARDIAN_STRIKE_DAMAGE = 12;

void striker_post_update(Task* t)
{
    if (!player_task || ++t->work[0] % STRIKE_EVERY)
        return;
    if (strike_player)
        hitbox_register(HITBOX_CREATURE_ATTACK, 2, player_task->x + 10.0f, player_task->y + 10.0f, 20.0f, 20.0f, t, 0,
                        0, 0);
    if (strike_weak_point) {
        // Either side's weak point, by turns.
        guardian0_weak_point_blow((t->work[0] / STRIKE_EVERY) % 2, GUARDIAN_STRIKE_DAMAGE);
        return;
    }
    if (!strike_target || !strike_target->active)
        return;
    // Boxes lie in screen coordinates.
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    scripted_blow(STRIKE_DAMAGE, strike_target->x - sx - 50.0f, strike_target->y - sy - 50.0f, 100.0f, 100.0f);
}
bool striker_update(Task*)
{
    return true;
}
void striker_create(Task* t)
{
    t->work[0] = 0;
    t->update_fn = striker_update;
    t->post_update_fn = striker_post_update;
}

struct SliceTest : GameRunTest {
    void SetUp() override
    {
        GameRunTest::SetUp();
        parse_sets(207, 212, demo_guardian0_set);
    }
    void TearDown() override
    {
        strike_target = nullptr;
        strike_player = false;
        strike_weak_point = false;
        GameRunTest::TearDown();
    }

    // Strikes the creature until it is gone; the frames it took.
    static int beat(Task* creature, int limit = 600)
    {
        strike_target = creature;
        const int frames = run_until([&] { return !creature->active || creature->create_fn == nullptr; }, limit);
        strike_target = nullptr;
        return frames;
    }
    // Walks toward x (room coordinates), jumping over what stops the walk, until
    // done holds, at most limit frames; then stands.
    template <typename Done>
    static void walk_toward(float x, Done done, int limit = 600)
    {
        float last = player_room_x();
        int still = 0, jump = 0;
        for (int f = 0; f < limit && !done(); f++) {
            // A pickup on the way opens its item window: confirmed away.
            if (made_by(popup_item_get_create)) {
                hold({ACTION_CONFIRM});
                hold({}, 3);
                continue;
            }
            const int way = x > player_room_x() + 20.0f ? ACTION_RIGHT : ACTION_LEFT;
            still = std::abs(player_room_x() - last) < 0.5f && player_task->state == PLAYER_GROUND ? still + 1 : 0;
            last = player_room_x();
            if (still >= 3)
                jump = 12;
            if (jump > 0) {
                jump--;
                hold({way, ACTION_JUMP});
            } else {
                hold({way});
            }
        }
        input_script_keys({});
        for (int f = 0; f < 120 && player_task->state != PLAYER_GROUND; f++)
            step();
    }
    // Walks into the task until it is gone.
    static void walk_into(Task* t, int limit = 600)
    {
        const TaskFn creator = t->create_fn;
        float sx, sy;
        room_get_scroll(view_index, &sx, &sy);
        walk_toward(t->x + sx, [&] { return !t->active || t->create_fn != creator; }, limit);
    }
    // Walks until the player's middle is within 10 pixels of x, then steps
    // there a frame at a time.
    static void walk_to(float x)
    {
        walk_toward(x, [&] { return std::abs(player_room_x() + 20.0f - x) < 10.0f; });
        for (int f = 0; f < 200; f++) {
            if (made_by(popup_item_get_create)) {
                hold({ACTION_CONFIRM});
                hold({}, 3);
                continue;
            }
            const float off = player_room_x() + 20.0f - x;
            if (std::abs(off) < 6.0f && player_task->state == PLAYER_GROUND)
                break;
            hold({off < 0.0f ? ACTION_RIGHT : ACTION_LEFT});
            hold({}, 4);
        }
        // A pickup taken on the last step: its window confirmed away.
        for (int f = 0; f < 120 && made_by(popup_item_get_create); f++) {
            hold({ACTION_CONFIRM});
            hold({}, 3);
        }
    }
    // A beaten guardian 0 shows its banner, then its room's exit leads back
    // into the gate chamber, beside the gate.
    template <typename Alive>
    static void banner_and_out(Task* guardian, Alive alive)
    {
        run_until([&] { return !alive() || guardian->state == GUARDIAN0_BANNER; }, 900);
        ASSERT_EQ(guardian->state, GUARDIAN0_BANNER);
        EXPECT_NE(bossroom_banner, nullptr);
        run_until([&] { return !alive(); }, 1200);
        run_until([] { return made_by(fieldctl_create) && player_task && !(flag_words[0] & FIELDCTL_FW0_HELD); },
                  600);
        step(60);
        EXPECT_EQ(cur_field, 1);
        EXPECT_EQ(cur_room, DEMO_GATE0_ROOM);
        EXPECT_EQ(cur_screen, 0);
        EXPECT_EQ(player_room_x(), float(DEMO_GATE0_RETURN_X)) << "beside the gate";
        EXPECT_EQ(player_task->state, PLAYER_GROUND);
    }
    // From the courtyard's first screen down its doorway into the gate chamber,
    // to stand at guardian 0's gate; false when the chamber never came.
    static bool to_guardian0_gate()
    {
        walk_to(float(DEMO_GATE0_DOOR_X + 20));
        play({{1, {ACTION_MENU_DOWN}}, {1, {}}});
        run_until([] { return cur_room == DEMO_GATE0_ROOM && !(flag_words[0] & FIELDCTL_FW0_HELD) &&
                              player_task->state == PLAYER_GROUND; },
                  600);
        if (cur_room != DEMO_GATE0_ROOM)
            return false;
        walk_to(float(DEMO_GATE0_X + 19));
        return true;
    }
    // The courtyard's light as a new game shows it on the start screen: its
    // overlay drawn in full, the player's light among those punched into it.
    static void expect_courtyard_lit()
    {
        Task* overlay = running(room_overlay_update);
        ASSERT_NE(overlay, nullptr) << "the courtyard's light";
        EXPECT_EQ(overlay->work[OVERLAY_WORK_HIDDEN], 0);
        EXPECT_EQ(overlay->floats[OVERLAY_FLOAT_FADE], 1.0f);
        Task* const* lights = room_overlay_lights;
        EXPECT_NE(std::find(lights, lights + room_overlay_light_count, player_task->ptrs[1]),
                  lights + room_overlay_light_count)
            << "the player's light";
    }
    // Holds the actions until the player is on the screen, at most limit frames.
    static bool walk_to_screen(std::initializer_list<int> actions, int screen, int limit = 900)
    {
        for (int f = 0; f < limit; f++) {
            if (cur_screen == screen && !(flag_words[0] & FIELDCTL_FW0_HELD)) {
                input_script_keys({});
                return true;
            }
            hold(actions);
        }
        return false;
    }
};

TEST_F(SliceTest, FromBootToGuardianZeroAndOutOfItsRoom)
{
    boot_to_play();
    if (HasFatalFailure())
        return;
    step(60);
    {
        SCOPED_TRACE("the start screen's light in a new game");
        expect_courtyard_lit();
    }
    Task* striker = task_create(20, striker_create);
    ASSERT_NE(striker, nullptr);

    {
        SCOPED_TRACE("creatures");
        Task* walker = made_by(creature1_create);
        Task* leucrocota = made_by(leucrocota_create);
        ASSERT_NE(walker, nullptr);
        ASSERT_NE(leucrocota, nullptr);
        EXPECT_LT(beat(walker), 600);
        EXPECT_NE(made_by(fx_defeat_effect_create), nullptr);
        EXPECT_LT(beat(leucrocota), 600);
        EXPECT_EQ(game_flags[120], 1);
        ASSERT_TRUE(walk_to_screen({ACTION_LEFT}, 0));
        // Play on the busiest screen, its creatures after the player: no frame
        // allocates.
        alloc_count_start();
        step(60);
        EXPECT_EQ(alloc_count_stop(), 0u) << "allocations over 60 frames in the field";
        EXPECT_EQ(game_flags[102], 1) << "the start screen's left edge arms the switch and the gates";
        const struct {
            TaskFn creator;
            int flag;
        } fighters[] = {{creature2_create, 121}, {blackdog_create, 122}, {hanuman_create, 123}};
        for (const auto& f : fighters)
            ASSERT_NE(made_by(f.creator), nullptr) << f.flag;
        for (const auto& f : fighters) {
            // The blows at one can fell another close by (hanuman walks the
            // ledge the flyer hangs under).
            if (Task* c = made_by(f.creator))
                EXPECT_LT(beat(c), 600) << f.flag;
            EXPECT_EQ(game_flags[f.flag], 1);
        }
        step(120);
        ASSERT_TRUE(walk_to_screen({ACTION_RIGHT}, 1)) << cur_screen << " " << player_task->x << "," << player_task->y;
        EXPECT_EQ(made_by(creature1_create), nullptr);
        EXPECT_EQ(made_by(leucrocota_create), nullptr);
        ASSERT_TRUE(walk_to_screen({ACTION_LEFT}, 0));
        for (TaskFn creator : {creature2_create, blackdog_create, hanuman_create})
            EXPECT_EQ(made_by(creator), nullptr);
        step(120);
        EXPECT_EQ(made_by(fx_defeat_effect_create), nullptr);
    }

    {
        SCOPED_TRACE("switches");
        Task* strike = made_by(gim_strike_switch_create);
        Task* gate = made_by(gim_tile_gate_create);
        ASSERT_NE(strike, nullptr);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(strike->state, GIM_STRIKE_ARMED) << "flag 102 arms it";
        EXPECT_EQ(gate->state, GIM_GATE_CLOSED);
        strike_target = strike;
        run_until([&] { return strike->state != GIM_STRIKE_ARMED; }, 60);
        strike_target = nullptr;
        EXPECT_EQ(strike->state, GIM_STRIKE_STRUCK);
        run_until([] { return game_flags[112] == 1; }, 200);
        EXPECT_EQ(game_flags[112], 1);
        // The gate reads its flag in its next update and moves for 12 frames.
        int opening = 0;
        for (int f = 0; f < 30 && gate->state != GIM_GATE_OPEN; f++) {
            step();
            opening += gate->state == GIM_GATE_OPENING;
        }
        EXPECT_EQ(gate->state, GIM_GATE_OPEN);
        EXPECT_EQ(opening, 12);
        Task* bonus = nullptr;
        run_until([&] { return (bonus = made_by(gim_bonus_sprite_create)) != nullptr; }, 200);
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->work[1], 19);
        walk_into(bonus);
        EXPECT_EQ(game_flags[113], 1) << bonus->x << "," << bonus->y << " " << player_task->x << "," << player_task->y;
        EXPECT_GE(inv_counts[19], 1);
        // The item's window holds play until it is confirmed.
        const int before_window = steady_tasks();
        run_until([] { return made_by(popup_item_get_create) != nullptr; }, 30);
        ASSERT_NE(made_by(popup_item_get_create), nullptr);
        EXPECT_NE(flag_words[1] & POPUP_FW1_ITEM_WINDOW_OPEN, 0u);
        play({{40, {}}, {1, {ACTION_CONFIRM}}, {1, {}}});
        run_until([] { return made_by(popup_item_get_create) == nullptr; }, 120);
        step(30);
        expect_play_free();
        EXPECT_LE(steady_tasks(), before_window);
        // The timer turns flag 41 over every 1.5 seconds; the timed trigger counts
        // in flag 42 how often it held for half a second.
        const uint8_t counted = game_flags[42];
        bool seen[2] = {};
        for (int f = 0; f < 200; f++) {
            step();
            seen[game_flags[41] & 1] = true;
        }
        EXPECT_TRUE(seen[0] && seen[1]);
        EXPECT_GT(game_flags[42], counted);
    }

    {
        SCOPED_TRACE("talk");
        // Down through the hole in the floor left of the switch into the crypt:
        // a walk left drops into it.
        ASSERT_TRUE(walk_to_screen({ACTION_LEFT}, 2));
        EXPECT_EQ(cur_room, 2);
        // The talk key, as its pickup on the start screen gives it, selected.
        inv_add(TALK_POINT_ITEM, 1, 0);
        equipment_table[EQUIP_SLOT_USE_ITEM] = TALK_POINT_ITEM;
        step(120);  // the fall and the landing
        walk_to(DEMO_TALK_X + 20);
        play({{20, {}}});
        const int16_t before = task_used_count;
        play({{1, {ACTION_ITEM}}, {1, {}}});
        run_until([] { return made_by(talk_create) != nullptr; }, 60);
        ASSERT_NE(made_by(talk_create), nullptr);
        for (int f = 0; f < 3000 && made_by(talk_create); f++)
            hold(f % 20 == 0 ? std::initializer_list<int>{ACTION_CONFIRM} : std::initializer_list<int>{});
        ASSERT_EQ(made_by(talk_create), nullptr);
        step(30);
        EXPECT_EQ(game_flags[DEMO_TALKED_FLAG], 1);
        expect_play_free();
        EXPECT_EQ(task_used_count, before);
    }

    {
        SCOPED_TRACE("menu");
        const int16_t before = task_used_count;
        play({{1, {ACTION_MENU}}, {1, {}}});
        run_until([] { return made_by(menu_create) != nullptr; }, 30);
        Task* menu = made_by(menu_create);
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(flag_words[0] & FIELDCTL_FW0_MENU_OPEN, 0u);
        step(40);
        EXPECT_EQ(menu->state, 0) << "the item page";
        cursor_to_item(menu, 19);
        ASSERT_EQ(menu->work[MENU_ITEMS_WORK_ITEM], 19);
        play({{1, {ACTION_CONFIRM}}, {10, {}}});
        EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], 19) << "the probe goes on the sub-weapon button";
        play({{1, {17}}, {30, {}}});
        EXPECT_EQ(menu->state, 1) << "the equipment page";
        play({{1, {16}}, {30, {}}});
        EXPECT_EQ(menu->state, 0);
        play({{1, {ACTION_CANCEL}}, {1, {}}});
        run_until([] { return made_by(menu_create) == nullptr; }, 120);
        ASSERT_EQ(made_by(menu_create), nullptr);
        step(10);
        expect_play_free();
        EXPECT_EQ(task_used_count, before);
    }

    // What the save must hold.
    const uint16_t kept_flags[] = {102, 112, 113, 120, 121, 122, 123, DEMO_TALKED_FLAG};
    {
        SCOPED_TRACE("save");
        walk_to(DEMO_SAVE_X + 20);
        step(60);
        const int16_t before = task_used_count;
        save_to_first_slot();
        if (HasFatalFailure())
            return;
        step(10);
        expect_play_free();
        EXPECT_EQ(task_used_count, before);
        EXPECT_EQ(flag_words[4] & SAVE_SCREEN_FW4_OPEN, 0u);

        char name[SAVE_SLOT_NAME_SIZE];
        save_slot_name(name, 0);
        std::vector<uint8_t> slot;
        ASSERT_TRUE(temp_read_file(file_user_folder + "/save/" + name, slot));
        ASSERT_EQ(slot.size(), size_t(SAVE_SLOT_SIZE));
        EXPECT_EQ(slot[SAVE_FIELD], 1);
        EXPECT_EQ(slot[SAVE_ROOM], 2);
        EXPECT_EQ(slot[SAVE_SCREEN], 2);
        for (uint16_t flag : kept_flags)
            EXPECT_EQ(slot[SAVE_FLAGS + flag], 1) << flag;
        for (int item : {19, int(TALK_POINT_ITEM)})
            EXPECT_EQ(be16_get(slot.data() + SAVE_COUNTS + 2 * item), inv_counts[item]) << item;
        EXPECT_GE(inv_counts[19], 1);
    }

    {
        SCOPED_TRACE("game over, the title and a continue");
        // Blows until the player falls; the game-over screen leads to the title.
        player_task->life = 1;
        strike_player = true;
        run_until([] { return made_by(menu_gameover_create) != nullptr; }, 600);
        strike_player = false;
        Task* title = game_over_to_title();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(made_by(fieldctl_create), nullptr);
        EXPECT_EQ(made_by(player_create), nullptr);
        for (uint16_t flag : kept_flags)
            game_flags[flag] = 0;  // nothing of them may come from memory
        load_first_slot(title);
        if (HasFatalFailure())
            return;
        step(60);
        ASSERT_NE(player_task, nullptr);
        EXPECT_EQ(cur_field, 1);
        EXPECT_EQ(cur_room, 2);
        EXPECT_EQ(cur_screen, 2);
        EXPECT_NEAR(player_room_x() + 20.0f, DEMO_SAVE_X + 20, 20.0f);
        for (uint16_t flag : kept_flags)
            EXPECT_EQ(game_flags[flag], 1) << flag;
        EXPECT_GE(inv_counts[19], 1);
        EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], 19);
        expect_play_free();
        EXPECT_EQ(running(striker_update), nullptr) << "leaving play ended every task";
        ASSERT_NE(task_create(20, striker_create), nullptr);
    }

    {
        SCOPED_TRACE("the way back up to the gate");
        walk_to(DEMO_ENTRANCE_X + 20);
        play({{1, {ACTION_DOWN}}, {1, {}}});
        run_until([] { return cur_room == 1; }, 300);
        ASSERT_EQ(cur_room, 1) << "down into the broken stair";
        step(60);
        for (int f = 0; f < 200 && player_task->state != PLAYER_GROUND; f++)
            hold({f % 20 < 10 ? ACTION_DOWN : ACTION_JUMP});
        ASSERT_EQ(player_task->state, PLAYER_GROUND);
        walk_toward(-100.0f, [] { return cur_room == 2; }, 900);
        ASSERT_EQ(cur_room, 2);
        // The same field: the view scrolls into the start screen.
        run_until([] { return !(flag_words[0] & FIELDCTL_FW0_HELD); }, 300);
        ASSERT_EQ(cur_screen, 1) << "the stair's west doorway leads into the start screen";
        step(60);
        {
            SCOPED_TRACE("the start screen's light in the loaded game");
            expect_courtyard_lit();
        }
        walk_toward(-100.0f, [] { return cur_screen == 0; }, 900);
        run_until([] { return !(flag_words[0] & FIELDCTL_FW0_HELD); }, 300);
        ASSERT_EQ(cur_screen, 0);
        step(60);
        // The broken stair's flag switch set the warp screen's bar, and nothing on
        // the way clears it; the guardian room's exit below does.
        expect_play_free(BOSSROOM_FW1_STRIKE);
    }

    {
        SCOPED_TRACE("gate and guardian");
        ASSERT_TRUE(to_guardian0_gate());
        step(10);
        Task* gate = running(gim_field_gate_update);
        ASSERT_NE(gate, nullptr);
        run_until([&] { return gate->state == GIM_GUARD_GATE_READY; }, 400);
        ASSERT_EQ(gate->state, GIM_GUARD_GATE_READY) << "the probe is owned";
        // The chamber, as the room's exit brings the player back to it.
        const int field_tasks = steady_tasks();
        const int16_t probes = inv_counts[19];
        const ScreenObjects before = ScreenObjects::now();
        play({{1, {ACTION_SUB_WEAPON}}, {1, {}}});
        run_until([&] { return gate->state != GIM_GUARD_GATE_READY; }, 120);
        bool curtain = false;
        run_until([&] {
            curtain = curtain || made_by(bossroom_curtain_create) != nullptr;
            return bossroom_guardian != nullptr;
        }, 900);
        EXPECT_TRUE(curtain);
        ASSERT_EQ(bossroom_curtain_active, 0);
        expect_nothing_left_behind(before);
        EXPECT_EQ(inv_counts[19], probes - 1) << "the strike spends one probe";
        ASSERT_NE(bossroom_guardian, nullptr);
        Task* guardian = bossroom_guardian;
        EXPECT_EQ(guardian->create_fn, guardian0_create);
        EXPECT_EQ(game_flags[DEMO_GATE0_ENTERED_FLAG], 1);
        run_until([&] { return guardian->state == GUARDIAN0_WAIT || guardian->state == GUARDIAN0_TO_LEFT; }, 900);
        strike_weak_point = true;
        const uint32_t serial = guardian->serial;
        alloc_count_start();
        step(30);
        EXPECT_EQ(alloc_count_stop(), 0u) << "allocations over 30 frames of the fight";
        auto alive = [&] { return guardian->active && guardian->serial == serial; };
        // The player stands where the gate left it (the courtyard's creatures may
        // have hurt it on the way), and the weak points' blows neither hurt it nor
        // move it.
        const int32_t start_life = player_task->life;
        ASSERT_GT(start_life, 0);
        const float start_x = player_task->x, start_y = player_task->y;
        int32_t lowest = start_life;
        float left = start_x, right = start_x, top = start_y;
        for (int f = 0; f < 8000 && alive() && guardian->state < GUARDIAN0_DYING; f++) {
            step();
            lowest = std::min(lowest, player_task->life);
            left = std::min(left, player_task->x);
            right = std::max(right, player_task->x);
            top = std::min(top, player_task->y);
        }
        EXPECT_EQ(lowest, start_life) << "the orbs pass it by";
        EXPECT_EQ(left, start_x);
        EXPECT_EQ(right, start_x);
        EXPECT_EQ(top, start_y);
        strike_weak_point = false;
        ASSERT_TRUE(alive());
        ASSERT_GE(guardian->state, GUARDIAN0_DYING) << guardian->life;
        banner_and_out(guardian, alive);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(player_task->life, player_max_life * 32) << "the won exit heals";
        EXPECT_EQ(game_flags[DEMO_GATE0_SEEN_FLAG], 1);
        EXPECT_EQ(game_flags[DEMO_GATE0_ENTERED_FLAG], 1);
        EXPECT_EQ(steady_tasks(), field_tasks) << "no task of the room or the fight is left";
    }

    {
        SCOPED_TRACE("end state");
        expect_play_free();
        EXPECT_EQ(guardian_active, 0);
        EXPECT_EQ(running(guardian0_update), nullptr);
    }

    {
        SCOPED_TRACE("warp screen after the fight");
        // The gate's strike barred the warp screen's ring; the room's exit lifted it.
        if (inv_counts[40] == 0)
            inv_add(40, 1, 0);
        play({{1, {ACTION_WARP_SCREEN}}, {1, {}}});
        run_until([] { return made_by(menu_warp_create) != nullptr; }, 30);
        Task* screen = made_by(menu_warp_create);
        ASSERT_NE(screen, nullptr);
        step(60);
        EXPECT_EQ(screen->ptrs[MENU_WARP_PTR_NO_WARP_PANEL], nullptr) << "not \"No warp from here.\"";
        play({{1, {ACTION_ITEM}}, {1, {}}});
        run_until([&] { return screen->state == MENU_WARP_RING; }, 120);
        EXPECT_EQ(screen->state, MENU_WARP_RING) << "the ring opens";
        play({{1, {ACTION_CANCEL}}, {30, {}}, {1, {ACTION_CANCEL}}, {1, {}}});
        run_until([] { return made_by(menu_warp_create) == nullptr; }, 300);
        step(30);
        expect_play_free();
    }
}

// A new player's way from the title to guardian 0 and back with the keyboard
// alone, as the README tells it: no blow, flag or item but those the keys bring.
TEST_F(SliceTest, HeldKeysAloneLeadFromANewGameToGuardianZerosBannerAndBack)
{
    boot_to_play();
    if (HasFatalFailure())
        return;
    {
        SCOPED_TRACE("the strike switch and the probe");
        ASSERT_TRUE(walk_to_screen({ACTION_LEFT}, 0));
        EXPECT_EQ(game_flags[102], 1);
        Task* strike = made_by(gim_strike_switch_create);
        ASSERT_NE(strike, nullptr);
        // From the right, facing the switch, a swing at a time.
        walk_to(strike->x + 65.0f);
        hold({ACTION_LEFT});
        for (int i = 0; i < 10 && strike->state == GIM_STRIKE_ARMED; i++)
            play({{1, {ACTION_MAIN_WEAPON}}, {30, {}}});
        ASSERT_GE(strike->state, GIM_STRIKE_STRUCK) << player_room_x() << " life " << player_task->life;
        Task* bonus = nullptr;
        run_until([&] { return (bonus = made_by(gim_bonus_sprite_create)) != nullptr; }, 200);
        ASSERT_NE(bonus, nullptr);
        walk_into(bonus);
        for (int f = 0; f < 300 && (inv_counts[19] < 1 || made_by(popup_item_get_create)); f++)
            play({{1, {ACTION_CONFIRM}}, {10, {}}});
        EXPECT_EQ(inv_counts[19], 1);
        EXPECT_EQ(made_by(popup_item_get_create), nullptr);
    }
    {
        SCOPED_TRACE("the probe on C");
        equip_from_menu(19);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], 19);
    }
    {
        SCOPED_TRACE("the gate");
        ASSERT_TRUE(to_guardian0_gate());
        Task* gate = running(gim_field_gate_update);
        ASSERT_NE(gate, nullptr);
        run_until([&] { return gate->state == GIM_GUARD_GATE_READY; }, 400);
        ASSERT_EQ(gate->state, GIM_GUARD_GATE_READY);
        const ScreenObjects before = ScreenObjects::now();
        play({{1, {ACTION_SUB_WEAPON}}, {1, {}}});
        run_until([] { return bossroom_guardian != nullptr; }, 900);
        ASSERT_NE(bossroom_guardian, nullptr) << "life " << player_task->life;
        ASSERT_EQ(bossroom_curtain_active, 0);
        expect_nothing_left_behind(before);
    }
    {
        SCOPED_TRACE("the fight");
        Task* guardian = bossroom_guardian;
        const uint32_t serial = guardian->serial;
        auto alive = [&] { return guardian->active && guardian->serial == serial; };
        // A weak point at a time, the other after a while: 65 pixels to its side,
        // out of reach of its touch, facing it, a low jump (the weak points hang
        // at a short jump's height) and a swing at its top.
        constexpr int jump_held = 10;  // frames the jump key is held
        int air = 0;
        bool swung = false;
        float last_y = 0.0f;
        for (int f = 0; f < 12000 && alive() && guardian->state < GUARDIAN0_DYING && player_task->life > 0; f++) {
            float wx, wy;
            const int side = f / 900 % 2;
            if (!guardian0_weak_point_at(side, wx, wy) && !guardian0_weak_point_at(1 - side, wx, wy)) {
                hold({});
                continue;
            }
            const float middle = player_task->x + 20.0f;
            const float stand = wx + (middle > wx ? 65.0f : -65.0f);
            if (player_task->state == PLAYER_GROUND && std::abs(middle - stand) > 8.0f) {
                hold({middle < stand ? ACTION_RIGHT : ACTION_LEFT});
                continue;
            }
            const int face = middle < wx ? ACTION_RIGHT : ACTION_LEFT;
            if (player_task->state == PLAYER_GROUND) {
                play({{1, {face}}, {1, {ACTION_JUMP}}});
                air = 0;
                swung = false;
            } else if (++air < jump_held) {
                hold({ACTION_JUMP});
            } else if (!swung && player_task->y >= last_y) {
                hold({ACTION_MAIN_WEAPON});
                swung = true;
            } else {
                hold({});
            }
            last_y = player_task->y;
        }
        ASSERT_TRUE(alive());
        ASSERT_GE(guardian->state, GUARDIAN0_DYING) << "life " << guardian->life << ", player's " << player_task->life;
        banner_and_out(guardian, alive);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(player_task->life, player_max_life * 32);
        expect_play_free();
    }
    {
        SCOPED_TRACE("on through the chamber's hole");
        // Right past the gate, down the hole beside it, into the courtyard beside
        // its doorway.
        for (int f = 0; f < 600 && cur_room == DEMO_GATE0_ROOM; f++)
            hold({ACTION_RIGHT});
        input_script_keys({});
        run_until([] { return cur_room == 2 && !(flag_words[0] & FIELDCTL_FW0_HELD) &&
                              player_task->state == PLAYER_GROUND; },
                  300);
        EXPECT_EQ(cur_room, 2);
        EXPECT_EQ(cur_screen, 0);
        EXPECT_NEAR(player_room_x() + 20.0f, DEMO_GATE0_DOOR_X, 60.0f) << "beside the doorway";
    }
}

// The screens that open over play and close again: the warp-destination
// screen, menu page 7 (its configuration page closes at once while it is not
// built) and the shop door (its visit ends at once while the shop is not built).
// Each leaves play as it found it: no bit, the whole run window, the same tasks.
TEST_F(SliceTest, ScreensOpenedFromTheFieldHandPlayBack)
{
    world_start_at(0, WORLD_START_LIFE, 1, 2, 2, 500.0f, 392.0f, WORLD_START_MAX_LIFE);
    task_push_int(0);
    ASSERT_NE(task_create(FIELDCTL_TASK_LIST, fieldctl_create), nullptr);
    inv_add(40, 1, 0);  // the warp screen's item
    step(120);
    expect_play_free();

    {
        SCOPED_TRACE("warp screen");
        const int16_t before = task_used_count;
        play({{1, {ACTION_WARP_SCREEN}}, {1, {}}});
        run_until([] { return made_by(menu_warp_create) != nullptr; }, 30);
        ASSERT_NE(made_by(menu_warp_create), nullptr);
        EXPECT_NE(flag_words[0] & FIELDCTL_FW0_WARP_SCREEN, 0u);
        step(60);
        play({{1, {ACTION_CANCEL}}, {1, {}}});
        run_until([] { return made_by(menu_warp_create) == nullptr; }, 200);
        ASSERT_EQ(made_by(menu_warp_create), nullptr);
        step(30);
        expect_play_free();
        EXPECT_EQ(task_used_count, before);
    }
    {
        SCOPED_TRACE("menu page 7");
        const int16_t before = task_used_count;
        play({{1, {ACTION_PAGE_CONFIG}}, {60, {}}, {1, {ACTION_CANCEL}}, {1, {}}});
        run_until([] { return made_by(menu_create) == nullptr; }, 200);
        ASSERT_EQ(made_by(menu_create), nullptr);
        step(30);
        expect_play_free();
        EXPECT_EQ(task_used_count, before);
    }
    {
        SCOPED_TRACE("shop door");
        // The crypt's door at its right end, to the shop of picked messages.
        Task* door = nullptr;
        for (Task* d : running_all(gim_warp_gate_update))
            if (!door || d->x > door->x)
                door = d;
        ASSERT_NE(door, nullptr);
        walk_to(door->x + 20.0f);
        step(20);
        const int16_t before = task_used_count;
        play({{1, {ACTION_UP}}, {1, {}}});
        run_until([&] { return door->state != 0; }, 30);
        EXPECT_NE(door->state, 0) << "the door takes the player";
        // In the shop: its messages confirmed, then down at the counter leaves.
        for (int f = 0; f < 1500 && !(door->state == 0 && !(flag_words[0] & FIELDCTL_FW0_HELD)); f++)
            hold(f % 40 == 0 ? std::initializer_list<int>{ACTION_CONFIRM}
                 : f % 40 == 20 ? std::initializer_list<int>{ACTION_MENU_DOWN}
                                : std::initializer_list<int>{});
        step(60);
        expect_play_free();
        EXPECT_EQ(task_used_count, before);
        EXPECT_EQ(cur_screen, 2);
    }
}

// A gate into a guardian room without a guardian (room 10 on the crypt gate's
// screen): the room lets go of the player at once and leaves by its second
// way, and play comes back as it was.
TEST_F(SliceTest, AGateToARoomWithoutAGuardianHandsPlayBack)
{
    game_flags[102] = 1;
    world_start_at(0, WORLD_START_LIFE, 1, 2, 3, float(DEMO_GATE10_X - 640 - 1), 392.0f, WORLD_START_MAX_LIFE);
    task_push_int(0);
    ASSERT_NE(task_create(FIELDCTL_TASK_LIST, fieldctl_create), nullptr);
    inv_add(19, 1, 0);
    equipment_table[EQUIP_SLOT_SUB_WEAPON] = 19;
    step(120);
    Task* gate = running(gim_field_gate_update);
    ASSERT_NE(gate, nullptr);
    run_until([&] { return gate->state == GIM_GUARD_GATE_READY; }, 400);
    ASSERT_EQ(gate->state, GIM_GUARD_GATE_READY);
    const int field_tasks = steady_tasks();
    play({{1, {ACTION_SUB_WEAPON}}, {1, {}}});
    run_until([] { return game_flags[DEMO_GATE10_ENTERED_FLAG] == 1; }, 900);
    ASSERT_EQ(game_flags[DEMO_GATE10_ENTERED_FLAG], 1);
    // Into the room (the player held inside the screen), and out again.
    run_until([] { return (flag_words[2] & BOSSROOM_FW2_SHOWN) != 0; }, 900);
    ASSERT_NE(flag_words[2] & BOSSROOM_FW2_SHOWN, 0u);
    run_until([] { return !(flag_words[2] & BOSSROOM_FW2_SHOWN); }, 1500);
    step(200);
    expect_play_free();
    EXPECT_EQ(guardian_active, 0);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 3);
    EXPECT_LE(steady_tasks(), field_tasks);
    for (TaskFn room_task : {bossroom_controller_create, bossroom_controller_create_silent,
                             bossroom_tile_animator_create, bossroom_curtain_create})
        EXPECT_EQ(made_by(room_task), nullptr);
}

}  // namespace
