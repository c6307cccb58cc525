// The volley of kind 14 (its shots, the count its centre shot holds, landing,
// sliding, lying, riding, walls, the player struck by a lying shot, media) and
// the beam of kind 15 (the trace in both directions, its one strike, the held
// time, what stops it and its draw).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "core/task_ref.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "render/sprite.h"
#include "subweapon_env.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

// Shared set-up for the volley. The tests below that follow a single shot kill the sides right
// after the throw, because those would land, sound and make fans of their own and spoil the
// counts.
struct VolleyTest : SubweaponTest {
    // A floor across the screen at y 400 (row 40) with a wall at each edge.
    void floor(const char* extra = nullptr, const CellLegend& legend = {})
    {
        // Picture rows 30 to 39 are open between one wall cell at each end, and row 40 is solid.
        // The free space is therefore x 10 to 630 above a floor at y 400.
        std::string picture = "\n";
        for (int row = 30; row < 40; row++)
            picture += "#" + std::string(62, '.') + "#\n";
        picture += std::string(64, '#') + "\n";
        bench.show_room(picture.c_str(), {}, 0, 30);
        if (extra)
            bench.show_room(extra, legend, 0, 30);
    }
    Task* volley(float x, float y, int32_t arg = 1, TaskFn creator = subweapon_k14_create)
    {
        return bench.spawn(SUBWEAPON_LIST, creator, {.ints = {arg}, .x = x, .y = y});
    }
    // The side shots by index.
    static std::vector<Task*> sides()
    {
        // Sorted by the side index in ints[1], so that the tests can pair the shots with a table
        // of angles without relying on the order in which the object list gives them back.
        std::vector<Task*> all = ObjectBench::made_by(subweapon_k14_side_create);
        std::sort(all.begin(), all.end(), [](const Task* a, const Task* b) { return a->ints[1] < b->ints[1]; });
        return all;
    }
};

TEST_F(VolleyTest, AThrowMakesACentreShotAndTwoSidesOrThreeWithItem47)
{
    // The sides leave 10 degrees to either side of the centre shot's 308, and item 47 adds a third
    // at 329. The item also multiplies speed and lying time by 1.5: 2.4 to 3.6 and 240 to 360.
    const struct {
        bool power;
        float speed;
        int32_t lying;
        std::vector<float> side_angles;
    } rows[] = {{false, 2.4f, 240, {318, 298}}, {true, 3.6f, 360, {318, 298, 329}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        bench.sounds.clear();
        Task* c = volley(300, 200);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{1}) << "one launch sound";
        EXPECT_EQ(c->anim_seq, 15);
        EXPECT_EQ(c->depth, TEST_DEPTH_BASE + 3);
        EXPECT_EQ(c->work[SW_WORK_KIND], 14);
        // For this kind the spin word does not hold a rotation step: it is the countdown of frames
        // the shot will lie on the ground.
        EXPECT_EQ(c->work[SW_WORK_SPIN], r.lying);
        // Angles run clockwise on the screen because y grows downward, so 308 points up and to the
        // right. 2.4 * cos gives about 1.48 ahead and 2.4 * sin about -1.89, which is upward.
        const float a = 308.0f * 3.14159265f / 180.0f;
        EXPECT_FLOAT_EQ(c->floats[SW_FLOAT_SPEED], std::cos(a) * r.speed);
        EXPECT_FLOAT_EQ(c->floats[SW_FLOAT_VSPEED], std::sin(a) * r.speed);
        if (!r.power) {
            EXPECT_NEAR(c->floats[SW_FLOAT_SPEED], 1.48f, 0.005f);
            EXPECT_NEAR(c->floats[SW_FLOAT_VSPEED], -1.89f, 0.005f);
        }
        const std::vector<Task*> s = sides();
        ASSERT_EQ(s.size(), r.side_angles.size());
        for (size_t i = 0; i < s.size(); i++) {
            const float sa = r.side_angles[i] * 3.14159265f / 180.0f;
            EXPECT_FLOAT_EQ(s[i]->floats[SW_FLOAT_VSPEED], std::sin(sa) * r.speed) << "side " << i;
            EXPECT_EQ(s[i]->anim_seq, i == 2 ? 15 : 14);
            EXPECT_EQ(s[i]->depth, TEST_DEPTH_BASE + (i == 2 ? 3 : 6));
            // Kind word 0 lets a side shot share the centre shot's release callback without
            // lowering the count of kind 14. With 14 in it, one volley would give back more than
            // it took.
            EXPECT_EQ(s[i]->work[SW_WORK_KIND], 0);
            EXPECT_EQ(s[i]->destroy_fn, subweapon_release_counted);
            EXPECT_NE(s[i]->work[SW_WORK_ATTACK_ID], c->work[SW_WORK_ATTACK_ID]) << "an id of its own";
            EXPECT_EQ(s[i]->x, 300.0f);
        }
        EXPECT_EQ(subweapon_live_count(14, -1), 1) << "only the centre shot counts";
        // The sides go first on purpose: the count must still be 1 with only the centre shot left,
        // and drop to 0 with that one.
        for (Task* t : s)
            task_kill_with_destroy(t);
        EXPECT_EQ(subweapon_live_count(14, -1), 1) << "side shots do not hold the count";
        task_kill_with_destroy(c);
        EXPECT_EQ(subweapon_live_count(14, -1), 0);
    }
}

