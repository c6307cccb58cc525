// The ba: its numbers by level, the boxes of each state, waking by its target,
// the drop by key and the rise, the draw after each hover cycle (ring, rise or
// glide), the glide, the core's one blow in 15 frames, the death with its payout
// and white fade, and its shot.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/ba.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "render/anim.h"
#include "render/view.h"

namespace {

// Hover keys lift the core by 2 each; asleep one key; the drop four keys.
constexpr float CORE_X = 90.0f, CORE_Y = 40.0f;

// Builds one animation set. Sequence 1 gets a single key, sequence 2 as many as keys_of_last says,
// and the others four; with one sequence, as for the legs and wings, keys_of_last has no effect.
MddFileDesc part_set(int sequences, int keys_of_last)
{
    MddFileDesc d;
    for (int i = 0; i < 9; i++)
        d.cells.push_back({int16_t(40 * i), 200, 40, 40, {}});
    // Replaces the ninth of the 40 x 40 cells made above with one of 26 x 8.
    d.cells[8] = {400, 200, 26, 8, {}};
    for (int s = 0; s < sequences; s++) {
        MddSequenceSpec seq{true, {}};
        const int keys = s == 1 ? 1 : s == 2 ? keys_of_last : 4;
        // Key k carries one point at (90, 40 + 2k), so four keys give y 40, 42, 44 and 46. The
        // core's box is expected around this point, which is why it shifts with the key being
        // shown.
        for (int k = 0; k < keys; k++)
            seq.keys.push_back({2, 2, {{0, 0, int16_t(CORE_X), int16_t(CORE_Y + 2 * k), 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

constexpr int32_t LIFE = 3;
constexpr float PLACED_X = 300.0f, PLACED_Y = 100.0f;  // the anchor at (380, 160)

struct BaTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(BA_SET_BODY, part_set(3, 4));
        bench.anim_set(BA_SET_LEGS, part_set(1, 0));
        bench.anim_set(BA_SET_WINGS, part_set(1, 0));
    }
    // p0 variant 0, p1 kind 2, p2 level, p3 life 3, p4 contact 4, p5 asleep 5,
    // p6 shot speed 1, p7 shot life 1, p8 shot damage 6.
    Task* make(int32_t level = 0, float x = PLACED_X, float y = PLACED_Y, std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 96, .params = {0, 2, level, LIFE, 4, 5, 1, 1, 6}, .actions = actions,
                            .x = x, .y = y});
    }
    static AnimInstance* body(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[BA_PTR_BODY]); }
    // Null while the pool has no room for the follower, so a test that fills the pool has to check
    // it before use.
    static Task* core(const Task* t) { return static_cast<Task*>(t->ptrs[BA_PTR_CORE]); }
    void wake(Task* t)
    {
        // The model's origin is (x - 90, y - 60), and the box is laid over the sleeping target
        // from there. The weapon is taken away after one step so that the same strike cannot also
        // land on later states.
        weapon(t->x - 90 + 63, t->y - 60, 54, 65, 1);
        bench.step();
        weapons_away();
    }
    // Awake and hovering at the anchor (x, y) of the screen.
    Task* hovering(float x, float y)
    {
        Task* t = make();
        EXPECT_NE(t, nullptr);
        wake(t);
        // The way up ends wherever the rise happens to stop, so the position is overwritten
        // afterwards. The cases can then choose a part of the screen by exact coordinates.
        EXPECT_GT(until_state(t, BA_HOVERING), 0);
        t->x = x;
        t->y = y;
        return t;
    }
    // Steps until a hover cycle ends (the cycle leaves 2: 0 again, or the glide's
    // direction), the first draw of that frame giving `first`.
    int until_decision(Task* t, int first, int limit = 200)
    {
        return until_decision_seeded(t, uint32_t(ObjectBench::rng_seed_giving(10, first)), limit);
    }
    // Returns the number of steps taken, or -1 if no cycle ended within the limit.
    int until_decision_seeded(Task* t, uint32_t seed, int limit = 200)
    {
        for (int n = 1; n <= limit; n++) {
            const int32_t cycle = t->work[BA_WORK_CYCLE];
            // The deciding frame is not known beforehand, so the seed is put back before each
            // step. Whichever frame decides then sees the wanted draws first.
            bench.seed(seed);
            bench.step();
            // The cycle is compared with its value before the step. Leaving 2 covers a new hover
            // cycle and both glide directions; the state check also catches a change of state that
            // left the number alone.
            if (cycle == 2 && (t->work[BA_WORK_CYCLE] != 2 || t->state != BA_HOVERING))
                return n;
        }
        return -1;
    }
    // Tells the creature's own boxes from those of its core, which is a separate task and
    // registers under its own address.
    static int boxes_of(int category, const Task* owner)
    {
        int n = 0;
        for (int i = 0; i < hitbox_counts[category]; i++)
            n += hitbox_arrays[category][i].owner == owner;
        return n;
    }
    static const HitBox* box_of(int category, const Task* owner)
    {
        for (int i = 0; i < hitbox_counts[category]; i++)
            if (hitbox_arrays[category][i].owner == owner)
                return &hitbox_arrays[category][i];
        return nullptr;
    }
    // Runs the box step alone, after emptying the counts. What is found afterwards comes from this
    // task and its follower in the state set by the test, with no movement in between.
    void post(Task* t)
    {
        for (int32_t& n : hitbox_counts)
            n = 0;
        t->post_update_fn(t);
    }
};

TEST_F(BaTest, TheLevelSetsTempoAndGlideAndItSleepsAnchoredBelowRightOfItsPlace)
{
    const struct {
        int32_t level;
        // The glide cap grows as 1.18 x (level + 1): 1.18 at level 0 and 3.54 at level 2. The step
        // is a fiftieth of it, so reaching full speed takes the same number of frames at both
        // levels.
        float tempo, cap;
    } cases[] = {{0, 1.5f, 1.18f}, {2, 1.0f, 3.54f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, PLACED_X + 80.0f);
        EXPECT_EQ(t->y, PLACED_Y + 60.0f);
        EXPECT_EQ(t->state, BA_ASLEEP);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(t->layer, BA_LAYER);
        EXPECT_EQ(body(t)->sequence, BA_SEQ_ASLEEP);
        EXPECT_TRUE(creature_made(core(t)));
        EXPECT_FLOAT_EQ(t->floats[BA_FLOAT_TEMPO], c.tempo);
        EXPECT_FLOAT_EQ(t->floats[BA_FLOAT_GLIDE_CAP], c.cap);
        EXPECT_FLOAT_EQ(t->floats[BA_FLOAT_GLIDE_STEP], 0.02f * c.cap);
        const float y = t->y;
        bench.step(100);
        EXPECT_EQ(t->y, y) << "asleep nothing moves";
        task_kill(t);
    }
}

TEST_F(BaTest, EachStateRegistersItsBoxesTheCoreOnlyThroughTheFollower)
{
    const struct {
        const char* name;
        int32_t state;
        int target, contact, core;
        int32_t contact_value;
        float contact_dy;
    } cases[] = {
        {"asleep", BA_ASLEEP, 1, 1, 0, 5, 0},
        {"dropping", BA_DROPPING, 0, 1, 0, 4, 34},
        {"rising", BA_RISING, 0, 1, 1, 4, 34},
        {"hovering", BA_HOVERING, 0, 1, 1, 4, 34},
        {"gliding", BA_GLIDING, 0, 1, 1, 4, 34},
    };
    Task* t = make();
    ASSERT_NE(t, nullptr);
    // The model's top left, from which box positions are measured. It can be worked out once
    // because the loop changes the state without running an update, so the creature stays where it
    // is.
    const float ox = t->x - 90, oy = t->y - 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forced directly so that one sleeping creature can stand in for all five states. Asleep,
        // the contact box carries p5 (5) and starts at the model's top; in the other states it
        // carries p4 (4) and starts 34 lower.
        t->state = c.state;
        post(t);
        EXPECT_EQ(boxes_of(HITBOX_WEAPON_TARGET, t), c.target);
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), c.contact);
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, t), 0);
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, core(t)), c.core);
        const HitBox* contact = box_of(HITBOX_CREATURE_ATTACK, t);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->value, c.contact_value);
        EXPECT_FLOAT_EQ(contact->y, oy + c.contact_dy);
        // The core has a box just in the states whose row says 1. It is 20 x 30 and centred on the
        // core's point, so its corner is at (80, 25) from the origin.
        if (const HitBox* k = box_of(HITBOX_CREATURE_BODY, core(t))) {
            EXPECT_FLOAT_EQ(k->x, ox + CORE_X - 10);
            EXPECT_FLOAT_EQ(k->y, oy + CORE_Y - 15);
            EXPECT_EQ(k->width, 20);
            EXPECT_EQ(k->height, 30);
        }
    }
}

