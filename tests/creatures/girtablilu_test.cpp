// The girtablilu: where it takes its place, its fade-in without boxes, the tempo
// of its level, its decisions by where the player stands behind it, the tail
// shot's throw, repeat, flight, sticking and fade, the clinking claws and the
// torso's blows, and the defeat with and without item 63.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/girtablilu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

// Set 154: every sequence four keys of duration 2 and tween 2; the claws (part 0)
// at (130, 70), the torso (part 1) at (80, 70), the tail (14..17) along the top.
MddFileDesc model_set()
{
    // The loop's last two cells are overwritten with larger ones at x 200 and 240. The row of 8 x
    // 8 squares then ends at x 160, so no two cells overlap.
    MddFileDesc d;
    for (int i = 0; i < 22; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    d.cells[20] = {200, 0, 24, 24, {}};
    d.cells[21] = {240, 0, 36, 36, {}};
    // One key serves for every pose, so a part's place never changes while a sequence plays. That
    // lets the tests give weapon positions as fixed offsets from the creature, such as t->x + 130
    // for the claws, whichever key is showing.
    const MddKeySpec key = {2, 2, {{0, 0, 130, 70, 0}, {1, 1, 80, 70, 0}, {2, 14, 20, 30, 0}, {3, 15, 30, 20, 0},
                                   {4, 16, 40, 15, 0}, {5, 17, 50, 20, 0}}};
    // The tests expect sequences 0 to 3 from a girtablilu facing right and 4 from one that starts
    // facing left, so the set must reach past the first four.
    for (int s = 0; s < 8; s++)
        d.sequences.push_back({true, {key, key, key, key}});
    return d;
}

constexpr int32_t LIFE = 10;
constexpr float Y = 320.0f;  // the movement box's bottom on the floor

// The helpers build on each other: make places the creature, faded_in waits out the fade,
// player_behind fixes the distance the decision reads and decide_now cuts the wait short. The
// player is moved behind it only after faded_in, because the player's place at creation can mirror
// the creature.
struct GirtabliluTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(GIRTABLILU_SET, model_set());
    }
    // p0 amount 2, p1 kind 3, p2 the level, p3 life 10, p5 contact 4, p6 shot
    // speed 1, p7 shot damage 6.
    Task* make(int32_t level = 2, float x = 400, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 136, .params = {2, 3, level, LIFE, 0, 4, 1, 6}, .actions = actions, .x = x,
                            .y = Y});
    }
    // Counts updates from 1 and looks at the state after each, so a task already in the wanted
    // state still takes one update. A timeout gives -1, which the callers' check for a result
    // above 0 turns into a failure.
    int until_state(Task* t, int32_t state, int limit = 400)
    {
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (t->state == state)
                return n;
        }
        return -1;
    }
    Task* faded_in(int32_t level = 2, float x = 400, std::vector<PlacementFlagOp> actions = {})
    {
        // The checks are EXPECT because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a Task.
        Task* t = make(level, x, actions);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, GIRTABLILU_DECIDING), 0);
        return t;
    }
    // The player that far behind the centre line of a girtablilu facing right,
    // level with its body.
    void player_behind(const Task* t, float e) { bench.player_move(t->x + 80.0f - e - 20.0f, t->y + 63.0f); }
    // The next update decides.
    void decide_now(Task* t)
    {
        // A decision comes on the update after the counter has reached its limit (the 91st for a
        // limit of 90), so a counter set equal to the limit leaves one update to run.
        t->state = GIRTABLILU_DECIDING;
        t->work[GIRTABLILU_WORK_COUNTER] = t->work[GIRTABLILU_WORK_DECIDE];
        bench.step();
    }
    // A tail shot of that speed level and direction, damage 6.
    Task* shot(float x, float y, int32_t level, int32_t direction, float heading)
    {
        // The heading is in radians with y growing downward: pi / 2 falls to the floor and pi
        // flies left. Direction 0 is the one the tail's own throw to the left carries.
        return bench.spawn(1, girtablilu_shot_create,
                           {.ints = {level, 6, direction}, .floats = {heading}, .x = x, .y = y});
    }
    static Task* proxy(Task* t) { return static_cast<Task*>(t->ptrs[GIRTABLILU_PTR_PROXY]); }
};

