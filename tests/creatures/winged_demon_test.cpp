// The winged demon: its materialising cloud, the homing step and the hover's
// draws, the summons and the falling blocks, the grab-carry-charge-throw chain
// that drives a block by its state, the guard that cancels a frame's damage, and
// the long defeat fade with its payout.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/winged_demon.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "input/rumble.h"
#include "player/drops.h"
#include "render/anim.h"
#include "world/player_record.h"
#include "world/solid.h"

namespace {

// A demon is placed over made-up body and wing sets and led through its cycle: materialise, fly
// home, hover, then summon blocks or grab one and throw it. The helpers build on each other,
// make() placing it, hovering() running it to its hover and with_blocks() forcing a summons.
// Random choices are steered by setting the hover timer and seeding the generator just before a
// step. Demon and blocks are tied by a slot number: the demon keeps the block's pointer in ptrs
// and its serial in work at the same index, and the block keeps the slot in ints[0] and a pointer
// back.
constexpr uint8_t KEY_FRAMES = 4;

// Eight sequences of six keys; parts 0 (the drop point), 2 and 5 (the hand). The
// summoning sequence holds its rising keys long enough for the climb.
MddFileDesc body_set()
{
    MddFileDesc d;
    // Sixteen cells fill a row, so cell 16 starts the second one at x 0, y 340.
    for (int i = 0; i < 29; i++)
        d.cells.push_back({int16_t(40 * (i % 16)), int16_t(300 + 40 * (i / 16)), 40, 40, {}});
    for (int s = 0; s < 8; s++) {
        MddSequenceSpec seq{true, {}};
        // Every key has the same three parts at the same places, so what hangs from a part does
        // not depend on the key shown. Part 5 at x 80 is the figure the carrying test uses.
        for (int k = 0; k < 6; k++)
            seq.keys.push_back({uint8_t(s == 6 && k >= 3 ? 60 : KEY_FRAMES), 0,
                                {{0, 0, 70, 90, 0}, {1, 2, 60, 60, 0}, {2, 5, 80, 100, 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

MddFileDesc wing_set()
{
    MddFileDesc d;
    d.cells.push_back({0, 400, 80, 40, {}});
    // The wing part shifts from x 50 to 52 between the two keys, which makes them differ.
    for (int s = 0; s < 4; s++)
        d.sequences.push_back({true, {{KEY_FRAMES, 0, {{0, 0, 50, 50, 0}}}, {KEY_FRAMES, 0, {{0, 0, 52, 50, 0}}}}});
    return d;
}

// The demon's own position and home lie 70 px right and down of this: 270, 220.
constexpr float PLACED_X = 200.0f, PLACED_Y = 150.0f;
constexpr int32_t LIFE = 8;

struct WingedDemonTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(DEMON_SET, body_set());
        bench.anim_set(DEMON_WING_SET, wing_set());
    }
    // p1 kind 2, p2 count 3, p3 life, p4 contact 4, p5 drop flag 9, p6 B, p7 block 5, p8 thrown 7.
    Task* make(int32_t level = 0, int32_t block_level = 0, std::vector<PlacementFlagOp> actions = {})
    {
        // The falling and the thrown damage differ, 5 and 7, so a box's value tells which of the
        // two a block posted.
        return bench.place({.type = 64,
                            .params = {level, 2, 3, LIFE, 4, 9, block_level, 5, 7},
                            .actions = actions,
                            .x = PLACED_X,
                            .y = PLACED_Y});
    }
    // The proxy is the separate task that owns the demon's vulnerable body box and collects its
    // damage; the demon owns the contact and guard boxes.
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[DEMON_PTR_PROXY]); }
    // The demon hovering at home with its timer at 0.
    Task* hovering(int32_t level = 0)
    {
        Task* t = make(level);
        EXPECT_NE(t, nullptr);
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns a task.
        EXPECT_GT(until_state(t, DEMON_HOVERING, 400), 0);
        return t;
    }
    // One frame with the rng arranged so that its first draw below n gives value.
    void step_drawing(int n, int value)
    {
        // The value is certain only for the first draw of the frame; later draws follow from the
        // seed and are not controlled.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(n, value)));
        bench.step();
    }
    // The living blocks by their slot.
    static std::vector<Task*> blocks()
    {
        std::vector<Task*> found = ObjectBench::made_by(pazuzu_block_create);
        // Sorting by slot makes blocks()[0] the block of slot DEMON_PTR_BLOCK0, whatever order the
        // task lists give.
        std::sort(found.begin(), found.end(), [](const Task* a, const Task* b) { return a->ints[0] < b->ints[0]; });
        return found;
    }
    // Five blocks summoned from a hovering demon.
    Task* with_blocks()
    {
        Task* t = hovering();
        // A timer of 300 is past the 240 that a demon without blocks needs, so the very next
        // update draws.
        t->work[DEMON_WORK_TIMER] = 300;
        // A draw of 6 out of 10 is a win for the summons.
        step_drawing(10, 6);
        EXPECT_EQ(t->state, DEMON_RISING);
        EXPECT_GT(until_state(t, DEMON_ROARING, 200), 0);
        return t;
    }
};

// Follows the demon from its creation to its first homing, with the boxes and handlers that must
// stay absent until then.
TEST_F(WingedDemonTest, ItMaterialisesInItsPuffCloudUntouchableThenHeadsHome)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, PLACED_X + 70.0f);
    EXPECT_EQ(t->floats[DEMON_FLOAT_HOME_Y], PLACED_Y + 70.0f);
    const std::vector<Task*> puffs = ObjectBench::made_by(pazuzu_puff_create);
    ASSERT_EQ(puffs.size(), 24u);
    EXPECT_EQ(puffs[0]->x, PLACED_X + 64.0f);
    EXPECT_EQ(puffs[0]->y, PLACED_Y + 130.0f);
    EXPECT_EQ(puffs[0]->ints[0], 0);
    EXPECT_EQ(puffs[9]->x, PLACED_X + 94.0f);
    EXPECT_EQ(puffs[9]->ints[0], 9);
    EXPECT_EQ(puffs[23]->ints[0], 8);
    // It starts white and fully transparent.
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(colour(t)[3], 0);

    bench.step();
    EXPECT_EQ(sound_count(149), 1);
    EXPECT_EQ(sound_count(61), 1);
    // Starts at 1 for the step just made. At 5 a frame, 255 takes 51 updates.
    int materialised = 1;
    for (; colour(t)[3] != 255 && materialised < 100; materialised++) {
        // Boxes are posted afresh in each frame of the fade, so one that appeared early would be
        // caught.
        post(t);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK] + hitbox_counts[HITBOX_CREATURE_BODY], 0);
        EXPECT_EQ(t->after_hit_fn, nullptr);
        bench.step();
    }
    EXPECT_EQ(materialised, 51) << "white to black, transparent to opaque, 5 a frame";
    EXPECT_EQ(colour(t)[0], 0);
    const int waited = until_state(t, DEMON_HOMING, 400);
    EXPECT_GE(waited, 61);
    EXPECT_LT(t->floats[DEMON_FLOAT_PHASE_Y], 10.0f);
    // The hit and box handlers are in place once homing begins, which ends the untouchable time.
    EXPECT_EQ(t->after_hit_fn, pazuzu_hit);
    EXPECT_EQ(t->post_update_fn, pazuzu_post_update);
    // At level 0 the speed limit is 1.56; the next test uses twice that for level 1.
    EXPECT_NEAR(t->floats[DEMON_FLOAT_SPEED], 1.56f, 1e-5f);
    // The puffs rise 11 frames, fade 17 and end.
    EXPECT_EQ(count(pazuzu_puff_create), 0u);
}

