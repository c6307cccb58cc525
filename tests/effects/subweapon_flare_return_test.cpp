// The flare of kind 11 and its burst, and the returning blade of kind 13: the
// flare's climb, light and trail, its blows that do not stop it, its burst that
// carries the live count; the burst's flames, sparks, glow, one blow and three
// passes; the blade's slowing flight and turn, its homing, its catch, the pickup
// it drops and the companion's variant.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "effects/sparks.h"
#include "effects/subweapon.h"
#include "player/drops.h"
#include "subweapon_env.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/slot.h"

namespace {

// The burst's sound volume is compared with this by exact equality, so the value must stay the
// same float quotient, about 0.787, and not be rounded by hand.
constexpr float SOFT = 100.0f / 127.0f;

// A task that does nothing but hold its record. The tests use it to fill the object and task pools
// and to stand in for a companion.
void idle_create(Task* t)
{
    t->update_fn = obj_callback_true;
    t->destroy_fn = obj_destroy_release_slot;
}

// The fixture for both weapons; ReturnTest builds on it. The input script is started here because
// throw_subweapon() feeds key snapshots and needs it running.
struct FlareTest : SubweaponTest {
    void SetUp() override
    {
        SubweaponTest::SetUp();
        input_script_start();
        // The flames' cells 6..8 of the second sheet.
        bench.anim_grid(FX_EFFECT2_SET, 9, 64, 64, 6, 0, 512);
    }
    Task* flare(float x, float y, TaskFn creator = subweapon_k11_create)
    {
        return bench.spawn(SUBWEAPON_LIST, creator, {.ints = {1}, .x = x, .y = y});
    }
    // Makes a burst without a flare before it. With kind word 11 the live count is set to 1 first,
    // because that burst gives one count back when it ends. Any other kind word leaves the count
    // alone, and the caller sets what it needs. The count is assigned, not added to, so two bursts
    // made this way would share a single count.
    Task* burst(float x, float y, int32_t kind_word = 11)
    {
        if (kind_word == 11)
            subweapon_live_counts[11 - SUBWEAPON_FIRST_KIND] = 1;  // as the flare left it
        return bench.spawn(SUBWEAPON_LIST, subweapon_k11_effect_create, {.ints = {kind_word}, .x = x, .y = y});
    }
    // Finds the light by its parent pointer, not by creation order, so it works while other lights
    // exist. Returns null when the parent has none.
    static Task* light_of(const Task* parent)
    {
        for (Task* t : ObjectBench::made_by(fx_child_overlay_create))
            if (t->ptrs[0] == parent)
                return t;
        return nullptr;
    }
    // The task's pointers are untyped, so the caller must pass an index that holds a pool: on the
    // burst 0 is the flames and 1 the sparks, on a trail it is SW_TRAIL_PTR_POOL.
    static SubSlotPool* pool(const Task* t, int i) { return static_cast<SubSlotPool*>(t->ptrs[i]); }
    // Counts the slots in use. The loop condition tests the pointer first, so a missing pool
    // counts as 0.
    static int active(const SubSlotPool* p)
    {
        int n = 0;
        for (int i = 0; p && i < p->count; i++)
            n += p->slots[i].active;
        return n;
    }
};

// ---------------------------------------------------------------- the flare

TEST_F(FlareTest, ItRisesEverFasterAndBurstsOnItsFiftyFirstUpdateCarryingItsCount)
{
    // Speed starts at 0.35 and grows before each move. Without the item 51 moves give 0.35 x 51 +
    // 0.12 x 1326 = 176.97, and the speed stays below 8. With it the speed is 7.85 on update 30
    // and would be 8.1 on update 31, so it is capped there: 126.75 for the first 30 moves plus 21
    // x 8 gives 294.75.
    const struct {
        bool power;
        float growth;
        int capped_on;  // the update whose speed reaches 8 (0: never)
        float height;
    } rows[] = {{false, 0.12f, 0, 176.97f}, {true, 0.25f, 31, 294.75f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        Task* t = flare(300, 420);
        EXPECT_EQ(t->anim_seq, 3);
        EXPECT_EQ(t->work[SW_WORK_DAMAGE], r.power ? 2 : 1);
        EXPECT_EQ(t->depth, TEST_CREATURE_DEPTH);
        EXPECT_EQ(t->after_hit_fn, subweapon_k11_hit);
        // The flare's record is given up when it bursts, so the loop asks this reference whether
        // the task is alive before reading through t.
        const TaskRef held(t);
        float rise = 0.35f, y = 420.0f;
        std::vector<uint16_t> cells;
        int n = 0;
        // The limit of 60 lies past the expected 51, so a flare that fails to burst fails the
        // count below instead of hanging the test.
        while (held.alive() && n < 60) {
            bench.step();
            n++;
            // The model raises the speed first and moves by the new value, the order the flare is
            // held to. The other order would be off by one growth step per update.
            rise = std::fmin(rise + r.growth, 8.0f);
            y -= rise;
            if (!held.alive())
                break;
            EXPECT_NEAR(t->y, y, 0.01f) << "update " << n;
            // With capped_on at 0 neither this test nor the next can match, since n starts at 1;
            // the row without the item skips both.
            if (n == r.capped_on - 1) {
                EXPECT_LT(t->floats[SW_FLOAT_VSPEED], 8.0f);
            }
            if (n == r.capped_on) {
                EXPECT_EQ(t->floats[SW_FLOAT_VSPEED], 8.0f);
            }
            if (n <= 12)
                cells.push_back(t->anim_seq);
        }
        EXPECT_EQ(n, 51);
        EXPECT_EQ(cells, (std::vector<uint16_t>{3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 3}));
        Task* b = only(subweapon_k11_effect_create);
        ASSERT_NE(b, nullptr);
        // The last move happens in the update that ends the flare, so it can be read only from
        // where the burst appears.
        EXPECT_NEAR(420.0f - b->y, r.height, 0.05f);
        EXPECT_EQ(b->x, 300.0f);
        EXPECT_EQ(b->ints[0], 11) << "the burst carries the count";
        EXPECT_EQ(subweapon_live_count(11, -1), 1);
        // Clearing the tasks ends the burst while it still runs, and that too must give the count
        // back. It also leaves the bench empty for the next row.
        task_clear_all();
        EXPECT_EQ(subweapon_live_count(11, -1), 0);
    }
}

TEST_F(FlareTest, ItCarriesALightAndATrailTheCompanionsSmallerAndUncounted)
{
    // The two creators share the checks below. They differ in the light's two scales and in the
    // kind word, which is 0 for the companion's flare so that it takes no part in the live count.
    const struct {
        TaskFn creator;
        float scale_from, scale_to;
        int32_t kind_word;
    } rows[] = {{subweapon_k11_create, 1.2f, 1.4f, 11}, {subweapon_free_k11_create, 0.5f, 0.8f, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind_word ? "counted" : "companion");
        Task* t = flare(300, 420, r.creator);
        EXPECT_EQ(t->work[SW_WORK_KIND], r.kind_word);
        Task* light = light_of(t);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->list, SUBWEAPON_LIST + 1);
        const int32_t ints[6] = {0, 3, 60, 2, 2, 0};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(light->ints[i], ints[i]) << "int " << i;
        const float floats[6] = {0, 0, r.scale_from, r.scale_to, 255, 200};
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(light->floats[i], floats[i]) << "float " << i;
        const std::vector<Task*> trails = ObjectBench::made_by(subweapon_k11_trail_create);
        ASSERT_EQ(trails.size(), 1u);
        EXPECT_EQ(trails[0]->ptrs[0], t);
        EXPECT_EQ(trails[0]->list, SUBWEAPON_LIST);

        // Its trail's sparks fall straight down from within 5 pixels of it.
        bench.step(45);
        // After 45 updates the flare is still climbing, six short of its burst, so its trail is
        // still there to be read.
        const SubSlotPool* sparks = pool(trails[0], SW_TRAIL_PTR_POOL);
        int showing = 0;
        for (int i = 0; i < sparks->count; i++) {
            const SubSlot& s = sparks->slots[i];
            // A slot whose first variable is not 1 is not showing, and its position and speed are
            // not checked.
            if (s.vars[0].i != 1)
                continue;
            showing++;
            EXPECT_EQ(s.floats[0], 0.0f);
            EXPECT_GE(s.floats[1], 0.25f);
            EXPECT_LE(s.floats[1], 0.73f);
            // The flare climbs at a constant x of 300 and the sparks have no sideways speed, so
            // each stays within the 5 pixels it started in.
            EXPECT_GE(s.x, 295.0f);
            EXPECT_LE(s.x, 305.0f + 1e-3f);
        }
        // Without this the loop could pass by finding no spark to check.
        EXPECT_GT(showing, 0);
        task_clear_all();
    }
}

// struck() counts frames, not damage. The flare passes the lowest box at about 3 pixels a frame
// and so overlaps its 10 pixels for several frames; a count of 1 shows that the unchanged attack
// id does not strike the same creature again.
TEST_F(FlareTest, ItStrikesEachOfThreeCreaturesOnceAndRisesOnThroughThem)
{
    Task* aims[3] = {target(HITBOX_CREATURE_BODY, 290, 380, 20, 10), target(HITBOX_CREATURE_BODY, 290, 340, 20, 10),
                     target(HITBOX_CREATURE_BODY, 290, 300, 20, 10)};
    Task* t = flare(300, 420);
    const int32_t id = t->work[SW_WORK_ATTACK_ID];
    bench.step(45);
    ASSERT_TRUE(t->active);
    // 45 updates climb 15.75 + 124.2 = 139.95 pixels, from 420 to about 280, which is above the
    // highest box at 300.
    EXPECT_LT(t->y, 290.0f) << "past all three";
    EXPECT_EQ(t->work[SW_WORK_ATTACK_ID], id);
    for (Task* aim : aims)
        EXPECT_EQ(struck(aim), 1);
    EXPECT_EQ(t->state, 0);
}

TEST_F(FlareTest, OnlyABlowTakenBurstsItEarlyAndLeavingTheTopEndsItWithoutABurst)
{
    // The callback reads both fields, so damage above zero is not enough to burst it: 2 with
    // attack_hit set and 1 without it leave the flare flying, while 5 without it ends it.
    const struct {
        const char* what;
        int32_t attack_hit, damage;
        bool bursts;
    } cases[] = {
        {"nothing", 0, 0, false},
        {"its blow landed on a target", 1, 2, false},
        {"its blow landed on a creature", 0, 1, false},
        {"a blow taken", 0, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* t = flare(300, 300);
        t->attack_hit = c.attack_hit;
        t->damage = c.damage;
        // Called directly, without a frame, so that the two fields are the ones set here. False
        // means the flare is to end.
        EXPECT_EQ(subweapon_k11_hit(t), !c.bursts);
        EXPECT_EQ(ObjectBench::made_by(subweapon_k11_effect_create).size(), c.bursts ? 1u : 0u);
        // On bursting, the flare's kind word drops to 0 because the count has passed to the burst.
        // If both kept it, one throw would give two counts back.
        EXPECT_EQ(t->work[SW_WORK_KIND], c.bursts ? 0 : 11);
        task_clear_all();
    }

    // The scroll puts the screen's top at room height 100, 30 pixels above the flare. 19 updates
    // climb 29.45 pixels and 20 climb 32.2, hence the 20 frames expected below.
    bench.scroll_to(0, 100);
    const TaskRef t(flare(300, 130));
    int frames = 0;
    while (t.alive() && frames++ < 51)
        bench.step();
    EXPECT_FALSE(t.alive());
    EXPECT_EQ(frames, 20) << "30 pixels up";
    EXPECT_TRUE(ObjectBench::made_by(subweapon_k11_effect_create).empty());
    EXPECT_EQ(subweapon_live_count(11, -1), 0);
}

TEST_F(FlareTest, WithTheObjectPoolFullTheFlareGivesItsCountBackItself)
{
    // 50 updates bring the flare to one short of its burst. The pool is filled only then, so that
    // the next update asks for a burst that cannot be made, and the count has no burst to pass to.
    Task* t = flare(300, 420);
    bench.step(50);
    while (ObjectBench::screen_slots_in_use() < 200)
        bench.spawn(20, idle_create);
    const TaskRef held(t);
    bench.step();
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(ObjectBench::made_by(subweapon_k11_effect_create).empty());
    EXPECT_EQ(subweapon_live_count(11, -1), 0);
}

TEST_F(FlareTest, WithTheTaskPoolFullTheBurstGoesWithoutItsLightAndItsFlamesGetTheirOwnArguments)
{
    // Fills the task records up to one. The burst takes that last record and nothing is left for
    // its light.
    while (task_used_count < task_capacity - 1)
        task_create(20, idle_create);
    Task* b = burst(300, 200);
    ASSERT_TRUE(b->active) << "the last record";
    EXPECT_TRUE(ObjectBench::made_by(fx_child_overlay_create).empty());
    const SubSlotPool* flames = pool(b, 0);
    ASSERT_NE(flames, nullptr);
    // The three flames must be given their own numbers, angles and parent even though the light
    // made along with them failed. The angles start at 0, 120 and 240 degrees; 240 degrees is
    // about 4.19 radians.
    for (int i = 0; i < flames->count; i++) {
        const SubSlot& f = flames->slots[i];
        EXPECT_EQ(f.ints[0], i) << "flame " << i;
        EXPECT_EQ(f.ints[1], 0);
        EXPECT_GE(f.floats[0], float(120 * i) * 3.14159265f / 180.0f - 1e-4f);
        EXPECT_EQ(f.ptrs[0], b);
    }
    bench.step();
    EXPECT_EQ(b->work[SW_BURST_WORK_FLAMES], 3);
}

// Live throws of kind 11 are limited to two, and a burst still counts as its flare's throw. Item
// 110 is what a throw uses up: 9 falls to 7 over two throws, and the refused third costs nothing.
TEST_F(FlareTest, TheLauncherAllowsASecondThrowWhileABurstRunsButNotAThird)
{
    Task* p = bench.player(100, 352);
    bench.own(11);
    bench.own(110, 9);
    bench.equipment[EQUIP_SLOT_SUB_WEAPON] = 11;
    bench.sounds.clear();
    throw_subweapon(bench, p);
    const std::vector<Task*> made = ObjectBench::made_by(subweapon_k11_create);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->x, 120.0f);
    EXPECT_EQ(made[0]->y, 342.0f) << "10 above the player's top";
    ASSERT_FALSE(bench.sound_ids().empty());
    EXPECT_EQ(bench.sound_ids().back(), 50);
    // One frame more than the flare's 51 updates, so the burst exists and has begun to run.
    bench.step(52);
    const TaskRef b(only(subweapon_k11_effect_create));
    ASSERT_TRUE(b.alive());
    EXPECT_EQ(subweapon_live_count(11, -1), 1);
    throw_subweapon(bench, p);
    EXPECT_EQ(subweapon_live_count(11, -1), 2);
    throw_subweapon(bench, p);
    EXPECT_EQ(subweapon_live_count(11, -1), 2) << "refused";
    EXPECT_EQ(bench.counts[110], 7);
    // When the first burst ends the second throw is still live, as a flare or as its burst, so the
    // count falls to 1 and not to 0.
    int frames = 0;
    while (b.alive() && frames++ < 200)
        bench.step();
    EXPECT_FALSE(b.alive());
    EXPECT_EQ(subweapon_live_count(11, -1), 1) << "the burst's count back once it has ended";
}

// ---------------------------------------------------------------- the burst

TEST_F(FlareTest, TheBurstIsMadeOfItsFlamesSparksBlowAndLight)
{
    // Item 47 doubles the flames and the damage, adds two sparks and makes both the light and the
    // glow larger.
    const struct {
        bool power;
        int flames, sparks, damage;
        float scale_from, scale_to, flash, grow;
    } rows[] = {{false, 3, 7, 1, 1.1f, 1.7f, 0.15f, 0.025f}, {true, 6, 9, 2, 1.8f, 2.4f, 0.2f, 0.0375f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.power ? "with item 47" : "without item 47");
        bench.own(SUBWEAPON_ITEM_POWER, r.power ? 1 : 0);
        bench.sounds.clear();
        Task* b = burst(300, 200);
        EXPECT_EQ(active(pool(b, 0)), r.flames);
        EXPECT_EQ(active(pool(b, 1)), r.sparks);
        EXPECT_EQ(b->work[SW_WORK_DAMAGE], r.damage);
        EXPECT_EQ(b->work[SW_WORK_ATTACK_ID], hitbox_id_counter);
        EXPECT_EQ(b->floats[SW_BURST_FLOAT_SCALE], 0.7f);
        EXPECT_EQ(b->floats[SW_BURST_FLOAT_FLASH], r.flash);
        EXPECT_EQ(b->floats[SW_BURST_FLOAT_GROW], r.grow);
        EXPECT_EQ(b->depth, TEST_CREATURE_DEPTH);
        // The glow is made with no opacity and first shows in the burst's first update.
        EXPECT_EQ(b->sprite.corner_colours[0][3], 0);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 47);
        EXPECT_EQ(bench.sounds[0].volume, SOFT);
        Task* light = light_of(b);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->ints[0], 30);
        EXPECT_EQ(light->floats[2], r.scale_from);
        EXPECT_EQ(light->floats[3], r.scale_to);
        EXPECT_EQ(light->floats[5], 0.0f);
        // Flames start within 7 pixels of the centre, sparks within 5; every flame's
        // cell is one of the three.
        const SubSlotPool* flames = pool(b, 0);
        for (int i = 0; i < flames->count; i++) {
            const SubSlot& f = flames->slots[i];
            // The extra hundredth allows for float rounding in the offsets.
            EXPECT_LE(std::hypot(f.x - 300.0f, f.y - 200.0f), 7.01f);
            // With six flames the numbers run 0, 1, 2 twice and the second word tells the groups
            // apart: flame 4 has 1 and 1.
            EXPECT_EQ(f.ints[0], i % 3);
            EXPECT_EQ(f.ints[1], i < 3 ? 0 : 1);
        }
        const SubSlotPool* sparks = pool(b, 1);
        for (int i = 0; i < sparks->count; i++)
            EXPECT_LE(std::hypot(sparks->slots[i].x - 300.0f, sparks->slots[i].y - 200.0f), 5.01f);
        task_clear_all();
    }
}

