// The skanda: its emergence and intro, the walk's outcomes at walls, ledges and
// leap tries, landing, the vanish and the reappearance table with its floor
// search, wounds that only the head takes (alive at exactly 0), the stagger by
// the blow's side, the head as a guard while staggering, limb blows in the air
// and the knock-down, the death slide, payout and collapse; the companion's
// flashes.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/skanda.h"
#include "creatures_env.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/fade.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

// The model: its head (part id 0) at (80, 40), the limbs (ids 2..8) below it.
const std::vector<MddPartSpec> PARTS = {
    {0, 0, 80, 40, 0},  {1, 2, 80, 70, 0},  {2, 3, 60, 90, 0},  {3, 4, 100, 90, 0},
    {4, 5, 70, 130, 0}, {5, 6, 90, 130, 0}, {6, 7, 70, 145, 0}, {7, 8, 90, 145, 0},
};

// Set 136: sequences 0..12 of long-form keys (duration 2, tween 2), enough keys
// for each use: the air pairs six, the walk four, the stand pair two, others three.
MddFileDesc skanda_set()
{
    MddFileDesc d;
    // Eight cells of 16 by 16 lie side by side, at x 0, 16 and so on up to 112, one for each of
    // the eight entries of PARTS, whose first numbers run from 0 to 7.
    for (int i = 0; i < 8; i++)
        d.cells.push_back({int16_t(16 * i), 0, 16, 16, {}});
    const MddKeySpec key = {2, 2, PARTS};
    for (int s = 0; s <= 12; s++) {
        // The tests lean on these counts. Landing shows key 2 of an air sequence, the stagger is
        // timed from key 2 of a three-key sequence, and the stand's two keys make it wrap from key
        // 1 to key 0. A shorter sequence would leave those waits without a key to reach.
        const int keys = s == 3 || s == 4 ? 6 : s == 1 || s == 2 ? 4 : s == 5 || s == 6 ? 2 : 3;
        d.sequences.push_back({true, std::vector<MddKeySpec>(size_t(keys), key)});
    }
    return d;
}

// The companion's own set: three sequences of two keys each. The tests find sequence 1 playing on
// arrival and sequence 2 on death, and the vanish flash starts to fade after key 1, so two keys
// are enough to run through it.
MddFileDesc efx_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 32, 32, 32, {}});
    for (int s = 0; s < 3; s++)
        d.sequences.push_back({true, std::vector<MddKeySpec>(2, MddKeySpec{2, 2, {{0, 0, 0, 0, 0}}})});
    return d;
}

// A blow of LIFE leaves exactly 0, which it survives, and one of LIFE + 1 leaves -1, which defeats
// it at once.
constexpr int32_t LIFE = 10;
// The limb count must go above this, not just reach it: a blow of 2 leaves it flying, and a second
// makes 4 and knocks it down.
constexpr int32_t LIMB_THRESHOLD = 3;
// Its feet are 150 px below its y, so 440 - 150 gives 290. The spawn adds 10 px to the placement's
// y, which is why the tests place it at GROUND_Y - 10.
constexpr float GROUND_Y = 290.0f;  // standing on the floor at 440

