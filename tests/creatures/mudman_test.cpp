// The mudman spawner and its mudmen: the spawner's pace, its limit on the
// living, its total and its end, a pause while its conditions fail; a mudman's
// fade-in and pace by level, the sink and the search for a place to emerge, the
// landing that always sinks, the ladder, the side its body takes blows from,
// the defeat reported once with the spawner's actions, and the fall off the
// screen that counts as gone without them.
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/mudman_spawner.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/spawners.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

constexpr float STAND_Y = 400.0f;  // the 40 x 40 box on the floor at 440
// The spawner's action adds 1 to KILLS_FLAG, so the flag counts how often the actions ran.
// SWITCH_FLAG is its condition and must be 1 for it to raise anything.
constexpr uint16_t KILLS_FLAG = 2460, SWITCH_FLAG = 2461;
constexpr int32_t LIFE = 3;

struct MudmanTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(MUDMAN_SET, 26, 40, 40, 13, 0, 0);
        // On by default, so a spawner works from its first update; the part about failing
        // conditions turns it off itself.
        game_flags[SWITCH_FLAG] = 1;
    }
    // p3 drop kind 3, p5 life, p6 contact 4, p7 drop flag 9; kills counted in the flag.
    Task* spawner(int32_t every, int32_t most, int32_t total, float x = 300.0f)
    {
        // A total of 0 sets no end: the spawner goes on replacing mudmen for as long as its
        // conditions hold. With a total above 0 it stops raising them at that number.
        return bench.place({.type = 124,
                            .params = {every, most, total, 3, 0, LIFE, 4, 9},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .actions = {{KILLS_FLAG, FLAG_OP_ADD, 1}},
                            .x = x,
                            .y = STAND_Y});
    }
    // A mudman as a spawner raises it (none: on its own).
    Task* mudman(int32_t direction, int32_t level = 0, float x = 300.0f, float y = STAND_Y, Task* from = nullptr)
    {
        // A mudman joins its spawner's task list, or list 16 without one. The ints carry direction
        // (0 left, 1 right), drop kind, level, life, contact and drop flag.
        return bench.spawn(from ? from->list : 16, mudman_create,
                           {.ints = {direction, 3, level, LIFE, 4, 9}, .ptrs = {from}, .x = x, .y = y});
    }
    // Built anew at each call, so a mudman that was killed is missing from the next result. Keep a
    // pointer when the same one is needed again.
    static std::vector<Task*> mudmen() { return ObjectBench::made_by(mudman_create); }
    // Past its fade-in and the turn back: walking.
    void walk_in(Task* m) { ASSERT_GT(until_state(m, MUDMAN_WALKING, 200), 0); }
    // A blow of the main weapon on the body.
    void strike(Task* m, int32_t damage)
    {
        // The box covers 12..28 across and 15..35 down of the 40 x 40 cell. It is centred across,
        // so it meets the body whichever way the mudman faces.
        weapon(m->x + 12, m->y + 15, 16, 20, damage);
        bench.step();
        weapons_away();
    }
};

