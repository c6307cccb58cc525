// The vimana spawner and its ship: one ship kept while the conditions hold, the
// glide in from either side and the patrol that starts at the bob's level, the
// volley window and the three shots port by port with the side chosen per shot,
// the break-up that runs the placement's actions once and leaves a deck adrift,
// the unarmed deck, the stand-still flags, the boxes that bob across, and a shot
// that ends at the update after a wall.
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/vimana.h"
#include "creatures_env.h"
#include "render/anim.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

constexpr uint16_t KILLS_FLAG = 2640, SWITCH_FLAG = 2641;
constexpr float SPAWN_X = 300.0f, SPAWN_Y = 200.0f;

// Eight cells (cell 7 the shot) and three keys that move parts 1..6 (part 7 the
// set lacks); each key lasts 4 frames.
MddFileDesc vimana_model()
{
    MddFileDesc d;
    for (int c = 0; c < 8; c++)
        d.cells.push_back({int16_t(20 * c), 0, 20, 20, {}});
    std::vector<MddKeySpec> keys;
    for (int k = 0; k < 3; k++) {
        MddKeySpec key{.duration = 4};
        for (uint8_t id = 1; id <= 6; id++)
            key.parts.push_back({.cell = uint16_t(id - 1), .id = id, .x = int16_t(20 * id), .y = int16_t(10 * k),
                                 .angle = 0});
        keys.push_back(key);
    }
    d.sequences = {{true, keys}};
    return d;
}

struct VimanaTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(VIMANA_SET, vimana_model());
        game_flags[SWITCH_FLAG] = 1;
    }
    // p1 1 / p2 3 first drop, p5 contact 6, p6 experience 5, p7 9, p8 shot level 1.
    Task* spawner(int32_t side, int32_t life, int32_t level = 1)
    {
        return bench.place({.type = 113,
                            .params = {side, 1, 3, level, life, 6, 5, 9, 1},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = SPAWN_X,
                            .y = SPAWN_Y});
    }
    static std::vector<Task*> ships() { return ObjectBench::made_by(vimana_ship_create); }
    static std::vector<Task*> shots() { return ObjectBench::made_by(vimana_shot_create); }
    // A spawner without a placement (no conditions, no actions).
    Task* bare_spawner(int32_t side, int32_t life, int32_t level = 1)
    {
        return bench.spawn(4, vimana_create, {.ints = {side, 1, 3, level, life, 6, 5, 9, 1}, .x = SPAWN_X, .y = SPAWN_Y});
    }
    // Every spawner, ship and shot gone.
    static void clear_all()
    {
        for (TaskFn f : {vimana_shot_create, vimana_ship_create, vimana_create})
            for (Task* t : ObjectBench::made_by(f))
                task_kill(t);
    }
    // A ship at rest on its patrol, aiming (level -1: top speed 0, so it stays put).
    Task* still_ship(int32_t life = 8, bool placed = true)
    {
        if (placed)
            spawner(0, life, -1);
        else
            bare_spawner(0, life, -1);
        bench.step();
        Task* s = only(vimana_ship_create);
        s->state = VIMANA_PATROL_DOWN;
        s->floats[VIMANA_FLOAT_SPEED] = 0.0f;
        s->floats[VIMANA_FLOAT_BOB] = 0.0f;
        s->work[VIMANA_WORK_VOLLEY] = life < 1 ? VIMANA_ADRIFT : VIMANA_AIMING;
        return s;
    }
    // The player stand-in placed so that d (its y + 24 against the ship's y + 60)
    // has the value, left or right of the ship's x + 66 mark.
    void player_at(const Task* s, float d, bool right)
    {
        bench.player_move(right ? s->x + 100.0f : s->x - 100.0f, s->y + 60.0f - 24.0f + d);
    }
    // A blow on the body box (through the proxy).
    void strike(Task* s, int32_t damage)
    {
        weapon(s->x + 40.0f + s->floats[VIMANA_FLOAT_BOB], s->y + 30.0f, 20, 20, damage);
        bench.step();
        weapons_away();
    }
    // The solid boxes the ship's post-update registers now.
    static std::vector<SolidBox> solids(Task* s)
    {
        solidbox_counts[solidbox_index] = 0;
        for (int32_t& n : hitbox_counts)
            n = 0;
        if (s->post_update_fn)
            s->post_update_fn(s);
        std::vector<SolidBox> out(solidbox_current, solidbox_current + solidbox_counts[solidbox_index]);
        solidbox_counts[solidbox_index] = 0;
        return out;
    }
};

