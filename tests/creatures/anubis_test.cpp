// The anubis: its pace by level, the drop and the landing, the choice of action
// by the player's bands, the charge and the leaps kept on their screen sides, the
// cast with its orb, the blows with and without item 54, a defeat that waits for
// a leap's landing, the fade's payout, the glow, and the orb's homing, hazard and
// fade-out.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/anubis.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "player/drops.h"
#include "player/player_hazard.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"

namespace {

// Part places, far enough apart that a blow on one box touches no other.
struct PartAt {
    // The id is the index used with parts_by_id, and x and y are offsets from the creature's
    // position. Blows in these tests are aimed from the same numbers.
    uint8_t id;
    int16_t x, y;
};
const std::vector<PartAt> PARTS = {{0, 100, 40},   {2, 150, 120},  {10, 40, 100},  {11, 60, 160},
                                   {12, 60, 220},  {13, 80, 260},  {14, 240, 160}, {15, 240, 220},
                                   {16, 220, 260}, {20, 180, 60}};
// Keys per sequence 0..13.
constexpr int KEYS[14] = {6, 4, 6, 2, 8, 5, 8, 11, 2, 3, 4, 6, 2, 3};

MddFileDesc anubis_model()
{
    MddFileDesc d;
    // Cells are 20 px wide and wrap after 20 of them, so cell 20 starts again at x 0.
    for (int i = 0; i < 24; i++)
        d.cells.push_back({int16_t(20 * (i % 20)), 0, 20, 20, {}});
    for (int s = 0; s < 14; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < KEYS[s]; k++) {
            MddKeySpec key{2, 2, {}};
            // Only sequence 13 moves its parts, by 1 px per key: part 2 sits at 150, 151 and 152.
            // This gives each key a pose of its own, which the channelling test needs to see the
            // body step through them.
            for (const PartAt& p : PARTS)
                key.parts.push_back({uint16_t(p.id), p.id, int16_t(p.x + (s == 13 ? k : 0)), p.y, 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr int32_t LIFE = 6;
constexpr float PLACED_X = 300.0f, PLACED_Y = 300.0f;

struct AnubisTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        // The model has to be registered before a test places an anubis, because the creature
        // reads its sequences and parts from this set.
        bench.anim_set(ANUBIS_SET, anubis_model());
        bench.player_stand_in()->life = 1000;  // the orb's drain does not end it
    }
    // p0 amount 2, p1 kind 3, p2 level, p3 life 6, p4 contact 4, p5 leap contact
    // 9, p6 experience 7, orb (level 1, 10 frames 2, 20 frames 1), p12 weapon 5.
    static std::vector<int32_t> params(int32_t level)
    {
        return {2, 3, level, LIFE, 4, 9, 7, 1, 10, 2, 20, 1, 5};
    }
    Task* make(int32_t level = 2, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 107, .params = params(level), .actions = actions, .x = PLACED_X, .y = PLACED_Y});
    }
    // Standing on its floor, the player out of reach of any choice until asked.
    Task* standing(int32_t level = 2)
    {
        Task* t = make(level);
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, ANUBIS_STANDING, 400), 0);
        // Standing counts this pause down before choosing an action. A huge value keeps the anubis
        // idle, so a test picks the moment of the choice itself.
        t->work[ANUBIS_WORK_PAUSE] = 100000;
        return t;
    }
    // The player placed at (dx, dy) of the choice, and the next choice made.
    void choose_at(Task* t, float dx, float dy)
    {
        // dx counts leftward from the point 195 px right of the anubis to the player's centre, and
        // dy downward from its y. The 20 and 24 turn the centre into the corner player_move wants.
        // With the anubis at x 300 and dx 200, the centre is at 295 and the corner at 275.
        bench.player_move(t->x + 195.0f - dx - 20.0f, t->y + dy - 24.0f);
        t->work[ANUBIS_WORK_PAUSE] = 0;
        for (int n = 0; n < 100 && t->state == ANUBIS_STANDING; n++)
            bench.step();
        // Raised again at once, so that the anubis stays put when the chosen action returns it to
        // standing.
        t->work[ANUBIS_WORK_PAUSE] = 100000;
    }
    static AnimInstance* model_of(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[ANUBIS_PTR_MODEL]); }
    static Task* proxy(const Task* t) { return static_cast<Task*>(t->ptrs[ANUBIS_PTR_PROXY]); }
    // A blow on the body box (part 2 at (150, 120), 40 x 30 about it).
    void strike_body(Task* t, int32_t damage)
    {
        // The body box covers 130 to 170 by 105 to 135 from the anubis. This blow covers 140 to
        // 160 by 110 to 120 and so lies wholly inside it.
        weapon(t->x + 140, t->y + 110, 20, 10, damage);
        bench.step();
        weapons_away();
    }
    static std::vector<int32_t> spark_kinds()
    {
        std::vector<int32_t> kinds;
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            kinds.push_back(s->state);
        return kinds;
    }
};

