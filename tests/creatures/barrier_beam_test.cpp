// The barrier beam: its columns measured up to the first solid cell or the
// screen's top, cut by zero-value attack boxes (a pushed block), the hurting and
// solid boxes of each standing column with the damage by percentage or amount,
// the switch off (sound, fade, no boxes) and back on, the fade-in or full
// strength at creation, the scroll and glow pulse that a time stop does not hold,
// and the drawing: the base cell and the column strips with their caps.
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/task.h"
#include "creatures/barrier_beam.h"
#include "creatures_env.h"
#include "world/hitbox.h"
#include "world/player_record.h"
#include "world/solid.h"
#include "world/world.h"

namespace {

constexpr uint16_t SWITCH_FLAG = 300;
constexpr float BEAM_X = 200.0f;
constexpr float BEAM_Y = FLOOR_Y;  // standing on the floor
constexpr int CEILING_ROW = 30;    // y 300..309: columns of 130 under it
constexpr float EFFECT_SHEET = 256.0f;  // the bench's pictures are 256 texels wide

// What the last frame's boxes were, copied before the hit pass empties them; the
// solid list is turned over at the end of every frame, as the player's update does.
std::vector<HitBox> spied_contacts;
std::vector<SolidBox> spied_solids;

bool spy_update(Task*)
{
    return true;
}
void spy_post_update(Task*)
{
    spied_contacts.assign(hitbox_arrays[HITBOX_CONTACT_DAMAGE],
                          hitbox_arrays[HITBOX_CONTACT_DAMAGE] + hitbox_counts[HITBOX_CONTACT_DAMAGE]);
    spied_solids.assign(solidbox_current, solidbox_current + solidbox_counts[solidbox_index]);
    coll_solidbox_begin_frame();
}
void spy_create(Task* t)
{
    t->update_fn = spy_update;
    t->post_update_fn = spy_post_update;
    t->pause_mask = 0;
}

// A task that registers a zero-value (or other) attack box every frame, as a
// pushed block does: floats are x, y, width and height, int 0 the value.
bool block_update(Task*)
{
    return true;
}
void block_post_update(Task* t)
{
    hitbox_register(HITBOX_CREATURE_ATTACK, t->ints[0], t->floats[0], t->floats[1], t->floats[2], t->floats[3], t, 0,
                    0, 0);
}
void block_create(Task* t)
{
    t->update_fn = block_update;
    t->post_update_fn = block_post_update;
    t->pause_mask = 0;
}

struct BeamTest : CreatureTest {
    void SetUp() override
    {
        CreatureTest::SetUp();
        spied_contacts.clear();
        spied_solids.clear();
        task_create(59, spy_create);
        game_flags[SWITCH_FLAG] = 1;
    }
    // p0 damage mode, p1 damage; on while the switch flag is 1.
    Task* make(float x = BEAM_X, float y = BEAM_Y, int32_t mode = 1, int32_t damage = 6)
    {
        return bench.place({.type = 171,
                            .params = {mode, damage},
                            .conds = {{SWITCH_FLAG, FLAG_OP_EQ, 1}},
                            .x = x,
                            .y = y});
    }
    void ceiling() { fill(0, CEILING_ROW, 64, CEILING_ROW + 1); }
    static std::vector<float> heights(const Task* t)
    {
        return {t->floats[BEAM_FLOAT_HEIGHT], t->floats[BEAM_FLOAT_HEIGHT + 1], t->floats[BEAM_FLOAT_HEIGHT + 2],
                t->floats[BEAM_FLOAT_HEIGHT + 3]};
    }
    static std::vector<int> pieces(const Task* t)
    {
        return {t->work[BEAM_WORK_PIECES], t->work[BEAM_WORK_PIECES + 1], t->work[BEAM_WORK_PIECES + 2],
                t->work[BEAM_WORK_PIECES + 3]};
    }
};

TEST_F(BeamTest, ColumnsRiseToTheFirstSolidCellOrTheScreenTop)
{
    const struct {
        const char* name;
        int c0, r0, c1, r1;  // solid cells laid on the floor-only room
        std::vector<float> heights;
        std::vector<int> pieces;  // in the first frame the scroll phase is 1
    } cases[] = {
        // 44 free steps from y 435 to 5: the top of the screen, and no cap.
        {"open sky", 0, 0, 0, 0, {440, 440, 440, 440}, {12, 12, 12, 12}},
        // 1 + 3 whole tiles + a top piece of 9, and the cap.
        {"low ceiling", 0, CEILING_ROW, 64, CEILING_ROW + 1, {130, 130, 130, 130}, {6, 6, 6, 6}},
        // Column k probes x + 5 + 10k: the third probes cell column 22.
        {"ceiling over the third probe", 22, CEILING_ROW, 23, CEILING_ROW + 1, {440, 440, 130, 440}, {12, 12, 6, 12}},
        {"a cell over the base", 20, 43, 24, 44, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        floor_only();
        fill(c.c0, c.r0, c.c1, c.r1);
        Task* t = make();
        ASSERT_NE(t, nullptr);
        bench.step();
        EXPECT_EQ(heights(t), c.heights);
        EXPECT_EQ(pieces(t), c.pieces);
        EXPECT_EQ(t->work[BEAM_WORK_QUADS], c.pieces[0] * 2 + c.pieces[1] + c.pieces[2] + c.pieces[3] * 2);
        bench.step();
        EXPECT_EQ(spied_contacts.size(), c.heights[0] > 0 ? 4u : 0u) << "every standing column hurts";
        task_kill(t);
    }
}

TEST_F(BeamTest, ZeroValueAttackBoxesCutTheColumnsTheyCover)
{
    const struct {
        const char* name;
        float x, y, w, h;
        int32_t value;
        std::vector<float> heights;
    } cases[] = {
        {"block above the base over columns 1 and 2", 204, 360, 12, 40, 0, {130, 40, 40, 130}},
        {"block reaching below the base over column 0", 195, 420, 12, 40, 0, {0, 130, 130, 130}},
        {"centres on its edges stay", 202.5f, 360, 10, 40, 0, {130, 40, 130, 130}},
        {"a hurting box cuts nothing", 200, 360, 40, 40, 3, {130, 130, 130, 130}},
        {"beside the beam", 240, 360, 40, 40, 0, {130, 130, 130, 130}},
    };
    ceiling();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* block = bench.create(3, block_create, {.ints = {c.value}, .floats = {c.x, c.y, c.w, c.h}});
        Task* t = make();
        ASSERT_NE(t, nullptr);
        bench.step(2);
        EXPECT_EQ(heights(t), c.heights);
        size_t standing = 0;
        for (float h : c.heights)
            standing += h >= 1.0f;
        EXPECT_EQ(spied_contacts.size(), standing) << "a column cut away neither hurts";
        EXPECT_EQ(spied_solids.size(), standing) << "nor blocks";
        task_kill(t);
        task_kill(block);
    }
}

TEST_F(BeamTest, EachStandingColumnHurtsAndBlocksWithTheDamageOfItsMode)
{
    const struct {
        const char* name;
        int32_t mode, damage, max_life;
        int32_t value;
    } cases[] = {
        {"a quarter of full life", 0, 25, 4, 32},
        {"a percentage truncated", 0, 33, 3, 31},
        {"a fixed amount", 1, 7, 4, 7},
        {"an amount cut to 16 bits", 1, 70000, 4, 4464},
    };
    ceiling();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_max_life = c.max_life;
        Task* t = make(BEAM_X, BEAM_Y, c.mode, c.damage);
        ASSERT_NE(t, nullptr);
        bench.step(2);
        ASSERT_EQ(spied_contacts.size(), 4u);
        ASSERT_EQ(spied_solids.size(), 4u);
        for (int k = 0; k < 4; k++) {
            const HitBox& b = spied_contacts[size_t(k)];
            const SolidBox& s = spied_solids[size_t(k)];
            EXPECT_EQ(b.value, c.value);
            EXPECT_EQ(b.owner, t);
            EXPECT_EQ(b.x, BEAM_X + 5.0f * float(k));
            EXPECT_EQ(b.y, 310.0f);
            EXPECT_EQ(b.width, 5.0f);
            EXPECT_EQ(b.height, 130.0f);
            EXPECT_EQ(s.x, b.x);
            EXPECT_EQ(s.y, b.y);
            EXPECT_EQ(s.width, b.width);
            EXPECT_EQ(s.height, b.height);
            EXPECT_EQ(s.owner, t);
            EXPECT_EQ(s.kind, 0);
            EXPECT_EQ(s.angle, 0.0f);
        }
        task_kill(t);
    }
}