TEST_F(BaTest, AFullPoolLeavesTheCoreWithoutABoxUntilAFollowerIsMade)
{
    std::vector<Task*> fillers;
    // Leaves exactly one slot free. The creature takes it, so its create function succeeds but
    // finds no room for the core's follower.
    while (task_used_count < task_capacity - 1)
        fillers.push_back(task_create(16, [](Task* f) { f->update_fn = obj_callback_true; }));
    Task* t = bench.spawn(16, ba_create, {.ints = {0, 2, 0, LIFE, 4, 5, 1, 1, 6}, .x = PLACED_X, .y = PLACED_Y});
    ASSERT_TRUE(creature_made(t));
    EXPECT_EQ(core(t), nullptr);
    t->state = BA_HOVERING;
    post(t);
    EXPECT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 0);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 1);
    task_kill(fillers.back());
    // One freed slot is enough: the same box step that found no follower before makes it now and
    // registers its box at once.
    post(t);
    ASSERT_TRUE(creature_made(core(t))) << "asked for again";
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, core(t)), 1);
}

TEST_F(BaTest, AStrikeOnTheTargetWakesItUnhurtThenItDropsByKeyAndRisesToTheTop)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.sounds.clear();
    wake(t);
    EXPECT_EQ(t->state, BA_DROPPING);
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(body(t)->sequence, BA_SEQ_DROP);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);

    // The velocity's step by the key held before each frame.
    // The velocity's steps by the key held before each frame (not the frame a key ends).
    std::vector<float> steps[4];
    // The frame limit keeps a creature that fails to leave the drop from hanging the test.
    while (t->state == BA_DROPPING && bench.frame < 200) {
        const uint16_t key = body(t)->key;
        const float v = t->floats[BA_FLOAT_VY], y = t->y;
        bench.step();
        // A step on which the key changes is left out, because the end of a key can alter the
        // speed by more than the plain acceleration, as it does after key 2.
        if (t->state == BA_DROPPING && body(t)->key == key) {
            steps[key].push_back(t->floats[BA_FLOAT_VY] - v);
            EXPECT_FLOAT_EQ(t->y, y + t->floats[BA_FLOAT_VY]);
        }
    }
    ASSERT_EQ(t->state, BA_RISING);
    for (float s : steps[0])
        EXPECT_FLOAT_EQ(s, 0.25f);
    for (float s : steps[2])
        EXPECT_FLOAT_EQ(s, 0.125f);
    ASSERT_FALSE(steps[3].empty());
    // Compared with a tolerance because the step is the difference of two much larger speeds,
    // which loses the last digits of so small a value.
    EXPECT_NEAR(steps[3][0], 0.0015f, 1e-6f);
    EXPECT_EQ(body(t)->sequence, BA_SEQ_HOVER);
    EXPECT_EQ(t->work[BA_WORK_KEY], 0);

    // Rising: -0.15 a frame to -3, until the anchor is above screen y 120.
    float v = t->floats[BA_FLOAT_VY];
    int n = 0;
    while (t->state == BA_RISING && n < 400) {
        bench.step();
        v = std::fmax(v - 0.15f, -3.0f);
        // The update that reaches the top clears the velocity, so the comparison holds just while
        // the creature is still rising.
        if (t->state == BA_RISING)
            EXPECT_NEAR(t->floats[BA_FLOAT_VY], v, 1e-4f) << n;
        n++;
    }
    EXPECT_EQ(t->state, BA_HOVERING);
    EXPECT_LT(t->y, 120.0f);
    EXPECT_EQ(t->floats[BA_FLOAT_VX], 0.0f);
    EXPECT_EQ(t->floats[BA_FLOAT_VY], 0.0f);
}

