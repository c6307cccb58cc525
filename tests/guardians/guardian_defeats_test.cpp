// Every guardian's defeat when the fight does not end cleanly, on the demo world
// with the scripted blows of the whole-fight tests: the guardian's parts ended
// just before the killing blow, or the player hurt in the very frame it falls.
// Either way the defeat runs to its victory, its music and the room's first exit,
// and the player stays held until the victory lets go.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "app/game.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/inventory.h"
#include "player/player_action.h"
#include "support/demo/guardian0.h"
#include "support/demo/guardian1.h"
#include "support/demo/guardian2.h"
#include "support/demo/guardian3.h"
#include "support/demo/guardian4.h"
#include "support/demo/guardian5.h"
#include "support/demo/guardian6.h"
#include "support/demo/guardian7.h"
#include "support/demo/guardian8.h"
#include "support/frame_stepper.h"
#include "support/guardian0_blows.h"
#include "support/guardian2_blows.h"
#include "support/guardian3_blows.h"
#include "support/guardian4_blows.h"
#include "support/guardian5_blows.h"
#include "support/guardian6_blows.h"
#include "support/guardian7_blows.h"
#include "support/guardian8_blows.h"
#include "support/guardian_fight.h"
#include "support/guardian_fights.h"
#include "world/bossroom_state.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int SE_BEATEN = 134;  // every guardian's killing blow plays it
constexpr int32_t VICTORY_TRACK = 9;
constexpr uint32_t FW3_PLAYER_HELD = 0x40000;  // the defeat holds the player's body box
constexpr int32_t HIT_SOFT = 0x1;  // a hit that locks the controls after the knock-back
constexpr int FRAME_LIMIT = 40000;

// ---- each fight's pieces ----

Task* guardian_made_by(TaskFn creator)
{
    Task* g = bossroom_guardian_ref().get();
    return g && g->create_fn == creator ? g : nullptr;
}

Task* held_child(const Task* parent, int ptr, int serial)
{
    return parent ? TaskRef(parent->ptrs[ptr], parent->work[serial]).get() : nullptr;
}

// The task whose life the killing blow takes, and whether it stands in its last
// phase, where the next damaging blow that leaves it below 1 is the killing one.
Task* body0()
{
    return guardian_made_by(guardian0_create);
}
Task* body1()
{
    Task* g = guardian_made_by(guardian1_create);
    return g && g->work[GUARDIAN1_WORK_PHASE] == 2 ? g : nullptr;
}
Task* body2()
{
    Task* b = held_child(guardian_made_by(guardian2_create), GUARDIAN2_PTR_BODY, GUARDIAN2_WORK_BODY_SERIAL);
    return b && b->work[GUARDIAN2_BODY_WORK_PHASE2] == 1 ? b : nullptr;
}
Task* body3()
{
    Task* b = held_child(guardian_made_by(guardian3_create), GUARDIAN3_PTR_BODY, GUARDIAN3_WORK_BODY_SERIAL);
    return b && b->work[10] == 1 ? b : nullptr;  // its second phase
}
Task* body4()
{
    Task* b = guardian4_running_body();
    return b && b->work[GUARDIAN4_WORK_PHASE2] == 1 ? b : nullptr;
}
Task* body5()
{
    Task* a = guardian_made_by(guardian5_create);
    Task* b = a ? static_cast<Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_BODY]) : nullptr;
    return b && b->active && b->create_fn == guardian5_body_create && b->work[GUARDIAN5_WORK_PHASE] == 2 ? b
                                                                                                          : nullptr;
}
Task* body6()
{
    Task* g = guardian_made_by(guardian6_create);
    return g && g->work[GUARDIAN6_WORK_FORM] == GUARDIAN6_FORM_SECOND ? g : nullptr;
}
Task* body7()
{
    Task* g = guardian_made_by(guardian7_create);
    return g && g->work[GUARDIAN7_WORK_PHASE] == 2 ? g : nullptr;
}
Task* body8()
{
    Task* f = guardian8_armed_last_form();
    return f && f->work[GUARDIAN8_LAST_WORK_LIVES] == 9 ? f : nullptr;
}

bool right_side(const Task* side)
{
    return side->ints[0] == 1;
}

// The blow that strikes only the right side of guardian 0, whose left side is
// the one ended before it.
bool right_weak_point_blow(int32_t damage)
{
    return guardian0_weak_point_blow(1, damage);
}

// ---- what some fights need ----

void ride_keys(int frame)
{
    guardian5_ride_keys(frame);
}