TEST_F(BeamTest, ThePlayerWalkingIntoItIsStruckByItsValue)
{
    ceiling();
    player_max_life = 4;
    bench.player_move(BEAM_X - 30.0f, BEAM_Y - 48.0f);
    bench.player_boxes.push_back({HITBOX_PLAYER_BODY, 0, 0, 40, 48});
    ASSERT_NE(make(BEAM_X, BEAM_Y, 0, 25), nullptr);
    bench.step(3);
    ASSERT_FALSE(bench.strikes.empty());
    EXPECT_EQ(bench.strikes.back().damage, 32) << "a quarter of 128 life points";
}

TEST_F(BeamTest, ItSwitchesOffWithASoundFadesWithoutBoxesAndComesBack)
{
    ceiling();
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step(51);
    ASSERT_EQ(t->work[BEAM_WORK_CORE_ALPHA], 255);
    ASSERT_EQ(spied_contacts.size(), 4u);

    game_flags[SWITCH_FLAG] = 0;
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->state, BEAM_SWITCHING_OFF);
    ASSERT_EQ(bench.sound_ids(), std::vector<int>{BEAM_SOUND_OFF});
    EXPECT_EQ(bench.sounds[0].pitch, -100.0f);
    EXPECT_EQ(bench.sounds[0].volume, 1.0f);
    EXPECT_TRUE(spied_contacts.empty());
    EXPECT_TRUE(spied_solids.empty());

    const int updates = until_state(t, BEAM_OFF);
    EXPECT_EQ(updates, 51) << "255 by 5";
    EXPECT_EQ(t->work[BEAM_WORK_CORE_ALPHA], 0);
    EXPECT_TRUE(spied_contacts.empty());
    bench.step(5);
    EXPECT_EQ(t->state, BEAM_OFF);

    game_flags[SWITCH_FLAG] = 1;
    bench.sounds.clear();
    bench.step();
    EXPECT_EQ(t->state, BEAM_ON);
    ASSERT_EQ(bench.sound_ids(), std::vector<int>{BEAM_SOUND_ON});
    EXPECT_EQ(bench.sounds[0].pitch, 200.0f);
    EXPECT_EQ(t->work[BEAM_WORK_GLOW_ALPHA], BEAM_GLOW_ON);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->work[BEAM_WORK_CORE_ALPHA], 0);
    bench.step(3);
    EXPECT_EQ(t->work[BEAM_WORK_CORE_ALPHA], 15) << "the cores fade in again";
    EXPECT_EQ(spied_contacts.size(), 4u);
}