TEST_F(WingedDemonTest, HomingAcceleratesBrakesWithinFiveVAndArrivesUnderTwoV)
{
    Task* t = hovering(1);
    const float v = 2.0f * 1.56f;
    // Placed 100 px left of home at the same height, facing it and at rest, so the distance is a
    // plain difference in x.
    t->x = t->floats[DEMON_FLOAT_HOME_X] - 100.0f;
    t->y = t->floats[DEMON_FLOAT_HOME_Y];
    t->floats[DEMON_FLOAT_HEADING] = 0.0f;
    t->floats[DEMON_FLOAT_SPEED] = 0.0f;
    t->state = DEMON_HOMING;
    bench.step();
    // The first update adds the whole acceleration, 0.37.
    EXPECT_NEAR(t->floats[DEMON_FLOAT_SPEED], 0.37f, 1e-5f);
    // 21 updates of 0.37 would reach 7.77, far over the limit of 3.12, and the demon is still
    // outside the braking distance of 15.6.
    for (int n = 0; n < 20; n++)
        bench.step();
    EXPECT_LE(t->floats[DEMON_FLOAT_SPEED], v);
    float last = t->floats[DEMON_FLOAT_SPEED];
    int frames = 0;
    while (t->state == DEMON_HOMING && frames++ < 200) {
        // Measured before the step, since the update decides on braking from where the demon
        // stands before it moves.
        const float d = t->floats[DEMON_FLOAT_HOME_X] - t->x;
        bench.step();
        // The state is tested again because the frame of arrival ends the homing and need not
        // brake.
        if (t->state == DEMON_HOMING && d <= 5.0f * v) {
            EXPECT_NEAR(t->floats[DEMON_FLOAT_SPEED], last - 0.12f, 1e-4f);
        }
        last = t->floats[DEMON_FLOAT_SPEED];
    }
    EXPECT_EQ(t->state, DEMON_HOVERING);
    // Each arrival restarts the hover timer, which the cadence below counts from.
    EXPECT_EQ(t->work[DEMON_WORK_TIMER], 0);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
}

