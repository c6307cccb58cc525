// The seiren: its blinks, the perched draws, a song's cells and its three rings
// of notes, the footing it loses, its flight (acceleration, turns, the table of
// new targets, the bounces off the screen's sides), its landing draws, the
// block's blow that counts only while it is on its perch, and its notes.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/seiren.h"
#include "creatures_env.h"
#include "world/objects.h"

namespace {

// Builds a seiren with a short period and known life and damage, then offers two shortcuts past
// the slow parts. One perches it an update before a seeded draw, the other writes a flight
// straight into its work slots, so that tests can check single updates against exact numbers. Both
// rely on counters that are raised before they are compared with their limits.
struct SeirenTest : CreatureTest {
    // p1 drop kind 3, p2 level 2 (period 4, top 1.35), p3 life 8, p4 contact 4,
    // p5 flag 9, p6 note level 1, p7 note damage 6.
    Task* make(float x, float y, int32_t mirrored = 0, int32_t level = 2)
    {
        return bench.place({.type = 86, .params = {mirrored, 3, level, 8, 4, 9, 1, 6}, .x = x, .y = y});
    }
    // The range must be that of the draw being steered: 10 for the blink, perched and landing
    // draws, 21 for the table of new targets. A seed found for one range says nothing about
    // another.
    void seed_draw(int r, int n = 10) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(n, r))); }
    // Perched on the floor with its idle time about to pass 80: the next update's draw decides.
    Task* deciding(int r)
    {
        Task* t = make(300, 400);
        if (!t)
            return nullptr;
        // The update makes this 81, past the limit, and then draws. Seeding comes after make
        // because creation draws the first blink.
        t->work[SEIREN_WORK_COUNT] = 80;
        seed_draw(r);
        bench.step();
        return t;
    }
    // In flight with the heading, target and speed given; no draws due.
    static void fly(Task* t, int32_t heading, int32_t target, float speed)
    {
        // Skips the hover and the crouch. The counters go to zero so that no landing or new-target
        // draw interrupts the few updates a test looks at. A test that needs a turn or a landing
        // time has to set it after this call, as it would be wiped otherwise.
        t->state = SEIREN_FLYING;
        t->work[SEIREN_WORK_HEADING] = heading;
        t->work[SEIREN_WORK_TARGET] = target;
        t->work[SEIREN_WORK_TURN] = 0;
        t->work[SEIREN_WORK_COUNT] = 0;
        t->work[SEIREN_WORK_LANDING] = 0;
        t->floats[SEIREN_FLOAT_SPEED] = speed;
    }
};

TEST_F(SeirenTest, ItBlinksFirstAfterFortyPlusTenRAndThenAfterSixtyPlusTenR)
{
    // The seed comes before make, since the first blink is drawn at creation: 40 + 10 * 3 = 70.
    // The cell then lasts 71 updates because the count has to pass 70.
    seed_draw(3);
    Task* t = make(300, 400);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work[SEIREN_WORK_BLINK], 70);
    EXPECT_EQ(t->layer, 101);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(frames_in_cell(t), 71);
    EXPECT_EQ(t->anim_seq, 1);
    EXPECT_EQ(frames_in_cell(t), 3);
    EXPECT_EQ(t->anim_seq, 2);
    // The next blink is drawn when cell 0 comes back, so the seed goes in during cell 2. By then
    // 74 updates have run and the cell ends at 77, below the 80 that would lead to a perched draw
    // and use up the seed.
    seed_draw(5);
    EXPECT_EQ(frames_in_cell(t), 3);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[SEIREN_WORK_BLINK], 110);
}