TEST_F(BeamTest, MadeInsideTheScreenItFadesInElseItIsFullAtOnce)
{
    const struct {
        const char* name;
        float x, y;
        int core, glow;
    } cases[] = {
        {"inside", 200, 440, 0, 0},
        {"on the left edge", 0, 440, 255, 125},
        {"on the bottom edge", 200, 480, 255, 125},
        {"below the screen", 200, 700, 255, 125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = make(c.x, c.y);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->work[BEAM_WORK_CORE_ALPHA], c.core);
        EXPECT_EQ(t->work[BEAM_WORK_GLOW_ALPHA], c.glow);
        task_kill(t);
    }
    Task* t = make();
    bench.step(60);
    EXPECT_EQ(t->work[BEAM_WORK_CORE_ALPHA], 255) << "51 updates of 5, then it stays";
    EXPECT_EQ(t->z, float(TEST_FRONT_DEPTH - 1));
}

TEST_F(BeamTest, ThePatternScrollsAndTheGlowPulsesEvenInATimeStop)
{
    Task* t = make();
    ASSERT_NE(t, nullptr);
    time_stop(true);
    std::vector<int> scroll, cells, turns, turned_at;
    for (int n = 1; n <= 120; n++) {
        const int falling = t->work[BEAM_WORK_GLOW_FALLING];
        bench.step();
        scroll.push_back(t->work[BEAM_WORK_SCROLL]);
        cells.push_back(t->anim_seq);
        if (t->work[BEAM_WORK_GLOW_FALLING] != falling) {
            turns.push_back(n);
            turned_at.push_back(t->work[BEAM_WORK_GLOW_ALPHA]);
        }
    }
    EXPECT_EQ(scroll[0], 39);
    EXPECT_EQ(scroll[39], 0);
    EXPECT_EQ(scroll[40], 39) << "again from 39";
    EXPECT_EQ(t->floats[BEAM_FLOAT_PHASE], float(40 - scroll.back()));
    EXPECT_EQ((std::vector<int>(cells.begin(), cells.begin() + 10)), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0, 0}));
    // Up by 5 from 0 to 180, down to 85 (19 updates), up to 180 again.
    EXPECT_EQ(turns, (std::vector<int>{36, 55, 74, 93, 112}));
    EXPECT_EQ(turned_at, (std::vector<int>{180, 85, 180, 85, 180}));
}