TEST_F(VimanaTest, SpawnerKeepsOneShipWhileItsConditionsHold)
{
    Task* sp = spawner(1, 8);
    ASSERT_NE(sp, nullptr);
    bench.step();
    ASSERT_EQ(ships().size(), 1u);
    Task* first = ships()[0];
    EXPECT_EQ(first->list, VIMANA_SHIP_LIST);
    EXPECT_EQ(first->slot, nullptr);
    bench.step(5);
    EXPECT_EQ(ships().size(), 1u);

    // Conditions gone: the ship flies on, and once it ends none comes.
    game_flags[SWITCH_FLAG] = 0;
    bench.step(3);
    ASSERT_EQ(ships().size(), 1u);
    task_kill(first);
    bench.step(5);
    EXPECT_TRUE(ships().empty());
    EXPECT_EQ(sp->state, VIMANA_CONDITIONS_FAILED);

    // They hold again: a new ship.
    game_flags[SWITCH_FLAG] = 1;
    bench.step(2);
    EXPECT_EQ(ships().size(), 1u);
}

TEST_F(VimanaTest, ShipEndsWithItsSpawnerOrWhenTheRoomChanges)
{
    Task* sp = spawner(1, 8);
    bench.step();
    Task* s = only(vimana_ship_create);
    cur_room = 3;
    EXPECT_EQ(frames_until_end(s, 2), 1);
    cur_room = 0;
    bench.step(2);
    s = only(vimana_ship_create);
    task_kill(sp);
    EXPECT_EQ(frames_until_end(s, 2), 1);
}

TEST_F(VimanaTest, GlidesInFromEitherSideAndPatrolsFromTheBobsLevel)
{
    struct Case {
        int32_t side;
        float start_x;
        int32_t patrol;
    };
    for (const Case c : {Case{1, SPAWN_X - 130.0f, VIMANA_PATROL_UP}, Case{0, SPAWN_X + 20.0f, VIMANA_PATROL_DOWN}}) {
        SCOPED_TRACE(c.side);
        bare_spawner(c.side, 8);
        bench.step();
        Task* s = only(vimana_ship_create);
        EXPECT_EQ(s->y, SPAWN_Y);
        EXPECT_EQ(s->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_ENTERING);
        const float x0 = s->x;
        // Made in this frame's spawner update, moved once by its own.
        EXPECT_NEAR(x0, c.start_x + (c.side ? 1.0f : -1.0f), 0.001f);
        ASSERT_GT(until_state(s, c.patrol, 400), 0);
        EXPECT_GT(s->floats[VIMANA_FLOAT_DISTANCE] + 1.0f, 0.0f);
        EXPECT_EQ(s->floats[VIMANA_FLOAT_BOB_ANGLE], 0.0f);
        EXPECT_EQ(s->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_AIMING);
        EXPECT_GT(c.side ? s->x - x0 : x0 - s->x, 120.0f);
        clear_all();
    }
}

TEST_F(VimanaTest, PatrolTurnsAtTheRoomsTopAndBottom)
{
    Task* s = still_ship();
    s->floats[VIMANA_FLOAT_TOP_SPEED] = 0.3f;
    s->y = 1199.0f;
    s->floats[VIMANA_FLOAT_SPEED] = 0.3f;
    bench.step(5);
    EXPECT_EQ(s->state, VIMANA_PATROL_UP);
    s->y = 21.0f;
    s->floats[VIMANA_FLOAT_SPEED] = -0.3f;
    bench.step(5);
    EXPECT_EQ(s->state, VIMANA_PATROL_DOWN);
}

