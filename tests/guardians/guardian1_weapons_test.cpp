// Guardian 1's weapon arm, orb, homing shot, thrown weapon, rocks and dust cloud.
#include "guardian1_fixture.h"

#include "core/subslot.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian1/shot.h"
#include "render/sprite.h"
#include "world/objects.h"
#include "world/room.h"

namespace {

struct Guardian1WeaponTest : Guardian1Test {
    // The body frozen in its stance so that only the arm acts.
    Task* arm_alone(Task*& b)
    {
        b = fighting();
        b->update_fn = obj_callback_true;
        return limb(b, GUARDIAN1_PTR_ARM_WEAPON);
    }
    static AnimInstance* arm_model(Task* a) { return static_cast<AnimInstance*>(a->ptrs[GUARDIAN1_LIMB_PTR_MODEL]); }
    static AnimInstance* weapon(Task* a) { return static_cast<AnimInstance*>(a->ptrs[GUARDIAN1_ARMR_PTR_WEAPON]); }
    // The player's aim point (x + 20, y + 24) at the screen point.
    void aim_player_at(float x, float y) { bench.player_move(x - 20.0f, y - 24.0f); }
    void floor_room()
    {
        bench.show_room(R"(
################################################################
################################################################
)", {}, 0, 44);
    }
};

float turn_between(float a, float b)
{
    float d = std::fabs(a - b);
    return d > 180.0f ? 360.0f - d : d;
}

// ---------------------------------------------------------------- weapon arm

// The weapon's t turns at most 6 a frame toward the player's direction + 289,
// stopping at 224 above and 322 below (after turning up through the wrap).
TEST_F(Guardian1WeaponTest, TheWeaponAimsAtMostSixDegreesAFrameWithinItsRange)
{
    const struct {
        const char* name;
        float dx, dy, end;
    } cases[] = {{"right", 200.0f, 0.0f, 289.0f}, {"above", 0.0f, -200.0f, 224.0f}, {"below", 0.0f, 200.0f, 322.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* b;
        Task* a = arm_alone(b);
        ASSERT_NE(a, nullptr);
        anim_tween_to_key(weapon(a), weapon(a)->sequence, 0, 1000);  // the orb key stays far away
        a->state = GUARDIAN1_ARMR_THROW;
        a->floats[GUARDIAN1_ARMR_FLOAT_AIM] = 289.0f;
        const AnimPartState* hand = arm_model(a)->parts_by_id[4];
        ASSERT_NE(hand, nullptr);
        aim_player_at(a->x + hand->x + c.dx, a->y + hand->y + c.dy);
        float last = 289.0f;
        bool went_up = false;
        for (int f = 0; f < 30; f++) {
            bench.step();
            const float t = a->floats[GUARDIAN1_ARMR_FLOAT_AIM];
            EXPECT_LE(turn_between(t, last), 6.0f + 1e-3f) << f;
            EXPECT_GE(t, 224.0f);
            EXPECT_LE(t, 322.0f);
            went_up = went_up || t > 289.5f;
            last = t;
        }
        EXPECT_NEAR(last, c.end, 0.6f);
        if (c.end == 322.0f)
            EXPECT_TRUE(went_up);
        kill(b);
    }
}

// The orb appears on the tip at key 2, launches when grown, and 41 frames on the
// weapon swings back with sound 94 and the arm returns to state 2, also when the
// orb was destroyed while it grew.
TEST_F(Guardian1WeaponTest, TheOrbGrowsOnTheTipAndTheArmSwingsBackFortyOneFramesLater)
{
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "orb destroyed" : "orb launched");
        Task* b;
        Task* a = arm_alone(b);
        aim_player_at(600.0f, 300.0f);
        a->state = GUARDIAN1_ARMR_THROW;
        Task* orb = nullptr;
        for (int f = 0; f < 300 && !orb; f++) {
            bench.step();
            const std::vector<Task*> orbs = ObjectBench::made_by(guardian1_orb_create);
            orb = orbs.empty() ? nullptr : orbs[0];
        }
        ASSERT_NE(orb, nullptr);
        EXPECT_EQ(weapon(a)->key, 2);
        EXPECT_EQ(orb->ptrs[0], a);
        EXPECT_EQ(orb->ints[0], b->ints[3]);
        EXPECT_EQ(orb->ints[2], b->ints[5]);
        const TaskRef held(orb);
        if (destroyed) {
            task_kill_with_destroy(orb);
        } else {
            for (int f = 0; f < 200 && held.alive() && orb->state < GUARDIAN1_ORB_FLYING; f++) {
                bench.step();
                if (orb->state == GUARDIAN1_ORB_GROWING) {
                    // Held on the tip while it grows.
                    const float t = a->floats[GUARDIAN1_ARMR_FLOAT_AIM] - 289.0f;
                    const AnimPartState* tip = weapon(a)->parts_by_id[2];
                    EXPECT_NEAR(orb->x, a->x + a->floats[1] + tip->x + 20.0f * std::cos(t * 3.14159265f / 180.0f),
                                0.01f);
                }
            }
            ASSERT_EQ(orb->state, GUARDIAN1_ORB_FLYING);
        }
        bench.sounds.clear();
        int frames = 0;
        while (a->state == GUARDIAN1_ARMR_THROW && frames < 400) {
            bench.step();
            frames++;
        }
        EXPECT_EQ(a->state, GUARDIAN1_ARMR_AIM);
        EXPECT_GE(frames, 41);
        EXPECT_TRUE(heard(94, -100.0f));
        EXPECT_EQ(weapon(a)->key, 0);
        kill(b);
    }
}