struct BeamDrawTest : BeamTest {
    BeamDrawTest() { with_device = true; }

    // The quads of the column primitive (drawn additive) in the last frame.
    const BenchDraw* columns() const
    {
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "01effect.png" && d.blend == 4)
                return &d;
        return nullptr;
    }
    const BenchDraw* base() const
    {
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "01effect.png" && d.blend == 2)
                return &d;
        return nullptr;
    }
    // A quad's top left on the screen and its texel rectangle's top and bottom rows.
    struct Quad {
        float x, y, u, v_top, v_bottom;
        uint8_t alpha;
    };
    static Quad quad(const BenchDraw& d, size_t i)
    {
        const GpuVertex* q = d.quad(i);
        return {q[0].x, q[0].y, q[0].u * EFFECT_SHEET, q[0].v * EFFECT_SHEET, q[2].v * EFFECT_SHEET,
                uint8_t(q[0].colour >> 24)};
    }
};

TEST_F(BeamDrawTest, TheStripsOfAColumnContinueThePatternUpToItsCap)
{
    ceiling();
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step(5);  // scroll phase 5, cores fading in at 25
    ASSERT_EQ(t->floats[BEAM_FLOAT_PHASE], 5.0f);
    const BenchDraw* b = base();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->quad_count(), 1u);
    const Quad bq = quad(*b, 0);
    EXPECT_EQ(bq.x, BEAM_X);
    EXPECT_EQ(bq.y, BEAM_Y);
    EXPECT_NEAR(bq.u, 760.4f + 20.0f * t->anim_seq, 0.01f);
    EXPECT_NEAR(bq.v_top, 100.4f, 0.01f);

    const BenchDraw* d = columns();
    ASSERT_NE(d, nullptr);
    // 130 = 5 + 3 x 40 + 5: five pieces and the cap a column, the outer two twice.
    ASSERT_EQ(d->quad_count(), 36u);
    const struct {
        float y, v_top, v_bottom;
    } core0[] = {{435, 60, 65}, {395, 60, 100}, {355, 60, 100}, {315, 60, 100}, {310, 95, 100}, {290, 40, 60}};
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const Quad q = quad(*d, i);
        EXPECT_EQ(q.x, BEAM_X);
        EXPECT_EQ(q.y, core0[i].y);
        EXPECT_NEAR(q.v_top, core0[i].v_top + 0.4f, 0.01f);
        EXPECT_NEAR(q.v_bottom, core0[i].v_bottom - 0.4f, 0.01f);
        EXPECT_NEAR(q.u, (i == 5 ? 780.0f : 760.0f) + 0.4f, 0.01f);
        EXPECT_EQ(q.alpha, t->work[i == 5 ? BEAM_WORK_GLOW_ALPHA : BEAM_WORK_CORE_ALPHA]) << "the cap takes the glow's";
    }
    const Quad glow0 = quad(*d, 6), core1 = quad(*d, 12), glow3 = quad(*d, 35);
    EXPECT_EQ(glow0.x, BEAM_X - 20.0f);
    EXPECT_NEAR(glow0.u, 780.4f, 0.01f);
    EXPECT_EQ(glow0.alpha, t->work[BEAM_WORK_GLOW_ALPHA]);
    EXPECT_EQ(core1.x, BEAM_X + 5.0f);
    EXPECT_NEAR(core1.u, 765.4f, 0.01f);
    EXPECT_EQ(glow3.x, BEAM_X + 20.0f);
    EXPECT_NEAR(glow3.u, 800.4f, 0.01f);
    EXPECT_EQ(glow3.y, 290.0f) << "the last quad is the outer glow's cap";
}

