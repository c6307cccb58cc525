// Hanuman: walking pace and the throw's timing by strength, the turn with its
// two cells, the throw check's odds and retry, the throw (burst, chain, sound)
// and its aim, a hand off the screen and no player, the chain's links, limits,
// terrain stop and strike on the player, the burst's short-lived box and fade,
// the second look handed to the children, and the draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/hanuman.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/sparks.h"
#include "render/anim_file.h"
#include "world/hitbox.h"

namespace {

constexpr float HANUMAN_Y = 400.0f;  // standing on the floor at 440

// The throw tests follow one path: force the draw, run the wind-up to its end, then read the burst
// and the chain that the body has made.
struct HanumanTest : CreatureTest {
    size_t made = 0;

    // The base setup must come first, as the bench is filled here. The two grids give the look
    // sets known offsets, and the player waits far to the left until a test moves it.
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(HANUMAN_SET, 24, 40, 40, 6, 0, 100);
        bench.anim_grid(CREATURE_SECOND_LOOK_SET, 27, 20, 20, 9, 0, 300);
        bench.player_move(40, 392);
    }
    // p1 drop kind 3, p3 life 3, p4 contact 4, p5 flag 9, p6 thrown damage 6.
    Task* make(float x, int32_t right, int32_t level = 0, float y = HANUMAN_Y)
    {
        made++;
        return bench.place({.type = 81, .params = {right, 3, level, 3, 4, 9, 6}, .x = x, .y = y});
    }
    // The next update's throw check draws `r`.
    void next_check_draws(Task* t, int r)
    {
        t->work[HANUMAN_WORK_WALKED] = 120;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
    }
    // Into the wind-up in the next update.
    void start_throw(Task* t)
    {
        next_check_draws(t, 0);
        bench.step();
        ASSERT_EQ(t->state, HANUMAN_THROWING);
    }
    // The player's centre at the screen point.
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 23.0f); }
    // A chain segment made as a thrower makes one.
    Task* segment(float x, float y, int32_t direction, int32_t generations, float u = 0, float v = 0)
    {
        return bench.spawn(16, hanuman_chain_create,
                           {.ints = {direction, 6, generations}, .floats = {0, 0, u, v}, .x = x, .y = y});
    }
    // The segments alive, the first made first.
    static std::vector<Task*> chain()
    {
        std::vector<Task*> links = ObjectBench::made_by(hanuman_chain_create);
        // Each link has one generation fewer than the link before it, so sorting by that number
        // downwards gives the order of making, whatever order the bench lists them in.
        std::sort(links.begin(), links.end(), [](const Task* a, const Task* b) {
            return a->ints[HANUMAN_CHAIN_INT_GENERATIONS] > b->ints[HANUMAN_CHAIN_INT_GENERATIONS];
        });
        return links;
    }
    static std::vector<Task*> bursts() { return ObjectBench::made_by(hanuman_burst_create); }
    // Run after each case, since links and bursts outlive the throw and would be counted in the
    // next one.
    static void clear_children()
    {
        for (TaskFn fn : {hanuman_chain_create, hanuman_burst_create})
            for (Task* c : ObjectBench::made_by(fn))
                task_kill(c);
    }
};

