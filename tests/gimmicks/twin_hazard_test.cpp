// The rotating twin hazard: the orbs circling either way, the break-up by the
// player's approach or a blow, the flight's edges, turns and tables, blows and
// deaths with their drops and sounds, time stop, item 42's ward, the trail, the
// draw, and the centre's end with its actions once; a full pool and no player.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "effects/sparks.h"
#include "gimmicks/twin_hazard.h"
#include "player/drops.h"
#include "switches_env.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float PLACE_X = 200, PLACE_Y = 200;
constexpr float CX = PLACE_X + 20, CY = PLACE_Y + 20;  // the centre
// The hazard's action adds 1 to this flag, so the tests can tell actions that ran once from
// actions that ran twice.
constexpr uint16_t FLAG_DONE = 150;
// The drop kind's low byte is the orb drop, which always leaves a pickup.
constexpr int32_t LIFE = 3, HOVER_DAMAGE = 4, RUN_DAMAGE = 6, DROP_KIND = 0x10C, DROP_FLAG = 151;

struct TwinTest : SwitchesTest {
    // Each blow takes a fresh attack id, so that a later blow counts as a new attack and not as
    // the same one still touching. It runs on across restarted cases.
    int32_t next_id = 200;

    void SetUp() override
    {
        SwitchesTest::SetUp();
        far_player();
    }
    // For tests that loop over a table: each case gets a new bench, with the player put far away
    // again by SetUp.
    void restart_case()
    {
        bench.stop();
        SetUp();
    }
    // The player's centre (base + (20, 24)) far from the hazard.
    void far_player() { bench.player(560, 400); }
    Task* hazard(int32_t direction, int32_t speed = 0, int32_t life = LIFE)
    {
        return bench.place({.type = 27,
                            .params = {direction, DROP_KIND, speed, life, HOVER_DAMAGE, RUN_DAMAGE, DROP_FLAG},
                            .actions = {{FLAG_DONE, FLAG_OP_ADD, 1}},
                            .x = PLACE_X,
                            .y = PLACE_Y});
    }
    // The centre keeps its orbs in its first two pointers; an orb points back to its centre with
    // its own first pointer.
    static Task* orb(const Task* centre, int i) { return static_cast<Task*>(centre->ptrs[i]); }
    // One frame in which the player's weapon strikes a 20 x 20 box about (x, y).
    void blow(float x, float y, int32_t value)
    {
        const Task* p = bench.player_stand_in();
        // Boxes are given relative to the player's base, so the base is taken off again and the
        // blow lands about (x, y) wherever the player stands. The far player can thus strike
        // without breaking the pair up by coming near.
        bench.player_boxes.push_back(
            {HITBOX_PLAYER_ATTACK, x - 10 - p->base_x, y - 10 - p->base_y, 20, 20, value, next_id++,
             BENCH_ATTR_MAIN_WEAPON});
        bench.step();
        bench.player_boxes.clear();
    }
    static uint8_t alpha(const Task* t) { return t->sprite.corner_colours[0][3]; }
    // The centre breaks the pair up, and both orbs are set free.
    void break_up(Task* centre)
    {
        // Puts the player's centre right on the hazard. The first update notices it, the second
        // releases the pair, and the third makes sure that both orbs have acted on it.
        bench.player_move(CX - 20, CY - 24);
        bench.step(3);
        ASSERT_EQ(centre->state, GIM_TWIN_BROKEN_UP);
        far_player();
    }
};