TEST_F(BeamDrawTest, AColumnBelowThePhaseIsOneStripAndAColumnCutAwayShowsItsCap)
{
    ceiling();
    // Column 1 cut to 3 px, column 0 cut away (its block reaches below the base).
    bench.create(3, block_create, {.ints = {0}, .floats = {204, 300, 4, 137}});
    bench.create(3, block_create, {.ints = {0}, .floats = {195, 420, 8, 40}});
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step(10);  // phase 10
    ASSERT_EQ(heights(t), (std::vector<float>{0, 3, 130, 130}));
    EXPECT_EQ(pieces(t), (std::vector<int>{1, 2, 5, 5})) << "130 = 10 + 3 x 40: no top piece";
    const BenchDraw* d = columns();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->quad_count(), 1u + 1u + 2u + 5u + 5u + 5u);
    const Quad cap0 = quad(*d, 0), glow_cap0 = quad(*d, 1), strip1 = quad(*d, 2), cap1 = quad(*d, 3);
    EXPECT_EQ(cap0.y, BEAM_Y - 20.0f) << "the cap alone, on the base";
    EXPECT_EQ(glow_cap0.x, BEAM_X - 20.0f);
    EXPECT_EQ(strip1.y, BEAM_Y - 3.0f);
    EXPECT_NEAR(strip1.v_top, 60.0f + 10.0f - 3.0f + 0.4f, 0.01f) << "rows 67..70, as the taller columns' bottom";
    EXPECT_EQ(cap1.y, BEAM_Y - 23.0f);
    bench.step();
    EXPECT_EQ(spied_contacts.size(), 3u);
}

TEST_F(BeamDrawTest, AwayFromItsScreenItKeepsItsMeasureAndOffItDrawsNothing)
{
    ceiling();
    Task* t = make();
    ASSERT_NE(t, nullptr);
    bench.step(2);
    ASSERT_EQ(heights(t), (std::vector<float>{130, 130, 130, 130}));
    floor_only();
    cur_screen = 1;  // the view moved on: no probe, the columns keep their heights
    bench.step();
    EXPECT_EQ(heights(t), (std::vector<float>{130, 130, 130, 130}));
    cur_screen = 0;
    bench.step();
    EXPECT_EQ(heights(t), (std::vector<float>{440, 440, 440, 440}));

    game_flags[SWITCH_FLAG] = 0;
    bench.step(2);
    ASSERT_EQ(t->state, BEAM_SWITCHING_OFF);
    EXPECT_NE(columns(), nullptr) << "still drawn while it fades";
    until_state(t, BEAM_OFF);
    bench.step();
    EXPECT_EQ(base(), nullptr);
    EXPECT_EQ(columns(), nullptr);
}

}  // namespace
