// Guardian 1's body boxes and drawing, its defeat and collapse, its left arm and
// its legs.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/pacing.h"
#include "core/task.h"
#include "effects/dust.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "guardian1_fixture.h"
#include "guardians/bossroom.h"
#include "input/rumble.h"
#include "render/fade.h"
#include "world/objects.h"
#include "world/player_record.h"

namespace {

// Checks Guardian 1's collision boxes, draw calls, part-by-part collapse and whole defeat against
// exact counts, rectangles, speeds and frame numbers. Each test starts from a body that fighting()
// has stepped into its stance, then writes a phase, state or sequence straight into the body or a
// limb instead of playing up to it. From there boxes_of(), a collapse step or a bench step runs
// the code, and the box arrays, draw list, sounds and task counts are read back. The player's
// rectangle, the box counters and the bench's sounds are shared globals or fixture state, so they
// are set or cleared right before the call under test.
struct Rect {
    float x, y, w, h;
};

// Writes the player's body rectangle directly, 19 by 36 with x and y as its top left corner, and
// moves no task. Each use is followed by boxes_of() with no bench step in between, so the values
// are still these when the boxes are worked out.
void player_at(float x, float y)
{
    player_state.body_rect[0] = x;
    player_state.body_rect[1] = y;
    player_state.body_rect[2] = 19.0f;
    player_state.body_rect[3] = 36.0f;
}

// The part's cell rectangle on the screen (scroll 0).
Rect cell_rect(const Task* t, const AnimPartState* p)
{
    // A part's x and y are the centre of its cell relative to its task, so half the cell comes off
    // to reach the top left corner: a 70 px wide cell centred on 300 starts at 265. Rotation is
    // not taken into account.
    const float w = p->pose->cell->width, h = p->pose->cell->height;
    return {t->x + p->x - w / 2.0f, t->y + p->y - h / 2.0f, w, h};
}

// ---------------------------------------------------------------- body boxes

TEST_F(Guardian1Test, TheBodyBoxesFollowThePhase)
{
    struct Case {
        int32_t phase;
        int contacts, armour, weak;
        float weak_width;  // of the core's 70 px cell
    };
    // Phase 0 leaves the left half of the core open, 35 of its 70 px. Phase 1 has no weak box but
    // two more armour boxes. In phase 2 the weak box is 80 px wide from the same left edge, so it
    // reaches 10 px past the cell.
    const Case cases[] = {{0, 4, 3, 1, 35.0f}, {1, 4, 5, 0, 0.0f}, {2, 3, 3, 1, 80.0f}};
    Task* b = fighting();
    player_at(600.0f, 400.0f);
    Task* proxy = static_cast<Task*>(b->ptrs[GUARDIAN1_PTR_PROXY]);
    const AnimPartState* core = model(b)->parts_by_id[GUARDIAN1_PART_CORE];
    const Rect c = cell_rect(b, core);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        // The phase is written without stepping the bench, so the pose does not move and the
        // core's rectangle, measured once before the loop, holds for all three cases.
        b->work[GUARDIAN1_WORK_PHASE] = k.phase;
        boxes_of(b);
        const std::vector<HitBox> contact = boxes(HITBOX_CREATURE_ATTACK);
        EXPECT_EQ(int(contact.size()), k.contacts);
        // The contact damage is the body's parameter p2, the third entry of make()'s list, 4 by
        // default.
        for (const HitBox& h : contact)
            EXPECT_EQ(h.value, 4) << "p2";
        EXPECT_EQ(int(boxes(HITBOX_WEAPON_TARGET).size()), k.armour);
        const std::vector<HitBox> weak = boxes(HITBOX_CREATURE_BODY);
        ASSERT_EQ(int(weak.size()), k.weak);
        if (k.weak) {
            // The weak box belongs to the proxy and not to the body, so a weapon that meets it
            // deals its damage to the proxy, which is where the fixture's hit() puts it too.
            EXPECT_EQ(weak[0].owner, proxy);
            EXPECT_EQ(weak[0].value, 0);
            EXPECT_FLOAT_EQ(weak[0].x, c.x);
            EXPECT_FLOAT_EQ(weak[0].y, c.y);
            EXPECT_FLOAT_EQ(weak[0].width, k.weak_width);
            EXPECT_FLOAT_EQ(weak[0].height, 40.0f);
        }
    }
    // The top of the body: its rectangle starts 39 above part 0's centre.
    const AnimPartState* top = model(b)->parts_by_id[GUARDIAN1_PART_TOP];
    // The loop leaves the body in phase 2. Taking element 0 relies on the top of the body being
    // the first contact box added, so a new order of the boxes would break these two checks.
    boxes_of(b);
    const HitBox first = boxes(HITBOX_CREATURE_ATTACK)[0];
    EXPECT_FLOAT_EQ(first.y, b->y + top->y - 39.0f);
    EXPECT_FLOAT_EQ(first.width, top->pose->cell->width - 10.0f);
}

