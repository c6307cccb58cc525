// Guardian 4's attack objects: the spores' arc, boxes and the life rule, the hand
// shot's line of boxes, the beam's heavy boxes on every tenth segment (which
// crumble ledges and knock lid hands away) and the charge's converging rays.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "guardians/guardian4_fixture.h"
#include "world/hitbox.h"

namespace {

struct Guardian4AttackTest : Guardian4Test {
    Task* spawn(TaskFn creator, std::vector<int32_t> ints, std::vector<float> floats, float x, float y,
                void* ptr = nullptr)
    {
        return bench.spawn(10, creator, {.ints = ints, .floats = floats, .ptrs = {ptr}, .x = x, .y = y});
    }
    // Resets the counts alone; old entries stay in the arrays, so a test checks a count before it
    // reads the boxes of that kind.
    static void clear_boxes()
    {
        for (int32_t& n : hitbox_counts)
            n = 0;
    }
};

TEST_F(Guardian4AttackTest, ASporeArcsUpFromTheHandAndFallsUnderGravityToSix)
{
    // The speed is 3.125 times the level plus one, so level 2 gives 9.375, and a negative level
    // counts as 0. The draw r turns the launch by half a degree each, from 245 to 295 degrees,
    // where 270 is straight up because y grows downward.
    const struct {
        int32_t level, r;
        float speed;
    } cases[] = {{0, 0, 3.125f}, {2, 100, 9.375f}, {-3, 50, 3.125f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, c.r)));
        Task* s = spawn(guardian4_spore_create, {c.level, 2}, {}, 300.0f, 300.0f);
        const float d = (245.0f + float(c.r) * 0.5f) * 3.14159265358979f / 180.0f;
        EXPECT_NEAR(s->floats[0], std::cos(d) * c.speed, 1e-4f);
        EXPECT_NEAR(s->floats[1], std::sin(d) * c.speed, 1e-4f);
        // For r = 0 the direction is 245 degrees, with cosine -0.423 and sine -0.906: the spore
        // starts at 300 - 13.5 = 286.5 across and 300 + 13.6 = 313.6 down.
        EXPECT_NEAR(s->x, 300.0f + std::cos(d) * 32.0f, 1e-3f);
        EXPECT_NEAR(s->y, 300.0f - std::sin(d) * 15.0f, 1e-3f);
        float vy = s->floats[1];
        for (int f = 0; f < 150 && s->active; f++) {
            bench.step();
            // The model adds gravity first and caps the sum at 6 afterwards. It advances even in
            // the frame in which the spore ends, where the comparison is left out.
            vy = std::fmin(vy + 0.09876f, 6.0f);
            if (s->active)
                EXPECT_NEAR(s->floats[1], vy, 1e-3f);
        }
        EXPECT_FALSE(s->active) << "it falls out of the screen area";
    }
}

TEST_F(Guardian4AttackTest, ASporeHitToZeroFliesOnBelowZeroItFadesAndStrikingThePlayerEndsIt)
{
    Task* s = spawn(guardian4_spore_create, {0, 2}, {}, 300.0f, 200.0f);
    clear_boxes();
    guardian4_spore_post_update(s);
    ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 1);
    EXPECT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].value, 2);
    EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_BLOCKABLE_SHOT][0].width, 9.0f);
    ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
    clear_boxes();

    // Damage is written by hand and the hit handler called directly, so each call counts as one
    // blow: the first takes life to 0 and leaves the spore flying, the second takes it below 0 and
    // starts the fade.
    s->damage = 1;
    guardian4_spore_hit(s);
    EXPECT_EQ(s->life, 0);
    EXPECT_EQ(s->state, 0) << "0 life keeps it flying";
    s->damage = 1;
    guardian4_spore_hit(s);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(s->post_update_fn, nullptr);
    // Damage and the after-hit handler are taken away so that the following frames run the fade
    // alone: 255 / 15 = 17.
    s->damage = 0;
    s->after_hit_fn = nullptr;
    EXPECT_EQ(bench.frames_until_end(s, 30), 17) << "faded by 15 a frame";

    Task* t = spawn(guardian4_spore_create, {0, 2}, {}, 300.0f, 200.0f);
    // With attack_hit set and no damage, the handler takes the branch for a spore that has struck
    // the player and answers false.
    t->attack_hit = 1;
    t->damage = 0;
    bench.sounds.clear();
    EXPECT_FALSE(guardian4_spore_hit(t));
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{6});
}

