// Chi-you: its decisions at idle key 1, its pace by level, the walk held on its
// screen with the footfall, the throws' sounds, the boxes by state, the blows on
// head and guard (flinch, stagger, hurt), a defeat that waits for the step's end,
// the burn-away's payout, and the player held left of it.
// Its thrown objects: each throw's object on its part; the arc blade's sweep
// and fade, the rolling ball's landing, sparks and bounce, the returning
// blade's wait at the edge, return and blocks, and the blows each one takes.
// Its bomb's explosion: its particles' draws in order, its box on the first 21
// updates, its sound, and an end that gives back no live count.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/chi_you.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

// Makes the explosion on its own, with neither a bomb nor a chi-you, so its particles, box and end
// can be read without another creature's draws or boxes in the way.
struct ChiYouTest : CreatureTest {
    Task* explosion(float x, float y)
    {
        return bench.spawn(15, chi_you_bomb_explosion_create, {.x = x, .y = y});
    }
};

// What one particle was started with, replayed from a seed.
struct Expected {
    // Says how the rest is read. A debris particle leaves type and delay at 0, keeps its flight
    // time in burn and is checked against two ints of its slot; a puff or flame is checked against
    // four.
    bool debris;
    // The angle is in degrees here, while the slot holds radians. rx and ry are the half axes of
    // the ellipse about the explosion's centre on which the particle starts.
    float angle, speed, scale, rx, ry;
    int32_t type, delay, burn, fade;
};

// One draw of 0 to 100, both ends included, times the factor: r101(0.25f) adds 0 to 25 degrees.
// Each call moves the generator on, so the callers keep each result in its own const and the
// statements fix the order of the draws.
float r101(float factor)
{
    return factor * float(rng_below(101));
}

// Draws one of ten divisors and gives the whole-number step that takes 255 down in about that many
// updates: 255 / 10 is 25, 255 / 16 is 15. The draw picks by index, so the order within a table
// matters as much as its values.
int32_t step_of(const int32_t (&divisors)[10])
{
    return 255 / divisors[rng_below(10)];
}

// This table and the next hold the same ten values with entries 3 and 4 swapped: a draw of 3 gives
// 255 / 14 = 18 here and 255 / 10 = 25 there. Using one for the other would fail just for those
// two draws.
constexpr int32_t d_table[10] = {10, 8, 12, 14, 10, 14, 8, 12, 16, 16};
constexpr int32_t d2_table[10] = {10, 8, 12, 10, 14, 14, 8, 12, 16, 16};
// The two debris tables differ at entries 1 and 6, 20 here and 22 in the next, which makes the
// fade step 12 or 11.
constexpr int32_t e_table[10] = {23, 20, 24, 25, 23, 25, 20, 24, 26, 26};
constexpr int32_t e2_table[10] = {23, 22, 24, 25, 23, 25, 22, 24, 26, 26};

// The particles' draws in the order the explosion makes them, including the
// one draw each starting puff or flame without a delay makes for its growth.
std::vector<Expected> replay(bool strong)
{
    std::vector<Expected> out;
    // Three draws in order: angle, speed, growth. Without draw_angle the angle is taken as given
    // and two draws remain, so the flag changes where the stream stands for all that follows.
    auto puff = [&](float angle, float rx, float ry, bool draw_angle) {
        const float a = draw_angle ? angle + r101(0.25f) : angle;
        const float speed = 0.62f + r101(0.0008f);
        out.push_back({false, a, speed, 1.0f, rx, ry, SW_SPARK_PUFF, 0, 30, 15});
        // The result is thrown away since no slot field is compared with it, but leaving the call
        // out would shift each later draw by one.
        rng_below(101);  // the start's growth
    };
    // Five draws in order: angle, burn, fade, speed, scale; a flame with no delay makes a sixth
    // for its growth. The order has to match the explosion's, or the particles after it come out
    // wrong as well.
    auto flame = [&](float angle, float jitter, float rx, float ry, int32_t delay, const int32_t (&div)[10],
                     float speed, float speed_r, float scale_r) {
        const float a = angle + r101(jitter);
        // 8 to 12 updates, as rng_below(5) gives 0 to 4.
        const int32_t burn = 8 + rng_below(5);
        const int32_t fade = step_of(div);
        const float v = speed + r101(speed_r);
        const float s = 0.54f + r101(scale_r);
        // A late flame draws its scale all the same but starts at full size.
        out.push_back({false, a, v, delay == 0 ? s : 1.0f, rx, ry, SW_SPARK_FLAME, delay, burn, fade});
        if (delay == 0)
            rng_below(101);
    };
    // Five draws: angle, flight of 16 to 23 updates, fade, speed, scale. Debris makes no growth
    // draw, and its start ellipse is a circle of 15.
    auto debris = [&](float angle, float jitter, const int32_t (&div)[10], float speed, float speed_r) {
        const float a = angle + r101(jitter);
        const int32_t flight = 16 + rng_below(8);
        const int32_t fade = step_of(div);
        const float v = speed + r101(speed_r);
        const float s = 0.02f + r101(0.0004f);
        out.push_back({true, a, v, s, 15, 15, 0, 0, flight, fade});
    };
    if (strong) {
        puff(240, 60, 20, true);
        puff(275, 60, 20, true);
        // The third puff goes midway between the first two as they were really drawn, so it reads
        // entries 0 and 1 and must come after both. With no jitter, 240 and 275 give 257.5.
        puff((out[0].angle + out[1].angle) / 2.0f, 30, 30, false);
        // Angles 210, 240, 270 and 300. The outer two start on a wide, flat ellipse of 30 x 10,
        // the inner two on a tall one of 10 x 30.
        for (int i = 0; i < 4; i++)
            flame(210.0f + 30.0f * float(i), 0.3f, i == 0 || i == 3 ? 30.0f : 10.0f, i == 0 || i == 3 ? 10.0f : 30.0f,
                  0, d_table, 0.76f, 0.0012f, 0.0026f);
        // Two late flames at 200 and 295 degrees, delay 4. They come after the four immediate
        // flames and before the debris, and skip the growth draw.
        for (int k = 0; k < 2; k++)
            flame(200.0f + 95.0f * float(k), 0.45f, 30, 30, 4, d2_table, 0.5f, 0.002f, 0.008f);
        // Debris at 210, 250, 290 and 330 degrees. The strong explosion then stands at 3 puffs, 6
        // flames and 4 debris, 13 particles from 62 calls of rng_below.
        for (int k = 0; k < 4; k++)
            debris(210.0f + 40.0f * float(k), 0.4f, e_table, 4.18f, 0.007f);
    } else {
        // The weak explosion has no third puff: 2 puffs, 3 flames, 1 late flame and 2 debris make
        // 8 particles from 39 calls.
        puff(240, 40, 10, true);
        puff(275, 40, 10, true);
        for (int w = 0; w < 3; w++)
            flame(210.0f + 40.0f * float(w), 0.4f, 25, 10, 0, d_table, 0.42f, 0.0008f, 0.0026f);
        flame(260, 0.2f, 15, 15, 4, d2_table, 0.5f, 0.002f, 0.008f);
        // Debris at 210 and 280 degrees.
        for (int i = 0; i < 2; i++)
            debris(210.0f + 70.0f * float(i), 0.5f, e2_table, 3.58f, 0.004f);
    }
    return out;
}

