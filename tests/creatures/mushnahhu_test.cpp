// The mushnahhu: the fall onto its placement from above the screen row, the
// landing's shake, sounds and overlay pieces, the solid box that waits for the
// player to be clear, the three waves and their gating by the living count, the
// serpents' flight, chain, boxes, blows and death, and the nest's dissolve with
// and without item 63; a full pool gives no serpent to wait for.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/mushnahhu.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "support/mdd_writer.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

constexpr float PLACED_X = 300.0f, PLACED_Y = 600.0f;  // in the second screen row
// The nest settles 10 px left of its placement, and the boxes below are measured from this edge.
constexpr float NEST_X = PLACED_X - 10.0f;
constexpr int32_t SERPENT_LIFE = 3;

// Set 158: cells 0..3 the serpent's, 4 the nest (100 x 100), 5 and 6 the overlays;
// sequence 0 shows parts 0..9 (the chain) in a row.
MddFileDesc nest_set()
{
    MddFileDesc d;
    for (int i = 0; i < 7; i++)
        d.cells.push_back({int16_t(20 * i), 0, 20, 20, {}});
    // Replaces the small cell made by the loop, because the nest's boxes take their size from its
    // cell: 100 px less 10 at each side gives the contact width of 80.
    d.cells[MUSHNAHHU_CELL_NEST] = {0, 100, 100, 100, {}};
    MddKeySpec key{4, 4, {}};
    // The head is part 0 with cell 0. The others run through cells 1 to 3: part 1 takes cell 2,
    // part 2 cell 3, part 3 cell 1.
    for (uint8_t p = 0; p < MUSHNAHHU_SEGMENTS; p++)
        key.parts.push_back({uint16_t(p == 0 ? 0 : 1 + p % 3), p, int16_t(10 * p), 0, 0});
    d.sequences.push_back({true, {key}});
    return d;
}

struct MushnahhuTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_set(MUSHNAHHU_SET, nest_set());
        // The view starts at y 480, so a screen y is the room's y less 480: the nest at 600
        // appears at 120.
        bench.scroll_to(0, 480);
        // Far to the left of the nest at 290, so that the player does not hinder the solid box
        // unless a test puts him there.
        bench.player_move(40, 480);
    }
    // p0 amount 2, p1 kind 3, p2 speed level 0, p3 serpent life 3, p4 contact 4, p5 value 7.
    Task* make(std::vector<PlacementFlagOp> actions = {})
    {
        return bench.place({.type = 138, .params = {2, 3, 0, SERPENT_LIFE, 4, 7}, .actions = actions, .x = PLACED_X,
                            .y = PLACED_Y});
    }
    // Checks use EXPECT here because the ASSERT macros return without a value and cannot stand in
    // a function that returns a pointer.
    Task* landed()
    {
        Task* t = make();
        EXPECT_NE(t, nullptr);
        EXPECT_GT(until_state(t, MUSHNAHHU_RELEASING), 0);
        return t;
    }
    static std::vector<Task*> serpents()
    {
        std::vector<Task*> all = ObjectBench::made_by(mushnahhu_body_create);
        // Serpents that are dying or dissolving still exist as tasks but no longer count as
        // living. The comparison relies on both states following the flying one in the enum.
        std::erase_if(all, [](Task* s) { return s->state >= MUSHNAHHU_BODY_DYING; });
        return all;
    }
    static AnimInstance* chain(const Task* s) { return static_cast<AnimInstance*>(s->ptrs[MUSHNAHHU_BODY_PTR_MODEL]); }
    static const AnimPartState& head(const Task* s) { return chain(s)->parts[0]; }
    // One blow on the serpent's head (screen pixels; the room is scrolled to 480).
    void strike_head(const Task* s, int32_t damage)
    {
        const AnimPartState& h = head(s);
        // Part positions are screen pixels while a weapon's box is in the room, hence the 480. The
        // 30 x 30 box is centred on the head.
        weapon(h.x - 15, h.y + 480 - 15, 30, 30, damage);
        bench.step();
        weapons_away();
    }
    // Updates until the nest's living count changes the wave number.
    int until_wave(Task* t, int32_t wave, int limit = 400)
    {
        // Steps first and looks afterwards, so a wave that comes on the very next update gives 1.
        // The -1 at the limit fails any comparison with an expected count.
        for (int n = 1; n <= limit; n++) {
            bench.step();
            if (t->work[MUSHNAHHU_WORK_WAVE] == wave)
                return n;
        }
        return -1;
    }
};

