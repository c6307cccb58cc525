#include "support/guardian_fight.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"

#include "app/game.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "events/fieldctl.h"
#include "gimmicks/guardian_gate.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "render/anim_file.h"
#include "support/demo/rosters.h"
#include "support/frame_stepper.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

struct Striker {
    bool (*blow)(int32_t);
    int32_t damage;
    int every;
    const bool* armed;
} striker;

void striker_post_update(Task* t)
{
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

void fight_striker_start(bool (*blow)(int32_t), int32_t damage, int every, const bool* armed)
{
    striker = {blow, damage, every < 1 ? 1 : every, armed};
    task_create(20, striker_create);
}

Task* hall_gate()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == gim_field_gate_b_create)
            return &task_pool[i];
    return nullptr;
}

int tasks_made_by(std::initializer_list<TaskFn> creators)
{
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
    slow_motion_frames = &game_slow_motion_count;  // as the game thread has it
}

void GuardianFightTest::load_sets(uint16_t first, uint16_t last, MddFileDesc (*set)(uint16_t))
{
    sets = new AnimSet[ANIM_BASE_SET_COUNT]();
    anim_file_reset();
    anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};
    for (uint16_t id = first; id <= last; id++) {
        const std::vector<uint8_t> bytes = mdd_write(set(id));
        mdd_parse_bytes(&sets[id], bytes.data(), uint32_t(bytes.size()), anim_file_names[id]);
    }
}

void GuardianFightTest::TearDown()
{
    anim_file_reset();
    delete[] sets;
    sets = nullptr;
    DemoGameTest::TearDown();
}

bool GuardianFightTest::enter_from_hall(uint8_t room, int32_t life)
{
    world_start_at(0, life, DEMO_HALL_FIELD, room, 0, 320.0f, 380.0f, 20);
    // The field-mode controller, as the game has it: among others it sweeps the
    // slots of ended objects, which a long fight fills otherwise.
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create))
        return false;
    Task* gate = hall_gate();
    if (cur_room != room || !gate)
        return false;
    gate->state = GIM_GUARD_GATE_ENTERING;
    gate->work[0] = 0;
    for (int f = 0; f < 120 && bossroom_slot < 0; f++)
        frame_step();
    return bossroom_slot == room;
}

void GuardianFightTest::expect_won_and_left(uint8_t room, uint16_t victory_flag, int (*tasks)())
{
    expect_won_and_left(victory_flag, tasks, DEMO_HALL_FIELD, room);
}

void GuardianFightTest::expect_won_and_left(uint16_t victory_flag, int (*tasks)(), uint8_t out_field, uint8_t out_room)
{
    for (int f = 0; f < 120; f++)
        frame_step();
    EXPECT_EQ(game_flags[victory_flag], 1) << "the gate's victory flag";
    EXPECT_EQ(cur_field, out_field);
    EXPECT_EQ(cur_room, out_room);
    EXPECT_EQ(flag_words[2] & (0x80000u | 0x800u | 0x4000u), 0u);
    EXPECT_EQ(flag_words[1] & (0x100u | 0x400u), 0u);
    EXPECT_EQ(flag_words[3] & (0x800u | 0x40000u), 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(game_slow_motion_count, 0);
    EXPECT_EQ(tasks(), 0) << "no task of the fight left";
    ASSERT_GT(player_life(), 0);
    EXPECT_TRUE(player_walks()) << "the player walks again";
}

bool GuardianFightTest::player_walks()
{
    const float x = player_task->x;
    input_script_keys({ACTION_RIGHT});
    for (int f = 0; f < 30; f++)
        frame_step();
    input_script_keys({});
    return player_task->x > x + 10.0f;
}