// Registers both animation sets before each test body runs and gives the tests ways to place the
// creature, bring it to its walk, strike it and fix its random draws. State is often written
// straight into the work words, so a test can start in the middle of a behaviour instead of
// playing up to it.
struct SkandaTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(SKANDA_SET, skanda_set());
        bench.anim_set(SKANDA_EFX_SET, efx_set());
    }
    // p0 drop amount 2, p1 kind 3, level 0 (factor 1.5, speed 2.5, slowing 0.25),
    // life 10, contact 4, second drop 7, limb threshold 3.
    Task* make(float x = 200, float y = GROUND_Y - 10, int32_t level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place(
            {.type = 127, .params = {2, 3, level, LIFE, 4, 7, LIMB_THRESHOLD}, .actions = actions, .x = x, .y = y});
    }
    // Runs the emergence and the intro in full, then writes the facing. Only the work word
    // changes; the model's sequence is not touched here. The checks are EXPECTs because gtest's
    // fatal assertions can be used only in functions returning void.
    Task* walking(float x = 200, float y = GROUND_Y - 10, bool right = false)
    {
        Task* t = make(x, y);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, SKANDA_WALKING), 0);
        t->work[SKANDA_WORK_FACING] = right ? 1 : 0;
        // A leap try comes when this count passes 90, so starting from 0 leaves 90 walking frames
        // free of one. Tests that need longer set it to -1000, and those that want a try at once
        // set it to 90.
        t->work[SKANDA_WORK_TIMER] = 0;
        return t;
    }
    static AnimInstance* model(Task* t) { return static_cast<AnimInstance*>(t->ptrs[SKANDA_PTR_MODEL]); }
    static Task* head(Task* t) { return static_cast<Task*>(t->ptrs[SKANDA_PTR_HEAD]); }
    static Task* limbs(Task* t) { return static_cast<Task*>(t->ptrs[SKANDA_PTR_LIMBS]); }
    // Found by its create function and not through the creature. Loops that place one creature
    // after another therefore kill the companion along with its creature, so that the next lookup
    // finds the new one.
    static Task* efx() { return ObjectBench::only(skanda_efx_create); }
    // A seed whose next draws of ten are these values.
    void seed_draws(std::initializer_list<int> values)
    {
        // Tries the seeds 0 to 0x7FFF in turn and keeps the first whose draws match in order.
        // Checking a seed uses up its draws, so the seed is set again before returning and the
        // creature's next draws of ten are the wanted ones. It must be called right before the
        // step that draws, since a draw in between would shift the list.
        for (uint32_t s = 0; s < 0x8000; s++) {
            bench.seed(s);
            bool all = true;
            for (int v : values)
                all = all && rng_below(10) == v;
            if (all) {
                bench.seed(s);
                return;
            }
        }
        FAIL() << "no seed gives the draws";
    }
    // A blow on the head (room box of part 0, 6 px ahead) from the side given.
    void strike_head(Task* t, int32_t damage, bool from_right, int32_t attribute = BENCH_ATTR_MAIN_WEAPON)
    {
        // The 20 px head box is centred on this point. A blow from the right covers 4 to 14 px
        // right of it and one from the left 14 to 4 px left of it, so each overlaps the box by 6
        // px while lying clearly to one side. At x 200 facing left the centre is 274, and a blow
        // from the right spans 278 to 288.
        const float hx = t->x + 80.0f + (t->work[SKANDA_WORK_FACING] ? 6.0f : -6.0f), hy = t->y + 40.0f;
        weapon(from_right ? hx + 4.0f : hx - 14.0f, hy - 5.0f, 10, 10, damage, attribute);
    }
    // The step that changes the state is counted too, so a fade of 255 by 51 a frame gives 5. A
    // state that is never left returns the limit.
    int frames_in_state(Task* t, int limit = 400)
    {
        const int32_t s = t->state;
        int n = 0;
        while (t->state == s && n < limit) {
            bench.step();
            n++;
        }
        return n;
    }
};

}  // namespace

TEST_F(SkandaTest, ItEmergesOutOfWhiteUnhurtThenLandsItsIntroAndWalksLeft)
{
    Task* t = make(200, 280);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->y, 290.0f) << "10 px below its placement";
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(t->layer, 5);
    // No hit handler is set while it emerges, and the handler arrives together with the intro.
    // Until then the head posts no box either, though the contact box and the limbs can already
    // hurt the player.
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(colour(t), colour(t) + 4), (std::vector<uint8_t>{255, 255, 255, 0}));
    Task* e = efx();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ptrs[0], t);
    EXPECT_EQ(e->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(e->layer, 6);
    bench.step();
    EXPECT_EQ(std::vector<uint8_t>(colour(t), colour(t) + 4), (std::vector<uint8_t>{251, 251, 251, 4}));
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 8u) << "the contact box and the seven limbs";
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u) << "no head box yet";

    // One update has already run, so 62 more make 63, and 63 steps of 4 bring alpha to 252.
    // Another step would give 256, more than a byte holds; the colour goes straight to black with
    // full alpha instead.
    EXPECT_EQ(until_state(t, SKANDA_INTRO), 62) << "alpha 252 on the 63rd update";
    EXPECT_EQ(std::vector<uint8_t>(colour(t), colour(t) + 4), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(t->after_hit_fn, skanda_hit);
    EXPECT_EQ(sound_count(159), 0);
    ASSERT_GT(until_state(t, SKANDA_WALKING), 0);
    EXPECT_EQ(sound_count(159), 1);
    EXPECT_EQ(sound_pitch(159), 200.0f);
    EXPECT_EQ(sound_pitch(17), 0.0f);
    EXPECT_EQ(model(t)->sequence, 1) << "facing left";
    const float x = t->x;
    bench.step(4);
    EXPECT_EQ(t->x, x - 4 * 2.5f);
}

