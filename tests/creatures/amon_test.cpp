// Amon: pace and cell period by strength, the turn, the draw after 240 walking
// frames and its outcomes, the ledge search (rounding, bands, the free place
// with ground), vanishing without boxes and reappearing on the floor, the shot
// and its fireball (acceleration, homing weave, trails, leaving the screen,
// shot down, stopped by the shield, striking the player), the defeat, the
// second look handed on, and the draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/amon.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "render/anim_file.h"
#include "world/hitbox.h"

namespace {

constexpr float AMON_Y = 380.0f;  // standing on the floor at 440
// The blow cases rely on this life: a blow of 1 leaves the fireball alive and one of 2 brings it
// down.
constexpr int32_t FIREBALL_LIFE = 2, FIREBALL_DAMAGE = 5;

// The fixture for the walker and its fireball. A fireball can be made through a walker's shot or
// directly by `fireball`, which lets its flight be tested without waiting for a draw.
struct AmonTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(AMON_SET, 20, 60, 60, 10, 0, 100);
        bench.anim_grid(CREATURE_SECOND_LOOK_SET, 28, 20, 20, 14, 0, 300);
        // The player stands on the floor, 392 + 48 = 440, and far to the left of the usual walker
        // at x 300. Tests that need a line to the player move it themselves, before they make the
        // fireball.
        bench.player_move(40, 392);
    }
    // p1 drop kind 3, p3 life 3, p4 contact 4, p5 flag 9, p6 fireball level 1, p7 its life, p8 its damage.
    Task* make(float x, int32_t right, int32_t level = 0, float y = AMON_Y)
    {
        return bench.place(
            {.type = 129, .params = {right, 3, level, 3, 4, 9, 1, FIREBALL_LIFE, FIREBALL_DAMAGE, 0}, .x = x, .y = y});
    }
    // Takes the same level, life and damage that `make` gives a walker for its shots, so both ways
    // lead to like fireballs. The float parameters stay 0, so there is no second look's shift.
    Task* fireball(float x, float y, int32_t level = 1)
    {
        return bench.spawn(16, amon_fireball_create,
                           {.ints = {level, FIREBALL_LIFE, FIREBALL_DAMAGE, 0}, .floats = {0, 0, 0, 0, 0}, .x = x, .y = y});
    }
    // The next walking frame draws the lots and gets `r`.
    void next_draw_gives(Task* t, int r)
    {
        // A walker draws once its count has reached 240 before the update, so setting 240 brings
        // the draw on in the very next walking frame. The seed is one whose next draw out of ten
        // is `r`; step the bench right after this, as another draw in between would use it up.
        t->work[AMON_WORK_WALKED] = 240;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
    }
    // Kills the fireballs and trail images left on the bench. Cases that count them by their
    // creator need this in between, or one case's tasks would be counted in the next.
    static void clear_children()
    {
        for (TaskFn fn : {amon_fireball_create, amon_fireball_trail_create})
            for (Task* c : ObjectBench::made_by(fn))
                task_kill(c);
    }
    // A shelf of cells under columns 25..40 with its top at row `row`.
    void shelf(int row) { fill(25, row, 41, row + 1); }
};

// The pace is 0.23 x (level + 1) and the period 9 less the level, neither of them clamped. Level
// -3 therefore gives -2 x 0.23, which walks against its facing, and a period of 12.
TEST_F(AmonTest, StrengthSetsThePaceAndTheCellPeriod)
{
    const struct {
        int32_t level, facing;
        float speed;
        int period;
    } cases[] = {{0, 0, 0.23f, 9}, {0, 1, 0.23f, 9}, {4, 1, 5 * 0.23f, 5}, {9, 0, 10 * 0.23f, 0},
                 {-3, 1, -2 * 0.23f, 12}, {12, 0, 13 * 0.23f, -3}};  // levels outside 0..9 as written
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", facing " << c.facing);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->orient, c.facing ? CREATURE_MIRROR : 0);
        EXPECT_EQ(t->work[AMON_WORK_PERIOD], c.period);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        float x = t->x;
        // A period of 9 means a change on every tenth update, as the count has to pass the period.
        const int every = std::max(c.period, 0) + 1;  // a period at or below 0 steps every update
        // Seven changes run through the six walking cells and into the next round. The slowest
        // case takes 7 x 13 = 91 updates, short of the 240 walking frames after which a draw could
        // interrupt the walk.
        for (int n = 1; n <= 7 * every; n++) {
            bench.step();
            EXPECT_NEAR(t->x - x, c.facing ? c.speed : -c.speed, 1e-4) << "update " << n;
            x = t->x;
            EXPECT_EQ(t->anim_seq, (n / every) % 6) << "cells 0..5 cycle; update " << n;
        }
        task_kill(t);
    }
}