TEST_F(FlareTest, TheGlowFlashesInOverThreeFramesFadesOverSeventeenAndTheCountComesBackLast)
{
    // Kind word 11 gives the count back at the end; 0 stands for a burst that owns none, so the
    // count set below must still be 1 afterwards.
    const struct {
        int32_t kind_word;
        int8_t count_after;
    } rows[] = {{11, 0}, {0, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind word " << r.kind_word);
        // Set here for both rows, because burst() does it only for kind word 11.
        subweapon_live_counts[11 - SUBWEAPON_FIRST_KIND] = 1;
        Task* b = burst(300, 200, r.kind_word);
        std::vector<int> alphas;
        std::vector<float> scales;
        int frames = 0;
        const TaskRef held(b);
        bool flames_gone_first = false;
        while (held.alive() && frames++ < 300) {
            bench.step();
            if (!held.alive())
                break;
            alphas.push_back(b->sprite.corner_colours[0][3]);
            scales.push_back(b->floats[SW_BURST_FLOAT_SCALE]);
            // The drawing offset has to follow the scale every frame: at a scale of 0.85 it is
            // -34.
            EXPECT_FLOAT_EQ(b->floats[SW_BURST_FLOAT_OFFSET], -40.0f * b->floats[SW_BURST_FLOAT_SCALE]);
            // Remembers a frame with no flames left but sparks still counted. The task must
            // outlive its flames, or those sparks would be cut off.
            if (b->work[SW_BURST_WORK_FLAMES] == 0 && b->work[SW_BURST_WORK_SPARKS] > 0)
                flames_gone_first = true;
            EXPECT_EQ(subweapon_live_count(11, -1), 1) << "frame " << frames;
        }
        ASSERT_FALSE(held.alive());
        // The checks below index up to 19, so a burst that ended early must stop the test here.
        ASSERT_GE(alphas.size(), 21u);
        // The opacity rises by 85 a frame to 255, then falls by 15: index 18 is 255 - 16 x 15 = 15
        // and index 19 is 0.
        EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 4), (std::vector<int>{85, 170, 255, 240}));
        EXPECT_EQ(alphas[18], 15);
        EXPECT_EQ(alphas[19], 0) << "3 frames in and 17 out";
        EXPECT_EQ(b->state, 2);
        EXPECT_FLOAT_EQ(scales[0], 0.85f);
        // Once the flash is over the glow grows by the smaller step, 0.025 instead of 0.15.
        EXPECT_NEAR(scales[3] - scales[2], 0.025f, 1e-5f);
        EXPECT_TRUE(flames_gone_first) << "the sparks outlast the flames";
        EXPECT_EQ(subweapon_live_count(11, -1), r.count_after);
        subweapon_reset();
    }
}