// Measures one walk and one whole throw at each strength. Level L walks at 0.35 (L + 1) and has a
// delay D of 8 - L; the durations below all follow from D.
TEST_F(HanumanTest, StrengthSetsTheWalkAndTheCellPaceAndHowLongTheThrowIsHeld)
{
    const struct {
        int32_t level, facing;
        float speed;
        int delay;
    } cases[] = {{0, 0, 0.35f, 8}, {0, 1, 0.35f, 8}, {3, 1, 4 * 0.35f, 5}, {7, 0, 8 * 0.35f, 1},
                 {-2, 1, 0.35f, 8}};  // below 0: as 0, still walking forward
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", facing " << c.facing);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        // Each direction has its own walking cells, starting at 0 to the left and at 6 to the
        // right, so no mirroring is needed.
        const uint16_t first = c.facing ? 6 : 0;
        EXPECT_EQ(t->anim_seq, first);
        EXPECT_EQ(t->floats[HANUMAN_FLOAT_DRAW_Y], -4.0f);
        float x = t->x;
        // Two cell lengths are enough to see two changes. At level 0, D is 8 and the cell changes
        // on updates 9 and 18.
        for (int n = 1; n <= 2 * (c.delay + 1); n++) {
            bench.step();
            EXPECT_NEAR(t->x - x, c.facing ? c.speed : -c.speed, 1e-4) << "update " << n;
            x = t->x;
            EXPECT_EQ(t->anim_seq, first + n / (c.delay + 1)) << "a cell lasts D + 1 updates; update " << n;
        }
        start_throw(t);
        EXPECT_EQ(t->anim_seq, c.facing ? 18 : 16);
        EXPECT_EQ(t->floats[HANUMAN_FLOAT_DRAW_Y], -20.0f);
        // Read after the step that began the throw, so the comparison at the end covers the
        // wind-up and the release.
        const float held_x = t->x;
        // At D = 8 the wind-up lasts 41 updates and the release 81; at D = 1 they last 6 and 11.
        EXPECT_EQ(frames_in_cell(t), 5 * c.delay + 1) << "wind-up";
        EXPECT_EQ(t->anim_seq, c.facing ? 19 : 17);
        EXPECT_EQ(frames_in_cell(t), 10 * c.delay + 1) << "release";
        EXPECT_EQ(t->state, HANUMAN_WALKING);
        EXPECT_EQ(t->anim_seq, first);
        // The drawing offset returns from -20 to -4 with the walk, otherwise the walking cells
        // would appear 16 pixels too high.
        EXPECT_EQ(t->floats[HANUMAN_FLOAT_DRAW_Y], -4.0f);
        EXPECT_EQ(t->x, held_x) << "it stands while it throws";
        clear_children();
        task_kill(t);
    }
}

// Goes through all ten values of the draw on fresh bodies, and for a miss watches the random state
// to find when the next check comes.
TEST_F(HanumanTest, ThreeDrawsInTenThrowAndAMissedCheckComesAgainTwentyFramesLater)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(300, 0);
        ASSERT_NE(t, nullptr);
        next_check_draws(t, r);
        bench.step();
        const bool throws = r == 0 || r == 3 || r == 5;
        EXPECT_EQ(t->state, throws ? HANUMAN_THROWING : HANUMAN_WALKING);
        if (!throws) {
            // The step raises the count to 121 and a miss takes 20 off, leaving 101.
            EXPECT_EQ(t->work[HANUMAN_WORK_WALKED], 101);
            const uint32_t before = rng_state;
            bench.step(19);
            // Nineteen updates bring the count to 120, which is not yet past the limit, so the
            // random state must be unchanged. The twentieth makes it 121 and draws once.
            EXPECT_EQ(rng_state, before);
            bench.step();
            EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1);
        }
        clear_children();
        task_kill(t);
    }
}

// Lets the body walk into each wall at its fastest level, then times both turning cells and checks
// the new direction.
TEST_F(HanumanTest, AtAWallItTurnsThroughItsTwoTurningCells)
{
    fill(10, 30, 12, 44);  // a wall at x 100..120
    fill(40, 30, 42, 44);  // and one at x 400..420
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(facing ? "facing right" : "facing left");
        Task* t = make(facing ? 350.0f : 130.0f, facing, 7);
        ASSERT_NE(t, nullptr);
        int n = 0;
        // The bound ends the loop if the wall is not noticed; the state check after it then fails
        // instead of the test hanging.
        while (t->state == HANUMAN_WALKING && n++ < 100)
            bench.step();
        ASSERT_EQ(t->state, HANUMAN_TURNING);
        const uint16_t turn = facing ? 14 : 12;
        EXPECT_EQ(t->anim_seq, turn);
        // Level 7 has a delay of 1, so each turning cell lasts 1 + 1 = 2 updates.
        EXPECT_EQ(frames_in_cell(t), 2);
        EXPECT_EQ(t->anim_seq, turn + 1);
        EXPECT_EQ(frames_in_cell(t), 2);
        EXPECT_EQ(t->state, HANUMAN_WALKING);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], facing ? 0 : 1);
        EXPECT_EQ(t->anim_seq, facing ? 0 : 6);
        EXPECT_EQ(t->orient, 0) << "its cells hold both directions";
        task_kill(t);
    }
}