TEST_F(AmonTest, AWallTurnsItOnCellSixMirroredFirstThenFacingTheOtherWay)
{
    fill(5, 30, 8, 44);  // a wall at x 50..80
    Task* t = make(85, 0, 4);
    ASSERT_NE(t, nullptr);
    ASSERT_GT(until_state(t, AMON_TURNING, 100), 0);
    EXPECT_EQ(t->anim_seq, 6);
    EXPECT_EQ(t->orient, 0);
    const float x = t->x;
    // At level 4 the period is 5, so one period lasts 6 updates. The cell stays the same for the
    // second one, and only the mirroring tells the two halves apart.
    EXPECT_EQ(frames_in_cell(t, 6), 6) << "the cell is held two periods of 6";
    EXPECT_EQ(t->orient, CREATURE_MIRROR);
    // Halfway through the turn the picture is already mirrored, but the facing that steers the
    // walk is still the old one. It changes only when the turn ends.
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 0);
    EXPECT_EQ(t->x, x);
    while (t->state == AMON_TURNING)
        bench.step();
    EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1);
    EXPECT_EQ(t->anim_seq, 0);
    bench.step();
    EXPECT_GT(t->x, x) << "walking right";
}

// Of the ten draws 0, 3 and 9 shoot, 1 and 7 look for a ledge, and the other five walk on.
TEST_F(AmonTest, TheDrawAfter240WalkingFramesShootsMovesOrWalksOn)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 0);
        ASSERT_NE(t, nullptr);
        // 239 becomes 240 in this update without a draw, which fixes the limit: the draw belongs
        // to the walking frame after the 240th.
        t->work[AMON_WORK_WALKED] = 239;
        bench.step();
        EXPECT_EQ(t->work[AMON_WORK_WALKED], 240) << "240 walking frames draw nothing";
        next_draw_gives(t, r);
        bench.step();
        if (r == 0 || r == 3 || r == 9) {
            EXPECT_EQ(t->state, AMON_SHOOTING);
            EXPECT_EQ(t->anim_seq, 7);
            EXPECT_EQ(t->work[AMON_WORK_WALKED], 0);
        } else if (r == 1 || r == 7) {
            // Standing in the bottom band with nowhere above: nothing changes,
            // and the next walking frame draws again.
            EXPECT_EQ(t->state, AMON_WALKING);
            // A search that finds nothing takes nothing off the count. The frame still adds its 1,
            // and at 241 the walker is due to draw again at once.
            EXPECT_EQ(t->work[AMON_WORK_WALKED], 241);
            const float x = t->x;
            // Only the seed is set here, not the count, since 241 is already past the limit.
            // Drawing 4 takes 60 off and the frame adds 1: 241 - 60 + 1 = 182.
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 4)));
            bench.step();
            EXPECT_EQ(t->work[AMON_WORK_WALKED], 182) << "drawn again, walking on";
            EXPECT_NE(t->x, x);
        } else {
            EXPECT_EQ(t->state, AMON_WALKING);
            // 240 - 60 + 1 = 181, so the count is back at 240 after 59 more frames and the frame
            // after that draws.
            EXPECT_EQ(t->work[AMON_WORK_WALKED], 181) << "the next draw 60 walking frames later";
        }
        task_kill(t);
    }
}

