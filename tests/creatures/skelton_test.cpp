// The skeleton family: the variant and start pose from the placement, waits
// chained through the stored seed without stepping the generator, the stand's
// decision, the collapse into the pile (its last key when the sequence is short)
// and the rise, blows that knock it down rather than hurt, its boxes by state,
// the throwers' attack roll, the skalton's bone and the skilton's flames, the
// late fields' pile on the grid, and the fall that ends it undefeated.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "creatures/skelton.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "player/inventory.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/world.h"

namespace {

// The y is the top of its box: a standing body 40 high placed at 400 has its feet at 440.
constexpr float SKEL_Y = 400.0f;  // on the floor at 440

// Eight sequences of `keys` keys (the collapses `collapse_keys`), each key held
// 4 frames; 15 cells, cell 14 the bone or flame.
MddFileDesc skeleton_set(int collapse_keys = 4)
{
    // Cells and keys are synthetic, so the tests depend on the sequence and key counts alone and
    // need no real art.
    MddFileDesc d;
    for (int i = 0; i < 15; i++)
        d.cells.push_back({int16_t(20 * i), 0, 20, 20, {}});
    for (int s = 0; s < 8; s++) {
        MddSequenceSpec seq{true, {}};
        // Sequences 4 and 5 are the collapse facing left and facing right. Shortening just these
        // two gives a set whose collapse has no key 3, while the other six keep their four keys.
        const int keys = (s == 4 || s == 5) ? collapse_keys : 4;
        for (int k = 0; k < keys; k++)
            seq.keys.push_back({4, 0, {{uint16_t(s), 0, 20, int16_t(20 + k), 0}}});
        d.sequences.push_back(seq);
    }
    return d;
}

// Places skeletons of the three variants and puts them straight into the state a test needs, by
// writing the task's state and work fields. The three sets get the same sequences, so a variant
// differs in its updates and shots and not in its animation.
struct SkeltonTest : CreatureTest {
    void SetUp() override
    {
        // The base set-up runs first because the loop below already uses the bench.
        CreatureTest::SetUp();
        for (uint16_t set : {SKELTON_SET, SKALTON_SET, SKILTON_SET})
            bench.anim_set(set, skeleton_set());
    }
    // p1 drop kind 2, p5 life 5, p6 contact 3, p7 shot damage 4, p8 experience 6,
    // p9 shot speed 1; its defeat sets flag 160.
    Task* make(float x, int32_t facing = 1, int32_t pile = 0, int32_t variant = 0, int32_t strength = 0)
    {
        // The parameter order is facing, drop kind, strength, pile, variant, life, contact damage,
        // shot damage, experience, shot speed. That differs from the order of this helper's own
        // arguments, so a new argument must be put in its proper slot here.
        return bench.place({.type = 3, .params = {facing, 2, strength, pile, variant, 5, 3, 4, 6, 1},
                            .actions = {{160, FLAG_OP_SET, 1}},
                            .x = x, .y = SKEL_Y});
    }
    static AnimInstance* model(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[SKELTON_PTR_MODEL]); }
    // A thrower whose attack has just left its first key: its next update fires.
    Task* about_to_fire(int32_t facing, int32_t variant)
    {
        // The placement goes through make, so it uses up a draw of the generator. A test that
        // needs a given draw for the shot must seed after this call.
        Task* t = make(300, facing, 0, variant);
        if (!t)
            return nullptr;
        t->state = SKELTON_ATTACKING;
        // The attack sequences are 6 facing left and 7 facing right. The sequence is chosen before
        // the key, since the key set next is a place within it.
        creature_play_sequence(model(t), uint16_t(6 + facing));
        anim_set_key(1, model(t));
        t->work[SKELTON_WORK_ATTACK] = 0;
        // Sounds made by the placement are dropped, so that a later count covers the shot alone.
        bench.sounds.clear();
        return t;
    }
    // A pure function of its argument from 0 to 9, so the expected waits can be worked out from
    // the stored seed without touching the generator. As an example, h(0) is 1, and a walk seeded
    // with 0 lasts 1 * 180 + 120 = 300 updates.
    static int h(int v) { return rng_hash_mod(v, 10); }
    // Sets the generator so that its next draw below n gives v. Whatever else draws in between
    // uses the value up, so the call belongs right before the step or creation under test.
    void next_draw(int n, int v) { bench.seed(uint32_t(ObjectBench::rng_seed_giving(n, v))); }
};