TEST_F(SeirenTest, PastEightyPerchedUpdatesDrawsTwoFourEightCrouchThreeSixSevenSingOthersWait)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = deciding(r);
        ASSERT_NE(t, nullptr);
        if (r == 2 || r == 4 || r == 8) {
            EXPECT_EQ(t->state, SEIREN_CROUCHING);
            EXPECT_EQ(t->anim_seq, 8);
        } else if (r == 3 || r == 6 || r == 7) {
            EXPECT_EQ(t->state, SEIREN_SINGING);
            EXPECT_EQ(t->anim_seq, 3);
            // The slot that timed the perch now counts songs, so it must start at 0.
            EXPECT_EQ(t->work[SEIREN_WORK_COUNT], 0);
        } else {
            EXPECT_EQ(t->state, SEIREN_PERCHED);
            // Waiting takes off 20: 81 - 20 = 61, so the next draw comes 20 updates later.
            EXPECT_EQ(t->work[SEIREN_WORK_COUNT], 61);
        }
        task_kill(t);
        bench.step();
    }
}

TEST_F(SeirenTest, ItSingsThreeSongsEachARingOfEightNotesThenPerchesAgain)
{
    Task* t = deciding(3);
    ASSERT_NE(t, nullptr);
    bench.sounds.clear();
    for (int song = 1; song <= 3; song++) {
        SCOPED_TRACE(testing::Message() << "song " << song);
        // Cells 3..5 for a period each (4: five updates), 6 for three, 7 for six.
        for (uint16_t cell = 3; cell <= 5; cell++) {
            ASSERT_EQ(t->anim_seq, cell);
            // With a period of 4 the cell changes when its count passes 4, hence 5 updates. The
            // longer cells follow the same rule: 3 * 4 + 1 = 13 for cell 6 and 6 * 4 + 1 = 25 for
            // cell 7.
            EXPECT_EQ(frames_in_cell(t), 5);
        }
        ASSERT_EQ(t->anim_seq, 6);
        EXPECT_EQ(frames_in_cell(t), 13);
        ASSERT_EQ(t->anim_seq, 7);
        // The song is counted, and its ring made, on entering cell 7 and not when that cell ends.
        EXPECT_EQ(t->work[SEIREN_WORK_COUNT], song);
        // The ring just made: the newest eight (older rings' notes may have flown off).
        std::vector<Task*> notes = ObjectBench::made_by(seiren_note_create);
        ASSERT_GE(notes.size(), 8u);
        // Sorting by serial puts the notes in the order they were made, so the last eight are this
        // song's ring and their angles run 0, 45 and on to 315.
        std::sort(notes.begin(), notes.end(), [](const Task* a, const Task* b) { return a->serial < b->serial; });
        for (int i = 0; i < 8; i++) {
            const Task* n = notes[notes.size() - 8 + size_t(i)];
            EXPECT_EQ(n->ints[0], 45 * i);
            EXPECT_EQ(n->ints[2], 6);
            // On its ray from (x + 20, y + 10).
            const float a = float(45 * i) * 3.14159265f / 180.0f;
            const float dx = n->x - (t->x + 20.0f), dy = n->y - (t->y + 10.0f);
            // This cross product is zero when the note lies on the line through the centre at its
            // angle; the dot product after it tells the right side from the opposite one. Together
            // they hold at any distance, so the notes' speed doesn't matter here.
            EXPECT_NEAR(dx * std::sin(a) - dy * std::cos(a), 0.0f, 1e-3);
            EXPECT_GE(dx * std::cos(a) + dy * std::sin(a), 0.0f);
        }
        // Sounds were cleared once before the loop, so the count adds up to one a song.
        EXPECT_EQ(sound_count(90), song);
        EXPECT_EQ(frames_in_cell(t), 25);
    }
    EXPECT_EQ(t->state, SEIREN_PERCHED);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[SEIREN_WORK_COUNT], 0);
}

