// The tumbling block: pushed off by the real player walking into it for 31
// frames, or by exactly the contact words a push writes; sliding faster up to 5
// pixels a frame, stopped by a rise or a wall, tipping over a ledge and falling
// tilted, landing with its sound and glows, gone for good out of the screen;
// solid and heavy at rest, under a standing or landing player, clinking under a
// weapon; a crushing box while it moves; its end when its conditions fail; its
// picture.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "world/objects.h"
#include "core/task.h"
#include "effects/sparks.h"
#include "gimmicks/tumbling_block.h"
#include "gimmicks_env.h"
#include "player/player.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/solid.h"

namespace {

constexpr float FLOOR_Y = 450.0f;  // the floor's top: row 45
constexpr float REST_Y = FLOOR_Y - 40.0f;

// A probe on list 6 (after the block and the player) that weighs what stands on
// the line y over x .. x + width, as a sinking platform below would, and keeps
// the load in floats[0].
bool weigher_update(Task* t)
{
    t->floats[0] = coll_player_on_object(t, t->floats[1], t->floats[2], t->floats[3]);
    return true;
}
void weigher_create(Task* t)
{
    t->update_fn = weigher_update;
}

// A creature body on list 6 at (x, y), 10 x 40: the blows it takes each frame go
// into its work words, frame by frame.
void body_post_update(Task* t)
{
    hitbox_register(HITBOX_CREATURE_BODY, 0, t->x, t->y, 10, 40, t, 0, 0, 0);
}
bool body_after_hit(Task* t)
{
    if (t->damage > 0) {
        t->work[t->work[0] + 1] = t->damage;
        t->ints[t->work[0] + 1] = int32_t(t->hit_kind);
    }
    t->work[0]++;
    t->damage = 0;
    return true;
}
void body_create(Task* t)
{
    for (int i = 0; i < 8; i++)
        t->work[i] = t->ints[i] = 0;
    t->update_fn = obj_callback_true;
    t->post_update_fn = body_post_update;
    t->after_hit_fn = body_after_hit;
}

struct BlockTest : GimmickTest {
    Task* block(float x, float y, int32_t fixed = 0, std::vector<PlacementFlagOp> actions = {},
                std::vector<PlacementFlagOp> conds = {})
    {
        return bench.place({.type = 172, .params = {fixed}, .conds = conds, .actions = actions, .x = x, .y = y});
    }
    // The floor, a wall or step where asked.
    void floor_room(const char* extra = nullptr, const CellLegend& legend = {}, int column = 0, int row = 0)
    {
        bench.show_room(std::string(64, '#').c_str(), {}, 0, 45);
        if (extra)
            bench.show_room(extra, legend, column, row);
    }
    // The stand-in player pushing the block's strip, facing right, until it starts.
    void push_off(Task* b)
    {
        Task* p = bench.player(0, 0);
        p->work[0] = 1;
        bench.player_face(true);
        Task* toucher = gimmick_toucher(static_cast<Task*>(b->ptrs[0]), 1);
        for (int f = 0; f < 31 && b->state == TUMBLING_RESTING; f++)
            bench.step();
        ASSERT_EQ(b->state, TUMBLING_SLIDING);
        task_kill(toucher);
        bench.player_forget();
        gimmick_toucher(nullptr, 0);  // the lists still turn over
    }
};

TEST_F(BlockTest, TheRealPlayerPushingForThirtyOneFramesInARowStartsIt)
{
    floor_room();
    Task* b = block(300, REST_Y);
    Task* p = rider(200, 402);
    ASSERT_GT(until_standing(p), 0);
    bench.sounds.clear();
    const Task* follower = static_cast<Task*>(b->ptrs[0]);
    // Walk up to it: the first frame that runs into its strip.
    int walked = 0;
    while (follower->box_contact != 1 && walked++ < 60)
        hold({ACTION_RIGHT});
    ASSERT_EQ(follower->box_contact, 1);
    EXPECT_EQ(p->work[0], 1) << "the push flag";
    EXPECT_EQ(b->work[0], 1);
    hold({ACTION_RIGHT}, 19);
    EXPECT_EQ(b->work[0], 20);
    hold({}, 1);
    EXPECT_EQ(b->work[0], 0) << "one frame without pushing";
    hold({ACTION_RIGHT}, 30);
    EXPECT_EQ(b->state, TUMBLING_RESTING) << "30 frames in a row";
    hold({ACTION_RIGHT}, 1);
    EXPECT_EQ(b->state, TUMBLING_SLIDING);
    EXPECT_EQ(b->floats[1], 1.0f);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 150);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 122.0f / 127.0f);
    EXPECT_EQ(bench.sounds[0].pitch, -100.0f);
}