TEST_F(MudmanTest, TheSpawnerRaisesOneEveryIntervalWhileFewerThanItsMostLive)
{
    Task* s = spawner(5, 2, 0);
    ASSERT_NE(s, nullptr);
    // The spawner shows nothing and posts no boxes; it works through its update alone.
    EXPECT_EQ(s->draw_fn, nullptr);
    EXPECT_EQ(s->post_update_fn, nullptr);
    bench.step(5);
    EXPECT_EQ(mudmen().size(), 0u);
    bench.step();
    ASSERT_EQ(mudmen().size(), 1u) << "one every p0 + 1 frames";
    EXPECT_EQ(sound_count(78), 1);
    EXPECT_EQ(sound_pitch(78), -225.0f);
    Task* first = mudmen()[0];
    EXPECT_EQ(first->x, s->x);
    EXPECT_EQ(first->y, s->y);
    // The second comes at update 12, which brings the living to the most allowed.
    bench.step(6);
    ASSERT_EQ(mudmen().size(), 2u);
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_ALIVE], 2);
    // Thirty updates are five intervals of 6, so a spawner that ignored its limit would be far
    // past two by now.
    bench.step(30);
    EXPECT_EQ(mudmen().size(), 2u) << "at the limit";
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_COUNT], 0) << "held at 0";
    // Killing with destroy lets the mudman report to its spawner: ALIVE goes from 2 to 1 and GONE
    // from 0 to 1.
    task_kill_with_destroy(first);
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_ALIVE], 1);
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_GONE], 1);
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "removed, not defeated: no actions";
    // Because the count was held at 0 while the limit was reached, the replacement needs the whole
    // interval again: none after 5 updates, one at the 6th.
    bench.step(5);
    EXPECT_EQ(mudmen().size(), 1u);
    bench.step();
    EXPECT_EQ(mudmen().size(), 2u) << "the next p0 + 1 frames after one is gone";

    // The switch goes off before the mudmen are removed, so that no replacement can come in
    // between.
    game_flags[SWITCH_FLAG] = 0;
    for (Task* m : mudmen())
        task_kill_with_destroy(m);
    bench.step(20);
    EXPECT_EQ(s->state, MUDMAN_SPAWNER_WAITING);
    EXPECT_EQ(mudmen().size(), 0u) << "nothing while its conditions fail";
    game_flags[SWITCH_FLAG] = 1;
    bench.step();
    EXPECT_EQ(s->state, MUDMAN_SPAWNING);
    // STARTED is kept only for comparison with a total, so it stays 0 here although several mudmen
    // were raised.
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_STARTED], 0) << "no total: nothing counted";
}

TEST_F(MudmanTest, AfterItsTotalTheSpawnerEndsOnceAllAreGoneAndDefeatsRunItsActions)
{
    // An interval of 0 raises one each update. The limit of 3 lies above the total of 2, so only
    // the total can stop this spawner.
    Task* s = spawner(0, 3, 2);
    ASSERT_NE(s, nullptr);
    // A TaskRef tells whether the task is still the living one; a plain pointer could not show
    // that the spawner has ended.
    const TaskRef held(s);
    bench.step(4);
    ASSERT_EQ(mudmen().size(), 2u);
    EXPECT_EQ(s->state, MUDMAN_SPAWNER_SPENT);
    Task* a = mudmen()[0];
    task_kill_with_destroy(mudmen()[1]);
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_GONE], 1);
    EXPECT_EQ(flag(KILLS_FLAG), 0) << "removed: no actions";
    walk_in(a);
    // One mudman lives where three may, and the interval is a single update, so only the spent
    // total can explain that no other appears.
    bench.step(20);
    EXPECT_EQ(mudmen().size(), 1u) << "no more after the total";
    // The damage equals the whole life of 3, so one blow defeats it. The strike itself runs one
    // update, which leaves the mudman in its defeated state and not yet ended.
    strike(a, LIFE);
    EXPECT_EQ(a->state, MUDMAN_DEFEATED);
    bench.step();
    EXPECT_FALSE(TaskRef(a).alive()) << "it ends on its next update";
    EXPECT_EQ(count(fx_ray_flash_create), 1u);
    EXPECT_EQ(flag(KILLS_FLAG), 1) << "the spawner's actions, once";
    EXPECT_NE(bench.placement(0)->spawnable, 0) << "the placement is not spent";
    // Both ways out count: one mudman was removed and one defeated. GONE now equals the total of
    // 2, which is what lets the spawner end on its next update.
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_GONE], 2);
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_ALIVE], 0);
    bench.step();
    EXPECT_FALSE(held.alive()) << "all gone: the spawner ends";
    // The spawner's own end must not run the actions a second time, so the flag stays at the
    // single defeat.
    EXPECT_EQ(flag(KILLS_FLAG), 1);
}