// The draw needs a timer above 240 without blocks and above 120 with them. At 2 a frame, 240 is
// reached in frame 120 and passed in frame 121. A lost draw takes off 30 or 60, so the next comes
// 15 or 30 frames later.
TEST_F(WingedDemonTest, TheHoverTimerGainsTwoAFrameSoTheDrawsComeAtTheirCadence)
{
    const struct {
        const char* name;
        bool blocks;
        int first_draw;  // the frame of the first draw
        int32_t timer_after_loss;
        int32_t state_after_win;
    } cases[] = {
        {"no blocks: the summons", false, 121, 242 - 30, DEMON_RISING},
        {"blocks: the grab", true, 61, 122 - 60, DEMON_SWOOPING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool win : {false, true}) {
            Task* t = hovering();
            if (c.blocks) {
                // One standing block in every slot, far below the hover.
                for (int i = DEMON_PTR_BLOCK0; i < DEMON_PTR_BLOCK0 + DEMON_BLOCKS; i++) {
                    // Built by hand rather than summoned, so the link has to be made complete: the
                    // back pointer here, then the pointer and the serial in the demon's slot.
                    Task* b = bench.spawn(t->list, pazuzu_block_create,
                                          {.ints = {i, 0, 5, 7}, .ptrs = {t}, .x = 100.0f * float(i), .y = 400.0f});
                    t->ptrs[i] = b;
                    t->work[i] = int32_t(b->serial);
                    b->state = DEMON_BLOCK_STANDING;
                }
                // The count is kept apart from the slots and decides whether the demon draws for a
                // summons or for a grab.
                t->work[DEMON_WORK_BLOCKS] = DEMON_BLOCKS;
            }
            for (int n = 1; n < c.first_draw; n++)
                bench.step();
            EXPECT_EQ(t->state, DEMON_HOVERING);
            // 8 wins both draws and 0 loses both.
            step_drawing(10, win ? 8 : 0);
            if (win) {
                EXPECT_EQ(t->state, c.state_after_win);
            } else {
                EXPECT_EQ(t->work[DEMON_WORK_TIMER], c.timer_after_loss);
            }
            task_kill(t);
            for (Task* b : blocks())
                task_kill(b);
            // A frame passes so the killed tasks are gone before the next round builds its own.
            bench.step();
        }
    }
}

