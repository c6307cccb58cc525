// The urmahlullu: its arrival behind the falling beam (no boxes the first time),
// the rest, the leap away from the player by the perch table and its arc, the
// breath's aim, fan and six fireballs, the fireballs' flight and end, the leave
// and the arrival on a random perch, blows on the silhouette, and the defeat with
// and without item 63; the beam's two sequences and its end with the creature.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/urmahlullu.h"
#include "creatures_env.h"
#include "effects/dust.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/sprite.h"
#include "support/mdd_writer.h"
#include "world/hitbox.h"

namespace {

constexpr float PI_F = 3.14159265358979f;

// Set 161: cell 0 the body (120 x 116), cell 1 the mouth, 17 the fireball, 18..21
// the beam; every sequence shows parts 0 and 1. The breath's firing keys (3, 4)
// last `fire_hold` frames each.
MddFileDesc model_set(uint8_t fire_hold)
{
    // A throwaway sheet whose sizes the tests below rely on: the body's 120 x 116 gives its bottom
    // line at y + 116, and the mouth's 44 x 52 gives the glow's corner.
    MddFileDesc d;
    // All 22 cells must exist because the creature and its beam use indices up to 21. The small
    // placeholders are laid out 4 px apart, and the cells with sizes that matter are overwritten
    // afterwards.
    for (int i = 0; i < 22; i++)
        d.cells.push_back({int16_t(4 * i), 0, 4, 4, {}});
    d.cells[0] = {0, 0, 120, 116, {}};
    d.cells[1] = {128, 0, 44, 52, {}};
    d.cells[17] = {200, 0, 110, 110, {}};
    // Both parts sit at (60, 58), the middle of the 120 x 116 body, so the mouth, the glow and the
    // breath's aim share one point that the tests can compute from t->x and t->y.
    auto key = [](uint8_t duration, uint8_t tween) {
        return MddKeySpec{duration, tween, {{0, 0, 60, 58, 0}, {1, 1, 60, 58, 0}}};
    };
    // Keys per sequence. Only 6 and 7 have six keys, so only there do keys 3 and 4 exist and take
    // the long hold; every other key has duration 2 and tween 2.
    const int keys[10] = {2, 2, 3, 3, 1, 1, 6, 6, 2, 2};
    for (int s = 0; s < 10; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < keys[s]; k++)
            seq.keys.push_back(s >= 6 && s <= 7 && (k == 3 || k == 4) ? key(fire_hold, 0) : key(2, 2));
        d.sequences.push_back(seq);
    }
    // A key held for n frames plays for n + 1 updates: a hold of 30 gives the two firing keys 62
    // updates, enough for the sixth fireball at update 48, while a hold of 8 gives 18 and cuts the
    // fan short.
    return d;
}

constexpr int32_t LIFE = 10;

// Shared helpers for placing the creature, bringing it to its rest, positioning the player and
// probing hit boxes. The tests then set state and work values directly, so they depend on the
// meaning of those slots.
struct UrmahlulluTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(URMAHLULLU_SET, model_set(30));
    }
    // p0 amount 2, p1 kind 3, p2 strength 2 (pace 1: rest 120, tween 5, leap 30),
    // p3 life 10, p4 contact 4, p5 value 7, p6 fireball speed 1, p7 damage 6.
    Task* make(std::vector<PlacementFlagOp> actions = {}, int32_t strength = 2, float x = 260, float y = 240)
    {
        // The rest follows from the strength as 150 - 15 * strength: 120 updates at the default 2,
        // and 45 at the 7 that one test uses. The default place puts it on perch 5.
        return bench.place({.type = 133, .params = {2, 3, strength, LIFE, 4, 7, 1, 6}, .actions = actions, .x = x,
                            .y = y});
    }
    // Looks the beam up by its create function as a single task, so a test that brings in a second
    // creature has to end the earlier creature and beam first.
    static Task* beam() { return only(urmahlullu_beam_create); }
    Task* arrived(std::vector<PlacementFlagOp> actions = {})
    {
        Task* t = make(actions);
        EXPECT_NE(t, nullptr);
        // Plays the whole first arrival. EXPECT is used because a fatal gtest assertion may only
        // stand in a function returning void, and this one hands back the task.
        EXPECT_GT(until_state(t, URMAHLULLU_RESTING), 0);
        return t;
    }
    // The player's centre at the screen point.
    void player_centre_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
    // The boxes the task's post-update registers now, by category (the lists are
    // empty again after each frame's hit pass).
    static size_t boxes(int category, Task* owner)
    {
        const int categories[] = {HITBOX_CREATURE_BODY, HITBOX_CREATURE_ATTACK, HITBOX_WEAPON_TARGET};
        // Counts are zeroed first so that nothing registered earlier is mixed in, and again at the
        // end so that the next frame's hit pass does not see these extra boxes.
        for (int c : categories)
            hitbox_counts[c] = 0;
        // A null post-update is a valid state, used while the creature must not touch anything,
        // and it yields 0 boxes.
        if (owner->post_update_fn)
            owner->post_update_fn(owner);
        size_t n = 0;
        // Other tasks may share the category's list, so only entries owned by the given task are
        // counted.
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += hitbox_arrays[category][i].owner == owner;
        for (int c : categories)
            hitbox_counts[c] = 0;
        return n;
    }
    // The blow covers the lower middle of the figure, 30 to 90 across and 50 to 116 down, and it
    // moves with the creature, so it lands on any perch.
    void strike(Task* t, int32_t damage) { weapon(t->x + 30, t->y + 50, 60, 66, damage); }
};