TEST_F(BlockTest, APlayerWalkingIntoItFromTheRightMovesNothing)
{
    floor_room();
    Task* b = block(300, REST_Y);
    Task* p = rider(400, 402);
    ASSERT_GT(until_standing(p), 0);
    hold({ACTION_LEFT}, 80);
    EXPECT_LT(p->x + 19, 360.0f + 1) << "stopped at its right side";
    EXPECT_EQ(b->state, TUMBLING_RESTING);
    EXPECT_EQ(b->x, 300.0f);
    EXPECT_EQ(b->work[0], 0);
}

TEST_F(BlockTest, OnlyTheStripContactFacingRightWithThePushFlagCountsAndOnlyWithoutP0)
{
    const struct {
        const char* name;
        int32_t contact, push_flag, fixed;
        bool facing_right, starts;
    } cases[] = {
        {"pushing", 1, 1, 0, true, true},
        {"facing left", 1, 1, 0, false, false},
        {"without the push flag", 1, 0, 0, true, false},
        {"standing on the strip", 2, 1, 0, true, false},
        {"a block with p0", 1, 1, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        floor_room();
        Task* b = block(300, REST_Y, c.fixed);
        Task* p = bench.player(0, 0);
        p->work[0] = c.push_flag;
        bench.player_face(c.facing_right);
        gimmick_toucher(static_cast<Task*>(b->ptrs[0]), c.contact);
        bench.step(30);
        EXPECT_EQ(b->state, TUMBLING_RESTING);
        bench.step();
        EXPECT_EQ(b->state, c.starts ? TUMBLING_SLIDING : TUMBLING_RESTING);
        EXPECT_EQ(b->work[0], 0);
    }
}

TEST_F(BlockTest, ItSlidesFasterByAQuarterPixelAFrameUpToFive)
{
    floor_room();
    Task* b = block(20, REST_Y);
    push_off(b);
    float x = b->x;
    for (int f = 1; f <= 20; f++) {
        bench.step();
        const float speed = std::min(1.0f + 0.25f * float(f), 5.0f);
        ASSERT_EQ(b->state, TUMBLING_SLIDING) << f;
        ASSERT_EQ(b->floats[1], speed) << f;
        ASSERT_FLOAT_EQ(b->x - x, speed) << f;
        ASSERT_EQ(b->y, REST_Y) << f;
        ASSERT_EQ(b->floats[0], 0.0f) << "level: no tilt, frame " << f;
        x = b->x;
    }
    EXPECT_FLOAT_EQ(b->floats[2], 5.0f);
    EXPECT_EQ(b->floats[3], 0.0f);
}

TEST_F(BlockTest, ARiseStopsItUprightWhereItStoodAWallStopsItAsItWas)
{
    {
        // A ramp rising 10 pixels over two cells ahead: the move climbs, so it
        // goes back and rests.
        floor_room("ab######", {{'a', 0x83}, {'b', 0x84}}, 36, 44);
        Task* b = block(300, REST_Y);
        push_off(b);
        float before = b->x;
        int frames = 0;
        while (b->state == TUMBLING_SLIDING && frames++ < 60) {
            before = b->x;
            bench.step();
        }
        EXPECT_EQ(b->state, TUMBLING_RESTING);
        EXPECT_EQ(b->x, before) << "back where it stood before the move";
        EXPECT_EQ(b->y, REST_Y);
        EXPECT_EQ(b->floats[0], 0.0f);
        EXPECT_EQ(b->floats[1], 0.0f);
    }
    {
        // A wall: the move ends against it, and the next frame's does not move it.
        restart();
        floor_room("#\n#\n#\n#\n#", {}, 40, 40);
        Task* b = block(300, REST_Y);
        push_off(b);
        int frames = 0;
        while (b->state == TUMBLING_SLIDING && frames++ < 60)
            bench.step();
        EXPECT_EQ(b->state, TUMBLING_RESTING);
        EXPECT_EQ(b->x + 30, 400.0f) << "its box against the wall";
        EXPECT_GT(b->floats[1], 1.0f) << "the speed kept";
        push_off(b);
        EXPECT_EQ(b->floats[1], 1.0f) << "a new push starts from 1";
    }
}

TEST_F(BlockTest, OverALedgeItTipsFallsTiltingUpTo20DegreesAndLandsSlidingOn)
{
    // A ledge at y 350 ending at x 340, the floor 100 below it.
    bench.show_room(std::string(34, '#').c_str(), {}, 0, 35);
    floor_room();
    Task* b = block(290, 310);
    push_off(b);
    int frames = 0;
    while (b->state != TUMBLING_FALLING && frames++ < 60)
        bench.step();
    ASSERT_EQ(b->state, TUMBLING_FALLING);
    const float speed = b->floats[1];
    EXPECT_FLOAT_EQ(b->floats[2], speed * 0.25f) << "tipping level: cos 0 x speed / 4";
    float tilt = 0, vx = 0;
    bench.sounds.clear();
    while (frames++ < 200) {
        bench.step();
        if (b->state != TUMBLING_FALLING)
            break;
        ASSERT_GE(b->floats[0], tilt) << "it only tilts forward";
        ASSERT_LE(b->floats[0], 20.0f);
        tilt = b->floats[0];
        vx = b->floats[2];
    }
    EXPECT_GT(tilt, 15.0f);
    ASSERT_EQ(b->state, TUMBLING_SLIDING) << "landed";
    EXPECT_EQ(b->y + 40, FLOOR_Y);
    EXPECT_EQ(b->floats[0], 0.0f);
    EXPECT_EQ(b->floats[4], 0.0f);
    EXPECT_EQ(b->floats[1], speed) << "on at its speed";
    EXPECT_EQ(b->floats[2], vx);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{150});
    EXPECT_EQ(ObjectBench::made_by(fx_glow_particle_create).size(), 3u);
}

