// Kakouju: walking pace and cells by strength, the turn, the fire check's timing
// and odds, where the fire starts and which way it drifts, its fall, landing,
// burn, spread and fade, walls and the screen's sides, liquids and ceilings that
// put it out, weapons and the shield, the boxes with their attribute word, the
// walker's defeat, and the burning fire's six quads.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/kakouju.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/impact.h"
#include "render/anim_file.h"
#include "world/hitbox.h"

namespace {

constexpr float WALKER_Y = 400.0f;  // standing on the floor at 440
constexpr float FIRE_REST_Y = 420.0f;  // a 20-tall fire on that floor
// The same number goes in as parameter 7 of a placed walker and as the second int of a fire
// spawned directly, so the box and strike checks can expect it whichever way the fire came about.
constexpr int32_t FIRE_DAMAGE = 6;

struct KakoujuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(KAKOUJU_SET, 12, 40, 40, 12, 0, 100);
        // Keeps the player far to the left and high up, clear of the creatures around x 300. The
        // weapon test moves the player onto a fire and has to bring it back here after each case.
        bench.player_move(40, 100);
    }
    // p1 drop kind 3, p4 life 3, p5 contact 4, p6 drop value 9, p7 fire damage 6,
    // p8 burn time 30.
    Task* make(float x, int32_t right, int32_t level = 0, int32_t interval = 1000)
    {
        // The default interval of 1000 keeps the fire check out of the tests that are not about
        // it: the longest of their walks is stopped after about 100 updates, so no stray fire or
        // random draw disturbs them.
        return bench.place(
            {.type = KAKOUJU_OBJECT_TYPE, .params = {right, 3, level, interval, 3, 4, 9, FIRE_DAMAGE, 30, 0}, .x = x,
             .y = WALKER_Y});
    }
    Task* fire(float x, float y, int32_t right = 0, int32_t burn = 30)
    {
        // Makes a fire without a walker. The x is the dropping walker's, not the fire's own: with
        // right set the fire starts 20 further on, so 599.5 becomes 619.5, while a left-going one
        // starts at x itself.
        return bench.spawn(16, kakouju_fire_create, {.ints = {right, FIRE_DAMAGE, burn, 0}, .x = x, .y = y});
    }
    // A fire burning on the floor.
    Task* burning_fire(float x, int32_t burn = 30)
    {
        // Starting at the resting height leaves nothing to fall, so ten updates are ample for the
        // landing. If the fire is not burning by then the result is null, which callers have to
        // assert before using it.
        Task* f = fire(x, FIRE_REST_Y, 0, burn);
        int n = 0;
        while (f && f->state == KAKOUJU_FIRE_FLYING && n++ < 10)
            bench.step();
        return f && f->state == KAKOUJU_FIRE_BURNING ? f : nullptr;
    }
    static std::vector<Task*> fires() { return ObjectBench::made_by(kakouju_fire_create); }
    int sound_count(int id) const
    {
        // Counts over the whole recording, so a test clears bench.sounds just before the stretch
        // it wants to measure; otherwise earlier sounds, such as a landing, are counted too.
        const auto ids = bench.sound_ids();
        return int(std::count(ids.begin(), ids.end(), id));
    }
};

// Positions are room coordinates. The direction has to be 0 in every box checked here, so the code
// 2 of the attacking boxes is looked for in the attribute word instead.
void expect_box(const HitBox& b, float x, float y, float w, float h, int32_t value, int32_t attribute)
{
    EXPECT_FLOAT_EQ(b.x, x);
    EXPECT_FLOAT_EQ(b.y, y);
    EXPECT_FLOAT_EQ(b.width, w);
    EXPECT_FLOAT_EQ(b.height, h);
    EXPECT_EQ(b.value, value);
    EXPECT_EQ(b.attribute, attribute);
    EXPECT_EQ(b.direction, 0);
}