TEST_F(Guardian4AttackTest, TheHandShotFliesAlongTheHandWithFiveBoxesInALine)
{
    // The heading is the aim minus 90 degrees, kept within 0 to 360: aim 0 points up as heading
    // 270, and 300 gives 210.
    const struct {
        float aim, heading;
    } cases[] = {{0.0f, 270.0f}, {90.0f, 0.0f}, {135.0f, 45.0f}, {300.0f, 210.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aim);
        Task* s = spawn(guardian4_hand_shot_create, {1, 4}, {c.aim}, 320.0f, 240.0f);
        const float e = c.heading * 3.14159265358979f / 180.0f, cs = std::cos(e), sn = std::sin(e);
        EXPECT_NEAR(s->x, 320.0f + cs * 25.0f, 1e-3f);
        EXPECT_NEAR(s->y, 240.0f + sn * 25.0f, 1e-3f);
        EXPECT_NEAR(s->floats[1], cs * 3.7f, 1e-4f);
        EXPECT_NEAR(s->floats[2], sn * 3.7f, 1e-4f);
        clear_boxes();
        guardian4_hand_shot_post_update(s);
        ASSERT_EQ(hitbox_counts[HITBOX_BLOCKABLE_SHOT], 5);
        const HitBox* b = hitbox_arrays[HITBOX_BLOCKABLE_SHOT];
        EXPECT_NEAR(b[0].x, s->x - 5.0f, 1e-3f);
        const float along[4] = {-15.0f, 15.0f, -25.0f, 25.0f};
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(b[i + 1].x, s->x + cs * along[i], 1e-3f);
            EXPECT_NEAR(b[i + 1].y, s->y + sn * along[i], 1e-3f);
        }
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(b[i].value, 4);
            EXPECT_EQ(b[i].attribute, 8);
        }
        clear_boxes();
        EXPECT_GT(bench.frames_until_end(s, 400), 0) << "it leaves the screen area";
    }
}

TEST_F(Guardian4AttackTest, OnlyEveryTenthBeamSegmentCarriesBoxesAndItsHeavyBoxWaitsForRoom)
{
    for (int32_t frame : {0, 3, 10, 19, 20}) {
        SCOPED_TRACE(frame);
        Task* s = spawn(guardian4_beam_create, {4, frame}, {90.0f}, 300.0f, 100.0f);
        EXPECT_EQ(s->post_update_fn != nullptr, frame % 10 == 0);
        EXPECT_NEAR(s->floats[1], 20.0f, 1e-4f);
        // The segments between the tenth ones have no post-update function and so make no boxes;
        // there is nothing to call for them.
        if (!s->post_update_fn)
            continue;
        clear_boxes();
        guardian4_beam_post_update(s);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_ATTACK], 1);
        EXPECT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].value, 4);
        EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].width, 207.0f);
        EXPECT_FLOAT_EQ(hitbox_arrays[HITBOX_CREATURE_ATTACK][0].x, 300.0f - 104.0f);
        ASSERT_EQ(hitbox_counts[HITBOX_CREATURE_BODY], 1);
        ASSERT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 1);
        const HitBox& heavy = hitbox_arrays[HITBOX_PLAYER_ATTACK][0];
        EXPECT_EQ(heavy.value, 100);
        EXPECT_EQ(heavy.attribute, 4096);
        EXPECT_NE(heavy.attack_id, 0);
        // A list of five player weapons has no room for it.
        clear_boxes();
        // The count is set to five without filling in the boxes, which is enough to make the list
        // look full.
        hitbox_counts[HITBOX_PLAYER_ATTACK] = 5;
        guardian4_beam_post_update(s);
        EXPECT_EQ(hitbox_counts[HITBOX_PLAYER_ATTACK], 5);
        clear_boxes();
    }
}