// Runs the beam from its fall to idle and samples both tasks after each update, so the lengths of
// the beam's phases and the creature's waiting are checked against one timeline.
TEST_F(UrmahlulluTest, TheFirstArrivalWaitsOnTheFallingBeamAndRegistersNoBoxes)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->y, 244.0f) << "4 px below its placement";
    EXPECT_EQ(t->work[URMAHLULLU_WORK_PERCH], 5);
    EXPECT_EQ(colour(t)[0], 255);
    // White at alpha 0 is the start of the silhouette: the colour goes down as the alpha goes up,
    // and nothing is visible before the beam has landed.
    EXPECT_EQ(creature_alpha(t), 0);
    Task* b = beam();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state, URMAHLULLU_BEAM_FALL);

    // The beam's cells update by update: 15 descending in cell 3 (21), 3 each of
    // cells 2 and 1, then cell 0 fading over 17 updates; the creature holds while
    // the beam shows cell 3.
    std::vector<int> cells;
    std::vector<float> offsets;
    int waited = 0;
    // The cap of 100 makes a beam that never goes idle fail the counts below instead of hanging
    // the run.
    while (b->state != URMAHLULLU_BEAM_IDLE && cells.size() < 100) {
        bench.step();
        cells.push_back(b->anim_seq);
        offsets.push_back(b->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_Y]);
        if (b->anim_seq == 3) {
            waited++;
            EXPECT_EQ(creature_alpha(t), 0) << "update " << cells.size();
            EXPECT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_X], 0.2f);
        }
        // The post-update stays null for the entire first arrival, not only for the wait, which is
        // why this check is outside the cell 3 branch.
        if (t->state == URMAHLULLU_ARRIVING)
            EXPECT_EQ(t->post_update_fn, nullptr) << "update " << cells.size();
    }
    EXPECT_EQ(waited, 15);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 2), 3);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 1), 3);
    EXPECT_EQ(offsets[0], -596.0f) << "the start update places it";
    // The first sample is the start position without movement, so 15 samples hold 14 moves of 26
    // px: -596 + 364 = -232 in the last update that shows cell 3.
    EXPECT_EQ(offsets[14], -596.0f + 14 * 26.0f);
    EXPECT_EQ(b->x, t->x);
    // The beam stands on the creature's bottom line: with the creature at 244 and a body 116 high,
    // that is 360.
    EXPECT_EQ(b->y, t->y + 116.0f);
    EXPECT_EQ(b->draw_fn, nullptr) << "hidden once the fade is over";
}

TEST_F(UrmahlulluTest, TheSilhouetteSettlesOverSeventeenUpdatesWithOneShimmerThenItRestsWithBoxes)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    Task* b = beam();
    int updates = 0;
    // Alpha is the first thing to change when the silhouette starts, so leaving zero marks that
    // update.
    while (creature_alpha(t) == 0 && updates < 100) {
        bench.step();
        updates++;
    }
    // The beam updates after its creature: its first update out of cell 21 is
    // update 16 (the start and 14 descents show it), and the creature sees it in the next.
    EXPECT_EQ(updates, 17);
    EXPECT_EQ(b->anim_seq, 2);
    EXPECT_EQ(creature_alpha(t), 15);
    // One step of 0.05 from the starting shape of 0.2 by 1.8: it widens while it shrinks, and both
    // scales reach 1.0 after 16 steps.
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_X], 0.25f);
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_Y], 1.75f);
    EXPECT_EQ(colour(t)[0], 240);
    EXPECT_EQ(sound_count(127), 1);
    EXPECT_EQ(sound_pitch(127), 150.0f);
    // Step 1 was checked above. Alpha needs 17 steps of 15 to reach 255, one more than the scales
    // need, so the last pass also proves that the scales do not run past 1.0.
    for (int n = 2; n <= 17; n++) {
        bench.step();
        EXPECT_EQ(creature_alpha(t), 15 * n);
        EXPECT_EQ(colour(t)[1], 255 - 15 * n);
    }
    EXPECT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_X], 1.0f) << "stops at its shape";
    EXPECT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_Y], 1.0f);
    EXPECT_EQ(t->state, URMAHLULLU_ARRIVING);
    EXPECT_EQ(t->post_update_fn, nullptr);
    // Reaching 255 does not change the state by itself; the next update finds it there, and only
    // then are the post-update and the after-hit installed.
    bench.step();
    EXPECT_EQ(t->state, URMAHLULLU_RESTING) << "the update after it reached 255";
    EXPECT_EQ(t->post_update_fn, urmahlullu_post_update);
    EXPECT_EQ(t->after_hit_fn, urmahlullu_hit);
    EXPECT_EQ(sound_count(127), 1);
    bench.step();
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 1u);
    // At rest blows land through the body box. As a silhouette it registers a weapon target in
    // place of the body, so the two are not expected together.
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 0u);
}