TEST_F(WingedDemonTest, ItRisesSummonsFiveBlocksWithAShakeRoarsAndGoesHome)
{
    Task* t = hovering();
    t->work[DEMON_WORK_TIMER] = 300;
    step_drawing(10, 9);
    ASSERT_EQ(t->state, DEMON_RISING);
    // Close to 3/2 pi, about 4.712, which points up where y grows downward.
    EXPECT_FLOAT_EQ(t->floats[DEMON_FLOAT_HEADING], 4.76474857f);
    ASSERT_GT(until_state(t, DEMON_ROARING, 300), 0);
    EXPECT_EQ(sound_count(17), 1);
    // The rise stops exactly at this height, which allows an exact comparison.
    EXPECT_EQ(t->y, 90.0f) << "screen y 90 at scroll 0";
    const std::vector<Task*> made = blocks();
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(t->work[DEMON_WORK_BLOCKS], 5);
    for (int j = 0; j < 5; j++) {
        SCOPED_TRACE(j);
        const Task* b = made[size_t(j)];
        EXPECT_EQ(t->ptrs[DEMON_PTR_BLOCK0 + j], b);
        EXPECT_EQ(t->work[DEMON_PTR_BLOCK0 + j], int32_t(b->serial));
        // The columns are 100 px apart and each block takes one of two places 40 px apart: 140 or
        // 180 for the first, 540 or 580 for the last.
        EXPECT_TRUE(b->x == 140.0f + 100.0f * float(j) || b->x == 180.0f + 100.0f * float(j)) << b->x;
        EXPECT_EQ(b->ints[0], DEMON_PTR_BLOCK0 + j);
        // Each slot has its own layer, its number plus 10; a chosen block leaves it for layer 101.
        EXPECT_EQ(b->layer, DEMON_PTR_BLOCK0 + j + 10);
    }
    EXPECT_EQ(until_state(t, DEMON_HOMING, 200), 81);
}

// One block is followed through falling, standing, solid and falling again to its end, with its
// entry in the demon's slots checked last.
TEST_F(WingedDemonTest, BlocksFallLandFromTheirEleventhFrameAndTurnSolidOnceThePlayerIsClear)
{
    Task* t = with_blocks();
    Task* b = blocks()[0];
    post(b);
    const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, b);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->value, 5);
    // The player stands where the block lands.
    const float landed_y = FLOOR_Y - 40.0f;
    // The rectangle is x, y, width and height. It lies inside the 40 px block, from 5 to 24 px
    // across.
    player_state.body_rect[0] = b->x + 5.0f;
    player_state.body_rect[1] = landed_y;
    player_state.body_rect[2] = 19.0f;
    player_state.body_rect[3] = 36.0f;
    // Sound 17 was already played by the summons, so only a rise in the count shows a landing.
    // Other blocks may land too, hence no exact number.
    const int landings = sound_count(17);
    const int fell = until_state(b, DEMON_BLOCK_STANDING, 200);
    EXPECT_GT(fell, 10);
    EXPECT_EQ(b->y, landed_y);
    EXPECT_GT(sound_count(17), landings);
    EXPECT_EQ(b->depth, TEST_FRONT_DEPTH);
    bench.step();
    EXPECT_EQ(b->work[DEMON_BLOCK_WORK_SOLID], 0) << "not solid while the player is inside";
    // 100 px to the side is clear of the 40 px block, so the next update may make it solid.
    player_state.body_rect[0] = b->x + 100.0f;
    bench.step();
    EXPECT_EQ(b->work[DEMON_BLOCK_WORK_SOLID], 1);
    // Once it stands it no longer hurts by contact.
    post(b);
    EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, b), nullptr);
    // Without its floor it falls again.
    const int column = int(b->x) / 10;
    // The block's x is a multiple of 10, so four columns are exactly the floor under its 40 px.
    fill(column, 44, column + 4, 48, 0);
    bench.step();
    EXPECT_EQ(b->state, DEMON_BLOCK_FALLING);
    // Taken before the end, because the block's removal lowers the demon's count.
    const int32_t before = t->work[DEMON_WORK_BLOCKS];
    EXPECT_GT(frames_until_end(b, 200), 0) << "below the screen";
    EXPECT_EQ(t->work[DEMON_WORK_BLOCKS], before - 1);
    // The end clears both halves of the slot: the pointer to null and the serial to -1.
    EXPECT_EQ(t->ptrs[DEMON_PTR_BLOCK0], nullptr);
    EXPECT_EQ(t->work[DEMON_PTR_BLOCK0], -1);
}

