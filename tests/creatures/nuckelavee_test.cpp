// The nuckelavee: the fall onto the floor, the side it faces (the edge at exactly
// 100 px), the attack's puff, beam and glow, blows that only the head takes and
// the defeat's fade and payout; the beam's growth, mirrors of both kinds, the
// fourth mirror and the screen edge, and its boxes.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/nuckelavee.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"
#include "world/slot.h"

namespace {

// Set 36: 17 cells, 11 sequences of two keys, each showing the body (part 0) and
// the head (part 9) at (100, 40); the arrival (7) has four keys, the attacks
// (9, 10) three.
MddFileDesc model_set()
{
    MddFileDesc d;
    for (int i = 0; i < 17; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    // Cell 0 is replaced by a 200 by 160 px body. Its key places it at (100, 80), the cell's own
    // middle, which is why 100 px recurs below as the creature's centre line.
    d.cells[0] = {0, 200, 200, 160, {}};
    const MddKeySpec key = {2, 2, {{0, 0, 100, 80, 0}, {1, 9, 100, 40, 0}}};
    for (int s = 0; s < 11; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(s == 7 ? 4 : s >= 9 ? 3 : 2, key)});
    return d;
}

constexpr int32_t LIFE = 10;

struct NuckelaveeTest : CreatureTest {
    void SetUp() override
    {
        // The base set-up has to come first, since it prepares the bench that the model set is
        // then added to.
        CreatureTest::SetUp();
        bench.anim_set(NUCKELAVEE_SET, model_set());
    }
    // p0 speed level 2 (f 1: stance 60, turn 30), drop kind 3 count 2, life 10,
    // contact 4, second drop value 7, beam level 1 (3.56 px a frame), damage 6.
    Task* make(float x = 200, float y = 240)
    {
        return bench.place({.type = 58, .params = {2, 3, 2, LIFE, 4, 7, 0, 1, 6}, .x = x, .y = y});
    }
    Task* landed()
    {
        Task* t = make();
        // EXPECT is used because gtest's ASSERT macros return without a value and so can't stand
        // in a function that returns a task.
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, NUCKELAVEE_NEUTRAL), 0);
        return t;
    }
    // The first task of the creator alive, or null.
    static Task* first(TaskFn creator)
    {
        const auto all = ObjectBench::made_by(creator);
        return all.empty() ? nullptr : all.front();
    }
    static Task* beam() { return first(nuckelavee_beam_create); }
    // A beam from the screen point at the angle, its rider the creature.
    static Task* fire(Task* rider, float x, float y, int32_t degrees, int32_t level = 1)
    {
        // The creator receives angle, level, damage and rider as pushed arguments, so their order
        // is part of the call and must match what it takes. The position is given separately.
        task_push_int(degrees);
        task_push_int(level);
        task_push_int(6);
        task_push_ptr(rider);
        creature_spawn_at(x, y);
        return slot_spawn(rider->list, nuckelavee_beam_create);
    }
};

}  // namespace

TEST_F(NuckelaveeTest, ItFallsFromAboveItsRowAndLandsWithSoundsAndShake)
{
    Task* t = make(200, 700);
    ASSERT_NE(t, nullptr);
    // Screen rows are 480 px high. A y of 700 lies in the row that starts at 480, and 240 in the
    // one that starts at 0, hence -160 for the second creature.
    EXPECT_EQ(t->y, 480.0f - 160.0f) << "160 px above the top of its screen row";
    EXPECT_EQ(t->state, NUCKELAVEE_FALLING);
    bench.step();
    EXPECT_EQ(t->floats[NUCKELAVEE_FLOAT_FALL], 0.25f);
    Task* u = make(200, 240);
    EXPECT_EQ(u->y, -160.0f);
    const int n = until_state(u, NUCKELAVEE_ARRIVING);
    ASSERT_GT(n, 0);
    // The fall gains 0.25 an update, so 9 is reached after 36 updates and some 166 px, well before
    // the 440 px to the floor are done.
    EXPECT_EQ(u->floats[NUCKELAVEE_FLOAT_FALL], 9.0f) << "capped";
    // The fall at 9 px an update doesn't divide evenly into that distance, so an exact 440 means
    // it is set onto the floor and not left where the last step took it.
    EXPECT_EQ(u->y + 160.0f, 440.0f) << "its probe's foot on the floor";
    EXPECT_EQ(sound_count(159), 1);
    EXPECT_EQ(sound_pitch(159), -25.0f);
    EXPECT_EQ(sound_count(17), 1);
    EXPECT_EQ(sound_pitch(17), 50.0f);
}