TEST_F(SkandaTest, ItsLevelSetsFactorSpeedAndSlowingWithNegativesTakenAsZero)
{
    struct Case {
        int32_t level;
        float pace, speed, slowing;
    };
    // The expected values fit a pace of 1.5 less 0.25 a level, a speed of 2.5 more a level and a
    // slowing of 0.25 more a level. Level 2 gives 1.0, 7.5 and 0.75; level 7 would give a pace of
    // -0.25 and is held at 0. All are multiples of a quarter, so the floats compare exactly.
    for (const Case c : {Case{-3, 1.5f, 2.5f, 0.25f}, Case{0, 1.5f, 2.5f, 0.25f}, Case{2, 1.0f, 7.5f, 0.75f},
                         Case{7, 0.0f, 20.0f, 2.0f}}) {
        SCOPED_TRACE(c.level);
        Task* t = make(200, 280, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->floats[SKANDA_FLOAT_PACE], c.pace) << "held at 0, never below";
        EXPECT_EQ(t->floats[SKANDA_FLOAT_SPEED], c.speed);
        EXPECT_EQ(t->floats[SKANDA_FLOAT_DECEL], c.slowing);
        task_kill(efx());
        task_kill(t);
    }
}

TEST_F(SkandaTest, AWallStandsItToTurnAndLedgesLeapLowOnScreenDropHighUpAndDrawInBetween)
{
    struct Case {
        const char* name;
        float y;              // placement
        int c0, r0, c1, r1;   // solid added
        int open_from;        // floor columns from here on removed (0: none)
        int draw;             // the ledge's draw of ten (-1: none made)
        int32_t state, turn_flag;
    };
    // Terrain cells are 10 px, so a surface at row r stands the creature at y = 10r - 150. Row 19
    // gives 40, which is placement 30 plus the spawn's 10, and row 30 gives 150 from placement
    // 140. Both platforms and the cut floor give out past column 34, and the wall begins at column
    // 33.
    const Case cases[] = {
        {"wall", GROUND_Y - 10, 33, 30, 40, 44, 0, -1, SKANDA_STANDING, 1},
        {"ledge low", GROUND_Y - 10, 0, 0, 0, 0, 34, -1, SKANDA_LEAPING, 0},
        {"ledge high", 30, 0, 19, 34, 21, 0, -1, SKANDA_DROPPING, 0},
        {"ledge between, 7", 140, 0, 30, 34, 32, 0, 7, SKANDA_DROPPING, 0},
        {"ledge between, 6", 140, 0, 30, 34, 32, 0, 6, SKANDA_LEAPING, 0},
        {"ledge between, 9", 140, 0, 30, 34, 32, 0, 9, SKANDA_STANDING, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(c.c0, c.r0, c.c1, c.r1);
        if (c.open_from)
            fill(c.open_from, 44, 64, 48, 0);
        Task* t = walking(200, c.y, true);
        int n = 0;
        while (t->state == SKANDA_WALKING && n++ < 200) {
            t->work[SKANDA_WORK_TIMER] = 0;  // no leap tries on the way
            // The frame that meets the ledge is not known beforehand, so the generator is set
            // again before each step and whichever frame draws gets the case's value.
            if (c.draw >= 0)
                seed_draws({c.draw});
            bench.step();
        }
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[SKANDA_WORK_TURN], c.turn_flag);
        // Leaving the ground by a leap or a drop plays sound 157 once and starts the slide at the
        // level 0 walking speed. Standing does neither and raises the turn flag instead.
        if (c.state != SKANDA_STANDING) {
            EXPECT_EQ(sound_count(157), 1);
            EXPECT_EQ(t->floats[SKANDA_FLOAT_SLIDE], 2.5f);
        }
        task_kill(efx());
        task_kill(t);
        bench.sounds.clear();
    }
}

TEST_F(SkandaTest, TheHeadBoxLeansSixPixelsTheWayItFaces)
{
    Task* t = walking(200, GROUND_Y - 10, true);
    for (const int32_t facing : {1, 0}) {
        SCOPED_TRACE(facing);
        t->work[SKANDA_WORK_FACING] = facing;
        // The boxes are posted with no step in between, so the position is the same for both
        // facings and only the lean can differ.
        post(t);
        ASSERT_EQ(boxes_of(HITBOX_CREATURE_BODY, head(t)), 1);
        const HitBox* h = box_of(HITBOX_CREATURE_BODY, head(t));
        EXPECT_EQ(h->x, t->x + 80.0f + (facing ? 6.0f : -6.0f) - 10.0f);
        EXPECT_EQ(h->y, t->y + 30.0f);
        EXPECT_EQ(h->width, 20.0f);
        EXPECT_EQ(h->value, 0);
        const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->x, t->x + 80.0f - 15.0f) << "the contact box does not lean";
        EXPECT_EQ(contact->height, 40.0f);
        EXPECT_EQ(contact->value, 4);
    }
}