TEST_F(MudmanTest, ItFadesInTurnsBackAndWalksAtItsLevelsPace)
{
    // Speed and key step change together: level 2 walks three times as fast as level 0 (0.75
    // against 0.25) and holds each key a third as long (3 against 9). Level -1 counts as 0.
    const struct {
        int32_t level, direction;
        float speed;
        int key_step;
    } cases[] = {{0, 0, 0.25f, 9}, {0, 1, 0.25f, 9}, {2, 1, 0.75f, 3}, {-1, 0, 0.25f, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " direction " << c.direction);
        Task* m = mudman(c.direction, c.level);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->depth, TEST_DEPTH_BASE + 2);
        EXPECT_EQ(m->layer, -5);
        EXPECT_EQ(m->state, MUDMAN_FADING_IN);
        EXPECT_EQ(m->work[MUDMAN_WORK_KEY_STEP], c.key_step);
        // Alpha rises by 5 an update, so 50 updates give 250 and the 51st completes the fade and
        // starts the turn.
        for (int n = 1; n <= 50; n++) {
            bench.step();
            EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, m), 0u) << "no boxes while fading in";
        }
        EXPECT_EQ(colour(m)[3], 250);
        bench.step();
        EXPECT_EQ(m->state, MUDMAN_TURNING);
        EXPECT_EQ(m->depth, TEST_DEPTH_BASE + 6);
        // Counting the frames of the cell runs updates until it changes, so the state read on the
        // next line is already the one after the turn.
        EXPECT_EQ(frames_in_cell(m), c.key_step + 1) << "the second half of a turn";
        EXPECT_EQ(m->state, MUDMAN_WALKING);
        EXPECT_EQ(m->work[MUDMAN_WORK_DIRECTION], c.direction) << "back to where it faced";
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, m), 1u);
        const float x = m->x;
        bench.step();
        EXPECT_NEAR(m->x - x, c.direction ? c.speed : -c.speed, 1e-5);
        // This stored motion is what mudman_hit later compares with the side of a damage zone's
        // blow.
        EXPECT_NEAR(m->floats[MUDMAN_FLOAT_DX], m->x - x, 1e-5) << "the frame's motion";
        task_kill(m);
    }
}

TEST_F(MudmanTest, ItSinksOnlyLowAndRightOnItsDrawsHidesAndEmergesWhereThereIsGround)
{
    // The draws 0 and 8 of ten allow a sink. The last two rows use the good draw 0 but a forbidden
    // place, so that the place alone refuses them.
    const struct {
        const char* name;
        float x, y;
        int draw;
        bool sinks;
    } cases[] = {
        {"draw 0", 300, STAND_Y, 0, true},  {"draw 8", 300, STAND_Y, 8, true},
        {"draw 2", 300, STAND_Y, 2, false}, {"left of 120", 110, STAND_Y, 0, false},
        {"above 100", 300, 60, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.y < 100)
            fill(0, 10, 64, 11);  // a floor at y 100
        Task* m = mudman(1, 0, c.x, c.y);
        ASSERT_NE(m, nullptr);
        walk_in(m);
        // A count of 0 makes the sink due on the next update, and the seed below fixes the draw it
        // will take.
        m->work[MUDMAN_WORK_SINK] = 0;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.draw)));
        bench.sounds.clear();
        bench.step();
        if (!c.sinks) {
            EXPECT_EQ(m->state, MUDMAN_WALKING);
            // A refused draw in a permitted place sets the wait to 60. In a forbidden place the
            // count simply runs on from 0 to -1, so it can sink once it has walked somewhere
            // permitted.
            EXPECT_EQ(m->work[MUDMAN_WORK_SINK], c.x > 120 && c.y > 100 ? 60 : -1);
            task_kill(m);
            floor_only();
            continue;
        }
        EXPECT_EQ(m->state, MUDMAN_SINKING);
        EXPECT_EQ(sound_pitch(125), -200.0f);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, m), 0u);
        EXPECT_EQ(until_state(m, MUDMAN_HIDDEN), 4 + 4 + 4 + 3 + 2) << "keys 0-2: 4 frames, 3: 3, 4: 2";
        EXPECT_EQ(until_state(m, MUDMAN_EMERGING), 61) << "a floor everywhere: the first search finds a spot";
        // The places it tries lie on multiples of 20 px.
        EXPECT_EQ(int(m->x) % 20, 0);
        EXPECT_FLOAT_EQ(m->y, STAND_Y) << "on the floor";
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, m), 0u);
        EXPECT_EQ(until_state(m, MUDMAN_WALKING), 21) << "six keys of 3 frames and 3 more";
        // After emerging the next sink is 300 updates away, far longer than the 60 after a refused
        // draw.
        EXPECT_EQ(m->work[MUDMAN_WORK_SINK], 300);
        task_kill(m);
    }
}

