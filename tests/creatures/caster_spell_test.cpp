// The casters' spells: the shot's kinds at creation, the level bolt, the fire
// ball and its pillar, the aimed orb, the witch's bolt and its two splits, the
// white mage's beam and its boxes, the black mage's chain with its links and its
// 60-degree bound, and the images' angled shot with its draw.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/caster.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/objects.h"

namespace {

// These tests spawn one spell at a time through its create function, advance the bench a known
// number of updates and compare the record's state, cells, boxes and sounds with numbers worked
// out by hand. A shot's list of ints is its whole input; its first entry picks the kind, and the
// meaning of the later entries depends on that kind. Beams, chains and angled shots also need a
// leader task, for which a plain holder stands in. The task pool, room cells, sounds and random
// state belong to the bench, so loops over cases kill their tasks and rebuild what the next case
// reads.
constexpr int16_t LIST = 16;

// A task that only holds what the test sets: a caster or a guardian for the
// shots that follow one.
void holder_create(Task* t)
{
    // Returning true on each update keeps the task alive until a test kills it, so the end of a
    // leader happens at a chosen update.
    t->update_fn = [](Task*) { return true; };
    t->life = 10;
    // Zeroing matters because the shots read and count in these slots; the angled shot's arrival,
    // for one, is checked as work 2 going from 0 to 1.
    for (int& w : t->work)
        w = 0;
    for (float& f : t->floats)
        f = 0.0f;
}

struct SpellTest : CreatureTest {
    // The ints go in unchanged, and the leader, when given, becomes the first pointer. Without one
    // the pointer list keeps its default, which suits the kinds that fly alone.
    Task* shot(std::vector<int32_t> ints, float x, float y, Task* leader = nullptr)
    {
        BenchArgs a{.ints = ints, .x = x, .y = y};
        if (leader)
            a.ptrs = {leader};
        return bench.spawn(LIST, mage_shot_create, a);
    }
    Task* holder(float x, float y)
    {
        Task* h = bench.create(10, holder_create);
        h->x = x;
        h->y = y;
        return h;
    }
    // The headings of the live shots, in the order they were made.
    static std::vector<int32_t> headings()
    {
        // The split tests compare order as well as values, so the shots are sorted by serial
        // instead of relying on the order in which made_by finds them.
        std::vector<Task*> shots = ObjectBench::made_by(mage_shot_create);
        std::sort(shots.begin(), shots.end(), [](const Task* a, const Task* b) { return a->serial < b->serial; });
        std::vector<int32_t> found;
        // Int 1 is a heading only for the two split stages; for other kinds it is a direction or a
        // level, so call this when just split shots are alive.
        for (Task* t : shots)
            found.push_back(t->ints[1]);
        return found;
    }
    // Gives the first recorded sound with this id, or null. An older sound of the same id hides a
    // newer one, so cases that repeat an id clear the list in between.
    const BenchSound* sound(int id) const
    {
        for (const BenchSound& s : bench.sounds)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};

TEST_F(SpellTest, EachKindStartsWithItsDepthCellPeriodBoxBitsSpeedAndSound)
{
    bench.player_move(600, 300);
    struct Case {
        std::vector<int32_t> ints;
        int32_t depth;
        uint16_t cell;
        uint16_t set;
        int32_t period;
        CreatureRect box;
        int32_t bits;
        int sound;
        float volume, pitch;
    };
    // Each row has 7 as int 3, the damage its box must carry. The two rows of kind 3 show the
    // level's effect on the period: level 2 gives 6, while level -4 gives 8, as level 0 would,
    // because a level below zero counts as zero.
    const Case cases[] = {
        {{0, 1, 1, 7, 9}, TEST_DEPTH_BASE + 6, 13, 48, 3, {-5, -5, 10, 10}, 8, 71, 127, 25},
        {{1, 0, 0, 7, 9, 0, 5, 20}, TEST_FRONT_DEPTH, 13, 50, 4, {0, -10, 20, 20}, 2, 53, 127, -75},
        {{2, 1, 9, 7}, TEST_FRONT_DEPTH, 13, 47, 7, {-5, -5, 10, 10}, 1, 154, 127, 275},
        {{3, 1, 2, 7, 9}, TEST_DEPTH_BASE + 6, 13, 46, 6, {-15, -15, 30, 30}, 0, 127, 127, 50},
        {{4, 90, 0, 7, 9}, TEST_DEPTH_BASE + 6, 15, 46, 6, {-2, -2, 16, 16}, 0, 52, 124, 125},
        {{5, 90, 3, 7, 9}, TEST_DEPTH_BASE + 6, 17, 46, 1, {-5, -5, 10, 10}, 0, 52, 124, 250},
        {{3, 1, -4, 7, 9}, TEST_DEPTH_BASE + 6, 13, 46, 8, {-15, -15, 30, 30}, 0, 127, 127, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ints[0]);
        dirty_free_records();
        // Kinds 4 and 5 share sound 52 and kind 3 comes twice, so without this an earlier row's
        // sound could satisfy a later one.
        bench.sounds.clear();
        Task* t = shot(c.ints, 300, 200);
        EXPECT_EQ(t->depth, c.depth);
        EXPECT_EQ(t->anim_seq, c.cell);
        EXPECT_EQ(t->work[MAGE_SHOT_WORK_SET], c.set);
        EXPECT_EQ(t->work[MAGE_SHOT_WORK_PERIOD], c.period);
        EXPECT_EQ(t->life, 1);
        EXPECT_EQ(t->after_hit_fn, mage_shot_hit);
        // Only kinds 0, 1 and 3 read int 1 as left or right and may be mirrored. For kind 2 it is
        // a level and for kinds 4 and 5 a heading, so those must stay unmirrored even though the
        // int is not zero.
        EXPECT_EQ(t->orient, c.ints[0] <= 1 || c.ints[0] == 3 ? (c.ints[1] ? CREATURE_MIRROR : 0) : 0);
        // The shot has not had an update yet, so its scroll position is brought up to date by hand
        // before the boxes are built from it.
        obj_refresh_scroll(t);
        const std::vector<HitBox> b = post_boxes(t, HITBOX_BLOCKABLE_SHOT);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].x, 300 + c.box.x);
        EXPECT_EQ(b[0].y, 200 + c.box.y);
        EXPECT_EQ(b[0].width, c.box.width);
        EXPECT_EQ(b[0].height, c.box.height);
        EXPECT_EQ(b[0].value, 7);
        EXPECT_EQ(b[0].attribute, c.bits);
        const BenchSound* s = sound(c.sound);
        // An assert, not an expect, because the next lines read through the pointer.
        ASSERT_NE(s, nullptr);
        // The table holds volumes on a scale of 127 and the bench records a fraction: 124 becomes
        // 124 / 127.
        EXPECT_FLOAT_EQ(s->volume, c.volume / 127.0f);
        EXPECT_EQ(s->pitch, c.pitch);
        task_kill(t);
    }
}