// ---- place and fade-in ----

TEST_F(GirtabliluTest, APlayerOnTheLeftMirrorsItsPlaceAndTurnsItLeft)
{
    struct Case {
        const char* name;
        float player_x, player_y;
        float x;
        bool left;
    };
    // Mirroring reflects the centre line, 80 right of x, across the 640 wide screen: x 100 has its
    // centre at 180, the reflection is 460, and 460 - 80 gives 380. Each of the other rows breaks
    // one condition, so x 300, y 40 and y 400 already count as outside.
    const Case cases[] = {
        {"player left, mid height", 100, 200, 380, true},
        {"player at x 300", 300, 200, 100, false},
        {"player above y 40", 100, 40, 100, false},
        {"player at y 400", 100, 400, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player must be in place before make: the side is chosen during creation, and the
        // checks below read it without an update in between.
        bench.player_move(c.player_x, c.player_y);
        Task* t = make(2, 100);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(t->anim_seq, c.left ? 4 : 0);
        EXPECT_EQ(t->orient, c.left ? 0x2000 : 0);
        EXPECT_EQ(t->work[GIRTABLILU_WORK_BACK], c.left ? 1 : 0);
        EXPECT_EQ(t->work[GIRTABLILU_WORK_AHEAD], c.left ? 0 : 1);
        const auto* m = static_cast<const AnimInstance*>(t->ptrs[GIRTABLILU_PTR_MODEL]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->sequence, c.left ? 4 : 0);
        task_kill(t);
        bench.step();
    }
}

TEST_F(GirtabliluTest, ItFadesInOutOfWhiteFor102UpdatesWithoutBoxes)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(creature_alpha(t), 0);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    int updates = 0;
    // The boxes come from post_update_fn, so its change from null marks the end of the fade. Both
    // ramps move by 5 an update, and 255 / 5 is 51 for each. The cap of 200 keeps a fade that
    // never ends from hanging the test.
    while (t->post_update_fn == nullptr && updates < 200) {
        EXPECT_EQ(t->after_hit_fn, nullptr);
        bench.step();
        updates++;
        // At the turn the alpha is full while the colour is still white, which shows that the
        // second ramp waits for the first.
        if (updates == 51) {
            EXPECT_EQ(creature_alpha(t), 255);
            EXPECT_EQ(colour(t)[1], 255);
        }
    }
    EXPECT_EQ(updates, 103) << "51 of alpha, 51 of white, then the boxes";
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(t->state, GIRTABLILU_DECIDING);
    EXPECT_EQ(sound_count(81), 1);
    EXPECT_EQ(sound_pitch(81), -400.0f);
}

// ---- tempo and decisions ----

TEST_F(GirtabliluTest, TheLevelSetsTheTempoAndAboveFiveCountsAsFive)
{
    struct Case {
        int32_t level;
        float g;
        int32_t decide, rewind;
    };
    // The rows fit g = 1.5 - 0.25 x level, with decide = 60 g and rewind = 50 g cut to a whole
    // number: level 5 gives 0.25, 15 and 12.5, stored as 12. Without the cap level 9 would give a
    // tempo of -0.75, and with it negative waits and speeds.
    const Case cases[] = {{0, 1.5f, 90, 75}, {2, 1.0f, 60, 50}, {5, 0.25f, 15, 12}, {9, 0.25f, 15, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[GIRTABLILU_FLOAT_TEMPO], c.g);
        // Both speeds divide by the tempo, so a smaller g is faster: level 2 gives about 0.52 back
        // and 1.4 ahead, level 5 about 2.07 and 5.6.
        EXPECT_FLOAT_EQ(t->floats[GIRTABLILU_FLOAT_BACK_SPEED], 31.0f / (c.g * 60.0f));
        EXPECT_FLOAT_EQ(t->floats[GIRTABLILU_FLOAT_AHEAD_SPEED], 42.0f / (c.g * 30.0f));
        EXPECT_EQ(t->work[GIRTABLILU_WORK_DECIDE], c.decide);
        EXPECT_EQ(t->work[GIRTABLILU_WORK_REWIND], c.rewind);
        task_kill(t);
        bench.step();
    }
}