TEST_F(TwinTest, TheOrbsCircleTheCentreEitherWay)
{
    const struct {
        int32_t direction, speed;
        // Angles are in degrees and y points down, so a positive turn is clockwise on the screen.
        // Orb 1 starts half a turn after orb 0. At speed 2, orb 0 is at 36 degrees after three
        // frames, x = 220 + 20 cos 36 = 236.2.
        float start0, turn;  // orb 0's first angle and the turn a frame
    } cases[] = {
        {1, 0, 0.0f, 4.0f},
        {1, 2, 0.0f, 12.0f},
        {0, 0, 90.0f, -4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " speed " << c.speed);
        restart_case();
        Task* t = hazard(c.direction, c.speed);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->x, CX);
        // Frame 0 is checked before any step: the orbs must stand on their circle as soon as they
        // are made.
        for (int n = 0; n <= 3; n++) {
            for (int i = 0; i < 2; i++) {
                const float a = (c.start0 + 180.0f * float(i) + c.turn * float(n)) * PI / 180.0f;
                EXPECT_NEAR(orb(t, i)->x, CX + 20 * std::cos(a), 1e-3) << "orb " << i << " frame " << n;
                EXPECT_NEAR(orb(t, i)->y, CY + 20 * std::sin(a), 1e-3) << "orb " << i << " frame " << n;
            }
            bench.step();
        }
        EXPECT_EQ(t->state, GIM_TWIN_CIRCLING);
    }
}