TEST_F(VimanaTest, AimsSixtyFramesThenVolleysInItsWindow)
{
    struct Case {
        float d;
        int32_t volley;
    };
    for (const Case c : {Case{-60, VIMANA_AIMING}, Case{-59, VIMANA_UPPER_VOLLEY}, Case{-1, VIMANA_UPPER_VOLLEY},
                         Case{0, VIMANA_LOWER_VOLLEY}, Case{39, VIMANA_LOWER_VOLLEY}, Case{40, VIMANA_AIMING}}) {
        SCOPED_TRACE(c.d);
        Task* s = still_ship(8, false);
        player_at(s, c.d, true);
        bench.step(60);
        EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_AIMING);
        bench.step();
        EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], c.volley);
        clear_all();
    }
}

TEST_F(VimanaTest, VolleyFiresThreeShotsPortByPortOnThePlayersSide)
{
    Task* s = still_ship();
    player_at(s, -30, true);  // upper volley, right face
    bench.step(61);
    ASSERT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_UPPER_VOLLEY);
    std::vector<int> ports, frames;
    for (int n = 1; n <= 60 && ports.size() < 3; n++) {
        bench.step();
        if (s->work[VIMANA_WORK_FIRE]) {
            ports.push_back(s->work[VIMANA_WORK_PORT]);
            frames.push_back(n);
            if (ports.size() == 2)
                player_at(s, -30, false);  // crosses the x + 66 mark mid-volley
        }
    }
    EXPECT_EQ(ports, (std::vector<int>{5, 6, 4}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1] - frames[0], 16);
    EXPECT_EQ(frames[2] - frames[1], 16);
    // The shots: two fly right from the right face, the last left from the left face.
    const std::vector<Task*> made = shots();
    ASSERT_EQ(made.size(), 3u);
    int right = 0;
    for (const Task* sh : made) {
        right += sh->ints[0];
        EXPECT_EQ(sh->ints[1], 9);
        EXPECT_EQ(sh->anim_seq, VIMANA_SHOT_CELL);
    }
    EXPECT_EQ(right, 2);
    // After the third recoil runs down: aiming again.
    bench.step(16);
    EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_AIMING);
    EXPECT_EQ(s->work[VIMANA_WORK_SHOTS], 0);
}

TEST_F(VimanaTest, LowerVolleyFiresBottomToTop)
{
    Task* s = still_ship();
    player_at(s, 10, false);
    bench.step(61);
    std::vector<int> ports;
    for (int n = 0; n < 60 && ports.size() < 3; n++) {
        bench.step();
        if (s->work[VIMANA_WORK_FIRE])
            ports.push_back(s->work[VIMANA_WORK_PORT]);
    }
    EXPECT_EQ(ports, (std::vector<int>{4, 3, 2}));
}

TEST_F(VimanaTest, BreakUpRunsTheActionsOnceAndLeavesADeckAdrift)
{
    Task* s = still_ship(2);
    Task* sp = ObjectBench::only(vimana_create);
    bench.step();  // the proxy's body box is registered
    strike(s, 1);
    EXPECT_EQ(s->life, 1);
    EXPECT_EQ(colour(s)[0], 255);  // the flash
    bench.step(16);  // past the proxy's 15-frame guard against a blow that follows another
    strike(s, 1);
    EXPECT_LT(s->life, 1);
    // The killing blow's frame: volley state 33 is taken at the next update.
    bench.step();
    EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_BREAKING_UP);
    const std::vector<int> sounds = bench.sound_ids();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 83), sounds.end());
    bench.step();
    EXPECT_EQ(flag(KILLS_FLAG), 1);
    EXPECT_TRUE(sp->active);

    ASSERT_GT(until_state(s, VIMANA_FALLING, 900), 0);
    EXPECT_EQ(flag(KILLS_FLAG), 1);
    EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_FALLEN);
    EXPECT_EQ(s->post_update_fn, nullptr);
    EXPECT_EQ(s->after_hit_fn, nullptr);
    EXPECT_EQ(frames_until_end(s, 60), 51);
    // The placement stays: the spawner makes the next ship.
    bench.step();
    EXPECT_EQ(ships().size(), 1u);
}