TEST_F(SpellTest, TheLevelShotsFlyAtTheirSpeeds)
{
    struct Case {
        std::vector<int32_t> ints;
        float dx, dy;  // after one update
    };
    // Speed is the base times the level plus one: a bolt at level 1 moves 2 x 1.23 = 2.46 px an
    // update. Headings run clockwise on the screen, so 90 moves down and 180 moves left.
    const Case cases[] = {
        {{0, 1, 1, 7, 9}, 2 * 1.23f, 0},
        {{0, 0, 0, 7, 9}, -1.23f, 0},
        {{3, 1, 2, 7, 9}, 3 * 0.88f, 0},
        {{3, 0, 0, 7, 99}, -0.88f, 0},
        {{4, 90, 0, 7, 9}, 0, 1.08f},
        {{5, 180, 1, 7, 9}, -2 * 1.3f, 0},
    };
    for (const Case& c : cases) {
        Task* t = shot(c.ints, 300, 200);
        bench.step();
        EXPECT_NEAR(t->x - 300, c.dx, 1e-4) << c.ints[0];
        EXPECT_NEAR(t->y - 200, c.dy, 1e-4) << c.ints[0];
        task_kill(t);
    }
}

TEST_F(SpellTest, TheBoltEndsAtAWallOrOffTheScreenSide)
{
    // Cells are 10 px wide, so columns 40 to 42 make a wall from x 400 to 420.
    fill(40, 0, 42, 44);
    // Level 3 gives 4 x 1.23 = 4.92 px an update. After three updates the front edge is at 399.76,
    // still outside the wall.
    Task* right = shot({0, 1, 3, 7, 9}, 380, 300);
    // Its box's front edge from 385: into the wall at x 400 on the 4th update (404.7).
    EXPECT_EQ(frames_until_end(right, 100), 4);
    Task* left = shot({0, 0, 3, 7, 9}, 20, 300);
    // After four updates x is still 0.32; the fifth takes it below zero, which ends the bolt.
    EXPECT_EQ(frames_until_end(left, 100), 5) << "20 px at 4.92 a frame";
}