TEST_F(VolleyTest, ALandingShotFansOnceSlidesTurningItsPictureThenLiesAndFades)
{
    floor();
    Task* c = volley(100, 380, 1);
    for (Task* s : sides())
        task_kill_with_destroy(s);
    bool landed = false;
    for (int i = 0; i < 100 && !landed; i++) {
        bench.sounds.clear();
        bench.step();
        // The sounds are cleared before each step, so this becomes true in the very frame of the
        // landing, when 102 is the one sound played.
        landed = bench.sound_ids() == std::vector<int>{102};
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(ObjectBench::made_by(fx_particle_fan_create).size(), 1u);
    // Sliding: 0.075 less a frame, a 60-degree turn for every 1.5 pixels.
    float speed = c->floats[SW_FLOAT_SPEED];
    int turns = 0;
    while (c->state == 0) {
        const int32_t rotation = c->work[SW_WORK_ROTATION];
        bench.sounds.clear();
        bench.step();
        EXPECT_TRUE(bench.sounds.empty()) << "the landing sounds once";
        // The update that brings the shot to rest changes its state and sets the rotation upright,
        // so the per-frame rules for speed and turning are checked only while it is still sliding.
        if (c->state == 0) {
            EXPECT_FLOAT_EQ(c->floats[SW_FLOAT_SPEED], speed - 0.075f);
            speed = c->floats[SW_FLOAT_SPEED];
        }
        if (c->work[SW_WORK_ROTATION] != rotation && c->state == 0) {
            // Adding 360 before the remainder keeps the difference positive across the wrap, so a
            // turn from 300 to 0 still counts as 60.
            EXPECT_EQ((c->work[SW_WORK_ROTATION] - rotation + 360) % 360, 60);
            turns++;
        }
    }
    EXPECT_GT(turns, 0);
    EXPECT_EQ(c->work[SW_WORK_ROTATION], 0) << "stops upright";
    const TaskRef held(c);
    int lying = 0;
    // The reference is asked before the record is read, and the limit of 400 lies well above the
    // expected 241, so a countdown that does not end fails the check instead of hanging.
    while (held.alive() && c->state == 1 && lying < 400) {
        bench.step();
        lying++;
    }
    EXPECT_EQ(lying, 241) << "counts 240 down to -1";
    int fading = 0;
    while (held.alive() && fading < 40) {
        bench.step();
        fading++;
    }
    EXPECT_EQ(fading, 18) << "17 steps of 15 to 0, ended at the next";
    EXPECT_EQ(subweapon_live_count(14, -1), 0);
}

TEST_F(VolleyTest, AWallTurnsItBackWithAFanAndItsBoxReachesIntoTheWallForAFrame)
{
    floor();  // its right wall from x 630
    // The target lies from 631 to 634, wholly inside the wall that begins at 630, so a shot kept
    // out of the wall needs the widened box to touch it.
    target(HITBOX_WEAPON_TARGET, 631, 380, 3, 20);
    Task* c = volley(615.0f, 395, 1);
    for (Task* s : sides())
        task_kill_with_destroy(s);
    c->floats[SW_FLOAT_SPEED] = 3.0f;
    c->floats[SW_FLOAT_VSPEED] = 0.0f;
    float speed = 0.0f;
    for (int i = 0; i < 10 && c->work[SW_WORK_DIRECTION] == 1; i++) {
        // Works out the speed the coming update should have after the slide takes off its 0.075.
        // When the loop ends it belongs to the turning update, and the bounce must then leave 82 %
        // of it.
        speed = c->floats[SW_FLOAT_SPEED] - 0.075f;
        bench.sounds.clear();
        bench.step();
    }
    ASSERT_EQ(c->work[SW_WORK_DIRECTION], 0) << "turned back at " << c->x;
    EXPECT_FLOAT_EQ(c->floats[SW_FLOAT_SPEED], speed * 0.82f);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{102});
    EXPECT_EQ(ObjectBench::made_by(fx_particle_fan_create).size(), 1u);
    EXPECT_EQ(c->attack_hit, 1) << "the box widened 11 toward the wall struck the target in it";
    const TaskRef held(c);
    bench.step();
    // The strike is reported in the frame of the turn and acted on in the next, so the shot lives
    // one update longer than its blow.
    EXPECT_FALSE(held.alive()) << "its blow landed: spent";
}