// Moves the player around the hand and reads the first link's direction. Angles grow clockwise on
// the screen, since y points down: 0 is right, 90 down and 180 left.
TEST_F(HanumanTest, TheThrowLeavesABurstAtTheHandAndAChainAimedAtThePlayerWithinThirtyDegrees)
{
    // The limit is 30 degrees from level on the player's side, whichever way the body faces. At
    // (100, -100) the true angle of 315 becomes 330, at (-100, 100) 135 becomes 150, and at (200,
    // 20) 5.7 is cut to 5.
    const struct {
        const char* name;
        int32_t facing;
        float dx, dy;  // the player's centre from the hand
        int32_t angle;
    } cases[] = {
        {"ahead, level", 1, 200, 0, 0},
        {"ahead, though it faces away", 0, 200, 0, 0},
        {"ahead and high: limited", 1, 100, -100, 330},
        {"ahead and a little low", 1, 200, 20, 5},
        {"behind", 1, -200, 0, 180},
        {"behind and low: limited", 0, -100, 100, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(300, c.facing, 7);
        ASSERT_NE(t, nullptr);
        start_throw(t);
        const float hx = t->x + 20.0f, hy = t->y - 16.0f;
        // The player is moved after the wind-up has begun, so the angle found below must come from
        // the moment of release.
        player_centre_at(hx + c.dx, hy + c.dy);
        bench.sounds.clear();
        // Runs the wind-up out; the update that changes the cell also makes the burst and the
        // chain.
        frames_in_cell(t);
        ASSERT_EQ(bursts().size(), 1u);
        const Task* b = bursts()[0];
        EXPECT_EQ(b->x, hx);
        EXPECT_EQ(b->y, hy);
        EXPECT_EQ(b->ints[0], 6);
        ASSERT_EQ(chain().size(), 1u);
        const Task* s = chain()[0];
        EXPECT_EQ(s->ints[HANUMAN_CHAIN_INT_DIRECTION], c.angle);
        EXPECT_EQ(s->ints[HANUMAN_CHAIN_INT_DAMAGE], 6);
        // Fifteen generations allow up to fifteen more links after this one, unless something
        // stops the chain earlier.
        EXPECT_EQ(s->ints[HANUMAN_CHAIN_INT_GENERATIONS], 15);
        const float a = float(c.angle) * 3.14159265f / 180.0f;
        // The first link's centre lies 40 from the hand along the limited angle, not along the
        // true line to the player.
        EXPECT_NEAR(s->x, hx + 40.0f * std::cos(a), 1e-3);
        EXPECT_NEAR(s->y, hy + 40.0f * std::sin(a), 1e-3);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 49);
        EXPECT_EQ(bench.sounds[0].priority, 15);
        EXPECT_EQ(bench.sounds[0].volume, 118.0f / 127.0f);
        EXPECT_EQ(bench.sounds[0].pitch, 42.5f);
        EXPECT_EQ(bench.sounds[0].pan, 0.5f);
        clear_children();
        task_kill(t);
    }
}