TEST_F(KakoujuTest, StrengthSetsThePaceAndTheCellDelayAndTheFacingMirrorsIt)
{
    // The pace is (level + 1) * 0.32 and the delay 7 - level: level 3 gives 1.28 and 4, level 7
    // gives 2.56 and 0, where the cell changes on every update.
    const struct {
        int32_t level, facing;
        float speed;
        int delay;
    } cases[] = {{0, 0, 0.32f, 7}, {0, 1, 0.32f, 7}, {3, 1, 4 * 0.32f, 4}, {7, 0, 8 * 0.32f, 0},
                 {-2, 1, 0.32f, 7}};  // below 0: as 0, still walking forward
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", facing " << c.facing);
        Task* t = make(300, c.facing, c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->orient, c.facing ? CREATURE_MIRROR : 0);
        EXPECT_EQ(t->life, 3);
        float x = t->x;
        // Long enough for three cell changes at any delay. With delay 7 that is 24 updates, and
        // the cell becomes 1 at update 8, 2 at 16 and 3 at 24.
        for (int n = 1; n <= 3 * (c.delay + 1); n++) {
            bench.step();
            // Subtracting two floats near 300 loses low digits, so the step is compared with a
            // tolerance instead of exact float equality.
            EXPECT_NEAR(t->x - x, c.facing ? c.speed : -c.speed, 1e-4) << "update " << n;
            x = t->x;
            EXPECT_EQ(t->anim_seq, (n / (c.delay + 1)) % 6) << "a cell lasts D + 1 updates; update " << n;
        }
        task_kill(t);
    }
}

TEST_F(KakoujuTest, AtAWallItHoldsItsTurningCellForTwoDelaysAndReversesAfterTheFirst)
{
    // The arguments are cell edges at ten units a cell, so rows 30 to 44 span y 300 to 440: the
    // wall stands on the floor line and covers the walker's full height.
    fill(10, 30, 12, 44);  // a wall at x 100..120
    fill(40, 30, 42, 44);  // and one at x 400..420
    for (int32_t facing : {0, 1}) {
        SCOPED_TRACE(facing ? "facing right" : "facing left");
        // Level 5 walks 1.92 an update. The gap is 10 to the left wall, or 20 to the right one
        // from the cell's right edge at 380, so the walker meets either long before the limit of
        // 100 updates.
        Task* t = make(facing ? 340.0f : 130.0f, facing, 5);  // delay 2
        ASSERT_NE(t, nullptr);
        int n = 0;
        while (t->state == KAKOUJU_WALKING && n++ < 100)
            bench.step();
        ASSERT_EQ(t->state, KAKOUJU_TURNING);
        EXPECT_EQ(t->anim_seq, 6);
        // With delay 2 one hold lasts three updates and the turn takes two holds. The facing flips
        // on the third update and walking resumes on the sixth, which is why the steps go 2, 1, 2,
        // 1 to look just before and just after each change.
        bench.step(2);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], facing) << "not yet";
        bench.step();
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], 1 - facing);
        EXPECT_EQ(t->orient, facing ? 0 : CREATURE_MIRROR);
        EXPECT_EQ(t->anim_seq, 6);
        bench.step(2);
        EXPECT_EQ(t->state, KAKOUJU_TURNING);
        bench.step();
        EXPECT_EQ(t->state, KAKOUJU_WALKING);
        EXPECT_EQ(t->anim_seq, 0);
        const float x = t->x;
        bench.step();
        // A walker that came in facing left must now gain x, and one that came in facing right
        // must lose it.
        EXPECT_EQ(t->x > x, facing == 0) << "walking back";
        task_kill(t);
    }
}