// The demon's contact box and a thrown block's carry attribute 2 (the player's
// hit_kind when they strike), a falling block's none; the direction byte, which
// only damage zones use, stays 0.
TEST_F(WingedDemonTest, ItsContactBoxAndAThrownBlockCarryAttributeTwo)
{
    Task* t = with_blocks();
    Task* b = blocks()[0];
    ASSERT_EQ(b->state, DEMON_BLOCK_FALLING);
    const struct {
        Task* owner;
        int32_t state;
        int32_t attribute;
    } cases[] = {
        {t, DEMON_HOVERING, 2},
        {b, DEMON_BLOCK_FALLING, 0},
        {b, DEMON_BLOCK_FLYING, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The state is written and the boxes posted without a step between, so the box depends on
        // the state alone.
        c.owner->state = c.state;
        post(c.owner);
        const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, c.owner);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->attribute, c.attribute);
        EXPECT_EQ(contact->direction, 0);
    }
}

// The longest chain: the demon's state sets the block's state at each stage, from standing through
// held, charging and released to flying.
TEST_F(WingedDemonTest, ItGrabsABlockCarriesItHomeChargesItAndThrowsItAtThePlayer)
{
    Task* t = with_blocks();
    ASSERT_GT(until_state(t, DEMON_HOVERING, 400), 0);
    // The added 1 lets through a block that already stands and so needs no frames to get there.
    for (Task* b : blocks())
        ASSERT_GT(until_state(b, DEMON_BLOCK_STANDING, 200) + int(b->state == DEMON_BLOCK_STANDING), 0);
    // The chosen block: slot 2 + 3.
    t->work[DEMON_WORK_TIMER] = 200;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 6)));
    Task* b = static_cast<Task*>(t->ptrs[DEMON_PTR_BLOCK0 + 3]);
    // The draw of the block follows the draw of the grab: force the slot directly.
    while (t->state == DEMON_HOVERING) {
        // Put back above 120 before each step, so the demon draws every frame until a grab is won,
        // whatever the seed gives.
        t->work[DEMON_WORK_TIMER] = 200;
        bench.step();
    }
    ASSERT_EQ(t->state, DEMON_SWOOPING);
    // The slot is read back from the demon, so the test follows whichever block was drawn.
    b = static_cast<Task*>(t->ptrs[t->work[DEMON_WORK_CHOSEN]]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->layer, 101);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_GT(until_state(t, DEMON_GRABBING, 200), 0);
    // The demon stops 5 px right of the block's x before it takes it.
    EXPECT_EQ(t->x, b->x + 5.0f);
    EXPECT_GT(until_state(t, DEMON_CARRYING, 200), 0);
    EXPECT_EQ(b->state, DEMON_BLOCK_HELD);
    // A held block posts no attack box.
    post(b);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, b), 0);
    bench.step();
    // The hand is at 80 in the made-up set and 90 is taken off, so the block sits 10 px left of
    // the demon's x.
    EXPECT_EQ(b->x, t->x + 80.0f - 90.0f) << "it hangs from the hand, part 5";
    EXPECT_GT(until_state(t, DEMON_CHARGING, 400), 0);
    EXPECT_EQ(t->x, t->floats[DEMON_FLOAT_HOME_X]);
    bench.step();
    EXPECT_EQ(b->state, DEMON_BLOCK_CHARGING);
    // Starts at 1 because one charging update has already run.
    int charged = 1;
    while (b->work[DEMON_BLOCK_WORK_CHARGE] < 255 && charged < 100) {
        bench.step();
        charged++;
    }
    EXPECT_EQ(b->work[DEMON_BLOCK_WORK_CHARGE], 255);
    EXPECT_GE(charged, 50) << "5 a frame from 0";
    // The player is moved to the left before the throw is aimed, which fixes the direction checked
    // below.
    bench.player_move(t->x - 200.0f, t->y - 11.0f);
    EXPECT_GT(until_state(t, DEMON_THROWING, 10), 0);
    // Kept now, because the slot must be checked after the release has emptied it.
    const int chosen = t->work[DEMON_WORK_CHOSEN];
    EXPECT_GT(until_state(b, DEMON_BLOCK_FLYING, 200), 0);
    EXPECT_EQ(sound_count(148), 1);
    EXPECT_EQ(t->ptrs[chosen], nullptr);
    const float x0 = b->x, y0 = b->y;
    bench.step();
    // The length of the step is the speed, whatever the angle.
    EXPECT_NEAR(std::hypot(b->x - x0, b->y - y0), 2.87f, 1e-3f);
    EXPECT_LT(b->x, x0) << "toward the player";
    post(b);
    const HitBox* thrown = box_of(HITBOX_CREATURE_ATTACK, b);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->value, 7);
    // The slot was emptied at the release, yet the count still falls by one when the thrown block
    // ends.
    const int32_t before = t->work[DEMON_WORK_BLOCKS];
    const int lived = frames_until_end(b, 400);
    EXPECT_GT(lived, 0);
    EXPECT_EQ(t->work[DEMON_WORK_BLOCKS], before - 1);
    EXPECT_GT(until_state(t, DEMON_HOVERING, 400), 0);
}