TEST_F(ChiYouTest, TheExplosionStartsEachParticleWithItsDrawsInOrderAndHurtsOnItsFirst21Updates)
{
    // side, left and up give the attack box relative to the centre. At (300, 300) the strong box
    // spans x 246 to 354 and y 216 to 324, the weak one x 258 to 342 and y 243 to 327, so both
    // reach further up than down.
    const struct {
        bool strong;
        size_t particles;
        float side, left, up;
        int32_t value;
    } rows[] = {{true, 13, 108, -54, -84, 16}, {false, 8, 84, -42, -57, 8}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.strong ? "with item 47" : "without item 47");
        // Set before the explosion is made, because the particles are already started when the
        // spawn returns.
        bench.own(SUBWEAPON_ITEM_POWER, r.strong ? 1 : 0);
        const int sounds_before = sound_count(54);
        bench.seed(0x2468ace1u);
        Task* e = explosion(300, 300);
        ASSERT_NE(e, nullptr);
        // Taken before the reseed below overwrites it. The same seed and the same number of draws
        // must end in the same state, which also catches a missing draw with no visible result,
        // such as a puff's growth.
        const uint32_t after = rng_state;
        bench.seed(0x2468ace1u);
        const std::vector<Expected> want = replay(r.strong);
        EXPECT_EQ(rng_state, after) << "as many draws as the tables make";
        ASSERT_EQ(want.size(), r.particles);

        // The slots are read before the first update, while they still hold their start values; a
        // step beforehand would have moved the particles.
        const auto* pool = static_cast<const SubSlotPool*>(e->ptrs[0]);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(size_t(pool->count), r.particles);
        for (size_t i = 0; i < want.size(); i++) {
            SCOPED_TRACE(i);
            const SubSlot& s = pool->slots[i];
            const Expected& w = want[i];
            ASSERT_TRUE(s.active);
            // Degrees to radians, the unit the slot stores. The comparison allows a small
            // difference because the two sides may round differently.
            const float a = w.angle / 180.0f * 3.14159265358979f;
            EXPECT_NEAR(s.floats[0], a, 1e-5f);
            EXPECT_FLOAT_EQ(s.floats[1], w.speed);
            EXPECT_FLOAT_EQ(s.floats[2], w.scale);
            // Start point on the ellipse. Y grows downwards, so angles between 180 and 360 lie
            // above the centre: 240 degrees with half axes 60 and 20 gives about (270, 282.7).
            EXPECT_NEAR(s.x, 300.0f + std::cos(a) * w.rx, 1e-3f);
            EXPECT_NEAR(s.y, 300.0f + std::sin(a) * w.ry, 1e-3f);
            // The ints mean different things by kind: flight and fade for debris, but type, delay,
            // burn and fade for the others. Checking the step function first makes sure the right
            // layout is read.
            if (w.debris) {
                EXPECT_EQ(s.update_fn, subweapon_explosion_debris_step);
                EXPECT_EQ(s.ints[0], w.burn);
                EXPECT_EQ(s.ints[1], w.fade);
            } else {
                EXPECT_EQ(s.ints[0], w.type);
                EXPECT_EQ(s.ints[1], w.delay);
                EXPECT_EQ(s.ints[2], w.burn);
                EXPECT_EQ(s.ints[3], w.fade);
            }
        }
        EXPECT_EQ(sound_count(54), sounds_before + 1);
        EXPECT_EQ(e->pause_mask, TASK_PAUSE_TRANSITION);

        int hurting = 0, particles_after_box = 0;
        // Counts the updates with a box and those without. The ASSERT inside the callback leaves
        // just that call, not the test, which is why the totals are checked again after the loop.
        const int lived = bench.frames_until_end(e, 300, [&](int) {
            const auto box = post_boxes(e, HITBOX_CREATURE_ATTACK);
            if (box.empty()) {
                particles_after_box++;
                return;
            }
            hurting++;
            ASSERT_EQ(box.size(), 1u);
            EXPECT_EQ(box[0].x, 300.0f + r.left);
            EXPECT_EQ(box[0].y, 300.0f + r.up);
            EXPECT_EQ(box[0].width, r.side);
            EXPECT_EQ(box[0].height, r.side);
            EXPECT_EQ(box[0].value, r.value);
        });
        EXPECT_EQ(hurting, 21);
        EXPECT_GT(particles_after_box, 0) << "the particles outlive the box";
        EXPECT_GT(lived, 22);
        EXPECT_EQ(sound_count(54), sounds_before + 1) << "once only";
    }
}

TEST_F(ChiYouTest, TheExplosionsEndGivesBackNoLiveCountWhateverThePlayerHasFired)
{
    // Each count starts at 1, so one lowered by the explosion's end would read 0 at the bottom,
    // whichever kind it belonged to.
    for (int8_t& count : subweapon_live_counts)
        count = 1;
    Task* e = explosion(300, 300);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ints[0], 0);
    EXPECT_GT(bench.frames_until_end(e, 300), 0);
    for (int8_t count : subweapon_live_counts)
        EXPECT_EQ(count, 1);
}

}  // namespace

// ================================================================ chi-you

namespace {

// Part places, far enough apart that a blow on one box touches no other.
struct PartAt {
    uint8_t id;
    int16_t x, y;
};
// The last five parts lie 2 px apart along y 10 and carry the thrown objects: 21, 17, 11, 5 and 8
// at x 10, 12, 14, 16 and 18. A held object's offset from chi-you therefore shows which part it
// rides. Blows are aimed at the widely spaced parts before them.
const std::vector<PartAt> PARTS = {{2, 150, 40},   {14, 60, 120},  {0, 150, 150}, {1, 150, 230}, {25, 250, 100},
                                   {22, 250, 200}, {26, 330, 100}, {23, 330, 200}, {21, 10, 10}, {17, 12, 10},
                                   {11, 14, 10},   {5, 16, 10},    {8, 18, 10}};
// Keys per sequence 0..10.
constexpr int KEYS[11] = {4, 2, 4, 4, 4, 4, 4, 4, 4, 4, 2};

// Builds a model in which each key of each sequence has the same thirteen parts at the same
// places. Poses then change the sequence and key but never move a box, so the tests can work out
// positions from PARTS alone.
MddFileDesc chi_you_model()
{
    MddFileDesc d;
    // 43 cells reach index 42, the last one the arc blade's animation shows.
    for (int i = 0; i < 43; i++)
        d.cells.push_back({int16_t(20 * (i % 20)), 0, 20, 20, {}});
    for (int s = 0; s < 11; s++) {
        MddSequenceSpec seq{true, {}};
        for (int k = 0; k < KEYS[s]; k++) {
            MddKeySpec key{2, 2, {}};
            for (const PartAt& p : PARTS)
                key.parts.push_back({uint16_t(p.id), p.id, p.x, p.y, 0});
            seq.keys.push_back(key);
        }
        d.sequences.push_back(seq);
    }
    return d;
}

// Given to chi-you through params(): life as p3, the guard's threshold as p12 and the contact
// damage as p4. The tests work out their expected values from these.
constexpr int32_t LIFE = 10, GUARD_LIMIT = 5, CONTACT = 4;
constexpr float AT_X = 200.0f, AT_Y = 100.0f;

// Places a chi-you with a made-up model and drives it by hand: make() creates it, start() puts it
// into a state, until_key() runs it to a point of the animation, and strike_part() hits one part.
// Most tests follow that order.
struct ChiYouCreature : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(CHI_YOU_SET, chi_you_model());
        // Low on the screen and far left. Chi-you holds a low player left of its x plus 90; even
        // at x 0 that line is 90, so a player at 20 isn't pushed unless a test moves it.
        bench.player_move(20.0f, 300.0f);
    }
    // p0 amount 2, p1 kind 1 (coins), p2 level, p3 life, p4 contact, p5 the
    // orb's value 7, p6..p11 damages 11..16, p12 the guard's threshold.
    static std::vector<int32_t> params(int32_t level)
    {
        // The six damages are all different, so an object that took its neighbour's parameter
        // shows up at once.
        return {2, 1, level, LIFE, CONTACT, 7, 11, 12, 13, 14, 15, 16, GUARD_LIMIT};
    }
    Task* make(int32_t level = 2, std::vector<PlacementFlagOp> actions = {}, float x = AT_X)
    {
        Task* t = bench.place({.type = 97, .params = params(level), .actions = actions, .x = x, .y = AT_Y});
        EXPECT_NE(t, nullptr);
        return t;
    }
    static AnimInstance* model_of(const Task* t) { return static_cast<AnimInstance*>(t->ptrs[CHI_YOU_PTR_MODEL]); }
    static Task* head(const Task* t) { return static_cast<Task*>(t->ptrs[CHI_YOU_PTR_HEAD]); }
    static Task* guard(const Task* t) { return static_cast<Task*>(t->ptrs[CHI_YOU_PTR_GUARD]); }
    // Into a state at the start of its sequence, as a decision starts it.
    static void start(Task* t, int32_t state, uint16_t seq, int32_t kind = 0)
    {
        // The sequence is chosen first, then its first key, and the blend towards the next key is
        // started with chi-you's own pace, so the time to a key depends on the level passed to
        // make().
        AnimInstance* m = model_of(t);
        anim_set_sequence(seq, m, 0);
        anim_set_key(0, m);
        anim_tween_next_key(m, t->floats[CHI_YOU_FLOAT_PACE]);
        t->state = state;
        // Kind and sequence aren't checked against each other here, so the caller must pass a
        // matching pair: kinds 0 to 4 go with sequences 4, 5, 6, 8 and 7, the last two crossed.
        t->work[CHI_YOU_WORK_KIND] = kind;
    }
    // Steps until the model reaches the key (the updates taken; -1 after the limit).
    int until_key(Task* t, uint16_t key, int limit = 200)
    {
        // Steps before it looks, so a model already on the key still takes one update or more.
        // Just the key is compared, not the sequence, so a change of sequence on the way may also
        // satisfy it.
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (model_of(t)->key == key)
                return n;
        }
        return -1;
    }
    // A blow on a part's box (a 10 x 10 square at the part's point).
    void strike_part(Task* t, int part, int32_t damage)
    {
        // The part must be one of PARTS, as the result of the search is used without a check. For
        // the head at (150, 40) and chi-you at (200, 100) the weapon box starts at (345, 135).
        const auto it = std::find_if(PARTS.begin(), PARTS.end(), [&](const PartAt& p) { return p.id == part; });
        weapon(t->x + it->x - 5, t->y + it->y - 5, 10, 10, damage);
        // The weapon is there for a single step and then removed, so the steps after it can't land
        // the same blow again.
        bench.step();
        weapons_away();
    }
    // A hit spark keeps its kind in its state. Kind 1 is the one the tests look for after a blow
    // that hurts or staggers and expect to be absent after a mere flinch.
    static std::vector<int32_t> spark_kinds()
    {
        std::vector<int32_t> kinds;
        for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
            kinds.push_back(s->state);
        return kinds;
    }
};