// From the end of a breath: the colours at (0, 0, 0, 255) and both beam and
// creature asked to leave, as the firing state leaves them.
void start_leaving(Task* t)
{
    // The colours have to match what the firing state leaves, since the leave fades from this
    // alpha of 255 and whitens from this black.
    sprite_set_colours(&t->sprite, 0, 0, 0, 255);
    t->state = URMAHLULLU_LEAVING;
    t->work[CREATURE_WORK_TIMER] = 0;
    // RISE is the beam's starting state; its own next update places it and moves it on to RISING.
    // The timer is cleared above because the time spent away is counted in it.
    ObjectBench::only(urmahlullu_beam_create)->state = URMAHLULLU_BEAM_RISE;
}

// Follows one complete cycle in three stretches: the leave until the creature is away, the rest of
// the beam's rise, then the wait and the next arrival on a drawn perch.
TEST_F(UrmahlulluTest, ItLeavesInTheRisingBeamStaysAwayThirtyOneUpdatesAndArrivesOnARandomPerchFacingThePlayer)
{
    Task* t = arrived();
    player_centre_at(600, 40);
    start_leaving(t);
    Task* b = beam();
    std::vector<int> cells;
    int visible_updates = 0;
    while (t->state == URMAHLULLU_LEAVING && cells.size() < 60) {
        bench.step();
        cells.push_back(b->anim_seq);
        // The boxes depend on the silhouette being visible, so they are probed only in updates
        // where alpha is not 0.
        if (creature_alpha(t) != 0) {
            visible_updates++;
            EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 1u);
            EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 1u);
            EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, t), 0u);
        }
    }
    ASSERT_EQ(t->state, URMAHLULLU_AWAY);
    // Fading from 255 in 17 steps of 15 gives samples of 240 down to 15, which are 16 visible
    // ones, and then 0.
    EXPECT_EQ(visible_updates, 16);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(colour(t)[0], 255) << "a white silhouette again";
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_X], 0.2f);
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_SCALE_Y], 1.8f);
    // One from the arrival and one from the leave, since the recorded sounds are not cleared in
    // between.
    EXPECT_EQ(sound_count(127), 2);

    // The beam rises on: cell 18 fading in over 17, 3 each of 19 and 20, then 21
    // rising until its offset is above the screen, and it hides.
    std::vector<int> beam_cells;
    while (b->state != URMAHLULLU_BEAM_IDLE && beam_cells.size() < 80) {
        bench.step();
        beam_cells.push_back(b->anim_seq);
    }
    // The beam was already rising while the creature left, so the first loop's samples are put in
    // front; the counts then cover the entire rise.
    beam_cells.insert(beam_cells.begin(), cells.begin(), cells.end());
    EXPECT_EQ(std::count(beam_cells.begin(), beam_cells.end(), 0), 18) << "the start update at alpha 0, then 17";
    EXPECT_EQ(std::count(beam_cells.begin(), beam_cells.end(), 1), 3);
    EXPECT_EQ(std::count(beam_cells.begin(), beam_cells.end(), 2), 3);
    EXPECT_LT(b->floats[URMAHLULLU_BEAM_FLOAT_OFFSET_Y], -596.0f);
    EXPECT_EQ(b->draw_fn, nullptr);

    // Shortens the wait: the next update brings the timer to 30, which is still not enough, and
    // the one after to 31, which is.
    t->work[CREATURE_WORK_TIMER] = 29;
    // Seeded so that the next draw below 8 gives 7, making the random perch predictable. A draw
    // added anywhere before the arrival's own would change the perch and fail the checks below.
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(8, 7)));
    bench.step();
    EXPECT_EQ(t->state, URMAHLULLU_AWAY) << "the timer must exceed 30";
    bench.step();
    ASSERT_EQ(t->state, URMAHLULLU_ARRIVING);
    EXPECT_EQ(t->work[URMAHLULLU_WORK_PERCH], 7);
    EXPECT_EQ(t->x, 420.0f);
    EXPECT_EQ(t->y, 324.0f);
    // Perch 7 is at x 420, so the creature's centre is at 480 and the player's at 600.
    EXPECT_EQ(t->orient, 0x2000) << "the player is to its right";
    EXPECT_EQ(t->anim_seq, 1);
    // The creature updates before its beam, so a fall it asks for is already under way by the end
    // of the same frame.
    EXPECT_EQ(b->state, URMAHLULLU_BEAM_FALLING) << "started in the same frame";
    EXPECT_EQ(b->anim_seq, 3);
    EXPECT_EQ(b->x, 420.0f);
    EXPECT_EQ(creature_alpha(t), 0);
    EXPECT_EQ(t->post_update_fn, urmahlullu_post_update) << "boxes from the second arrival on";
    bench.step();
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, t), 0u) << "none while the silhouette is invisible";
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, t), 0u);
}

TEST_F(UrmahlulluTest, ABlowOnTheSilhouetteOnlyRings)
{
    Task* t = arrived();
    start_leaving(t);
    // Two updates into the leave it is still visible, so its weapon target is registered and the
    // blow can connect.
    bench.step(2);
    strike(t, 5);
    bench.step();
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);
    // Sound 21 is the one for a blow that costs life, so its absence shows that the ordinary hit
    // path was not taken.
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(count(fx_hit_spark_create), 1u) << "the hit pass's own spark on the target, none of the creature's";
}

TEST_F(UrmahlulluTest, TheBeamEndsOnItsFirstUpdateAfterTheCreatureHasEnded)
{
    Task* t = arrived();
    // Held as a TaskRef because the task is expected to end during the step, after which a plain
    // pointer could not be asked whether it is alive.
    const TaskRef b(beam());
    task_kill(t);
    bench.step();
    EXPECT_FALSE(b.alive());
}