// The cannon at its aiming key turns at most 2 a frame and stays within 30 of the
// rightward horizontal; the 41st count throws the weapon at the muzzle - (86, 28).
TEST_F(Guardian1WeaponTest, TheCannonAimsWithinThirtyDegreesAndThrowsOnTheFortyFirstCount)
{
    Task* b;
    Task* a = arm_alone(b);
    AnimInstance* m = arm_model(a);
    a->anim_seq = 8;
    anim_set_sequence(8, m, 3);
    anim_tween_next_key(m, 1.0f);
    a->state = GUARDIAN1_ARMR_CANNON;
    a->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
    a->work[GUARDIAN1_LIMB_WORK_FRAMES] = 0;
    a->floats[4] = a->floats[10] = 14.0f;
    const AnimPartState* muzzle = m->parts_by_id[5];
    ASSERT_NE(muzzle, nullptr);
    aim_player_at(a->x + muzzle->x, a->y + muzzle->y + 200.0f);  // straight below: 90
    float last = 14.0f;
    for (int f = 1; f <= 41; f++) {
        const float mx = a->x + a->floats[8] + m->parts_by_id[5]->x, my = a->y + a->floats[9] + m->parts_by_id[5]->y;
        bench.step();
        if (f < 41) {
            ASSERT_EQ(a->state, GUARDIAN1_ARMR_CANNON) << f;
            EXPECT_LE(std::fabs(a->floats[4] - last), 2.0f + 1e-4f);
            EXPECT_LE(a->floats[4], 30.0f);
            last = a->floats[4];
            continue;
        }
        EXPECT_FLOAT_EQ(a->floats[4], 30.0f) << "an aim of 90 gives 30";
        EXPECT_EQ(a->state, GUARDIAN1_ARMR_CANNON_FIRED);
        EXPECT_EQ(a->work[GUARDIAN1_ARMR_WORK_HOLD], 1);
        Task* w = ObjectBench::only(guardian1_weapon_create);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->floats[0], 30.0f);
        EXPECT_NEAR(w->x, mx - 86.0f, 4.28f * 2.0f);
        EXPECT_NEAR(w->y, my - 28.0f, 4.28f * 2.0f);
    }
    kill(b);
}

// A weapon that ends without coming back, in state 5 or 6, gives state 4 with the
// hold flag clear; state 6 says so with sound 94 at 120/127.
TEST_F(Guardian1WeaponTest, AWeaponGoneInFlightReturnsTheCannonToItsCycle)
{
    for (int32_t state : {5, 6}) {
        SCOPED_TRACE(state);
        Task* b;
        Task* a = arm_alone(b);
        Task* w = bench.spawn(15, guardian1_weapon_create,
                              {.ints = {0, 4}, .floats = {0.0f}, .ptrs = {b, a, weapon(a)}, .x = 300, .y = 200});
        a->ptrs[3] = w;
        a->work[6] = int32_t(w->serial);
        a->work[GUARDIAN1_ARMR_WORK_HOLD] = 1;
        a->state = state;
        task_kill_with_destroy(w);
        bench.sounds.clear();
        bench.step();
        EXPECT_EQ(a->state, GUARDIAN1_ARMR_CANNON);
        EXPECT_EQ(a->work[GUARDIAN1_ARMR_WORK_HOLD], 0);
        EXPECT_EQ(a->work[6], -1);
        EXPECT_EQ(heard(94, -55.0f), state == 6);
        kill(b);
    }
}