TEST_F(NuckelaveeTest, ItFacesThePlayersSideAndExactlyOneHundredToTheRightCountsAsRight)
{
    struct Case {
        float player_dx;  // the player's room x less the creature's
        int32_t facing;
    };
    for (const Case c : {Case{99.0f, 0}, Case{100.0f, 1}, Case{-300.0f, 0}, Case{300.0f, 1}}) {
        SCOPED_TRACE(c.player_dx);
        Task* t = landed();
        bench.player_move(t->x + c.player_dx, 392);
        // Filling the counter up to the stance ends the wait at once, so a single update makes it
        // choose a side.
        t->work[NUCKELAVEE_WORK_COUNTER] = t->work[NUCKELAVEE_WORK_STANCE];
        bench.step();
        EXPECT_EQ(t->state, NUCKELAVEE_TURNING);
        EXPECT_EQ(t->work[NUCKELAVEE_WORK_QUEUED], NUCKELAVEE_FACING);
        EXPECT_EQ(t->work[NUCKELAVEE_WORK_FACING], c.facing);
        task_kill(t);
    }
}

TEST_F(NuckelaveeTest, ThePlayerStayingOnItsSideDrawsThePuffThenTheBeamAtItsCentreWithTheGlowHeld)
{
    Task* t = landed();
    bench.player_move(t->x + 300.0f, 392);
    int n = 0;
    // The cap of 400 updates turns a beam that never comes into a failed assert instead of an
    // endless loop.
    while (!beam() && n++ < 400)
        bench.step();
    Task* b = beam();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t->state, NUCKELAVEE_ATTACKING);
    EXPECT_EQ(t->work[NUCKELAVEE_WORK_FACING], 1);
    Task* puff = first(nuckelavee_puff_create);
    ASSERT_NE(puff, nullptr) << "the puff came a key earlier";
    EXPECT_EQ(puff->orient, 8192);
    // The puff starts at 180 and drops by 2 at a time, so the distance from 180 must be even
    // whichever update the loop stopped on.
    EXPECT_EQ((180 - puff->work[0]) % 2, 0) << "turning back 2 degrees an update, facing right";
    EXPECT_LT(puff->work[0], 180);
    // The beam leaves from 116 px right of the creature's x and has already moved one step of 3.56
    // px on the update that fires it.
    EXPECT_EQ(b->x, t->x + 116.0f + 3.56f * std::cos(float(b->ints[0]) * 3.14159265f / 180.0f));
    // The aim runs from the beam's starting point to the middle of the player, 20 px across and 24
    // px down from its corner. Here dx is 204 and, with the creature landed at y 280, dy is 115,
    // which gives 29 degrees after the fraction is cut off.
    const float dx = player_ref->x + 20.0f - (t->x + 116.0f), dy = player_ref->y + 24.0f - (t->y + 21.0f);
    int32_t aim = int32_t(std::atan2(dy, dx) * 180.0f / 3.14159265f);
    // atan2 gives negative angles for a target above, so 360 is added to keep the aim within 0 to
    // 359.
    EXPECT_EQ(t->work[NUCKELAVEE_WORK_AIM], aim < 0 ? aim + 360 : aim);
    EXPECT_EQ(b->ints[0], t->work[NUCKELAVEE_WORK_AIM]);
    EXPECT_EQ(sound_count(128), 1);
    EXPECT_EQ(sound_pitch(128), 375.0f);
    EXPECT_EQ(t->work[NUCKELAVEE_WORK_GLOW], 255);
    // 320 / 3.56 + 1 = 90 held updates, less the last 16; then 16 updates of fading.
    int held = 1;
    while (t->work[NUCKELAVEE_WORK_GLOW] == 255 && held < 200) {
        bench.step();
        held++;
    }
    EXPECT_EQ(held, 1 + 90 - 16) << "the firing update and 74 more";
    EXPECT_EQ(t->work[NUCKELAVEE_WORK_GLOW], 240);
    // The glow falls by 15 an update, so the 240 left takes 16 more to reach 0.
    EXPECT_EQ(until_state(t, NUCKELAVEE_FACING), 16);
    EXPECT_EQ(t->work[NUCKELAVEE_WORK_GLOW], 0);
}

TEST_F(NuckelaveeTest, APlayerWhoChangesSidesSendsItBackToNeutralWithoutFiring)
{
    Task* t = landed();
    bench.player_move(t->x + 300.0f, 392);
    ASSERT_GT(until_state(t, NUCKELAVEE_FACING), 0);
    // The player crosses over after the creature has chosen its side but before it attacks, the
    // moment at which it must give up the shot.
    bench.player_move(t->x - 300.0f, 392);
    ASSERT_GT(until_state(t, NUCKELAVEE_TURNING), 0);
    // The turn is played first, and the queued state says what follows it: neutral here, where a
    // player who stays put leads to an attack.
    EXPECT_EQ(t->work[NUCKELAVEE_WORK_QUEUED], NUCKELAVEE_NEUTRAL);
    ASSERT_GT(until_state(t, NUCKELAVEE_NEUTRAL), 0);
    EXPECT_EQ(beam(), nullptr);
    EXPECT_EQ(first(nuckelavee_puff_create), nullptr);
}