TEST_F(Guardian4AttackTest, TheBeamsHeavyBoxCrumblesALedgeAndKnocksALidHandAway)
{
    controller();
    bench.step();
    Task* b = body();
    b->update_fn = [](Task*) { return true; };
    b->state = GUARDIAN4_WAITING;
    bench.step(60);
    Task* ledge = nullptr;
    for (Task* l : ObjectBench::made_by(guardian4_ledge_create))
        if (l->ints[0] == 0 && l->y == 280.0f)
            ledge = l;
    ASSERT_NE(ledge, nullptr);
    Task* hand = nullptr;
    for (Task* h : ObjectBench::made_by(guardian4_lid_hand_create))
        if (h->ints[0] == 0)
            hand = h;
    ASSERT_NE(hand, nullptr);
    // The hand is held still in state 0 where the second segment will strike, so the change to
    // state 4 comes from the hit and not from its own update.
    hand->update_fn = [](Task*) { return true; };
    hand->state = 0;
    hand->x = 400.0f;
    hand->y = 150.0f;
    // Over the ledge's free end (x 240..259, y 280) and the hand.
    spawn(guardian4_beam_create, {4, 0}, {0.0f}, 250.0f - 20.0f, 280.0f);
    // Frame 10 is again a multiple of ten, so this segment carries a heavy box too.
    spawn(guardian4_beam_create, {4, 10}, {0.0f}, 400.0f - 20.0f, 160.0f);
    bench.step();
    SubSlotPool* blocks = static_cast<SubSlotPool*>(ledge->ptrs[GUARDIAN4_LEDGE_PTR_POOL]);
    // Slot 7 is the block at the free end: the ledge starts at x 100, and 100 + 7 * 20 = 240.
    EXPECT_EQ(blocks->slots[7].vars[GUARDIAN4_BLOCK_VAR_STATE].i, GUARDIAN4_BLOCK_CRUMBLING);
    EXPECT_EQ(hand->state, 4) << "knocked away";
}

TEST_F(Guardian4AttackTest, TheChargesRaysConvergeRestartWhileMoreThanFortyFramesRemainAndEndAfterTheCharge)
{
    controller();
    Task* b = body();
    b->update_fn = [](Task*) { return true; };
    b->state = GUARDIAN4_CHARGE;
    // The body's update is replaced, so this count does not run down by itself: it stays at 100,
    // above the forty, until the test lowers it.
    b->work[GUARDIAN4_WORK_FRAMES] = 100;
    Task* e = spawn(guardian4_charge_create, {}, {}, 0.0f, 0.0f, b);
    auto* rays = static_cast<SubSlotPool*>(e->ptrs[1]);
    ASSERT_EQ(rays->count, 32);
    bench.step();
    for (int i = 0; i < 32; i++) {
        const SubSlot& r = rays->slots[i];
        const float radius = std::hypot(r.x, r.y);
        // Rays start between 80 and 140 from the centre, and one step may already have brought
        // them 2.5 nearer.
        EXPECT_GE(radius, 80.0f - 2.5f - 1e-3f);
        EXPECT_LE(radius, 140.0f + 1e-3f);
        float a = std::atan2(r.y, r.x) * 180.0f / 3.14159265f;
        // atan2 answers from -180 to 180, so -150 is turned into 210 before it is compared with
        // the range.
        if (a < 0.0f)
            a += 360.0f;
        EXPECT_GE(a, 210.0f - 1e-2f);
        EXPECT_LE(a, 333.75f + 1e-2f) << "above the hand's base";
    }
    EXPECT_EQ(e->work[2], 32);
    // Plenty of charge left: finished rays start again.
    bench.step(40);
    int converging = 0;
    for (int i = 0; i < 32; i++)
        converging += rays->slots[i].vars[0].i == 1;
    EXPECT_EQ(converging, 32);
    // Forty frames or fewer left: they finish; the body leaves the charge and
    // the effect ends with its last ray.
    b->work[GUARDIAN4_WORK_FRAMES] = 40;
    bench.step(45);
    EXPECT_TRUE(e->active) << "the body still charges";
    b->state = GUARDIAN4_BEAM;
    bench.step(2);
    EXPECT_FALSE(e->active);
}

}  // namespace