TEST_F(VimanaTest, AdriftDeckIsASolidBoxUntilTheFall)
{
    Task* s = still_ship(0);
    s->x = 200.0f;
    s->y = 100.0f;
    const std::vector<SolidBox> deck = solids(s);
    ASSERT_EQ(deck.size(), 1u);
    EXPECT_EQ(deck[0].x, 196.0f);
    EXPECT_EQ(deck[0].y, 180.0f);
    EXPECT_EQ(deck[0].width, 139.0f);
    EXPECT_EQ(deck[0].height, 40.0f);
    EXPECT_EQ(deck[0].kind, 4);
    EXPECT_EQ(deck[0].owner, s);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, s), 0u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, s), 0u);
    // During a scroll, a weapon-target box as well.
    flag_words[0] |= 1;
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, s, s), 1u);
    flag_words[0] &= ~1u;
    // No volleys, no hurt sound; after 780 frames it falls.
    EXPECT_GT(until_state(s, VIMANA_FALLING, 800), 770);
    EXPECT_TRUE(shots().empty());
}

TEST_F(VimanaTest, UnarmedShipIsADeckFromItsEntry)
{
    spawner(1, 0);
    bench.step();
    Task* s = only(vimana_ship_create);
    EXPECT_EQ(solids(s).size(), 1u);
    ASSERT_GT(until_state(s, VIMANA_PATROL_UP, 400), 0);
    EXPECT_EQ(s->work[VIMANA_WORK_VOLLEY], VIMANA_ADRIFT);
}

TEST_F(VimanaTest, StandsStillWhileTheScrollOrHoldFlagIsSet)
{
    for (const uint32_t bit : {0x1u, 0x40000u}) {
        SCOPED_TRACE(bit);
        bare_spawner(1, 8);
        bench.step();
        Task* s = only(vimana_ship_create);
        const float x = s->x;
        flag_words[0] |= bit;
        bench.step(5);
        EXPECT_EQ(s->x, x);
        flag_words[0] &= ~bit;
        bench.step();
        EXPECT_NE(s->x, x);
        clear_all();
    }
}

TEST_F(VimanaTest, BoxesBobAcrossWhileThePictureBobsUpAndDown)
{
    Task* s = still_ship();
    s->x = 200.0f;
    s->y = 100.0f;
    s->floats[VIMANA_FLOAT_BOB] = 3.0f;
    const std::vector<HitBox> attack = CreatureTest::boxes(s, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(attack.size(), 1u);
    EXPECT_EQ(attack[0].x, 223.0f);
    EXPECT_EQ(attack[0].y, 120.0f);
    EXPECT_EQ(attack[0].value, 6);
}

TEST_F(VimanaTest, ShotEndsAtTheUpdateAfterAWall)
{
    fill(40, 0, 42, 44);  // a wall at x 400..420
    creature_spawn_at(380.0f, 200.0f);
    Task* shot = bench.spawn(16, vimana_shot_create, {.ints = {1, 9, 1}, .x = 380.0f, .y = 200.0f});
    EXPECT_EQ(shot->floats[VIMANA_SHOT_FLOAT_SPEED], 2.7f);
    EXPECT_EQ(shot->orient, 0);
    // Flying right at 2.7 px a frame, its 20 px probe meets the wall at 400.
    int at_wall = 0;
    for (int n = 1; n <= 20 && at_wall == 0; n++) {
        bench.step();
        if (shot->state == 1)
            at_wall = n;
    }
    ASSERT_GT(at_wall, 0);
    EXPECT_LE(shot->x + 10.0f, 400.0f);
    EXPECT_EQ(frames_until_end(shot, 2), 1);
}

}  // namespace