TEST(AnubisChoice, TheBandsOfThePlayerPickTheActionAndBoundariesFallIntoTheHigherBand)
{
    // With dy below -30 the player counts as above, and the leaps and the cast are chosen. From
    // -30 on, dx decides: below 0 a leap right, 0 to 79 a step or a wind-up, 80 to 149 a strike,
    // 150 to 319 a wind-up, from 320 a cast. Rows sit on both sides of the limits, such as 79 and
    // 80.
    const struct {
        float dx, dy, sx;
        int32_t state, sub;
    } cases[] = {
        {-5, -31, 300, ANUBIS_LEAPING_RIGHT, 0}, {39, -31, 301, ANUBIS_CASTING, 0},
        {40, -31, 100, ANUBIS_LEAPING_LEFT, 0},  {149, -100, 100, ANUBIS_LEAPING_LEFT, 0},
        {150, -31, 100, ANUBIS_CASTING, 0},      {500, -31, 100, ANUBIS_CASTING, 0},
        {-1, -30, 400, ANUBIS_LEAPING_RIGHT, 0}, {0, -30, 320, ANUBIS_STEPPING, 0},
        {79, 0, 321, ANUBIS_WINDING_UP, 0},      {80, 49, 100, ANUBIS_STRIKING, 0},
        {149, 50, 100, ANUBIS_STRIKING, 1},      {150, 0, 100, ANUBIS_WINDING_UP, 0},
        {319, 0, 100, ANUBIS_WINDING_UP, 0},     {320, 0, 100, ANUBIS_CASTING, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy) + " sx " + std::to_string(c.sx));
        const AnubisChoice got = anubis_choose(c.dx, c.dy, c.sx);
        EXPECT_EQ(got.state, c.state);
        EXPECT_EQ(got.sub, c.sub);
    }
}

TEST_F(AnubisTest, ThePaceByLevelKeepsFAtZeroOrMoreAndALevelBelowZeroAsZero)
{
    const struct {
        int32_t level;
        float f, c;
        // The numbers follow f = 1.5 - 0.25 * level, c = 1.87 * (level + 1) and pause = 40 * f.
        // Level 2 gives 1.0, 5.61 and 40. Level 8 would give f = -0.5 and is held at 0, which also
        // makes the pause 0, and level -3 counts as 0.
        int32_t pause;
    } cases[] = {{-3, 1.5f, 1.87f, 60}, {0, 1.5f, 1.87f, 60}, {2, 1.0f, 5.61f, 40}, {8, 0.0f, 16.83f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->floats[ANUBIS_FLOAT_F], c.f);
        EXPECT_FLOAT_EQ(t->floats[ANUBIS_FLOAT_CHARGE], c.c);
        EXPECT_FLOAT_EQ(t->floats[ANUBIS_FLOAT_LEAP], c.c / 2.0f);
        EXPECT_EQ(t->work[ANUBIS_WORK_PAUSE], c.pause);
        task_kill(t);
    }
}