// The top of the shoulder and the plate turn solid from the first frame the
// player is clear of them, and stay so; the body's top is solid from the start;
// the plate only in phase 0.
TEST_F(Guardian1Test, TheShoulderAndPlateTurnSolidOnceThePlayerIsClear)
{
    Task* b = fighting();
    const AnimPartState* shoulder = model(b)->parts_by_id[GUARDIAN1_PART_SHOULDER];
    const AnimPartState* plate = model(b)->parts_by_id[GUARDIAN1_PART_PLATE];
    const Rect s = cell_rect(b, shoulder), p = cell_rect(b, plate);
    // The steps inside fighting() may already have armed both flags, as the player can have been
    // clear of the parts by then. Clearing them lets the test see the arming itself.
    b->work[GUARDIAN1_WORK_TOP_SOLID] = b->work[GUARDIAN1_WORK_PLATE_SOLID] = 0;
    player_at(s.x + 2.0f, s.y + 2.0f);  // in the shoulder's armour, clear of the plate
    boxes_of(b);
    EXPECT_EQ(b->work[GUARDIAN1_WORK_TOP_SOLID], 0);
    EXPECT_EQ(b->work[GUARDIAN1_WORK_PLATE_SOLID], 1);
    EXPECT_EQ(solids().size(), 2u) << "the body's top and the plate";

    player_at(600.0f, 400.0f);
    boxes_of(b);
    EXPECT_EQ(b->work[GUARDIAN1_WORK_TOP_SOLID], 1);
    ASSERT_EQ(solids().size(), 3u);
    // The list starts with the body's top, so index 1 is the shoulder. Its platform begins 12 px
    // below the top of the cell and is 20 px narrower than it.
    const SolidBox top = solids()[1];
    EXPECT_FLOAT_EQ(top.x, s.x);
    EXPECT_FLOAT_EQ(top.y, s.y + 12.0f);
    EXPECT_FLOAT_EQ(top.width, s.w - 20.0f);
    // Back inside the shoulder, where the platform was refused before. The flag is a latch, so all
    // three solids remain although the player now overlaps one of them.
    player_at(s.x + 2.0f, s.y + 2.0f);
    boxes_of(b);
    EXPECT_EQ(solids().size(), 3u) << "never unarmed again";

    // The plate's flag is still set here, which shows that the phase is tested as well as the
    // flag: the count drops from 3 to 2.
    b->work[GUARDIAN1_WORK_PHASE] = 1;
    boxes_of(b);
    EXPECT_EQ(solids().size(), 2u) << "the plate is solid only in phase 0";

    // The other half of the rule, on a new body: the player stands in the plate and is clear of
    // the shoulder. The rectangle p comes from the first body and fits this one, as fighting()
    // makes both with the same parameters in the same place.
    Task* c = fighting();
    c->work[GUARDIAN1_WORK_TOP_SOLID] = c->work[GUARDIAN1_WORK_PLATE_SOLID] = 0;
    player_at(p.x + 10.0f, p.y + 10.0f);
    boxes_of(c);
    EXPECT_EQ(c->work[GUARDIAN1_WORK_PLATE_SOLID], 0);
    EXPECT_EQ(solids().size(), 2u) << "the body's top and the shoulder's, not the plate";
}

// ---------------------------------------------------------------- drawing