// Each of the four states that rely on a block in hand must notice its loss within one frame.
TEST_F(WingedDemonTest, ABlockGoneFromItsHandsSendsItHome)
{
    for (int32_t state : {DEMON_GRABBING, DEMON_CARRYING, DEMON_CHARGING, DEMON_THROWING}) {
        SCOPED_TRACE(state);
        Task* t = with_blocks();
        Task* b = static_cast<Task*>(t->ptrs[DEMON_PTR_BLOCK0]);
        // The choice and the state are set by hand, so each state is reached without playing the
        // chain up to it.
        t->work[DEMON_WORK_CHOSEN] = DEMON_PTR_BLOCK0;
        t->state = state;
        task_kill(b);
        bench.step();
        EXPECT_EQ(t->state, DEMON_HOMING);
        // 0 stands for no choice; block slots start above it.
        EXPECT_EQ(t->work[DEMON_WORK_CHOSEN], 0);
        task_kill(t);
        for (Task* o : blocks())
            task_kill(o);
        bench.step();
    }
}

TEST_F(WingedDemonTest, ABlockHeldChargedOrReleasedFallsWhenItsDemonIsGone)
{
    for (int32_t state : {DEMON_BLOCK_HELD, DEMON_BLOCK_CHARGING, DEMON_BLOCK_RELEASED}) {
        SCOPED_TRACE(state);
        Task* t = with_blocks();
        Task* b = blocks()[2];
        b->state = state;
        // Raised as a chosen block's layer would be, so its return to 14 (slot 4 plus 10) shows.
        b->layer = 101;
        t->life = 0;  // a demon below 1 life is forgotten as if gone
        bench.step();
        EXPECT_EQ(b->state, DEMON_BLOCK_FALLING);
        EXPECT_EQ(b->layer, DEMON_PTR_BLOCK0 + 2 + 10);
        // The link is dropped as well, so the falling block no longer follows the demon.
        EXPECT_EQ(b->ptrs[DEMON_BLOCK_PTR_DEMON], nullptr);
        task_kill(t);
        for (Task* o : blocks())
            task_kill(o);
        bench.step();
    }
}