TEST_F(TwinTest, FadingInTheOrbsCanBeStruckButHurtNobody)
{
    Task* t = hazard(1);
    ASSERT_NE(t, nullptr);
    Task* o = orb(t, 0);
    watch_boxes(o);
    // Alpha rises by 5 a frame, so it is 250 after 50 frames and full after 51. The attack box
    // appears just with full alpha, while the body box is there before.
    bench.step(50);
    EXPECT_EQ(alpha(o), 250);
    EXPECT_EQ(BoxWatch::of(HITBOX_CREATURE_BODY).size(), 1u);
    EXPECT_TRUE(BoxWatch::of(HITBOX_CREATURE_ATTACK).empty());
    bench.step();
    EXPECT_EQ(alpha(o), 255);
    const auto contact = BoxWatch::of(HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    // Circling orbs hurt with the running damage; the lower hovering damage applies just to the
    // hovering state.
    EXPECT_EQ(contact[0].value, RUN_DAMAGE);
    EXPECT_NEAR(contact[0].x, o->x - 10, 1e-3);
    EXPECT_FLOAT_EQ(contact[0].width, 20.0f);
}

TEST_F(TwinTest, ThePlayerWithin160PixelsBreaksThePairUpAlongItsTravel)
{
    for (float distance : {160.0f, 159.0f}) {
        SCOPED_TRACE(distance);
        restart_case();
        Task* t = hazard(1);
        ASSERT_NE(t, nullptr);
        // Leaves the player's centre level with the hazard's and exactly the given distance to its
        // left. At 160 nothing happens, at 159 the pair breaks up, so the limit itself is outside.
        bench.player_move(CX - 20 - distance, CY - 24);
        bench.step();
        if (distance == 160.0f) {
            bench.step(5);
            EXPECT_EQ(t->state, GIM_TWIN_CIRCLING);
            continue;
        }
        EXPECT_EQ(t->state, GIM_TWIN_BREAKING_UP);
        Task* o = orb(t, 0);
        // Taken after the update that noticed the player, from where the orb stands at that
        // moment. A quarter turn more gives the direction of its circling, and the orb must leave
        // along it.
        const float angle = std::atan2(o->y - CY, o->x - CX);
        const float x = o->x, y = o->y;
        bench.step();
        EXPECT_EQ(t->state, GIM_TWIN_BROKEN_UP);
        ASSERT_EQ(bench.sound_ids(), std::vector<int>{GIM_TWIN_RELEASE_SOUND});
        EXPECT_FLOAT_EQ(bench.sounds[0].pitch, 125.0f);
        // The orb may take up the release one frame after the centre. Either way the distance
        // measured below is a single move of 1.95 pixels.
        if (o->state != GIM_TWIN_ORB_RUNNING)
            bench.step();
        EXPECT_EQ(o->state, GIM_TWIN_ORB_RUNNING);
        const float speed = 1.95f;
        EXPECT_NEAR(o->x - x, speed * std::cos(angle + PI / 2), 1e-3) << "off along its way round";
        EXPECT_NEAR(o->y - y, speed * std::sin(angle + PI / 2), 1e-3);
    }
}

TEST_F(TwinTest, ABlowOnACirclingOrbReleasesBothUnlessItKills)
{
    // The same blow once below the orb's life and once equal to it. In both cases the centre
    // releases the pair, so the other orb flies off even when the struck one dies.
    for (int32_t damage : {1, LIFE}) {
        SCOPED_TRACE(damage);
        restart_case();
        Task* t = hazard(1);
        ASSERT_NE(t, nullptr);
        bench.step(60);
        Task* struck = orb(t, 0);
        Task* other = orb(t, 1);
        blow(struck->x, struck->y, damage);
        EXPECT_EQ(struck->life, LIFE - damage);
        EXPECT_EQ(struck->sprite.corner_colours[2][1], 255) << "green flash";
        EXPECT_EQ(live(fx_hit_spark_create).size(), 1u);
        EXPECT_EQ(t->state, GIM_TWIN_BREAKING_UP);
        bench.step(2);
        EXPECT_EQ(other->state, GIM_TWIN_ORB_RUNNING);
        if (damage < LIFE) {
            EXPECT_EQ(struck->state, GIM_TWIN_ORB_RUNNING);
            EXPECT_EQ(bench.sound_ids(), (std::vector<int>{GIM_TWIN_HIT_SOUND, GIM_TWIN_RELEASE_SOUND}));
        } else {
            EXPECT_EQ(struck->state, GIM_TWIN_ORB_DYING);
            std::vector<int> heard = bench.sound_ids();
            // Sorted because the order of the two sounds does not matter here, just that each is
            // heard once and that the hit sound is missing.
            std::sort(heard.begin(), heard.end());
            EXPECT_EQ(heard, (std::vector<int>{GIM_TWIN_DEATH_SOUND, GIM_TWIN_RELEASE_SOUND}))
                << "a lethal blow is heard as the orb dies";
        }
    }
}

TEST_F(TwinTest, ADyingOrbDropsFadesIn17FramesAndTheCentreEndsAfterTheSecondWithItsActionsOnce)
{
    Task* t = hazard(1, 0, 1);
    ASSERT_NE(t, nullptr);
    bench.step(60);
    const TaskRef centre(t);
    Task* first = orb(t, 0);
    const TaskRef held(first);
    blow(first->x, first->y, 1);
    EXPECT_TRUE(live(drop_pickup_create).empty());
    // The blow only brings the life to 0; the next update does the dying: it makes the drop and
    // takes the first 15 off alpha, 255 to 240.
    bench.step();
    EXPECT_EQ(live(drop_pickup_create).size(), 1u) << "dropped in its first dying update";
    EXPECT_EQ(alpha(first), 240);
    EXPECT_EQ(bench.frames_until_end(first), 17) << "17 updates of fade from 255, ending at 0";
    EXPECT_FALSE(held.alive());
    // The centre's work[2] counts the orbs that are left. The centre stays, and holds its actions
    // back, until it reaches 0.
    EXPECT_EQ(t->work[2], 1);
    EXPECT_EQ(game_flags[FLAG_DONE], 0);

    Task* second = orb(t, 1);
    bench.step(2);
    blow(second->x, second->y, 5);
    // Counted from the blow itself: the one update that was stepped by hand for the first orb,
    // plus the same 17.
    EXPECT_EQ(bench.frames_until_end(second), 18);
    EXPECT_TRUE(centre.alive());
    bench.step();
    EXPECT_FALSE(centre.alive()) << "the centre ends in the update after the second orb's end";
    EXPECT_EQ(game_flags[FLAG_DONE], 1);
    // More frames after the end, since an action run twice would add to the flag again.
    bench.step(3);
    EXPECT_EQ(game_flags[FLAG_DONE], 1);
}

TEST_F(TwinTest, ABlockStrikeDoesNothing)
{
    Task* t = hazard(1);
    ASSERT_NE(t, nullptr);
    bench.step(60);
    Task* o = orb(t, 0);
    o->damage = 5;
    // The kind of blow that a tumbling block deals. Its damage of 5 is above the orb's life of 3,
    // so it would kill if it counted. The hit handler is called directly, without a step.
    o->hit_kind = 0x200000;
    gim_twin_child_hit(o);
    EXPECT_EQ(o->life, LIFE);
    EXPECT_TRUE(live(fx_hit_spark_create).empty());
    EXPECT_EQ(t->state, GIM_TWIN_CIRCLING);
}

TEST_F(TwinTest, UnderATimeStopADeathIsHeardAtOnceAndItsDropAndFadeWait)
{
    Task* t = hazard(1, 0, 1);
    ASSERT_NE(t, nullptr);
    bench.step(60);
    Task* o = orb(t, 0);
    flag_words[0] |= 0x800;
    // The flag word and the pause bits are set together before the blow, and both are cleared
    // again below. With the orb's update paused, the sound has to come from the hit itself.
    task_pause_bits |= TASK_PAUSE_TIME_STOP;
    blow(o->x, o->y, 1);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{GIM_TWIN_HIT_SOUND});
    bench.step(5);
    EXPECT_TRUE(live(drop_pickup_create).empty());
    EXPECT_EQ(alpha(o), 255);
    flag_words[0] &= ~0x800u;
    task_pause_bits &= ~uint32_t(TASK_PAUSE_TIME_STOP);
    bench.step();
    EXPECT_EQ(live(drop_pickup_create).size(), 1u);
    EXPECT_EQ(alpha(o), 240);
}