TEST_F(SkeltonTest, TheVariantAndTheStartPoseComeFromThePlacement)
{
    // Facing 0 and 1 pick the side and allow the pile, while facing 2 walks left even with the
    // pile asked for. Variant 9 shows that a number beyond 2 still gives the skilton. The piles
    // start on key 3, where the collapse ends.
    const struct {
        const char* name;
        int32_t facing, pile, variant;
        int32_t state, facing_flag;
        uint16_t sequence, key;
        int32_t depth_offset;
        TaskBoolFn update;
        int32_t period;
    } cases[] = {
        {"skelton walking left", 0, 0, 0, SKELTON_WALKING, 0, 0, 0, 6, skelton_update, 60},
        {"skalton walking right", 1, 0, 1, SKELTON_WALKING, 1, 1, 0, 6, skalton_update, 40},
        {"skilton as a pile facing left", 0, 1, 9, SKELTON_PILE, 0, 4, 3, 4, skilton_update, 20},
        {"a pile facing right", 1, 1, 0, SKELTON_PILE, 1, 5, 3, 4, skelton_update, 60},
        {"facing 2 ignores the pile", 2, 1, 0, SKELTON_WALKING, 0, 0, 0, 6, skelton_update, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dirty_free_records();
        next_draw(10, 4);
        // Read after the seeding, so that the count of draws covers the creation and nothing else.
        const uint32_t before = rng_state;
        Task* t = make(200, c.facing, c.pile, c.variant, 2);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 1) << "one draw at creation";
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->work[CREATURE_WORK_FACING], c.facing_flag);
        EXPECT_EQ(model(t)->sequence, c.sequence);
        EXPECT_EQ(model(t)->key, c.key);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + c.depth_offset);
        EXPECT_EQ(t->update_fn, c.update);
        EXPECT_EQ(t->work[SKELTON_WORK_PERIOD], c.period);
        // The draw of 4 sets both waits. A walk gets 4 * 180 + 120 = 840 updates whatever the
        // variant, and a pile gets (4 + 1) periods: 300 for the skelton's 60 and 100 for the
        // skilton's 20. The case with facing 2 has the pile set but walks, which is why the check
        // below goes by the state.
        const int32_t wait = c.pile ? 5 * c.period : 4 * 180 + 120;
        EXPECT_EQ(t->work[SKELTON_WORK_TIMER], c.state == SKELTON_PILE ? wait : 4 * 180 + 120);
        // The first wait is also kept as the seed, from which the next wait is hashed.
        EXPECT_EQ(t->work[SKELTON_WORK_SEED], t->work[SKELTON_WORK_TIMER]);
        EXPECT_EQ(t->ints[2], 3) << "the strength stored as s + 1";
        EXPECT_EQ(t->work[SKELTON_WORK_TURN_STEP], 4);
        EXPECT_FLOAT_EQ(t->floats[SKELTON_FLOAT_SPEED], 0.75f);
        EXPECT_EQ(t->work[SKELTON_WORK_ATTACK], 0);
        EXPECT_EQ(t->life, 5);
        task_kill(t);
    }
}