TEST_F(VolleyTest, ALyingShotStrikesThePlayerTooAFlyingOneOnlyCreatures)
{
    floor();
    Task* p = bench.player(80, 355);
    // The body covers x 80 to 120 and y 355 to 403, so the shot at 100, 380 starts inside it. If a
    // flying shot could strike the player, it would do so at once.
    bench.player_boxes = {{HITBOX_PLAYER_BODY, 0, 0, 40, 48}};
    Task* c = volley(100, 380, 1);
    for (Task* s : sides())
        task_kill_with_destroy(s);
    bench.step(2);
    EXPECT_TRUE(bench.strikes.empty()) << "in flight it passes the player by";
    // Laid down in front of the player.
    const TaskRef held(c);
    c->x = 100;
    c->y = 395;
    // State 1 is the lying state. Setting it by hand, with the speed at 0, skips the flight and
    // the slide, so the strike must come from the state alone.
    c->state = 1;
    c->floats[SW_FLOAT_SPEED] = 0;
    bench.step();
    ASSERT_EQ(bench.strikes.size(), 1u);
    EXPECT_EQ(bench.strikes[0].damage, 2);
    // A blow on the player is reported as 2, where a struck weapon target gives 1. Either one
    // spends the shot on its next update.
    EXPECT_EQ(c->attack_hit, 2);
    bench.step();
    EXPECT_FALSE(held.alive()) << "its blow landed: spent";
    task_kill(p);
}

// Turns the solid-box lists over every frame, as the player does in the game.
void turner_create(Task* t)
{
    // Boxes added during a frame can be queried only after the lists have been turned over. This
    // object is spawned on list 2 and the carrier on list 3, so a query sees the box the carrier
    // added one frame earlier.
    t->update_fn = [](Task*) {
        coll_solidbox_begin_frame();
        return true;
    };
    t->destroy_fn = obj_destroy_release_slot;
}