struct Guardian1DrawTest : Guardian1Test {
    // Repeats the base's setup instead of calling it, because the base starts the bench with
    // device = false and these tests read back what was drawn. Changes to the sets or the field
    // texture in the base have to be made here too.
    void SetUp() override
    {
        ASSERT_TRUE(bench.start());
        object_depth_base = DEPTH_BASE;
        foreground_depth = FRONT_DEPTH;
        bench.effect_sheets();
        for (uint16_t id = GUARDIAN1_SET_BODY; id <= GUARDIAN1_SET_WEAPON; id++)
            bench.anim_set(id, demo_guardian1_set(id));
        bench.set_field_texture(DEMO_GUARDIAN_PICTURE_SIZE, DEMO_GUARDIAN_PICTURE_SIZE, demo_guardian1_picture());
        ASSERT_NE(bench.player(560, 392), nullptr);
    }
    // The body's draws of the last frame: the picture's, with the limbs and the
    // landings' rocks not drawn.
    std::vector<BenchDraw> body_draws(Task* b) const
    {
        // Silencing works on the frames still to come, so a test calls this once before the step
        // and again after it to read the result. The limbs' draw functions stay null from then on.
        // limb() can give null, hence the check.
        for (int slot = GUARDIAN1_PTR_ARM_LEFT; slot <= GUARDIAN1_PTR_LEG_RIGHT; slot++)
            if (Task* l = limb(b, slot))
                l->draw_fn = nullptr;
        for (Task* t : ObjectBench::made_by(guardian1_debris_create))
            t->draw_fn = nullptr;
        std::vector<BenchDraw> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "b00.png")
                out.push_back(d);
        return out;
    }
};

uint8_t red_of(const GpuVertex& v)
{
    // Red sits in bits 16 to 23 and the cast drops the alpha above it: 0xFFF00000 shifted by 16 is
    // 0xFFF0, which narrows to 0xF0, or 240.
    return uint8_t(v.colour >> 16);
}

TEST_F(Guardian1DrawTest, TheStruckPlateIsTintedWithTheShoulderOverIt)
{
    Task* b = fighting();
    // Called for its side effect: the limbs and rocks must be silent before the step, or their
    // draws would be counted with the body's.
    body_draws(b);
    bench.step();
    const size_t plain = body_draws(b).size();
    ASSERT_EQ(plain, 1u) << "one pass with the plate in its place";
    // Four vertices a part, so 20 are the body's five parts in a single pass.
    EXPECT_EQ(body_draws(b)[0].vertices.size(), 20u);
    b->work[GUARDIAN1_WORK_FLASH] = 240;
    bench.step();  // drawn at 240, then the after-hit lowers it
    const std::vector<BenchDraw> d = body_draws(b);
    // The flash splits the body in two passes, since the plate needs its own colours: parts 0 to 2
    // give 12 vertices, the plate and the shoulder the other 8. Vertex 0 of the second pass is
    // thus the plate's first corner and vertex 4 the shoulder's.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].vertices.size(), 12u) << "draw-order parts 0 to 2";
    ASSERT_EQ(d[1].vertices.size(), 8u) << "the plate, then the shoulder";
    EXPECT_EQ(red_of(d[1].vertices[0]), 240);
    EXPECT_EQ(red_of(d[1].vertices[4]), 0) << "the shoulder keeps the body's colours";
    EXPECT_EQ(b->sprite.corner_colours[0][0], 0) << "the tint is restored";
}

TEST_F(Guardian1DrawTest, Phase2ShowsTheCoreGlowAdditivelyWithoutThePlate)
{
    Task* b = fighting();
    b->work[GUARDIAN1_WORK_PHASE] = 2;
    b->work[GUARDIAN1_WORK_GLOW_ALPHA] = 210;
    body_draws(b);
    bench.step();
    const std::vector<BenchDraw> d = body_draws(b);
    // Without the plate the body is parts 0 to 2, then the shoulder alone, and the glow comes last
    // so that it lies over both.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].vertices.size(), 12u);
    EXPECT_EQ(d[1].vertices.size(), 4u) << "position 4 without the plate at 3";
    EXPECT_EQ(d[2].blend, 4);
    ASSERT_EQ(d[2].vertices.size(), 4u);
    // The glow has two cells in the picture, starting at 634 and 686, and the variant picks one.
    // The u of a vertex is a fraction of 1024 px, and the smallest of the four corners is the left
    // edge whatever order the corners come in.
    const float u = b->work[GUARDIAN1_WORK_GLOW_VARIANT] ? 686.0f : 634.0f;
    const float u_min = std::min({d[2].vertices[0].u, d[2].vertices[1].u, d[2].vertices[2].u, d[2].vertices[3].u});
    EXPECT_NEAR(u_min * 1024.0f, u, 1.0f);
    const uint8_t alpha = uint8_t(d[2].vertices[0].colour >> 24);
    // A range and not the 210 set above, since the glow's alpha can change during the step before
    // it is drawn.
    EXPECT_GE(alpha, 200);
    EXPECT_LE(alpha, 255);
}