TEST_F(TwinTest, RunsReflectAtTheScreensEdgesAndATurnFrameStandsStill)
{
    const struct {
        const char* name;
        float x, y, heading;
        float want_x, want_y, want_heading;
    } cases[] = {
        {"left", 1, 200, PI, 0, 200, 0},
        {"right", 619, 200, 0, 620, 200, PI},
        {"top", 300, 1, 1.5f * PI, 300, 0, 0.5f * PI},
        {"bottom", 300, 459, 0.5f * PI, 300, 460, 1.5f * PI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart_case();
        Task* t = hazard(1);
        ASSERT_NE(t, nullptr);
        break_up(t);
        Task* o = orb(t, 0);
        // The run must not end, nor a turn fall due, in the one frame that is looked at; work[3]
        // at 0 keeps turns out.
        o->work[0] = 100;  // a long run
        o->work[3] = 0;
        o->x = c.x;
        o->y = c.y;
        o->floats[12] = c.heading;
        bench.step();
        EXPECT_NEAR(o->x, c.want_x, 1e-3);
        EXPECT_NEAR(o->y, c.want_y, 1e-3);
        EXPECT_NEAR(o->floats[12], c.want_heading, 1e-4);
    }

    restart_case();
    Task* t = orb(hazard(1), 0);
    bench.step();
    Task* centre = static_cast<Task*>(t->ptrs[0]);
    break_up(centre);
    t->work[0] = 10;
    // With work[0] and work[3] both at 10 a turn falls due in this frame. It uses up one of the
    // three turns in work[2] and takes the place of the move.
    t->work[3] = 10;
    t->work[2] = 3;
    const float x = t->x, y = t->y, heading = t->floats[12];
    bench.step();
    EXPECT_EQ(t->x, x);
    EXPECT_EQ(t->y, y);
    EXPECT_EQ(t->work[2], 2);
    const float turned = std::fabs(t->floats[12] - heading) * 180.0f / PI;
    bool one_of_four = false;
    // The turn may go either way and the heading may wrap round the circle, so a difference of 345
    // degrees counts as a turn of 15.
    for (float amount : {15.0f, 45.0f, 60.0f, 75.0f})
        one_of_four = one_of_four || std::fabs(turned - amount) < 1e-2 || std::fabs(360.0f - turned - amount) < 1e-2;
    EXPECT_TRUE(one_of_four) << turned;
}

TEST_F(TwinTest, RunLengthsAndTurnCountsComeFromTheirTables)
{
    const int32_t lengths[10] = {60, 80, 50, 70, 40, 60, 80, 50, 70, 40};
    for (int draw = 0; draw < 10; draw++) {
        SCOPED_TRACE(draw);
        restart_case();
        Task* t = hazard(1);
        ASSERT_NE(t, nullptr);
        bench.player_move(CX - 20, CY - 24);
        // Two steps and not break_up's three: the centre has just released the pair, and orb 0 is
        // put back to the released state below so that it draws its run under the chosen seed.
        bench.step(2);
        ASSERT_EQ(t->state, GIM_TWIN_BROKEN_UP);
        far_player();
        Task* o = orb(t, 0);
        // Looks for a seed whose first draw out of ten is the wanted table entry, so that each
        // entry is reached. A negative result means that none was found.
        const int32_t seed = ObjectBench::rng_seed_giving(10, draw);
        ASSERT_GE(seed, 0);
        bench.seed(uint32_t(seed));
        // Orb 0's release makes the frame's first draws.
        o->state = GIM_TWIN_ORB_RELEASED;
        Task* other = orb(t, 1);
        other->state = GIM_TWIN_ORB_HOVERING;  // draws nothing for a long while
        other->work[0] = 1000;
        other->work[3] = 0;
        bench.step();
        EXPECT_EQ(o->work[0], lengths[draw]);
        EXPECT_GE(o->work[2], 2);
        EXPECT_LE(o->work[2], 8);
    }
}

TEST_F(TwinTest, HoveringOrbsKeepTheirPlaceAcrossBobAndHurtLess)
{
    Task* t = hazard(1);
    ASSERT_NE(t, nullptr);
    bench.step(60);
    break_up(t);
    Task* o = orb(t, 0);
    watch_boxes(o);
    o->x = 300;
    o->y = 200;
    o->state = GIM_TWIN_ORB_HOVERING;
    // Longer than the 30 frames watched, so the orb does not leave the hovering state before the
    // checks.
    o->work[0] = 40;
    o->work[3] = 0;
    o->work[2] = 0;
    o->floats[13] = 0;
    float low = 1e9f, high = -1e9f;
    for (int n = 0; n < 30; n++) {
        bench.step();
        EXPECT_EQ(o->x, 300.0f);
        // The bob is an offset kept apart from the position. It starts at 0 here and may pass 2 by
        // just one step, to 2.1, before it turns back.
        low = std::min(low, o->floats[13]);
        high = std::max(high, o->floats[13]);
    }
    EXPECT_NEAR(high, 2.1f, 1e-3) << "the bob turns once it passes 2";
    const auto contact = BoxWatch::of(HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, HOVER_DAMAGE);
}

TEST_F(TwinTest, WithItem42OrbsHurtNobodyAndOneNearThePlayerDissolvesWithAWard)
{
    const struct {
        float player_dx;  // the player's centre from the orb's
        float turn;
    } cases[] = {{-30, 7.0f}, {30, -7.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player_dx);
        restart_case();
        // Owned before the hazard is placed, so it applies from the orbs' first update.
        bench.own(GIM_TWIN_WARD_ITEM);
        Task* t = hazard(1);
        ASSERT_NE(t, nullptr);
        bench.step(60);
        Task* o = orb(t, 0);
        watch_boxes(o);
        // Past the 51 frames of fading in, so the missing attack box is due to the item. The body
        // box stays, and the orb can still be struck.
        bench.step();
        EXPECT_TRUE(BoxWatch::of(HITBOX_CREATURE_ATTACK).empty());
        EXPECT_EQ(BoxWatch::of(HITBOX_CREATURE_BODY).size(), 1u);
        // The player's centre 30 px from where the orb will be after the next update.
        const float a = (60 + 2) * 4.0f * PI / 180.0f;
        const float ox = CX + 20 * std::cos(a), oy = CY + 20 * std::sin(a);
        bench.player_move(ox + c.player_dx - 20, oy - 24);
        bench.step();
        EXPECT_EQ(o->state, GIM_TWIN_ORB_DYING);
        EXPECT_EQ(o->life, 0);
        const std::vector<Task*> wards = live(gim_twin_ward_create);
        ASSERT_EQ(wards.size(), 1u);
        EXPECT_EQ(wards[0]->floats[1], c.turn) << "clockwise when the orb was on the player's right";
        EXPECT_EQ(wards[0]->pause_mask, 0u);
        EXPECT_EQ(bench.frames_until_end(wards[0]), 52);
    }
}

TEST_F(TwinTest, EachOrbLeavesATrailPieceAFrameThatLives13Updates)
{
    Task* t = hazard(1);
    ASSERT_NE(t, nullptr);
    bench.step();
    const std::vector<Task*> pieces = live(gim_twin_trail_create);
    ASSERT_EQ(pieces.size(), 2u);
    // The pieces carry 280 and 300, one for each orb. Checking the sum keeps the test free of the
    // order in which the list gives them.
    EXPECT_EQ(pieces[0]->floats[0] + pieces[1]->floats[0], 280.0f + 300.0f);
    // Made during its orb's update, further down the list, it had its first
    // update in that frame: it ends in its 13th.
    EXPECT_EQ(bench.frames_until_end(pieces[0]), 12);
}

TEST_F(TwinTest, AnOrbIsDrawnAsItsTrailAndItselfAddedOnTheCreatureSheet)
{
    Task* t = hazard(1);
    ASSERT_NE(t, nullptr);
    // Enough frames for full alpha and a complete trail, so that the sizes and alphas below are
    // the steady ones.
    bench.step(60);
    bench.step();
    const Task* o = orb(t, 0);
    const BenchDraw* mine = nullptr;
    // Both orbs are drawn with five quads each, so the position tells them apart. The orb itself
    // is the last quad, 20 wide, and so starts 10 left of its x.
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 5 && std::fabs(d.quad(4)[0].x - (o->x - 10)) < 1e-3)
            mine = &d;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->texture, "02comenemy.png");
    EXPECT_EQ(mine->blend, 4);
    // From the oldest piece to the orb itself: each step back in time is one pixel smaller and 15
    // fainter, so the fourth back has 20 - 4 = 16 and 255 - 60 = 195.
    const float sizes[5] = {16, 17, 18, 19, 20};
    const uint32_t alphas[5] = {195, 210, 225, 240, 255};
    for (int q = 0; q < 5; q++) {
        const GpuVertex* v = mine->quad(size_t(q));
        EXPECT_NEAR(v[2].x - v[0].x, sizes[q], 1e-3);
        EXPECT_EQ(v[0].colour >> 24, alphas[q]);
        EXPECT_NEAR(v[0].u * 256.0f, 280.4f, 1e-3);
        EXPECT_NEAR(v[0].v * 256.0f, 112.4f, 1e-3);
    }
}