TEST_F(ChiYouCreature, TheWalkAndAttackDecisionsFollowTheScreenEdgesThePlayersSideAndTheItemsHeld)
{
    // Rows sit on both sides of the limits: d 99 walks right whatever is drawn, 321 walks left,
    // and 320 with v 69 walks right again. From v 70 on the draw decides, so 1 goes left and 4
    // goes right, and at v 300 the change lies between 8 and 9.
    const struct {
        float d, v;
        int draw;  // the draw of ten to start with (-1: any)
        int32_t state;
    } walks[] = {
        {99, 500, -1, CHI_YOU_WALK_RIGHT}, {100, 500, 0, CHI_YOU_WALK_RIGHT}, {321, -50, -1, CHI_YOU_WALK_LEFT},
        {320, 69, -1, CHI_YOU_WALK_RIGHT}, {200, 70, 1, CHI_YOU_WALK_LEFT},   {200, 70, 4, CHI_YOU_WALK_RIGHT},
        {200, 300, 8, CHI_YOU_WALK_LEFT},  {200, 300, 9, CHI_YOU_WALK_RIGHT}, {200, 300, 5, CHI_YOU_WALK_LEFT},
    };
    for (const auto& c : walks) {
        SCOPED_TRACE(testing::Message() << "walk d " << c.d << " v " << c.v << " draw " << c.draw);
        // Looks for a seed whose first draw of ten is the wanted one. A row marked -1 is seeded
        // for draw 0, which keeps the test repeatable.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(10, std::max(c.draw, 0))));
        const ChiYouChoice got = chi_you_walk_decision(c.d, c.v);
        EXPECT_EQ(got.state, c.state);
        EXPECT_EQ(got.kind, CHI_YOU_KIND_ARC_BLADE);
        EXPECT_EQ(got.sequence, c.state == CHI_YOU_WALK_RIGHT ? CHI_YOU_SEQ_WALK_RIGHT : CHI_YOU_SEQ_WALK_LEFT);
    }

    // Draws 1 to 4 ask for items 8, 9, 12 and 13 in turn; with another item or none held the
    // choice falls back to kind 0, sequence 4, as draw 4 with item 9 does. Item 15 gives the far
    // shot at v 401 but not at 400, and a v below 0 walks right.
    const struct {
        float v;
        int item;  // held (0: none)
        int draw;  // the draw of five
        ChiYouChoice want;
    } attacks[] = {
        {-1, 0, 0, {CHI_YOU_WALK_RIGHT, 0, CHI_YOU_SEQ_WALK_RIGHT}},
        {401, 15, 3, {CHI_YOU_FAR_SHOT, CHI_YOU_KIND_FAR_SHOT, CHI_YOU_SEQ_FAR_SHOT}},
        {401, 8, 1, {CHI_YOU_ATTACK, 0, 4}},
        {400, 15, 0, {CHI_YOU_ATTACK, 0, 4}},
        {0, 8, 1, {CHI_YOU_ATTACK, 1, 5}},
        {100, 9, 2, {CHI_YOU_ATTACK, 2, 6}},
        {100, 12, 3, {CHI_YOU_ATTACK, 3, 8}},
        {100, 13, 4, {CHI_YOU_ATTACK, 4, 7}},
        {100, 0, 1, {CHI_YOU_ATTACK, 0, 4}},
        {100, 9, 4, {CHI_YOU_ATTACK, 0, 4}},
        {100, 13, 3, {CHI_YOU_ATTACK, 0, 4}},
    };
    for (const auto& c : attacks) {
        SCOPED_TRACE(testing::Message() << "attack v " << c.v << " item " << c.item << " draw " << c.draw);
        // Sets all five items for each row, so an item owned in the row before can't open an
        // attack in this one.
        for (int item : {8, 9, 12, 13, 15})
            bench.own(item, item == c.item ? 1 : 0);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(5, c.draw)));
        const ChiYouChoice got = chi_you_attack_decision(c.v);
        EXPECT_EQ(got.state, c.want.state);
        // The kind is compared for attacks alone; the 0 in the walking row is just a filler.
        if (c.want.state != CHI_YOU_WALK_RIGHT)
            EXPECT_EQ(got.kind, c.want.kind);
        EXPECT_EQ(got.sequence, c.want.sequence);
    }
}