// A place is the y of the walker's corner, 60 above the ground it would stand on. The search down
// begins 60 below the rounded height: 70 rounds to 60 and looks at 120 first, where a shelf at row
// 18, its top at 180, carries the walker. From 71 it begins at 140, and there that shelf would be
// inside the body.
TEST_F(AmonTest, TheLedgeSearchRoundsToTwentyAndTakesAFreePlaceWithGroundUnderItsMiddle)
{
    const struct {
        const char* name;
        int shelf_row;  // -1 none
        float y;
        bool down;
        float found;  // -1: none
    } cases[] = {
        {"down from 70: a remainder of 10 goes down, base 60, first 120", 18, 70, true, 120},
        {"down from 69.5: cut to 69, base 60", 18, 69.5f, true, 120},
        {"down from 71: base 80, first 140 is not free; the lowest is 340", 18, 71, true, 340},
        {"down never past 340: the floor's place at 380 is not looked at", -1, 300, true, -1},
        {"up from the floor to the shelf", 26, AMON_Y, false, 200},
        {"up stops before 140", 19, AMON_Y, false, -1},
        {"up, ground outside its middle", -1, AMON_Y, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the shelves of the case before, which would otherwise offer places of their own.
        floor_only();
        if (c.shelf_row >= 0)
            shelf(c.shelf_row);
        // The low shelf has its top at 400 and so offers the place at 340, which the case from 71
        // falls back on. Every upward case also gets the short piece at row 26; where the shelf is
        // at row 26 too, it lies within the shelf and changes nothing.
        if (c.shelf_row >= 0 && c.down)
            shelf(40);  // a place at 340
        else if (!c.down)
            fill(25, 26, 32, 27);  // ground only under x 250..320, left of the middle (330..339)
        Task* t = make(300, 0, 0, c.y);
        ASSERT_NE(t, nullptr);
        // Cleared after the walker is made, so that what is counted below comes from the search
        // alone.
        bench.sounds.clear();
        const bool found = amon_find_ledge(t, c.down);
        EXPECT_EQ(found, c.found >= 0);
        if (found) {
            EXPECT_EQ(t->state, AMON_VANISHING);
            EXPECT_EQ(t->anim_seq, 10);
            // The search only notes the height to go to and starts the vanishing. The walker is
            // set there later, when it begins to reappear.
            EXPECT_EQ(t->floats[AMON_FLOAT_TARGET_Y], c.found);
            EXPECT_EQ(sound_count(73), 1);
            EXPECT_EQ(sound_pitch(73), -300.0f);
        } else {
            // A failed search must leave the walker as it was, state, cell and sound alike,
            // because the caller simply lets it walk on.
            EXPECT_EQ(t->state, AMON_WALKING);
            EXPECT_EQ(t->anim_seq, 0);
            EXPECT_TRUE(bench.sounds.empty());
        }
        task_kill(t);
    }
}

TEST_F(AmonTest, TheBandsDecideWhichWayItLooks)
{
    // A shelf under the walker and a low one at 400: from the top band it goes down
    // only, from the bottom band up only, from the middle both ways are tried.
    const struct {
        const char* name;
        int shelf_row;
        float y;
        float found;
    } cases[] = {
        {"top band: down to the low shelf", 12, 60, 340},
        {"bottom band: up to the shelf", 26, AMON_Y, 200},
        {"middle: nothing above, so down", 30, 240, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        shelf(c.shelf_row);
        // Walkers above the bottom band get a place at 340 below them. The case's own shelf is the
        // ground they start on: row 12 has its top at 120 for a walker at 60, row 30 at 300 for
        // one at 240.
        if (c.y < 340.0f)
            shelf(40);
        Task* t = make(300, 0, 0, c.y);
        ASSERT_NE(t, nullptr);
        // A draw of 1 starts the search through the walking state, so the choice of direction is
        // tested too, which calling `amon_find_ledge` directly would leave out.
        next_draw_gives(t, 1);
        bench.step();
        EXPECT_EQ(t->state, AMON_VANISHING);
        EXPECT_EQ(t->floats[AMON_FLOAT_TARGET_Y], c.found);
        task_kill(t);
    }
}

TEST_F(AmonTest, ItVanishesWithoutBoxesAndReappearsSetOnTheFloor)
{
    shelf(26);
    Task* t = make(300, 0, 4);
    ASSERT_NE(t, nullptr);
    next_draw_gives(t, 7);
    bench.step();
    ASSERT_EQ(t->state, AMON_VANISHING);
    for (uint16_t cell = 10; cell <= 15; cell++) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        EXPECT_EQ(t->anim_seq, cell);
        // The boxes go with cell 12, two cells into the vanishing. Before that the walker can
        // still be struck and still hurts.
        const bool boxed = cell < 12;
        EXPECT_EQ(boxes(t, HITBOX_CREATURE_BODY).size(), boxed ? 1u : 0u);
        EXPECT_EQ(boxes(t, HITBOX_CREATURE_ATTACK).size(), boxed ? 1u : 0u);
        // The height is read as cell 15 ends, so it can still be changed here. At 190 the feet
        // would be at 250, short of the shelf's top at 260, which shows that the walker is set
        // onto the ground and not just moved to the noted height.
        if (cell == 15)
            t->floats[AMON_FLOAT_TARGET_Y] = 190.0f;  // 10 above the shelf: it is set onto it
        EXPECT_EQ(frames_in_cell(t), 6);
    }
    bench.sounds.clear();
    EXPECT_EQ(t->state, AMON_REAPPEARING);
    // Reappearing runs the cells backwards from 14 to 10 and does not show 15 a second time.
    EXPECT_EQ(t->anim_seq, 14);
    EXPECT_FLOAT_EQ(t->y, 200.0f);
    for (uint16_t cell = 14; cell >= 10; cell--)
        EXPECT_EQ(frames_in_cell(t), 6) << "cell " << cell;
    EXPECT_EQ(t->state, AMON_WALKING);
    EXPECT_EQ(t->anim_seq, 0);
    // The count starts again from 0, so a full 240 walking frames pass before the next draw.
    EXPECT_EQ(t->work[AMON_WORK_WALKED], 0);
}

TEST_F(AmonTest, ItShootsAFireballFromItsFrontAsCellEightGivesWay)
{
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        Task* t = make(300, facing, 4);
        ASSERT_NE(t, nullptr);
        next_draw_gives(t, 0);
        bench.step();
        // Taken once the shooting has begun, as the place of the fireball is measured from where
        // the walker stopped.
        const float x = t->x;
        EXPECT_EQ(frames_in_cell(t), 6) << "cell 7";
        bench.sounds.clear();
        EXPECT_EQ(count(amon_fireball_create), 0u);
        EXPECT_EQ(frames_in_cell(t), 6) << "cell 8";
        // The fireball is made in the same update that changes cell 8 to cell 9, so there is none
        // through all of cells 7 and 8.
        EXPECT_EQ(t->anim_seq, 9);
        ASSERT_EQ(count(amon_fireball_create), 1u);
        const Task* f = only(amon_fireball_create);
        EXPECT_EQ(sound_count(9), 1);
        EXPECT_EQ(sound_pitch(9), -100.0f);
        EXPECT_EQ(f->view, t->view);
        EXPECT_EQ(f->life, FIREBALL_LIFE);
        // The cap is 0.68 x (level + 1), and the placement gives its fireballs level 1.
        EXPECT_FLOAT_EQ(f->floats[AMON_FIREBALL_FLOAT_CAP], 0.68f * 2);
        EXPECT_NEAR(f->y, AMON_Y + 25.0f, 0.1f);
        // The walker is 60 wide and its x is the left side, so the front is x + 60 when it faces
        // right and x itself when it faces left.
        EXPECT_NEAR(f->x, facing ? x + 60.0f : x, 0.5f);
        // Ten periods of 5 and the update that passes them: 10 x 5 + 1 = 51.
        EXPECT_EQ(frames_in_cell(t), 51) << "cell 9 is held ten periods";
        EXPECT_EQ(t->state, AMON_WALKING);
        EXPECT_EQ(t->x, x) << "it stands while it shoots";
        clear_children();
        task_kill(t);
    }
    // Without a player the draw is taken, but no fireball is made.
    bench.player_forget();
    Task* t = make(300, 0, 4);
    next_draw_gives(t, 3);
    bench.step();
    ASSERT_EQ(t->state, AMON_SHOOTING);
    // Cells 7 and 8 last 6 updates each, so after 12 the moment of the shot has gone by, which
    // cell 9 confirms. The count of 0 below is then a shot left out and not one still to come.
    bench.step(12);
    EXPECT_EQ(t->anim_seq, 9);
    EXPECT_EQ(count(amon_fireball_create), 0u);
}