TEST_F(SkeltonTest, AfterRisingItWalksThreeHundredUpdatesAndItsWaitsNeverStepTheGenerator)
{
    Task* t = make(100, 1, 1);
    ASSERT_NE(t, nullptr);
    // A timer of 1 runs out on the next update, so the rise starts at once, whatever wait the
    // placement drew.
    t->work[SKELTON_WORK_TIMER] = 1;
    bench.sounds.clear();
    // Saved after the placement's own draw. The comparison at the end then covers the rise, the
    // whole walk and the start of the stand.
    const uint32_t before = rng_state;
    bench.step();
    ASSERT_EQ(t->state, SKELTON_RISING);
    EXPECT_EQ(sound_count(100), 1);
    EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 5);
    // The collapse backwards, a key every 7 updates, then the walk.
    for (int k = 2; k >= 0; k--) {
        // The rise starts on key 3, so the three rounds see keys 2, 1 and 0. Key 0 is held for 7
        // updates more before the walk starts, which makes 28 updates in all.
        bench.step(7);
        EXPECT_EQ(model(t)->key, k);
    }
    bench.step(7);
    ASSERT_EQ(t->state, SKELTON_WALKING);
    EXPECT_EQ(model(t)->sequence, 1);
    EXPECT_EQ(t->work[SKELTON_WORK_TIMER], 300) << "h(0) = 1";
    EXPECT_EQ(until_state(t, SKELTON_STANDING, 400), 300);
    // The walk's wait of 300 has become the seed, so the stand's length is hashed from 300. With h
    // between 0 and 9, a short wait lies between 60 and 600 updates.
    EXPECT_EQ(t->work[SKELTON_WORK_TIMER], (h(300) + 1) * 60) << "the short wait from the walk's seed";
    EXPECT_EQ(rng_state, before);
}

TEST_F(SkeltonTest, TheStandEndsInACollapseOrTheWalkByOneDraw)
{
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(testing::Message() << "draw " << r);
        Task* t = make(200);
        ASSERT_NE(t, nullptr);
        t->state = SKELTON_STANDING;
        t->work[SKELTON_WORK_TIMER] = 1;
        t->work[SKELTON_WORK_SEED] = 77;
        bench.sounds.clear();
        // Seeded after make, which draws once itself. Seeded earlier, the placement would take the
        // chosen value and the stand would decide on the one after it.
        next_draw(10, r);
        bench.step();
        // Five of the ten draws collapse and five go back to walking, and the set has gaps: 2, 3
        // and 6 walk although their neighbours collapse. A plain threshold would not pass.
        const bool collapses = r == 0 || r == 1 || r == 4 || r == 5 || r == 7;
        EXPECT_EQ(t->state, collapses ? SKELTON_COLLAPSING : SKELTON_WALKING);
        EXPECT_EQ(model(t)->sequence, collapses ? 5 : 1);
        // Both lengths come from the stored seed 77, not from the draw that chose between them. A
        // collapse sets a wait of 60 to 600 updates, a walk one of 120 to 1740.
        EXPECT_EQ(t->work[SKELTON_WORK_TIMER], collapses ? (h(77) + 1) * 60 : h(77) * 180 + 120);
        EXPECT_EQ(sound_count(22), collapses ? 1 : 0);
        // The depth drops from 6 to 4 as soon as the collapse starts, before the pile is reached.
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + (collapses ? 4 : 6));
        task_kill(t);
    }
}

TEST_F(SkeltonTest, TheCollapseStopsAtThePileKeyOrTheLastKeyOfAShortSequence)
{
    for (int keys : {4, 2}) {
        SCOPED_TRACE(testing::Message() << keys << " keys");
        // The set is replaced before the placement, so that the new skeleton's model is made with
        // the collapse length under test.
        bench.anim_set(SKELTON_SET, skeleton_set(keys));
        Task* t = make(200);
        ASSERT_NE(t, nullptr);
        t->state = SKELTON_STANDING;
        t->work[SKELTON_WORK_TIMER] = 1;
        next_draw(10, 0);
        bench.step();
        ASSERT_EQ(t->state, SKELTON_COLLAPSING);
        ASSERT_GT(until_state(t, SKELTON_PILE, 100), 0);
        // The pile key is 3 when the sequence has it, otherwise the last key: 4 keys give 3, and 2
        // keys give 2 - 1 = 1. Without that limit a short collapse would wait for a key it never
        // reaches and not become a pile.
        EXPECT_EQ(model(t)->key, keys == 4 ? 3 : 1);
        EXPECT_EQ(skelton_pile_key(t), keys == 4 ? 3 : 1);
        task_kill(t);
    }
}