// The burst needs neither a visible hand nor a player, while the chain and its sound need both.
// Each case takes one of the two away.
TEST_F(HanumanTest, AHandOffTheScreenOrNoPlayerThrowsOnlyTheBurstSilently)
{
    // Standing on this ledge the body is at y 10, which puts the hand 16 higher, at -6 and off the
    // screen.
    fill(0, 5, 64, 6);  // a high ledge at y 50
    const struct {
        const char* name;
        float y;
        bool player;
    } cases[] = {
        {"the hand above the screen", 10, true},
        {"no player", HANUMAN_Y, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This case stands last in the table because nothing in the loop brings the player back.
        if (!c.player)
            bench.player_forget();
        Task* t = make(300, 1, 7, c.y);
        ASSERT_NE(t, nullptr);
        start_throw(t);
        bench.sounds.clear();
        frames_in_cell(t);
        EXPECT_EQ(t->anim_seq, 19) << "on to the release cell";
        EXPECT_EQ(bursts().size(), 1u);
        EXPECT_TRUE(chain().empty());
        EXPECT_TRUE(bench.sounds.empty());
        clear_children();
        task_kill(t);
    }
}

// Lets a chain of four links curve towards a player it cannot face at once, then rebuilds each
// place from the link before it.
TEST_F(HanumanTest, EachLinkLooksAheadThirtyAndPlacesTheNextFortyFurtherTurningAtMostThirty)
{
    // The player straight below the start: each link turns 30 degrees more.
    player_centre_at(200, 400);
    Task* s = segment(200, 100, 0, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->layer, 3);
    EXPECT_EQ(s->orient, 0x2000) << "odd generations are mirrored";
    // The point ahead is ready as soon as the link is made: 30 along direction 0 from (200, 100).
    EXPECT_FLOAT_EQ(s->floats[HANUMAN_CHAIN_FLOAT_AHEAD], 230.0f);
    EXPECT_FLOAT_EQ(s->floats[HANUMAN_CHAIN_FLOAT_AHEAD + 1], 100.0f);
    // Each link makes the next on its own first update, so ten updates are more than the chain
    // needs, yet too few for the first link to have faded.
    bench.step(10);
    std::vector<Task*> links = chain();
    ASSERT_EQ(links.size(), 4u) << "three generations after the first";
    const int32_t directions[4] = {0, 30, 60, 90};
    for (size_t i = 0; i < links.size(); i++) {
        SCOPED_TRACE(testing::Message() << "link " << i);
        EXPECT_EQ(links[i]->ints[HANUMAN_CHAIN_INT_DIRECTION], directions[i]);
        EXPECT_EQ(links[i]->ints[HANUMAN_CHAIN_INT_GENERATIONS], 3 - int32_t(i));
        EXPECT_EQ(links[i]->layer, 3 - int32_t(i));
        EXPECT_EQ(links[i]->orient, (3 - i) % 2 ? 0x2000 : 0);
        if (i == 0)
            continue;
        const Task* p = links[i - 1];
        const float a = float(directions[i]) * 3.14159265f / 180.0f;
        // The 40 is measured from the previous link's point ahead, not from its centre: link 1
        // stands at 230 + 40 cos 30, about 264.6, and 100 + 40 sin 30 = 120.
        EXPECT_NEAR(links[i]->x, p->floats[HANUMAN_CHAIN_FLOAT_AHEAD] + 40.0f * std::cos(a), 1e-3);
        EXPECT_NEAR(links[i]->y, p->floats[HANUMAN_CHAIN_FLOAT_AHEAD + 1] + 40.0f * std::sin(a), 1e-3);
    }
    clear_children();
}

// Runs three chains that end for different reasons and counts the links and bursts left behind.
TEST_F(HanumanTest, TheChainStopsAtTheScreenEdgeAtTerrainAndAfterItsLastGeneration)
{
    fill(40, 10, 42, 20);  // terrain at x 400..420, y 100..200
    const struct {
        const char* name;
        float x, y;
        int32_t generations;
        size_t links;   // segments made in all
        size_t bursts;  // bursts made where terrain lay ahead
    } cases[] = {
        {"no generation left", 100, 300, 0, 1, 0},
        {"toward the screen edge", 500, 300, 15, 3, 0},
        {"into terrain", 300, 150, 15, 2, 1},
    };
    player_centre_at(1000, 300);  // far to the right, off the screen
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* s = segment(c.x, c.y, 0, c.generations);
        ASSERT_NE(s, nullptr);
        bench.step(10);
        EXPECT_EQ(chain().size(), c.links);
        EXPECT_EQ(bursts().size(), c.bursts);
        if (c.bursts) {
            // The last in the sorted list has the fewest generations left, so it is the link that
            // met the terrain.
            const Task* last = chain().back();
            EXPECT_EQ(last->post_update_fn, nullptr) << "it never registered its box";
            EXPECT_EQ(bursts()[0]->x, last->floats[HANUMAN_CHAIN_FLOAT_AHEAD]);
            EXPECT_EQ(bursts()[0]->y, last->floats[HANUMAN_CHAIN_FLOAT_AHEAD + 1]);
            EXPECT_EQ(bursts()[0]->ints[0], 6);
        }
        clear_children();
    }
}