TEST_F(AmonTest, TheKillingBlowSpendsThePlacementAndFades)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    // A blow of 5 is more than the life of 3 from the placement, so this single blow kills.
    weapon(t->x + 10, t->y + 10, 40, 50, 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, AMON_DYING);
    EXPECT_EQ(t->post_update_fn, nullptr) << "no more boxes";
    // The blow's own update changes the state and takes the boxes away; the dying cell and the
    // spent placement are looked at after one update more.
    bench.step();
    EXPECT_EQ(t->anim_seq, 16);
    EXPECT_EQ(bench.placement(0)->spawnable, 0) << "the placement is spent";
    EXPECT_EQ(frames_until_end(t), 17);
}

// With level 0 the cap is 0.68, reached in the 15th update, as 14 x 0.048 is still 0.672. In the
// 126 updates of this test the fireball covers less than 86 pixels from x 100, so it neither
// reaches the player at 600 nor leaves the screen.
TEST_F(AmonTest, TheFireballSpeedsUpToItsCapAndWeavesAboutTheLineToThePlayer)
{
    bench.player_move(600, 200);
    Task* f = fireball(100, 200, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->work[AMON_FIREBALL_WORK_DEGREES], 0);
    EXPECT_EQ(f->anim_seq, 17);
    int last = 0;
    for (int n = 1; n <= 120; n++) {
        bench.step();
        EXPECT_NEAR(f->floats[AMON_FIREBALL_FLOAT_SPEED], std::min(0.048f * float(n), 0.68f), 1e-4) << n;
        const int h = f->work[AMON_FIREBALL_WORK_DEGREES];
        int turn = h - last;
        // Brings the difference into -180..179, so that a step across 0 counts as the small turn
        // it is: from 0 to 354 gives (354 + 540) % 360 - 180 = -6.
        turn = (turn + 540) % 360 - 180;
        EXPECT_EQ(std::abs(turn), 6) << "it turns 6 degrees every homing frame; update " << n;
        const int off = (h + 180) % 360 - 180;  // beside the line at 0
        // The fireball turns in every homing frame, even when it points at the player, so it
        // swings about the line by one step of 6 degrees instead of settling on it.
        EXPECT_LE(std::abs(off), 6) << n;
        EXPECT_NEAR(f->floats[AMON_FIREBALL_FLOAT_HEADING], float(h) * 3.14159265f / 180.0f, 1e-4);
        EXPECT_EQ(f->anim_seq, 17 + (n / 5) % 3) << "a cell lasts 5 frames";
        last = h;
    }
    EXPECT_EQ(f->state, AMON_FIREBALL_HOMING);
    bench.step();
    EXPECT_EQ(f->state, AMON_FIREBALL_STRAIGHT) << "after 120 homing frames";
    const int straight = f->work[AMON_FIREBALL_WORK_DEGREES];
    // The player is moved well off the line, so a fireball that still homed would have to turn.
    bench.player_move(100, 450);
    bench.step(5);
    EXPECT_EQ(f->work[AMON_FIREBALL_WORK_DEGREES], straight) << "no turning any more";
}