TEST_F(FlareTest, TheBurstsBlowIsOfferedInItsFirstFrameOnly)
{
    // Positions are the centres of 10-pixel boxes. The box at 268 reaches x 273 and is struck, the
    // one at 266 reaches 271 and is not; below, tops of 227 and 229 split the same way. The blow's
    // edges therefore lie about 28 pixels from the centre.
    const struct {
        const char* what;
        float x, y;
        bool struck;
    } cases[] = {
        {"inside", 300, 200, true},
        {"over the left edge", 268, 190, true},
        {"just outside the left edge", 266, 190, false},
        {"over the bottom edge", 295, 232, true},
        {"just outside the bottom", 295, 234, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Task* aim = target(HITBOX_CREATURE_BODY, c.x - 5.0f, c.y - 5.0f, 10, 10);
        Task* b = burst(300, 200);
        bench.step();
        EXPECT_EQ(struck(aim), c.struck ? 1 : 0);
        // The callback that offers the blow is gone after one frame, which is what keeps the later
        // target unharmed even at the burst's centre.
        EXPECT_EQ(b->post_update_fn, nullptr);
        Task* late = target(HITBOX_CREATURE_BODY, 295, 195, 10, 10);
        bench.step(3);
        EXPECT_EQ(struck(late), 0) << "a creature coming in later is not struck";
        EXPECT_EQ(struck(aim), c.struck ? 1 : 0);
        task_clear_all();
    }
}

TEST_F(FlareTest, TheBurstDrawsADarkPassABrightPassAndItsSparksSizedByTheCounts)
{
    Task* b = burst(300, 200);
    bench.step(2);
    const int flames = b->work[SW_BURST_WORK_FLAMES], bright = b->work[SW_BURST_WORK_BRIGHT],
              sparks = b->work[SW_BURST_WORK_SPARKS];
    EXPECT_EQ(flames, 3);
    EXPECT_EQ(bright, 4) << "the glow and three flames";
    EXPECT_EQ(sparks, 7);
    const std::vector<BenchDraw>& draws = bench.draws();
    // Keeps the draws in the order they were made, since the order of the passes is checked by
    // index. The sparks are picked by their stage because the texture name does not cover them.
    std::vector<const BenchDraw*> mine;
    for (const BenchDraw& d : draws)
        if (d.texture == "01effect.png" || d.stage == 3)
            mine.push_back(&d);
    ASSERT_EQ(mine.size(), 3u);
    EXPECT_EQ(mine[0]->stage, 4) << "the dark pass subtracts";
    EXPECT_EQ(mine[0]->quad_count(), size_t(flames));
    EXPECT_EQ(mine[1]->stage, 2);
    EXPECT_EQ(mine[1]->blend, 4);
    EXPECT_EQ(mine[1]->quad_count(), size_t(bright));
    // After two frames the glow's scale is 0.7 + 2 x 0.15: a square of its cell's
    // 32 pixels, 40 up and left of the centre.
    const GpuVertex* glow = mine[1]->quad(0);
    // The scale is exactly 1.0 here, so the quad is as wide as its cell. Its corner is 40 pixels
    // from 300 and 200; the 0.6 allows for a shift of half a pixel.
    EXPECT_NEAR(glow[1].x - glow[0].x, 32.0f, 0.01f);
    EXPECT_NEAR(glow[0].x, 260.0f, 0.6f);
    EXPECT_NEAR(glow[0].y, 160.0f, 0.6f);
    // The opacity is in the colour's top byte, and 170 is the second step of the flash.
    EXPECT_EQ(glow[0].colour >> 24, 170u);
    EXPECT_EQ(mine[2]->stage, 3);
    EXPECT_EQ(mine[2]->quad_count(), size_t(sparks));
    EXPECT_FLOAT_EQ(mine[2]->quad(0)[2].x - mine[2]->quad(0)[0].x, 2.0f);
}

// ---------------------------------------------------------------- the returning blade

struct ReturnTest : FlareTest {
    Task* p = nullptr;
    // The companion, when given, goes into the blade's first pointer. Without one the arguments
    // name no pointer at all.
    Task* blade13(float x, float y, int32_t arg = 1, TaskFn creator = subweapon_k13_create, void* companion = nullptr)
    {
        BenchArgs args{.ints = {arg}, .x = x, .y = y};
        if (companion)
            args.ptrs = {companion};
        return bench.spawn(SUBWEAPON_LIST, creator, args);
    }
    // For kind 13 this field holds the speed along x, whatever its name says; the climb or sink is
    // in SW_FLOAT_VSPEED.
    static float speed(const Task* t) { return t->floats[SW_FLOAT_FALL]; }
};

// The blade loses 0.04 of speed a frame, so a start of 5 lasts 125 frames and the 126th turns it.
// It moves before it slows: 5 + 4.96 + ... + 0.04 = 315 pixels, the distance expected below.
TEST_F(ReturnTest, ThrownInTheOpenItSlowsTurnsOnIts126thFrameAndIsCaughtOnItsWayBack)
{
    p = bench.player(100, 352);
    bench.own(13);
    bench.own(112, 3);
    bench.equipment[EQUIP_SLOT_SUB_WEAPON] = 13;
    bench.sounds.clear();
    throw_subweapon(bench, p);
    ASSERT_EQ(ObjectBench::made_by(subweapon_k13_create).size(), 1u);
    Task* t = ObjectBench::made_by(subweapon_k13_create)[0];
    EXPECT_EQ(t->x, 140.0f);
    EXPECT_EQ(t->y, 372.0f);
    EXPECT_EQ(bench.counts[112], 2);
    EXPECT_EQ(t->work[SW_WORK_DAMAGE], 6);
    EXPECT_EQ(t->work[SW_WORK_DURABILITY], 3);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{103});
    const TaskRef held(t);
    int turned_on = 0;
    float farthest = 0.0f;
    std::vector<uint16_t> cells;
    for (int n = 1; n <= 300 && held.alive(); n++) {
        // Speed and state are taken before the step, because the state a frame begins in decides
        // whether the blade slows, turns or speeds up.
        const float before = speed(t);
        const int32_t state = t->state;
        bench.step();
        if (!held.alive())
            break;
        if (n <= 6)
            cells.push_back(t->anim_seq);
        farthest = std::fmax(farthest, t->x);
        if (state == 0 && t->state == 1) {
            turned_on = n;
            EXPECT_EQ(speed(t), 0.0f);
            EXPECT_EQ(t->work[SW_WORK_DIRECTION], 0);
        } else if (state == 0) {
            EXPECT_NEAR(speed(t), before - 0.04f, 1e-4f);
        } else {
            // On the way back it gains 0.06 a frame and is held at 5, so it returns faster than it
            // slowed.
            EXPECT_NEAR(speed(t), std::fmin(before + 0.06f, 5.0f), 1e-4f) << "frame " << n;
        }
        EXPECT_LE(std::fabs(t->floats[SW_FLOAT_VSPEED]), 2.0f);
    }
    EXPECT_EQ(cells, (std::vector<uint16_t>{12, 12, 13, 13, 13, 12}));
    EXPECT_EQ(turned_on, 126);
    EXPECT_NEAR(farthest - 140.0f, 315.0f, 1.0f);
    EXPECT_FALSE(held.alive()) << "caught";
    // Item 112 went from 3 to 2 at the throw; the catch restores it, and no pickup is dropped as
    // well.
    EXPECT_EQ(bench.counts[112], 3) << "one back";
    EXPECT_EQ(subweapon_live_count(13, -1), 0);
    EXPECT_TRUE(ObjectBench::made_by(drop_pickup_create).empty());
}