TEST_F(Guardian1DrawTest, TheSilhouetteSubtractsTheBodysColours)
{
    Task* b = fighting();
    b->state = GUARDIAN1_SILHOUETTE;
    // With no after-hit and an update that does nothing to the body, the step draws the silhouette
    // as it stands and cannot lead on to the next state.
    b->after_hit_fn = nullptr;
    b->update_fn = obj_callback_true;
    body_draws(b);
    bench.step();
    const std::vector<BenchDraw> d = body_draws(b);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].stage, 4);
    EXPECT_EQ(d[1].stage, 4);
}

// ---------------------------------------------------------------- collapse

// One part of the body falling from a frozen pose: 0.5 faster each frame up to
// 9, set on row 440 and bounced back a quarter of its speed.
TEST_F(Guardian1Test, ACollapsingPartFallsBouncesAndRestsOnTheFloorLine)
{
    struct Case {
        const char* name;
        float row;     // the part's screen row at the start
        float speed;   // its fall speed at the start
        bool effects;     // shake, sound 17 and dust when it lands
        float after_speed, after_row;
    };
    // In the slow case 1.5 becomes 2.0, row 441 is past the line, and a quarter of 2.0 sends the
    // part up at 0.5 to 439.5. A part that reaches 440.0 exactly has not crossed the line, so it
    // is not bounced and keeps its 0.5, yet it counts as resting from then on.
    const Case cases[] = {
        {"at full speed", 439.0f, 8.8f, true, -2.25f, 437.75f},  // set on the line at 9, up at 2.25
        {"slowly", 439.0f, 1.5f, false, -0.5f, 439.5f},
        {"too slowly to bounce", 439.9f, -0.125f, false, 0.0f, 440.0f},  // lands at 0.375: -0.094 is none
        {"exactly onto the line", 439.5f, 0.0f, false, 0.5f, 440.0f},
        {"resting", 440.0f, 0.0f, false, 0.0f, 440.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* b = fighting();
        b->state = GUARDIAN1_SILHOUETTE;
        b->update_fn = obj_callback_true;
        AnimInstance* m = model(b);
        guardian1_freeze_pose(b, GUARDIAN1_PTR_MODEL);
        // All parts are put on the line first, so that part 0, moved off it below, alone decides
        // whether the step reports everything at rest. The rows are screen rows and part positions
        // are relative to the body, hence the subtraction.
        for (int i = 0; i < anim_current_part_count(m); i++)
            m->parts[i].y = 440.0f - b->y;
        AnimPartState& p = m->parts[0];
        p.y = c.row - b->y;
        p.step_y = c.speed;
        bench.sounds.clear();
        // Effects of earlier cases may still be alive, so the checks compare with the counts
        // before the step and not with zero.
        const int shakes = ObjectBench::count_made_by(fade_shake_create);
        const int dust = ObjectBench::count_made_by(fx_dust_burst_create);
        const bool all_rest = guardian1_collapse_step(b, GUARDIAN1_PTR_MODEL);
        // The step reports rest by where the parts were when it began: a part that lands during
        // this call still counts as moving, and the next call is the first to return true.
        EXPECT_EQ(all_rest, c.row >= 440.0f);
        EXPECT_FLOAT_EQ(p.step_y, c.after_speed);
        EXPECT_FLOAT_EQ(b->y + p.y, c.after_row);
        if (c.after_row == 440.0f) {
            EXPECT_TRUE(guardian1_collapse_step(b, GUARDIAN1_PTR_MODEL)) << "no longer counted";
        }
        EXPECT_EQ(ObjectBench::count_made_by(fade_shake_create) > shakes, c.effects);
        EXPECT_EQ(ObjectBench::count_made_by(fx_dust_burst_create) > dust, c.effects);
        // The second half accepts sound 17 at whatever pitch, so the check is on the landing being
        // heard and not on how it sounds.
        EXPECT_EQ(heard(17, 0.0f) || std::any_of(bench.sounds.begin(), bench.sounds.end(),
                                                 [](const BenchSound& s) { return s.id == 17; }),
                  c.effects);
        kill(b);
    }
}

TEST_F(Guardian1Test, AFallingPartSpeedsUpToNineAndTurnsUpright)
{
    Task* b = fighting();
    // A loose part that belongs to no model. With 0 as the last argument, p.y is itself the row
    // compared with 440.
    AnimPartState p{};
    p.y = 0.0f;
    p.angle = 30.0f;
    float speed = 0.0f, y = 0.0f;
    ASSERT_TRUE(guardian1_part_fall_step(b, &p, 0.0f));
    EXPECT_FLOAT_EQ(p.angle, 30.0f - 1.65f);
    // The first call has already moved the part, so the expected values start one step in: speed
    // 0.5 at row 0.5.
    speed = y = 0.5f;
    for (int f = 0; f < 60; f++) {
        ASSERT_TRUE(guardian1_part_fall_step(b, &p, 0.0f));
        speed = std::min(speed + 0.5f, 9.0f);
        y += speed;
        // The speed reaches 9 after 18 steps at row 85.5, and 40 more steps carry the sum to
        // 445.5. The part does not go there: it is set on 440 and moved up by the bounce in the
        // same step, to 437.75. The angle needs 19 steps of 1.65, so it is long upright by then.
        if (y > 440.0f) {
            EXPECT_FLOAT_EQ(speed, 9.0f);
            EXPECT_FLOAT_EQ(p.step_y, -2.25f) << "set on the line and bounced";
            EXPECT_FLOAT_EQ(p.y, 440.0f - 2.25f);
            break;
        }
        ASSERT_FLOAT_EQ(p.step_y, speed) << f;
        ASSERT_FLOAT_EQ(p.y, y);
    }
    EXPECT_FLOAT_EQ(p.angle, 0.0f) << "turned upright while it fell";
    // It has landed at 9 and bounces up at 2.25, falls back and rests.
    int frames = 0;
    // From 437.75 the upward speed shrinks by 0.5 a step, the part turns back at 433.75 and
    // reaches exactly 440 at 2.25. That is no crossing, so there is no second bounce. The limit of
    // 50 ends the loop should the part never rest.
    while (guardian1_part_fall_step(b, &p, 0.0f) && frames < 50)
        frames++;
    EXPECT_FLOAT_EQ(p.y, 440.0f);
    EXPECT_FALSE(guardian1_part_fall_step(b, &p, 0.0f)) << "resting parts do not move";
}

// Only the left leg's first landing brings the rumble and the dust cloud.
TEST_F(Guardian1Test, TheLeftLegsFirstLandingRaisesTheDustCloud)
{
    for (int slot : {GUARDIAN1_PTR_LEG_LEFT, GUARDIAN1_PTR_LEG_RIGHT}) {
        SCOPED_TRACE(slot);
        Task* b = fighting();
        Task* leg = limb(b, slot);
        AnimInstance* m = guardian1_limb_model(leg);
        guardian1_limb_freeze_pose(leg);
        // The parts are stacked 8 px apart above row 438, so they land in different frames. This
        // way later landings of the same leg are covered too, and they must not raise a second
        // cloud.
        for (int i = 0; i < anim_current_part_count(m); i++)
            m->parts[i].y = 438.0f - leg->y - float(i) * 8.0f;
        const int rumbles = ObjectBench::count_made_by(rumble_create);
        int clouds = 0;
        for (int f = 0; f < 20; f++) {
            guardian1_collapse_step(leg, GUARDIAN1_LIMB_PTR_MODEL);
            // Each cloud is killed as soon as it is counted, otherwise it would be added again in
            // the following steps.
            clouds += ObjectBench::count_made_by(guardian1_dust_cloud_create);
            for (Task* t : ObjectBench::made_by(guardian1_dust_cloud_create))
                task_kill_with_destroy(t);
        }
        const bool left = slot == GUARDIAN1_PTR_LEG_LEFT;
        EXPECT_EQ(clouds, left ? 1 : 0);
        EXPECT_EQ(ObjectBench::count_made_by(rumble_create) - rumbles, left ? 1 : 0);
        // Both legs record their landing; the side decides whether it also brings the effects.
        EXPECT_EQ(leg->work[GUARDIAN1_LEG_WORK_LANDED], 1);
        kill(b);
    }
}

// From the last blow to the end: the dying pose, the limbs released in turn,
// the mark and its sparks, the collapse, the silhouette, the victory and the
// room's exit.
TEST_F(Guardian1Test, TheDefeatCollapsesEveryModelAndEndsInTheVictory)
{
    Task* b = fighting();
    // Phase 2 is needed for the blow to go through, as the armoured phases hold life at p7. Life
    // is not stopped at zero: 40 less 100 is -60.
    b->work[GUARDIAN1_WORK_PHASE] = 2;
    b->x = 50.0f;  // part 0 at screen x 300
    hit(b, 100);
    ASSERT_EQ(b->life, -60);
    Task* arml = limb(b, GUARDIAN1_PTR_ARM_LEFT);
    Task* armr = limb(b, GUARDIAN1_PTR_ARM_WEAPON);
    Task* legl = limb(b, GUARDIAN1_PTR_LEG_LEFT);
    ASSERT_TRUE(run_to(b, GUARDIAN1_DYING, 5));
    EXPECT_EQ(*slow_motion_frames, 1);
    for (int f = 0; f < 200 && b->anim_seq != 9; f++)
        bench.step();
    ASSERT_EQ(model(b)->sequence, 9);
    int frames = 0, arm_at = 0, armr_at = 0;
    while (b->state == GUARDIAN1_DYING && frames < 200) {
        // The frame that makes the sparks runs by hand, to read them before they move.
        if (b->work[GUARDIAN1_WORK_FRAMES] == 75)
            guardian1_update(b);
        else
            bench.step();
        frames++;
        // The left arm may have gone past its freeze by the time it is looked at, so a later state
        // counts as well.
        if (!arm_at && arml->state >= GUARDIAN1_LIMB_FREEZE)
            arm_at = frames;
        if (!armr_at && armr->state == GUARDIAN1_LIMB_FREEZE)
            armr_at = frames;
    }
    EXPECT_EQ(arm_at, 5);
    EXPECT_EQ(armr_at, 45);
    EXPECT_EQ(frames, 76);
    EXPECT_EQ(b->state, GUARDIAN1_COLLAPSE);
    EXPECT_EQ(legl->state, GUARDIAN1_LEG_COLLAPSE);
    std::vector<Task*> sparks = ObjectBench::made_by(fx_converging_spark_create);
    ASSERT_EQ(sparks.size(), 6u);
    // Sorted by serial to get the order in which they were made, which is the order of the
    // expected positions around the mark at x 300, the first being 15 to the left.
    std::sort(sparks.begin(), sparks.end(), [](Task* x, Task* y) { return x->serial < y->serial; });
    const float xs[6] = {285, 267, 307, 321, 279, 311};
    for (int i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(sparks[size_t(i)]->x, xs[i]) << i;
    EXPECT_EQ(ObjectBench::count_made_by(fx_defeat_mark_create), 1);

    b->sprite.corner_colours[0][0] = 30;  // a flash not yet faded holds the collapse
    ASSERT_TRUE(run_to(b, GUARDIAN1_SILHOUETTE, 600));
    EXPECT_EQ(b->sprite.corner_colours[0][0], 0);
    EXPECT_EQ(arml->state, GUARDIAN1_SILHOUETTE);
    EXPECT_EQ(b->after_hit_fn, nullptr);
    const AnimInstance* m = model(b);
    // At or below the line, and not exactly on it, because a part that starts lower than 440
    // counts as resting where it is.
    for (int i = 0; i < anim_current_part_count(m); i++)
        EXPECT_GE(b->y + m->parts[i].y, 440.0f) << "part " << i << " rests";
    bench.sounds.clear();
    ASSERT_TRUE(run_to(b, GUARDIAN1_BANNER, 2000));
    EXPECT_EQ(b->sprite.corner_colours[0][3], 0);
    EXPECT_EQ(b->sprite.corner_colours[0][0], 255);
    EXPECT_EQ(arml->sprite.corner_colours[0][3], 0) << "the limbs fade with the body";
    const std::vector<int> music = bench.music_tracks();
    EXPECT_NE(std::find(music.begin(), music.end(), 9), music.end());
    EXPECT_EQ(*slow_motion_frames, 0);
    // The room's pointer to its guardian is set by hand for the exit and cleared again below,
    // since the body has ended by then and the global would keep pointing at its old record.
    bossroom_guardian = b;
    EXPECT_GT(bench.frames_until_end(b, 1000), 450);
    // The record of an ended task can be given to another one, so an active record is a fault only
    // if it is still the left arm's.
    EXPECT_FALSE(arml->active && arml->create_fn == guardian1_arml_create) << "the limbs end with the body";
    bossroom_guardian = nullptr;
}

// ---------------------------------------------------------------- left arm

TEST_F(Guardian1Test, TheLeftArmFallsFromItsTipTowardItsShoulder)
{
    Task* b = fighting();
    Task* arm = limb(b, GUARDIAN1_PTR_ARM_LEFT);
    AnimInstance* m = guardian1_limb_model(arm);
    anim_set_sequence(6, m, 2);  // raised high, eight parts
    ASSERT_EQ(anim_current_part_count(m), 8);
    guardian1_limb_freeze_pose(arm);
    float start[8];
    for (int id = 0; id < 8; id++)
        start[id] = m->parts_by_id[id]->y;
    int first[8] = {};
    // Records the first step in which each part leaves its starting row. Steps count from 1, so 0
    // can stand for a part that has not moved.
    for (int f = 1; f <= 12; f++) {
        guardian1_arml_collapse_step(arm);
        for (int id = 0; id < 8; id++)
            if (!first[id] && m->parts_by_id[id]->y != start[id])
                first[id] = f;
    }
    // Read as an order this is part 3 first, then 2, 7, 6, 5, 1 and 0, with no part setting off in
    // step 6. Part 4 stays where it is through all twelve steps.
    const int expected[8] = {8, 7, 2, 1, 0, 5, 4, 3};
    for (int id = 0; id < 8; id++)
        EXPECT_EQ(first[id], expected[id]) << "part " << id;
}

TEST_F(Guardian1Test, TheLeftArmHurtsInItsSlamAndLiesAsPlatformsOnceThePlayerIsClear)
{
    // p6 is 6 here and p2 is 4, so the damage value tells which of the two a box was given. With
    // the default list p6 would be 2.
    Task* b = fighting({2, 40, 4, 0, 4, 30, 6});
    Task* arm = limb(b, GUARDIAN1_PTR_ARM_LEFT);
    AnimInstance* m = guardian1_limb_model(arm);
    player_at(600.0f, 100.0f);
    boxes_of(arm);
    EXPECT_TRUE(boxes(HITBOX_CREATURE_ATTACK).empty()) << "harmless while it walks";
    EXPECT_TRUE(boxes(HITBOX_WEAPON_TARGET).empty());

    arm->state = GUARDIAN1_ARM_SLAM;
    anim_set_sequence(6, m, 2);
    boxes_of(arm);
    EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK).size(), 7u) << "every part but the anchor";
    EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET).size(), 7u);
    for (const HitBox& h : boxes(HITBOX_CREATURE_ATTACK))
        EXPECT_EQ(h.value, 6) << "p6";

    anim_set_key(4, m);
    const AnimPartState* segment = m->parts_by_id[5];
    const Rect r = cell_rect(arm, segment);
    // The player's rectangle is 36 high, so from 20 above the segment it reaches 16 px into it:
    // the arm may not turn solid under the player and goes on hurting.
    player_at(r.x + 5.0f, r.y - 20.0f);  // standing where the arm lies
    // Run twice to show that the wait depends on the player and does not run out after one update.
    for (int f = 0; f < 2; f++) {
        boxes_of(arm);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK).size(), 5u) << "parts 2, 3, 5, 6, 7";
        for (const HitBox& h : boxes(HITBOX_CREATURE_ATTACK))
            EXPECT_EQ(h.value, 4) << "p2";
        EXPECT_TRUE(solids().empty());
    }
    player_at(600.0f, 100.0f);
    boxes_of(arm);
    EXPECT_TRUE(boxes(HITBOX_CREATURE_ATTACK).empty());
    ASSERT_EQ(solids().size(), 5u);
    // The platform is 19 px wider than the segment's cell, the same 19 that player_at() gives the
    // player's rectangle.
    EXPECT_FLOAT_EQ(solids()[3].width, segment->pose->cell->width + 19.0f);
    EXPECT_FLOAT_EQ(solids()[3].height, 26.0f);
    anim_set_key(7, m);
    boxes_of(arm);
    EXPECT_EQ(arm->work[GUARDIAN1_ARM_WORK_ARMED], 0) << "the next slam starts unarmed";

    arm->state = GUARDIAN1_LIMB_FIGHT;
    anim_set_sequence(1, m, 0);
    arm->work[GUARDIAN1_LIMB_WORK_PHASE] = 1;
    boxes_of(arm);
    const std::vector<HitBox> spike = boxes(HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(spike.size(), 1u);
    EXPECT_EQ(spike[0].attribute, 2);
    EXPECT_FLOAT_EQ(spike[0].width, 9.0f);
    EXPECT_EQ(spike[0].value, 6);
    const AnimPartState* anchor = m->parts_by_id[GUARDIAN1_ARM_PART_SPIKE];
    // The box is centred 5 px from the anchor, against the direction of its angle. At angle 0 the
    // cosine is 0 and the sine 1, so the centre is 5 px above the anchor and the corner, another 5
    // px off each way, lies 5 left and 10 above.
    const float a = (anchor->angle + 90.0f) * 3.14159265f / 180.0f;  // angle 0: straight down
    EXPECT_NEAR(spike[0].x, arm->x + anchor->x - 5.0f * std::cos(a) - 5.0f, 1e-3f);
    EXPECT_NEAR(spike[0].y, arm->y + anchor->y - 5.0f * std::sin(a) - 5.0f, 1e-3f);
}