TEST_F(MudmanTest, WithNowhereToEmergeItTriesEveryTenFrames)
{
    Task* m = mudman(1);
    ASSERT_NE(m, nullptr);
    walk_in(m);
    // Put straight into hiding with a fresh count, so the test does not depend on a sink draw.
    m->state = MUDMAN_HIDDEN;
    m->work[MUDMAN_WORK_COUNT] = 0;
    fill(0, 0, 64, 48);  // solid everywhere: no free square
    // The search runs when the count reaches 61. Failing, it sets the count back to 51, so the
    // next search is due 10 updates later.
    bench.step(61);
    EXPECT_EQ(m->work[MUDMAN_WORK_COUNT], 51) << "the first search failed";
    bench.step(10);
    EXPECT_EQ(m->work[MUDMAN_WORK_COUNT], 51) << "and the next, 10 frames later";
    EXPECT_EQ(m->state, MUDMAN_HIDDEN);
    floor_only();
    // The count stood at 51 when the floor came back, so the next search, at most 10 updates on,
    // must succeed.
    const int n = until_state(m, MUDMAN_EMERGING, 20);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 10);
}

TEST_F(MudmanTest, ALandingAlwaysSinksAndAFallOffTheScreenCountsAsGoneWithoutActions)
{
    // The box's bottom is at 240, well above the floor at 440.
    Task* m = mudman(1, 0, 300, 200);
    ASSERT_NE(m, nullptr);
    // The fade takes 51 updates, and the 52nd finds nothing underfoot.
    ASSERT_EQ(until_state(m, MUDMAN_FALLING), 52) << "no floor under it after the fade";
    bench.sounds.clear();
    // Neither the sink count nor the random seed is set here, since a landing sinks without asking
    // either.
    ASSERT_GT(until_state(m, MUDMAN_SINKING, 200), 0);
    EXPECT_FLOAT_EQ(m->y, STAND_Y);
    EXPECT_EQ(sound_count(52), 1);
    task_kill(m);

    Task* s = spawner(0, 1, 0);
    ASSERT_NE(s, nullptr);
    bench.step(2);
    ASSERT_EQ(mudmen().size(), 1u);
    // Emptying the floor's rows, y 440 to 480, sends the mudman falling out of the view.
    fill(0, 44, 64, 48, 0);  // no floor
    EXPECT_GT(frames_until_end(mudmen()[0], 300), 0);
    EXPECT_EQ(s->work[MUDMAN_SPAWNER_WORK_GONE], 1);
    EXPECT_EQ(flag(KILLS_FLAG), 0);
}