// The arm has no boxes of its own.
TEST_F(Guardian1WeaponTest, TheWeaponArmRegistersNoBoxes)
{
    Task* b;
    Task* a = arm_alone(b);
    EXPECT_EQ(a->post_update_fn, nullptr);
    EXPECT_EQ(a->after_hit_fn, nullptr);
}

// ---------------------------------------------------------------- orb

struct OrbCase {
    int32_t growth;
    int updates_to_grow;
};

TEST_F(Guardian1WeaponTest, TheOrbGrowsOverItsGrowthFramesAndItsBoxFollowsTheScale)
{
    for (const OrbCase c : {OrbCase{0, 2}, OrbCase{-3, 2}, OrbCase{10, 11}}) {
        SCOPED_TRACE(c.growth);
        Task* b;
        Task* a = arm_alone(b);
        Task* o = bench.spawn(15, guardian1_orb_create, {.ints = {0, 4, c.growth}, .ptrs = {a}, .x = 300, .y = 200});
        boxes_of(o);
        ASSERT_EQ(boxes(HITBOX_BLOCKABLE_SHOT).size(), 1u);
        EXPECT_FLOAT_EQ(boxes(HITBOX_BLOCKABLE_SHOT)[0].width, 4.0f);
        EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT)[0].attribute, 8);
        int n = 0;
        while (o->state == GUARDIAN1_ORB_GROWING && n < 100) {
            guardian1_orb_update(o);
            n++;
        }
        EXPECT_EQ(n, c.updates_to_grow);
        EXPECT_FLOAT_EQ(o->floats[5], 1.0f);
        for (int f = 0; f < 60; f++) {
            guardian1_orb_update(o);
            boxes_of(o);
            EXPECT_GE(boxes(HITBOX_BLOCKABLE_SHOT)[0].width, 16.0f - 1e-3f);
            EXPECT_LE(boxes(HITBOX_BLOCKABLE_SHOT)[0].width, 20.0f + 1e-3f);
        }
        task_kill_with_destroy(o);
        kill(b);
    }
}

// Launched along the aim at (p3 + 1) 3.85; below row 440 it rolls right at full
// speed, even when it flew left.
TEST_F(Guardian1WeaponTest, TheLaunchedOrbFliesAlongTheAimAndRollsRightOnTheFloorLine)
{
    Task* b;
    Task* a = arm_alone(b);
    for (int32_t level : {0, 2}) {
        SCOPED_TRACE(level);
        Task* o = bench.spawn(15, guardian1_orb_create, {.ints = {level, 4, 1}, .ptrs = {a}, .x = 300, .y = 400});
        o->update_fn = nullptr;
        guardian1_orb_update(o);
        guardian1_orb_update(o);
        ASSERT_EQ(o->state, GUARDIAN1_ORB_GROWN);
        a->floats[GUARDIAN1_ARMR_FLOAT_AIM] = 289.0f + 135.0f;  // down and to the left
        o->state = GUARDIAN1_ORB_LAUNCH;
        guardian1_orb_update(o);
        const float speed = 3.85f * float(level + 1);
        EXPECT_NEAR(std::hypot(o->floats[1], o->floats[2]), speed, 1e-3f);
        EXPECT_LT(o->floats[1], 0.0f);
        EXPECT_EQ(o->ptrs[0], nullptr);
        for (int f = 0; f < 40 && o->state == GUARDIAN1_ORB_FLYING; f++)
            ASSERT_TRUE(guardian1_orb_update(o));
        ASSERT_EQ(o->state, GUARDIAN1_ORB_ROLLING);
        EXPECT_FLOAT_EQ(o->y, 440.0f);
        const float x = o->x;
        guardian1_orb_update(o);
        EXPECT_NEAR(o->x - x, speed, 1e-3f);
        int frames = 0;
        while (guardian1_orb_update(o) && frames < 400)
            frames++;
        EXPECT_GT(o->x, 640.0f);
        task_kill_with_destroy(o);
    }
    kill(b);
}