TEST_F(ChiYouCreature, ThePaceStepsAndRecoveryFollowTheLevelWithALevelBelowZeroAsZero)
{
    // The rows fit pace 1.5 - 0.25 x level, right step 1.85 x (level + 1) and recovery 10 - 2 x
    // level. Level 2 gives 1.0, 5.55 and 6. At level 7 the pace would be -0.25 and is held at 0,
    // while the recovery does go down to -4.
    const struct {
        int32_t level;
        float pace, right;
        int32_t recovery;
    } cases[] = {{0, 1.5f, 1.85f, 10}, {2, 1.0f, 5.55f, 6}, {-3, 1.5f, 1.85f, 10}, {7, 0.0f, 14.8f, -4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Task* t = make(c.level);
        EXPECT_EQ(t->create_fn, chi_you_create);
        EXPECT_FLOAT_EQ(t->floats[CHI_YOU_FLOAT_PACE], c.pace);
        EXPECT_FLOAT_EQ(t->floats[CHI_YOU_FLOAT_RIGHT_STEP], c.right);
        EXPECT_FLOAT_EQ(t->floats[CHI_YOU_FLOAT_LEFT_STEP], 0.75f * c.right);
        EXPECT_EQ(t->work[CHI_YOU_WORK_RECOVERY], c.recovery);
        EXPECT_EQ(t->life, LIFE);
        EXPECT_TRUE(creature_made(head(t)));
        EXPECT_TRUE(creature_made(guard(t)));
        EXPECT_NE(head(t), guard(t));
        EXPECT_EQ(t->ptrs[CHI_YOU_PTR_HELD], nullptr);
        // Ended here so that the next case places its chi-you on a bench without this one.
        task_kill(t);
    }
}

TEST_F(ChiYouCreature, AWalkIsHeldOnItsScreenAndEachFootfallShakesAndThuds)
{
    // At level 2 a step is 5.55 to the right and 0.75 of that, about 4.16, to the left. From 418
    // or 1 a single step would already pass the limit, so the exact 420 and 0 show the clamp at
    // work.
    const struct {
        int32_t state;
        uint16_t seq;
        float from, stop;
    } cases[] = {{CHI_YOU_WALK_RIGHT, CHI_YOU_SEQ_WALK_RIGHT, 418.0f, 420.0f},
                 {CHI_YOU_WALK_LEFT, CHI_YOU_SEQ_WALK_LEFT, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Task* t = make(2, {}, c.from);
        start(t, c.state, c.seq);
        // Cleared after the start, so that the count of sound 159 covers this walk alone.
        bench.sounds.clear();
        ASSERT_GT(until_key(t, 3), 0);
        EXPECT_EQ(t->x, c.stop);
        EXPECT_EQ(sound_count(159), 1);
        EXPECT_EQ(sound_pitch(159), 125.0f);
        ASSERT_GT(until_state(t, CHI_YOU_IDLE, 200), 0);
        EXPECT_EQ(model_of(t)->sequence, CHI_YOU_SEQ_IDLE);
        task_kill(t);
    }
}

TEST_F(ChiYouCreature, EachThrowSoundsAtKeyOneAndMakesItsObjectOnItsPartWithItsDamage)
{
    // The part is where the object is carried and the damage is p6 to p11 of params(). Kinds 3 and
    // 4 take sequences 8 and 7 and damages 15 and 14, so their rows look swapped but are right.
    const struct {
        int32_t state, kind;
        uint16_t seq;
        int sound;
        float pitch;
        TaskFn creator;
        int32_t part, damage;
    } cases[] = {
        {CHI_YOU_ATTACK, 0, 4, 157, 50, chi_you_arc_blade_create, 21, 11},
        {CHI_YOU_ATTACK, 1, 5, 157, 250, chi_you_spin_blade_create, 17, 12},
        {CHI_YOU_ATTACK, 2, 6, 157, 250, chi_you_roll_ball_create, 11, 13},
        {CHI_YOU_ATTACK, 3, 8, 157, 250, chi_you_bomb_create, 5, 15},
        {CHI_YOU_ATTACK, 4, 7, 103, 75, chi_you_return_blade_create, 8, 14},
        {CHI_YOU_FAR_SHOT, 5, 9, 64, 75, chi_you_far_shot_create, 0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Task* t = make();
        start(t, c.state, c.seq, c.kind);
        bench.sounds.clear();
        // Key 2 is the point to look at: key 1 has made the sound and the object, and key 3, where
        // the object is let go, is still to come. The held pointer can thus still be compared.
        ASSERT_GT(until_key(t, 2), 0);
        EXPECT_EQ(sound_count(c.sound), 1);
        EXPECT_EQ(sound_pitch(c.sound), c.pitch);
        Task* o = only(c.creator);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->ints[0], c.part);
        EXPECT_EQ(o->ints[1], c.damage);
        // The far shot flies from the start and isn't held, so the pointer is checked for the
        // other five kinds only.
        if (c.state == CHI_YOU_ATTACK)
            EXPECT_EQ(t->ptrs[CHI_YOU_PTR_HELD], o);
        ASSERT_GT(until_state(t, CHI_YOU_IDLE, 200), 0);
        EXPECT_EQ(t->ptrs[CHI_YOU_PTR_HELD], nullptr);
        task_kill(t);
        // The objects live on after their chi-you, so they are ended too before the next case
        // looks for its own.
        for (Task* left : ObjectBench::made_by(c.creator))
            task_kill(left);
    }
}

TEST_F(ChiYouCreature, TheHeadAndGuardBoxesChangeOwnerAndCategoryByState)
{
    Task* t = make();
    for (int32_t state = 0; state <= 8; state++) {
        SCOPED_TRACE(state);
        t->state = state;
        // Posts the boxes directly, without an update, so the state written by hand can't move on
        // before it is checked.
        post(t);
        // In states 1, 2 and 4 to 6 the head is a body that can be hurt; in the others it is just
        // a target that notices the blow. Both boxes belong to the head's own task, so only the
        // category changes.
        const bool exposed = state == 1 || state == 2 || (state >= 4 && state <= 6);
        const HitBox* h = box_of(exposed ? HITBOX_CREATURE_BODY : HITBOX_WEAPON_TARGET, head(t));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h, &hitbox_arrays[h->category][0]) << "the head's box comes first";
        EXPECT_EQ(h->x, AT_X + 150 - 25);
        EXPECT_EQ(h->y, AT_Y + 40 - 14);
        EXPECT_EQ(h->value, 0);
        // Up to state 2 the guard's box belongs to the guard's own task, and from 3 on to chi-you.
        // The box itself stays the same, which is why chi-you's own targets below go from 6 to 7.
        Task* guard_owner = state <= 2 ? guard(t) : t;
        const HitBox* g = box_of(HITBOX_WEAPON_TARGET, guard_owner);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->x, AT_X + 60 - 5);
        EXPECT_EQ(g->width, 22);
        EXPECT_EQ(g->height, 82);
        EXPECT_EQ(g->value, 1);
        EXPECT_EQ(boxes_of(HITBOX_WEAPON_TARGET, t), state <= 2 ? 6 : 7);
        EXPECT_EQ(boxes_of(HITBOX_CREATURE_ATTACK, t), 7);
        for (int i = 0; i < hitbox_counts[HITBOX_CREATURE_ATTACK]; i++)
            EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][i].value, CONTACT);
    }
}

TEST_F(ChiYouCreature, ABlowOnTheIdleHeadMakesItFlinchForSixtyOneFramesAndTheRecovery)
{
    Task* t = make(2);
    bench.sounds.clear();
    strike_part(t, CHI_YOU_PART_HEAD, 3);
    EXPECT_EQ(t->state, CHI_YOU_FLINCH);
    // A blow on the idle head costs no life, and sound 21, which goes with lost life in the
    // walking case, isn't heard.
    EXPECT_EQ(t->life, LIFE);
    EXPECT_EQ(sound_count(7), 1);
    EXPECT_EQ(sound_count(21), 0);
    EXPECT_EQ(model_of(t)->sequence, CHI_YOU_SEQ_FLINCH);
    const std::vector<int32_t> kinds = spark_kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 0) << "no spark of a hurting blow";
    // The pose holds for 61 updates, blends back over the recovery time (6),
    // and the next update is idle.
    EXPECT_EQ(until_state(t, CHI_YOU_IDLE, 200), 61 + 6 + 1);
}

TEST_F(ChiYouCreature, ABlowOnTheHeadDuringAWalkCostsLifeFlashesRedAndFades)
{
    Task* t = make(2);
    start(t, CHI_YOU_WALK_LEFT, CHI_YOU_SEQ_WALK_LEFT);
    bench.sounds.clear();
    strike_part(t, CHI_YOU_PART_HEAD, 3);
    EXPECT_EQ(t->life, LIFE - 3);
    EXPECT_EQ(t->state, CHI_YOU_WALK_LEFT);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(sound_count(21), 1);
    const std::vector<int32_t> kinds = spark_kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 1), kinds.end());
    bench.step();
    // The red fades by 15 an update: 255 - 15.
    EXPECT_EQ(colour(t)[0], 240);
}

TEST_F(ChiYouCreature, GuardBlowsPileUpButStaggerItOnlyWhenIdle)
{
    Task* t = make(2);
    // Two blows far enough apart to count, each in a new step: 8 is above the
    // threshold of 5, but a walking chi-you does not stagger.
    for (int32_t armour : {4, 8}) {
        // Started again for each blow, since the 30 steps in between may have finished the walk
        // and let chi-you choose something else.
        start(t, CHI_YOU_WALK_RIGHT, CHI_YOU_SEQ_WALK_RIGHT);
        strike_part(t, CHI_YOU_PART_GUARD, 4);
        EXPECT_EQ(t->work[CHI_YOU_WORK_ARMOUR], armour);
        EXPECT_EQ(t->state, CHI_YOU_WALK_RIGHT);
        EXPECT_EQ(t->life, LIFE);
        bench.step(30);
    }
    // The walks have moved it. The way it turns after the stagger depends on where the player
    // stands relative to it, so it is put back first.
    t->x = AT_X;
    start(t, CHI_YOU_IDLE, CHI_YOU_SEQ_IDLE);
    // Removes the sparks of the two earlier blows, so that the kinds read below come from the
    // third one.
    for (Task* s : ObjectBench::made_by(fx_hit_spark_create))
        task_kill(s);
    bench.sounds.clear();
    // The pile of 8 gets 1 more and is still above 5. Now that chi-you is idle it staggers, and
    // the pile goes back to 0.
    strike_part(t, CHI_YOU_PART_GUARD, 1);
    EXPECT_EQ(t->state, CHI_YOU_STAGGER);
    EXPECT_EQ(t->work[CHI_YOU_WORK_ARMOUR], 0);
    EXPECT_EQ(model_of(t)->sequence, CHI_YOU_SEQ_FLINCH);
    EXPECT_EQ(model_of(t)->key, 1);
    EXPECT_EQ(sound_count(7), 1);
    const std::vector<int32_t> kinds = spark_kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 1), kinds.end());
    // Chi-you mid-screen and the player less than 150 px left of its middle:
    // the stagger ends in a walk left.
    bench.player_move(200.0f, 300.0f);
    EXPECT_EQ(until_state(t, CHI_YOU_WALK_LEFT, 200), 61 + 6 + 1);
    EXPECT_EQ(t->work[CHI_YOU_WORK_SUB], 0);
    EXPECT_EQ(model_of(t)->sequence, CHI_YOU_SEQ_WALK_LEFT);
}