TEST_F(AmonTest, TheFireballTurnsTheShortWayRound)
{
    const struct {
        const char* name;
        float px, py;
        int first;  // the heading after one update
    } cases[] = {
        {"player below: from 90 it weaves", 300, 400, 96},
        {"player above and right", 400, 100, 312},   // 315 less 6 as it moved on: t 309..315
        {"player left, a little above", 100, 190, 183},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(c.px, c.py);
        Task* f = fireball(300, 200);
        ASSERT_NE(f, nullptr);
        const int start = f->work[AMON_FIREBALL_WORK_DEGREES];
        bench.step();
        // The same folding as in the test above: the turn is judged by its sign, whichever side of
        // 0 the heading ends on.
        const int turn = ((f->work[AMON_FIREBALL_WORK_DEGREES] - start) + 540) % 360 - 180;
        EXPECT_EQ(std::abs(turn), 6);
        // Worked out from where the fireball is after the update, because it has moved a little
        // and the angle to the player with it. The cast drops the fraction of a degree.
        int target = int(std::atan2(c.py - f->y, c.px - f->x) * 180.0f / 3.14159265f);
        if (target < 0)
            target += 360;
        const int d = target - start;
        // The short way: with the target at 10 and the heading at 350, d is -340 and the turn is
        // +6, through 0; the other way about d is 340 and the turn -6. A difference of 0 also
        // turns by +6, which keeps the weave going.
        const int want = (d >= 0 && d <= 180) || d < -180 ? 6 : -6;
        EXPECT_EQ(turn, want);
        task_kill(f);
        clear_children();
    }
}

