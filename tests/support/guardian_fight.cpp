/*
 * Runs whole guardian fights inside the game for tests: it prepares the game's state, finds a
 * gate, strikes it with the probe and waits for the guardian room. A striker task then registers
 * blows at a fixed pace and, in the same post-update, records the player's life and movement in
 * one shared watch. After the fight, expect_won_and_left checks the way out and
 * expect_fight_within holds the watch against a budget. The watch must be read before TearDown
 * clears it.
 */
#include "support/guardian_fight.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/heap.h"
#include "data/datafile.h"
#include "data/mapfile.h"
#include "core/pacing.h"
#include "core/task.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/bossroom.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/anim_file.h"
#include "render/fade.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/play_controls.h"
#include "support/play_free.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// The placed types of the struck gates.
constexpr uint16_t TYPE_FIELD_GATE = 201, TYPE_FIELD_GATE_B = 46;

// One record serves the striker task, so a new start replaces the blow, damage and pace. A null
// armed pointer means that blows are not held back.
struct Striker {
    bool (*blow)(int32_t);
    int32_t damage;
    int every;
    const bool* armed;
} striker;
FightWatch watch;

void watch_player()
{
    const Task* p = player_task;
    if (bossroom_slot < 0 || !p || !p->active)
        return;
    // The first watched frame seeds the extremes. Left at zero, the lowest life and the left and
    // top limits would stay there.
    if (watch.frames++ == 0) {
        watch.start_life = watch.lowest_life = watch.life = p->life;
        watch.left = watch.right = p->x;
        watch.top = watch.bottom = p->y;
    }
    // A hit is a drop since the previous watched frame: life going 100, 96, 98, 95 counts two.
    // Several blows within one frame count once, and healing counts none.
    watch.hits += p->life < watch.life;
    watch.life = p->life;
    watch.lowest_life = std::min(watch.lowest_life, p->life);
    watch.left = std::min(watch.left, p->x);
    watch.right = std::max(watch.right, p->x);
    watch.top = std::min(watch.top, p->y);
    watch.bottom = std::max(watch.bottom, p->y);
}

void striker_post_update(Task* t)
{
    watch_player();
    // The counter advances while blows are held off too, so the pace keeps its beat: with every at
    // 8, blows fall due on counts 8, 16, 24.
    if (++t->work[0] % striker.every == 0 && (!striker.armed || *striker.armed))
        striker.blow(striker.damage);
}

void striker_create(Task* t)
{
    t->work[0] = 0;
    t->update_fn = [](Task*) { return true; };
    t->post_update_fn = striker_post_update;
}

}  // namespace

Task* fight_striker_start(bool (*blow)(int32_t), int32_t damage, int every, const bool* armed)
{
    // A pace below 1 becomes 1, because the post-update takes a remainder by it.
    striker = {blow, damage, every < 1 ? 1 : every, armed};
    watch = {};
    // List 20 lies inside the run window of lists 0 to 25 that SetUp opens; outside it the striker
    // would not run.
    return task_create(20, striker_create);
}

const FightWatch& fight_watch()
{
    return watch;
}

Task* hall_gate()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == gim_field_gate_b_create)
            return &task_pool[i];
    return nullptr;
}

Task* field_gate()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active &&
            (task_pool[i].create_fn == gim_field_gate_b_create || task_pool[i].create_fn == gim_field_gate_create))
            return &task_pool[i];
    return nullptr;
}

bool gate_stand(uint8_t field, uint8_t room, float& x, float& y)
{
    // The probe strikes along the player's middle; the gate's target is a
    // column 12..27 pixels into it. A pixel left of the gate, so that a gate at a
    // screen's right edge keeps the player on its screen.
    constexpr float MIDDLE = 20.0f, TARGET = 19.0f, PLAYER_HEIGHT = 48.0f, GATE_HEIGHT = 40.0f;
    if (field >= msd_base_world.field_count || room >= msd_base_world.fields[field].room_count)
        return false;
    const RoomMap& r = msd_base_world.fields[field].rooms[room];
    if (r.screen_count == 0)
        return false;
    // The search covers the room's first screen and takes the first gate placed there.
    const ScreenMap& s = r.screens[0];
    for (int i = 0; i < s.placement_count; i++) {
        const Placement& p = s.placements[i];
        if (p.type != TYPE_FIELD_GATE && p.type != TYPE_FIELD_GATE_B)
            continue;
        // This puts the player 1 pixel left of the gate and 8 above its top, so that both bottoms
        // are level: a gate at (300, 200) gives (299, 192).
        x = p.x + TARGET - MIDDLE;
        y = p.y + GATE_HEIGHT - PLAYER_HEIGHT;
        return true;
    }
    return false;
}