TEST_F(WingedDemonTest, AnEmptyChosenSlotIsDrawnAgainNextFrame)
{
    Task* t = hovering();
    // The count says there is a block while every slot is empty, so a won grab finds nothing to
    // take.
    t->work[DEMON_WORK_BLOCKS] = 1;
    t->work[DEMON_WORK_TIMER] = 200;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 6)));
    bench.step();
    EXPECT_EQ(t->state, DEMON_HOVERING);
    // 200, plus 2 for the frame, plus 300. That is far above 120, so the next frame draws again.
    EXPECT_EQ(t->work[DEMON_WORK_TIMER], 502);
}

TEST_F(WingedDemonTest, AFullPoolGivesNoBlocksAndTheCountStaysWithThoseMade)
{
    Task* t = hovering();
    t->work[DEMON_WORK_TIMER] = 300;
    step_drawing(10, 6);
    ASSERT_EQ(t->state, DEMON_RISING);
    ASSERT_GT(until_state(t, DEMON_RISING, 1) + 1, -1);
    // Stops about 10 px before the height where the blocks are made, so the pool can be filled
    // just ahead of them.
    while (t->state == DEMON_RISING && t->y - t->draw_y > 100.0f)
        bench.step();
    // Two free slots cannot hold five blocks; the count must match those that were made.
    ObjectBench::fill_screen_slots(2);
    ASSERT_GT(until_state(t, DEMON_ROARING, 100), 0);
    EXPECT_EQ(t->work[DEMON_WORK_BLOCKS], int32_t(blocks().size()));
    EXPECT_LT(blocks().size(), 5u);
}

TEST_F(WingedDemonTest, AWeaponTurnedAwayByTheLowerBodyCancelsTheFramesDamage)
{
    Task* t = hovering();
    t->state = DEMON_ROARING;
    t->work[DEMON_WORK_TIMER] = -1000;
    post(t);
    // The guard belongs to the demon and the vulnerable box to its proxy, so one swing can strike
    // both in the same frame.
    const HitBox* guard = box_of(HITBOX_WEAPON_TARGET, t);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->value, 1);
    EXPECT_EQ(guard->height, 50.0f);
    ASSERT_NE(box_of(HITBOX_CREATURE_BODY, proxy(t)), nullptr);
    // One swing over both boxes: deflected, no damage.
    weapon(t->x - 24.0f, t->y - 40.0f, 50.0f, 90.0f, 3);
    // The swing covers y - 40 to y + 50 and so meets both boxes; the guard's deflection wins over
    // the body's damage.
    bench.step();
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(t->life, LIFE);
    weapons_away();
    for (int n = 0; n < 20; n++)
        bench.step();
    // The upper body alone is hurt.
    weapon(t->x - 24.0f, t->y - 40.0f, 50.0f, 30.0f, 3);
    // This swing ends at y - 10, above the guard, so its 3 damage counts: 8 - 3 = 5.
    bench.step();
    EXPECT_EQ(t->life, LIFE - 3);
    EXPECT_EQ(colour(t)[2], 255) << "the blue flash";
    EXPECT_EQ(sound_count(21), 1);
}

TEST_F(WingedDemonTest, DefeatTweensThenRedAndGreenRiseToThePayoutAndBlueEndsIt)
{
    Task* t = make(0, 0, {{2520, FLAG_OP_SET, 1}});
    ASSERT_GT(until_state(t, DEMON_HOVERING, 400), 0);
    // The damage goes on the proxy, where the demon's hit handler reads it, and is taken off again
    // so that no later frame counts it twice.
    proxy(t)->damage = LIFE;
    t->after_hit_fn(t);
    proxy(t)->damage = 0;
    EXPECT_EQ(t->state, DEMON_DYING);
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    // The update above did two of the tween's steps, so 18 more make 20.
    EXPECT_EQ(until_state(t, DEMON_DISSOLVING, 40), 18) << "the 20-frame tween, begun and stepped in the first";
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(sound_count(138), 1);
    EXPECT_EQ(sound_count(149), 2) << "at its creation and now";
    int payout = -1;
    // The callback runs after each frame and keeps the first one in which the flag is set, when
    // green must be full and a second cloud of puffs out.
    const int lived = bench.frames_until_end(t, 300, [&](int n) {
        if (payout < 0 && flag(2520) == 1) {
            payout = n;
            EXPECT_EQ(count(pazuzu_puff_create), 24u);
            EXPECT_EQ(colour(t)[1], 255);
        }
    });
    // 255 at 5 a frame.
    EXPECT_EQ(payout, 51);
    // Blue takes another 51 frames, and one more update sees it full.
    EXPECT_EQ(lived, 51 + 52) << "the update that finds blue at 255 ends it";
    flag_op(0, FLAG_OP_ZERO, 2520);
}