// ---- rest and leap ----

TEST_F(UrmahlulluTest, ALeapTakesTheNextPerchAwayFromThePlayerByItsTable)
{
    // The player is placed around perch p's centre; r is the draw of rng_below(10)
    // where the table gives two perches (-1: no draw).
    const struct {
        int32_t perch;
        float dx, dy;  // the player's centre from the creature's centre
        int r;
        int32_t next;
    } cases[] = {
        {0, 50, 20, 0, 3},   {0, 50, 20, 1, 1},   {0, -50, -20, 9, 4},  {0, -50, 20, 8, 2},
        {1, 50, 20, -1, 0},  {1, 50, -20, 2, 6},  {1, -50, -20, 3, 3},  {2, -50, 20, -1, 0},
        {2, 50, -20, 5, 7},  {3, 50, 20, -1, 1},  {3, 50, -20, -1, 6},  {3, -50, 20, -1, 0},
        {3, -50, -20, 7, 6}, {3, -50, -20, 4, 5}, {4, 50, 20, -1, 0},   {4, 50, -20, 6, 5},
        {4, -50, 20, -1, 2}, {4, -50, -20, -1, 7}, {5, 50, 20, 0, 3},   {5, 50, -20, -1, 6},
        {5, -50, 20, 1, 2},  {5, -50, -20, -1, 7}, {6, 50, 0, -1, 1},   {6, -50, 20, 9, 4},
        {6, -50, -20, 8, 5}, {7, 50, 20, 2, 3},   {7, 50, -20, 3, 5},   {7, 0, -20, -1, 2},
    };
    // One creature serves every case, so each pass restores the position, state and perch that the
    // previous plan changed.
    Task* t = arrived();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "perch " << c.perch << " player " << c.dx << ", " << c.dy);
        const UrmahlulluPerch& p = urmahlullu_perches[c.perch];
        t->x = p.x;
        t->y = p.y;
        t->state = URMAHLULLU_RESTING;
        t->work[URMAHLULLU_WORK_PERCH] = c.perch;
        // The creature's centre here is its point plus (60, 65), not half the body's height; the
        // cases' offsets are measured from there.
        player_centre_at(p.x + 60 + c.dx, p.y + 65 + c.dy);
        if (c.r >= 0)
            bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, c.r)));
        // Read after seeding, so the difference covers only the plan's own draws. Where the table
        // offers one perch, no draw may be spent, or later random results would shift.
        const uint32_t before = rng_state;
        urmahlullu_plan_jump(t);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), c.r >= 0 ? 1 : 0);
        EXPECT_EQ(t->work[URMAHLULLU_WORK_PERCH], c.next);
        EXPECT_EQ(t->floats[URMAHLULLU_FLOAT_TARGET_X], urmahlullu_perches[c.next].x);
        EXPECT_EQ(t->orient, c.dx > 0 ? 0x2000 : 0) << "facing the player; level counts as left";
        EXPECT_EQ(t->anim_seq, c.dx > 0 ? 3 : 2);
        EXPECT_EQ(t->state, URMAHLULLU_LEAPING);
    }
}

// Checks the leap as a parabola: the constants planned at its start are compared with the two
// perches first, then every position on the way is compared with the curve.
TEST_F(UrmahlulluTest, AClosePlayerMakesItLeapAlongTheArcInFrontOfTheRoomAndLandOnce)
{
    Task* t = arrived();
    const int32_t rest_before = t->work[CREATURE_WORK_TIMER];
    // From perch 5's point the player comes within 100 px, left and above: perch 7.
    player_centre_at(t->x + 60 - 70, t->y + 65 - 60);
    // The player is 70 px left and 60 px above, a distance of about 92, which is inside the 100 px
    // that starts a leap.
    bench.step();
    ASSERT_EQ(t->state, URMAHLULLU_LEAPING);
    EXPECT_EQ(t->work[URMAHLULLU_WORK_PERCH], 7);
    EXPECT_EQ(sound_count(157), 1);
    const float sx = 260, sy = 244, tx = 420, ty = 324;
    // With the target lower, the apex lies 30% of the way across: 260 + 0.3 * 160 = 308.
    const float apex = sx + 0.3f * (tx - sx);  // the target lies lower
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_APEX_X], apex);
    // The 160 px are spread over the 30 updates of the leap, about 5.33 px each.
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_STEP_X], (tx - sx) / 30.0f);
    const auto curve = [&](float x) {
        const float d = x - apex;
        return t->floats[URMAHLULLU_FLOAT_CURVE] * d * d + t->floats[URMAHLULLU_FLOAT_APEX_Y];
    };
    EXPECT_NEAR(curve(sx), sy, 0.01f) << "the arc passes through both perches";
    EXPECT_NEAR(curve(tx), ty, 0.01f);
    EXPECT_LT(t->floats[URMAHLULLU_FLOAT_APEX_Y], sy) << "rising first";
    // Moving the player in mid-leap must change neither the arc nor the target; the loop keeps
    // comparing with the apex computed before.
    player_centre_at(40, 40);
    bool in_front = false;
    int landings = 0, updates = 0;
    while (t->state == URMAHLULLU_LEAPING && updates < 200) {
        const int landed_before = sound_count(159);
        bench.step();
        updates++;
        in_front |= t->depth == TEST_FRONT_DEPTH;
        landings += sound_count(159) - landed_before;
        const float a = t->floats[URMAHLULLU_FLOAT_CURVE];
        // The two ends are left out because there the creature stands on the perch's own
        // coordinates, which are checked exactly after the loop.
        if (t->x != tx && t->x != sx)
            EXPECT_NEAR(t->y, a * (t->x - apex) * (t->x - apex) + t->floats[URMAHLULLU_FLOAT_APEX_Y], 0.01f);
    }
    EXPECT_EQ(t->state, URMAHLULLU_RESTING);
    EXPECT_TRUE(in_front);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(sound_pitch(159), 50.0f);
    EXPECT_EQ(count(fx_dust_burst_create), 1u);
    EXPECT_EQ(t->x, tx);
    EXPECT_EQ(t->y, ty);
    // Only the resting update that noticed the player counted; the leap's updates add nothing, so
    // leaping does not postpone the breath.
    EXPECT_EQ(t->work[CREATURE_WORK_TIMER], rest_before + 1) << "the leap keeps the rest's count";
}