TEST_F(MushnahhuTest, ItFallsFromAboveItsScreenRowAndLandsWithAShakeSoundsAndTwoOverlays)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, NEST_X);
    EXPECT_EQ(t->y, 380.0f) << "100 px above the top of the row that holds y 600";
    EXPECT_EQ(t->layer, 2);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    // 0.25 more each update up to 10: 205 px after 40 updates, 225 after 42 (past 220).
    const int updates = until_state(t, MUSHNAHHU_RELEASING);
    EXPECT_EQ(updates, 42);
    // The last update would carry it to 605, since 380 + 225 is past the placement; it is set to
    // exactly 600 and its speed cleared.
    EXPECT_EQ(t->y, PLACED_Y);
    EXPECT_EQ(t->floats[MUSHNAHHU_FLOAT_FALL_SPEED], 0.0f);
    EXPECT_EQ(sound_count(17), 1);
    EXPECT_EQ(sound_count(159), 1);
    EXPECT_EQ(sound_pitch(159), -200.0f);
    const std::vector<Task*> overlays = ObjectBench::made_by(mushnahhu_overlay_create);
    ASSERT_EQ(overlays.size(), 2u);
    std::vector<std::vector<float>> looks;
    for (const Task* o : overlays)
        looks.push_back({float(o->anim_seq), float(o->layer), o->floats[0], o->floats[1], o->x - t->x, o->y - t->y});
    // Sorted by sequence number, so the order in which the two pieces were made does not matter.
    std::sort(looks.begin(), looks.end());
    // Each row is sequence, layer, the two stored floats and the distance from the nest. The zeros
    // show that the stored 10, 10 and 22, 28 are not added to the task's position.
    EXPECT_EQ(looks, (std::vector<std::vector<float>>{{5, 5, 10, 10, 0, 0}, {6, 10, 22, 28, 0, 0}}));
    // The pieces follow the nest and end with it.
    t->x += 7.0f;
    bench.step();
    for (const Task* o : overlays)
        EXPECT_EQ(o->x, t->x);
    task_kill(t);
    // The pieces find the nest gone in their own updates, not at the moment of the kill.
    bench.step(2);
    EXPECT_EQ(count(mushnahhu_overlay_create), 0u);
}

TEST_F(MushnahhuTest, ItHurtsAndDeflectsFromTheStartAndTurnsSolidOnlyOnceThePlayerIsClear)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step();
    const std::vector<HitBox> contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0].value, 4);
    EXPECT_EQ(contact[0].x, NEST_X + 10.0f);
    EXPECT_EQ(contact[0].width, 80.0f);
    ASSERT_EQ(post_boxes(t, HITBOX_WEAPON_TARGET).size(), 1u);

    // The player's body (screen pixels) where the nest lands.
    float* r = player_state.body_rect;
    // On the screen the nest's corner is at (290, 120), so this body at (320, 140) lies wholly
    // within it.
    const float body[4] = {NEST_X + 30, 120 + 20, 40, 48};
    std::copy(body, body + 4, r);
    ASSERT_GT(until_state(t, MUSHNAHHU_RELEASING), 0);
    bench.step(3);
    // Clears the count, lets the nest post once and returns how many solid boxes that gave. Each
    // call is also a chance for the nest to notice that the player is clear.
    auto solid_boxes = [&] {
        solidbox_counts[solidbox_index] = 0;
        post(t);
        return solidbox_counts[solidbox_index];
    };
    EXPECT_EQ(solid_boxes(), 0);
    EXPECT_EQ(solid_boxes(), 0) << "still on it";
    // At x 490 the body is past the nest's right edge at 390, and the same call that finds it
    // clear already posts the box.
    r[0] = NEST_X + 200;
    EXPECT_EQ(solid_boxes(), 1);
    const SolidBox& s = solidbox_current[0];
    EXPECT_EQ(s.x, NEST_X + 10);
    EXPECT_EQ(s.y, 120.0f + 22.0f);
    r[0] = body[0];
    // The check is made only until it first succeeds. Stepping back onto the nest does not switch
    // the box off again.
    EXPECT_EQ(solid_boxes(), 1) << "once clear, solid for good";
    // Leaves no solid box behind in the shared list.
    solidbox_counts[solidbox_index] = 0;
}