TEST_F(SkandaTest, ATurnForcedByAWallFlipsTheFacingAfterTheStandAndWalksBack)
{
    fill(33, 30, 40, 44);
    Task* t = walking(200, GROUND_Y - 10, true);
    t->work[SKANDA_WORK_TIMER] = -1000;
    ASSERT_GT(until_state(t, SKANDA_STANDING), 0);
    // Sequences come in pairs by facing, the odd one for left and the even one for right: 1 and 2
    // walk, 3 and 4 are in the air, 9 and 10 stagger, 11 and 12 spin. Here 6 is the stand facing
    // right, and 1 below is the walk after the turn.
    EXPECT_EQ(model(t)->sequence, 6);
    ASSERT_GT(until_state(t, SKANDA_WALKING), 0);
    EXPECT_EQ(t->work[SKANDA_WORK_FACING], 0);
    EXPECT_EQ(t->work[SKANDA_WORK_TURN], 0);
    EXPECT_EQ(model(t)->sequence, 1);
}

TEST_F(SkandaTest, StandingUnforcedItsDrawsVanishWalkOnOrLookOnAndLaterTurnRound)
{
    struct Case {
        uint16_t key;  // the key whose tween ends
        int draw;
        int32_t state;
        int32_t facing;      // afterwards (it starts facing right)
        uint16_t next_key;   // while it still stands
    };
    // At the end of key 0's tween, draws 0 and 8 vanish, 2 and 5 walk on the same way, and 1 and 9
    // go on to key 1. At the end of key 1's tween, 0 and 8 turn it round to walk left, while 3
    // keeps it standing.
    const Case cases[] = {
        {0, 0, SKANDA_FADING_OUT, 1, 0}, {0, 8, SKANDA_FADING_OUT, 1, 0}, {0, 2, SKANDA_WALKING, 1, 0},
        {0, 5, SKANDA_WALKING, 1, 0},    {0, 1, SKANDA_STANDING, 1, 1},   {0, 9, SKANDA_STANDING, 1, 1},
        // The fixture's stand has two keys: past key 1 it starts again at 0.
        {1, 0, SKANDA_WALKING, 0, 0},    {1, 8, SKANDA_WALKING, 0, 0},    {1, 3, SKANDA_STANDING, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << ", draw " << c.draw);
        Task* t = walking(200, GROUND_Y - 10, true);
        t->state = SKANDA_STANDING;
        // With the turn flag set, the stand would end in a forced turn as it does at a wall, so it
        // is cleared to let the draws decide.
        t->work[SKANDA_WORK_TURN] = 0;
        anim_set_sequence(6, model(t), 0);
        creature_model_set_key(model(t), c.key, 1.5f);
        int n = 0;
        while (t->state == SKANDA_STANDING && model(t)->key == c.key && n++ < 100) {
            seed_draws({c.draw});
            bench.step();
        }
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[SKANDA_WORK_FACING], c.facing);
        if (c.state == SKANDA_STANDING)
            EXPECT_EQ(model(t)->key, c.next_key);
        if (c.state == SKANDA_WALKING)
            EXPECT_EQ(model(t)->sequence, c.facing ? 2 : 1);
        task_kill(efx());
        task_kill(t);
    }
}