TEST_F(KakoujuTest, TheFireCheckComesAfterTheIntervalAndDropsAFireBehindItSevenTimesInTen)
{
    // With an interval of 120 the first check draws in the 121st walking update.
    Task* t = make(300, 0, 0, 120);
    ASSERT_NE(t, nullptr);
    // An unchanged generator state proves that nothing was drawn during the first 120 updates.
    uint32_t before = rng_state;
    bench.step(120);
    EXPECT_EQ(rng_state, before);
    bench.step();
    // At least one rather than exactly one, because a check that succeeds may be followed by
    // further draws for the fire it makes.
    EXPECT_GE(ObjectBench::rng_draws_between(before, rng_state), 1);
    task_kill(t);
    // The unseeded check above may have dropped a fire. It has to go, or the loop below would find
    // it among the fires of its own cases.
    for (Task* f : fires())
        task_kill(f);

    // Goes through every result of a draw below ten, for both facings. Three of them (2, 4 and 7)
    // drop nothing, which leaves the seven in ten.
    for (int r = 0; r < 10; r++) {
        for (int32_t facing : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "draw " << r << ", facing " << facing);
            t = make(300, facing, 0, 120);
            ASSERT_NE(t, nullptr);
            // Puts the counter where 120 updates would have brought it, so the very next update
            // makes the check.
            t->work[KAKOUJU_WORK_FIRE] = 120;
            // Seeded after the walker exists and right before the step, so that the check's draw
            // is the first one taken from this seed.
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, r)));
            bench.sounds.clear();
            bench.step();
            const bool misses = r == 2 || r == 4 || r == 7;
            if (misses) {
                EXPECT_TRUE(fires().empty());
                // A miss does not restart the whole interval. From 101 the counter needs 19
                // updates to reach 120, and the 20th draws again.
                EXPECT_EQ(t->work[KAKOUJU_WORK_FIRE], 101);
                before = rng_state;
                bench.step(19);
                EXPECT_EQ(rng_state, before) << "the next check 20 frames later";
                bench.step();
                EXPECT_GE(ObjectBench::rng_draws_between(before, rng_state), 1);
            } else {
                // A dropped fire restarts the count from 0, so the next check is a full interval
                // away.
                EXPECT_EQ(t->work[KAKOUJU_WORK_FIRE], 0);
                ASSERT_EQ(fires().size(), 1u);
                const Task* f = fires()[0];
                const int32_t away = 1 - facing;
                EXPECT_EQ(f->work[CREATURE_WORK_FACING], away);
                EXPECT_EQ(f->orient, away ? CREATURE_MIRROR : 0);
                EXPECT_EQ(f->view, t->view);
                const float speed = f->floats[KAKOUJU_FIRE_FLOAT_SPEED];
                const float steps = speed / 0.21f;
                // The drift speed is a whole multiple of 0.21, from one to five, so dividing by
                // 0.21 must give a whole number. The bounds leave 0.01 of slack for rounding.
                EXPECT_NEAR(steps, std::round(steps), 1e-4);
                EXPECT_GE(steps, 0.99f);
                EXPECT_LE(steps, 5.01f);
                // Its first update ran in the frame that made it.
                EXPECT_NEAR(f->x, t->x + (away ? 20.0f + speed : -speed), 1e-3);
                // The fall speed begins at 0 and is applied before it grows, so the first update
                // does not lower the fire.
                EXPECT_FLOAT_EQ(f->y, t->y);
                ASSERT_EQ(sound_count(53), 1);
                EXPECT_FLOAT_EQ(bench.sounds[0].pitch, -20.0f);
            }
            task_kill(t);
            for (Task* f : fires())
                task_kill(f);
        }
    }
}