TEST_F(AnubisTest, ItDropsFromAboveItsScreenAndLandsWithAQuakeAtScreenY220)
{
    // A scrolled screen separates screen from room coordinates: screen y 220 is room y 700 here.
    // Code that forgot the scroll would pass at scroll 0 and fail here.
    bench.scroll_to(0, 480);
    Task* t = bench.place({.type = 107, .params = params(2), .x = PLACED_X, .y = 480 + PLACED_Y});
    ASSERT_NE(t, nullptr);
    // The start depends on the scroll, 480 - 220 = 260, and not on the placement's y of 780.
    EXPECT_EQ(t->y, 480.0f - 220.0f);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(model_of(t)->sequence, ANUBIS_SEQ_DROP);
    ASSERT_NE(proxy(t), nullptr);
    bench.step();
    EXPECT_FLOAT_EQ(t->y, 260.0f + 0.25f);
    ASSERT_GT(until_state(t, ANUBIS_LANDING, 200), 0);
    EXPECT_GT(t->y - 480.0f, 100.0f);
    // The landing state begins while the anubis is still falling. Clearing the sounds here leaves
    // only those of the touchdown to be counted.
    bench.sounds.clear();
    ASSERT_GT(until_state(t, ANUBIS_SETTLING, 200), 0);
    EXPECT_EQ(t->y, 480.0f + 220.0f);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 3);
    EXPECT_EQ(sound_count(17), 1);
    EXPECT_EQ(sound_count(159), 1);
    EXPECT_EQ(model_of(t)->sequence, ANUBIS_SEQ_LANDING);
    ASSERT_GT(until_state(t, ANUBIS_STANDING, 200), 0);
    EXPECT_EQ(model_of(t)->sequence, ANUBIS_SEQ_STAND);
}

TEST_F(AnubisTest, TheChargeBrakesOnItsSlowKeysAndStopsTwentyPixelsPastTheLeftEdge)
{
    Task* t = standing(8);  // c = 16.83
    // Close to the left edge, so that a charge at up to 16.83 px per update surely reaches the
    // bound before it has braked.
    t->x = 60.0f;
    choose_at(t, 200, 0);
    ASSERT_EQ(t->state, ANUBIS_WINDING_UP);
    ASSERT_GT(until_state(t, ANUBIS_CHARGING, 100), 0);
    EXPECT_EQ(model_of(t)->sequence, ANUBIS_SEQ_CHARGE);
    float lowest = t->x;
    for (int n = 0; n < 300 && t->state == ANUBIS_CHARGING; n++) {
        // Key and speed are read before the step, since the update's change of speed is judged by
        // the key it started on.
        const uint16_t key = model_of(t)->key;
        const float before = t->x, speed = t->floats[ANUBIS_FLOAT_SPEED];
        bench.step();
        // The update that ends the charge is left out, because the speed rules below hold only
        // while charging goes on.
        if (t->state != ANUBIS_CHARGING)
            break;
        if (key == 0 || key == 3)
            EXPECT_FLOAT_EQ(t->floats[ANUBIS_FLOAT_SPEED], 16.83f);
        if (key == 1 || key == 2)
            EXPECT_FLOAT_EQ(t->floats[ANUBIS_FLOAT_SPEED], std::max(speed - 0.25f, 0.0f));
        EXPECT_LE(t->x, before);
        lowest = std::min(lowest, t->x);
    }
    EXPECT_EQ(t->state, ANUBIS_STANDING);
    // An exact match shows both that the bound was reached and that it was never passed.
    EXPECT_EQ(lowest, -20.0f) << "held 20 px past the left edge";
}