void ride_item()
{
    equipment_table[EQUIP_SLOT_USE_ITEM] = 26;
}

MddFileDesc guardian3_sets(uint16_t)
{
    return demo_guardian3_set();
}

// ---- the table ----

struct Defeat {
    const char* name;
    uint8_t slot;
    uint16_t first_set, last_set;
    MddFileDesc (*set)(uint16_t);
    int32_t life;  // the player's, in units of 32
    bool (*blow)(int32_t);
    int32_t damage;
    int every;
    // The task the killing blow fells, while it stands in its last phase.
    Task* (*body)();
    // Its parts, ended just before the killing blow; a part `spared` keeps, as it
    // takes the blow, and ends right after it, before the defeat goes on.
    std::vector<TaskFn> parts;
    bool (*spared)(const Task*);
    int (*tasks)();
    uint16_t victory_flag;
    FightBanner banner;
    FightExit out;
    int32_t music_mode, music_fade;  // the victory's request of track 9
    bool locks;                      // the defeat locks input until the victory lets go
    void (*prepare)();
    void (*keys)(int frame);
};

const Defeat defeats[] = {
    {"Guardian0", 0, GUARDIAN0_SET_BODY, GUARDIAN0_SET_RIGHT_BONES, demo_guardian0_set, 20, right_weak_point_blow, 12,
     6, body0, {guardian0_side_create}, right_side, guardian0_fight_tasks, 2034, FightBanner::Shown, {}, BGM_MODE_PLAY, 1, true,
     nullptr, fight_keys_confirm},
    {"Guardian1", 1, GUARDIAN1_SET_BODY, GUARDIAN1_SET_WEAPON, demo_guardian1_set, 20, guardian1_weak_point_blow, 4,
     6, body1, {guardian1_arml_create, guardian1_armr_create, guardian1_legl_create, guardian1_legr_create}, nullptr,
     guardian1_fight_tasks, 2780, FightBanner::Shown, {}, BGM_MODE_PLAY, 0, true, nullptr, fight_keys_confirm},
    {"Guardian2", 2, GUARDIAN2_SET_BODY, GUARDIAN2_SET_LEGS, demo_guardian2_set, 20, guardian2_mouth_blow, 12, 6,
     body2, {guardian2_board_create}, nullptr, guardian2_fight_tasks, 2820, FightBanner::Shown, {}, BGM_MODE_PLAY, 1, true, nullptr,
     guardian2_chase_keys},
    {"Guardian3", 3, GUARDIAN3_SET, GUARDIAN3_SET, guardian3_sets, 20, guardian3_weak_point_blow, 2, 6, body3,
     {guardian3_raft_create}, nullptr, guardian3_fight_tasks, 2840, FightBanner::Shown, {}, BGM_MODE_PLAY, 0, true, nullptr,
     fight_keys_confirm},
    {"Guardian4", 4, GUARDIAN4_SET_REAR, GUARDIAN4_SET_HAND, demo_guardian4_set, 80, guardian4_fight_blow, 2, 40,
     body4, {guardian4_centre_create, guardian4_front_create, guardian4_tentacle_create, guardian4_lid_hand_create},
     nullptr, guardian4_fight_tasks, 2880, FightBanner::Shown, {}, BGM_MODE_PLAY, 0, true, nullptr, guardian4_shaft_keys},
    {"Guardian5", 5, GUARDIAN5_SET_FIRST, GUARDIAN5_SET_BITS, demo_guardian5_set, 80, guardian5_rider_blow, 3, 8,
     body5, {guardian5_drone_create}, nullptr, guardian5_fight_tasks, 2920, FightBanner::Shown, {}, BGM_MODE_PLAY, 0, false,
     ride_item, ride_keys},
    {"Guardian6", 6, GUARDIAN6_SET_FIRST, GUARDIAN6_SET_WING, demo_guardian6_set, 40, guardian6_weak_point_blow, 4, 8,
     body6, {guardian6_circle_create, guardian6_pillar_create}, nullptr, guardian6_fight_tasks, 2960, FightBanner::Shown, {},
     BGM_MODE_PLAY_KEEP, 0, true, nullptr, fight_keys_confirm},
    {"Guardian7", 7, GUARDIAN7_SET_BODY, GUARDIAN7_SET_ARM_FIRST + 5, demo_guardian7_set, 20, guardian7_core_blow, 12,
     6, body7, {guardian7_tail_create, guardian7_arms_create, guardian7_light_create, guardian7_ring_create},
     nullptr, guardian7_fight_tasks, 3000, FightBanner::Shown, {}, BGM_MODE_PLAY, 0, true, nullptr, fight_keys_confirm},
    {"Guardian8", 8, GUARDIAN8_DEMO_SET, GUARDIAN8_DEMO_ATTACK_SET, demo_guardian8_set, 20, guardian8_form_blow, 4, 8,
     body8,
     {guardian8_baby_create, guardian8_life_orb_create, guardian8_last_form_trail_create,
      guardian8_light_swarm_create, guardian8_ring_tunnel_create},
     nullptr, guardian8_fight_tasks, 3040, FightBanner::None, {0, 0}, BGM_MODE_PLAY, 30, true, guardian8_key_items,
     fight_keys_confirm},
};