int tasks_made_by(std::initializer_list<TaskFn> creators)
{
    // A task is counted once for each matching entry, so the list should name each creator once.
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        for (TaskFn c : creators)
            n += task_pool[i].active && task_pool[i].create_fn == c;
    return n;
}

void GuardianFightTest::SetUp()
{
    DemoGameTest::SetUp();
    input_script_start();
    // As the game thread has them: its slow-motion count, and the run window of
    // play (lists 0..25) that it sets at boot.
    slow_motion_frames = &game_slow_motion_count;
    task_run_first = task_pending_first = 0;
    task_run_end = task_pending_end = 26;
    task_pending_flag = 0;
}

void DrawnFightTest::SetUp()
{
    GuardianFightTest::SetUp();
    // The clock is replaced after the base set-up, and TearDown restores it before the base is
    // taken down.
    clock_use_fake(true);
    fade_reset();
}

void DrawnFightTest::TearDown()
{
    clock_use_fake(false);
    fade_reset();
    GuardianFightTest::TearDown();
}

void GuardianFightTest::load_sets(uint16_t first, uint16_t last, MddFileDesc (*set)(uint16_t))
{
    // The table is value-initialised, so sets outside first..last stay empty. TearDown deletes it.
    sets = new AnimSet[ANIM_BASE_SET_COUNT]();
    anim_file_reset();
    anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};
    for (uint16_t id = first; id <= last; id++) {
        const std::vector<uint8_t> bytes = mdd_write(set(id));
        mdd_parse_bytes(&sets[id], bytes.data(), uint32_t(bytes.size()), anim_file_names[id]);
    }
}

bool GuardianFightTest::load_tree_set(uint16_t id)
{
    void* bytes = nullptr;
    // A size of 0 also covers a call before load_sets or an id beyond the table, so neither
    // reaches the file read or the parse.
    const uint32_t size = sets && id < ANIM_BASE_SET_COUNT ? file_read_data(&bytes, anim_file_names[id]) : 0;
    if (size == 0)
        return false;
    mdd_parse_bytes(&sets[id], static_cast<const uint8_t*>(bytes), size, anim_file_names[id]);
    heap_free(bytes);
    // A file that was read but yielded no cells still counts as a failure.
    return sets[id].cell_count > 0;
}

void GuardianFightTest::TearDown()
{
    watch = {};
    anim_file_reset();
    delete[] sets;
    sets = nullptr;
    DemoGameTest::TearDown();
}

bool GuardianFightTest::enter_from_hall(uint8_t room, int32_t life)
{
    // In the hall, a gate's room number is also the slot of the guardian it leads to.
    return enter_by_gate(DEMO_HALL_FIELD, room, room, life);
}