TEST_F(TwinTest, AFullPoolOrNoPlayerLeavesThePlacementAndTheOrbsAlone)
{
    // Every screen slot but the centre's own is taken.
    while (ObjectBench::screen_slots_in_use() < SLOT_SCREEN_CAPACITY - 1)
        ASSERT_FALSE(task_is_inert(slot_spawn(16, [](Task* c) { c->update_fn = [](Task*) { return true; }; })));
    Task* t = hazard(1);
    ASSERT_NE(t, nullptr);
    // No orb could be made, so the count is 0 from the start. The centre must not take that for
    // two destroyed orbs: it ends without actions and can be placed again.
    EXPECT_EQ(t->work[2], 0);
    bench.step();
    EXPECT_FALSE(TaskRef(t).alive());
    EXPECT_EQ(game_flags[FLAG_DONE], 0) << "no actions";
    EXPECT_EQ(bench.placement(0)->spawnable, 1) << "the placement is kept";

    restart_case();
    Task* alone = hazard(1);
    ASSERT_NE(alone, nullptr);
    bench.player_forget();
    // The position is put right on the hazard, well within 160 pixels, so just the missing player
    // can be what keeps the pair circling.
    bench.player_move(CX - 20, CY - 24);
    bench.step(5);
    EXPECT_EQ(alone->state, GIM_TWIN_CIRCLING) << "no break-up without a player";
}

}  // namespace