TEST_F(MushnahhuTest, WavesOfOneTwoAndFourComeSixtyOneUpdatesAfterTheCountFallsBelowTheThreshold)
{
    Task* t = landed();
    EXPECT_EQ(until_wave(t, 1), 61) << "the first wave";
    std::vector<Task*> s = serpents();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->ints[0], 0);
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 1);
    // The next wave is due when fewer than THRESHOLD serpents live. With 1 this one must die
    // first.
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_THRESHOLD], 1);
    EXPECT_EQ(sound_count(124), 1);
    EXPECT_EQ(sound_count(138), 1);
    // Longer than the 61 updates a wave takes, so it is the living count that holds the second
    // wave back.
    bench.step(100);
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_WAVE], 1) << "nothing while the serpent lives";

    strike_head(s[0], SERPENT_LIFE);
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 0);
    EXPECT_EQ(until_wave(t, 2), 61);
    s = serpents();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 2);
    // A threshold of 2 lets the third wave come while one of these two still flies.
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_THRESHOLD], 2);

    // Freshly released serpents are close together, and one blow could strike both heads.
    bench.step(80);  // the two apart
    strike_head(s[0], SERPENT_LIFE);
    // Which of the pair survives depends on the list's order, so its variant is remembered for the
    // comparison below.
    const int32_t survivor = s[1]->ints[0];
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 1);
    EXPECT_EQ(until_wave(t, 3), 61) << "the third wave while the other still flies";
    EXPECT_EQ(s[1]->state, MUSHNAHHU_BODY_FLYING);
    s = serpents();
    ASSERT_EQ(s.size(), 5u);
    std::vector<int32_t> variants;
    for (const Task* x : s)
        variants.push_back(x->ints[0]);
    std::sort(variants.begin(), variants.end());
    // The third wave brings variants 3 to 6. The survivor's number is sorted in with the 3, so the
    // list holds whichever it is.
    EXPECT_EQ(variants, (std::vector<int32_t>{std::min(survivor, 3), std::max(survivor, 3), 4, 5, 6}));
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 5);
    // Back to 1, so all five must die before the nest moves on.
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_THRESHOLD], 1);

    // Every serpent dead: 61 updates, then no more boxes and the overlays end.
    for (Task* x : s)
        x->life = 0;
    // The serpents are put into their dying state by hand, without going through a blow. The nest
    // is therefore not told, and its living count has to be set to 0 as well.
    for (Task* x : s) {
        x->state = MUSHNAHHU_BODY_DYING;
        x->post_update_fn = nullptr;
    }
    t->work[MUSHNAHHU_WORK_LIVING] = 0;
    EXPECT_EQ(until_state(t, MUSHNAHHU_WAITING), 61);
    EXPECT_EQ(t->post_update_fn, nullptr);
    // One sound for each of the three waves that released serpents.
    EXPECT_EQ(sound_count(124), 3) << "the fourth step releases none and plays nothing";
    bench.step();
    EXPECT_EQ(t->state, MUSHNAHHU_DISSOLVING);
    EXPECT_EQ(bench.sounds.back().id, 138);
    EXPECT_EQ(bench.sounds.back().pitch, -225.0f);
    bench.step();
    EXPECT_EQ(count(mushnahhu_overlay_create), 0u);
}

TEST_F(MushnahhuTest, AFullPoolGivesNoSerpentToWaitFor)
{
    Task* t = landed();
    // The landing's particles are gone by the time the timer is due.
    bench.step(60);
    // Filled only after 60 of the 61 updates, so the wave falls due on the next one and finds no
    // free slot.
    ObjectBench::fill_screen_slots();
    EXPECT_EQ(until_wave(t, 1), 1);
    // Only serpents that were really made are counted. Counting the failed one would leave the
    // nest waiting for a death that never comes.
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 0);
    EXPECT_EQ(until_wave(t, 2), 61) << "the next wave follows at once";
}