TEST_F(ChiYouCreature, ADefeatingBlowInAWalkWaitsForTheStepsEndThenBurnsAwayPayingOutOnce)
{
    const std::vector<PlacementFlagOp> actions = {{120, FLAG_OP_SET, 1}};
    // The flag must be 0 beforehand, or the checks that it stays 0 through the burn and turns 1 at
    // its end would prove nothing.
    flag_clear_range(120, 121);
    Task* t = make(2, actions);
    start(t, CHI_YOU_WALK_RIGHT, CHI_YOU_SEQ_WALK_RIGHT);
    strike_part(t, CHI_YOU_PART_HEAD, LIFE);
    EXPECT_EQ(t->life, 0);
    EXPECT_EQ(t->state, CHI_YOU_WALK_RIGHT) << "the step goes on";
    // Its boxes go at the blow itself, so a defeated chi-you neither hurts nor takes hits while it
    // finishes the step.
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->work[CHI_YOU_WORK_ARMOUR], 255);
    bench.sounds.clear();
    ASSERT_GT(until_state(t, CHI_YOU_DYING, 200), 0);
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    ASSERT_GT(until_state(t, CHI_YOU_BURNING, 100), 0);
    EXPECT_EQ(sound_pitch(138), 50.0f);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    EXPECT_EQ(model_of(t)->sequence, CHI_YOU_SEQ_DYING);
    int updates = 0;
    // Blue climbs to 255 in 51 updates, 5 at a time. The flag is checked before each step, so the
    // action may run no earlier than the update that fills the colour. The cap of 100 ends the
    // loop if blue never gets there.
    while (colour(t)[2] < 255 && updates < 100) {
        EXPECT_EQ(flag(120), 0);
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(flag(120), 1);
    // Pairs of offset from chi-you and kind. They are sorted because the order in which the
    // sprites were made isn't the point; the seventeen places and kinds are.
    std::vector<std::pair<float, int32_t>> rising;
    for (Task* r : ObjectBench::made_by(fx_rising_sprite_create))
        rising.push_back({r->x - t->x, r->ints[0]});
    std::sort(rising.begin(), rising.end());
    EXPECT_EQ(rising, (std::vector<std::pair<float, int32_t>>{{76, 1},
                                                              {88, 0},
                                                              {89, 0},
                                                              {90, 3},
                                                              {97, 0},
                                                              {110, 2},
                                                              {110, 3},
                                                              {116, 0},
                                                              {124, 0},
                                                              {143, 1},
                                                              {171, 1},
                                                              {174, 3},
                                                              {175, 2},
                                                              {188, 1},
                                                              {197, 0},
                                                              {207, 3},
                                                              {213, 2}}));
    int orbs = 0, others = 0;
    // The orb is counted apart from the rest of the payout: exactly one must come, while the
    // number of other drops is left open.
    for (Task* d : ObjectBench::made_by(drop_pickup_create))
        (d->ints[0] == DROP_ID_ORB ? orbs : others)++;
    EXPECT_EQ(orbs, 1);
    EXPECT_GT(others, 0);
    bench.step(2);
    EXPECT_EQ(colour(t)[0], 30);
    EXPECT_EQ(colour(t)[3], 245);
    // Alpha lost 5 in each of the last two steps and stands at 245. 49 more bring it to 0, and the
    // update after that ends the task.
    EXPECT_EQ(frames_until_end(t), 50);
}

TEST_F(ChiYouCreature, ADefeatingBlowOnAnIdleHeadBodyStartsTheDyingPoseAtOnce)
{
    Task* t = make(2);
    // The stagger is put straight into its held part, and the timer at -1000 keeps it there. With
    // no walk to finish, the blow's own step must start the dying pose. The damage is 5 more than
    // the life left.
    start(t, CHI_YOU_STAGGER, CHI_YOU_SEQ_FLINCH);
    t->work[CHI_YOU_WORK_SUB] = 1;
    t->work[CHI_YOU_WORK_TIMER] = -1000;
    strike_part(t, CHI_YOU_PART_HEAD, LIFE + 5);
    EXPECT_EQ(t->state, CHI_YOU_DYING);
}

TEST_F(ChiYouCreature, APlayerLowOnTheScreenIsHeldLeftOfItsLineWhileItLives)
{
    // Rows three and two mark the limit: a player at y 100, level with chi-you's own y, passes,
    // and one at 101 is held. The last row shows that a chi-you without life holds nobody.
    const struct {
        float player_y;
        int32_t life;
        bool held;
    } cases[] = {{300, LIFE, true}, {101, LIFE, true}, {100, LIFE, false}, {300, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player_y << " life " << c.life);
        Task* t = make(2);
        t->life = c.life;
        t->update_fn = chi_you_update;
        t->state = CHI_YOU_FLINCH;  // holds its pose
        // Far below 0, so the flinch can't run out and start a decision in the one update called
        // here.
        t->work[CHI_YOU_WORK_TIMER] = -1000;
        bench.player_move(400.0f, c.player_y);
        chi_you_update(t);
        // 200 + 90 = 290. Both base_x and x have to move, or the player's drawn place and its base
        // would part for a frame.
        EXPECT_EQ(player_ref->base_x, c.held ? AT_X + 90 : 400.0f);
        EXPECT_EQ(player_ref->x, c.held ? AT_X + 90 : 400.0f);
        task_kill(t);
    }
}

// ---- the bomb ----

// Chi-you holding a bomb on part 5, at (x, 100): the throw's key 1 reached.
Task* holding_bomb(ChiYouCreature& f, Task*& chi_you, float x)
{
    chi_you = f.make(2, {}, x);
    ChiYouCreature::start(chi_you, CHI_YOU_ATTACK, 8, CHI_YOU_KIND_BOMB);
    // EXPECT and not ASSERT, because this function returns a value and ASSERT works only in one
    // returning void. The callers check the pointer instead.
    EXPECT_GT(f.until_key(chi_you, 2), 0);
    return ObjectBench::only(chi_you_bomb_create);
}

TEST_F(ChiYouCreature, TheBombRidesItsPartUntilLetGoThenLandsLightsItsFuseAndExplodes61UpdatesLater)
{
    // The wall's 12 columns of 10 px reach x 120, between the screen's edge and the throw from x
    // 400 to the left.
    floor_only();
    fill(0, 0, 12, 44);  // a wall it rebounds from before the screen's edge
    Task* t = nullptr;
    Task* b = holding_bomb(*this, t, 400.0f);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(t->ptrs[CHI_YOU_PTR_HELD], b);
    EXPECT_EQ(b->pause_mask, TASK_PAUSE_TRANSITION) << "it runs through the time stop";
    bench.step();
    EXPECT_EQ(b->state, 0);
    // Part 5 lies at (16, 10) in the model, and the bomb is set there on each update while it is
    // held.
    EXPECT_EQ(b->x, t->x + 16);
    EXPECT_EQ(b->y, t->y + 10);
    EXPECT_EQ(b->work[SW_WORK_ROTATION], 220);
    ASSERT_GT(until_key(t, 3), 0);
    EXPECT_EQ(t->ptrs[CHI_YOU_PTR_HELD], nullptr);
    // Let go in chi-you's update, it flies in its own update of the same frame.
    EXPECT_EQ(b->state, 2);
    EXPECT_EQ(b->ptrs[CHI_YOU_ATTACK_PTR_PARENT], nullptr);
    EXPECT_FLOAT_EQ(b->y, t->y + 10 - 4.75f) << "thrown up at 5 less the pull";
    EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], -3.2f);

    int flight = 0;
    // The fuse stays 0 through the flight and the bounces and starts to count when the bomb comes
    // to rest, so it serves as the sign of landing. No explosion may exist before that.
    while (b->work[SW_WORK_BOMB_FUSE] == 0 && flight < 400) {
        ASSERT_EQ(count(chi_you_bomb_explosion_create), 0u);
        bench.step();
        // The pointer is kept across many updates, so make sure that its task is still running and
        // is still the bomb.
        ASSERT_TRUE(b->active && b->create_fn == chi_you_bomb_create);
        flight++;
    }
    ASSERT_NE(b->work[SW_WORK_BOMB_FUSE], 0) << "it came to rest";
    EXPECT_EQ(b->work[SW_WORK_ROTATION] % 90, 0);
    const float rest_x = b->x, rest_y = b->y;
    bench.step(35);
    EXPECT_EQ(colour(b)[0], 200) << "red from its 35th count";
    bench.step(5);
    EXPECT_EQ(colour(b)[0], 0);
    // 35 + 5 = 40 counts have passed since the rest began, so 21 remain of the 61.
    EXPECT_EQ(frames_until_end(b, 100), 61 - 40);
    Task* e = only(chi_you_bomb_explosion_create);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ints[0], 0) << "no sub-weapon kind to give back";
    EXPECT_EQ(e->x, rest_x);
    EXPECT_EQ(e->y, rest_y);
}