TEST_F(GirtabliluTest, ItDecidesOnThe91stWaitingUpdateAtLevel0)
{
    Task* t = faded_in(0);
    player_behind(t, 300);
    int waited = 0;
    while (t->state == GIRTABLILU_DECIDING && waited < 200) {
        bench.step();
        waited++;
    }
    EXPECT_EQ(waited, 91);
    EXPECT_EQ(t->state, GIRTABLILU_WALKING_BACK);
}

TEST_F(GirtabliluTest, WhereThePlayerStandsChoosesTheMove)
{
    struct Case {
        const char* name;
        float x;  // screen x of the girtablilu (facing right)
        float behind;
        int32_t state;
        uint16_t sequence;
    };
    // The distance runs from the centre line at x + 80 to the player's x + 20: at x 300 and 100
    // behind, those are 380 and 280. The second and third rows differ just in the screen place,
    // which turns the advance into a strike. The last row stands exactly on 234 to show that the
    // limit belongs to the walk.
    const Case cases[] = {
        {"in front: advance", 300, -50, GIRTABLILU_ADVANCING, 1},
        {"close behind, mid-screen: advance away", 300, 100, GIRTABLILU_ADVANCING, 1},
        {"close behind, near the right edge: strike", 460, 100, GIRTABLILU_STRIKING, 2},
        {"150..234 behind: strike", 300, 200, GIRTABLILU_STRIKING, 2},
        {"234 or more behind: walk back", 300, 234, GIRTABLILU_WALKING_BACK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = faded_in(2, c.x);
        player_behind(t, c.behind);
        decide_now(t);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(static_cast<const AnimInstance*>(t->ptrs[GIRTABLILU_PTR_MODEL])->sequence, c.sequence);
        task_kill(t);
        bench.step();
        // At y 0 the player is outside the band that mirrors the place, so the next row's
        // girtablilu starts facing right, as player_behind needs.
        bench.player_move(40, 0);
    }
}

TEST_F(GirtabliluTest, InAScrolledViewItReadsThePlayersRoomPlace)
{
    fill(64, 44, 128, 48);  // the floor of the second screen
    bench.scroll_to(640, 0);
    // The player is at x 740 in the room but 100 on the screen. A decision on the raw room x would
    // find it right of 300 and leave the place unmirrored.
    bench.player_move(640 + 100, 200);
    Task* t = faded_in(2, 640 + 100);
    EXPECT_EQ(t->x, 640 + 380) << "the player on the screen's left: the mirrored place";
    ASSERT_EQ(t->anim_seq, 4);
    // 200 behind its centre line, facing left: a strike.
    bench.player_move(t->x + 80.0f + 200.0f - 20.0f, t->y + 63.0f);
    decide_now(t);
    EXPECT_EQ(t->state, GIRTABLILU_STRIKING);
}

TEST_F(GirtabliluTest, WalkingBackMovesTowardThePlayerAndAnAdvanceShortensTheNextWait)
{
    Task* t = faded_in();
    player_behind(t, 300);
    const float x0 = t->x;
    decide_now(t);
    ASSERT_EQ(t->state, GIRTABLILU_WALKING_BACK);
    ASSERT_GT(until_state(t, GIRTABLILU_DECIDING), 0);
    EXPECT_LT(t->x, x0) << "backward is left for one facing right";
    // After walking back the next wait is a full one. The advance below leaves 10 on the counter
    // instead, which takes 10 off the wait of 60 at level 2.
    EXPECT_EQ(t->work[GIRTABLILU_WORK_COUNTER], 0);

    bench.player_move(t->x + 200, t->y + 63);  // in front
    const float x1 = t->x;
    decide_now(t);
    ASSERT_EQ(t->state, GIRTABLILU_ADVANCING);
    ASSERT_GT(until_state(t, GIRTABLILU_DECIDING), 0);
    EXPECT_GT(t->x, x1);
    EXPECT_EQ(t->work[GIRTABLILU_WORK_COUNTER], 10);
}

// ---- the tail ----

TEST_F(GirtabliluTest, TheTailThrowsAtKey2AndStrikesAgainWhileThePlayerStaysInReach)
{
    Task* t = faded_in();
    player_behind(t, 200);
    decide_now(t);
    ASSERT_EQ(t->state, GIRTABLILU_STRIKING);
    ASSERT_GT(until_state(t, GIRTABLILU_REWINDING, 60), 0);
    ASSERT_EQ(count(girtablilu_shot_create), 1u);
    Task* s = only(girtablilu_shot_create);
    EXPECT_EQ(sound_count(89), 1);
    EXPECT_EQ(s->ints[2], 0) << "thrown left, backward";
    EXPECT_EQ(s->orient, 0);
    // From the tail end toward the player's reference + (20, 12).
    const float px = t->x + 80.0f - 200.0f - 20.0f, py = t->y + 63.0f;
    // Measured from the creature, the target is (-120, 75) and the tail end (39, 43). The
    // difference (-159, 32) is about 162 long, so the cosine is about -0.98 and the speed along x
    // about -1.27, to the left.
    const float heading = std::atan2(py + 12.0f - (t->y + 43.0f), px + 20.0f - (t->x + 39.0f));
    EXPECT_FLOAT_EQ(s->floats[GIRTABLILU_SHOT_FLOAT_VX], std::cos(heading) * 1.3f) << "(1 + 1) x 0.65";

    ASSERT_GT(until_state(t, GIRTABLILU_STRIKING, 80), 0);
    ASSERT_GT(until_state(t, GIRTABLILU_REWINDING, 80), 0);
    EXPECT_EQ(count(girtablilu_shot_create), 2u) << "one more shot each strike";

    // Out of reach: the strike runs to its end and the next wait is shorter.
    player_behind(t, 400);
    ASSERT_GT(until_state(t, GIRTABLILU_DECIDING, 80), 0);
    EXPECT_EQ(t->work[GIRTABLILU_WORK_COUNTER], 10);
}

TEST_F(GirtabliluTest, AShotSticksToTheFloorPuffsUpHurtsFor25UpdatesAndFadesIn17)
{
    // Straight down onto the floor.
    Task* s = shot(300, 400, 1, 0, 3.14159265f / 2.0f);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(until_state(s, GIRTABLILU_SHOT_STUCK, 100), 0);
    EXPECT_EQ(sound_count(124), 1);
    EXPECT_EQ(sound_pitch(124), 125.0f);
    EXPECT_EQ(s->anim_seq, 1);
    int hurting = 0;
    // The shot hurts as long as post_update_fn puts out its box, so the updates until it turns
    // null measure the harm. The fade then takes 255 / 15 = 17 steps, the first of them inside
    // this loop.
    while (s->post_update_fn != nullptr && hurting < 100) {
        bench.step();
        hurting++;
    }
    EXPECT_EQ(hurting, 25);
    EXPECT_LT(s->floats[GIRTABLILU_SHOT_FLOAT_VY], 0.0f) << "it drifts up";
    // The update that stopped the harm took the first 15 of alpha: 16 more, and
    // the one that finds 0.
    EXPECT_EQ(frames_until_end(s), 17);
}

TEST_F(GirtabliluTest, AShotFlyingLeftSticksToAWallAndIsPushedOutOfIt)
{
    fill(20, 30, 22, 44);  // a wall at x 200..220
    // Level 4 flies (4 + 1) x 0.65 = 3.25 an update. The box's left edge starts at 230, 10 short
    // of the wall's face, so the shot arrives in about four updates, well inside the limit of 15.
    Task* s = shot(240, 330, 4, 0, 3.14159265f);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(until_state(s, GIRTABLILU_SHOT_STUCK, 15), 0);
    EXPECT_EQ(sound_pitch(124), -125.0f);
    EXPECT_GE(s->x - 10.0f, 220.0f) << "its box's left edge on the wall's face";
    EXPECT_EQ(s->work[GIRTABLILU_SHOT_WORK_ANGLE], 0) << "the puff's spin starts from 0";
    bench.step();
    EXPECT_EQ(s->work[GIRTABLILU_SHOT_WORK_ANGLE], 3);
}

// ---- blows and defeat ----

TEST_F(GirtabliluTest, TheClawsClinkAndOnlyTheTorsoTakesBlows)
{
    // From the creature's place the guard box spans x 110..165 and y 46..94, the body box x 54..94
    // and y 43..83. They do not overlap, so the weapon at 130 touches just the claws and the one
    // at 60 just the torso.
    Task* t = faded_in();
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, proxy(t)), 1u) << "the follower owns the body";
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 6u) << "torso, claws and four tail parts";
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t, t), 1u);

    // The claws' guard box at part 0 (130, 70) - (20, 24), 55 x 48.
    weapon(t->x + 130, t->y + 50, 10, 10, 3);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);

    // The torso's body box at part 1 (80, 70) - (26, 27), 40 x 40.
    weapon(t->x + 60, t->y + 50, 10, 10, 3);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 3);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(colour(t)[0], 255);
}