// A solid box 60 x 10 that moves right 1 pixel a frame and is gone after int 0 frames.
void carrier_create(Task* t)
{
    t->update_fn = [](Task* c) {
        // Moves first and then registers, passing its motion of 1 to the right along with the box
        // so that whatever lies on it can be carried. The update that reaches the limit returns
        // false before adding a box, so the final frame adds none.
        c->x += 1.0f;
        if (++c->work[0] >= c->ints[0])
            return false;
        coll_solidbox_add(c->x, c->y, 60, 10, 0, 0, 0, c, 1.0f, 0.0f, 0);
        return true;
    };
    t->destroy_fn = obj_destroy_release_slot;
    // The record may have belonged to another object, and a leftover in this counter would end the
    // carrier too early.
    t->work[0] = 0;
}

TEST_F(VolleyTest, ALyingShotRidesASolidBoxAndFallsWhenItGoesKeepingItsLyingTime)
{
    floor();
    bench.spawn(2, turner_create);
    Task* carrier = bench.spawn(3, carrier_create, {.ints = {30}, .x = 80, .y = 300});
    // One frame adds the carrier's first box and the second makes it readable. A shot laid down
    // sooner would find nothing beneath it and start to fall.
    bench.step(2);
    Task* c = volley(100, 295, 1);
    for (Task* s : sides())
        task_kill_with_destroy(s);
    c->state = 1;
    c->floats[SW_FLOAT_SPEED] = 0.0f;
    c->floats[SW_FLOAT_VSPEED] = 0.0f;
    bench.step(10);
    EXPECT_EQ(c->state, 1);
    EXPECT_EQ(c->x, 110.0f) << "carried by the box's motion";
    const int32_t left = c->work[SW_WORK_SPIN];
    EXPECT_EQ(left, 240 - 10);
    while (carrier->active)
        bench.step();
    // The last box can still be read in the frame in which the carrier ends, so the shot loses its
    // support one frame later.
    bench.step();
    EXPECT_EQ(c->state, 0) << "falls again";
    while (c->state == 0 && bench.frame < 200)
        bench.step();
    EXPECT_EQ(c->state, 1) << "lies down where it lands";
    // After the reading of 230 the carrier lasts about 18 updates more, during which the countdown
    // goes on. A restart on landing would put it back near 240, so a value below 230 but above 190
    // shows that it was kept.
    EXPECT_LT(c->work[SW_WORK_SPIN], left) << "its lying time goes on, not restarted";
    EXPECT_GT(c->work[SW_WORK_SPIN], left - 40);
}

TEST_F(VolleyTest, MediaBrakeItsFallEnteringAndItsHeadwayLeaving)
{
    // The pictures add to one another. The first puts code 16 (medium 2) at x 100 to 200, the
    // second starts at column 20 and puts code 5 (medium 1) at x 300 to 400, both from y 210 down.
    bench.show_room(R"(
..........QQQQQQQQQQ........
..........QQQQQQQQQQ........
)",
                    {{'Q', 16}}, 0, 21);
    bench.show_room(R"(
..........WWWWWWWWWW
..........WWWWWWWWWW
)",
                    {{'W', 5}}, 20, 21);
    // Falling into medium 1 from the open at 0.75 a frame: 3 slower, but not upward.
    Task* in = volley(350, 209.5f, 1);
    for (Task* s : sides())
        task_kill_with_destroy(s);
    // Gravity brings 0.5 to 0.75 and the shot from 209.5 to 210.25, just across the surface.
    // Taking 3 from 0.75 would give -2.25, an upward throw, so the result is held at 0.
    in->floats[SW_FLOAT_VSPEED] = 0.5f;
    in->floats[SW_FLOAT_SPEED] = 0.0f;
    bench.sounds.clear();
    bench.step();
    ASSERT_EQ(in->work[SW_WORK_MEDIUM], 1);
    EXPECT_EQ(in->floats[SW_FLOAT_VSPEED], 0.0f);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{99});
    task_kill_with_destroy(in);

    // Out of medium 2 to the right, into the open: 40 % of its speed.
    Task* out = volley(198, 215, 1);
    for (Task* s : sides())
        task_kill_with_destroy(s);
    ASSERT_EQ(out->work[SW_WORK_MEDIUM], 2);
    out->floats[SW_FLOAT_VSPEED] = -0.09f;
    // One step of 3 takes the shot from 198 to 201, past the border at 200. The brake is applied
    // in that same update and leaves 1.2.
    out->floats[SW_FLOAT_SPEED] = 3.0f;
    bench.step();
    ASSERT_EQ(out->work[SW_WORK_MEDIUM], 0);
    EXPECT_FLOAT_EQ(out->floats[SW_FLOAT_SPEED], 3.0f * 0.4f);
}