TEST_F(SkeltonTest, BlowsKnockItDownUnlessOnThePileInATimeStopOrWithItemSixtyOne)
{
    // Upright and outside a time stop, a blow costs no life and makes it collapse. The pile or a
    // time stop lets the damage through. Item 61 defeats it at once, even with damage 1 against a
    // life of 5. A fatal blow makes the hurt sound in the time stop and is silent otherwise.
    const struct {
        const char* name;
        bool pile, stopped, item61;
        int32_t damage;
        int32_t state, life;
        int hurt_sounds, clatters;
        bool effect;
    } cases[] = {
        {"upright: knocked down, no life lost", false, false, false, 2, SKELTON_COLLAPSING, 5, 0, 1, false},
        {"on the pile: life lost", true, false, false, 2, SKELTON_PILE, 3, 1, 0, false},
        {"on the pile, the last of it", true, false, false, 5, SKELTON_DYING, 0, 0, 0, true},
        {"in a time stop: life lost", false, true, false, 2, SKELTON_WALKING, 3, 1, 0, false},
        {"in a time stop, the last of it", false, true, false, 5, SKELTON_DYING, 0, 1, 0, true},
        {"item 61: defeated", false, false, true, 1, SKELTON_DYING, 0, 0, 0, true},
        {"item 61 in a time stop", false, true, true, 1, SKELTON_DYING, 0, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, to 0 as well as 1, so that the item does not carry over into a later
        // case.
        bench.own(61, c.item61 ? 1 : 0);
        Task* t = make(200, 1, c.pile);
        ASSERT_NE(t, nullptr);
        t->work[SKELTON_WORK_TIMER] = 50;
        // Timer and seed differ on purpose: a wait that reads 90 afterwards was restarted from the
        // seed, while 50 would mean it was left alone.
        t->work[SKELTON_WORK_SEED] = 90;
        t->work[SKELTON_WORK_ATTACK] = 0;
        time_stop(c.stopped);
        bench.sounds.clear();
        // Effects of earlier cases may still be alive, so the check compares with this count
        // instead of expecting exactly one.
        const size_t effects = count(fx_defeat_effect_create);
        t->damage = c.damage;
        // The handler is called directly, with no update in between. State, life, sounds and timer
        // are thus what the blow itself left behind.
        t->after_hit_fn(t);
        EXPECT_EQ(t->state, c.state);
        EXPECT_EQ(t->life, c.life);
        EXPECT_EQ(colour(t)[0], 255) << "a flash in every case";
        EXPECT_EQ(sound_count(21), c.hurt_sounds);
        EXPECT_EQ(sound_count(22), c.clatters);
        EXPECT_EQ(count(fx_defeat_effect_create), effects + (c.effect ? 1 : 0));
        if (c.state == SKELTON_COLLAPSING) {
            // A knock-down uses its own, shorter wait of 60 to 105 updates, where a collapse
            // chosen by the stand waits 60 to 600.
            EXPECT_EQ(t->work[SKELTON_WORK_TIMER], h(90) * 5 + 60) << "the stagger wait";
            EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 4);
            EXPECT_EQ(model(t)->sequence, 5);
        }
        if (c.pile && c.life > 0)
            EXPECT_EQ(t->work[SKELTON_WORK_TIMER], 90) << "the pile's wait restarts from the seed";
        if (c.effect) {
            const Task* e = ObjectBench::made_by(fx_defeat_effect_create).back();
            EXPECT_EQ(e->ints[1], 0);
            // The effect is centred on the skeleton: with the skeleton at x 200 and its middle at
            // 220, the effect starts at 190, and 190 + 30 is 220 too.
            EXPECT_EQ(e->x + 30.0f, t->x + 20.0f);
        }
        // The time stop is shared by the whole bench, so it is lifted before the next case places
        // its skeleton.
        time_stop(false);
        t->damage = 0;
        task_kill(t);
    }
}