TEST_F(AnubisTest, TheLeapsKeepToTheirScreenSidesAndLandWithAShorterQuake)
{
    const struct {
        const char* name;
        float dx, dy;
        int32_t state;
        float start_x, vy;
        float bound;
    } cases[] = {
        {"left", 100, -100, ANUBIS_LEAPING_LEFT, 10, -10, 0},
        {"right", -50, 0, ANUBIS_LEAPING_RIGHT, 350, -8, 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = standing(8);
        t->x = c.start_x;
        choose_at(t, c.dx, c.dy);
        ASSERT_EQ(t->state, c.state);
        EXPECT_FLOAT_EQ(t->floats[ANUBIS_FLOAT_VY], c.vy);
        bench.sounds.clear();
        bool glowed = false;
        for (int n = 0; n < 300 && t->state == c.state; n++) {
            bench.step();
            EXPECT_LE(t->y, 220.0f);
            if (c.state == ANUBIS_LEAPING_LEFT)
                EXPECT_GE(t->x, c.bound);
            else
                EXPECT_LE(t->x, c.bound);
            // The glow may have faded again by the landing, so any update that showed it is
            // remembered.
            glowed |= t->work[ANUBIS_WORK_GLOW] > 0;
        }
        EXPECT_EQ(t->state, ANUBIS_STANDING);
        EXPECT_EQ(t->x, c.bound);
        EXPECT_EQ(t->y, 220.0f);
        EXPECT_EQ(sound_count(17), 1);
        EXPECT_EQ(glowed, c.state == ANUBIS_LEAPING_LEFT) << "the glow rises in the leap left only";
        task_kill(t);
    }
}

TEST_F(AnubisTest, TheGlowRisesBy51WhileAskedForAndFallsBy51After)
{
    Task* t = standing(2);
    choose_at(t, 100, -100);
    ASSERT_EQ(t->state, ANUBIS_LEAPING_LEFT);
    int32_t last = 0;
    bool rose = false, fell = false;
    for (int n = 0; n < 300 && t->state == ANUBIS_LEAPING_LEFT; n++) {
        // The request is read before the step because the update acts on what it finds there.
        // Reading it afterwards would shift the expected value by one update whenever the request
        // changes.
        const bool asked = t->work[ANUBIS_WORK_GLOW_WANTED] != 0;
        bench.step();
        const int32_t glow = t->work[ANUBIS_WORK_GLOW];
        // Five updates take the glow from 0 to 255, as 5 * 51 = 255, and the limits keep it there
        // or at 0.
        EXPECT_EQ(glow, asked ? std::min(last + 51, 255) : std::max(last - 51, 0));
        rose |= glow > last;
        fell |= glow < last;
        last = glow;
    }
    EXPECT_TRUE(rose);
    EXPECT_TRUE(fell);
    // During a leap the limbs may carry p5, which is 9, so a 4 here shows that the ordinary
    // contact damage is back.
    EXPECT_EQ(post_boxes(t, HITBOX_CREATURE_ATTACK)[1].value, 4) << "standing, the limbs take p4 again";
}

TEST_F(AnubisTest, TheStepAndTheStrikeSwingTheirWeaponBoxes)
{
    Task* t = standing(2);
    // A dy of 60 is at or beyond the limit of 50, so the choice gives the low strike.
    choose_at(t, 100, 60);
    ASSERT_EQ(t->state, ANUBIS_STRIKING);
    EXPECT_EQ(model_of(t)->sequence, ANUBIS_SEQ_STRIKE_LOW);
    bool swung = false;
    for (int n = 0; n < 200 && t->state == ANUBIS_STRIKING; n++) {
        const uint16_t key = model_of(t)->key;
        // Boxes are posted for the key showing now, before the step that may change it. On keys 2
        // and 3 the weapon's box comes last, after the seven others.
        const std::vector<HitBox> attack = post_boxes(t, HITBOX_CREATURE_ATTACK);
        const bool weapon_out = key == 2 || key == 3;
        ASSERT_EQ(attack.size(), weapon_out ? 8u : 7u) << "key " << key;
        if (weapon_out) {
            EXPECT_EQ(attack.back().value, 5);
            // The left edge is the box's centre, 40 + 30 = 70 px from the anubis, less half of its
            // width of 80, then moved by the draw offset.
            EXPECT_FLOAT_EQ(attack.back().x, 40.0f + 30.0f - 40.0f + t->x - t->draw_x);
            EXPECT_FLOAT_EQ(attack.back().width, 80.0f);
            swung = true;
        }
        bench.step();
    }
    EXPECT_TRUE(swung);
    EXPECT_EQ(t->state, ANUBIS_STANDING);

    const float x = t->x;
    choose_at(t, 10, 0);
    ASSERT_EQ(t->state, ANUBIS_STEPPING);
    ASSERT_GT(until_state(t, ANUBIS_STANDING, 200), 0);
    EXPECT_GT(t->x, x) << "the step carries it right";
}

TEST_F(AnubisTest, TheCastSendsTheOrbAndChannelsSixHundredFramesSteppingTheBodysPose)
{
    Task* t = standing(2);
    bench.sounds.clear();
    choose_at(t, 400, 0);
    ASSERT_EQ(t->state, ANUBIS_CASTING);
    ASSERT_GT(until_state(t, ANUBIS_CHANNELLING, 100), 0);
    Task* orb = only(anubis_orb_create);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(orb->x, t->x + 131.0f);
    EXPECT_EQ(orb->y, t->y + 85.0f);
    EXPECT_EQ(sound_pitch(111), -300.0f);
    AnimInstance* m = model_of(t);
    int frames = 0, changes = 0;
    int32_t frame = t->work[ANUBIS_WORK_FRAME];
    while (t->state == ANUBIS_CHANNELLING && frames < 800) {
        bench.step();
        frames++;
        if (t->work[ANUBIS_WORK_FRAME] != frame) {
            EXPECT_EQ(t->work[ANUBIS_WORK_FRAME], (frame + 1) % 3);
            frame = t->work[ANUBIS_WORK_FRAME];
            changes++;
            // The expected pose is looked up in sequence 13 with the body's frame as key. The
            // model gives each of those keys its own x, so a pose left behind by one frame would
            // not match.
            EXPECT_EQ(m->parts_by_id[2]->pose, anim_find_pose(13, m, 2, uint16_t(frame)));
        }
    }
    EXPECT_GT(frames, 600);
    EXPECT_LT(frames, 620);
    // The body's frame changes every 8 updates and runs 0, 1, 2, 0. Integer division drops the
    // unfinished last stretch: 601 updates would hold 75 changes.
    EXPECT_EQ(changes, frames / 8);
    // The orb learns of the cast's end in its own update, so it gets one more step.
    bench.step();
    EXPECT_EQ(orb->state, ANUBIS_ORB_FADING_OUT) << "the cast is over";
}

TEST_F(AnubisTest, WithoutItem54BlowsClangBlueAndWithItTheyHurtRed)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 54 held" : "item 54 not held");
        bench.own(54, held ? 1 : 0);
        Task* t = standing(2);
        bench.sounds.clear();
        strike_body(t, 2);
        EXPECT_EQ(t->life, held ? LIFE - 2 : LIFE);
        // Entry 0 of the colour is red and entry 2 blue. The flash stands at 255 in the update of
        // the blow and loses its first 15 only in the next.
        EXPECT_EQ(colour(t)[2], held ? 0 : 255);
        EXPECT_EQ(colour(t)[0], held ? 255 : 0);
        EXPECT_EQ(sound_count(held ? 21 : 7), 1);
        const std::vector<int32_t> kinds = spark_kinds();
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), held ? 1 : 0), kinds.end());
        bench.step();
        EXPECT_EQ(colour(t)[held ? 0 : 2], 240) << "the flash fades by 15";
        task_kill(t);
        // Sparks outlive the anubis. Those left from the first pass would be counted among the
        // kinds of the second.
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            task_kill(s);
    }
}