// Uses a link with no successors for the free case, so that nothing else registers a box, and then
// one with five generations to show that a strike cancels them.
TEST_F(HanumanTest, ASegmentHurtsOnItsFirstUpdateAndEndsAtOnceSilentlyWhenItStrikesThePlayer)
{
    // Free: its box on its first update only, then 18 fading updates.
    player_centre_at(600, 50);
    Task* s = segment(200, 300, 0, 0);
    ASSERT_NE(s, nullptr);
    bench.step();
    EXPECT_NE(s->post_update_fn, nullptr);
    // Cleared so that the count after the direct call shows this one link's box and nothing the
    // step left there.
    hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    s->post_update_fn(s);
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
    const HitBox& h = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
    // The box is 60 square around the centre at (200, 300), so its corner is 30 less on both axes.
    EXPECT_EQ(h.x, 170.0f);
    EXPECT_EQ(h.y, 270.0f);
    EXPECT_EQ(h.width, 60.0f);
    EXPECT_EQ(h.height, 60.0f);
    EXPECT_EQ(h.value, 6);
    hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    bench.step();
    // The second update removes the callback: the link stays visible while it fades but no longer
    // hurts.
    EXPECT_EQ(s->post_update_fn, nullptr);
    EXPECT_EQ(frames_until_end(s), 18);

    // Over the player: struck on its first update, gone at once, no successor.
    player_centre_at(200, 300);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
    bench.sounds.clear();
    bench.strikes.clear();
    s = segment(200, 300, 0, 5);
    ASSERT_NE(s, nullptr);
    // The strike ends the link within its first update, so s must not be read after this.
    EXPECT_EQ(frames_until_end(s), 1);
    ASSERT_FALSE(bench.strikes.empty());
    EXPECT_EQ(bench.strikes[0].damage, 6);
    // A successor would appear in these updates; the chain staying empty shows that none was made,
    // although five generations were left.
    bench.step(3);
    EXPECT_TRUE(chain().empty());
    EXPECT_TRUE(bench.sound_ids().empty());
}

// Calls the burst's own callback after every update and counts the boxes it adds, which separates
// the time it hurts from the longer time it is seen.
TEST_F(HanumanTest, ABurstHurtsOnItsFirstThreeUpdatesAndFadesInEighteen)
{
    Task* b = bench.spawn(16, hanuman_burst_create, {.ints = {6}, .floats = {0, 0}, .x = 300, .y = 200});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(b->life, 1);
    EXPECT_EQ(b->orient, 0);
    const TaskRef held(b);
    int n = 0;
    while (held.alive() && n < 30) {
        bench.step();
        // Counted before the check for its end, so the total includes the update that removes the
        // burst. Breaking there keeps the lines below from reading an ended task.
        n++;
        if (!held.alive())
            break;
        // Emptied in each round, as the callback adds to the count; without this the expected 1 or
        // 0 would become a running total.
        hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        b->post_update_fn(b);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], n <= 3 ? 1 : 0) << "update " << n;
        if (n == 1) {
            const HitBox& h = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            EXPECT_EQ(h.x, 280.0f);
            EXPECT_EQ(h.y, 180.0f);
            EXPECT_EQ(h.width, 40.0f);
            EXPECT_EQ(h.height, 40.0f);
            EXPECT_EQ(h.value, 6);
        }
        hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
    }
    EXPECT_EQ(n, 18);
}

// Calls the two callbacks directly, with no step between, so the values depend on the fields set
// here alone.
TEST_F(HanumanTest, ItsRegisterAndFadeCallbacksKeepTheirContracts)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    bench.scroll_to(0, 0);
    // Both zero and a negative life must register nothing, so a blow larger than the remaining
    // life is covered as well.
    for (int32_t life : {0, -2})
    {
        t->life = life;
        hitbox_counts[HITBOX_CREATURE_BODY] = hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
        hanuman_register_hitboxes(t);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
        EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 0);
    }
    for (auto& corner : t->sprite.corner_colours)
        corner[3] = 255;
    int calls = 0;
    // Each call takes 15 from the alpha of all corners and returns true while the task goes on.
    // Seventeen calls bring 255 to 0.
    while (hanuman_fade_out_update(t) && calls < 30) {
        calls++;
        for (const auto& corner : t->sprite.corner_colours)
            EXPECT_EQ(corner[3], 255 - 15 * calls);
    }
    // The call that returns false is not counted in the loop, hence the 1 added.
    EXPECT_EQ(calls + 1, 18) << "the 18th call ends it";
    task_kill(t);
}