TEST_F(SeirenTest, WithoutItsFloorItHoversInPlaceSixtyUpdatesThenFliesInFront)
{
    const struct {
        const char* name;
        int32_t mirrored;
        bool wall;  // terrain in its body rather than no floor
        int32_t heading;
    } cases[] = {
        {"the floor gone", 0, false, 225},
        {"the floor gone, mirrored", 1, false, 315},
        {"terrain in its body", 0, true, 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the floor that the case before took away.
        floor_only();
        Task* t = make(300, 400, c.mirrored);
        ASSERT_NE(t, nullptr);
        // Two updates with its footing whole show that what follows comes from the change in
        // terrain.
        bench.step(2);
        ASSERT_EQ(t->state, SEIREN_PERCHED);
        // The wall is a single cell, x 320 to 330 and y 420 to 430, inside the 40 px body, and the
        // floor stays. The other branch clears the floor rows from y 440 down.
        if (c.wall)
            fill(32, 42, 33, 43);
        else
            fill(0, 44, 64, 48, 0);
        bench.step();
        EXPECT_EQ(t->state, SEIREN_HOVERING);
        EXPECT_EQ(t->anim_seq, 9);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        // Angles grow clockwise on the screen because y points down, so 225 is up and to the left
        // and 315 up and to the right.
        EXPECT_EQ(t->work[SEIREN_WORK_HEADING], c.heading);
        // Cells 9..11 every other update (half the period is 2).
        EXPECT_EQ(frames_in_cell(t), 2);
        EXPECT_EQ(t->anim_seq, 10);
        // Two updates already went by in cell 9, so 58 more make the 60.
        EXPECT_EQ(until_state(t, SEIREN_FLYING, 100), 58);
        EXPECT_EQ(t->x, 300.0f);
        EXPECT_EQ(t->y, 400.0f);
        EXPECT_EQ(t->floats[SEIREN_FLOAT_SPEED], 0.0f);
        // No offset in the table of new targets is 0, so picking one has to leave a turn of 2 or
        // -2.
        EXPECT_NE(t->work[SEIREN_WORK_TURN], 0) << "a new target is picked";
        bench.step();
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        task_kill(t);
        bench.step();
    }
}

TEST_F(SeirenTest, CrouchingItTakesOffStraightUpWithDustAndGainsPointThirteenAnUpdateToItsTop)
{
    Task* t = deciding(2);
    ASSERT_NE(t, nullptr);
    take_dust();
    EXPECT_EQ(until_state(t, SEIREN_FLYING), 9);
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(t->work[SEIREN_WORK_HEADING], 270);
    EXPECT_EQ(t->work[SEIREN_WORK_COUNT], 90);
    EXPECT_EQ(take_dust(), std::vector<int>{1});
    float y = t->y, speed = 0.0f;
    for (int n = 0; n < 14; n++) {
        bench.step();
        // Ten updates reach 1.30 and the eleventh is held at 1.35, so 14 updates cover both the
        // climb and the top speed.
        speed = std::min(speed + 0.13f, 1.35f);
        EXPECT_NEAR(y - t->y, speed, 1e-4) << n;
        EXPECT_NEAR(t->x, 300.0f, 1e-4);
        y = t->y;
    }
}

TEST_F(SeirenTest, ItBouncesOffEachSideWithTheMirroredHeadingAndStops)
{
    // The left and right sides turn heading h into 180 - h, as 30 to 150; top and bottom turn it
    // into 360 - h, as 60 to 300. Each start is half a pixel from its bound so that one update
    // crosses it. The bounds of 600 and 440 are the screen's 640 by 480 less the 40 px body. A
    // held value of -1 means that axis isn't checked.
    const struct {
        const char* name;
        float x, y;
        int32_t heading, reflected;
        float held_x, held_y;
    } cases[] = {
        {"right, heading 0", 599.5f, 200, 0, 180, 600, -1},
        {"right, heading 30", 599.5f, 200, 30, 150, 600, -1},
        {"left, heading 150", 0.5f, 200, 150, 30, 0, -1},
        {"bottom, heading 60", 300, 439.5f, 60, 300, -1, 440},
        {"top, heading 240", 300, 0.5f, 240, 120, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the floor too, so that the screen's edge is what turns it back and not terrain.
        fill(0, 0, 64, 48, 0);
        Task* t = make(c.x, c.y);
        ASSERT_NE(t, nullptr);
        fly(t, c.heading, c.heading, 1.35f);
        bench.step();
        EXPECT_EQ(t->work[SEIREN_WORK_HEADING], c.reflected);
        EXPECT_EQ(t->work[SEIREN_WORK_TARGET], c.reflected);
        EXPECT_EQ(t->work[SEIREN_WORK_TURN], 0);
        EXPECT_EQ(t->floats[SEIREN_FLOAT_SPEED], 0.0f);
        if (c.held_x >= 0.0f)
            EXPECT_EQ(t->x, c.held_x);
        if (c.held_y >= 0.0f)
            EXPECT_EQ(t->y, c.held_y);
        bench.step();
        EXPECT_NEAR(t->floats[SEIREN_FLOAT_SPEED], 0.13f, 1e-6) << "it speeds up again";
        task_kill(t);
        bench.step();
    }
}

TEST_F(SeirenTest, ANewTargetTurnsByTheOffsetTableAndTheTurnRunsTwoDegreesAnUpdate)
{
    const int32_t offsets[21] = {45, 135, 180, 180, 270, 135, 315, 90, 90, 135, 90,
                                 45, 315, 45, 225, 225, 270, 225, 315, 270, 315};
    Task* t = make(300, 200);
    ASSERT_NE(t, nullptr);
    for (int r = 0; r < 21; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        // From 40 the largest offset gives 40 + 315 = 355, so no target wraps in this loop; that
        // is left to the cases after it. Both slots are written again because the last draw
        // changed the target.
        t->work[SEIREN_WORK_HEADING] = 40;
        t->work[SEIREN_WORK_TARGET] = 40;
        seed_draw(r, 21);
        seiren_pick_turn(t);
        EXPECT_EQ(t->work[SEIREN_WORK_TARGET], 40 + offsets[r]);
        // Up to half a turn goes by rising angles, more than that by falling ones: an offset of
        // 315 is 45 degrees the other way.
        EXPECT_EQ(t->work[SEIREN_WORK_TURN], offsets[r] <= 180 ? 2 : -2);
    }
    // Past 360 the target loses 360; the turn follows the plain difference, the
    // long way round when the target came out below the heading.
    const struct {
        int32_t heading;
        int draw;
        int32_t target, turn;
    } wraps[] = {{300, 7, 30, -2}, {300, 14, 165, 2}, {300, 0, 345, 2}, {315, 6, 270, 2}};
    // The expected turns depend on the size of target minus heading, whatever its sign. From 300
    // to 30 that is 270, over 180, so it turns down; from 300 to 165 it is 135 and from 315 to 270
    // it is 45, so both turn up.
    for (const auto& w : wraps) {
        SCOPED_TRACE(testing::Message() << "heading " << w.heading << " draw " << w.draw);
        t->work[SEIREN_WORK_HEADING] = w.heading;
        t->work[SEIREN_WORK_TARGET] = w.heading;
        seed_draw(w.draw, 21);
        seiren_pick_turn(t);
        EXPECT_EQ(t->work[SEIREN_WORK_TARGET], w.target);
        EXPECT_EQ(t->work[SEIREN_WORK_TURN], w.turn);
    }
    // In flight: two degrees an update, settling within one degree of the target.
    fill(0, 0, 64, 48, 0);
    const struct {
        int32_t heading, target, turn;
        std::vector<int32_t> seen;
    } turns[] = {
        {100, 110, 2, {102, 104, 106, 108, 110, 110}},
        {101, 110, 2, {103, 105, 107, 110, 110}},
        {4, 356, -2, {2, 0, 358, 356, 356}},
        {358, 5, 2, {360, 2, 5, 5}},
    };
    // Heading 101 goes 103, 105, 107, and at 109 it is one short of 110, so it is set to 110. At
    // the ends of the circle 0 and 360 are both kept: 0 - 2 gives 358 and 360 + 2 gives 2.
    for (const auto& c : turns) {
        SCOPED_TRACE(testing::Message() << c.heading << " toward " << c.target);
        fly(t, c.heading, c.target, 0.0f);
        // Has to come after fly, which puts the turn back to 0.
        t->work[SEIREN_WORK_TURN] = c.turn;
        std::vector<int32_t> seen;
        for (size_t n = 0; n < c.seen.size(); n++) {
            bench.step();
            seen.push_back(t->work[SEIREN_WORK_HEADING]);
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(t->work[SEIREN_WORK_TURN], 0);
    }
}

TEST_F(SeirenTest, PastThreeHundredFlyingUpdatesOverAFloorDrawsZeroThreeSixEightLandIt)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        // At y 400.5 its feet are at 440.5, half a pixel into the floor, which counts as having a
        // floor to land on.
        Task* t = make(300, 400.5f);
        ASSERT_NE(t, nullptr);
        fly(t, 0, 0, 0.0f);
        // One update makes this 301, past 300. A draw that doesn't land it takes 60 off, leaving
        // 241, so it tries again 60 updates later.
        t->work[SEIREN_WORK_LANDING] = 300;
        seed_draw(r);
        bench.step();
        const bool lands = r == 0 || r == 3 || r == 6 || r == 8;
        EXPECT_EQ(t->state, lands ? SEIREN_LANDED : SEIREN_FLYING);
        if (lands) {
            EXPECT_EQ(t->anim_seq, 12);
            EXPECT_EQ(t->y, 400.0f) << "set on the floor";
            EXPECT_EQ(t->work[SEIREN_WORK_LANDING], 0);
            EXPECT_EQ(until_state(t, SEIREN_PERCHED), 9);
            EXPECT_EQ(t->anim_seq, 0);
        } else {
            EXPECT_EQ(t->work[SEIREN_WORK_LANDING], 241);
        }
        task_kill(t);
        bench.step();
    }
    // Not yet past 300, or with no floor there: no draw, no landing.
    const struct {
        const char* name;
        int32_t landing;
        float y;
    } cases[] = {{"300 updates", 299, 400.5f}, {"in the air", 300, 380}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, c.y);
        ASSERT_NE(t, nullptr);
        fly(t, 0, 0, 0.0f);
        t->work[SEIREN_WORK_LANDING] = c.landing;
        // Draw 0 would land it, so a counter that rose by just one shows that no draw was made:
        // 299 ends at 300 and 300 at 301.
        seed_draw(0);
        bench.step();
        EXPECT_EQ(t->state, SEIREN_FLYING);
        EXPECT_EQ(t->work[SEIREN_WORK_LANDING], c.landing + 1);
        task_kill(t);
        bench.step();
    }
}