TEST_F(AnubisTest, AKillingBlowInALeapWaitsForTheLandingBeforeTheDefeat)
{
    bench.own(54);
    Task* t = standing(2);
    choose_at(t, 100, -100);
    ASSERT_EQ(t->state, ANUBIS_LEAPING_LEFT);
    // The anubis does not reach a state of -1, so this simply runs 12 updates and brings it well
    // into the leap. The result is not needed.
    until_state(t, -1, 12);
    bench.sounds.clear();
    strike_body(t, LIFE);
    EXPECT_EQ(t->life, 0);
    // Life is already 0, but the leap goes on, since a defeat in mid-air would leave the body
    // hanging above the floor. Dropping the post-update callback keeps it from striking or being
    // struck on the way down.
    EXPECT_EQ(t->state, ANUBIS_LEAPING_LEFT);
    EXPECT_EQ(t->post_update_fn, nullptr) << "no more boxes";
    EXPECT_EQ(sound_count(8), 1);
    int n = 0;
    while (t->state == ANUBIS_LEAPING_LEFT && n < 300) {
        bench.step();
        n++;
    }
    EXPECT_EQ(t->state, ANUBIS_DEFEATED);
    EXPECT_EQ(t->y, 220.0f) << "landed first";
    EXPECT_EQ(t->work[ANUBIS_WORK_FRAME], 3);
}

TEST_F(AnubisTest, AKillingBlowInTheTimeStopSoundsTheHurtSound)
{
    bench.own(54);
    Task* t = standing(2);
    // The time stop covers only the blow. The anubis stands on the floor, so the defeat has no
    // landing to wait for, and only the choice of sound differs.
    time_stop(true);
    bench.sounds.clear();
    strike_body(t, LIFE);
    time_stop(false);
    EXPECT_EQ(t->state, ANUBIS_DEFEATED);
    EXPECT_EQ(sound_count(21), 1);
    EXPECT_EQ(sound_count(8), 0);
}