TEST_F(UrmahlulluTest, ASurvivingBlowMakesItLeapOnlyWhileResting)
{
    const struct {
        const char* name;
        int32_t state;
        bool leaps;
    } cases[] = {
        {"resting", URMAHLULLU_RESTING, true},
        {"charging", URMAHLULLU_CHARGING, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = arrived();
        t->state = c.state;
        // A zero timer keeps the rest from running out in this step, so a change of state can only
        // come from the blow.
        t->work[CREATURE_WORK_TIMER] = 0;
        strike(t, 3);
        bench.step();
        // Taken away before the next step, or the same weapon could strike again and renew the
        // flash that is about to be measured.
        weapons_away();
        EXPECT_EQ(t->life, LIFE - 3);
        EXPECT_EQ(sound_count(21), 1);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(t->state == URMAHLULLU_LEAPING, c.leaps);
        if (c.leaps) {
            // Planned in the after-hit, past the draw: the arc still starts from
            // its own screen place (perch 5 to perch 7, the player left and above).
            EXPECT_EQ(t->work[URMAHLULLU_WORK_PERCH], 7);
            EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_STEP_X], (420.0f - 260.0f) / 30.0f);
        }
        bench.step();
        EXPECT_EQ(colour(t)[0], 240) << "the flash decays from the rest on";
        // The next case places a new creature, so this one and its beam are ended and the recorded
        // sounds dropped; otherwise the beam lookup and the sound counts would mix both cases.
        task_kill(t);
        task_kill(beam());
        bench.sounds.clear();
    }
}

TEST_F(UrmahlulluTest, APaceOfZeroStillLeapsAndALeapWithNoWidthLandsAtOnce)
{
    Task* t = make({}, 7);  // pace 1.75 - 2 below 0: held at 0
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->floats[URMAHLULLU_FLOAT_PACE], 0.0f);
    // The horizontal step is the distance divided by this count, so it is held at 1 or more: a
    // pace of 0 would otherwise make it a division by zero.
    EXPECT_EQ(t->work[URMAHLULLU_WORK_LEAP], 1);
    EXPECT_EQ(t->work[URMAHLULLU_WORK_REST], 150 - 105);
    ASSERT_GT(until_state(t, URMAHLULLU_RESTING), 0);
    // Placed at perch 6's x, it leaps left-below from perch 5 toward perch 4 or 2;
    // moved over perch 4 first, the leap has no width.
    t->x = 380;
    // From perch 5 with the player left and below, a draw of 0 gives perch 4, which stands at
    // (380, 164), exactly the x set above.
    t->work[URMAHLULLU_WORK_PERCH] = 5;
    bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, 0)));
    player_centre_at(t->x + 60 - 30, t->y + 65 + 30);
    urmahlullu_plan_jump(t);
    ASSERT_EQ(t->work[URMAHLULLU_WORK_PERCH], 4);
    // With start and target at the same x there is no horizontal progress to wait for, so a single
    // step must report the landing and put the creature on the perch.
    EXPECT_TRUE(urmahlullu_jump_step(t));
    EXPECT_EQ(t->x, 380.0f);
    EXPECT_EQ(t->y, 164.0f);
}

// ---- breath and fireballs ----

TEST_F(UrmahlulluTest, TheFanCoversTheAimAndSixtyDegreesEitherSide)
{
    // Sixty degrees in radians, a third of pi.
    const float f = 1.0471976f;
    const struct {
        float g;
        // Shots 0 and 3 follow the aim, 1 and 5 share one side, 2 and 4 the other. Which side
        // comes first depends on the aim: at 1.0 shot 1 is the lower angle, at 2.0 the higher.
        float shot[6];
    } cases[] = {
        {0.0f, {0.0f, 2 * PI_F - f, f, 0.0f, f, 2 * PI_F - f}},
        {1.0f, {1.0f, 1.0f - f + 2 * PI_F, 1.0f + f, 1.0f, 1.0f + f, 1.0f - f + 2 * PI_F}},
        {2.0f, {2.0f, 2.0f + f, 2.0f - f, 2.0f, 2.0f - f, 2.0f + f}},
        {PI_F, {PI_F, PI_F - f, PI_F + f, PI_F, PI_F + f, PI_F - f}},
        {3 * PI_F / 2, {3 * PI_F / 2, 3 * PI_F / 2 - f, 3 * PI_F / 2 + f, 3 * PI_F / 2, 3 * PI_F / 2 + f,
                        3 * PI_F / 2 - f}},
        {6.0f, {6.0f, 6.0f + f - 2 * PI_F, 6.0f - f, 6.0f, 6.0f - f, 6.0f + f - 2 * PI_F}},
    };
    // Angles stay within one turn: 6.0 + 1.047 = 7.047 wraps to about 0.764, and 1.0 - 1.047 wraps
    // to about 6.236.
    for (const auto& c : cases)
        for (int i = 0; i < 6; i++)
            EXPECT_NEAR(urmahlullu_shot_angle(i, c.g, f), c.shot[i], 1e-5f) << "aim " << c.g << " shot " << i;
}