TEST_F(GirtabliluTest, TheDefeatPaysOutAtTheGlowsGreenAndKeepsThePlacementWithoutItem63)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        // The flags outlive a pass: 111 is set by the first one, so both go back to 0 or the
        // second pass would prove nothing.
        for (uint16_t f : {110, 111})
            flag_op(0, FLAG_OP_SET, f);
        Task* t = faded_in(2, 400, actions);
        // Each pass places a new girtablilu, so the second pass looks at the second placement. Its
        // spawnable value is read before the blow to have something to compare with afterwards.
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        weapon(t->x + 60, t->y + 50, 10, 10, LIFE);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, GIRTABLILU_DYING);
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(sound_count(21), 0);
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        ASSERT_GT(until_state(t, GIRTABLILU_VANISHING, 40), 0);
        EXPECT_EQ(static_cast<const AnimInstance*>(t->ptrs[GIRTABLILU_PTR_MODEL])->sequence, 3);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(colour(t)[0], 0);
        EXPECT_EQ(sound_pitch(137), -75.0f);
        int updates = 0;
        while (colour(t)[1] < 255 && updates < 100) {
            // The loop's condition is read before the update, so this holds up to the last step of
            // green: the sprites may appear only with the update that brings it to 255.
            EXPECT_EQ(count(fx_rising_sprite_create), 0u);
            bench.step();
            updates++;
        }
        EXPECT_EQ(updates, 51);
        std::vector<std::pair<float, int32_t>> rising;
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            rising.push_back({r->x - t->x, r->ints[0]});
        // Sorting by the offset from the creature makes the comparison independent of the order in
        // which the sprites were made.
        std::sort(rising.begin(), rising.end());
        EXPECT_EQ(rising, (std::vector<std::pair<float, int32_t>>{
                              {34, 1}, {61, 3}, {74, 0}, {77, 2}, {101, 0}, {111, 1}, {130, 2}}));
        EXPECT_GT(count(drop_pickup_create), 0u);
        EXPECT_EQ(flag(110), held ? 1 : 0) << "the first action runs only with the item";
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable) << "spent only with the item";
        EXPECT_EQ(frames_until_end(t), 52);
        // Sprites, drops and sounds left over from this pass would break the next one, which
        // expects no rising sprite before the glow's end and counts sounds from 0.
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            task_kill(r);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
        bench.sounds.clear();
    }
}

}  // namespace