TEST_F(AmonTest, TheFireballLeavesATrailImageEveryFourFramesThatFades)
{
    bench.player_move(600, 200);
    Task* f = fireball(100, 200);
    ASSERT_NE(f, nullptr);
    bench.step(3);
    EXPECT_EQ(count(amon_fireball_trail_create), 0u);
    bench.step();
    ASSERT_EQ(count(amon_fireball_trail_create), 1u);
    Task* trail = only(amon_fireball_trail_create);
    EXPECT_EQ(trail->anim_seq, f->anim_seq);
    // A trail image has neither a function for boxes nor one for hits, so it is only a picture and
    // cannot strike or be struck.
    EXPECT_EQ(trail->post_update_fn, nullptr);
    EXPECT_EQ(trail->after_hit_fn, nullptr);
    // Sixteen updates in all make four images, one for every four. The first has then lived 12 of
    // its 17 updates.
    bench.step(12);
    EXPECT_EQ(count(amon_fireball_trail_create), 4u);
    EXPECT_EQ(frames_until_end(trail), 17 - 12) << "it lives 17 updates";
}

TEST_F(AmonTest, TheFireballEndsOffTheScreen)
{
    bench.player_move(1000, 200);
    // Level 9 puts the cap at 6.8, far above the 0.96 reached in 20 frames, so the speed grows
    // evenly all the way. After 19 frames the fireball has gone 0.048 x 190 = 9.12 and is still
    // inside 640.
    Task* f = fireball(630, 200, 9);
    ASSERT_NE(f, nullptr);
    // 0.048 more each frame: past x 640 after 0.048 x 210 = 10.08 in 20 frames.
    EXPECT_EQ(frames_until_end(f, 100), 20);
}