TEST_F(MudmanTest, PastOneHundredTwentyWalkedFramesItTakesALadderByChance)
{
    fill(28, 28, 40, 30);     // a ledge at y 280..300
    fill(30, 28, 31, 44, 1);  // a ladder strip at x 300..310 from the floor up through the ledge
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* m = mudman(0, 0, 300.5f);
        ASSERT_NE(m, nullptr);
        walk_in(m);
        // Walking in has moved it, so it is put back within the ladder's column, half a pixel off,
        // to show the snap to x 300.
        m->x = 300.5f;
        // One frame past the 120 that must be walked first. The sink count is set high so that the
        // seeded draw goes to the ladder and not to a sink.
        m->work[MUDMAN_WORK_WALKED] = 121;
        m->work[MUDMAN_WORK_SINK] = 1000;
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
        bench.step();
        // Two draws of the ten take the ladder; the other eight must leave it walking.
        if (r == 3 || r == 7) {
            EXPECT_EQ(m->state, MUDMAN_CLIMBING_UP);
            EXPECT_FLOAT_EQ(m->x, 300.0f);
            const float y = m->y;
            bench.step(10);
            EXPECT_NEAR(m->y, y - 2.5f, 1e-4) << "it climbs at its walking speed";
            EXPECT_EQ(m->floats[MUDMAN_FLOAT_DY], 0.0f) << "climbing reports no motion";
            ASSERT_GT(until_state(m, MUDMAN_LEAVING_TOP, 600), 0);
            // The climb replaces the 1000 set above: a sink may come as soon as 20 updates after
            // it.
            EXPECT_EQ(m->work[MUDMAN_WORK_SINK], 20);
            ASSERT_GT(until_state(m, MUDMAN_WALKING, 20), 0);
        } else {
            EXPECT_EQ(m->state, MUDMAN_WALKING);
        }
        task_kill(m);
    }
}

TEST_F(MudmanTest, WeaponBlowsReachItsBodyFromEverySideAndZonesOnlyFromWhereItMoves)
{
    // A weapon's blow, even on a mudman that stands still, and no window opens.
    Task* m = mudman(0);
    ASSERT_NE(m, nullptr);
    ASSERT_GT(until_state(m, MUDMAN_TURNING), 0);  // turning: no motion
    // With no motion a zone's blow from a numbered side would be refused, as the table below
    // shows; the weapon's blow counts all the same.
    strike(m, 1);
    EXPECT_EQ(m->life, LIFE - 1);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(m->work[MUDMAN_WORK_WINDOW], 0);
    task_kill(m);

    // A damage zone's blow by the side code it comes from, against the motion.
    const struct {
        const char* name;
        int32_t side;
        float dx, dy;
        bool counts;
    } cases[] = {{"moving toward it", 1, -0.25f, 0.0f, true},
                 {"moving away", 1, 0.25f, 0.0f, false},
                 {"standing", 3, 0.0f, 0.0f, false},
                 {"no side code", 4, 0.0f, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m = mudman(0);
        walk_in(m);
        // The motion is written by hand and mudman_hit is called directly, because an update in
        // between would replace both values. Side 1 is the left: moving at -0.25 goes toward it.
        m->floats[MUDMAN_FLOAT_DX] = c.dx;
        m->floats[MUDMAN_FLOAT_DY] = c.dy;
        m->hit_flags = 1;
        m->hit_dir = c.side;
        m->damage = m->damage_sum = 1;
        mudman_hit(m);
        EXPECT_EQ(m->life, c.counts ? LIFE - 1 : LIFE);
        // An accepted zone blow opens a window of 60; a refused one leaves both life and window
        // untouched.
        EXPECT_EQ(m->work[MUDMAN_WORK_WINDOW], c.counts ? 60 : 0);
        if (c.counts) {
            // The open window lets the refused side through.
            m->floats[MUDMAN_FLOAT_DX] = 0.25f;
            m->hit_dir = 1;
            m->damage = m->damage_sum = 1;
            // The same values as the refused "moving away" case now cost a life point, taking LIFE
            // from 3 to 1 over the two blows.
            mudman_hit(m);
            EXPECT_EQ(m->life, LIFE - 2);
        }
        task_kill(m);
    }
}

}  // namespace