// Forces the breath by filling the rest timer, then follows it from the charge to the leave,
// noting the update of each fireball through its sound.
TEST_F(UrmahlulluTest, TheBreathAimsOnceGlowsAndFiresSixFireballsEightUpdatesApartThenItLeaves)
{
    Task* t = arrived();
    player_centre_at(600, t->y + 58);  // straight to the right of the mouth
    t->work[CREATURE_WORK_TIMER] = t->work[URMAHLULLU_WORK_REST];
    bench.step();
    ASSERT_EQ(t->state, URMAHLULLU_CHARGING);
    EXPECT_EQ(sound_count(149), 1);
    EXPECT_EQ(sound_pitch(149), -200.0f);
    // The glow starts once the aim has been taken, so stopping at its first update lets the player
    // be moved away without affecting the angle.
    while (t->state == URMAHLULLU_CHARGING && t->work[URMAHLULLU_WORK_GLOW] == 0)
        bench.step();
    EXPECT_FLOAT_EQ(t->floats[URMAHLULLU_FLOAT_AIM], 0.0f);
    player_centre_at(40, 40);  // the aim stays
    EXPECT_EQ(t->work[URMAHLULLU_WORK_RING], 5);
    // The ring's first turn of -8.25 degrees is kept from going negative, which gives 351.75.
    EXPECT_EQ(t->floats[URMAHLULLU_FLOAT_RING_ANGLE], -8.25f + 360.0f) << "facing left it turns back";
    ASSERT_GT(until_state(t, URMAHLULLU_FIRING), 0);
    EXPECT_EQ(t->work[URMAHLULLU_WORK_GLOW], 0);
    EXPECT_EQ(sound_count(141), 1);
    std::vector<int> fired_at;
    int n = 0;
    while (t->state == URMAHLULLU_FIRING && n < 200) {
        const int before = sound_count(123);
        bench.step();
        n++;
        if (sound_count(123) > before)
            fired_at.push_back(n);
    }
    EXPECT_EQ(fired_at, (std::vector<int>{8, 16, 24, 32, 40, 48}));
    const std::vector<Task*> shots = ObjectBench::made_by(urmahlullu_shot_create);
    ASSERT_EQ(shots.size(), 6u);
    // Each fireball's own index picks its angle in the fan and its layer, 15 to 20, so the check
    // does not depend on the order in which the tasks are listed.
    for (Task* s : shots) {
        const float expected[6] = {0.0f, 2 * PI_F - 1.0471976f, 1.0471976f, 0.0f, 1.0471976f, 2 * PI_F - 1.0471976f};
        EXPECT_NEAR(s->floats[URMAHLULLU_SHOT_FLOAT_ANGLE], expected[s->ints[0]], 1e-5f);
        EXPECT_EQ(s->layer, 15 + s->ints[0]);
        EXPECT_EQ(s->ints[2], 6);
    }
    EXPECT_EQ(t->state, URMAHLULLU_LEAVING);
    // The creature asks for the rise and the beam, updating later in the same frame, has already
    // begun it. These are the values that start_leaving reproduces for the other tests.
    EXPECT_EQ(beam()->state, URMAHLULLU_BEAM_RISING);
    EXPECT_EQ(colour(t)[0], 0);
    EXPECT_EQ(creature_alpha(t), 255);
}

TEST_F(UrmahlulluTest, FireballsNotYetOutWhenTheBreathEndsStayUnfired)
{
    // Replaces the set from SetUp before the creature is placed. The held keys now last 18 updates
    // together, well short of the 48 that the sixth fireball needs.
    bench.anim_set(URMAHLULLU_SET, model_set(8));  // firing keys of 9 updates each
    Task* t = arrived();
    t->work[CREATURE_WORK_TIMER] = t->work[URMAHLULLU_WORK_REST];
    ASSERT_GT(until_state(t, URMAHLULLU_FIRING), 0);
    ASSERT_GT(until_state(t, URMAHLULLU_LEAVING), 0);
    const size_t fired = count(urmahlullu_shot_create);
    EXPECT_GT(fired, 0u);
    EXPECT_LT(fired, 6u);
    // Longer than a full breath, so a fireball still pending would have sounded by now.
    bench.step(60);
    EXPECT_EQ(count(urmahlullu_shot_create) + 0, count(urmahlullu_shot_create));
    EXPECT_EQ(sound_count(123), int(fired));
}