TEST_F(NuckelaveeTest, MirrorCellsTurnTheBeamAndOtherCellsLetItThrough)
{
    struct Case {
        uint8_t cell;
        int32_t mirrors, heading;  // the heading after, degrees
    };
    // The beam comes in at 45 degrees, down and to the right. Cells 5 and 13 lie as a row and
    // reverse the vertical part, 360 - 45 = 315; cells 32 and 195 stand as a column and reverse
    // the horizontal part, 180 - 45 = 135. The last three cells leave it at 45.
    for (const Case c : {Case{5, 1, 315}, Case{13, 1, 315}, Case{32, 1, 135}, Case{195, 1, 135}, Case{4, 0, 45},
                         Case{0x80, 0, 45}, Case{14, 0, 45}}) {
        SCOPED_TRACE(int(c.cell));
        // Removes the previous case's cells, which would otherwise turn this beam too.
        floor_only();
        // A row meets the beam at (360, 260) from above, a column from the left.
        if (c.heading == 315)
            fill(25, 26, 45, 27, c.cell);
        else
            fill(36, 10, 37, 40, c.cell);
        Task* rider = make(100, 1000);
        Task* b = fire(rider, 300, 200, 45);
        // Mirror hits use sound 128, the same one heard when the creature fires, so the list is
        // emptied to count the hits alone.
        bench.sounds.clear();
        // The mirror is 60 px across and 60 px down, about 85 px along the beam, so it is met near
        // update 24 of the 30.
        for (int i = 0; i < 30; i++)
            bench.step();
        EXPECT_EQ(b->work[NUCKELAVEE_BEAM_WORK_MIRRORS], c.mirrors);
        EXPECT_EQ(b->work[NUCKELAVEE_BEAM_WORK_COUNT], 1 + c.mirrors);
        EXPECT_EQ(std::lround(b->floats[NUCKELAVEE_BEAM_FLOAT_HEADING] * 180.0f / 3.14159265f), c.heading);
        EXPECT_EQ(sound_count(128), c.mirrors);
        if (c.mirrors == 1) {
            // Reverse holds the direction back along each segment, newest first: 315 + 180 wraps
            // to 135, and the older segment at 45 points back along 225.
            EXPECT_EQ(b->work[NUCKELAVEE_BEAM_WORK_REVERSE], (c.heading + 180) % 360);
            EXPECT_EQ(b->work[NUCKELAVEE_BEAM_WORK_REVERSE + 1], 225);
        }
        task_kill(b);
        task_kill(rider);
    }
}

TEST_F(NuckelaveeTest, TheFourthMirrorStopsTheBeamAndItDrainsThere)
{
    fill(40, 0, 41, 44, 32);
    Task* rider = make(100, 1000);
    Task* b = fire(rider, 300, 100, 0);
    // Three mirrors are written in directly, so the column at x 400 counts as the fourth without
    // building a course of them. No segments are added, which is why the count is still 1 at the
    // end.
    b->work[NUCKELAVEE_BEAM_WORK_MIRRORS] = 3;
    int n = 0;
    while (b->anim_seq == NUCKELAVEE_BEAM_MOVING && n++ < 100)
        bench.step();
    ASSERT_EQ(b->anim_seq, NUCKELAVEE_BEAM_AT_MIRROR);
    EXPECT_EQ(b->work[NUCKELAVEE_BEAM_WORK_COUNT], 1);
    const float head = b->x, visible = b->floats[NUCKELAVEE_BEAM_FLOAT_VISIBLE];
    bench.step();
    EXPECT_EQ(b->x, head) << "the head stays";
    // The visible length may no longer grow by a full step now that the head stands still.
    EXPECT_LT(b->floats[NUCKELAVEE_BEAM_FLOAT_VISIBLE], visible + 3.56f);
    task_kill(rider);
    const int left = frames_until_end(b);
    EXPECT_GT(left, 0);
    // One step of length drains per update, with three spare updates for the remainder and the
    // ending.
    EXPECT_LE(left, int(visible / 3.56f) + 3);
}