TEST_F(AmonTest, TheFireballBoxesAndWhatStrikingThemDoes)
{
    bench.player_move(600, 100);
    Task* f = fireball(300, 200);
    ASSERT_NE(f, nullptr);
    std::vector<HitBox> body = boxes(f, HITBOX_CREATURE_BODY), shot = boxes(f, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(shot.size(), 1u);
    // The box lies around the fireball's own position, 15 to either side and 10 up, unlike the
    // walker's place, which is its corner.
    EXPECT_FLOAT_EQ(shot[0].x, 285.0f);
    EXPECT_FLOAT_EQ(shot[0].y, 190.0f);
    EXPECT_FLOAT_EQ(shot[0].width, 30.0f);
    EXPECT_EQ(shot[0].value, FIREBALL_DAMAGE);
    EXPECT_EQ(shot[0].attribute, 2);
    EXPECT_FLOAT_EQ(body[0].x, 285.0f);
    // The body box carries no damage. What the fireball does to the player comes from its shot
    // box, the one a shield can stop.
    EXPECT_EQ(body[0].value, 0);
    task_kill(f);

    // A category of -1 means that a weapon strikes and the damage counts; otherwise the player is
    // put in the way with a box of that category. A sound of 0 stands for silence, not for a sound
    // with that number.
    const struct {
        const char* name;
        int32_t player_category;  // -1: a weapon blow
        int32_t damage;
        bool ends_at_once;
        int sound;
    } cases[] = {
        {"stopped by the shield", HITBOX_SHIELD, 0, true, 6},
        {"strikes the player", HITBOX_PLAYER_BODY, 0, true, 0},
        {"a weapon blow it survives", -1, 1, false, 21},
        {"shot down", -1, 2, false, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.player_move(600, 100);
        clear_children();
        f = fireball(300, 200);
        ASSERT_NE(f, nullptr);
        bench.step();
        for (Task* trail : ObjectBench::made_by(amon_fireball_trail_create))
            task_kill(trail);
        bench.strikes.clear();
        bench.sounds.clear();
        if (c.player_category < 0) {
            weapon(f->x - 15, f->y - 10, 30, 30, c.damage);
        } else {
            // Centres the player's box of 40 by 48 on the fireball, so that they overlap whichever
            // way it moves in the next update.
            bench.player_move(f->x - 20, f->y - 24);
            bench.player_boxes.push_back({c.player_category, 0, 0, 40, 48});
        }
        // A fireball that ends in the update leaves `f` pointing at a record no longer its own.
        // The reference tells whether it is still the same task, and `f` is read afterwards only
        // in the cases where it lives on.
        const TaskRef held(f);
        bench.step();
        weapons_away();
        EXPECT_EQ(!held.alive(), c.ends_at_once);
        if (c.sound)
            EXPECT_EQ(sound_count(c.sound), 1);
        else
            EXPECT_TRUE(bench.sounds.empty());
        if (c.player_category == HITBOX_PLAYER_BODY) {
            ASSERT_FALSE(bench.strikes.empty());
            EXPECT_EQ(bench.strikes[0].damage, FIREBALL_DAMAGE);
        }
        // Only the shot-down case has this damage. Its fireball does not end at once but fades,
        // already without boxes, so nothing can strike it a second time.
        if (c.damage == 2) {
            EXPECT_EQ(f->state, AMON_FIREBALL_DYING);
            EXPECT_EQ(f->post_update_fn, nullptr);
            const float x = f->x, y = f->y;
            EXPECT_EQ(frames_until_end(f), 18) << "17 fading updates, the 18th ends it";
            EXPECT_EQ(count(amon_fireball_trail_create), 0u) << "no more trail images";
            EXPECT_FLOAT_EQ(x, f->x);
            EXPECT_FLOAT_EQ(y, f->y);
        }
        if (held.alive())
            task_kill(f);
    }
}

TEST_F(AmonTest, TheSecondLookShiftsTheWalkerTheFireballAndItsTrail)
{
    flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
    float u = 0, v = 0;
    anim_get_frame_offset(&u, &v, AMON_SET, 27);
    // If the offset were 0 both ways, the comparisons below would hold without any shift being
    // applied.
    ASSERT_TRUE(u != 0.0f || v != 0.0f);
    Task* t = make(300, 1, 9);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->floats[AMON_FLOAT_SHIFT], u);
    EXPECT_EQ(t->floats[AMON_FLOAT_SHIFT + 1], v);
    // The flag is cleared before the shot, so the fireball can only have its shift from the
    // walker, and the trail image from the fireball.
    flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;
    next_draw_gives(t, 9);
    // At level 9 the period is 0 and each cell lasts one update, so four updates are enough for
    // the draw, cells 7 and 8, and the shot.
    bench.step(4);
    ASSERT_EQ(count(amon_fireball_create), 1u);
    Task* f = only(amon_fireball_create);
    EXPECT_EQ(f->floats[AMON_FIREBALL_FLOAT_SHIFT], u);
    EXPECT_EQ(f->floats[AMON_FIREBALL_FLOAT_SHIFT + 1], v);
    bench.step(4);
    ASSERT_GE(count(amon_fireball_trail_create), 1u);
    const Task* trail = ObjectBench::made_by(amon_fireball_trail_create)[0];
    EXPECT_EQ(trail->floats[AMON_FIREBALL_FLOAT_SHIFT], u);
    EXPECT_EQ(trail->floats[AMON_FIREBALL_FLOAT_SHIFT + 1], v);
}

TEST_F(AmonTest, RecordsReusedUnclearedStartClean)
{
    // The free records are filled with leftovers first, so a field that creation forgets to set
    // shows up here as something other than 0.
    dirty_free_records();
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i <= 4; i++)
        EXPECT_EQ(t->work[i], i == AMON_WORK_PERIOD ? 9 : 0) << i;
    EXPECT_EQ(t->floats[AMON_FLOAT_TARGET_Y], 0.0f);
    EXPECT_EQ(t->floats[AMON_FLOAT_SHIFT], 0.0f);
    // Dirtied again, so that the fireball's record is tested in the same way as the walker's.
    dirty_free_records();
    Task* f = fireball(300, 200);
    for (int i : {0, 3, 4})
        EXPECT_EQ(f->work[i], 0) << i;
    EXPECT_EQ(f->state, 0);
    EXPECT_EQ(f->floats[AMON_FIREBALL_FLOAT_SPEED], 0.0f);
}