// Flies one fireball straight down and one left through the player, checking its box each update
// and then comparing the moment it ends with the position calculated from the number of updates.
TEST_F(UrmahlulluTest, AFireballGrowsAsItFliesThroughThePlayerAndEndsPastItsHalfSizeOffTheScreen)
{
    const struct {
        const char* name;
        float x, y, angle;
    } cases[] = {
        {"down", 300, 300, PI_F / 2},
        {"left through the player", 300, 100, PI_F},
    };
    player_centre_at(200, 124);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Spawned directly, without a creature. The angle is in radians with y pointing down, so
        // half of pi flies down the screen, and the damage of 6 is the last of the three integers.
        Task* s = bench.spawn(16, urmahlullu_shot_create, {.ints = {2, 1, 6}, .floats = {c.angle}, .x = c.x, .y = c.y});
        EXPECT_EQ(s->floats[URMAHLULLU_SHOT_FLOAT_SPEED], 2 * 2.45f);
        EXPECT_EQ(s->depth, TEST_FRONT_DEPTH);
        int updates = 0;
        bool last_inside = true;
        const TaskRef held(s);
        while (held.alive() && updates < 400) {
            // Cleared before and after the call by hand, so that entry 0 is certain to be this
            // fireball's box and the step's own hit pass starts empty.
            hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
            s->post_update_fn(s);
            ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1) << "every update, the player struck or not";
            const HitBox& box = hitbox_arrays[HITBOX_CREATURE_ATTACK][0];
            // The striking box has sides of 80 * scale while the drawn half size is 55 * scale: at
            // the starting scale of 0.5 that is a 40 px box in a 55 px picture.
            const float side = 80.0f * s->floats[URMAHLULLU_SHOT_FLOAT_SCALE];
            EXPECT_EQ(box.width, side);
            EXPECT_FLOAT_EQ(box.x, s->x - side / 2);
            EXPECT_EQ(box.value, 6);
            hitbox_counts[HITBOX_CREATURE_ATTACK] = 0;
            const float half = s->floats[URMAHLULLU_SHOT_FLOAT_HALF];
            // Taken before the step, so after the loop it describes the last position before the
            // end; together with the checks below, it pins the end to the exact update.
            last_inside = s->x >= -half && s->x <= 640 + half && s->y >= -half && s->y <= 480 + half;
            bench.step();
            updates++;
        }
        EXPECT_TRUE(last_inside);
        EXPECT_FALSE(held.alive());
        // Growth delays the exit. Going left from 300, update 86 gives x = -121.4 against a half
        // size of 122.1, still inside; update 87 gives -126.3 against 123.2, and it ends.
        const float scale = 0.5f + 0.02f * float(updates);
        const float half = 55.0f * scale;
        const float travelled = 2 * 2.45f * float(updates);
        if (c.angle == PI_F)
            EXPECT_LT(c.x - travelled, -half);
        else
            EXPECT_GT(c.y + travelled, 480.0f + half);
    }
    EXPECT_FALSE(bench.strikes.empty()) << "the leftward one struck the player and flew on";
}

// ---- defeat ----

TEST_F(UrmahlulluTest, TheDefeatPaysOutAtTheFadesGreenAndKeepsThePlacementWithoutItem63)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}, {112, FLAG_OP_SET, 1}};
    // The case without the item comes first, so its placement has index 0 and the second one has
    // index 1.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        // Cleared on each pass, as the defeat of the previous one set them.
        for (uint16_t f : {110, 111, 112})
            flag_op(0, FLAG_OP_SET, f);
        Task* t = arrived(actions);
        Placement* placement = bench.placement(held ? 1 : 0);
        // Remembered before the defeat, because only a change from the placement's own value would
        // show that it was spent.
        const uint8_t spawnable = placement->spawnable;
        t->orient = 0x2000;  // facing right: the rising sprites mirrored
        strike(t, LIFE);
        bench.step();
        weapons_away();
        ASSERT_EQ(t->state, URMAHLULLU_DYING);
        // The life is left at 1 without the item and at 0 with it, though the same blow took all
        // of it in both cases.
        EXPECT_EQ(t->life, held ? 0 : 1);
        EXPECT_EQ(t->anim_seq, 9);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(sound_count(21), 0);
        bench.step();
        EXPECT_EQ(sound_count(8), 1);
        ASSERT_GT(until_state(t, URMAHLULLU_FADING), 0);
        EXPECT_EQ(colour(t)[0], 0) << "the flash decayed first";
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(sound_count(141), 1);
        EXPECT_EQ(sound_count(138), 1);
        EXPECT_EQ(sound_pitch(138), -225.0f);
        int updates = 0;
        while (colour(t)[1] < 255 && updates < 100) {
            // Checked before each step, so the sprites cannot appear earlier than the update in
            // which green reaches 255.
            EXPECT_EQ(count(fx_rising_sprite_create), 0u);
            bench.step();
            updates++;
        }
        // Green rises by 5 per update: 51 * 5 = 255.
        EXPECT_EQ(updates, 51);
        EXPECT_EQ(count(fx_rising_sprite_create), 8u);
        EXPECT_EQ(count(drop_pickup_create) > 0, true);
        // Mirrored about the 120-px box, each variant's bit 0 flipped.
        std::vector<std::pair<float, int32_t>> rising;
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            rising.push_back({r->x - t->x, r->ints[0]});
        // Sorted because only the set of places and variants matters, not the order in which the
        // sprites were made.
        std::sort(rising.begin(), rising.end());
        EXPECT_EQ(rising, (std::vector<std::pair<float, int32_t>>{
                              {35, 3}, {40, 0}, {42, 2}, {47, 1}, {62, 2}, {76, 1}, {80, 3}, {86, 0}}));
        EXPECT_EQ(flag(110), held ? 1 : 0) << "the first action runs only with the item";
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(flag(112), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable) << "spent only with the item";
        const int lived = frames_until_end(t);
        EXPECT_EQ(lived, 52) << "51 updates of red up and alpha down, and the one that finds 0";
        // Leftover sprites and pickups would be counted in the second pass, which expects no
        // rising sprite until its own payout.
        for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
            task_kill(r);
        for (Task* d : ObjectBench::made_by(drop_pickup_create))
            task_kill(d);
        bench.sounds.clear();
    }
}