TEST_F(BlockTest, FallingOutOfTheScreenItEndsForGoodAndAppliesItsActions)
{
    const struct {
        const char* name;
        const char* ledge;
        int column, row;
        float x, y;
        bool by_x;  // last seen right of 600 and high in the screen
    } cases[] = {
        {"past the bottom", "##########", 20, 30, 200, 260, false},  // nothing under the ledge
        {"past the right side", "##############", 48, 10, 500, 60, true},  // a high ledge at the screen's edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        bench.show_room(c.ledge, {}, c.column, c.row);
        Task* b = block(c.x, c.y, 0, {{310, FLAG_OP_SET, 1}});
        push_off(b);
        const TaskRef held(b);
        float last_x = b->x, last_y = b->y;
        for (int f = 0; f < 200 && held.alive(); f++) {
            last_x = b->x;
            last_y = b->y;
            bench.step();
        }
        EXPECT_FALSE(held.alive());
        if (c.by_x) {
            EXPECT_GT(last_x, 600.0f);
            EXPECT_LT(last_y, 300.0f);
        } else {
            EXPECT_GT(last_y, 400.0f);
            EXPECT_LT(last_x, 400.0f);
        }
        EXPECT_EQ(game_flags[310], 1);
        EXPECT_EQ(bench.placement(0)->spawnable, 0);
        game_flags[310] = 0;
    }
}

TEST_F(BlockTest, AtRestItIsSolidAndWeighs200WithAStandingOrLandingPlayerOnTop)
{
    floor_room();
    Task* b = block(300, REST_Y);
    task_push_float(0);
    task_push_float(300);
    task_push_float(FLOOR_Y);
    task_push_float(40);
    Task* scale = task_create(6, weigher_create);
    bench.step();
    EXPECT_EQ(scale->floats[0], 200.0f);
    EXPECT_EQ(b->floats[5], 0.0f);

    // The player drops onto its top (the boxes' top at y 420).
    Task* p = rider(302, 300);
    bool landed = false;
    for (int f = 0; f < 80 && !landed; f++) {
        bench.step();
        landed = p->state == PLAYER_GROUND;
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(p->y + 48, REST_Y + 10) << "standing on it";
    const float dy = player_state.older_dy;
    ASSERT_GT(dy, 0.0f);
    EXPECT_FLOAT_EQ(b->floats[5], 10.0f + 10.0f * dy) << "landing";
    bench.step(3);
    EXPECT_EQ(b->floats[5], 10.0f) << "standing";
    EXPECT_EQ(scale->floats[0], 210.0f);
    EXPECT_EQ(b->state, TUMBLING_RESTING);
}

TEST_F(BlockTest, AWeaponClinksOnItAndDoesNothingElse)
{
    floor_room();
    Task* b = block(300, REST_Y);
    bench.player(240, 402);
    bench.player_boxes.push_back({HITBOX_PLAYER_ATTACK, 40, 10, 30, 20, 2, 77, BENCH_ATTR_MAIN_WEAPON});
    bench.step();
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{7});
    EXPECT_EQ(bench.sounds[0].pitch, 0.0f);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 100.0f / 127.0f);
    bench.step(3);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{7}) << "one attack id, one clink";
    EXPECT_EQ(b->state, TUMBLING_RESTING);
    EXPECT_EQ(b->life, 1);
    EXPECT_EQ(b->x, 300.0f);
}