TEST_F(SkeltonTest, ItsBoxesFollowItsState)
{
    // The pile's body starts 10 lower and is 10 shorter, so its lower edge stays at 40, on the
    // floor. Collapsing and rising have no body while time runs, but a time stop gives them the
    // full one, still without contact.
    const struct {
        const char* name;
        int32_t state;
        bool stopped;
        int bodies, contacts;
        float body_y, body_height;
    } cases[] = {
        {"walking", SKELTON_WALKING, false, 1, 1, 0, 40},
        {"the pile: harmless", SKELTON_PILE, false, 1, 0, 10, 30},
        {"collapsing", SKELTON_COLLAPSING, false, 0, 0, 0, 0},
        {"rising", SKELTON_RISING, false, 0, 0, 0, 0},
        {"collapsing in a time stop", SKELTON_COLLAPSING, true, 1, 0, 0, 40},
        {"rising in a time stop", SKELTON_RISING, true, 1, 0, 0, 40},
        {"standing", SKELTON_STANDING, false, 1, 1, 0, 40},
    };
    Task* t = make(200);
    ASSERT_NE(t, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One skeleton serves all the cases. The boxes are posted from the state as written, with
        // no update that could move it on to another state.
        t->state = c.state;
        time_stop(c.stopped);
        post(t);
        ASSERT_EQ(boxes_of(HITBOX_CREATURE_BODY, t), c.bodies);
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), c.contacts);
        if (c.bodies) {
            const HitBox* b = box_of(HITBOX_CREATURE_BODY, t);
            EXPECT_EQ(b->y, t->y + c.body_y);
            EXPECT_EQ(b->height, c.body_height);
        }
        if (c.contacts)
            EXPECT_EQ(box_of(HITBOX_CREATURE_ATTACK, t)->value, 3);
        time_stop(false);
    }
}

TEST_F(SkeltonTest, TheThrowersRollPastSixtyAndTryAgainAPeriodLater)
{
    // The counter goes from 60 to 61 and the roll follows. A miss takes one period off: 61 - 40 =
    // 21 for the skalton and 61 - 20 = 41 for the skilton, so the next roll comes exactly a period
    // later. An attack resets the counter to 0.
    const struct {
        int32_t variant;
        int draw;
        bool attacks;
        int32_t after;
    } cases[] = {
        {1, 2, true, 0}, {1, 5, true, 0}, {1, 6, true, 0}, {1, 0, false, 21}, {2, 3, false, 41}, {2, 6, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", draw " << c.draw);
        Task* t = make(200, 1, 0, c.variant);
        ASSERT_NE(t, nullptr);
        t->state = SKELTON_STANDING;
        // Long enough that the stand cannot end in the same update and hide the result of the
        // roll.
        t->work[SKELTON_WORK_TIMER] = 100;
        t->work[SKELTON_WORK_ATTACK] = 60;
        next_draw(10, c.draw);
        bench.step();
        EXPECT_EQ(t->state, c.attacks ? SKELTON_ATTACKING : SKELTON_STANDING);
        EXPECT_EQ(t->work[SKELTON_WORK_ATTACK], c.after);
        if (c.attacks)
            EXPECT_EQ(model(t)->sequence, 7);
        task_kill(t);
    }
}