// An owner gone before the launch: the orb fades by 5 with its box and ends.
TEST_F(Guardian1WeaponTest, AnOrbWhoseOwnerIsGoneFadesWithItsBox)
{
    Task* b;
    Task* a = arm_alone(b);
    Task* o = bench.spawn(15, guardian1_orb_create, {.ints = {0, 4, 1}, .ptrs = {a}, .x = 300, .y = 200});
    bench.step();
    task_kill_with_destroy(a);
    bench.step();
    ASSERT_TRUE(o->active);
    EXPECT_EQ(o->state, GUARDIAN1_ORB_FADING);
    const int32_t alpha = o->work[2];
    bench.step();
    EXPECT_EQ(o->work[2], alpha - 5);
    boxes_of(o);
    EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT).size(), 1u);
    EXPECT_GT(bench.frames_until_end(o, 100), 0);
    kill(b);
}

// ---------------------------------------------------------------- homing shot

// Both callers' rows: 3.15 (n + 1) across, vertical speed eased at 3.25 % toward
// 2.45 (n + 1) outside the 20-px band and toward 0 inside; a level below 0 is 0.
TEST_F(Guardian1WeaponTest, TheShotFliesAcrossAndEasesItsHeightTowardThePlayer)
{
    const struct {
        int32_t level, right;
        float speed, limit;
    } cases[] = {{2, 0, -9.45f, 7.35f}, {0, 1, 3.15f, 2.45f}, {-4, 1, 3.15f, 2.45f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        bench.player_move(300.0f, 350.0f);  // aim height 370
        Task* s = bench.spawn(15, guardian1_shot_create, {.ints = {c.level, 3, c.right, 0}, .x = 320, .y = 100});
        EXPECT_FLOAT_EQ(s->floats[1], c.speed);
        EXPECT_FLOAT_EQ(s->floats[0], c.limit);
        const float x = s->x;
        guardian1_shot_update(s);
        EXPECT_NEAR(s->x - x, c.speed, 1e-4f);
        EXPECT_NEAR(s->floats[2], c.limit * 0.0325f, 1e-5f) << "eased down toward the player";
        // Inside the band the climb decays.
        bench.player_move(300.0f, s->y - 20.0f + 10.0f);
        const float vy = s->floats[2];
        guardian1_shot_update(s);
        EXPECT_NEAR(s->floats[2], vy - vy * 0.0325f, 1e-5f);
        EXPECT_GT(bench.frames_until_end(s, 400), 0) << "it leaves the screen";
    }
}

// On a solid cell it stops and fades by 15 a frame, its box kept; it slides along
// the floor line before that.
TEST_F(Guardian1WeaponTest, TheShotFadesOnASolidCellWithItsBoxKept)
{
    bench.show_room(R"(
#
)", {}, 40, 20);
    Task* s = bench.spawn(15, guardian1_shot_create, {.ints = {0, 3, 1, 0}, .x = 380, .y = 205});
    s->update_fn = nullptr;
    int f = 0;
    while (s->state == 0 && f++ < 40)
        ASSERT_TRUE(guardian1_shot_update(s));
    ASSERT_EQ(s->state, 1);
    const float x = s->x;
    const uint8_t alpha = s->sprite.corner_colours[0][3];
    guardian1_shot_update(s);
    EXPECT_EQ(s->x, x);
    EXPECT_EQ(s->sprite.corner_colours[0][3], alpha - 15);
    boxes_of(s);
    EXPECT_EQ(boxes(HITBOX_BLOCKABLE_SHOT).size(), 1u);
    int n = 0;
    while (guardian1_shot_update(s))
        n++;
    EXPECT_LE(n, 17);
    task_kill_with_destroy(s);

    Task* low = bench.spawn(15, guardian1_shot_create, {.ints = {0, 3, 0, 0}, .x = 200, .y = 470});
    guardian1_shot_update(low);
    EXPECT_FLOAT_EQ(low->y, 440.0f);
    task_kill_with_destroy(low);
}

// Look 0 binds the field texture, look 1 the area texture of its field buffer.
TEST_F(Guardian1WeaponTest, TheShotsTwoLooksBindTheirOwnTextures)
{
    Task* field = bench.spawn(15, guardian1_shot_create, {.ints = {0, 3, 1, 0}, .x = 100, .y = 100});
    Task* area = bench.spawn(15, guardian1_shot_create, {.ints = {0, 3, 1, 1}, .x = 100, .y = 100});
    EXPECT_EQ(field->work[5], 277);
    EXPECT_EQ(field->anim_seq, 4);
    EXPECT_EQ(area->work[5], 278);
    EXPECT_EQ(area->anim_seq, 3);
    SpriteRecord want{};
    sprite_init_on_field_texture(&want);
    EXPECT_EQ(field->sprite.texture, want.texture);
    EXPECT_EQ(area->sprite.texture, &field_buffers[area->field_buf & 1].first_picture);
    EXPECT_EQ(area->sprite.corner_colours[2][3], 255);
}

// ---------------------------------------------------------------- thrown weapon

// 4.28 (p9 + 1) a frame; a new heading every third frame by at most 2; a target
// down and to the left becomes 75.
TEST_F(Guardian1WeaponTest, TheThrownWeaponHomesTwoDegreesEveryThirdFrame)
{
    Task* b;
    Task* a = arm_alone(b);
    bench.player_move(20.0f, 390.0f);  // down and to the left
    Task* w = bench.spawn(15, guardian1_weapon_create,
                          {.ints = {0, 4}, .floats = {20.0f}, .ptrs = {b, a, weapon(a)}, .x = 300, .y = 100});
    a->ptrs[3] = w;
    a->work[6] = int32_t(w->serial);
    a->state = 5;
    EXPECT_NEAR(std::hypot(w->floats[2], w->floats[3]), 4.28f, 1e-4f);
    std::vector<float> headings;
    for (int f = 0; f < 9; f++) {
        bench.step();
        headings.push_back(w->floats[0]);
    }
    for (int f = 0; f < 9; f++)
        EXPECT_FLOAT_EQ(headings[f], 20.0f + 2.0f * float((f + 1) / 3)) << f << ": toward 75";
    boxes_of(w);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK).size(), 3u);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET).size(), 2u);
    kill(b);
}