TEST_F(KakoujuTest, AFireFallsLandsBurnsSpreadingToTenAndFadesInSeventeen)
{
    dirty_free_records();
    Task* f = fire(300, 380, 0, 60);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->life, 1);
    EXPECT_EQ(f->layer, 5);
    EXPECT_EQ(f->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(f->anim_seq, 8);
    EXPECT_EQ(f->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA], 0);
    EXPECT_EQ(f->floats[KAKOUJU_FIRE_FLOAT_SPREAD], 0.0f);
    bench.sounds.clear();
    // Each update moves by the current speed and then adds 0.061, so the steps are 0, 0.061, 0.122
    // and so on. The 40 units from 380 to 420 take about 37 updates, well before the speed could
    // reach its limit of 7.
    float fall = 0.0f;
    int n = 0;
    while (f->state == KAKOUJU_FIRE_FLYING && n++ < 100) {
        const float y = f->y;
        bench.step();
        // The landing update is left out, since the floor cuts its step short and the speeds are
        // zeroed.
        if (f->state == KAKOUJU_FIRE_FLYING) {
            EXPECT_NEAR(f->y - y, fall, 1e-4) << "update " << n;
            fall = std::min(fall + 0.061f, 7.0f);
            EXPECT_NEAR(f->floats[KAKOUJU_FIRE_FLOAT_FALL], fall, 1e-4);
        }
    }
    ASSERT_EQ(f->state, KAKOUJU_FIRE_BURNING);
    EXPECT_FLOAT_EQ(f->y, FIRE_REST_Y);
    EXPECT_EQ(f->floats[KAKOUJU_FIRE_FLOAT_SPEED], 0.0f);
    EXPECT_EQ(f->floats[KAKOUJU_FIRE_FLOAT_FALL], 0.0f);
    EXPECT_EQ(sound_count(53), 1) << "the landing";

    const float x = f->x;
    std::vector<uint16_t> cells;
    n = 0;
    while (f->state == KAKOUJU_FIRE_BURNING && n++ < 200) {
        bench.step();
        cells.push_back(f->anim_seq);
        // Both grow from the first burning update. The side flames reach full alpha at update 17
        // (17 * 15 = 255) and the spread its limit at update 50 (50 * 0.2 = 10).
        EXPECT_NEAR(f->floats[KAKOUJU_FIRE_FLOAT_SPREAD], std::min(0.2f * float(n), 10.0f), 1e-3) << n;
        EXPECT_EQ(f->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA], std::min(15 * n, 255)) << n;
    }
    // The loop tests the state before raising n, so n is exactly the number of updates run,
    // including the one that left the burning state.
    EXPECT_EQ(n, 61) << "60 frames of burning, then the countdown goes below 0";
    EXPECT_EQ(f->x, x);
    ASSERT_GE(cells.size(), 8u);
    EXPECT_EQ(std::vector<uint16_t>(cells.begin(), cells.begin() + 8),
              (std::vector<uint16_t>{0, 0, 0, 1, 1, 1, 2, 2}))
        << "from 8 straight to 0, each flame held 3 updates";
    EXPECT_EQ(creature_alpha(f), 255);
    // Seventeen fading updates, then one more that ends the task.
    EXPECT_EQ(frames_until_end(f), 18);
}