TEST_F(SkeltonTest, TheSkaltonThrowsOneBoneThatFallsSpinsAndIsStruckDown)
{
    for (int32_t facing : {1, 0}) {
        for (int r = 0; r < 3; r++) {
            SCOPED_TRACE(testing::Message() << (facing ? "right" : "left") << ", draw " << r);
            Task* t = about_to_fire(facing, 1);
            ASSERT_NE(t, nullptr);
            next_draw(3, r);
            bench.step();
            const auto bones = ObjectBench::made_by(skelton_shot_create);
            // One bone is expected in the whole bench, which holds because each round kills both
            // the thrower and its bone at the end.
            ASSERT_EQ(bones.size(), 1u);
            Task* b = bones[0];
            EXPECT_EQ(sound_count(157), 1);
            // The draw steepens the throw by 10 degrees a step: 310, 300, 290 to the right and
            // 230, 240, 250 to the left. As y grows downwards, these angles beyond 180 point up.
            const int32_t angle = facing ? 310 - 10 * r : 230 + 10 * r;
            const float v = 2.0f * 1.9f;
            const float theta = float(angle) / 180.0f * float(M_PI);
            EXPECT_FLOAT_EQ(b->floats[SKELTON_SHOT_FLOAT_VX], std::cos(theta) * v);
            EXPECT_EQ(b->ints[3], 4);
            EXPECT_EQ(b->orient, facing ? 0 : CREATURE_MIRROR);
            EXPECT_EQ(b->depth, TEST_FRONT_DEPTH);
            EXPECT_FLOAT_EQ(b->x - b->floats[SKELTON_SHOT_FLOAT_VX], t->x + (facing ? 50.0f : -10.0f))
                << "thrown from its hand, then one update of flight";
            // The starting speed is worked out again here instead of read from the bone. The move
            // uses the speed from before gravity is added, and by now the stored one already
            // includes the first 0.15.
            EXPECT_FLOAT_EQ(b->y - std::sin(theta) * v, t->y + 10.0f);
            task_kill(t);
            task_kill(b);
        }
    }
    // Its flight: gravity 0.15 up to 7, 6 degrees for every 2 px across.
    Task* b = bench.spawn(5, skelton_shot_create, {.ints = {0, 230, 1, 4}, .x = 300, .y = 100});
    ASSERT_NE(b, nullptr);
    const float vx = b->floats[SKELTON_SHOT_FLOAT_VX];
    float vy = b->floats[SKELTON_SHOT_FLOAT_VY];
    float spin = 0.0f;
    int32_t rotation = 0;
    for (int n = 0; n < 30; n++) {
        bench.step();
        vy = vy < 7.0f ? vy + 0.15f : vy;
        spin += vx;
        if (spin < -2.0f) {
            spin = 0.0f;
            // The rotation stays from 0 to 359: above 5 it can lose 6, and from 5 down it gains
            // 354, which is the same turn.
            rotation += rotation > 5 ? -6 : 354;
        }
        EXPECT_NEAR(b->floats[SKELTON_SHOT_FLOAT_VY], vy, 1e-4f);
        EXPECT_EQ(b->work[SKELTON_SHOT_WORK_ROTATION], rotation) << "update " << n;
    }
    post(b);
    ASSERT_NE(box_of(HITBOX_BLOCKABLE_SHOT, b), nullptr);
    EXPECT_EQ(box_of(HITBOX_BLOCKABLE_SHOT, b)->value, 4);
    // The bone posts a body as well as its shot box, and can therefore be struck like a creature.
    ASSERT_NE(box_of(HITBOX_CREATURE_BODY, b), nullptr);
    weapon(b->x - 5, b->y - 5, 10, 10, 1);
    const int n = frames_until_end(b, 3);
    EXPECT_GT(n, 0) << "a weapon strikes it down";
    EXPECT_EQ(ObjectBench::made_by(fx_defeat_effect_create).back()->ints[1], 2);
}