TEST_F(SkandaTest, ALeapTryPastNinetyFramesLeapsOnlyTowardTheFarHalfWithRoomAbove)
{
    struct Case {
        const char* name;
        float x, y;
        bool right;
        bool roof;  // terrain in the leap's space
        int32_t state;
    };
    const Case cases[] = {
        {"right, left half", 100, GROUND_Y - 10, true, false, SKANDA_LEAPING},
        {"right, already in the right half", 300, GROUND_Y - 10, true, false, SKANDA_STANDING},
        {"left, right half", 300, GROUND_Y - 10, false, false, SKANDA_LEAPING},
        {"left, already in the left half", 100, GROUND_Y - 10, false, false, SKANDA_STANDING},
        // Refused; the walk move of the same frame then finds the screen's top a ledge and drops.
        {"above the screen", 100, GROUND_Y - 10, true, false, SKANDA_DROPPING},
        {"no room above", 100, GROUND_Y - 10, true, true, SKANDA_WALKING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        Task* t = walking(c.x, c.y, c.right);
        // The scroll and the roof come after walking(), so the emergence and the intro run in the
        // plain room and only the leap try meets them. Scrolled to 300, the view's top lies below
        // the creature's y of 290.
        if (std::string(c.name) == "above the screen")
            bench.scroll_to(0, 300);
        if (c.roof)
            fill(0, 37, 64, 38);
        bench.sounds.clear();
        // The next step raises this to 91, the first value past 90, so the try falls in exactly
        // that step and takes the draw seeded below.
        t->work[SKANDA_WORK_TIMER] = 90;
        seed_draws({0});
        bench.step();
        EXPECT_EQ(t->state, c.state);
        // A refused try takes 5 off the count, leaving it short of another try instead of starting
        // again from 0. The drop shows 86 as well, because the refusal comes before the walk move
        // that finds the ledge.
        if (c.state == SKANDA_STANDING || c.state == SKANDA_DROPPING)
            EXPECT_EQ(t->work[SKANDA_WORK_TIMER], 86) << "91 less 5";
        EXPECT_EQ(sound_count(157), c.state == SKANDA_STANDING || c.state == SKANDA_WALKING ? 0 : 1);
        task_kill(efx());
        task_kill(t);
        bench.scroll_to(0, 0);
    }
}

TEST_F(SkandaTest, ALeapRisesOffItsRunUpAndLandsOnTheFloorWithDustShakeAndSounds)
{
    Task* t = walking(100, GROUND_Y - 10, true);
    t->work[SKANDA_WORK_TIMER] = 90;
    seed_draws({0});
    bench.step();
    ASSERT_EQ(t->state, SKANDA_LEAPING);
    int n = 0;
    // The leap state begins with a run-up on the ground. The change to sequence 4, the air
    // sequence facing right, marks the take-off, and only then is the upward speed of -6.5 set.
    while (model(t)->sequence != 4 && n++ < 40)
        bench.step();
    EXPECT_EQ(t->floats[SKANDA_FLOAT_VY], -6.5f);
    EXPECT_EQ(model(t)->key, 0);
    // The slide is read before the step because the move uses what the run-up left of it, less
    // than the 2.5 it began with.
    const float x = t->x, slide = t->floats[SKANDA_FLOAT_SLIDE];
    EXPECT_LT(slide, 2.5f) << "the run-up slowed the slide";
    bench.step();
    EXPECT_EQ(t->x, x + slide) << "what is left of the slide carries it";
    EXPECT_LT(t->y, GROUND_Y);
    bench.sounds.clear();
    take_dust();
    ASSERT_GT(until_state(t, SKANDA_RECOVERING), 0);
    EXPECT_EQ(t->y, GROUND_Y);
    EXPECT_EQ(t->floats[SKANDA_FLOAT_VY], 0.0f);
    EXPECT_EQ(model(t)->key, 2);
    EXPECT_EQ(sound_pitch(159), 200.0f);
    EXPECT_EQ(sound_pitch(17), 0.0f);
    EXPECT_EQ(ObjectBench::count_made_by(fade_shake_create), 1);
}

TEST_F(SkandaTest, ItVanishesOnDrawsFiveSixAndNineAndTheCompanionFlashes)
{
    for (int d = 0; d < 10; d++) {
        SCOPED_TRACE(d);
        Task* t = walking();
        seed_draws({d});
        const bool gone = skanda_try_vanish(t);
        EXPECT_EQ(gone, d == 5 || d == 6 || d == 9);
        EXPECT_EQ(t->state, gone ? SKANDA_FADING_OUT : SKANDA_WALKING);
        // The companion's state changes within the same call, before any step runs, so both checks
        // hold straight after the draw.
        EXPECT_EQ(efx()->state, gone ? SKANDA_EFX_VANISH : SKANDA_EFX_FOLLOWING);
        task_kill(efx());
        task_kill(t);
    }
    Task* t = walking();
    bench.sounds.clear();
    seed_draws({5});
    skanda_try_vanish(t);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(sound_pitch(130), 275.0f);
    Task* e = efx();
    EXPECT_EQ(frames_in_state(t), 5) << "alpha 255 less 51 a frame";
    EXPECT_EQ(t->state, SKANDA_AWAY);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u);
    EXPECT_EQ(e->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(e->state, SKANDA_EFX_PLAYING);
    // Only runs the flash to its end; the fade that follows is the one counted, 255 less 15 a
    // frame, which makes 17.
    frames_in_state(e);
    ASSERT_EQ(e->state, SKANDA_EFX_FADING) << "after its key 1";
    EXPECT_EQ(frames_in_state(e), 17) << "the companion fades by 15";
    EXPECT_EQ(e->state, SKANDA_EFX_FOLLOWING);
}

TEST_F(SkandaTest, ItReappearsByTheTableAndOnAFloorTheSearchKeeps)
{
    struct Case {
        const char* name;
        std::vector<int> draws;  // point (and side), search direction, acceptances
        bool platform;
        float x, y;
        int32_t facing;
    };
    // The first draw picks the point, and a 5 asks for a second draw that also picks the side. The
    // next sets the search direction, 0 and 2 going down and 1 up, and a floor that is found takes
    // one more draw. In the kept case 0 gives x 320, 2 searches down to the platform's top at 290,
    // and 9 accepts it, so y is 290 - 150 = 140. With 2 as the last draw it goes to the ground
    // line at 290.
    const Case cases[] = {
        {"0: 320 left, nothing found", {0, 2}, false, 320, 290, 0},
        {"1: 20 right", {1, 0}, false, 20, 290, 1},
        {"2: 120 right", {2, 0}, false, 120, 290, 1},
        {"5 and 2: 240 right", {5, 2, 0}, false, 240, 290, 1},
        {"5 and 0: 240 left", {5, 0, 0}, false, 240, 290, 0},
        {"6: 420 left", {6, 0}, false, 420, 290, 0},
        {"a floor found downward and kept", {0, 2, 9}, true, 320, 140, 0},
        {"a floor found and refused", {0, 2, 2}, true, 320, 290, 0},
        {"searched upward: the floor below is not seen", {0, 1}, true, 320, 290, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        if (c.platform)
            fill(30, 29, 50, 31);
        Task* t = walking(200, GROUND_Y - 10);
        seed_draws({5});
        skanda_try_vanish(t);
        ASSERT_GT(until_state(t, SKANDA_AWAY), 0);
        // It stays away for 60 frames and comes back on the 61st. The table's draws are seeded
        // after this wait, so they are the first ones that the returning step takes.
        for (int i = 0; i < 60; i++)
            bench.step();
        ASSERT_EQ(t->state, SKANDA_AWAY) << "60 frames away";
        bench.sounds.clear();
        // seed_draws takes an initializer list, which cannot be built from a vector whose length
        // is known only at run time, so the two lengths are written out.
        const std::vector<int>& v = c.draws;
        if (v.size() == 2)
            seed_draws({v[0], v[1]});
        else
            seed_draws({v[0], v[1], v[2]});
        bench.step();
        ASSERT_EQ(t->state, SKANDA_ARRIVING);
        EXPECT_EQ(t->x, c.x);
        EXPECT_EQ(t->y, c.y);
        EXPECT_EQ(t->work[SKANDA_WORK_FACING], c.facing);
        EXPECT_EQ(t->floats[SKANDA_FLOAT_VY], -5.0f);
        EXPECT_EQ(colour(t)[3], 255);
        EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(sound_pitch(130), 375.0f);
        EXPECT_EQ(sound_pitch(60), -50.0f);
        Task* e = efx();
        EXPECT_EQ(e->x, c.x);
        EXPECT_EQ(e->state, SKANDA_EFX_LAST_KEY) << "started on its arrival flash in the same frame";
        EXPECT_EQ(static_cast<AnimInstance*>(e->ptrs[1])->sequence, 1);
        EXPECT_EQ(e->depth, TEST_FRONT_DEPTH);
        task_kill(efx());
        task_kill(t);
    }
}

TEST_F(SkandaTest, BackItWaitsThreeBlankFramesRisesAndLandsAtTheGroundLineThenWalksOn)
{
    Task* t = walking(200, GROUND_Y - 10);
    t->state = SKANDA_AWAY;
    // The full wait is written in, so the very next step brings it back without the fade and the
    // 60 frames being played.
    t->work[SKANDA_WORK_TIMER] = 60;
    seed_draws({0, 2});
    bench.step();
    ASSERT_EQ(t->state, SKANDA_ARRIVING);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u);
        bench.step();
        EXPECT_EQ(t->y, GROUND_Y) << "nothing moves in the first 3 frames";
    }
    bench.step();
    EXPECT_EQ(t->y, GROUND_Y - 5.0f);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t, t), 8u);
    bench.sounds.clear();
    int n = 0;
    // Landing sets this word, and it stays 0 while the creature is in the air, so it marks the
    // frame of the landing.
    while (t->work[SKANDA_WORK_WAIT] == 0 && n++ < 100)
        bench.step();
    EXPECT_EQ(t->y, GROUND_Y);
    EXPECT_EQ(model(t)->key, 2);
    // Both landing sounds are 50 higher than after an ordinary leap, which gives 200 and 0.
    EXPECT_EQ(sound_pitch(159), 250.0f);
    EXPECT_EQ(sound_pitch(17), 50.0f);
    EXPECT_GT(until_state(t, SKANDA_WALKING), 0);
}