TEST_F(ChiYouCreature, AHeldBombExplodesWhenChiYouEndsAndAnyBlowExplodesIt)
{
    Task* t = nullptr;
    Task* b = holding_bomb(*this, t, 300.0f);
    ASSERT_NE(b, nullptr);
    // Ends chi-you while the bomb is still on its part. The bomb's next update finds its holder
    // gone and must explode there rather than stay hanging.
    task_kill(t);
    bench.step();
    EXPECT_EQ(count(chi_you_bomb_explosion_create), 1u);
    EXPECT_EQ(count(chi_you_bomb_create), 0u);

    // One row per way to be touched, plus one with no touch at all, which must leave the bomb
    // alive. The function returns true as long as the bomb lives on.
    const struct {
        int32_t attack_hit, damage;
        bool explodes;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, true}, {0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack_hit << " " << c.damage);
        Task* lone = bench.spawn(15, chi_you_bomb_create, {.ints = {5, 0}, .x = 300, .y = 300});
        // Explosions of earlier rows are still running, as no step is made in this loop, so the
        // increase is compared and not the total.
        const size_t before = count(chi_you_bomb_explosion_create);
        lone->attack_hit = c.attack_hit;
        lone->damage = c.damage;
        EXPECT_EQ(chi_you_bomb_hit(lone), !c.explodes);
        EXPECT_EQ(count(chi_you_bomb_explosion_create), before + (c.explodes ? 1u : 0u));
        task_kill(lone);
    }
}

// ---- the spinning blade ----

TEST_F(ChiYouCreature, TheSpinningBladeFliesLeftSpinningAndAtAWallThrowsAFanAndFallsHarmlessFading)
{
    for (bool power : {true, false}) {
        SCOPED_TRACE(power ? "item 47" : "no item 47");
        bench.own(SUBWEAPON_ITEM_POWER, power ? 1 : 0);
        floor_only();
        fill(0, 0, 20, 44);  // a wall up to x 200
        Task* t = make(2, {}, 300.0f);
        start(t, CHI_YOU_ATTACK, 5, CHI_YOU_KIND_SPIN_BLADE);
        ASSERT_GT(until_key(t, 2), 0);
        Task* b = only(chi_you_spin_blade_create);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(t->ptrs[CHI_YOU_PTR_HELD], b);
        bench.step();
        EXPECT_EQ(b->x, t->x + 12) << "held on part 17";
        EXPECT_EQ(b->work[SW_WORK_DAMAGE], 12);
        ASSERT_GT(until_key(t, 3), 0);
        EXPECT_EQ(b->state, 2);
        // Item 47 makes it one and a half times as fast, 7.8 against 5.2, and doubles the spin.
        const float speed = power ? 7.8f : 5.2f;
        const int32_t spin = power ? 30 : 15;
        const float x = b->x;
        const int32_t angle = b->work[SW_WORK_ROTATION];
        bench.step();
        EXPECT_FLOAT_EQ(b->x, x - speed);
        // Adding 360 before the remainder keeps the angle within 0 to 359: 10 less 30 becomes 340,
        // not -20.
        EXPECT_EQ(b->work[SW_WORK_ROTATION], (angle - spin + 360) % 360);
        int n = 0;
        while (b->state == 2 && n++ < 100)
            bench.step();
        ASSERT_EQ(b->state, 3);
        EXPECT_GT(b->x, 195.0f) << "stopped at the wall, then falling back slowly";
        // After the wall it keeps 35 percent of its speed, 2.73 with the item and 1.82 without,
        // and direction 1 sends it to the right.
        EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], speed * 0.35f);
        EXPECT_EQ(b->post_update_fn, nullptr) << "harmless";
        EXPECT_EQ(b->after_hit_fn, nullptr);
        EXPECT_EQ(b->work[SW_WORK_DIRECTION], 1);
        // The deflecting update faded it once: 16 more, and the next ends it.
        EXPECT_EQ(colour(b)[3], 240);
        EXPECT_EQ(frames_until_end(b, 40), 17);
        task_kill(t);
    }
}

TEST_F(ChiYouCreature, ASpinningBladeThatHurtsThePlayerEnds)
{
    // No holder is given and state 2 is written by hand, so the blade counts as already let go.
    Task* b = bench.spawn(15, chi_you_spin_blade_create, {.ints = {17, 12}, .ptrs = {nullptr}, .x = 400, .y = 200});
    b->state = 2;
    b->attack_hit = 2;
    // The after-hit itself keeps the blade alive and just notes the touch; the next update returns
    // false and ends it. Both calls are needed, in this order.
    EXPECT_TRUE(chi_you_attack_hit(b));
    EXPECT_FALSE(chi_you_spin_blade_update(b));
}

// ---- the arc blade, the rolling ball and the returning blade ----

// Chi-you at (x, 100) holding the object of an attack kind (key 2 reached).
Task* holding(ChiYouCreature& f, Task*& chi_you, int32_t kind, uint16_t seq, TaskFn creator, float x = 300.0f)
{
    // The same steps as for the bomb, for any attack kind. kind, seq and creator must belong
    // together, or the search at the end finds no object.
    chi_you = f.make(2, {}, x);
    ChiYouCreature::start(chi_you, CHI_YOU_ATTACK, seq, kind);
    EXPECT_GT(f.until_key(chi_you, 2), 0);
    return ObjectBench::only(creator);
}

TEST_F(ChiYouCreature, TheArcBladeFadesInWhileHeldThenSweepsItsArcByItsDrawAndFliesStraightOffTheScreen)
{
    Task* t = nullptr;
    Task* held = holding(*this, t, CHI_YOU_KIND_ARC_BLADE, 4, chi_you_arc_blade_create);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->depth, foreground_depth);
    EXPECT_EQ(held->anim_seq, 39);
    bench.step();
    EXPECT_EQ(colour(held)[3], 30) << "fading in from 0 by 15 an update";
    EXPECT_EQ(held->x, t->x + 10) << "held on part 21";
    ASSERT_GT(until_key(t, 3), 0);
    EXPECT_EQ(held->state, 2);
    EXPECT_EQ(held->ptrs[CHI_YOU_ATTACK_PTR_PARENT], nullptr);
    task_kill(t);
    task_kill(held);

    // The sweep lengths follow from the turn: 310 down to below 5 is 305 / 3.78 = 80.7, so 81
    // frames, and 110 up to above 350 is 240 / 3.78 = 63.5, so 64.
    const struct {
        int32_t flag;
        float first_heading, turn;
        int sweep;  // frames in state 2, the letting-go one included
    } cases[] = {
        {1, 310.0f, -3.78f, 81},  // turns down until below 5
        {0, 110.0f, 3.78f, 64},   // turns up until above 350
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        // Let go low in the screen, where either arc stays on it.
        Task* b = bench.spawn(15, chi_you_arc_blade_create, {.ints = {21, 11}, .ptrs = {nullptr}, .x = 400, .y = 300});
        b->work[SW_WORK_DIRECTION] = c.flag;
        // State 1 is the moment of letting go. The step that follows moves it to state 2 and
        // already makes the first turn, which is why the heading expected below includes one.
        b->state = 1;
        bench.step();
        ASSERT_EQ(b->state, 2);
        const float heading = c.first_heading + c.turn;
        EXPECT_FLOAT_EQ(b->floats[CHI_YOU_ATTACK_FLOAT_HEADING], heading);
        // The picture is turned half a circle from the heading and kept below 360: 306.22 gives
        // 126, 113.78 gives 293.
        EXPECT_EQ(b->work[SW_WORK_ROTATION], heading <= 180 ? int32_t(heading) + 180 : int32_t(heading) - 180);
        int sweep = 1;
        std::vector<int> cells;
        while (b->state == 2 && sweep < 200) {
            // The blade turns first and moves afterwards, so the movement is compared with the
            // heading after this frame's turn.
            const float x = b->x, y = b->y, h = b->floats[CHI_YOU_ATTACK_FLOAT_HEADING] + c.turn;
            bench.step();
            cells.push_back(b->anim_seq);
            sweep++;
            EXPECT_NEAR(b->x - x, 7.8f * std::cos(h * 3.14159265f / 180), 1e-3);
            EXPECT_NEAR(b->y - y, 7.8f * std::sin(h * 3.14159265f / 180), 1e-3);
        }
        EXPECT_EQ(sweep, c.sweep);
        EXPECT_EQ(colour(b)[3], 255);
        // Cells 39..42 in turn, each for 5 updates (the first run cut by the hold).
        std::vector<std::pair<int, int>> runs;  // (cell, updates)
        for (int cell : cells)
            if (runs.empty() || runs.back().first != cell)
                runs.push_back({cell, 1});
            else
                runs.back().second++;
        // Leaves out the first run and the last, which the end of the sweep cuts short. Writing i
        // + 1 on the left also keeps an empty list from wrapping below 0.
        for (size_t i = 1; i + 1 < runs.size(); i++) {
            EXPECT_EQ(runs[i].second, 5);
            EXPECT_EQ(runs[i].first, runs[i - 1].first == 42 ? 39 : runs[i - 1].first + 1);
        }
        const float straight = b->floats[CHI_YOU_ATTACK_FLOAT_HEADING];
        float x = 0, y = 0;
        // Keeps the position from the last frame the blade was alive, with the draw offset taken
        // off, because the limits of 640 and 480 are in screen coordinates.
        EXPECT_GT(bench.frames_until_end(b, 200, [&](int) { x = b->x - b->draw_x, y = b->y - b->draw_y; }), 0);
        EXPECT_TRUE(x < 0 || x > 640 || y < 0 || y > 480) << x << ", " << y;
        EXPECT_EQ(straight, b->floats[CHI_YOU_ATTACK_FLOAT_HEADING]);
    }
}