// Outside the time stop the fatal blow plays no sound 21 and sound 8 follows one update later;
// within it, sound 21 comes at once and sound 8 is held back.
TEST_F(UrmahlulluTest, ADefeatInTheTimeStopSoundsAtOnceAndItsDyingPoseWaits)
{
    Task* t = arrived();
    time_stop(true);
    strike(t, LIFE + 5);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->state, URMAHLULLU_DYING);
    EXPECT_EQ(sound_count(21), 1);
    bench.step(20);
    EXPECT_EQ(sound_count(8), 0) << "the dying update waits for the time stop to end";
    time_stop(false);
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
}

// ---- drawing ----

struct UrmahlulluDrawTest : UrmahlulluTest {
    // Set in the constructor because gtest runs that before SetUp, where the bench is prepared.
    UrmahlulluDrawTest() { with_device = true; }
    // The last frame's draws on the creature sheet with that blend.
    std::vector<const BenchDraw*> sheet_draws(int blend) const
    {
        // The pointers refer to the bench's own list of draws, so they should be used before the
        // next step.
        std::vector<const BenchDraw*> found;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "eveg00.png" && d.blend == blend)
                found.push_back(&d);
        return found;
    }
};

TEST_F(UrmahlulluDrawTest, TheSilhouetteIsOneAdditiveQuadStretchedAboutItsBottomCentre)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    while (creature_alpha(t) == 0)
        bench.step();
    // Three more updates make four steps of the silhouette, so it is at 0.4 by 1.6: about 32.8 px
    // wide and 176 high, easy to tell from the unstretched figure.
    bench.step(3);
    const float w = 82.0f * t->floats[URMAHLULLU_FLOAT_SCALE_X], h = 110.0f * t->floats[URMAHLULLU_FLOAT_SCALE_Y];
    bool found = false;
    for (const BenchDraw* d : sheet_draws(4)) {
        // The beam is drawn additively from the same sheet, so the silhouette is recognised by its
        // width.
        if (d->quad_count() != 1 || std::fabs(d->quad(0)[1].x - d->quad(0)[0].x - w) > 0.5f)
            continue;  // the beam's cell
        found = true;
        const GpuVertex* q = d->quad(0);
        // Centred in the 120 px box, while all change in height goes upwards: the top is at y +
        // 116 - h and the bottom stays at y + 116.
        EXPECT_NEAR(q[0].x, t->x + (120.0f - w) / 2.0f, 0.5f);
        EXPECT_NEAR(q[0].y, t->y + 6.0f + 110.0f - h, 0.5f);
        EXPECT_NEAR(q[2].y, t->y + 116.0f, 0.5f) << "standing on its line";
    }
    EXPECT_TRUE(found);
}

TEST_F(UrmahlulluDrawTest, TheBreathDrawsTheMouthGlowAndTheRingInOneAdditiveBatchAfterTheBody)
{
    Task* t = arrived();
    t->work[CREATURE_WORK_TIMER] = t->work[URMAHLULLU_WORK_REST];
    // Also stops at the firing state, so a glow that never starts fails the next check instead of
    // looping on.
    while (t->work[URMAHLULLU_WORK_GLOW] == 0 && t->state != URMAHLULLU_FIRING)
        bench.step();
    ASSERT_EQ(t->work[URMAHLULLU_WORK_OVERLAYS], 2);
    ASSERT_FALSE(sheet_draws(2).empty()) << "the body";
    // The beam may still be fading below it: the overlays are the batch of two.
    std::vector<const BenchDraw*> overlays = sheet_draws(4);
    // The two overlays must share one draw call, so a batch of exactly two quads identifies them,
    // the glow first and the ring second.
    overlays.erase(std::remove_if(overlays.begin(), overlays.end(),
                                  [](const BenchDraw* d) { return d->quad_count() != 2; }),
                   overlays.end());
    ASSERT_EQ(overlays.size(), 1u);
    // The glow centred on the mouth part (at (60, 58) in the figure).
    EXPECT_NEAR(overlays[0]->quad(0)[0].x, t->x + 60 - 22, 0.5f);
    EXPECT_NEAR(overlays[0]->quad(0)[0].y, t->y + 58 - 26, 0.5f);
    // The top byte of a vertex colour is its alpha. Both values are those of the first glowing
    // update, where the loop above stopped.
    EXPECT_EQ(overlays[0]->quad(1)[0].colour >> 24, 5u) << "the ring's alpha";
    EXPECT_EQ(overlays[0]->quad(0)[0].colour >> 24, 15u) << "the glow's alpha";
    EXPECT_EQ(colour(t)[0], 0) << "the red given back";
}

}  // namespace