// The same ledge is used with two player heights. With the player's top edge at 392 the ledge at
// 200 lies above it and is passed, so the ball lands at 440; with the top edge at 152 the ledge is
// the first floor below and stops it.
TEST_F(SpellTest, TheFireBallPassesFloorsAboveThePlayersTopEdgeAndBecomesAPillarOnTheFirstBelow)
{
    fill(0, 20, 64, 22);  // a ledge from y 200
    struct Case {
        const char* name;
        float player_y;
        float lands;
    };
    for (const Case c : {Case{"player on the floor", 392, 440}, Case{"player on the ledge", 152, 200}}) {
        SCOPED_TRACE(c.name);
        bench.player_move(600, c.player_y);
        // The sideways speed is drawn while the shot is created, so the seed must be set right
        // before the spawn. A draw of 50 gives 50 x 0.01 x 0.87 = 0.435 px an update.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(101, 50)));
        Task* t = shot({1, 1, 0, 7, 9, 0, 6, 10}, 300, 100);
        EXPECT_FLOAT_EQ(t->floats[MAGE_SHOT_FLOAT_VX], 50 * 0.01f * 0.87f);
        std::vector<float> fall;
        // The cap of 300 updates ends the loop if the ball never lands; the assert on the state
        // then reports it.
        while (t->state == MAGE_BALL_FLYING && fall.size() < 300) {
            bench.step();
            fall.push_back(t->floats[MAGE_SHOT_FLOAT_VY]);
        }
        // The last entry belongs to the update that landed, so the one before it is the final
        // speed in flight. It may pass the limit of 7 by at most one step of 0.047.
        EXPECT_LE(fall[fall.size() - 2], 7.0f + 0.047f);
        ASSERT_EQ(t->state, MAGE_BALL_PILLAR);
        EXPECT_EQ(t->y, c.lands);
        EXPECT_EQ(t->anim_seq, 15);
        // From here the pillar cannot be struck away: the hit function is gone and its box is
        // posted as a creature's attack, no longer as a blockable shot.
        EXPECT_EQ(t->after_hit_fn, nullptr);
        EXPECT_EQ(t->depth, TEST_DEPTH_BASE + 6);
        EXPECT_EQ(sound(9)->pitch, -125.0f);
        const std::vector<HitBox> b = post_boxes(t, HITBOX_CREATURE_ATTACK);
        ASSERT_EQ(b.size(), 1u);
        // The pillar stands on the floor it landed on, so its 30 px box starts 30 px above that
        // line.
        EXPECT_EQ(b[0].y, c.lands - 30);
        EXPECT_EQ(b[0].width, 24.0f);
        EXPECT_EQ(b[0].height, 30.0f);
        EXPECT_EQ(b[0].value, 6);
        EXPECT_EQ(b[0].attribute, 2);
        // Cells 15, 16, 17 for int 7 = 10 updates, then the fade without boxes.
        std::vector<int> cells;
        for (int i = 0; i < 10; i++) {
            bench.step();
            cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(cells[4], 16);
        EXPECT_EQ(t->state, MAGE_BALL_PILLAR);
        // The eleventh update is the first past the pillar's 10, and it removes the boxes as it
        // starts the fade.
        bench.step();
        EXPECT_EQ(t->state, MAGE_BALL_FADING);
        EXPECT_EQ(t->post_update_fn, nullptr);
        EXPECT_EQ(frames_until_end(t, 40), 17);
        // The second case looks up sound 9 again and would otherwise find the first case's.
        bench.sounds.clear();
    }
}

TEST_F(SpellTest, AFireBallThatFallsOffTheBottomEnds)
{
    // With every cell empty there is no floor to land on, so leaving the screen is the only way
    // for the ball to end.
    std::fill(bench.room->cells.begin(), bench.room->cells.end(), 0);
    bench.player_move(600, 460);
    Task* t = shot({1, 1, 0, 7, 9, 0, 6, 10}, 300, 100);
    EXPECT_GT(frames_until_end(t, 400), 0);
}

TEST_F(SpellTest, TheOrbAimsOnceAtThePlayersPointAndKeepsItsHeading)
{
    // Seen from the shot at (300, 200) the target is 100 px right and 100 px down, a heading of 45
    // degrees.
    bench.player_move(380, 276);  // the point + (20, 24): (400, 300)
    Task* t = shot({2, 1, 7, 9}, 300, 200);
    const float step = 2 * 0.51f;
    EXPECT_NEAR(t->floats[MAGE_SHOT_FLOAT_VX], step * std::cos(3.14159265f / 4), 1e-5);
    EXPECT_NEAR(t->floats[MAGE_SHOT_FLOAT_VY], step * std::sin(3.14159265f / 4), 1e-5);
    // The player leaves after the spawn. If the orb aimed again on any of the next ten updates,
    // its path would bend away from the 45-degree line checked below.
    bench.player_move(0, 0);
    bench.step(10);
    EXPECT_NEAR(t->x - 300, 10 * step * std::cos(3.14159265f / 4), 1e-3);
    EXPECT_NEAR(t->y - 200, 10 * step * std::sin(3.14159265f / 4), 1e-3);
}

// Int 4 is the caster's facing, used only as a fallback here: 1 sends the orb right and 0 sends it
// left, both without vertical speed.
TEST_F(SpellTest, WithoutAPlayerTheOrbHeadsAlongTheCastersFacing)
{
    bench.player_forget();
    Task* right = shot({2, 0, 7, 9, 1}, 300, 200);
    Task* left = shot({2, 0, 7, 9, 0}, 300, 200);
    EXPECT_GT(right->floats[MAGE_SHOT_FLOAT_VX], 0.0f);
    EXPECT_LT(left->floats[MAGE_SHOT_FLOAT_VX], 0.0f);
    EXPECT_NEAR(left->floats[MAGE_SHOT_FLOAT_VY], 0.0f, 1e-5);
}

// The children leave 30 degrees to each side of a centre. At the end of its life the centre is the
// bolt's own direction, so a bolt going right gives 330 and 30; at a wall the centre is the
// opposite one, giving 210 and 150.
TEST_F(SpellTest, TheWitchBoltSplitsBackAtAWallAndForwardAtTheEndOfItsLife)
{
    struct Case {
        const char* name;
        int32_t dir;
        float x;
        bool wall;
        std::vector<int32_t> headings;
    };
    const Case cases[] = {
        {"right into a wall", 1, 370, true, {210, 150}},
        {"right, out of life", 1, 200, false, {330, 30}},
        {"left into a wall", 0, 60, true, {330, 30}},
        {"left, out of life", 0, 400, false, {210, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(40, 0, 42, 44);
        fill(0, 0, 3, 44);
        // A wall case lives 500 updates so that age cannot end it first; the others live 20 and
        // start too far from a wall to touch it. The six ints from 5 on describe the next two
        // stages, three each: level, damage, life.
        Task* t = shot({3, c.dir, 0, 7, c.wall ? 500 : 20, 1, 8, 30, 2, 9, 40}, c.x, 300);
        const int n = frames_until_end(t, 200);
        if (!c.wall)
            EXPECT_EQ(n, 21) << "its age passes 20";
        EXPECT_EQ(headings(), c.headings);
        for (Task* s : ObjectBench::made_by(mage_shot_create)) {
            EXPECT_EQ(s->ints[0], MAGE_SHOT_WITCH_SPLIT);
            // The bolt's ints 5 to 10 move down to the child's ints 2 to 7, so the child finds its
            // own level, damage and life first and the last stage's behind them.
            EXPECT_EQ(std::vector<int32_t>(s->ints + 2, s->ints + 8), (std::vector<int32_t>{1, 8, 30, 2, 9, 40}));
            EXPECT_EQ(s->state, 1);
            // headings() looks at all live shots, so children left alive would show up in the next
            // case.
            task_kill(s);
        }
    }
}

TEST_F(SpellTest, TheSecondStageSplitsAboutACentreSetByWhatItMeets)
{
    struct Case {
        const char* name;
        int32_t heading;
        float x, y;
        int32_t life;
        // The pair lies 25 degrees to each side of the centre. The floor met while moving left
        // gives a centre of 210, hence 185 and 235; at the end of its life the shot's own heading
        // of 60 is the centre, hence 35 and 85.
        std::vector<int32_t> headings;
        // Last, with a default, so that only the right-hand wall rows name it. Level 3 gives steps
        // of 4 x 1.08 = 4.32 px.
        int32_t level = 0;
    };
    // A right-hand wall is met once the box's front edge is 1.9 px into it: the
    // shots that meet one start 8 px short and move 4 px a step, so that the floor
    // test does not find the wall first.
    const Case cases[] = {
        {"a left-hand wall moving down", 135, 45, 200, 500, {255, 305}},
        {"a left-hand wall moving up", 225, 45, 200, 500, {5, 55}},
        {"a right-hand wall moving up", 340, 390, 200, 500, {125, 175}, 3},
        {"a right-hand wall moving down", 20, 390, 200, 500, {185, 235}, 3},
        {"a ceiling moving left", 250, 300, 135, 500, {125, 175}},
        {"a ceiling moving right", 290, 300, 135, 500, {5, 55}},
        {"the floor moving left", 110, 300, 425, 500, {185, 235}},
        {"the floor moving right", 70, 300, 425, 500, {305, 355}},
        {"the end of its life", 60, 300, 250, 3, {35, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(0, 0, 3, 44);    // a wall to x 30
        fill(40, 0, 42, 44);  // a wall from x 400
        fill(3, 10, 40, 12);  // a ceiling to y 120
        Task* t = shot({4, c.heading, c.level, 7, c.life, 1, 8, 30}, c.x, c.y);
        EXPECT_GT(frames_until_end(t, 200), 0);
        EXPECT_EQ(headings(), c.headings);
        for (Task* s : ObjectBench::made_by(mage_shot_create)) {
            EXPECT_EQ(s->ints[0], MAGE_SHOT_WITCH_LAST);
            // Ints 5 to 7 of this stage become the child's level, damage and life; nothing follows
            // them, since the last stage does not split.
            EXPECT_EQ(std::vector<int32_t>(s->ints + 2, s->ints + 5), (std::vector<int32_t>{1, 8, 30}));
            task_kill(s);
        }
    }
}

TEST_F(SpellTest, TheLastStageBouncesAndFadesHarmlessAfterItsLife)
{
    fill(40, 0, 42, 44);
    Task* t = shot({5, 0, 0, 7, 30}, 390, 300);
    // The front edge starts at 395 and gains 1.3 px an update, so it would reach 400.2 on the
    // fourth; five updates include the bounce.
    bench.step(5);
    EXPECT_LT(t->floats[MAGE_SHOT_FLOAT_VX], 0.0f) << "bounced off the wall";
    EXPECT_LE(t->x + 5, 400.0f);
    // This makes 31 updates in all, one past the life of 30, which is when the fade starts.
    bench.step(26);
    EXPECT_EQ(t->state, 3);
    EXPECT_EQ(t->post_update_fn, nullptr);
    EXPECT_EQ(t->after_hit_fn, nullptr);
    const float x = t->x;
    EXPECT_EQ(frames_until_end(t, 40), 17);
    (void)x;
}

TEST_F(SpellTest, AFullPoolMakesNoSplitChildrenAndTheBoltStillEnds)
{
    Task* t = shot({3, 1, 0, 7, 2, 1, 8, 30, 2, 9, 40}, 200, 300);
    // Filled only after the bolt exists, because the bolt needs a slot of its own.
    ObjectBench::fill_screen_slots();
    // A life of 2 is passed on the third update. The refused children must not hold the bolt back.
    EXPECT_EQ(frames_until_end(t, 20), 3);
    EXPECT_EQ(count(mage_shot_create), 0u);
}

// The beam lies along a line through its start point. It grows 7 px an update and part of it,
// 50/220 of the length, reaches back behind the start, so both its tail and its tip move as it
// grows.
TEST_F(SpellTest, TheBeamGrowsTowardThePlayerWithBoxesFromItsTailAndFadesWhenItsTipLeavesTheScreen)
{
    Task* caster = holder(100, 380);
    bench.player_move(500, 372);  // the point + (20, 28): level with the beam's start
    Task* b = shot({6, 1, 0, 0, 0, 6, 0, 0, 0, 0}, 120, 400, caster);
    EXPECT_EQ(b->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(b->after_hit_fn, nullptr);
    EXPECT_EQ(b->work[MAGE_SHOT_WORK_HEADING], 0);
    EXPECT_EQ(sound(126)->pitch, -125.0f);
    bench.step(20);
    // After 20 updates the length is 140 and the tail sits 31.8 px behind the start.
    const float length = 20 * 7.0f, tail = -50.0f / 220.0f * length;
    EXPECT_FLOAT_EQ(b->floats[MAGE_SHOT_FLOAT_LENGTH], length);
    EXPECT_FLOAT_EQ(b->floats[MAGE_SHOT_FLOAT_TAIL], tail);
    const std::vector<HitBox> boxes = post_boxes(b, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(boxes.size(), 5u) << "at 0, 40, 80, 120 and 140 from the tail";
    EXPECT_FLOAT_EQ(boxes[0].x, 120 + tail - 20);
    EXPECT_FLOAT_EQ(boxes[3].x, 120 + tail + 120 - 20);
    EXPECT_FLOAT_EQ(boxes[4].x, 120 + tail + length - 20);
    EXPECT_EQ(boxes[0].y, 380.0f);
    EXPECT_EQ(boxes[0].value, 6);
    // The tip (length + tail along the heading) passes x 640 when 170/220 of the
    // length exceeds 520: length 675.3 on update 97.
    bench.step(76);
    // After 96 updates the length is 672 and the tip 519.3 px ahead, just short of the 520 that
    // reach the screen's edge.
    EXPECT_EQ(b->state, 0);
    bench.step();
    EXPECT_EQ(b->state, MAGE_BEAM_FADING);
    EXPECT_EQ(frames_until_end(b, 40), 17);
}

TEST_F(SpellTest, TheBeamFadesWhenItsCasterIsGoneAndHeadsAlongItsFacingWithoutAPlayer)
{
    bench.player_forget();
    Task* caster = holder(300, 300);
    // Set before the beam is spawned, because the heading is fixed at creation. Facing 0 is left,
    // so the heading must be 180.
    caster->work[CREATURE_WORK_FACING] = 0;
    Task* b = shot({6, 0, 0, 0, 0, 6, 0, 0, 0, 0}, 320, 320, caster);
    EXPECT_EQ(b->work[MAGE_SHOT_WORK_HEADING], 180);
    bench.step(3);
    task_kill(caster);
    bench.step();
    EXPECT_EQ(b->state, MAGE_BEAM_FADING);
}

// Adds a caster and the head of its chain. The head circles the caster's centre, and each link in
// turn circles the orb before it.
struct ChainTest : SpellTest {
    Task* caster = nullptr;
    Task* head = nullptr;
    // The aim is stored twice, as a float and as whole degrees, and both must agree. They are set
    // before the head is spawned so that its first update already finds them. The head starts at
    // the caster's centre, (200, 300) plus 20 each way.
    void make(float aim)
    {
        caster = holder(200, 300);
        caster->floats[MAGE_FLOAT_AIM] = aim;
        caster->work[MAGE_WORK_AIM] = int32_t(aim);
        head = shot({7, 0, 5, 0, 0, 0, 0, 0, 0, 0}, 220, 320, caster);
    }
    // Does not include the head, which is made by another create function.
    static std::vector<Task*> links() { return ObjectBench::made_by(blackmage_chain_link_create); }
};

TEST_F(ChainTest, TheHeadAppearsAboveTheCasterAndEachLinkMakesTheNextUpToSix)
{
    make(270);
    EXPECT_EQ(head->floats[MAGE_SHOT_FLOAT_ANGLE], 270.0f);
    EXPECT_EQ(creature_alpha(head), 0);
    EXPECT_EQ(head->layer, 0);
    EXPECT_EQ(head->queue_draw_fn, drawq_enqueue_layered);
    EXPECT_EQ(sound(149)->pitch, -275.0f);
    bench.step();
    EXPECT_NEAR(head->x, 220.0f, 0.05f) << "60 px above the caster's centre, swung by 0.028 degrees";
    EXPECT_NEAR(head->y, 260.0f, 1e-3);
    EXPECT_TRUE(post_boxes(head, HITBOX_CREATURE_ATTACK).empty()) << "no box while it appears";
    // With the step above this makes 17 updates, after which the head is fully visible, has its
    // box and has made the first link.
    bench.step(16);
    EXPECT_EQ(head->state, 1);
    ASSERT_EQ(links().size(), 1u);
    const std::vector<HitBox> box = post_boxes(head, HITBOX_CREATURE_ATTACK);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_FLOAT_EQ(box[0].x, head->x - 30);
    EXPECT_FLOAT_EQ(box[0].y, head->y - 30);
    EXPECT_EQ(box[0].width, 60.0f);
    EXPECT_EQ(box[0].value, 5);
    // Each link waits for the one before it to appear, so the full chain needs several fade-ins
    // one after another.
    bench.step(200);
    std::vector<Task*> l = links();
    ASSERT_EQ(l.size(), 6u);
    const Task* prev = head;
    for (int n = 1; n <= 6; n++) {
        const Task* link = nullptr;
        // Links are found by their number in int 0, so the walk from the head outward does not
        // depend on the order of the list.
        for (const Task* k : l)
            if (k->ints[0] == n)
                link = k;
        ASSERT_NE(link, nullptr) << n;
        EXPECT_EQ(link->ptrs[MAGE_SHOT_PTR_LEADER], prev);
        EXPECT_NEAR(std::hypot(link->x - prev->x, link->y - prev->y), 60.0f, 1e-3);
        EXPECT_EQ(link->anim_seq, 7);
        prev = link;
    }
}

// The difference must be taken across zero. From 10 to 300 is 70 degrees backwards, not 290
// forwards, so the orb is moved to 10 - 60 + 360 = 310.
TEST_F(ChainTest, AnOrbMoreThanSixtyDegreesFromItsLeaderIsPulledOntoTheBoundAcrossZero)
{
    struct Case {
        const char* name;
        float aim, angle;
        float after;
    };
    const Case cases[] = {
        {"leader at 10, orb at 300: held at 310", 10, 300, 310},
        {"leader at 350, orb at 60: held at 50", 350, 60, 50},
        {"leader at 200, orb at 270: held at 260", 200, 270, 260},
        {"within the bound it only swings", 280, 270, 270.028f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.aim);
        // Overwrites the angle set at creation, in both its forms, before the first update
        // measures the distance to the aim.
        head->floats[MAGE_SHOT_FLOAT_ANGLE] = c.angle;
        head->work[MAGE_SHOT_WORK_HEADING] = int32_t(c.angle);
        bench.step();
        EXPECT_NEAR(head->floats[MAGE_SHOT_FLOAT_ANGLE], c.after, 1e-3);
        EXPECT_EQ(head->work[MAGE_SHOT_WORK_HEADING], int32_t(head->floats[MAGE_SHOT_FLOAT_ANGLE]));
        task_kill(head);
        task_kill(caster);
    }
}

TEST_F(ChainTest, TheSwingSpeedsUpTowardTheLeaderAndIsHeldAtItsTop)
{
    make(300);
    // 0.64 / 0.028 is about 22.9, so the top speed is reached on update 23 and the rest shows that
    // it is held.
    bench.step(40);
    EXPECT_FLOAT_EQ(head->floats[MAGE_SHOT_FLOAT_SPIN], 0.64f) << "0.028 a frame up to (L + 1) x 0.64";
    EXPECT_GT(head->floats[MAGE_SHOT_FLOAT_ANGLE], 270.0f);
}

TEST_F(ChainTest, TheEndSignalFadesTheHeadAndTheLinksFollow)
{
    make(270);
    bench.step(60);
    ASSERT_GE(links().size(), 3u);
    // The caster ends its chain in the same way, by writing this state into the head.
    head->state = MAGE_ORB_FADING;
    bench.step();
    for (Task* k : links())
        if (k->ints[0] == 1)
            EXPECT_EQ(k->state, MAGE_ORB_FADING);
    EXPECT_EQ(frames_until_end(head, 40), 15) << "from 240 by 15 to below 16";
    // The links fade one behind another, so the chain outlives its head by some updates.
    bench.step(40);
    EXPECT_EQ(links().size(), 0u);
}

TEST_F(ChainTest, TheChainFadesWhenItsCasterIsGoneAndStaysShorterInAFullPool)
{
    make(270);
    // The head already has its slot, so only the links are refused; it must still finish appearing
    // and keep its box.
    ObjectBench::fill_screen_slots();
    bench.step(40);
    EXPECT_EQ(links().size(), 0u);
    EXPECT_EQ(head->state, 1);
    task_kill(caster);
    bench.step();
    EXPECT_EQ(head->state, MAGE_ORB_FADING);
    EXPECT_EQ(head->ptrs[MAGE_SHOT_PTR_LEADER], nullptr);
}

TEST_F(SpellTest, TheAngledShotFadesInRunsThreeHundredFiftyPixelsCountsTheArrivalAndFades)
{
    Task* g = holder(0, 0);
    Task* t = bench.spawn(LIST, mage_angled_shot_create, {.ints = {2, 90}, .ptrs = {g}, .x = 300, .y = 50});
    EXPECT_EQ(t->layer, 9);
    EXPECT_EQ(t->queue_draw_fn, drawq_enqueue_layered);
    EXPECT_EQ(t->pause_mask, 2u);
    EXPECT_EQ(t->depth, TEST_FRONT_DEPTH);
    EXPECT_EQ(until_state(t, 1, 40), 17);
    // It does not move while fading in. Then 34 updates at 10 px make 340, and the 35th completes
    // the run of 350 and reports to the guardian.
    bench.step(34);
    EXPECT_NEAR(t->y, 50 + 340.0f, 1e-3);
    EXPECT_EQ(g->work[2], 0);
    bench.step();
    EXPECT_EQ(t->state, 2);
    EXPECT_EQ(g->work[2], 1);
    EXPECT_EQ(frames_until_end(t, 80), 51);
    // Checked again after the fade, because the arrival must be counted once and not on each
    // update that follows it.
    EXPECT_EQ(g->work[2], 1);
}

TEST_F(SpellTest, TheAngledShotEndsAtOnceWhenItsGuardianIsGone)
{
    Task* g = holder(0, 0);
    Task* t = bench.spawn(LIST, mage_angled_shot_create, {.ints = {0, 0}, .ptrs = {g}, .x = 300, .y = 50});
    // Past the 17 updates of the fade-in, so the shot is in flight when it loses its guardian; it
    // then ends without a fade.
    bench.step(20);
    task_kill(g);
    EXPECT_EQ(frames_until_end(t, 5), 1);
}

struct SpellDrawTest : SpellTest {
    // Set in the constructor because GoogleTest runs SetUp after it, so the flag is in place by
    // then.
    SpellDrawTest() { with_device = true; }
};

TEST_F(SpellDrawTest, TheAngledShotDrawsItsTrailAsLongAsItsRunAndItsHead)
{
    bench.set_field_texture(1024, 1024, std::vector<uint8_t>(1024 * 1024 * 4, 200));
    MddFileDesc d;
    for (int i = 0; i < 65; i++)
        d.cells.push_back({int16_t(8 * i), 0, 8, 8, {}});
    // The two cells the shot draws get sizes of their own, 12 px high for the trail and 20 x 20
    // for the head, so the quads can be told apart.
    d.cells[63] = {0, 100, 64, 12, {}};
    d.cells[64] = {0, 200, 20, 20, {}};
    bench.anim_set(MAGE_IMAGE_SHOT_SET, d);
    Task* g = holder(0, 0);
    Task* t = bench.spawn(LIST, mage_angled_shot_create, {.ints = {0, 0}, .ptrs = {g}, .x = 100, .y = 200});
    // 17 updates of fade-in, then 10 of flight at 10 px each put the shot at x 200 with a trail of
    // 100.
    bench.step(17 + 10);
    EXPECT_EQ(t->floats[MAGE_SHOT_FLOAT_LENGTH], 100.0f);
    const BenchDraw* draw = nullptr;
    for (const BenchDraw& dr : bench.draws())
        if (dr.texture == "b00.png")
            draw = &dr;
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->blend, 4);
    ASSERT_EQ(draw->quad_count(), 2u);
    EXPECT_NEAR(draw->quad(0)[0].x, 100.0f, 0.5f);
    EXPECT_NEAR(draw->quad(0)[1].x - draw->quad(0)[0].x, 100.0f, 1.0f) << "as long as the run";
    EXPECT_NEAR(draw->quad(0)[2].y - draw->quad(0)[1].y, 12.0f, 1.0f) << "the trail cell's height";
    // The 12 px trail is centred on the line of flight at y 200.
    EXPECT_NEAR(draw->quad(0)[0].y, 194.0f, 0.5f);
    EXPECT_NEAR(draw->quad(1)[0].x, 190.0f, 0.5f) << "the head at the shot less 10";
    EXPECT_NEAR(draw->quad(1)[0].y, 190.0f, 0.5f);
}

TEST_F(SpellDrawTest, TheBeamDrawsOneQuadAsLongAsItsLengthFromItsTail)
{
    Task* caster = holder(100, 380);
    bench.player_move(500, 372);
    Task* b = shot({6, 1, 0, 0, 0, 6, 0, 0, 0, 0}, 120, 400, caster);
    bench.step(10);
    const float length = b->floats[MAGE_SHOT_FLOAT_LENGTH];
    const BenchDraw* draw = nullptr;
    // Asking for a single quad tells the beam from other draws that use the same texture.
    for (const BenchDraw& dr : bench.draws())
        if (dr.texture == "eveg00.png" && dr.quad_count() == 1)
            draw = &dr;
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->blend, 4);
    // The quad starts at the tail, behind the spawn point: after 10 updates that is 120 - 15.9.
    EXPECT_NEAR(draw->quad(0)[0].x, 120 + b->floats[MAGE_SHOT_FLOAT_TAIL], 0.5f);
    EXPECT_NEAR(draw->quad(0)[1].x - draw->quad(0)[0].x, length, 0.5f);
    EXPECT_NEAR(draw->quad(0)[3].y - draw->quad(0)[0].y, 40.0f, 0.5f);
}

}  // namespace