TEST_F(ChiYouCreature, ABlockedOrHurtingArcBladeFadesOverSeventeenFramesFlyingOnAndAStruckOneEnds)
{
    // From full alpha 255 / 15 = 17 updates bring it to 0 and the 18th ends it. The row with
    // damage ends in the after-hit and has no frames to count.
    const struct {
        int32_t attack_hit, damage;
        int blocked_sounds;
        int frames;  // -1: the after-hit ends it
    } cases[] = {{1, 0, 1, 18}, {2, 0, 0, 18}, {0, 1, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attack_hit);
        Task* b = bench.spawn(15, chi_you_arc_blade_create, {.ints = {21, 11}, .ptrs = {nullptr}, .x = 300, .y = 200});
        b->state = 1;
        b->work[SW_WORK_DIRECTION] = 0;
        // Alpha rises from 0 by 15 an update, so 17 steps make it 255 and the fade below starts
        // from full.
        bench.step(17);
        ASSERT_EQ(colour(b)[3], 255);
        bench.sounds.clear();
        b->attack_hit = c.attack_hit;
        b->damage = c.damage;
        const bool lives = chi_you_attack_hit(b);
        EXPECT_EQ(sound_count(6), c.blocked_sounds);
        EXPECT_EQ(lives, c.frames > 0);
        if (!lives) {
            task_kill(b);
            continue;
        }
        // Cleared by hand so that the coming frames don't see the same touch again.
        b->attack_hit = 0;
        const float x = b->x, y = b->y;
        EXPECT_EQ(frames_until_end(b, 40), c.frames);
        // 17 steps of 7.8 are about 133 px. The check asks for 119 because it measures the
        // straight line between the ends, which a bent path makes shorter.
        EXPECT_GT(std::hypot(b->x - x, b->y - y), 17 * 7.0f) << "it flew on while it faded";
    }
}

TEST_F(ChiYouCreature, TheRollingBallFallsFromTheHandLandsWithAThudAndAFanAndRollsLeftThrowingSparksBack)
{
    for (bool power : {true, false}) {
        SCOPED_TRACE(power ? "item 47" : "no item 47");
        bench.own(SUBWEAPON_ITEM_POWER, power ? 1 : 0);
        floor_only();
        Task* t = nullptr;
        Task* b = holding(*this, t, CHI_YOU_KIND_ROLL_BALL, 6, chi_you_roll_ball_create, 500.0f);
        ASSERT_NE(b, nullptr);
        const float speed = power ? 2.9f : 2.3f;
        EXPECT_EQ(b->orient, 0x2000);
        EXPECT_EQ(b->work[SW_WORK_DURABILITY], power ? 3 : 2);
        bench.step();
        EXPECT_FLOAT_EQ(b->x, t->x + 14 - speed) << "it rolls from the hand";
        EXPECT_FLOAT_EQ(b->y, t->y + 10 + 0.7f) << "and falls from it, faster each update";
        ASSERT_GT(until_key(t, 3), 0);
        EXPECT_EQ(b->state, 2);
        // With the ball free, chi-you is taken away so that its own steps and sounds don't mix
        // with the landing.
        task_kill(t);
        bench.sounds.clear();
        int n = 0;
        // The fall speed is set back to 0 on landing, which marks the moment; the cap ends the
        // loop if the ball never lands.
        while (b->floats[SW_FLOAT_VSPEED] != 0 && n++ < 100)
            bench.step();
        EXPECT_EQ(sound_count(79), 1);
        EXPECT_EQ(count(fx_particle_fan_create), 1u);
        EXPECT_EQ(b->y, FLOOR_Y - 6) << "sitting on the floor";
        // Rolling left: every spark goes back up and to the right, between 270
        // and 315 degrees, at 1.2 times its speed.
        bool sparked = false;
        // A long run, since a spark need not come on each update; sparked makes sure that at least
        // one was really checked.
        for (int i = 0; i < 100; i++) {
            const float x = b->x;
            bench.step();
            EXPECT_FLOAT_EQ(b->x, x - speed);
            for (Task* s : ObjectBench::made_by(fx_glow_particle_create)) {
                sparked = true;
                // The particle keeps its angle in radians. With y growing downwards, 270 is
                // straight up and 315 up and to the right. The limits are 0.1 wider to allow for
                // rounding.
                const float degrees = s->floats[1] * 180 / 3.14159265f;  // its angle argument
                EXPECT_GE(degrees, 269.9f);
                EXPECT_LE(degrees, 315.1f);
                EXPECT_FLOAT_EQ(s->floats[0], speed * 1.2f);
            }
        }
        EXPECT_TRUE(sparked);
        EXPECT_EQ(sound_count(79), 1) << "no second landing";
        task_kill(b);
        for (Task* s : ObjectBench::made_by(fx_glow_particle_create))
            task_kill(s);
    }
}
TEST_F(ChiYouCreature, ABlockedRollingBallThrowsAFanAndRollsBackRightFallingHarmlessAndFading)
{
    floor_only();
    fill(0, 0, 20, 44);  // a wall up to x 200
    // Starts on the floor, 60 px right of the wall, already let go, so it rolls into the wall
    // without a landing first.
    Task* b =
        bench.spawn(15, chi_you_roll_ball_create, {.ints = {11, 13}, .ptrs = {nullptr}, .x = 260, .y = FLOOR_Y - 6});
    b->state = 2;
    int n = 0;
    while (b->state == 2 && n++ < 100)
        bench.step();
    ASSERT_EQ(b->state, 3);
    EXPECT_EQ(count(fx_particle_fan_create), 1u);
    EXPECT_FLOAT_EQ(b->floats[SW_FLOAT_SPEED], 2.3f * 0.35f);
    EXPECT_EQ(b->post_update_fn, nullptr) << "harmless";
    EXPECT_EQ(b->after_hit_fn, nullptr);
    const float x = b->x, y = b->y;
    const int32_t angle = b->work[SW_WORK_ROTATION];
    bench.step();
    EXPECT_FLOAT_EQ(b->x, x + 2.3f * 0.35f) << "back to the right";
    EXPECT_GT(b->y, y) << "falling";
    EXPECT_EQ(b->work[SW_WORK_ROTATION], (angle + 15) % 360) << "turning the other way";
    EXPECT_EQ(b->work[SW_WORK_DAMAGE], 0);
    // Alpha was 240 after the bounce and 225 after the step above: 15 updates to reach 0 and one
    // more to end.
    EXPECT_EQ(frames_until_end(b, 40), 16) << "faded over 17 frames, the bouncing one included";
}

TEST_F(ChiYouCreature, ThrownObjectsTakeTheirNumberOfBlowsByItem47)
{
    const struct {
        TaskFn creator;
        bool power;
        int blows;
    } cases[] = {
        {chi_you_roll_ball_create, true, 3},      {chi_you_roll_ball_create, false, 2},
        {chi_you_return_blade_create, true, 255}, {chi_you_return_blade_create, false, 5},
        {chi_you_spin_blade_create, true, 1},     {chi_you_arc_blade_create, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blows);
        bench.own(SUBWEAPON_ITEM_POWER, c.power ? 1 : 0);
        // The same part and damage for all of them; neither matters here, since only the blows are
        // counted.
        Task* o = bench.spawn(15, c.creator, {.ints = {8, 14}, .x = 300, .y = 200});
        o->damage = 1;
        // damage stays 1, so each call counts as one more blow. All but the last must leave the
        // object alive: for 5 blows, four calls return true and the fifth false.
        for (int i = 1; i < c.blows; i++)
            ASSERT_TRUE(chi_you_attack_hit(o)) << i;
        EXPECT_FALSE(chi_you_attack_hit(o));
        task_kill(o);
    }
}