TEST_F(MushnahhuTest, ASerpentFliesItsLoopTurningSixDegreesAFrameWithItsChainBehind)
{
    Task* t = landed();
    ASSERT_EQ(until_wave(t, 1), 61);
    Task* s = serpents()[0];
    EXPECT_EQ(s->layer, 3);
    EXPECT_EQ(s->life, SERPENT_LIFE);
    EXPECT_FLOAT_EQ(s->floats[MUSHNAHHU_BODY_FLOAT_SPEED], 2.12f);
    // Variant 0 starts at the nest's screen point + (49, 27), heading 270.
    EXPECT_EQ(head(s).x, NEST_X + 49.0f);
    EXPECT_EQ(head(s).y, 120.0f + 27.0f);
    EXPECT_EQ(head(s).angle, 270.0f);
    // Its first update, in the frame that made it, gathered the chain on the head
    // and took waypoint 0.
    EXPECT_EQ(s->state, MUSHNAHHU_BODY_FLYING);
    EXPECT_EQ(s->floats[MUSHNAHHU_BODY_FLOAT_TARGET_X], 280.0f);
    EXPECT_EQ(s->floats[MUSHNAHHU_BODY_FLOAT_TARGET_Y], 100.0f);
    // All parts begin in one place, and the chain stretches out as the head pulls away.
    EXPECT_EQ(chain(s)->parts[9].x, head(s).x);
    EXPECT_EQ(chain(s)->parts[9].angle, 270.0f);
    int sounds = 0;
    for (int n = 0; n < 400; n++) {
        const float before = head(s).angle, x = head(s).x, y = head(s).y;
        bench.step();
        float turn = std::fabs(head(s).angle - before);
        // The short way round the circle: from 359 to 3 the difference is 356, and 360 - 356 gives
        // the true turn of 4.
        turn = std::min(turn, 360.0f - turn);
        ASSERT_LE(turn, 6.0f + 1e-3f) << "update " << n;
        ASSERT_NEAR(std::hypot(head(s).x - x, head(s).y - y), 2.12f, 1e-3f);
        for (int k = 1; k < MUSHNAHHU_SEGMENTS; k++) {
            const AnimPartState &a = chain(s)->parts[k - 1], &b = chain(s)->parts[k];
            // A segment moves only once its leader is too far off, so the gap may exceed 18 px by
            // up to one update's travel of 2.12.
            ASSERT_LE(std::hypot(a.x - b.x, a.y - b.y), 18.0f + 2.12f + 1e-3f) << "segment " << k;
        }
        // Sound 148 marks each waypoint reached. The first one moves the serpent from layer 3,
        // where it left the nest, to layer 23.
        if (sound_count(148) > sounds) {
            sounds = sound_count(148);
            if (sounds == 1)
                EXPECT_EQ(s->layer, 23) << "in front once waypoint 0 is reached";
        }
    }
    EXPECT_GE(sounds, 3);
}

TEST_F(MushnahhuTest, ASegmentHoldsStillWithinItsDistanceThenTakesItsLeadersLastPose)
{
    AnimPartState leader{}, segment{};
    leader.x = 100;
    // The start values are the leader's pose before its latest move, and they differ from its
    // present x of 100 so that the test can tell which one is taken.
    leader.start_x = 97;
    leader.start_y = 1;
    leader.start_angle = 30;
    segment.x = 84;
    mushnahhu_segment_follow(&segment, &leader, 16.0f);
    EXPECT_EQ(segment.x, 84.0f) << "16 px is not beyond 16";
    EXPECT_EQ(segment.start_x, 84.0f);
    // Now 17 px away, beyond the 16: the segment jumps to the leader's former pose, x 97, and not
    // to its present 100.
    segment.x = 83;
    mushnahhu_segment_follow(&segment, &leader, 16.0f);
    EXPECT_EQ(segment.x, 97.0f);
    EXPECT_EQ(segment.y, 1.0f);
    EXPECT_EQ(segment.angle, 30.0f);
    // Saving 83 before moving is what passes the path down the chain; saved afterwards, the next
    // segment would copy the new place at once.
    EXPECT_EQ(segment.start_x, 83.0f) << "its own last pose kept for the one behind";
}

TEST_F(MushnahhuTest, OnlyTheHeadTakesBlowsAndADeadSerpentDissolvesIntoTenRisingSprites)
{
    Task* t = landed();
    ASSERT_EQ(until_wave(t, 1), 61);
    Task* s = serpents()[0];
    bench.step(150);  // the whole chain away from the nest, which clinks too
    // Boxes: the head's body box (the follower's) and contact, and per segment a
    // deflecting and a contact box.
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, s), 1u);
    EXPECT_EQ(boxes(HITBOX_CREATURE_BODY, s, s), 0u) << "the follower owns it";
    // One contact box for each of the ten parts, but deflecting boxes only for the nine behind the
    // head, since the head takes blows.
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK, s), 10u);
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET, s), 9u);

    // A blow on the tail end deflects: sound 7, no damage.
    const AnimPartState& tail = chain(s)->parts[9];
    // A small box centred on the last part, to stay clear of the head.
    weapon(tail.x - 4, tail.y + 480 - 4, 8, 8, 2);
    bench.sounds.clear();
    bench.step();
    weapons_away();
    EXPECT_EQ(s->life, SERPENT_LIFE);
    EXPECT_EQ(sound_count(7), 1);

    bench.step(20);
    strike_head(s, 1);
    EXPECT_EQ(s->life, SERPENT_LIFE - 1);
    EXPECT_EQ(colour(s)[2], 255);
    EXPECT_EQ(sound_count(21), 1);

    // Lets the flash of the first blow run out, which takes 17 updates at 15 each, before the
    // deadly one.
    bench.step(20);
    bench.sounds.clear();
    strike_head(s, 5);
    ASSERT_EQ(s->state, MUSHNAHHU_BODY_DYING);
    EXPECT_EQ(s->post_update_fn, nullptr);
    EXPECT_EQ(sound_count(21), 0) << "no hurt sound outside the time stop";
    // The nest's count falls at the blow itself and does not wait for the dissolve to finish, so
    // the next wave's time starts here.
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 0);
    bench.step();
    EXPECT_EQ(sound_count(8), 1);
    // The flash runs out (17 fading after-hits), then the dissolve.
    ASSERT_GT(until_state(s, MUSHNAHHU_BODY_DISSOLVING), 0);
    EXPECT_EQ(s->after_hit_fn, nullptr);
    EXPECT_EQ(sound_pitch(119), -125.0f);
    EXPECT_EQ(sound_pitch(125), -425.0f);
    int updates = 0;
    while (colour(s)[1] < 255 && updates < 100) {
        bench.step();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    std::vector<Task*> rising = ObjectBench::made_by(fx_rising_sprite_create);
    // One sprite for each part of the chain.
    ASSERT_EQ(rising.size(), 10u);
    EXPECT_EQ(frames_until_end(s), 52);
}