// For a player at 100, 352 the band is x 100 to 140 and y 370 to 390, with all four edges outside
// it.
TEST_F(ReturnTest, ItIsCaughtOnlyOnItsWayBackStrictlyInsideThePlayersBand)
{
    p = bench.player(100, 352);
    const struct {
        const char* what;
        int32_t state;
        float x, y;
        bool caught;
    } cases[] = {
        {"inside, back", 1, 120, 380, true},        {"inside, out", 0, 120, 380, false},
        {"on the left edge", 1, 100, 380, false},   {"just inside the left", 1, 100.5f, 380, true},
        {"on the right edge", 1, 140, 380, false},  {"on the top edge", 1, 120, 370, false},
        {"just above the bottom", 1, 120, 389.5f, true}, {"on the bottom edge", 1, 120, 390, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bench.counts[112] = 0;
        // Made far from the player, then moved into place by hand. No frame runs, so the callback
        // sees exactly the state and position of the row.
        Task* t = blade13(300, 200);
        t->state = c.state;
        t->x = c.x;
        t->y = c.y;
        EXPECT_EQ(subweapon_k13_hit(t), !c.caught);
        EXPECT_EQ(bench.counts[112], c.caught ? 1 : 0);
        task_clear_all();
        // Clearing the tasks took the player away too, and the next row needs one to be caught by.
        bench.player(100, 352);
    }
}

TEST_F(ReturnTest, ABlowOrAWallTurnsItOutboundAndEndsItWithAPickupOnTheWayBack)
{
    // A wall at x 500..520.
    std::string picture = "\n";
    for (int row = 0; row < 6; row++)
        picture += std::string(50, '.') + "##\n";
    bench.show_room(picture.c_str(), {}, 0, 17);
    bench.own(13);  // its pickup is its ammunition, dropped only while the weapon is owned
    // The state is forced after the blade is made, so arg alone says which way it flies: a
    // returning blade with arg 1 still flies right, into the wall. No player is present, so no
    // catch can end it first.
    const struct {
        const char* what;
        bool wall;  // else a weapon target struck
        int32_t state;
        float x;
        int32_t arg;
    } cases[] = {
        {"a weapon target on the way out", false, 0, 200, 1},
        {"a weapon target on the way back", false, 1, 200, 0},
        {"a wall on the way out", true, 0, 480, 1},
        {"a wall on the way back", true, 1, 480, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is put on the side the blade flies to: ahead at x + 20, or from x - 30 to x -
        // 10 when it flies left.
        Task* aim = c.wall ? nullptr : target(HITBOX_WEAPON_TARGET, c.arg ? c.x + 20.0f : c.x - 30.0f, 190, 20, 20);
        Task* t = blade13(c.x, 200, c.arg);
        t->state = c.state;
        bench.sounds.clear();
        const TaskRef held(t);
        int frames = 0;
        // Stops at the first turn or end, so the fan, sound and pickup checked below belong to
        // that one collision.
        while (held.alive() && t->state == c.state && frames++ < 30)
            bench.step();
        if (aim)
            EXPECT_EQ(struck(aim), 1);
        const std::vector<Task*> fans = ObjectBench::made_by(fx_particle_fan_create);
        ASSERT_EQ(fans.size(), 1u);
        EXPECT_EQ(fans[0]->ints[1], 1) << "a blue fan";
        if (c.state == 0) {
            ASSERT_TRUE(held.alive());
            EXPECT_EQ(t->state, 1);
            // A turn swaps the direction word, 1 to 0, and the blade stays live; on the way back
            // the same collision ends it and gives the count back.
            EXPECT_EQ(t->work[SW_WORK_DIRECTION], 1 - c.arg);
            EXPECT_EQ(bench.sound_ids().back(), 103);
            EXPECT_TRUE(ObjectBench::made_by(drop_pickup_create).empty());
        } else {
            EXPECT_FALSE(held.alive());
            const std::vector<Task*> pickups = ObjectBench::made_by(drop_pickup_create);
            ASSERT_EQ(pickups.size(), 1u) << "drops a pickup";
            EXPECT_EQ(pickups[0]->ints[0], 112);
        }
        EXPECT_EQ(subweapon_live_count(13, -1), c.state == 0 ? 1 : 0);
        task_clear_all();
    }
}

// A creature differs from a weapon target: it takes one of the three durability points, but causes
// no turn and no fan.
TEST_F(ReturnTest, ACreatureStruckCostsItADurabilityAndItFliesOn)
{
    Task* aim = target(HITBOX_CREATURE_BODY, 220, 190, 20, 20);
    Task* t = blade13(200, 200, 1);
    const TaskRef held(t);
    int frames = 0;
    while (struck(aim) == 0 && frames++ < 30)
        bench.step();
    ASSERT_EQ(struck(aim), 1);
    ASSERT_TRUE(held.alive());
    EXPECT_EQ(t->work[SW_WORK_DURABILITY], 2);
    EXPECT_EQ(t->state, 0) << "not turned back";
    EXPECT_EQ(t->work[SW_WORK_DIRECTION], 1);
    EXPECT_TRUE(ObjectBench::made_by(fx_particle_fan_create).empty());
}

TEST_F(ReturnTest, ItHomesOnThePlayersHeightAndTurnsAtTheScreenEdge)
{
    p = bench.player(100, 300);  // the height it homes on: 324
    Task* t = blade13(560, 200);
    bench.sounds.clear();
    float vy = 0.0f, y = 200.0f;
    for (int n = 1; n <= 20; n++) {
        // The sink grows by 0.15 a frame up to 2 and is applied at its new value. The blade stays
        // above 324 throughout, so the sign does not change before the turn.
        vy = std::fmin(vy + 0.15f, 2.0f);
        y += vy;
        bench.step();
        EXPECT_NEAR(t->y, y, 1e-3f) << "sinks toward it, update " << n;
        if (t->state == 1)
            break;
    }
    EXPECT_EQ(t->state, 1) << "turned at the edge";
    // The blade is set exactly on the edge when it turns. From a speed of 5, 17 frames cover 79.56
    // of the 80 pixels and the 18th would overshoot.
    EXPECT_EQ(t->x, 640.0f);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{103});
    // Placed below the player's 324 with no climb or sink left, so a single frame shows the pull
    // upwards.
    t->y = 400.0f;
    t->floats[SW_FLOAT_VSPEED] = 0.0f;
    bench.step();
    EXPECT_FLOAT_EQ(t->floats[SW_FLOAT_VSPEED], -0.15f) << "climbs toward it from below";
    EXPECT_FLOAT_EQ(t->y, 399.85f);
}

TEST_F(ReturnTest, TheCompanionsHomesOnTheCompanionAndNeverGivesOrDrops)
{
    Task* companion = bench.spawn(20, idle_create, {.x = 100, .y = 300});
    // This player's catching band would be y 118 to 138, so the catch at 315 below can come only
    // from the companion.
    bench.player(100, 100);
    Task* t = blade13(140, 330, 1, subweapon_free_k13_create, companion);
    // The serial is kept beside the pointer so that the blade can tell when the companion it was
    // given has gone.
    EXPECT_EQ(t->work[SW_WORK_RETURN_SERIAL], int32_t(companion->serial));
    EXPECT_EQ(t->work[SW_WORK_KIND], 13);
    // It keeps kind 13, but its destroy callback is the plain one the idle tasks use.
    EXPECT_EQ(t->destroy_fn, obj_destroy_release_slot);
    bench.step();
    EXPECT_FLOAT_EQ(t->floats[SW_FLOAT_VSPEED], -0.15f) << "climbs toward the companion's 320";

    // Caught in the companion's band on the way back: ends, nothing given.
    t->state = 1;
    t->x = 120;
    t->y = 315;
    bench.counts[112] = 0;
    EXPECT_FALSE(subweapon_free_k13_hit(t));
    EXPECT_EQ(bench.counts[112], 0);
    // A player at x 100 would catch it at 105, so the companion's band is the narrower one.
    t->x = 105;
    EXPECT_TRUE(subweapon_free_k13_hit(t)) << "outside its band";

    // With the companion gone its climb or sink is left as it is; a blow on the
    // way back ends it without a pickup.
    task_kill_with_destroy(companion);
    t->floats[SW_FLOAT_VSPEED] = 0.6f;
    t->x = 300;
    bench.step();
    // The blade drops the pointer once the companion is gone, and with nothing to home on it keeps
    // its 0.6.
    EXPECT_EQ(t->ptrs[0], nullptr);
    EXPECT_FLOAT_EQ(t->floats[SW_FLOAT_VSPEED], 0.6f);
    // Marks a landed blow by hand. The state is still 1, so this ends the blade instead of turning
    // it.
    t->work[SW_WORK_HIT] = 1;
    const TaskRef held(t);
    bench.step(2);
    EXPECT_FALSE(held.alive());
    EXPECT_TRUE(ObjectBench::made_by(drop_pickup_create).empty());
    EXPECT_EQ(bench.counts[112], 0);
}

}  // namespace