// Runs the same throw with and without the flag and compares the shift held by the body, the burst
// and the links.
TEST_F(HanumanTest, WithTheSecondLookItAndItsChildrenDrawShiftedToCell26OfSet278)
{
    float u = 0, v = 0;
    anim_get_frame_offset(&u, &v, HANUMAN_SET, HANUMAN_SECOND_LOOK_CELL);
    // Without a real offset the two rounds would expect the same values and the test would prove
    // nothing.
    ASSERT_TRUE(u != 0.0f || v != 0.0f);
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "second look" : "first look");
        if (second)
            flag_words[4] |= CREATURE_FW4_SECOND_LOOK;
        Task* t = make(300, 1, 7);
        flag_words[4] &= ~CREATURE_FW4_SECOND_LOOK;  // only the creation reads it
        ASSERT_NE(t, nullptr);
        // Level with the hand, so the chain flies straight and has room for a second link.
        player_centre_at(600, t->y - 16.0f);
        start_throw(t);
        frames_in_cell(t);
        ASSERT_EQ(bursts().size(), 1u);
        ASSERT_EQ(chain().size(), 1u);
        const float su = second ? u : 0.0f, sv = second ? v : 0.0f;
        EXPECT_EQ(t->floats[HANUMAN_FLOAT_SHIFT], su);
        EXPECT_EQ(t->floats[HANUMAN_FLOAT_SHIFT + 1], sv);
        EXPECT_EQ(bursts()[0]->floats[0], su);
        EXPECT_EQ(bursts()[0]->floats[1], sv);
        EXPECT_EQ(chain()[0]->floats[HANUMAN_CHAIN_FLOAT_SHIFT], su);
        EXPECT_EQ(chain()[0]->floats[HANUMAN_CHAIN_FLOAT_SHIFT + 1], sv);
        bench.step();  // a child's first update runs in the frame that made it
        EXPECT_EQ(chain().size(), 2u);
        EXPECT_EQ(chain()[1]->floats[HANUMAN_CHAIN_FLOAT_SHIFT], su) << "handed down the chain";
        clear_children();
        task_kill(t);
    }
}

struct HanumanDrawTest : HanumanTest {
    // Set in the constructor because the test framework runs it before SetUp, where the bench is
    // prepared.
    HanumanDrawTest() { with_device = true; }
};

TEST_F(HanumanDrawTest, ItDrawsItsCellRaisedWhileThrowingAndItsChildrenAdditively)
{
    Task* t = make(300, 1, 7);
    ASSERT_NE(t, nullptr);
    // Picks the current frame's draws of the creature sheet with one blend mode; the body uses 2
    // and its children 4. Call it again after each step, as its result describes one frame.
    const auto sheet_draws = [this](int blend) {
        std::vector<const BenchDraw*> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png" && d.blend == blend)
                out.push_back(&d);
        return out;
    };
    bench.step();
    ASSERT_EQ(sheet_draws(2).size(), 1u);
    // The first corner is the top of the quad: 400 - 4 = 396 while walking, and 400 - 20 = 380 in
    // the throw.
    EXPECT_NEAR(sheet_draws(2)[0]->quad(0)[0].y, HANUMAN_Y - 4.0f, 0.5);
    start_throw(t);
    ASSERT_EQ(sheet_draws(2).size(), 1u);
    EXPECT_NEAR(sheet_draws(2)[0]->quad(0)[0].y, HANUMAN_Y - 20.0f, 0.5);

    // This is 200 to the right of the hand and level with it, so the segment's direction is 0 and
    // it is drawn unturned.
    player_centre_at(t->x + 220.0f, t->y - 16.0f);
    frames_in_cell(t);
    ASSERT_EQ(bursts().size(), 1u);
    ASSERT_EQ(chain().size(), 1u);
    const Task* b = bursts()[0];
    const Task* s = chain()[0];
    const std::vector<const BenchDraw*> added = sheet_draws(4);
    ASSERT_EQ(added.size(), 2u) << "the burst and the segment";
    std::vector<float> tops;
    for (const BenchDraw* d : added)
        tops.push_back(d->quad(0)[0].y);
    // Sorted so that the check does not rest on the drawing order. Burst and segment share the
    // hand's height of 384, so the burst's top at 354 comes before the segment's at 364.
    std::sort(tops.begin(), tops.end());
    EXPECT_NEAR(tops[0], b->y - 30.0f, 0.5) << "the burst at (-30, -30)";
    EXPECT_NEAR(tops[1], s->y - 20.0f, 0.5) << "the level segment at (-40, -20)";
    clear_children();
}

}  // namespace