TEST_F(NuckelaveeTest, ABeamWhoseRiderIsGoneKeepsItsLengthAndDrainsAtTheScreenEdge)
{
    Task* rider = make(100, 1000);
    Task* b = fire(rider, 400, 100, 0);
    for (int i = 0; i < 10; i++)
        bench.step();
    task_kill(rider);
    // The beam learns that its rider is gone on its own update. The head still moves then, but the
    // length stays at the ten steps made before.
    bench.step();
    EXPECT_EQ(b->state, NUCKELAVEE_BEAM_DETACHED);
    const float length = b->floats[NUCKELAVEE_BEAM_FLOAT_VISIBLE];
    EXPECT_NEAR(length, 10 * 3.56f, 0.01f) << "shorter than 320 and kept";
    int n = 0;
    while (b->anim_seq == NUCKELAVEE_BEAM_MOVING && n++ < 100) {
        bench.step();
        EXPECT_EQ(b->floats[NUCKELAVEE_BEAM_FLOAT_VISIBLE], length);
    }
    ASSERT_EQ(b->anim_seq, NUCKELAVEE_BEAM_AT_EDGE);
    // The head may overshoot the 640 px edge by no more than a single step.
    EXPECT_LE(b->x - b->draw_x, 640.0f + 3.56f) << "pulled back toward the edge";
    EXPECT_EQ(frames_until_end(b), int(length / 3.56f) + 1);
}

TEST_F(NuckelaveeTest, OnlyTheHeadTakesBlowsAndTheDefeatFadesAndPaysOut)
{
    Task* t = landed();
    // This box covers 100 to 160 px below the creature's y, while the head is centred 40 px below
    // it, so only the body is touched.
    weapon(t->x + 59, t->y + 100, 82, 60, 3);  // the body below the head
    bench.step();
    EXPECT_EQ(t->life, LIFE);
    weapons_away();
    // Sound 21 goes with a blow that lands, so its absence shows the body hit wasn't registered at
    // all.
    EXPECT_EQ(sound_count(21), 0);
    weapon(t->x + 82, t->y + 19, 36, 42, LIFE);  // the head
    bench.step();
    weapons_away();
    EXPECT_EQ(colour(t)[2], 255) << "a blue flash";
    ASSERT_EQ(t->state, NUCKELAVEE_COLLAPSING) << "life " << t->life;
    ASSERT_GT(until_state(t, NUCKELAVEE_DISSOLVING), 0);
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(sound_count(138), 1);
    // With the handler gone, later blows have nothing to call while it dissolves.
    EXPECT_EQ(t->after_hit_fn, nullptr);
    int updates = 0;
    while (colour(t)[1] < 255 && updates < 100) {
        // Checked before each step, so the eight sprites must all appear on the very update that
        // brings green to 255.
        EXPECT_EQ(count(fx_rising_sprite_create), 0u);
        bench.step();
        updates++;
    }
    EXPECT_EQ(colour(t)[0], colour(t)[1]) << "red rises with green";
    EXPECT_EQ(count(fx_rising_sprite_create), 8u);
    EXPECT_GT(count(drop_pickup_create), 0u);
    EXPECT_GT(frames_until_end(t), 0);
}

TEST_F(NuckelaveeTest, EachSegmentRegistersAShotBoxAtItsFrontAndContactBoxesEveryTenPixels)
{
    Task* rider = make(100, 1000);
    Task* b = fire(rider, 300, 100, 0);
    b->work[NUCKELAVEE_BEAM_WORK_COUNT] = 2;
    // Segments are packed as x, y and length, three floats apiece, so six values fill two of them.
    float* s = &b->floats[NUCKELAVEE_BEAM_FLOAT_SEGMENT];
    const float segments[2][3] = {{300, 100, 35}, {260, 100, 10}};  // lengths: 35 -> t 35, 25, 15; 10 -> none
    std::copy_n(&segments[0][0], 6, s);
    // The first segment runs back to the left from its front, the second downwards.
    b->work[NUCKELAVEE_BEAM_WORK_REVERSE] = 180;
    b->work[NUCKELAVEE_BEAM_WORK_REVERSE + 1] = 90;
    // The counts are zeroed and the post update called directly, so the boxes found come from this
    // one call on the lengths set by hand.
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    nuckelavee_beam_post_update(b);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 2);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].owner, b);
    // Boxes start at the far end of a segment and come forward by 10 px, stopping short of the
    // front: 35, 25 and 15 for the first. The second, only 10 px long, adds none.
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 3);
    // The extra 5 is half the box's 10 px width, taking the centre of 265 to a left edge of 260.
    EXPECT_NEAR(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].x, 300 - 35 - 5, 0.01f);
    EXPECT_NEAR(hitbox_arrays[HITBOX_CREATURE_ATTACK][2].x, 300 - 15 - 5, 0.01f);
    b->work[NUCKELAVEE_BEAM_WORK_COUNT] = 0;
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++)
        hitbox_counts[c] = 0;
    nuckelavee_beam_post_update(b);
    EXPECT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 0) << "nothing without segments";
    task_kill(b);
    task_kill(rider);
}