TEST_F(SkandaTest, OnlyHeadBlowsWoundAndItLivesOnAtExactlyZero)
{
    Task* t = walking();
    // A blow on a limb while walking counts nothing.
    weapon(t->x + 60, t->y + 125, 10, 10, 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(t->work[SKANDA_WORK_LIMB], 0);
    strike_head(t, LIFE, false);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 0);
    EXPECT_NE(t->state, SKANDA_DYING) << "alive at exactly 0";
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(sound_count(21), 1);
    bench.step(15);  // the follower's own pause between blows
    // The blow sets the flash to 255 and 15 steps take 225 off it, leaving 30. The same 15 steps
    // let the next blow count, as the follower ignores blows that come sooner.
    EXPECT_EQ(colour(t)[0], 255 - 15 * 15) << "the flash fades by 15 a frame";
    strike_head(t, 1, false);
    bench.step();
    EXPECT_EQ(t->life, -1);
    EXPECT_EQ(t->state, SKANDA_DYING);
    // With no post-update function it posts no more boxes of its own while dying.
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(sound_count(21), 1) << "no hurt sound outside a time stop";
}

TEST_F(SkandaTest, SubWeaponBlowsOnTheHeadStaggerAWalkerByTheSideStruck)
{
    struct Case {
        const char* name;
        bool right, from_right;
        int32_t attribute;
        int32_t start, state;
        uint16_t sequence;  // shown once the tween toward it ends
    };
    const int32_t sub = bench_attr_subweapon(8);
    // A blow on the side it faces staggers it and one from behind spins it. The main weapon wounds
    // without moving it out of its walk, and a creature still recovering takes the wound but keeps
    // its state. The sequence column is compared only for the staggering and spinning rows.
    const Case cases[] = {
        {"right, from its right", true, true, sub, SKANDA_WALKING, SKANDA_STAGGERING, 10},
        {"right, from its left", true, false, sub, SKANDA_WALKING, SKANDA_SPINNING, 12},
        {"left, from its right", false, true, sub, SKANDA_WALKING, SKANDA_SPINNING, 11},
        {"left, from its left", false, false, sub, SKANDA_STANDING, SKANDA_STAGGERING, 9},
        {"main weapon", true, true, BENCH_ATTR_MAIN_WEAPON, SKANDA_WALKING, SKANDA_WALKING, 2},
        {"recovering", true, true, sub, SKANDA_RECOVERING, SKANDA_RECOVERING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = walking(200, GROUND_Y - 10, c.right);
        t->state = c.start;
        t->work[SKANDA_WORK_TIMER] = -1000;
        // Set to something other than 0 so that the check below can see the stagger start its own
        // count afresh.
        t->work[SKANDA_WORK_WAIT] = 50;
        strike_head(t, 1, c.from_right, c.attribute);
        bench.step();
        weapons_away();
        EXPECT_EQ(t->life, LIFE - 1);
        EXPECT_EQ(t->state, c.state);
        if (c.state == SKANDA_STAGGERING || c.state == SKANDA_SPINNING) {
            EXPECT_EQ(t->work[SKANDA_WORK_WAIT], 0);
            bench.step(3);
            EXPECT_EQ(model(t)->sequence, c.sequence);
        }
        task_kill(efx());
        task_kill(t);
    }
}

TEST_F(SkandaTest, WhileStaggeringTheHeadOnlyGuardsThenItWalksOnAfter121Frames)
{
    Task* t = walking(200, GROUND_Y - 10, true);
    strike_head(t, 1, true, bench_attr_subweapon(9));
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, SKANDA_STAGGERING);
    // While it staggers, the head posts a weapon target instead of a body box. A blow there plays
    // sound 7, the guard's, and not the wound's 21, and life stays at the 9 left by the first
    // blow.
    const std::vector<HitBox> guard = post_boxes(head(t), HITBOX_WEAPON_TARGET);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t, head(t)), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u) << "no head to wound, no limbs on the ground";
    bench.sounds.clear();
    strike_head(t, 5, true);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1) << "the guard takes the blow";
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);
    int n = 0;
    // The wait that is timed begins at key 2, so the earlier keys are played through before the
    // 121 frames are counted.
    while (model(t)->key != 2 && n++ < 100)
        bench.step();
    EXPECT_EQ(frames_in_state(t), 121);
    EXPECT_EQ(t->state, SKANDA_WALKING);
}