struct AmonDrawTest : AmonTest {
    // Has to be set before SetUp runs, and googletest calls the constructor first.
    AmonDrawTest() { with_device = true; }
    // Picks the draws of the tile sheet by blend: 2 for the solid cells, 4 for the additive ones.
    // The pointers lead into the bench's own list of draws, so the test asks again after each
    // step.
    std::vector<const BenchDraw*> tile_draws(int blend) const
    {
        std::vector<const BenchDraw*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "map00_1.png" && d.blend == blend)
                out.push_back(&d);
        return out;
    }
};

TEST_F(AmonDrawTest, SeeThroughCellsAreAdditiveAndTheFireballIsThreeQuadsInTurn)
{
    // Gives the search a place to find; without it a draw of 1 would leave the walker walking.
    shelf(26);
    Task* t = make(300, 0, 9);
    ASSERT_NE(t, nullptr);
    bench.step();
    ASSERT_EQ(tile_draws(2).size(), 1u);
    EXPECT_NEAR(tile_draws(2)[0]->quad(0)[0].y, AMON_Y, 0.5);
    next_draw_gives(t, 1);
    // One update for the draw, which shows cell 10, and one each for cells 11 and 12, as the
    // period is 0 at level 9. Cell 12 is drawn additively, and it is also the first without boxes.
    bench.step(3);
    ASSERT_EQ(t->anim_seq, 12);
    EXPECT_TRUE(tile_draws(2).empty());
    EXPECT_EQ(tile_draws(4).size(), 1u);
    task_kill(t);

    bench.player_move(600, 200);
    Task* f = fireball(200, 200);
    ASSERT_NE(f, nullptr);
    // With a cap of 0 the speed cannot grow, so the quads can be measured from the fixed point
    // (200, 200).
    f->floats[AMON_FIREBALL_FLOAT_CAP] = 0.0f;  // held in place
    std::vector<float> first_u;
    for (uint16_t cell : {17, 18, 19}) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        f->anim_seq = cell;
        // Both counters are set far below their limits. The cell then stays the one chosen here,
        // and no trail image is made, which would add an additive draw of its own.
        f->work[AMON_FIREBALL_WORK_COUNT] = -100;
        f->work[AMON_FIREBALL_WORK_TRAIL] = -100;
        bench.step();
        const std::vector<const BenchDraw*> added = tile_draws(4);
        ASSERT_EQ(added.size(), 1u);
        ASSERT_EQ(added[0]->quad_count(), 3u);
        const float at[3][2] = {{-20, -25}, {-25, -15}, {-15, -15}};
        for (size_t i = 0; i < 3; i++) {
            EXPECT_NEAR(added[0]->quad(i)[0].x, 200 + at[i][0], 0.5) << i;
            EXPECT_NEAR(added[0]->quad(i)[0].y, 200 + at[i][1], 0.5) << i;
        }
        // The pass for cell 17 notes the u of its three quads, which show cells 17, 18 and 19. In
        // the later passes the first quad has to match the noted one for its cell: with cell 18 it
        // shows what the second quad showed before.
        if (cell == 17)
            for (size_t i = 0; i < 3; i++)
                first_u.push_back(added[0]->quad(i)[0].u);
        else
            EXPECT_FLOAT_EQ(added[0]->quad(0)[0].u, first_u[cell - 17]) << "the cells start at the current one";
    }
}

}  // namespace