struct WingedDemonDrawTest : WingedDemonTest {
    // Set in the constructor because gtest runs it before SetUp, which needs the choice.
    WingedDemonDrawTest() { with_device = true; }
};

TEST_F(WingedDemonDrawTest, ABlockCrossFadesWhileChargedAndFliesWithAThreeImageTrail)
{
    // The block has no demon, which its drawing does not need.
    Task* b = bench.spawn(2, pazuzu_block_create, {.ints = {2, 0, 5, 7}, .ptrs = {nullptr}, .x = 300, .y = 200});
    ASSERT_NE(b, nullptr);
    b->update_fn = nullptr;  // held still: only the draw is looked at
    b->work[DEMON_BLOCK_WORK_CHARGE] = 100;
    b->work[DEMON_BLOCK_WORK_GLOW] = 0;
    bench.step();
    std::vector<const GpuVertex*> quads;
    for (const BenchDraw& d : bench.draws())
        for (size_t i = 0; i < d.quad_count(); i++)
            quads.push_back(d.quad(i));
    ASSERT_EQ(quads.size(), 2u) << "the plain stone, then the charged one over it";
    EXPECT_NEAR(quads[0][0].x, 299.0f, 0.01f);
    EXPECT_NEAR(quads[0][1].x - quads[0][0].x, 41.6f, 0.01f);
    EXPECT_EQ(quads[0][0].colour >> 24, 255u);
    // The charge is used directly as the upper image's alpha, while the stone beneath stays
    // opaque.
    EXPECT_EQ(quads[1][0].colour >> 24, 100u);

    b->state = DEMON_BLOCK_FLYING;
    b->work[DEMON_BLOCK_WORK_CHARGE] = 0;
    b->work[DEMON_BLOCK_WORK_GLOW] = 255;
    // The two earlier positions lie to the right, as for a block flying left in steps of 20 px.
    b->floats[DEMON_BLOCK_FLOAT_OLDER] = 340;
    b->floats[DEMON_BLOCK_FLOAT_OLDER + 1] = 200;
    b->floats[DEMON_BLOCK_FLOAT_PREV] = 320;
    b->floats[DEMON_BLOCK_FLOAT_PREV + 1] = 200;
    bench.step();
    std::vector<const GpuVertex*> trail;
    // Only the additive draws belong to the trail.
    for (const BenchDraw& d : bench.draws())
        if (d.blend == 4)
            for (size_t i = 0; i < d.quad_count(); i++)
                trail.push_back(d.quad(i));
    ASSERT_EQ(trail.size(), 3u);
    // Oldest first: images grow and brighten toward the block. Their centres are 350, 335 and 320,
    // for example 337.5 + 12.5 = 350.
    const struct {
        float x, width;
        uint32_t alpha;
    } images[] = {{337.5f, 25.0f, 128}, {316.5f, 37.0f, 187}, {295.0f, 50.0f, 255}};
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(trail[i][0].x, images[i].x, 0.01f);
        EXPECT_NEAR(trail[i][1].x - trail[i][0].x, images[i].width, 0.01f);
        EXPECT_EQ(trail[i][0].colour >> 24, images[i].alpha);
    }
}

}  // namespace