// ---------------------------------------------------------------- the beam

struct BeamTest : SubweaponTest {
    Task* beam(float x, float y, int32_t arg)
    {
        return bench.spawn(SUBWEAPON_LIST, subweapon_k15_create, {.ints = {arg}, .x = x, .y = y});
    }
    // The beam keeps its strike box in the first four floats as left, top, width and height in
    // room coordinates, unlike the blade, whose box is relative to its position.
    static std::vector<float> box(const Task* t)
    {
        return {t->floats[0], t->floats[1], t->floats[2], t->floats[3]};
    }
};

TEST_F(BeamTest, TheTraceFindsTheFirstSolidColumnWithItsUnevenBoxInBothDirections)
{
    // A wall column at x 400..409, another at 200..209; water and area codes between.
    bench.show_room(R"(
#....~~~~~3333......#
#....~~~~~3333......#
#....~~~~~3333......#
)",
                    {{'~', 6}, {'3', 0x30}}, 20, 19);
    // The box is not symmetrical. Going right from 300 it starts at the muzzle and ends at 410, 10
    // past the face of the wall. Going left it runs from 190 to 310, 20 past the face at 210 and
    // 10 behind the muzzle. Without a wall it ends at 650 or begins at -10.
    const struct {
        float x;
        int32_t arg;
        int32_t state;
        std::vector<float> box;
        float x_after;
        int updates;
    } cases[] = {
        {300, 1, 1, {300, 190, 110, 20}, 400, 10},   // the wall 100 ahead
        {300, 0, 1, {190, 190, 120, 20}, 210, 10},   // the wall behind, facing left
        {420, 1, 2, {420, 190, 230, 20}, 640, 2},    // nothing ahead: to 650
        {150, 0, 2, {-10, 190, 170, 20}, 0, 2},      // nothing ahead: from -10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.x << (c.arg ? " right" : " left"));
        bench.sounds.clear();
        Task* t = beam(c.x, 200, c.arg);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{64});
        EXPECT_EQ(subweapon_live_count(15, -1), 1);
        const TaskRef held(t);
        bench.step();
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(box(t), c.box);
        EXPECT_EQ(t->x, c.x_after);
        std::vector<int> cells;
        int updates = 1;
        while (held.alive() && updates < 20) {
            // The picture is noted before each step. A beam that struck shows cells 7, 8 and 9 for
            // three updates apiece, nine in all, which with the tracing update makes ten; one that
            // met nothing ends on its second.
            cells.push_back(t->anim_seq);
            bench.step();
            updates++;
        }
        EXPECT_EQ(updates, c.updates);
        if (c.state == 1)
            EXPECT_EQ(cells, (std::vector<int>{7, 7, 7, 8, 8, 8, 9, 9, 9}));
        EXPECT_EQ(subweapon_live_count(15, -1), 0);
    }
}