// Off the right edge it waits upright at view y - 140; called, it drops 6.25 a
// frame into the hand and the arm catches it.
TEST_F(Guardian1WeaponTest, TheThrownWeaponWaitsAboveTheScreenAndDropsIntoTheHand)
{
    Task* b;
    Task* a = arm_alone(b);
    bench.player_move(600.0f, 60.0f);
    Task* w = bench.spawn(15, guardian1_weapon_create,
                          {.ints = {3, 4}, .floats = {0.0f}, .ptrs = {b, a, weapon(a)}, .x = 600, .y = 100});
    a->ptrs[3] = w;
    a->work[6] = int32_t(w->serial);
    a->state = 5;
    a->work[GUARDIAN1_ARMR_WORK_HOLD] = 1;
    for (int f = 0; f < 40 && w->state != GUARDIAN1_WEAPON_AWAY; f++)
        bench.step();
    ASSERT_EQ(w->state, GUARDIAN1_WEAPON_AWAY);
    bench.step();
    EXPECT_FLOAT_EQ(w->y, -140.0f);
    boxes_of(w);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK).size(), 3u) << "its boxes stay while it waits";
    a->work[GUARDIAN1_ARMR_WORK_HOLD] = 0;
    bench.step();
    EXPECT_EQ(a->state, 6);
    EXPECT_TRUE(heard(94, -25.0f));
    for (int f = 0; f < 200 && w->state != GUARDIAN1_WEAPON_RETURNING; f++)
        bench.step();
    ASSERT_EQ(w->state, GUARDIAN1_WEAPON_RETURNING);
    const float y = w->y;
    bench.step();
    EXPECT_FLOAT_EQ(w->y - y, 6.25f);
    const TaskRef held(w);
    for (int f = 0; f < 200 && a->state == 6; f++)
        bench.step();
    EXPECT_EQ(a->state, 7);
    EXPECT_TRUE(heard(139, 42.5f));
    bench.step();
    EXPECT_FALSE(held.alive());
    kill(b);
}