TEST_F(KakoujuTest, AFlyingFireIsHeldAtWallsAndTheScreenSidesAndEndsFarBelowTheView)
{
    fill(10, 30, 12, 44);  // a wall at x 100..120
    const struct {
        const char* name;
        // The fire is 20 wide and its box starts 5 in. The room's edge at 640 therefore holds it
        // at 620, while a wall face at 120 holds it at 115, where the box touches the wall.
        float x;
        int32_t right;
        float held_at;
    } cases[] = {
        {"left side", 0.5f, 0, 0.0f},
        {"right side", 599.5f, 1, 620.0f},  // starts at 619.5
        {"a wall on the left", 116.0f, 0, 115.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* f = fire(c.x, 300, c.right);
        ASSERT_NE(f, nullptr);
        // Replaces the drawn speed with the largest one, 5 * 0.21. Twenty updates would carry the
        // fire 21 units, far past each holding point, so a missing stop would show.
        f->floats[KAKOUJU_FIRE_FLOAT_SPEED] = 1.05f;
        const float y = f->y;
        bench.step(20);
        EXPECT_NEAR(f->x, c.held_at, 1e-3);
        EXPECT_GT(f->y, y) << "and it keeps falling";
        EXPECT_EQ(f->state, KAKOUJU_FIRE_FLYING);
        task_kill(f);
    }
    // Without a floor it falls out of the view.
    fill(0, 44, 64, 48, 0);
    Task* f = fire(300, 400);
    ASSERT_NE(f, nullptr);
    const TaskRef held(f);
    int n = 0;
    // The loop gives up as soon as a living fire is found below 460. The check after it therefore
    // passes only if the fire ended no later than the update that took it past that height.
    while (held.alive() && n++ < 200)
        if (f->y <= 460.0f)
            bench.step();
        else
            break;
    EXPECT_FALSE(held.alive());
    EXPECT_GT(n, 1);
}

TEST_F(KakoujuTest, LiquidCellsPutItOutWithASplashAndACeilingPutsOutABurningFire)
{
    // The outer two codes sit just outside the range that puts a fire out and the inner three
    // inside it, so both ends, 15 and 24, are pinned.
    const struct {
        uint8_t code;
        bool out;
    } liquids[] = {{14, false}, {15, true}, {20, true}, {24, true}, {25, false}};
    for (const auto& c : liquids) {
        SCOPED_TRACE(testing::Message() << "area code " << int(c.code));
        floor_only();
        fill(28, 36, 34, 44, c.code);  // a strip over the floor at x 280..340
        Task* f = fire(300, 300);
        ASSERT_NE(f, nullptr);
        f->floats[KAKOUJU_FIRE_FLOAT_SPEED] = 0.0f;  // straight down into the strip
        const TaskRef held(f);
        // Unhindered, 60 updates fall about 108 units, to y 408. That is deep in the strip, which
        // begins at 360, but short of the resting height of 420, so a fire that survives has not
        // simply burned out.
        bench.step(60);
        EXPECT_EQ(held.alive(), !c.out);
        EXPECT_EQ(count(fx_impact_quad_create) > 0, c.out) << "the splash";
        if (held.alive())
            task_kill(f);
        // Leftover splashes would be counted in the next case, including one that expects none.
        for (Task* s : ObjectBench::made_by(fx_impact_quad_create))
            task_kill(s);
    }

    floor_only();
    Task* f = burning_fire(300);
    ASSERT_NE(f, nullptr);
    bench.sounds.clear();
    // The block covers y 410 to 430 and the fire y 420 to 440, so they overlap by 10. It is put in
    // after the landing, as a fire spawned there would start inside it.
    fill(30, 41, 32, 43);  // a ceiling lowered into its head
    EXPECT_EQ(frames_until_end(f), 1);
    bench.step();
    EXPECT_EQ(sound_count(8), 1) << "the defeat effect";

    // A flying fire under a ceiling is pushed down instead.
    floor_only();
    fill(30, 20, 32, 21);  // a ceiling at y 200..210
    f = fire(305, 205);
    ASSERT_NE(f, nullptr);
    bench.step();
    // The first update has no fall of its own, so the whole move from 205 to 210 is the ceiling's
    // push.
    EXPECT_FLOAT_EQ(f->y, 210.0f);
    EXPECT_EQ(f->state, KAKOUJU_FIRE_FLYING);
}

TEST_F(KakoujuTest, WeaponsPutItOutTheShieldEndsAFlyingFireAndThePlayerDoesNot)
{
    const struct {
        const char* name;
        bool burning;
        int32_t player_category;  // -1: a weapon blow
        bool ends;
        int sound;
    } cases[] = {
        {"weapon, flying", false, -1, true, 84},
        {"weapon, burning", true, -1, true, 8},
        {"shield, flying", false, HITBOX_SHIELD, true, 6},
        {"player, flying", false, HITBOX_PLAYER_BODY, false, 0},
        {"player, burning", true, HITBOX_PLAYER_BODY, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At height 100 a flying fire cannot reach the floor in the two updates below, so it stays
        // in the flying state the case asks for.
        Task* f = c.burning ? burning_fire(300) : fire(300, 100);
        ASSERT_NE(f, nullptr);
        // Cleared after the fire is set up, because a burning one has already made its landing
        // sound.
        bench.player_boxes.clear();
        bench.strikes.clear();
        bench.sounds.clear();
        if (c.player_category < 0) {
            // The blow covers the whole fire, and its damage of 1 equals the fire's life.
            weapon(f->x - 20, f->y - 10, 60, 40, 1);
        } else {
            bench.player_move(f->x - 10, f->y - 10);
            bench.player_boxes.push_back({c.player_category, 0, 0, 40, 48});
        }
        const TaskRef held(f);
        bench.step();
        EXPECT_EQ(!held.alive(), c.ends);
        bench.step();  // the defeat effect sounds in its first update
        if (c.sound)
            EXPECT_EQ(sound_count(c.sound), 1);
        // Sound 21 is what the walker makes when it survives a blow; a fire ends without it.
        EXPECT_EQ(sound_count(21), 0);
        EXPECT_EQ(count(kakouju_fire_create), c.ends ? 0u : 1u);
        // Touching the body hurts the player by the fire's damage but leaves the fire in place.
        if (c.player_category == HITBOX_PLAYER_BODY) {
            ASSERT_FALSE(bench.strikes.empty());
            EXPECT_EQ(bench.strikes[0].damage, FIRE_DAMAGE);
        }
        if (held.alive())
            task_kill(f);
        weapons_away();
        bench.player_move(40, 100);
    }
}

TEST_F(KakoujuTest, TheBoxesOfWalkerAndFireCarryTheDirectionCodeTwo)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    std::vector<HitBox> body = boxes(t, HITBOX_CREATURE_BODY), hurt = boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(hurt.size(), 1u);
    // The box is inset by 5 on both sides of the 40-wide cell and keeps its full height. The
    // attack box has the same shape but carries the contact damage 4 from parameter 5.
    expect_box(body[0], 305, WALKER_Y, 30, 40, 0, 0);
    expect_box(hurt[0], 305, WALKER_Y, 30, 40, 4, 2);
    // Life is set by hand with no update run, so this shows that the boxes depend on life itself
    // and not on the defeated state.
    t->life = 0;
    EXPECT_TRUE(boxes(t, HITBOX_CREATURE_BODY).empty());
    EXPECT_TRUE(boxes(t, HITBOX_CREATURE_ATTACK).empty());
    task_kill(t);

    Task* f = fire(300, 100);
    ASSERT_NE(f, nullptr);
    const float x = f->x, y = f->y;
    body = boxes(f, HITBOX_CREATURE_BODY);
    const std::vector<HitBox> shot = boxes(f, HITBOX_BLOCKABLE_SHOT);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(shot.size(), 1u);
    expect_box(body[0], x + 5, y + 5, 10, 15, 0, 0);
    expect_box(shot[0], x + 5, y + 5, 10, 15, FIRE_DAMAGE, 2);
    EXPECT_TRUE(boxes(f, HITBOX_CREATURE_ATTACK).empty());
    task_kill(f);

    f = burning_fire(300);
    ASSERT_NE(f, nullptr);
    // The low box widens with the spread on both sides: 20 + 2 * 4 = 28 wide, starting 4 left of
    // the fire. The second attack box stays 20 wide over the middle flame.
    f->floats[KAKOUJU_FIRE_FLOAT_SPREAD] = 4.0f;
    body = boxes(f, HITBOX_CREATURE_BODY);
    hurt = boxes(f, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(hurt.size(), 2u);
    expect_box(body[0], f->x - 4, f->y + 10, 28, 10, 0, 0);
    expect_box(hurt[0], f->x - 4, f->y + 10, 28, 10, FIRE_DAMAGE, 2);
    expect_box(hurt[1], f->x, f->y + 4, 20, 16, FIRE_DAMAGE, 2);
    EXPECT_TRUE(boxes(f, HITBOX_BLOCKABLE_SHOT).empty());
    for (auto& c : f->sprite.corner_colours)
        c[3] = 254;
    EXPECT_TRUE(boxes(f, HITBOX_CREATURE_BODY).empty()) << "only at full alpha";
    EXPECT_TRUE(boxes(f, HITBOX_CREATURE_ATTACK).empty());
}

TEST_F(KakoujuTest, TheKillingBlowShowsTheDefeatedCellSpendsThePlacementAndFades)
{
    Task* t = make(300, 1);
    ASSERT_NE(t, nullptr);
    bench.sounds.clear();
    weapon(t->x, t->y, 40, 40, 1);
    bench.step();
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(sound_count(21), 1);
    weapons_away();
    bench.sounds.clear();
    // The damage of 5 exceeds the 2 life left, so this is the killing blow.
    weapon(t->x, t->y, 40, 40, 5);
    bench.step();
    EXPECT_EQ(t->state, KAKOUJU_DEFEATED);
    weapons_away();
    const float x = t->x;
    bench.step();
    // The recording was cleared before the blow, so this covers both the frame of the blow and the
    // one after it.
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(sound_count(8), 1) << "the defeat effect's";
    EXPECT_EQ(t->anim_seq, 7);
    EXPECT_EQ(t->x, x) << "it stops";
    EXPECT_EQ(bench.placement(0)->spawnable, 0) << "the placement is spent";
    // One less than for a burnt-out fire, because the step above has already run the first fading
    // update.
    EXPECT_EQ(frames_until_end(t), 17);
}

struct KakoujuDrawTest : KakoujuTest {
    // Set in the constructor because the test framework runs SetUp after it, and the bench is
    // prepared there.
    KakoujuDrawTest() { with_device = true; }
};

TEST_F(KakoujuDrawTest, TheWalkerIsRaisedEightAndTheBurningFireIsSixAdditiveQuads)
{
    Task* t = make(300, 0);
    ASSERT_NE(t, nullptr);
    Task* f = burning_fire(100);
    ASSERT_NE(f, nullptr);
    f->floats[KAKOUJU_FIRE_FLOAT_SPREAD] = 5.0f;
    // A value below full alpha lets the side quads be told from the middle ones. The step below
    // still raises it to 105 and the spread to 5.2, so both are read back afterwards.
    f->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA] = 90;
    f->work[KAKOUJU_FIRE_WORK_BURN] = 100;
    bench.step();
    const float spread = f->floats[KAKOUJU_FIRE_FLOAT_SPREAD];
    const uint8_t side = uint8_t(f->work[KAKOUJU_FIRE_WORK_SIDE_ALPHA]);
    const BenchDraw* walker = nullptr;
    const BenchDraw* flames = nullptr;
    // The draws are told apart by blend and quad count: one quad with blend 2 is the walker, six
    // with blend 4 are the flames.
    for (const BenchDraw& d : bench.draws()) {
        if (d.blend == 2 && d.quad_count() == 1)
            walker = &d;
        if (d.blend == 4 && d.quad_count() == 6)
            flames = &d;
    }
    ASSERT_NE(walker, nullptr);
    // The picture starts at 392 although the walker's position and boxes stay at 400.
    EXPECT_NEAR(walker->quad(0)[0].y, WALKER_Y - 8.0f, 0.5);
    ASSERT_NE(flames, nullptr);
    const struct {
        float dx, dy;
        bool side;
    } quads[] = {{-spread, 4, true}, {spread, 4, true}, {0, 4, false},
                 {-spread, 0, true}, {spread, 0, true}, {0, -6, false}};
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(testing::Message() << "quad " << i);
        const GpuVertex* q = flames->quad(i);
        EXPECT_NEAR(q[0].x, f->x + quads[i].dx, 0.5);
        EXPECT_NEAR(q[0].y, f->y + quads[i].dy, 0.5);
        // The top byte of the vertex colour is its alpha. The four outer quads use the growing
        // side alpha, while the two middle ones are opaque.
        EXPECT_EQ(q[0].colour >> 24, quads[i].side ? side : 255u);
    }
}

}  // namespace