TEST_F(AnubisTest, TheFadePaysOutOnceAtFullGreenThenReddensAndEnds)
{
    bench.own(54);
    const std::vector<PlacementFlagOp> actions = {{120, FLAG_OP_SET, 1}};
    // The placement's action sets this flag, so it must be clear beforehand to show when the
    // payout happens.
    flag_clear_range(120, 121);
    Task* t = make(2, actions);
    ASSERT_GT(until_state(t, ANUBIS_STANDING, 400), 0);
    t->work[ANUBIS_WORK_PAUSE] = 100000;
    strike_body(t, LIFE);
    ASSERT_EQ(t->state, ANUBIS_DEFEATED);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, ANUBIS_FADING, 100), 0);
    EXPECT_EQ(sound_pitch(138), 100.0f);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(colour(t)[0], 0);
    int updates = 0;
    while (colour(t)[1] < 255 && updates < 100) {
        // Checked before each step: the flag must stay clear until the very update in which green
        // reaches 255. At 5 per update that is the 51st.
        EXPECT_EQ(flag(120), 0);
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(flag(120), 1);
    std::vector<std::pair<float, int32_t>> rising;
    for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
        rising.push_back({r->x - t->x, r->ints[0]});
    // Sorted by offset and then by value, so that the comparison does not depend on the order in
    // which the tasks are found.
    std::sort(rising.begin(), rising.end());
    EXPECT_EQ(rising, (std::vector<std::pair<float, int32_t>>{
                          {150, 0}, {162, 2}, {183, 1}, {183, 3}, {192, 2}, {212, 1}, {220, 0}, {236, 0}, {241, 3}}));
    EXPECT_GT(count(drop_pickup_create), 0u);
    bench.step(3);
    EXPECT_EQ(colour(t)[0], 15);
    EXPECT_EQ(colour(t)[3], 240);
    EXPECT_EQ(ObjectBench::made_by(fx_rising_sprite_create).size(), 9u) << "paid out once";
    // Red rises and alpha falls by 5 per update, hence 15 and 240 after three. With these three,
    // 49 more make 52 updates, one beyond the 51 that empty the alpha.
    EXPECT_EQ(frames_until_end(t), 49);
}

// ---- the orb ----

TEST(AnubisOrbTurn, TheHeadingTurnsAtMostSixDegreesTheShorterWay)
{
    const struct {
        float heading, target, turned;
    } cases[] = {
        {10, 12, 12},   {10, 100, 16},  {10, 350, 4},   {350, 10, 356},  {358, 20, 4},
        {100, 95, 95},  {100, 10, 94},  {2, 300, 356},  {180, 0, 174},   {0, 180, 6},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(anubis_orb_turn(c.heading, c.target), c.turned) << c.heading << " -> " << c.target;
}

TEST_F(AnubisTest, TheOrbFadesInGrowsAndHuntsAtItsTopSpeed)
{
    Task* t = standing(2);
    choose_at(t, 400, 0);
    ASSERT_GT(until_state(t, ANUBIS_CHANNELLING, 100), 0);
    Task* orb = only(anubis_orb_create);
    ASSERT_NE(orb, nullptr);
    EXPECT_EQ(colour(orb)[3], 5) << "its first update came in the frame it was made";
    EXPECT_FLOAT_EQ(orb->floats[ANUBIS_ORB_FLOAT_SCALE], 0.5f);
    EXPECT_EQ(orb->work[ANUBIS_ORB_WORK_SPIN_STEP], 4);
    ASSERT_GT(until_state(orb, ANUBIS_ORB_GROWING, 60), 0);
    EXPECT_EQ(colour(orb)[3], 255);
    ASSERT_GT(until_state(orb, ANUBIS_ORB_HUNTING, 20), 0);
    EXPECT_FLOAT_EQ(orb->floats[ANUBIS_ORB_FLOAT_SCALE], 1.0f);
    bench.step(20);
    // The orb's level 1 gives a top speed of 0.61 * (1 + 1) = 1.22, which it has reached after
    // these 20 updates.
    EXPECT_FLOAT_EQ(orb->floats[ANUBIS_ORB_FLOAT_SPEED], 2.0f * 0.61f);
    bench.sounds.clear();
    bench.step(21);
    EXPECT_EQ(sound_count(153), 1);
    bench.sounds.clear();
    // A blow of 3 would be more than enough for a life of 1. The orb answers with the clang and
    // keeps its life, so weapons cannot remove it.
    weapon(orb->x - 10, orb->y - 10, 20, 20, 3);
    bench.step();
    weapons_away();
    EXPECT_GE(sound_count(7), 1);
    EXPECT_EQ(orb->attack_hit, 1);
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(orb->life, 1);
}

TEST_F(AnubisTest, TheOrbDrainsThePlayerWhileItOverlapsAndEndsTheDrainWithTheOverlap)
{
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 54 held" : "item 54 not held");
        bench.own(54, held ? 1 : 0);
        Task* t = standing(2);
        choose_at(t, 400, 0);
        ASSERT_GT(until_state(t, ANUBIS_CHANNELLING, 100), 0);
        Task* orb = only(anubis_orb_create);
        ASSERT_NE(orb, nullptr);
        bench.player_move(orb->x - 20, orb->y - 24);
        bench.step();
        Task* hazard = only(player_hazard_create);
        ASSERT_NE(hazard, nullptr);
        EXPECT_EQ(hazard->ints[HAZARD_INT_PERIOD], held ? 20 : 10);
        EXPECT_EQ(hazard->ints[HAZARD_INT_KIND], HAZARD_TIMED);
        EXPECT_EQ(hazard->ints[HAZARD_INT_DRAIN], held ? 1 : 2);
        // The item is swapped while the hazard lives. The same task must remain, so its period and
        // drain stay as they were set when the overlap began.
        bench.own(54, held ? 0 : 1);
        bench.step();
        EXPECT_EQ(only(player_hazard_create), hazard) << "one hazard, read at its creation";
        bench.player_move(orb->x + 300, orb->y + 300);
        bench.step();
        EXPECT_EQ(count(player_hazard_create), 0u);
        // The orb goes before its anubis, so that neither it nor its hazard carries over into the
        // second pass.
        task_kill(orb);
        task_kill(t);
    }
}