// Body life below 1: a harmless blast in states 0, 1 and 3, none in 2.
TEST_F(Guardian1WeaponTest, TheThrownWeaponBurstsWhenTheGuardianFallsExceptWhileAway)
{
    for (int32_t state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        Task* b;
        Task* a = arm_alone(b);
        Task* w = bench.spawn(15, guardian1_weapon_create,
                              {.ints = {0, 4}, .floats = {0.0f}, .ptrs = {b, a, weapon(a)}, .x = 300, .y = 100});
        w->state = state;
        w->update_fn = nullptr;
        b->life = 0;
        EXPECT_FALSE(guardian1_weapon_update(w));
        const std::vector<Task*> blasts = ObjectBench::made_by(fx_blast_create);
        EXPECT_EQ(blasts.size(), state == 2 ? 0u : 1u);
        if (!blasts.empty()) {
            EXPECT_EQ(blasts[0]->ints[0], 0) << "no damage";
            EXPECT_EQ(blasts[0]->ints[1], 100);
            EXPECT_EQ(blasts[0]->ints[2], 2);
            task_kill_with_destroy(blasts[0]);
        }
        task_kill_with_destroy(w);
        b->life = 10;
        kill(b);
    }
}

// ---------------------------------------------------------------- rocks and pieces

// A rock waits, falls at 0.15 up to 9 and shatters on the floor: cell 49 into 4
// pieces, the others into 3, at 0.35 times its fall speed.
TEST_F(Guardian1WeaponTest, ARockFallsAndShattersIntoItsPieces)
{
    floor_room();
    for (int look : {2, 1}) {  // cell 49, cell 48
        SCOPED_TRACE(look);
        for (Task* t : ObjectBench::made_by(guardian1_debris_create))
            task_kill_with_destroy(t);
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, 0)));
        // The wait's draw is 0 only with that seed; the look's draw follows it.
        Task* r = bench.spawn(15, guardian1_debris_create, {.ints = {0, 5, 3}, .floats = {0.0f, 0.0f}, .x = 300, .y = 40});
        r->anim_seq = look == 2 ? 49 : 48;
        EXPECT_EQ(r->state, 10);
        float vy = 0.0f;
        while (r->active && r->state != 1) {
            const TaskRef held(r);
            const bool falling = r->state == 0;
            bench.step();
            if (!held.alive())
                break;
            if (falling) {
                vy = std::fmin(vy + 0.15f, 9.0f);
                EXPECT_NEAR(r->floats[1], vy, 1e-3f);
            }
        }
        ASSERT_TRUE(r->active);
        const float s = 0.35f * r->floats[1];
        bench.step();
        std::vector<Task*> pieces = ObjectBench::made_by(guardian1_debris_create);
        ASSERT_EQ(pieces.size(), look == 2 ? 4u : 3u);
        for (Task* p : pieces) {
            EXPECT_EQ(p->ints[0], 1);
            EXPECT_EQ(p->ints[1], 3);
            EXPECT_NEAR(std::hypot(p->floats[0], p->floats[1]), s, 0.2f);
            EXPECT_LT(p->floats[1], 0.1f) << "thrown up";
        }
        EXPECT_TRUE(heard(83, 142.5f));
    }
}

// A piece thrown at 5 across spins 2 a frame; a weapon's blow ends a rock or piece
// with the defeat effect and a struck rock leaves no pieces.
TEST_F(Guardian1WeaponTest, APieceSpinsByItsTravelAndAStruckRockLeavesNoPieces)
{
    Task* p = bench.spawn(15, guardian1_debris_create, {.ints = {1, 2, 0}, .floats = {5.0f, -3.0f}, .x = 100, .y = 200});
    p->update_fn = nullptr;
    p->floats[4] = 100.0f;
    for (int f = 1; f <= 5; f++) {
        guardian1_debris_update(p);
        EXPECT_FLOAT_EQ(p->floats[4], 100.0f + 2.0f * float(f));
    }
    task_kill_with_destroy(p);

    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Task* r = bench.spawn(15, guardian1_debris_create, {.ints = {kind, 2, 2}, .floats = {0.0f, 0.0f}, .x = 200, .y = 100});
        boxes_of(r);
        EXPECT_EQ(boxes(kind == 0 ? HITBOX_CREATURE_ATTACK : HITBOX_BLOCKABLE_SHOT).size(), 1u);
        EXPECT_EQ(boxes(HITBOX_CREATURE_BODY).size(), 1u);
        r->attack_hit = 0;
        r->damage = 1;
        EXPECT_FALSE(guardian1_debris_hit(r));
        EXPECT_EQ(r->life, 0);
        task_kill_with_destroy(r);
    }
    bench.step();
    EXPECT_TRUE(ObjectBench::made_by(guardian1_debris_create).empty());
}