TEST_F(MushnahhuTest, ASerpentThatDiesAfterItsNestLeftChangesNothing)
{
    Task* t = landed();
    ASSERT_EQ(until_wave(t, 1), 61);
    Task* s = serpents()[0];
    bench.step(30);
    // The serpent keeps its pointer to the nest, so at its death it must check that the nest still
    // lives before lowering the count.
    task_kill(t);
    bench.step();
    strike_head(s, SERPENT_LIFE);
    EXPECT_EQ(s->state, MUSHNAHHU_BODY_DYING);
    // The nest's record, now free, is left alone.
    EXPECT_EQ(t->work[MUSHNAHHU_WORK_LIVING], 1);
}

TEST_F(MushnahhuTest, TheNestDissolvesWithJitterAndPaysOutByTheItem63Rule)
{
    const std::vector<PlacementFlagOp> actions = {{110, FLAG_OP_SET, 1}, {111, FLAG_OP_SET, 1}};
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "item 63 held" : "item 63 not held");
        bench.own(63, held ? 1 : 0);
        flag_clear_range(110, 112);
        Task* t = make(actions);
        ASSERT_GT(until_state(t, MUSHNAHHU_RELEASING), 0);
        Placement* placement = bench.placement(held ? 1 : 0);
        const uint8_t spawnable = placement->spawnable;
        // Pretends that all three waves are out. With no serpent living, the next step releases
        // none and leads straight to the dissolve.
        t->work[MUSHNAHHU_WORK_WAVE] = 3;
        ASSERT_GT(until_state(t, MUSHNAHHU_DISSOLVING), 0);
        std::vector<float> jitter;
        int updates = 0;
        while (colour(t)[1] < 255 && updates < 100) {
            bench.step();
            updates++;
            // Recorded after each update to show the sideways shake: 2, -2, 2 and so on, ending at
            // 0 so the nest comes to rest.
            jitter.push_back(t->floats[MUSHNAHHU_FLOAT_JITTER]);
        }
        EXPECT_EQ(updates, 51);
        EXPECT_EQ(jitter[0], 2.0f);
        EXPECT_EQ(jitter[1], -2.0f);
        EXPECT_EQ(jitter[2], 2.0f);
        EXPECT_EQ(jitter.back(), 0.0f);
        EXPECT_EQ(colour(t)[0], 255);
        EXPECT_EQ(colour(t)[2], 0);
        EXPECT_EQ(count(fx_rising_sprite_create), 6u);
        EXPECT_GT(count(drop_pickup_create), 0u);
        // The first action needs item 63, while the second runs in both rounds; likewise the
        // placement is used up only when the item is held.
        EXPECT_EQ(flag(110), held ? 1 : 0);
        EXPECT_EQ(flag(111), 1);
        EXPECT_EQ(placement->spawnable, held ? 0 : spawnable);
        EXPECT_EQ(frames_until_end(t), 52);
        // Clears the field for the second round, whose six sprites would otherwise be counted on
        // top of these.
        for (TaskFn f : {fx_rising_sprite_create, drop_pickup_create})
            for (Task* o : ObjectBench::made_by(f))
                task_kill(o);
    }
}

}  // namespace