TEST_F(AnubisTest, TheOrbFadesOutWhenTheAnubisIsGoneAndHoldsNoHazardMeanwhile)
{
    Task* t = standing(2);
    choose_at(t, 400, 0);
    ASSERT_GT(until_state(t, ANUBIS_CHANNELLING, 100), 0);
    Task* orb = only(anubis_orb_create);
    ASSERT_NE(orb, nullptr);
    // Long enough for the orb to finish fading in and growing. Its alpha is then 255, and the
    // first update of the fade-out must leave 255 - 15 = 240.
    bench.step(80);
    bench.player_move(orb->x - 20, orb->y - 24);
    task_kill(t);
    bench.step();
    EXPECT_EQ(orb->state, ANUBIS_ORB_FADING_OUT);
    EXPECT_EQ(colour(orb)[3], 240);
    // From 240 the fade needs 240 / 15 = 16 more updates, after which the orb is gone. The player
    // is put back onto the orb before each one, so the overlap lasts to the end.
    for (int n = 0; n < 16; n++) {
        bench.player_move(orb->x - 20, orb->y - 24);
        bench.step();
        // The after-hit makes one while it overlaps; the next update ends it first.
        EXPECT_LE(count(player_hazard_create), 1u);
        for (Task* h : ObjectBench::made_by(player_hazard_create))
            EXPECT_EQ(h->work[HAZARD_WORK_FRAMES], 0) << "never ran";
    }
    EXPECT_FALSE(orb->active);
    EXPECT_EQ(count(player_hazard_create), 0u) << "ended with the orb";
}

TEST_F(AnubisTest, AFullPoolLeavesNoBodyBoxUntilTheProxyIsMadeAgain)
{
    std::vector<Task*> fillers;
    // Leaves exactly one free task. The anubis takes it, so its creator finds none for the proxy
    // that carries the body box.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    Task* t = bench.spawn(16, anubis_create, {.ints = params(2), .x = PLACED_X, .y = PLACED_Y});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(proxy(t), nullptr);
    post(t);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
    EXPECT_EQ(hitbox_counts[HITBOX_WEAPON_TARGET], 7) << "its own boxes stay";
    // Two slots are freed, and the next post makes the missing proxy. Dead fillers leave the list
    // too, so the clean-up at the end does not kill them again.
    for (int i = 0; i < 2; i++)
        task_kill(fillers.back()), fillers.pop_back();
    post(t);
    ASSERT_TRUE(creature_made(proxy(t)));
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, proxy(t)), 1);
    for (Task* f : fillers)
        task_kill(f);
}

}  // namespace