TEST_F(BlockTest, MovingItIsNotSolidAndCrushesWhatLiesAheadWithANewAttackEachFrame)
{
    floor_room();
    Task* b = block(20, REST_Y);
    Task* turner = gimmick_toucher(nullptr, 0);
    bench.step();
    EXPECT_EQ(boxes_of(b).size(), 3u) << "bottom, right and left; the strip is its follower's";
    EXPECT_EQ(boxes_of(static_cast<Task*>(b->ptrs[0])).size(), 1u);
    task_kill(turner);
    push_off(b);
    // In three frames it moves 4.5: its crushing box covers 29.5 .. 89.5 right of
    // where it started; bodies 10 wide at these offsets.
    const struct {
        float dx;
        bool struck;
    } bodies[] = {{10, false}, {30, true}, {80, true}, {95, false}};
    std::vector<Task*> made;
    for (const auto& body : bodies) {
        task_spawn_pos.x = b->x + body.dx;
        task_spawn_pos.y = REST_Y;
        made.push_back(task_create(6, body_create));
    }
    bench.step(3);
    EXPECT_TRUE(boxes_of(b).empty());
    EXPECT_TRUE(boxes_of(static_cast<Task*>(b->ptrs[0])).empty());
    for (size_t i = 0; i < made.size(); i++) {
        SCOPED_TRACE(testing::Message() << "a body " << bodies[i].dx << " right of it");
        for (int frame = 1; frame <= 3; frame++) {
            EXPECT_EQ(made[i]->work[frame], bodies[i].struck ? 50 : 0) << "frame " << frame;
            if (bodies[i].struck)
                EXPECT_EQ(uint32_t(made[i]->ints[frame]), 0x200000u) << "a block's blow";
        }
    }
}

TEST_F(BlockTest, WhenItsConditionsFailItEndsAndItsPlacementStays)
{
    floor_room();
    Task* b = block(300, REST_Y, 0, {{311, FLAG_OP_SET, 1}}, {{312, FLAG_OP_EQ, 0}});
    bench.step();
    const TaskRef held(b);
    const TaskRef follows(static_cast<Task*>(b->ptrs[0]));
    game_flags[312] = 1;
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_EQ(game_flags[311], 0) << "no actions";
    EXPECT_EQ(bench.placement(0)->spawnable, 1);
    bench.step();
    EXPECT_FALSE(follows.alive()) << "the follower ends after it";
}

TEST_F(BlockTest, ItDrawsItsStoneTurnedByItsTiltAboutItsBottomCorner)
{
    restart_drawing();
    floor_room();
    Task* b = block(300, REST_Y);
    bench.step();
    ASSERT_EQ(bench.draws().size(), 1u);
    const BenchDraw& d = bench.draws()[0];
    EXPECT_EQ(d.texture, "eveg00.png");
    EXPECT_EQ(d.blend, 2);
    ASSERT_EQ(d.quad_count(), 1u);
    const GpuVertex* q = d.quad(0);
    EXPECT_FLOAT_EQ(q[0].x, 295.0f);
    EXPECT_FLOAT_EQ(q[0].y, REST_Y);
    EXPECT_FLOAT_EQ(q[2].x, 295.0f + 49.6f);
    EXPECT_FLOAT_EQ(q[2].y, REST_Y + 39.6f);
    EXPECT_FLOAT_EQ(q[0].u, 580.4f / 256.0f);
    EXPECT_FLOAT_EQ(q[2].v, 279.6f / 256.0f);

    b->floats[0] = 90.0f;
    bench.step();
    const GpuVertex* turned = bench.draws()[0].quad(0);
    // A quarter turn clockwise about (x + 20, y + 40): the top left corner
    // (-25, -40) from the pivot goes to (40, -25).
    EXPECT_NEAR(turned[0].x, 320.0f + 40.0f, 0.01f);
    EXPECT_NEAR(turned[0].y, REST_Y + 40.0f - 25.0f, 0.01f);
}

}  // namespace