TEST_F(SeirenTest, ABlocksBlowHurtsItOnlyPerchedCrouchingOrSinging)
{
    // The loop and the <= check below rely on the order of the state values, with SEIREN_SINGING
    // as the last one a block can hurt. A state added in between changes what is expected here.
    for (int32_t state = SEIREN_PERCHED; state <= SEIREN_HOVERING; state++) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        Task* t = make(300, 400);
        ASSERT_NE(t, nullptr);
        fly(t, 0, 0, 0.0f);
        // Written over the flying state that fly sets, so that each state begins with the same
        // cleared counters.
        t->state = state;
        // The box reaches 20 px past the body on each side, so a miss can't be the reason for an
        // unchanged life. Two updates run but the blow counts once, 8 - 3 = 5.
        weapon(t->x - 20, t->y - 20, 80, 80, 3, BENCH_ATTR_BLOCK);
        bench.step(2);
        weapons_away();
        EXPECT_EQ(t->life, state <= SEIREN_SINGING ? 5 : 8);
        task_kill(t);
        bench.step();
    }
}

TEST_F(SeirenTest, DefeatedItShowsItsDeadCellAndFades)
{
    Task* t = make(300, 400);
    ASSERT_NE(t, nullptr);
    bench.step();
    weapon(t->x, t->y, 40, 40, 8);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, SEIREN_DYING);
    // The attack box is gone in the same update that starts the dying, while the dead cell is
    // checked one update later.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u);
    bench.step();
    EXPECT_EQ(t->anim_seq, SEIREN_CELL_DEAD);
    EXPECT_GT(frames_until_end(t), 0);
}