namespace {

TEST_F(ReturnTest, CrossingMediaItSplashesAndDeeperMediaTakeSomeOfItsClimbOrSink)
{
    // Bands of the media across its flight, ten rows tall: it meets every crossing.
    std::string row = std::string(12, '.') + "wwwww" + "mmmmm" + "wwwww" + "....." + "mmmmm" + std::string(27, '.');
    std::string picture = "\n";
    for (int r = 0; r < 10; r++)
        picture += row + "\n";
    // At 10 pixels a column the media change at x 120, 170, 220, 270, 320 and 370. The last is 270
    // pixels from the start, inside the 315 the blade flies before turning, so it meets all six
    // crossings outbound.
    bench.show_room(picture.c_str(), {{'w', 7}, {'m', 20}}, 0, 15);
    // What each crossing does to the vertical speed, and the splash's pitch.
    const struct {
        // Going deeper scales the vertical speed and coming back up leaves it: 0.2 becomes 0.13,
        // then 0.0845, and 0.0338 after the drop straight from 0 to 2.
        int32_t from, to;
        float factor, pitch;
    } crossings[] = {{0, 1, 0.65f, 0.0f},  {1, 2, 0.65f, -75.0f}, {2, 1, 1.0f, -75.0f},
                     {1, 0, 1.0f, 0.0f},   {0, 2, 0.4f, -75.0f},  {2, 0, 1.0f, -75.0f}};
    Task* t = blade13(100, 200);  // no player: nothing to home on
    // Some sink is needed for the factors to show, and a small one keeps the blade within the ten
    // rows.
    t->floats[SW_FLOAT_VSPEED] = 0.2f;
    size_t next = 0;
    for (int n = 0; n < 100 && next < std::size(crossings) && t->state == 0; n++) {
        const int32_t from = t->work[SW_WORK_MEDIUM];
        const float vy = t->floats[SW_FLOAT_VSPEED];
        bench.sounds.clear();
        bench.step();
        // A frame that stays in one medium must neither change the speed nor splash, so each
        // splash belongs to a crossing.
        if (t->work[SW_WORK_MEDIUM] == from) {
            EXPECT_EQ(t->floats[SW_FLOAT_VSPEED], vy);
            EXPECT_TRUE(bench.sounds.empty());
            continue;
        }
        const auto& c = crossings[next++];
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(t->work[SW_WORK_MEDIUM], c.to);
        EXPECT_FLOAT_EQ(t->floats[SW_FLOAT_VSPEED], vy * c.factor);
        ASSERT_EQ(bench.sounds.size(), 1u);
        EXPECT_EQ(bench.sounds[0].id, 99);
        EXPECT_EQ(bench.sounds[0].pitch, c.pitch);
        EXPECT_EQ(bench.sounds[0].volume, 1.0f);
    }
    // Fails if the blade turned or ran out of frames before it met every crossing.
    EXPECT_EQ(next, std::size(crossings));
}

TEST_F(ReturnTest, WhileTimeIsHeldEveryNewKindHangsStillWithItsTrail)
{
    const TaskFn creators[] = {subweapon_k9_create, subweapon_k10_create, subweapon_k11_create,
                               subweapon_k13_create};
    for (TaskFn creator : creators) {
        Task* t = bench.spawn(SUBWEAPON_LIST, creator, {.ints = {1}, .x = 300, .y = 240});
        // Three frames let a trail put out its first sparks before time is held.
        bench.step(3);
        Task* trail = nullptr;
        for (TaskFn trail_creator : {subweapon_k10_trail_create, subweapon_k11_trail_create})
            if (!ObjectBench::made_by(trail_creator).empty())
                trail = ObjectBench::made_by(trail_creator)[0];
        // Kinds without a trail leave this null, and the spark checks are then skipped.
        const SubSlotPool* sparks = trail ? pool(trail, SW_TRAIL_PTR_POOL) : nullptr;
        const float x = t->x, y = t->y, spark_y = sparks ? sparks->slots[0].y : 0.0f;
        // Position and countdown are both compared, so a held spark may neither fall nor age.
        const int32_t countdown = sparks ? sparks->slots[0].vars[1].i : 0;
        flag_words[3] |= SUBWEAPON_FW3_FROZEN;
        bench.step(5);
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(t->y, y);
        if (sparks) {
            EXPECT_EQ(sparks->slots[0].y, spark_y);
            EXPECT_EQ(sparks->slots[0].vars[1].i, countdown);
        }
        // Cleared before the next step, both to show that the weapon moves on and so that the next
        // kind does not start frozen.
        flag_words[3] &= ~SUBWEAPON_FW3_FROZEN;
        bench.step();
        EXPECT_TRUE(t->x != x || t->y != y) << "moves on";
        task_clear_all();
    }
}

}  // namespace