TEST_F(SkandaTest, LimbBlowsCountInTheAirAndPastTheThresholdKnockItDown)
{
    Task* t = walking(200, GROUND_Y - 10);
    // Airborne (its leap is under way): the limbs' boxes belong to the follower.
    t->state = SKANDA_LEAPING;
    AnimInstance* m = model(t);
    anim_set_sequence(3, m, 0);
    creature_model_set_key(m, 2, 1.5f);
    // Rising and with no slide, it stays in the air and does not drift sideways, so the weapon box
    // placed from its position still meets the limbs.
    t->floats[SKANDA_FLOAT_VY] = -6.0f;
    t->floats[SKANDA_FLOAT_SLIDE] = 0.0f;
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, limbs(t)), 7u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, head(t)), 1u);
    weapon(t->x + 60, t->y + 100, 40, 20, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->work[SKANDA_WORK_LIMB], 2);
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(t->state, SKANDA_LEAPING) << "2 is not above 3";
    // Lifted and sent upward again so that the pause does not end in a landing, which would clear
    // the limb count and lose the first blow's 2. It is lifted once more after the pause, before
    // the second blow is placed.
    t->floats[SKANDA_FLOAT_VY] = -6.0f;
    t->y = GROUND_Y - 10.0f;
    bench.step(14);  // the follower's own pause between blows
    t->floats[SKANDA_FLOAT_VY] = -6.0f;
    t->y = GROUND_Y - 10.0f;
    weapon(t->x + 60, t->y + 100, 40, 20, 2);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, SKANDA_KNOCKED_UP);
    EXPECT_EQ(t->work[SKANDA_WORK_LIMB], 0);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, limbs(t)), 0u) << "no limb counts once knocked up";
    bench.sounds.clear();
    ASSERT_GT(until_state(t, SKANDA_DOWN), 0);
    EXPECT_EQ(t->y, GROUND_Y);
    EXPECT_EQ(model(t)->sequence, 7);
    EXPECT_EQ(model(t)->key, 1);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u) << "lying: the head box alone";
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t, head(t)), 1u);
    int n = 0;
    // Steps past key 1 first, because the 121 frames lying down are counted only from there. It
    // then fades out as in a vanish rather than getting up.
    while (model(t)->key == 1 && n++ < 50)
        bench.step();
    EXPECT_EQ(frames_in_state(t), 121) << "counted from the frame after key 1";
    EXPECT_EQ(t->state, SKANDA_FADING_OUT);
}