// ---------------------------------------------------------------- legs

TEST_F(Guardian1Test, EachLegHurtsOnlyInItsOwnSteppingWalk)
{
    struct Case {
        int slot;
        uint16_t sequence;
        size_t contacts, armour;
    };
    // The left leg hurts in sequence 1 and the right one in 2, so each is also tried in the
    // other's walk, where it must be harmless. The armour does not depend on the sequence: 4 boxes
    // on the left leg, 5 on the right.
    const Case cases[] = {
        {GUARDIAN1_PTR_LEG_LEFT, 1, 4, 4},  {GUARDIAN1_PTR_LEG_LEFT, 2, 0, 4},
        {GUARDIAN1_PTR_LEG_LEFT, 3, 0, 4},  {GUARDIAN1_PTR_LEG_RIGHT, 2, 4, 5},
        {GUARDIAN1_PTR_LEG_RIGHT, 1, 0, 5}, {GUARDIAN1_PTR_LEG_RIGHT, 4, 0, 5},
    };
    Task* b = fighting();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " in " << c.sequence);
        Task* leg = limb(b, c.slot);
        anim_set_sequence(c.sequence, guardian1_limb_model(leg), 0);
        boxes_of(leg);
        EXPECT_EQ(boxes(HITBOX_CREATURE_ATTACK).size(), c.contacts);
        EXPECT_EQ(boxes(HITBOX_WEAPON_TARGET).size(), c.armour);
        for (const HitBox& h : boxes(HITBOX_CREATURE_ATTACK))
            EXPECT_EQ(h.value, 4);
        if (c.slot == GUARDIAN1_PTR_LEG_RIGHT) {
            EXPECT_FLOAT_EQ(boxes(HITBOX_WEAPON_TARGET).back().width, 47.0f);
        }
    }
    // A weapon on a leg rebounds with the clink and never hurts it.
    Task* leg = limb(b, GUARDIAN1_PTR_LEG_LEFT);
    bench.sounds.clear();
    // The weapon's contact is set by hand and the leg's own after-hit called directly. Its life of
    // 1 would show the smallest loss.
    leg->attack_hit = 1;
    EXPECT_TRUE(leg->after_hit_fn(leg));
    EXPECT_TRUE(heard(7, 0.0f));
    EXPECT_EQ(leg->life, 1);
}

}  // namespace