void PrintTo(const Defeat& d, std::ostream* os)
{
    *os << d.name;
}

// ---- what the taps and the striker see ----

struct Seen {
    bool beaten = false;  // sound 134 in this frame
    int victory_requests = 0;
    int32_t music_mode = -1, music_fade = -1;
} seen;

void se_tap(int key, int, float, float, float)
{
    seen.beaten = seen.beaten || key == SE_BEATEN;
}

void bgm_tap(int32_t track, int32_t mode, int32_t fade)
{
    if (track != VICTORY_TRACK)
        return;
    seen.victory_requests++;
    seen.music_mode = mode;
    seen.music_fade = fade;
}

// While set, every blow also lands a hit on the player (of this attribute),
// whatever time of invulnerability an earlier one left: so the killing blow's
// frame is one in which the player is hurt.
struct Hurting {
    const Defeat* fight = nullptr;
    bool on = false;
    int32_t attribute = 0;
    Task* owner = nullptr;
} hurting;

bool hurting_blow(int32_t damage)
{
    const bool struck = hurting.fight->blow(damage);
    Task* p = player_task;
    if (struck && hurting.on && p && p->life > 0) {
        player_state.invuln = 0;
        // One point of life, whatever the attribute takes off.
        const int32_t value = hurting.attribute & HIT_SOFT ? 2 : 1;
        hitbox_register(HITBOX_CREATURE_ATTACK, value, p->x + 5.0f, p->y + 13.0f, 30.0f, 30.0f, hurting.owner, 0,
                        hurting.attribute, 0);
    }
    return struck;
}

void end_tasks(const Defeat& d, bool spared)
{
    for (int i = 0; i < task_capacity; i++) {
        Task* t = &task_pool[i];
        if (!t->active)
            continue;
        for (TaskFn part : d.parts)
            if (t->create_fn == part && (d.spared && d.spared(t)) == spared) {
                task_kill_with_destroy(t);
                break;
            }
    }
}

// The demo game with one fight's sets, the taps listening.
struct DefeatFightTest : GuardianFightTest {
    void start(const Defeat& d)
    {
        load_sets(d.first_set, d.last_set, d.set);
        seen = {};
        hurting = {&d, false, 0, nullptr};
        se_request_tap = se_tap;
        bgm_request_tap = bgm_tap;
    }
    void TearDown() override
    {
        se_request_tap = nullptr;
        bgm_request_tap = nullptr;
        GuardianFightTest::TearDown();
    }

    // Into the fight with its items, the striker started; false when the room
    // never came.
    bool enter(const Defeat& d)
    {
        if (!enter_from_hall(d.slot, d.life * WORLD_START_LIFE))
            return false;
        if (d.prepare)
            d.prepare();
        hurting.owner = fight_striker_start(hurting_blow, d.damage, d.every);
        return hurting.owner != nullptr;
    }
};

struct GuardianDefeatsTest : DefeatFightTest, ::testing::WithParamInterface<Defeat> {
    void SetUp() override
    {
        DefeatFightTest::SetUp();
        start(GetParam());
    }
};

TEST_P(GuardianDefeatsTest, WithItsPartsEndedJustBeforeTheKillingBlowTheDefeatReachesItsVictoryAndFirstExit)
{
    const Defeat& d = GetParam();
    ASSERT_TRUE(enter(d));
    bool ended = false, spared_ended = d.spared == nullptr;
    int frames = 0;
    for (; frames < FRAME_LIMIT && bossroom_slot == d.slot; frames++) {
        d.keys(frames);
        // The next damaging blow is the killing one.
        if (const Task* b = d.body(); !ended && b && b->life >= 1 && b->life <= d.damage) {
            end_tasks(d, false);
            ended = true;
        }
        seen.beaten = false;
        frame_step();
        if (seen.beaten && !spared_ended) {
            end_tasks(d, true);
            spared_ended = true;
        }
    }
    ASSERT_TRUE(ended) << "the last phase was never reached";
    EXPECT_TRUE(spared_ended) << "never beaten";
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    EXPECT_EQ(seen.victory_requests, 1) << "the victory's music";
    EXPECT_EQ(seen.music_mode, d.music_mode);
    EXPECT_EQ(seen.music_fade, d.music_fade);
    expect_won_and_left(d.slot, d.victory_flag, d.tasks, d.banner, d.out);
}