TEST_F(SeirenTest, ANoteDrawsItsCellsThenItsWobbleWobblesTwentyDegreesAndFliesOff)
{
    // Two draws a note, the cell base's first.
    int bases_seen = 0;
    for (uint32_t seed = 1; seed < 40; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        bench.seed(seed);
        // Takes the two draws the note will make, in the same order, then seeds again so that the
        // note gets the same values. Swapping the two calls would compare against the wrong
        // numbers.
        const int r = rng_below(9), down = rng_below(2);
        bench.seed(seed);
        Task* n = bench.spawn(16, seiren_note_create, {.ints = {-45, 1, 6}, .x = 300, .y = 200});
        const int base = (r == 0 || r == 1 || r == 4) ? 16 : (r == 2 || r == 5 || r == 6) ? 15 : 14;
        EXPECT_EQ(n->work[SEIREN_NOTE_WORK_BASE], base);
        EXPECT_EQ(n->work[SEIREN_NOTE_WORK_DOWN], down);
        // One bit for each base from 14 to 16, so 7 at the end means the seeds reached all three.
        bases_seen |= 1 << (base - 14);
        EXPECT_EQ(n->ints[0], 315);
        EXPECT_EQ(n->layer, 102);
        EXPECT_EQ(n->depth, TEST_FRONT_DEPTH);
        task_kill(n);
    }
    EXPECT_EQ(bases_seen, 7);

    bench.seed(uint32_t(ObjectBench::rng_seed_giving(9, 0)));
    Task* n = bench.spawn(16, seiren_note_create, {.ints = {0, 1, 6}, .x = 100, .y = 200});
    // The seed steers just the first draw, so the wobble's direction is read from the note and not
    // assumed.
    const int32_t first = n->work[SEIREN_NOTE_WORK_DOWN] ? 1 : -1;
    int32_t low = 0, high = 0;
    std::vector<uint16_t> cells;
    float x = n->x;
    for (int i = 0; i < 100; i++) {
        bench.step();
        // At 1.7 an update, 100 updates take it from x 100 to 270, so it is still on the screen
        // when its box is read below.
        EXPECT_NEAR(n->x - x, 1.7f, 1e-4);
        x = n->x;
        if (i == 0)
            EXPECT_EQ(n->work[SEIREN_NOTE_WORK_WOBBLE], first);
        low = std::min(low, n->work[SEIREN_NOTE_WORK_WOBBLE]);
        high = std::max(high, n->work[SEIREN_NOTE_WORK_WOBBLE]);
        cells.push_back(n->anim_seq);
    }
    EXPECT_EQ(low, -20);
    EXPECT_EQ(high, 20);
    // The cell flips after the period (7 - 1 = 6): every seventh update.
    EXPECT_EQ(std::count(cells.begin(), cells.begin() + 14, 1), 7);
    const std::vector<HitBox> box = post_boxes(n, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].value, 6);
    EXPECT_EQ(box[0].width, 10.0f);
    EXPECT_EQ(box[0].height, 20.0f);
    // The box is centred on the note, so half its width of 10 and half its height of 20 are taken
    // off.
    EXPECT_EQ(box[0].x, n->x - n->draw_x - 5.0f);
    EXPECT_EQ(box[0].y, n->y - n->draw_y - 10.0f);
    EXPECT_GT(frames_until_end(n), 0) << "it ends past the screen's right";
}

}  // namespace