TEST_F(ChiYouCreature, TheReturningBladeWaitsAtTheLeftEdgeUntilItsSpeedRunsOutThenComesBackTrackingThePlayer)
{
    for (bool power : {true, false}) {
        SCOPED_TRACE(power ? "item 47" : "no item 47");
        bench.own(SUBWEAPON_ITEM_POWER, power ? 1 : 0);
        floor_only();
        Task* t = nullptr;
        Task* b = holding(*this, t, CHI_YOU_KIND_RETURN_BLADE, 7, chi_you_return_blade_create);
        ASSERT_NE(b, nullptr);
        const float speed = power ? 7.0f : 5.0f;
        EXPECT_EQ(b->floats[SW_FLOAT_SPEED], speed);
        ASSERT_GT(until_key(t, 3), 0);
        task_kill(t);
        int out = 0;
        // Losing 0.04 an update, a speed of 5 runs out in 125 updates and one of 7 in 175, so the
        // cap of 300 is reached only if the blade misses the edge.
        while (b->x > 0.0f && out++ < 300) {
            const float now = b->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED];
            bench.step();
            EXPECT_NEAR(b->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED], now - 0.04f, 1e-4);
        }
        ASSERT_EQ(b->x, 0.0f);
        // At the edge it stays, slowing, until the speed runs out.
        int waited = 0;
        while (b->state != 3 && waited++ < 300) {
            const float now = b->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED];
            bench.step();
            ASSERT_EQ(b->x, 0.0f);
            // In the frame it turns, the speed is set to exactly 0 instead of being lowered by
            // 0.04, so that frame is left out.
            if (b->state != 3)
                EXPECT_NEAR(b->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED], now - 0.04f, 1e-4);
        }
        ASSERT_EQ(b->state, 3) << "it came back";
        EXPECT_EQ(b->floats[CHI_YOU_ATTACK_FLOAT_NOW_SPEED], 0.0f);
        bench.step();
        // The way back starts from a standstill and gains speed: the first update adds 0.06, and
        // the blade moves by that much.
        EXPECT_FLOAT_EQ(b->x, 0.06f);
        float y = 0;
        EXPECT_GT(bench.frames_until_end(b, 400, [&](int) { y = b->y; }), 0);
        EXPECT_NEAR(y, 300 + 24, 20.0f) << "at the player's height";
    }
}

TEST_F(ChiYouCreature, ABlockTurnsTheReturningBladeBackASecondEndsItAndAHurtingOneEnds)
{
    Task* b = bench.spawn(15, chi_you_return_blade_create, {.ints = {8, 14}, .ptrs = {nullptr}, .x = 300, .y = 200});
    b->state = 2;
    // attack_hit 1 is a block, 2 a touch that hurts. The after-hit takes note of it and the step
    // below acts on it, so state 3 shows only after the update.
    b->attack_hit = 1;
    chi_you_attack_hit(b);
    bench.step();
    EXPECT_EQ(b->state, 3);
    EXPECT_EQ(b->work[SW_WORK_DIRECTION], 1);
    Task* fan = only(fx_particle_fan_create);
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->x, 300.0f - 8);
    bench.step();
    EXPECT_GT(b->x, 300.0f - 7) << "on its way back";
    b->attack_hit = 1;
    chi_you_attack_hit(b);
    EXPECT_EQ(frames_until_end(b, 5), 1);

    Task* hurting =
        bench.spawn(15, chi_you_return_blade_create, {.ints = {8, 14}, .ptrs = {nullptr}, .x = 300, .y = 200});
    hurting->state = 2;
    hurting->attack_hit = 2;
    chi_you_attack_hit(hurting);
    EXPECT_EQ(frames_until_end(hurting, 5), 1);
}

// ---- the far shot ----

TEST_F(ChiYouCreature, TheFarShotFliesLeftByItem47AndBurstsTwentyPixelsFromTheLeftEdge)
{
    // Both speeds end at the same place though their steps miss it: from 327.8 by 12.2 the shot
    // would go from 22.8 to 10.6, and from 322.2 by 17.8 from 37.4 to 19.6. The burst is put at
    // exactly 20 either way.
    for (bool power : {true, false}) {
        SCOPED_TRACE(power ? "item 47" : "no item 47");
        bench.own(SUBWEAPON_ITEM_POWER, power ? 1 : 0);
        Task* t = make(2, {}, 300.0f);
        start(t, CHI_YOU_FAR_SHOT, CHI_YOU_SEQ_FAR_SHOT, CHI_YOU_KIND_FAR_SHOT);
        ASSERT_GT(until_key(t, 2), 0);
        Task* s = only(chi_you_far_shot_create);
        ASSERT_NE(s, nullptr);
        const float speed = power ? 17.8f : 12.2f;
        EXPECT_FLOAT_EQ(s->x, 340.0f - speed) << "made at (x + 40, y + 190), then a first step";
        EXPECT_EQ(s->y, AT_Y + 190);
        EXPECT_EQ(s->work[SW_WORK_DAMAGE], 16);
        post(s);
        const HitBox* box = box_of(HITBOX_BLOCKABLE_SHOT, s);
        ASSERT_NE(box, nullptr);
        // The box starts 15 px before the shot's x and is 23 wide, so it leads to the left and
        // reaches 8 px behind.
        EXPECT_FLOAT_EQ(box->x, s->x - 15);
        EXPECT_EQ(box->y, s->y - 3);
        EXPECT_EQ(box->width, 23);
        EXPECT_EQ(box->value, 16);
        const float x = s->x;
        bench.step();
        EXPECT_FLOAT_EQ(s->x, x - speed);
        task_kill(t);
        EXPECT_GT(frames_until_end(s, 40), 0);
        Task* burst = only(chi_you_far_shot_burst_create);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->x, 20.0f);
        EXPECT_EQ(burst->y, AT_Y + 190);
        task_kill(burst);
    }
}

TEST_F(ChiYouCreature, ABlockedFarShotBurstsWhereItIsAndAHurtingOneEndsWithoutABurst)
{
    // With attack_hit 1 or 2 the shot outlives the after-hit and bursts in its next update, with
    // the block's sound only for 1. Damage ends it in the after-hit itself, so that row has no
    // burst.
    const struct {
        int32_t attack_hit, damage;
        int blocked_sounds;
        size_t bursts;
    } cases[] = {{1, 0, 1, 1}, {2, 0, 0, 1}, {0, 3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attack_hit);
        Task* s = bench.spawn(15, chi_you_far_shot_create, {.ints = {0, 16}, .ptrs = {nullptr}, .x = 400, .y = 200});
        bench.sounds.clear();
        s->attack_hit = c.attack_hit;
        s->damage = c.damage;
        const bool lives = chi_you_attack_hit(s);
        EXPECT_EQ(sound_count(6), c.blocked_sounds);
        if (lives)
            EXPECT_FALSE(chi_you_far_shot_update(s));
        EXPECT_EQ(lives, c.bursts == 1);
        EXPECT_EQ(count(chi_you_far_shot_burst_create), c.bursts);
        if (c.bursts)
            EXPECT_EQ(only(chi_you_far_shot_burst_create)->x, 400.0f);
        task_kill(s);
        for (Task* b : ObjectBench::made_by(chi_you_far_shot_burst_create))
            task_kill(b);
    }
}

TEST_F(ChiYouCreature, TheBurstSoundsOnceAndShowsCellsSevenToNineForThreeUpdatesEach)
{
    bench.sounds.clear();
    Task* b = bench.spawn(15, chi_you_far_shot_burst_create, {.x = 100, .y = 100});
    // The sound comes when the burst is made, before any update has run.
    EXPECT_EQ(sound_count(64), 1);
    std::vector<int> cells;
    // The ninth update ends the task, so the callback sees eight. Cell 7 shows twice in the list
    // rather than three times, because the cell changes in the third update, before the callback
    // looks at it.
    EXPECT_EQ(bench.frames_until_end(b, 20, [&](int) { cells.push_back(b->anim_seq); }), 9);
    EXPECT_EQ(cells, (std::vector<int>{7, 7, 8, 8, 8, 9, 9, 9}));
}

}  // namespace