bool GuardianFightTest::enter_by_gate(uint8_t field, uint8_t room, int32_t slot, int32_t life,
                                      const std::vector<uint16_t>& flags)
{
    float x = 0.0f, y = 0.0f;
    if (!gate_stand(field, room, x, y))
        return false;
    world_start_at(0, life, field, room, 0, x, y, 20);
    // The flags are set after the world start and before the first frame stepped here, so they are
    // in place while the gate gets ready.
    for (uint16_t flag : flags)
        game_flags[flag] = 1;
    // The field-mode controller and the frame clearer, as the game has them:
    // among others the controller sweeps the slots of ended objects, which a long
    // fight fills otherwise.
    if (!play_controls_create())
        return false;
    inv_add(GIM_GATE_ITEM, 1, 0);
    equipment_table[EQUIP_SLOT_SUB_WEAPON] = GIM_GATE_ITEM;
    if (cur_field != field || cur_room != room)
        return false;
    // The gate is looked up again after each frame instead of keeping a pointer to a pool entry
    // that may have ended. It may take up to 400 frames to become ready.
    Task* gate = field_gate();
    for (int f = 0; f < 400 && (!gate || gate->state != GIM_GUARD_GATE_READY); f++) {
        frame_step();
        gate = field_gate();
    }
    if (!gate || gate->state != GIM_GUARD_GATE_READY)
        return false;
    // The count before the strike lets the return check that exactly one probe was spent, as in 5
    // becoming 4, besides the right slot being entered.
    const int16_t probes = inv_counts[GIM_GATE_ITEM];
    before_strike = ScreenObjects::now();
    input_script_keys({ACTION_SUB_WEAPON});
    // The key is held for this one frame, so the strike is a single press.
    frame_step();
    input_script_keys({});
    // expect_won_and_left compares the serial with this value, so a banner counts as shown if the
    // serial has changed since here.
    banner_before = bossroom_banner_serial;
    for (int f = 0; f < 400 && bossroom_slot < 0; f++)
        frame_step();
    return inv_counts[GIM_GATE_ITEM] == probes - 1 && bossroom_slot == slot;
}

void GuardianFightTest::expect_won_and_left(uint8_t room, uint16_t victory_flag, int (*tasks)(), FightBanner banner,
                                            const FightExit& out)
{
    EXPECT_EQ(bossroom_banner_serial != banner_before, banner == FightBanner::Shown) << "the name banner";
    // The fight's keys are let go: what the player does next is the test's.
    input_script_keys({});
    // The way out gets 120 frames to finish before the field, room and flags are checked.
    for (int f = 0; f < 120; f++)
        frame_step();
    // Only the first (won) exit applies the gate's victory action, and it heals.
    EXPECT_EQ(game_flags[victory_flag], 1) << "the gate's victory flag";
    if (!(flag_words[4] & BOSSROOM_FW4_NO_HEAL)) {
        // Life is counted in units of 32 to each point of the maximum: a maximum of 10 means a
        // full life of 320.
        EXPECT_EQ(player_life(), player_max_life * 32) << "the won exit heals";
    }
    // A negative field or room in the exit stands for the default, the hall room of the gate.
    EXPECT_EQ(cur_field, out.field < 0 ? int(DEMO_HALL_FIELD) : out.field);
    EXPECT_EQ(cur_room, out.room < 0 ? int(room) : out.room);
    expect_play_free();
    EXPECT_EQ(flag_words[2] & 0x4000u, 0u);
    EXPECT_EQ(guardian_active, 0);
    EXPECT_EQ(tasks(), 0) << "no task of the fight left";
    ASSERT_GT(player_life(), 0);
    EXPECT_TRUE(player_walks()) << "the player walks again";
}

void expect_fight_within(const FightBudget& budget)
{
    const FightWatch& w = watch;
    std::printf("fight: %d frames in the room, life %d at the start, lowest %d, %d hits; x %.1f..%.1f, y %.1f..%.1f\n",
                w.frames, w.start_life, w.lowest_life, w.hits, double(w.left), double(w.right), double(w.top),
                double(w.bottom));
    // Without a watched frame the life cost would be 0 and pass, so the check stops here.
    ASSERT_GT(w.frames, 0) << "the player was watched in the room";
    // The cost is measured to the lowest life, so later healing does not hide it: 100 at the start
    // and 60 at the lowest cost 40.
    EXPECT_LE(w.start_life - w.lowest_life, budget.cost) << "the life the fight cost";
    EXPECT_GE(w.left, budget.left);
    EXPECT_LE(w.right, budget.right);
    EXPECT_GE(w.top, budget.top) << "knocked no higher";
}

bool GuardianFightTest::player_walks()
{
    // Thirty frames of holding right must move the player more than 10 pixels, so the test needs
    // open ground on that side. The keys are released before the result is given.
    const float x = player_task->x;
    input_script_keys({ACTION_RIGHT});
    for (int f = 0; f < 30; f++)
        frame_step();
    input_script_keys({});
    return player_task->x > x + 10.0f;
}

