// Guardian 2's whole fight from hall room 2 of the demo world: the gate's strike,
// the descent, the chase, blows on the open mouth until it falls, the banner,
// the board's run-out and jump, the fade and the room's first exit.
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/bossroom.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "render/anim_file.h"
#include "support/demo/guardian2.h"
#include "support/demo/rosters.h"
#include "support/mdd_writer.h"
#include "support/scripted_input.h"
#include "support/demo_game.h"
#include "support/frame_stepper.h"
#include "support/guardian2_blows.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int BLOW_EVERY = 6;
constexpr int32_t BLOW_DAMAGE = 12;

void striker_post_update(Task* t)
{
    if (++t->work[0] % BLOW_EVERY == 0)
        guardian2_mouth_blow(BLOW_DAMAGE);
}

void striker_create(Task* t)
{
    t->work[0] = 0;
    t->update_fn = [](Task*) { return true; };
    t->post_update_fn = striker_post_update;
}

Task* hall_gate()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == gim_field_gate_b_create)
            return &task_pool[i];
    return nullptr;
}

int fight_tasks()
{
    static const TaskFn creators[] = {guardian2_create,      guardian2_board_create, guardian2_strip_create,
                                      guardian2_body_create, guardian2_spit_create};
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        for (TaskFn c : creators)
            n += task_pool[i].active && task_pool[i].create_fn == c;
    return n;
}

// The demo world with guardian 2's three sets parsed into the set table.
struct Guardian2FightTest : DemoGameTest {
    AnimSet* sets = nullptr;

    void SetUp() override
    {
        DemoGameTest::SetUp();
        input_script_start();
        slow_motion_frames = &game_slow_motion_count;  // as the game thread has it
        sets = new AnimSet[ANIM_BASE_SET_COUNT]();
        anim_file_reset();
        anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};
        for (uint16_t id = GUARDIAN2_SET_BODY; id <= GUARDIAN2_SET_LEGS; id++) {
            const std::vector<uint8_t> bytes = mdd_write(demo_guardian2_set(id));
            mdd_parse_bytes(&sets[id], bytes.data(), uint32_t(bytes.size()), "b02.mdd");
        }
    }
    void TearDown() override
    {
        anim_file_reset();
        delete[] sets;
        DemoGameTest::TearDown();
    }
};

TEST_F(Guardian2FightTest, TheChaseFromHallRoomTwoIsWonAndLeftByTheFirstExit)
{
    // Twenty units of life: the chase's spits and contacts wear a player down who
    // only keeps out of the beast's landing.
    world_start_at(0, 20 * WORLD_START_LIFE, DEMO_HALL_FIELD, 2, 0, 320.0f, 380.0f, 20);
    ASSERT_EQ(cur_room, 2);
    Task* gate = hall_gate();
    ASSERT_NE(gate, nullptr);
    gate->state = GIM_GUARD_GATE_ENTERING;
    gate->work[0] = 0;
    for (int f = 0; f < 120 && bossroom_slot < 0; f++)
        frame_step();
    ASSERT_EQ(bossroom_slot, 2);
    task_create(20, striker_create);

    bool made = false, beaten = false;
    int frames = 0;
    for (; frames < 8000 && bossroom_slot == 2; frames++) {
        // Out of the way of the beast's landing, to the right of it.
        const Task* a = bossroom_guardian_ref().get();
        const Task* body = a ? TaskRef(a->ptrs[GUARDIAN2_PTR_BODY], a->work[GUARDIAN2_WORK_BODY_SERIAL]).get() : nullptr;
        const bool landing = body && body->state >= GUARDIAN2_LEAP && body->state <= GUARDIAN2_RUN_OFF;
        if (landing && player_task->x < 420.0f)
            input_script_keys({ACTION_RIGHT});
        else
            input_script_keys({});
        frame_step();
        if (const Task* a = bossroom_guardian_ref().get()) {
            made = made || a->create_fn == guardian2_create;
            beaten = beaten || a->state >= GUARDIAN2_ARENA_DEFEAT;
        }
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(beaten);
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    for (int f = 0; f < 120; f++)
        frame_step();
    EXPECT_EQ(game_flags[2820], 1) << "the gate's victory flag";
    EXPECT_EQ(cur_field, DEMO_HALL_FIELD);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(flag_words[2] & 0x4000u, 0u);
    EXPECT_EQ(flag_words[3] & 0x800u, 0u);
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(game_slow_motion_count, 0);
    EXPECT_EQ(fight_tasks(), 0) << "no task of the fight left";
    EXPECT_FLOAT_EQ(arena_drift.x, 0.0f);
    ASSERT_GT(player_life(), 0);

    // The player walks again.
    const float x = player_task->x;
    input_script_keys({ACTION_RIGHT});
    for (int f = 0; f < 30; f++)
        frame_step();
    input_script_keys({});
    EXPECT_GT(player_task->x, x + 10.0f);
}

}  // namespace