TEST_F(BaTest, TheEndOfKey2KeepsAQuarterOfTheDropSpeed)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    wake(t);
    while (body(t)->key != 2 && bench.frame < 200)
        bench.step();
    float v = 0.0f;
    while (body(t)->key == 2 && bench.frame < 200) {
        // Foretells the speed before the cut: one more acceleration step, held to 8. On the last
        // pass the key ends in that same step, so a foretold speed of 4 would leave 4 - 3 = 1.
        v = std::fmin(t->floats[BA_FLOAT_VY] + 0.125f, 8.0f);
        bench.step();
    }
    EXPECT_FLOAT_EQ(t->floats[BA_FLOAT_VY], v - 0.75f * v);
}

TEST_F(BaTest, EachHoverCycleEndsInOneDrawOfRingRiseOrGlide)
{
    const struct {
        const char* name;
        // A first draw of 0 or 9 fires the ring wherever the creature is. The other values leave
        // it to the position: low on the screen it rises, and near a side it glides back toward
        // the middle.
        int first;
        float sx, sy;
        int32_t state, direction;
        size_t shots;
    } cases[] = {
        {"ring", 0, 380, 100, BA_HOVERING, 0, 8},
        {"ring on 9", 9, 380, 100, BA_HOVERING, 0, 8},
        {"low on the screen", 1, 380, 370, BA_RISING, 0, 0},
        {"left third", 2, 150, 100, BA_GLIDING, 1, 0},
        {"right edge", 3, 570, 100, BA_GLIDING, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = hovering(c.sx, c.sy);
        ASSERT_NE(t, nullptr);
        bench.sounds.clear();
        ASSERT_GT(until_decision(t, c.first), 0);
        EXPECT_EQ(t->state, c.state);
        // After a glide is chosen the cycle field holds the direction, 1 for right and 0 for left.
        // In the other outcomes it is a plain hover counter.
        if (c.state == BA_GLIDING)
            EXPECT_EQ(t->work[BA_WORK_CYCLE], c.direction);
        EXPECT_EQ(count(ba_shot_create), c.shots);
        EXPECT_EQ(sound_count(71), c.shots ? 1 : 0);
        if (c.shots) {
            // At the model's origin (x - 90, y - 60) plus the table's point; made
            // later on the same list, each has flown its first step in that frame.
            const int angles[BA_RING] = {240, 300, 200, 340, 160, 20, 120, 60};
            // Offsets from the model's origin, in the order of the angles. They come in pairs
            // mirrored about x 90, such as (40, 13) at 240 degrees and (140, 13) at 300.
            const float at[BA_RING][2] = {{40, 13}, {140, 13}, {35, 30}, {145, 30},
                                          {48, 67}, {132, 67}, {61, 76}, {119, 76}};
            std::vector<Task*> shots = ObjectBench::made_by(ba_shot_create);
            constexpr float flown = 1.0f;
            // Looks for each angle among all the shots, so the test does not depend on the order
            // they were made in. Taking one step of velocity off the position gives the point
            // where the shot started.
            for (int i = 0; i < BA_RING; i++) {
                bool found = false;
                for (Task* s : shots)
                    found |= s->ints[0] == angles[i] &&
                             std::fabs(s->x - s->floats[BA_SHOT_FLOAT_VX] * flown - (t->x - 90 + at[i][0])) < 1e-3f &&
                             std::fabs(s->y - s->floats[BA_SHOT_FLOAT_VY] * flown - (t->y - 60 + at[i][1])) < 1e-3f;
                EXPECT_TRUE(found) << angles[i];
            }
            // Shots left flying would be counted in the next case, where the number expected may
            // be 0.
            for (Task* s : shots)
                task_kill(s);
        }
        task_kill(t);
    }
}

TEST_F(BaTest, MidScreenASecondDrawChoosesTheGlidesSide)
{
    // The first five values send it right and the last five left, so the ten cover the whole range
    // of the draw.
    for (int second : {0, 1, 4, 7, 9, 2, 3, 5, 6, 8}) {
        SCOPED_TRACE(second);
        // A seed whose first draw glides and whose second gives `second`.
        uint32_t seed = 1;
        for (;; seed++) {
            rng_state = seed;
            // The second draw is taken just when the first fits, in the order the creature itself
            // draws. A first draw of 1 avoids the ring, and at (380, 100) neither the height nor a
            // side settles the choice. The generator state left by the search does not matter,
            // since the seed is put back before each step.
            if (rng_below(10) == 1 && rng_below(10) == second)
                break;
        }
        Task* t = hovering(380, 100);
        ASSERT_NE(t, nullptr);
        ASSERT_GT(until_decision_seeded(t, seed), 0);
        ASSERT_EQ(t->state, BA_GLIDING);
        const bool right = second == 0 || second == 1 || second == 4 || second == 7 || second == 9;
        EXPECT_EQ(t->work[BA_WORK_CYCLE], right ? 1 : 0);
        task_kill(t);
    }
}

TEST_F(BaTest, AGlideSpeedsToTheCapSlowsBackToRestAndSinkingPast400SendsItUp)
{
    Task* t = hovering(200, 100);
    ASSERT_NE(t, nullptr);
    t->state = BA_GLIDING;
    // Both fields are set by hand because the usual entry through a hover decision is skipped. 0
    // in the glide field is the speeding-up half.
    t->work[BA_WORK_GLIDE] = 0;
    t->work[BA_WORK_CYCLE] = 0;  // left
    const float step = t->floats[BA_FLOAT_GLIDE_STEP], cap = t->floats[BA_FLOAT_GLIDE_CAP];
    float vx = 0.0f, vy = 0.0f;
    int frames = 0;
    bool capped = false;
    while (t->state == BA_GLIDING && frames < 500) {
        const float x = t->x;
        bench.step();
        frames++;
        vy = std::fmin(vy + 0.0035f, 2.0f);
        // Checked on the last frame too, so the sinking speed is expected to survive the end of
        // the glide while the sideways speed goes to 0.
        EXPECT_NEAR(t->floats[BA_FLOAT_VY], vy, 1e-5f);
        if (!capped) {
            vx -= step;
            if (std::fabs(vx) > cap) {
                // Past the cap the speed is held to exactly the cap. The frames after that slow
                // down again, so the sideways comparison stops here.
                vx = -cap;
                capped = true;
            }
            EXPECT_NEAR(t->floats[BA_FLOAT_VX], vx, 1e-4f) << frames;
            EXPECT_NEAR(t->x, x + t->floats[BA_FLOAT_VX], 1e-3f);
        }
    }
    EXPECT_TRUE(capped);
    EXPECT_EQ(t->state, BA_HOVERING);
    EXPECT_EQ(t->floats[BA_FLOAT_VX], 0.0f);
    EXPECT_EQ(t->work[BA_WORK_CYCLE], 0);
    // 50 frames to the cap (0.02 of it a frame) and 50 back.
    EXPECT_NEAR(frames, 101, 1);

    t->state = BA_GLIDING;
    t->work[BA_WORK_CYCLE] = 1;
    // At the full sinking speed of 2, one step takes it from 399 to 401, just past the limit of
    // 400.
    t->y = 399.0f;
    t->floats[BA_FLOAT_VY] = 2.0f;
    bench.step();
    EXPECT_EQ(t->state, BA_RISING);
    EXPECT_EQ(t->work[BA_WORK_CYCLE], 0);
    EXPECT_EQ(t->work[BA_WORK_GLIDE], 0);
}

TEST_F(BaTest, TheCoreLosesLifeOnceIn15FramesAndThePupilFollowsThePlayersSide)
{
    Task* t = hovering(380, 100);
    ASSERT_NE(t, nullptr);
    bench.sounds.clear();
    const float cx = t->x - 90 + CORE_X, cy = t->y - 60 + CORE_Y;
    weapon(cx - 20, cy - 40, 40, 60, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(colour(t)[0], 255);
    // Worked out again from the current position, since the creature may have moved in the step
    // between. This blow lands one frame after the first, inside the 15 frames, so it costs no
    // life and adds no sound.
    weapon(t->x - 90 + CORE_X - 20, t->y - 60 + CORE_Y - 40, 40, 60, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, LIFE - 1);
    EXPECT_EQ(sound_count(165), 1);
    EXPECT_EQ(sound_count(21), 1);

    const struct {
        float player_x;
        // Measured from x - 20. A distance of 80 either way still counts as in front (0); 81 to
        // the left gives 1 and 81 to the right gives 2.
        int32_t side;
    } sides[] = {{t->x - 20 - 81, 1}, {t->x - 20 - 80, 0}, {t->x - 20 + 80, 0}, {t->x - 20 + 81, 2}};
    for (const auto& s : sides) {
        bench.player_move(s.player_x, 0);
        bench.step();
        EXPECT_EQ(t->work[BA_WORK_SIDE], s.side) << s.player_x;
    }
}

TEST_F(BaTest, WithoutAPlayerThePupilLooksAheadAndItHoversOn)
{
    Task* t = hovering(380, 100);
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x - 20 + 200, 0);
    bench.step();
    // The pupil is first turned to the right, so the 0 expected later shows that it came back and
    // not that it was never moved.
    ASSERT_EQ(t->work[BA_WORK_SIDE], 2);
    player_exists(false);
    bench.step(120);
    EXPECT_EQ(t->work[BA_WORK_SIDE], 0);
    EXPECT_GE(t->life, 1);
}

TEST_F(BaTest, KilledItWaitsForTheRedThenPaysOutAndFadesWhite)
{
    Task* t = make(0, PLACED_X, PLACED_Y, {{141, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    wake(t);
    ASSERT_GT(until_state(t, BA_HOVERING), 0);
    // One life left, so the weapon's single point of damage is the killing blow.
    t->life = 1;
    bench.sounds.clear();
    weapon(t->x - 90 + CORE_X - 20, t->y - 60 + CORE_Y - 40, 40, 60, 1);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, BA_DYING);
    // With the box step gone, the dying creature neither hurts the player nor takes further blows.
    EXPECT_EQ(t->post_update_fn, nullptr);
    int n = 0;
    while (t->state == BA_DYING && n < 100) {
        bench.step();
        n++;
    }
    // The killing blow's frame sets the red; 17 fades bring it to 0, and the
    // update after the last one pays out.
    EXPECT_EQ(n, 18);
    EXPECT_EQ(sound_count(8), 1);
    EXPECT_EQ(sound_count(138), 1);
    EXPECT_EQ(sound_pitch(138), -300.0f);
    EXPECT_EQ(flag(141), 1);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    Task* flash = only(fx_effect_sprite_create);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->ints[1], (TEST_FRONT_DEPTH - TEST_DEPTH_BASE - 9) / 2);
    bench.step();
    // The first fading frame adds 15 to the red and takes 5 from channel 3. 255 / 5 = 51 frames
    // empty that channel; one has passed, which leaves 50.
    EXPECT_EQ(colour(t)[0], 15);
    EXPECT_EQ(colour(t)[3], 250);
    EXPECT_EQ(frames_until_end(t), 50) << "51 frames of fading in all";
}

struct BaDrawTest : BaTest {
    // Has to be set before SetUp runs, and gtest constructs the fixture first.
    BaDrawTest() { with_device = true; }
};

TEST_F(BaDrawTest, AsleepTheBodyAloneAwakeWingsLegsBodyAndThePupilButNotWhileDropping)
{
    const struct {
        const char* name;
        int32_t state, side;
        size_t draws;
        // Side 1 moves the pupil one pixel left and side 2 one pixel right of the place it has for
        // side 0: 85 becomes 84 asleep, and 85 becomes 86 while hovering.
        float pupil_x, pupil_y;  // from the model's screen origin
    } cases[] = {
        {"asleep", BA_ASLEEP, 0, 2, 85, 65},
        {"asleep, player left", BA_ASLEEP, 1, 2, 84, 65},
        {"dropping", BA_DROPPING, 0, 1, 0, 0},
        {"hovering", BA_HOVERING, 0, 4, CORE_X - 5, CORE_Y + 1},
        {"hovering, player right", BA_HOVERING, 2, 4, CORE_X - 4, CORE_Y + 1},
    };
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.player_move(t->x - 20, 0);  // in front: the side stays as set below
    bench.step();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->state = c.state;
        // Replaces the update so that the state and side set by hand survive the step, while the
        // bench still draws the creature.
        t->update_fn = obj_callback_true;
        t->work[BA_WORK_SIDE] = c.side;
        bench.step();
        const auto drawn = sheet_draws();
        ASSERT_EQ(drawn.size(), c.draws);
        // A single draw is the body alone, with no pupil to measure.
        if (c.draws == 1)
            continue;
        // The pupil is drawn last, on top of the body, so it is the final draw however many parts
        // came before.
        const GpuVertex* pupil = drawn.back()->quad(0);
        EXPECT_NEAR(pupil[0].x, t->x - 90 + c.pupil_x, 0.01);
        EXPECT_NEAR(pupil[0].y, t->y - 60 + c.pupil_y, 0.01);
        EXPECT_NEAR(pupil[2].x - pupil[0].x, 11.6f, 0.01);  // the 12-texel strip less its inset
    }
}

// ---- the shot ----

struct BaShotTest : BaTest {
    Task* shot(int32_t angle, int32_t speed, float x = 300, float y = 200, int32_t life = 1)
    {
        return bench.spawn(3, ba_shot_create, {.ints = {angle, speed, life, 6}, .x = x, .y = y});
    }
};

TEST_F(BaShotTest, ItFliesAlongItsAngleAndEndsOffTheScreen)
{
    const struct {
        int32_t angle, speed;
        // The speed is 1.73 x (speed + 1) along the angle, with y growing downward. Speed 2 gives
        // 5.19, and at 240 degrees that is 5.19 x -0.5 = -2.595 across and 5.19 x -0.866 =
        // -4.4946, which is upward.
        float vx, vy;
    } cases[] = {
        {0, 0, 1.73f, 0.0f},
        {90, 1, 0.0f, 3.46f},
        {240, 2, -2.595f, -4.4946f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Task* s = shot(c.angle, c.speed);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->depth, TEST_FRONT_DEPTH);
        EXPECT_EQ(s->layer, BA_SHOT_LAYER);
        const float x = s->x, y = s->y;
        bench.step();
        EXPECT_NEAR(s->x - x, c.vx, 1e-3f);
        EXPECT_NEAR(s->y - y, c.vy, 1e-3f);
        EXPECT_GT(frames_until_end(s, 800), 0);
    }
    // One step of 1.73 to the left takes it from 1 to -0.73, off the screen on its first update.
    Task* s = shot(180, 0, 1.0f, 200);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frames_until_end(s), 1) << "fired at the edge, it leaves at once";
}