TEST_F(SkandaTest, LandingClearsTheLimbCount)
{
    Task* t = walking(100, GROUND_Y - 10, true);
    t->work[SKANDA_WORK_LIMB] = 3;
    t->floats[SKANDA_FLOAT_VY] = 3.0f;
    // The call itself changes the state, but the limb count is cleared only by the step after it.
    skanda_land(t);
    EXPECT_EQ(t->state, SKANDA_RECOVERING);
    bench.step();
    EXPECT_EQ(t->work[SKANDA_WORK_LIMB], 0);
}

TEST_F(SkandaTest, DefeatedItSlidesToAStopPaysOutAndItsPartsCollapseWhileItFades)
{
    Task* t = make(200, GROUND_Y - 10, 0, {{2690, FLAG_OP_SET, 1}});
    ASSERT_GT(until_state(t, SKANDA_WALKING), 0);
    t->floats[SKANDA_FLOAT_SLIDE] = 1.0f;  // 4 frames of sliding at 0.25 less each
    strike_head(t, LIFE + 1, false);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, SKANDA_DYING);
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(model(t)->parts[k].step_y, 0.0f);
    bench.sounds.clear();
    const float x = t->x;
    // Each frame takes 0.25 off the slide and then moves by what is left: 0.75, 0.5, 0.25 and 0.
    // The fifth goes below 0 and starts the collapse without moving.
    EXPECT_EQ(frames_in_state(t), 5) << "1 less 0.25 a frame, and the frame below 0";
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(t->x, x - 0.75f - 0.5f - 0.25f - 0.0f);
    EXPECT_EQ(t->state, SKANDA_COLLAPSING);
    EXPECT_EQ(flag(2690), 1) << "the placement's actions ran";
    EXPECT_EQ(sound_pitch(130), 300.0f);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(efx()->state, SKANDA_EFX_PLAYING);
    EXPECT_EQ(static_cast<AnimInstance*>(efx()->ptrs[1])->sequence, 2) << "its death flash";
    EXPECT_GE(ObjectBench::count_made_by(drop_pickup_create), 1);
    // The parts fall to the line 150 below it and bounce back at 0.6 of their speed.
    AnimInstance* m = model(t);
    bool bounced = false;
    // The parts' heights are relative to the creature, so 150 is the floor line under it. They
    // start with no vertical step, so a negative one can only come from a bounce. Alpha needs 51
    // frames to go from 255 to 0 by 5, and the object ends on the 52nd.
    const int lived = bench.frames_until_end(t, 100, [&](int) {
        for (int k = 0; k < 8; k++) {
            EXPECT_LE(m->parts[k].y, 150.0f);
            bounced = bounced || m->parts[k].step_y < 0.0f;
        }
    });
    EXPECT_TRUE(bounced);
    EXPECT_EQ(lived, 52) << "alpha 255 less 5 a frame, and the frame that finds 0";
}