INSTANTIATE_TEST_SUITE_P(Slots, GuardianDefeatsTest, ::testing::ValuesIn(defeats),
                         [](const ::testing::TestParamInfo<Defeat>& info) { return std::string(info.param.name); });

// The defeats that hold the player, each with a hit that locks the controls for
// a while after its knock-back; guardian 4's, whose body takes its blow before
// the player takes the hit in the same frame, also with a plain hit.
struct HeldDefeat {
    Defeat fight;
    int32_t attribute;
};

void PrintTo(const HeldDefeat& h, std::ostream* os)
{
    *os << h.fight.name << (h.attribute & HIT_SOFT ? " soft" : " plain");
}

std::vector<HeldDefeat> held_defeats()
{
    std::vector<HeldDefeat> v;
    for (const Defeat& d : defeats) {
        if (d.locks)
            v.push_back({d, HIT_SOFT});
        if (d.slot == 4)
            v.push_back({d, 0});
    }
    return v;
}

struct GuardianDefeatHoldTest : DefeatFightTest, ::testing::WithParamInterface<HeldDefeat> {
    void SetUp() override
    {
        DefeatFightTest::SetUp();
        start(GetParam().fight);
        hurting.attribute = GetParam().attribute;
    }
};

// Whether a scripted player action that was not running at the fall has
// started: the victory's, which takes the player over.
bool victory_action_started(const std::vector<uint32_t>& running_at_fall)
{
    for (int i = 0; i < task_capacity; i++) {
        const Task& t = task_pool[i];
        if (t.active && t.create_fn == player_action_create &&
            std::find(running_at_fall.begin(), running_at_fall.end(), t.serial) == running_at_fall.end())
            return true;
    }
    return false;
}

std::vector<uint32_t> running_actions()
{
    std::vector<uint32_t> v;
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == player_action_create)
            v.push_back(task_pool[i].serial);
    return v;
}

TEST_P(GuardianDefeatHoldTest, APlayerHurtInTheKillingFrameStaysHeldUntilTheVictoryTakesOver)
{
    const Defeat& d = GetParam().fight;
    ASSERT_TRUE(enter(d));
    bool fallen = false, struck_as_it_fell = false, held = false, victory = false;
    std::vector<uint32_t> actions_at_fall;
    int free_frames = 0;
    int frames = 0;
    for (; frames < FRAME_LIMIT && bossroom_slot == d.slot; frames++) {
        d.keys(frames);
        const Task* b = d.body();
        hurting.on = !fallen && b && b->life >= 1 && b->life <= d.damage;
        seen.beaten = false;
        frame_step();
        if (seen.beaten && !fallen) {
            fallen = true;
            // The blow's hit on the player cleared its invulnerability; a hit
            // that landed started it again.
            struck_as_it_fell = player_state.invuln != 0;
            actions_at_fall = running_actions();
        }
        if (!fallen || victory || (victory = victory_action_started(actions_at_fall)))
            continue;
        // The defeat's lock comes with its hold on the player's body box; from
        // then on until the victory's action takes the player over, input
        // stays locked.
        held = held || (input_lock_mask == 0 && (flag_words[3] & FW3_PLAYER_HELD));
        free_frames += held && input_lock_mask != 0;
    }
    ASSERT_TRUE(fallen) << "never beaten";
    EXPECT_TRUE(struck_as_it_fell);
    EXPECT_TRUE(held) << "the defeat locks input";
    EXPECT_TRUE(victory);
    EXPECT_EQ(free_frames, 0) << "frames in which the held player could walk";
    ASSERT_EQ(bossroom_slot, -1) << "left after " << frames << " frames";
    expect_won_and_left(d.slot, d.victory_flag, d.tasks, d.banner, d.out);
}

INSTANTIATE_TEST_SUITE_P(Slots, GuardianDefeatHoldTest, ::testing::ValuesIn(held_defeats()),
                         [](const ::testing::TestParamInfo<HeldDefeat>& info) {
                             return std::string(info.param.fight.name) +
                                    (info.param.attribute & HIT_SOFT ? "Soft" : "Plain");
                         });

}  // namespace