TEST_F(BeamTest, ItStrikesEverythingOnItsLineOnceInTheFiringFrameButNotBeyondAWall)
{
    bench.show_room(R"(
#
#
#
)",
                    {}, 40, 19);
    Task* near = target(HITBOX_CREATURE_BODY, 350, 195, 10, 10);
    Task* far = target(HITBOX_CREATURE_BODY, 450, 195, 10, 10);
    beam(300, 200, 1);
    // Twelve updates outlast the ten of a beam with an impact, so a tally of 1 means that the box
    // was there for the firing frame alone and not for the whole picture.
    bench.step(12);
    EXPECT_EQ(near->work[1], 1);
    EXPECT_EQ(near->work[0], 12);
    EXPECT_EQ(far->work[1], 0) << "beyond the struck column";
}

TEST_F(BeamTest, ASolidBoxStopsItAndASixthWeaponBoxTakesItsOnlyStrike)
{
    Task* body = target(HITBOX_CREATURE_BODY, 350, 195, 10, 10);
    // Five weapon boxes registered before the beam's, on an earlier list.
    for (int i = 0; i < 5; i++)
        bench.spawn(4, target_create, {.ints = {HITBOX_PLAYER_ATTACK}, .floats = {10, 10 + 10 * float(i), 5, 5}});
    Task* t = beam(300, 200, 1);
    coll_solidbox_add(380, 150, 40, 100, 0, 0, 0, nullptr, 0, 0, 0);
    // No turner object runs in this test, so the lists are turned over once by hand. Without it
    // the beam would not see the solid box and would trace on past 380.
    coll_solidbox_begin_frame();  // what the queries read
    bench.step();
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->x, 380.0f) << "stopped at the box";
    // The beam tries to register its box in the firing frame only, so a full list costs it the
    // strike for good, while a blade in the same position gets another chance on its next update.
    EXPECT_EQ(body->work[1], 0) << "the weapon list was full";
}

TEST_F(BeamTest, FiredWhileTimeIsHeldItWaitsAndTracesWhenItResumes)
{
    Task* body = target(HITBOX_CREATURE_BODY, 350, 195, 10, 10);
    flag_words[3] |= SUBWEAPON_FW3_FROZEN;
    Task* t = beam(300, 200, 1);
    // The trace and the strike are put off together. If the beam used up its firing frame while
    // held, it would have no strike left once time went on.
    bench.step(5);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(body->work[1], 0);
    flag_words[3] &= ~SUBWEAPON_FW3_FROZEN;
    bench.step();
    EXPECT_EQ(t->state, 2);
    EXPECT_EQ(body->work[1], 1);
}

TEST_F(BeamTest, ItDrawsTheImpactMirroredAndTheFadingBeamFromItsStrip)
{
    bench.show_room(R"(
#
#
#
)",
                    {}, 40, 19);
    Task* t = beam(300, 200, 1);
    bench.step();
    std::vector<BenchDraw> draws = bench.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, "00prof.png");
    EXPECT_EQ(draws[0].blend, 4);
    // One draw carries two quads, the impact first and the beam after it. The checks below depend
    // on that order.
    ASSERT_EQ(draws[0].quad_count(), 2u);
    const GpuVertex* impact = draws[0].quad(0);
    EXPECT_EQ(impact[0].x, 400.0f - 16.0f);
    EXPECT_EQ(impact[0].y, 190.0f);
    const GpuVertex* strip = draws[0].quad(1);
    // The strip starts from the struck point less the box width of 110 and 2 more, at 288. It is
    // 100 long and ends at 388, so it overlaps the impact picture, which begins at 384, by 4
    // pixels and leaves no gap.
    EXPECT_EQ(strip[0].x, 400.0f - 110.0f - 2.0f);
    EXPECT_EQ(strip[0].y, 197.0f);
    EXPECT_NEAR(strip[1].x - strip[0].x, 100.0f, 0.01f);
    EXPECT_EQ(strip[0].colour >> 24, 255u);
    bench.step();
    // Alpha is the top byte of the packed colour. The first draw is at full strength and the
    // second at 255 - 64 = 191.
    EXPECT_EQ(bench.draws()[0].quad(1)[0].colour >> 24, 191u) << "the beam fades by 64";
    (void)t;
}

}  // namespace