TEST_F(BaShotTest, AShieldEndsItWithSound6AndAWeaponShootsItDown)
{
    Task* s = shot(0, 0);
    ASSERT_NE(s, nullptr);
    for (int32_t& n : hitbox_counts)
        n = 0;
    s->post_update_fn(s);
    EXPECT_EQ(boxes_of(HITBOX_BLOCKABLE_SHOT, s), 1);
    EXPECT_EQ(boxes_of(HITBOX_CREATURE_BODY, s), 1);
    EXPECT_EQ(box_of(HITBOX_BLOCKABLE_SHOT, s)->value, 6);

    bench.sounds.clear();
    // The hit result is written by hand and the handler called directly, so no player or shield is
    // needed. False tells that the shot is over; 1 adds the shield's sound and 2 is a hit on the
    // player.
    s->attack_hit = 1;
    EXPECT_FALSE(s->after_hit_fn(s));
    EXPECT_EQ(sound_count(6), 1);
    s->attack_hit = 2;
    EXPECT_FALSE(s->after_hit_fn(s)) << "it struck the player";
    s->attack_hit = 0;
    task_kill(s);

    // A fresh shot with one life, so the weapon's one point of damage is enough to bring it down.
    s = shot(0, 0, 300, 200, 1);
    ASSERT_NE(s, nullptr);
    weapon(s->x - 10, s->y - 10, 40, 20, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(s->state, BA_SHOT_DYING);
    // Without the box step the fading shot can no longer strike or be struck. It ends on the
    // update after its 17 fading frames.
    EXPECT_EQ(s->post_update_fn, nullptr);
    EXPECT_EQ(frames_until_end(s), 18) << "17 fading frames";
}

}  // namespace