TEST_F(SkeltonTest, TheSkiltonFiresThreeStraightFlamesThatWeaponsDoNotStop)
{
    for (int32_t facing : {1, 0}) {
        SCOPED_TRACE(facing ? "right" : "left");
        Task* t = about_to_fire(facing, 2);
        ASSERT_NE(t, nullptr);
        const uint32_t before = rng_state;
        bench.step();
        EXPECT_EQ(ObjectBench::rng_draws_between(before, rng_state), 0);
        EXPECT_EQ(sound_count(160), 1);
        const auto flames = ObjectBench::made_by(skelton_shot_create);
        ASSERT_EQ(flames.size(), 3u);
        std::vector<int32_t> angles;
        for (const Task* f : flames)
            angles.push_back(f->ints[1]);
        // The order in which the three flames are found does not matter to the test, so the angles
        // are sorted before they are compared.
        std::sort(angles.begin(), angles.end());
        const std::vector<int32_t> right = {0, 300, 330}, left = {180, 210, 240};
        EXPECT_EQ(angles, facing ? right : left);
        for (int i = 0; i < 3; i++) {
            const int32_t a = flames[i]->ints[1];
            const float v = 2.0f * 1.83f;
            const float theta = float(a) / 180.0f * float(M_PI);
            const float vx = std::cos(theta) * v;
            // After its first update the vertical speed is still the starting one: no gravity acts
            // on a flame, unlike the bone.
            EXPECT_FLOAT_EQ(flames[i]->floats[SKELTON_SHOT_FLOAT_VY], std::sin(theta) * v);
            // A flame flying left has its rotation turned by half a circle: 210 gives 30, 240
            // gives 60, and 180 gives 360 rather than 0. Those flying right keep their angle.
            EXPECT_EQ(flames[i]->work[SKELTON_SHOT_WORK_ROTATION], vx < 0.0f ? (a > 180 ? a - 180 : a + 180) : a);
        }
        // The thrower goes before the weapon is put out, so that the blow can meet nothing but
        // flames and no further attack starts.
        task_kill(t);
        Task* f = flames[0];
        weapon(f->x - 5, f->y - 5, 10, 10, 3);
        bench.step();
        weapons_away();
        // A finished task's record can be taken by another task, so being active is not enough:
        // the update function shows that it is still a flame.
        EXPECT_TRUE(f->active && f->update_fn == skelton_flame_update) << "a weapon does not end a flame";
        for (Task* each : flames)
            EXPECT_GT(frames_until_end(each, 300), 0) << "it ends at the screen's edge";
    }
}

TEST_F(SkeltonTest, TheLateFieldsSkeltonDrawsLowerAndSnapsItsPileToTheGrid)
{
    // The value loses its fraction and moves to the nearest multiple of 20, with the exact middle
    // going up. From 133.7, 133 + 7 is 140; from 129, 129 - 9 is 120; from 150, 150 + 10 is 160.
    const struct {
        float v, offset;
    } cases[] = {{133.7f, 7.0f}, {129.0f, -9.0f}, {140.0f, 0.0f}, {150.0f, 10.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(skelton_grid_offset(c.v), c.offset) << c.v;
    const uint8_t kept = cur_field;
    cur_field = 20;
    Task* late = make(200);
    Task* skalton = make(300, 1, 0, 1);
    // Put back before the first assertion, because a failed ASSERT leaves the test at once and
    // would carry field 20 into later tests.
    cur_field = kept;
    ASSERT_NE(late, nullptr);
    ASSERT_NE(skalton, nullptr);
    EXPECT_EQ(late->draw_fn, skelton_area_draw);
    EXPECT_EQ(late->floats[SKELTON_FLOAT_SHIFT + 1], 40.0f);
    // The field changes the skelton alone: a skalton placed in the same field keeps the usual
    // drawing and no shift.
    EXPECT_EQ(skalton->draw_fn, skelton_draw);
    EXPECT_EQ(skalton->floats[SKELTON_FLOAT_SHIFT + 1], 0.0f);
}

TEST_F(SkeltonTest, AFloorThatDropsAwayLandsItInACollapseOrEndsItUndefeatedBelowTheView)
{
    std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
    // Cells are 10 px, so row 30 makes a floor at y 300. From y 250 the feet are at 290, which
    // leaves a 10 px fall before it lands with y at 260.
    fill(0, 30, 64, 31);
    Task* t = make(200);
    ASSERT_NE(t, nullptr);
    t->y = 250.0f;
    bench.sounds.clear();
    bench.step();
    ASSERT_EQ(t->state, SKELTON_FALLING);
    EXPECT_EQ(model(t)->sequence, 5);
    ASSERT_GT(until_state(t, SKELTON_COLLAPSING, 100), 0);
    EXPECT_EQ(t->y + 40.0f, 300.0f);
    EXPECT_EQ(sound_count(22), 1);
    // With this floor gone too, nothing holds it up and it falls out of the view.
    std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
    EXPECT_GT(frames_until_end(t, 200), 0);
    // The flag is set by the defeat's action, so a 0 shows that the fall ended it without running
    // that action.
    EXPECT_EQ(flag(160), 0);
}

}  // namespace