// ---------------------------------------------------------------- dust cloud

struct DustCloudTest : Guardian1WeaponTest {
    static SubSlotPool* pool(Task* c) { return static_cast<SubSlotPool*>(c->ptrs[1]); }
    int moving(Task* c) const
    {
        int n = 0;
        for (int i = 0; i < pool(c)->count; i++)
            n += pool(c)->slots[i].active && pool(c)->slots[i].t.i == 1;
        return n;
    }
};

// Puff i starts after i / 2 frames; the cloud ends the first frame no puff counted
// itself, and its one batch holds exactly the counted puffs.
TEST_F(DustCloudTest, PuffsStartTwoAFrameAndTheCloudEndsWhenNoneCounts)
{
    Task* leg = bench.create(4, [](Task* t) { t->update_fn = obj_callback_true; });
    Task* c = bench.spawn(16, guardian1_dust_cloud_create, {.ptrs = {leg}, .x = 300, .y = 420});
    ASSERT_NE(pool(c), nullptr);
    EXPECT_EQ(pool(c)->count, 120);
    bench.step();
    EXPECT_EQ(moving(c), 2);
    EXPECT_EQ(c->work[2], 2);
    bench.step();
    EXPECT_EQ(moving(c), 4);
    for (const BenchDraw& d : bench.draws())
        if (d.blend == 4 && d.vertices.size() % 4 == 0 && !d.vertices.empty() && d.texture != "b00.png")
            EXPECT_EQ(d.vertices.size(), size_t(4 * c->work[2]));
    int frames = 2;
    const TaskRef held(c);
    while (held.alive() && frames < 400) {
        const int32_t counted = c->work[2];
        bench.step();
        frames++;
        if (!held.alive())
            EXPECT_GT(counted, 0);
    }
    EXPECT_FALSE(held.alive());
    EXPECT_GT(frames, 61);
    task_kill_with_destroy(leg);
}

// A puff whose first draw & 31 is 16 starts at the home point with no speed across.
TEST_F(DustCloudTest, APuffStartsFromItsSixDrawsInOrder)
{
    Task* leg = bench.create(4, [](Task* t) { t->update_fn = obj_callback_true; });
    Task* c = bench.spawn(16, guardian1_dust_cloud_create, {.ptrs = {leg}, .x = 300, .y = 420});
    SubSlot& s = pool(c)->slots[0];
    uint32_t seed = 1;
    for (; seed < 0x8000; seed++) {
        rng_state = seed;
        if ((rng_hash_mod(rng_next(), 32767) & 31) == 16)
            break;
    }
    bench.seed(seed);
    std::vector<int32_t> d;
    for (int i = 0; i < 6; i++)
        d.push_back(rng_hash_mod(rng_next(), 32767));
    bench.seed(seed);
    guardian1_dust_puff_update(&s);
    EXPECT_EQ(s.t.i, 1);
    EXPECT_FLOAT_EQ(s.x, 300.0f);
    EXPECT_FLOAT_EQ(s.floats[4], 0.0f);
    const int mirrored = d[1] % 10;
    EXPECT_EQ(s.vars[2].i, (mirrored == 1 || mirrored == 3 || mirrored == 6 || mirrored == 8 || mirrored == 9) ? 8192 : 0);
    EXPECT_EQ(s.vars[3].i, int32_t((d[2] & 31) * 30 / 32));
    EXPECT_FLOAT_EQ(s.floats[3], 0.6f + float(d[3] & 31) * 0.3f / 32.0f);
    EXPECT_FLOAT_EQ(s.floats[5], (0.0f / 7.0f - 11.7f) * float(d[5] & 31) / 32.0f - 0.7f);
    EXPECT_EQ(s.vars[1].i, 220);
    task_kill_with_destroy(c);
    task_kill_with_destroy(leg);
}

TEST_F(DustCloudTest, TheCloudEndsAtOnceWhenTheLegIsGone)
{
    Task* leg = bench.create(4, [](Task* t) { t->update_fn = obj_callback_true; });
    Task* c = bench.spawn(16, guardian1_dust_cloud_create, {.ptrs = {leg}, .x = 300, .y = 420});
    const TaskRef held(c);
    bench.step(5);
    task_kill_with_destroy(leg);
    bench.step();
    EXPECT_FALSE(held.alive());
}

}  // namespace
