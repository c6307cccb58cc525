// The summoned companion: its rising, the ages of each kind's work and of its
// leaving, the holds, the offset kept through screen changes, the shooter's
// cadence, tracked shot and turns, the seeker's search, hover and opening, the
// farewell burst and its two pictures.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_flags.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/companion.h"
#include "creatures/pattern.h"
#include "creatures/summoning_spot.h"
#include "creatures_env.h"
#include "effects/fx.h"
#include "effects/subweapon.h"
#include "player/drops.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int16_t LIST = 16;
constexpr float PX = 300.0f, PY = 300.0f;     // the player's reference position
constexpr float X = 280.0f, Y = 380.0f;       // where the companion rises
// A companion's age counts from its creation, rise included, so an event at age A comes A - 63
// frames after risen() returns.
constexpr int RISE_FRAMES = 63;
constexpr uint16_t OPENED = 330;

struct CompanionTest : CreatureTest {
    uint8_t sub_weapon = INV_EMPTY_SLOT;

    void SetUp() override
    {
        CreatureTest::SetUp();
        bench.anim_grid(25, 70, 32, 32, 10);
        bench.player_move(PX, PY);
        bench.player_face(false);
        player_max_life = 200;
        bench.player_stand_in()->life = 1;
        // Unarmed is the starting point; tests of the armed shooter select a sub-weapon before
        // they make the companion.
        select(INV_EMPTY_SLOT);
        // The bit sits in a global word that outlives the companion, so it is cleared both before
        // and after each test to keep one from showing in another.
        flag_words[1] &= ~DROP_FW1_IMPROVED;
    }
    void TearDown() override
    {
        flag_words[1] &= ~DROP_FW1_IMPROVED;
        CreatureTest::TearDown();
    }
    static void select(uint8_t k) { equipment_table[EQUIP_SLOT_SUB_WEAPON] = k; }
    // Made directly by its creator, without a summoning spot; the first integer is the kind.
    Task* companion(int32_t kind)
    {
        return bench.create(LIST, creature145_companion_create, {.ints = {kind}, .x = X, .y = Y});
    }
    // Hands back the companion on the frame its rising ends, already in the state of its kind.
    Task* risen(int32_t kind)
    {
        Task* t = companion(kind);
        bench.step(RISE_FRAMES);
        return t;
    }
    static int sparkles(int32_t mode)
    {
        int n = 0;
        for (Task* s : ObjectBench::made_by(creature145_light_create))
            n += s->ints[CREATURE145_INT_MODE] == mode ? 1 : 0;
        return n;
    }
    // Serial numbers of the live tasks the creator made.
    static std::set<uint32_t> serials(TaskFn creator)
    {
        // Serial numbers are compared instead of addresses, since the record of a task that has
        // ended can be handed out again and would then look like the old one.
        std::set<uint32_t> out;
        for (Task* t : ObjectBench::made_by(creator))
            out.insert(t->serial);
        return out;
    }
    // The frames (1 = the next one) in which the creator made a new task.
    std::vector<int> made_in(TaskFn creator, int frames)
    {
        // Tasks that are already alive are noted first and so never reported. Inserting a serial
        // succeeds only once, so a task counts in the frame it first appears, and two made in the
        // same frame give that frame's number twice.
        std::set<uint32_t> seen = serials(creator);
        std::vector<int> out;
        for (int n = 1; n <= frames; n++) {
            bench.step();
            for (uint32_t s : serials(creator))
                if (seen.insert(s).second)
                    out.push_back(n);
        }
        return out;
    }
};

TEST_F(CompanionTest, RisesOutOfTheSpotFor63FramesThenTakesItsKind)
{
    // The kind's number is also the state entered after the rise, which is why the state is
    // compared with kind itself. The sheet row moves 40 pixels per kind: 130, 170, 210, 250.
    for (int32_t kind = 0; kind < 4; kind++) {
        SCOPED_TRACE(kind);
        bench.sounds.clear();
        Task* t = companion(kind);
        EXPECT_EQ(t->anim_seq, 4);
        EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_ROW], 130.0f + 40.0f * float(kind));
        EXPECT_EQ(sparkles(CREATURE145_SPARKLE_DRIFT), 3);
        EXPECT_EQ(ObjectBench::count_made_by(fx_child_overlay_create), 1);
        EXPECT_EQ(bench.sound_ids(), std::vector<int>{CREATURE145_SOUND_ARRIVE});
        EXPECT_EQ((flag_words[1] & DROP_FW1_IMPROVED) != 0, kind == CREATURE145_KIND_LUCK);
        // One frame short of the rise, then the last one, to fix the change of state at exactly
        // frame 63.
        bench.step(RISE_FRAMES - 1);
        EXPECT_EQ(t->state, CREATURE145_RISING);
        bench.step(1);
        EXPECT_EQ(t->state, kind);
        EXPECT_NEAR(Y - t->y, 159.0f, 1.0f);
        EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_SPEED], 2.48f);
        task_kill(t);
        // The sparkles outlive the killed companion; these frames let them end so that the next
        // kind's count starts from none.
        bench.step(70);
        flag_words[1] &= ~DROP_FW1_IMPROVED;
    }
}

TEST_F(CompanionTest, HealerAddsTwelveNineteenTimesThenLeavesWithItsBurst)
{
    // Heals come 180 frames apart from frame 181: 181 + 18 * 180 = 3421 is the nineteenth. A
    // twentieth would fall on frame 3601, the frame in which the companion leaves instead. The
    // leaving itself takes 121 frames more.
    Task* t = companion(CREATURE145_KIND_HEALER);
    std::vector<int> heals;
    int32_t life = bench.player_stand_in()->life;
    int leave_frame = -1;
    bool burst = false;
    const int frames = bench.frames_until_end(t, 4000, [&](int n) {
        const int32_t now = bench.player_stand_in()->life;
        if (now != life) {
            EXPECT_EQ(now - life, 12);
            heals.push_back(n);
            life = now;
        }
        // Only the first frame in the leaving state is kept, since the state lasts until the end.
        if (leave_frame < 0 && t->state == CREATURE145_LEAVING)
            leave_frame = n;
    });
    // Counted after the companion's end, when its arrival sparkles are long gone, so that what
    // remains is the farewell burst alone.
    burst = sparkles(CREATURE145_SPARKLE_DRIFT) == 1 && sparkles(CREATURE145_SPARKLE_FALL) == 7;
    ASSERT_EQ(heals.size(), 19u);
    EXPECT_EQ(heals.front(), 181);
    EXPECT_EQ(heals.back(), 3421);
    EXPECT_EQ(leave_frame, 3601);
    EXPECT_EQ(frames, 3601 + 121);
    EXPECT_TRUE(burst);
    EXPECT_EQ(bench.sound_ids().back(), CREATURE145_SOUND_ARRIVE);
}

TEST_F(CompanionTest, LuckHoldsTheDropBitUntilItLeaves)
{
    Task* t = companion(CREATURE145_KIND_LUCK);
    // The time is counted from creation, so 3600 steps are the last with the bit held and the next
    // one both starts the leaving and clears it.
    bench.step(3600);
    EXPECT_NE(flag_words[1] & DROP_FW1_IMPROVED, 0u);
    EXPECT_NE(t->state, CREATURE145_LEAVING);
    bench.step(1);
    EXPECT_EQ(t->state, CREATURE145_LEAVING);
    EXPECT_EQ(flag_words[1] & DROP_FW1_IMPROVED, 0u);
}

TEST_F(CompanionTest, HoldsStopItsAgeingAndItsMoves)
{
    // Each entry is the index of a flag word and one bit in it. They are raised one at a time, so
    // each has to stop the companion by itself.
    const std::pair<int, uint32_t> holds[] = {{0, CREATURE145_FW0_DYING},
                                               {0, CREATURE145_FW0_LOCKED},
                                               {0, CREATURE145_FW0_HELD},
                                               {3, CREATURE145_FW3_IDLE}};
    Task* t = risen(CREATURE145_KIND_HEALER);
    for (auto [word, bit] : holds) {
        SCOPED_TRACE(bit);
        const int32_t age = t->work[CREATURE145_CWORK_AGE];
        const float x = t->x, y = t->y;
        flag_words[word] |= bit;
        bench.step(10);
        flag_words[word] &= ~bit;
        EXPECT_EQ(t->work[CREATURE145_CWORK_AGE], age);
        EXPECT_FLOAT_EQ(t->x, x);
        EXPECT_FLOAT_EQ(t->y, y);
        // One step after the release must add exactly 1: the ten held frames are dropped, not
        // caught up.
        bench.step(1);
        EXPECT_EQ(t->work[CREATURE145_CWORK_AGE], age + 1);
    }
}

TEST_F(CompanionTest, KeepsItsOffsetFromThePlayerThroughAScreenChange)
{
    Task* t = risen(CREATURE145_KIND_HEALER);
    // Gives the companion time to move, so the offset kept is one it reached by following and not
    // the one left by its rise.
    bench.step(30);
    const float dx = t->x - PX, dy = t->y - PY;
    // The player comes out in another screen far away.
    bench.player_move(900.0f, 700.0f);
    const uint8_t screen = cur_screen;
    // The screen number differs for one step only, and that step is what tells the companion to
    // carry its offset over instead of flying to the player's new place.
    cur_screen = uint8_t(screen + 1);
    bench.step(1);
    cur_screen = screen;
    // Placed at the old offset, then one steering step.
    EXPECT_NEAR(t->x, 900.0f + dx, 3.0f);
    EXPECT_NEAR(t->y, 700.0f + dy, 3.0f);
}

TEST_F(CompanionTest, FollowsFiftyAboveThePlayerAndTwinklesOnItsCycle)
{
    Task* t = risen(CREATURE145_KIND_HEALER);
    const std::vector<int> twinkles = made_in(creature145_light_create, 180);
    // Ages 140, 150 and 160 of the cycle: frames 140 - 63 ... of this run.
    EXPECT_EQ(twinkles, (std::vector<int>{140 - RISE_FRAMES, 150 - RISE_FRAMES, 160 - RISE_FRAMES}));
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_TARGET_X], PX);
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_TARGET_Y], PY - 50.0f);
    // It swings about its target by its speed's steps.
    EXPECT_NEAR(t->x, PX, 25.0f);
    EXPECT_NEAR(t->y, PY - 50.0f, 25.0f);
    // The three twinkles of a cycle share a single sound.
    int twinkle_sounds = 0;
    for (int id : bench.sound_ids())
        twinkle_sounds += id == CREATURE145_SOUND_TWINKLE ? 1 : 0;
    EXPECT_EQ(twinkle_sounds, 1);
}

TEST_F(CompanionTest, ShooterFiresEvery61CountedFramesFromItsSide)
{
    // Selected before the companion exists, so that it is armed from the first frame after its
    // rise.
    select(8);
    Task* t = risen(CREATURE145_KIND_SHOOTER);
    // The count starts at the end of the rise and begins again after each shot, hence the
    // multiples of 61.
    const std::vector<int> shots = made_in(subweapon_free_k8_create, 200);
    EXPECT_EQ(shots, (std::vector<int>{61, 122, 183}));
    // Armed, it takes a target only 5 above the player's position; without a sub-weapon it hovers
    // 50 above, as the other kinds do.
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_TARGET_Y], PY - 5.0f);
    Task* shot = ObjectBench::made_by(subweapon_free_k8_create).back();
    EXPECT_EQ(shot->ints[0], 0);  // facing left
    // A scripted action stops the count.
    const int32_t frames = t->work[CREATURE145_CWORK_SHOT_FRAMES];
    // Five frames under the scripted bit must leave the count where it was.
    flag_words[2] |= CREATURE145_FW2_SCRIPTED;
    bench.step(5);
    flag_words[2] &= ~CREATURE145_FW2_SCRIPTED;
    EXPECT_EQ(t->work[CREATURE145_CWORK_SHOT_FRAMES], frames);
}

TEST_F(CompanionTest, ShooterWithoutSubWeaponHoversAndNeverFires)
{
    Task* t = risen(CREATURE145_KIND_SHOOTER);
    EXPECT_TRUE(made_in(subweapon_free_k8_create, 200).empty());
    EXPECT_EQ(t->work[CREATURE145_CWORK_ARMED], 0);
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_TARGET_Y], PY - 50.0f);
    // The count kept running: a sub-weapon selected now fires at once.
    select(9);
    // The 200 frames spent unarmed are well past the 61 needed, so the shot is already due when
    // the weapon is chosen.
    EXPECT_EQ(made_in(subweapon_free_k9_create, 1), std::vector<int>{1});
}

TEST_F(CompanionTest, ShooterTracksItsLastShotAndFires21FramesAfterItEnds)
{
    select(12);
    Task* t = risen(CREATURE145_KIND_SHOOTER);
    // This kind of shot is tracked until it ends and waits for 21 counted frames, not 61.
    EXPECT_EQ(made_in(subweapon_free_k12_create, 21), std::vector<int>{21});
    Task* shot = ObjectBench::made_by(subweapon_free_k12_create).back();
    // Pointer and serial are kept together: the serial shows whether the record still holds the
    // same shot.
    EXPECT_EQ(t->ptrs[CREATURE145_CPTR_TRACKED], shot);
    EXPECT_EQ(uint32_t(t->work[CREATURE145_CWORK_TRACKED]), shot->serial);
    bench.step(3);
    task_kill(shot);
    // One frame to notice that the shot has ended and 21 to count make 22. The 30 frames watched
    // bring no second shot, since the new one is tracked in its turn.
    EXPECT_EQ(made_in(subweapon_free_k12_create, 30), std::vector<int>{22});
}

TEST_F(CompanionTest, ShooterTurnsToThePlayersFacingInTenFramesWithoutFiring)
{
    select(8);
    Task* t = risen(CREATURE145_KIND_SHOOTER);
    // Part of the way through the count to 61, with the companion still facing left as the player
    // does.
    bench.step(30);
    bench.player_face(true);
    std::vector<bool> mirrored;
    std::vector<int> shots;
    // Shots already in flight are noted first, so only those fired during the turn are listed.
    std::set<uint32_t> seen = serials(subweapon_free_k8_create);
    for (int n = 1; n <= 12; n++) {
        bench.step();
        mirrored.push_back((t->orient & CREATURE_MIRROR) != 0);
        if (n <= 10)
            EXPECT_EQ(t->anim_seq, 3) << n;
        for (uint32_t s : serials(subweapon_free_k8_create))
            if (seen.insert(s).second)
                shots.push_back(n);
    }
    // The picture flips on the turn's fifth frame.
    EXPECT_EQ(mirrored, (std::vector<bool>{false, false, false, false, true, true, true, true, true, true, true,
                                           true}));
    EXPECT_TRUE(shots.empty() || shots.front() > 11);
    EXPECT_EQ(t->work[CREATURE145_CWORK_FACING], 1);
}

struct SeekerTest : CompanionTest {
    // The tag comes first in the parameters, then the zone's width and height of 60, so its middle
    // lies 30 right of and 30 below the given point. Opening the zone sets the flag.
    Task* zone(int32_t tag, float x, float y)
    {
        return bench.place({.type = 167, .params = {tag, 60, 60}, .actions = {{OPENED, FLAG_OP_SET, 1}}, .x = x, .y = y});
    }
};

TEST_F(SeekerTest, FindsTheLastUntaggedZoneHoversOverItAndOpensIt)
{
    Task* tagged = zone(1, 500, 150);
    Task* first = zone(0, 100, 150);
    // Placed after the other untagged zone, because the seeker settles on the last one that fits.
    // It skips the zone with tag 1 wherever that stands.
    Task* z = zone(0, 420, 180);
    ASSERT_NE(z, nullptr);
    Task* t = companion(CREATURE145_KIND_SEEKER);
    // The search ends at age 120, counted from creation, so the 63 frames of the rise are part of
    // it.
    bench.step(119);
    EXPECT_EQ(t->work[CREATURE145_CWORK_PHASE], 0);
    bench.step(1);
    EXPECT_EQ(t->work[CREATURE145_CWORK_PHASE], 1);
    EXPECT_EQ(t->ptrs[CREATURE145_CPTR_TRACKED], z);
    // The target is the zone's middle less 20 on each axis: 430 across and 190 down.
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_TARGET_X], 420.0f + 30.0f - 20.0f);
    EXPECT_FLOAT_EQ(t->floats[CREATURE145_CFLOAT_TARGET_Y], 180.0f + 30.0f - 20.0f);
    int opened = -1;
    // Runs until the zone ends and notes the first frame at which the companion is leaving, which
    // has to be 180 or later because of its hover.
    bench.frames_until_end(z, 1000, [&](int n) {
        if (opened < 0 && t->state == CREATURE145_LEAVING)
            opened = n;
    });
    EXPECT_EQ(flag(OPENED), 1);
    EXPECT_GE(opened, 180);
    EXPECT_EQ(t->state, CREATURE145_LEAVING);
    EXPECT_TRUE(TaskRef(first).alive());
    EXPECT_TRUE(TaskRef(tagged).alive());
}

TEST_F(SeekerTest, AVanishingZoneSendsItBackToSearchingAndAFoundOneOutlivesItsTime)
{
    Task* z = zone(0, 420, 180);
    Task* t = companion(CREATURE145_KIND_SEEKER);
    // Five frames past the 120 of the search, so the zone is already found.
    bench.step(125);
    ASSERT_EQ(t->work[CREATURE145_CWORK_PHASE], 1);
    task_kill(z);
    // The loss is noticed on the next update: the phase returns to 0 and the tracked serial
    // becomes -1, which stands for none.
    bench.step(1);
    EXPECT_EQ(t->work[CREATURE145_CWORK_PHASE], 0);
    EXPECT_EQ(t->work[CREATURE145_CWORK_TRACKED], -1);

    // Back in its search it waits its 120 frames again (its hover count had
    // started from 0); a zone found keeps it past 7200 frames.
    Task* far = zone(0, 420, 180);
    ASSERT_NE(far, nullptr);
    bench.step(118);
    ASSERT_EQ(t->work[CREATURE145_CWORK_PHASE], 0);
    bench.step(3);
    ASSERT_EQ(t->work[CREATURE145_CWORK_PHASE], 1);
    // The age is pushed past the limit by hand. It takes effect only in the search, so while a
    // zone is tracked the companion stays.
    t->work[CREATURE145_CWORK_AGE] = 7300;
    bench.step(1);
    EXPECT_NE(t->state, CREATURE145_LEAVING);
    task_kill(far);
    // One step to fall back to the search and one for the overdue age to send it away.
    bench.step(2);
    EXPECT_EQ(t->state, CREATURE145_LEAVING);
}

TEST_F(CompanionTest, DrawsItsHaloAndBodyFromTheItemSheet)
{
    // The bench is started afresh, so the sheet and the player laid by SetUp have to be given
    // again.
    bench.stop();
    ASSERT_TRUE(bench.start());
    bench.anim_grid(25, 70, 32, 32, 10);
    bench.player(PX, PY);
    bench.player_face(false);
    Task* t = companion(CREATURE145_KIND_LUCK);
    bench.step(1);
    // The companion is picked out by its shape: halo and body go out together as one draw of two
    // quads, the halo first and so behind the body.
    const BenchDraw* body = nullptr;
    for (const BenchDraw& d : bench.draws())
        if (d.quad_count() == 2)
            body = &d;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->texture, "00item.png");
    EXPECT_EQ(body->blend, 2);
    const GpuVertex* halo = body->quad(0);
    const GpuVertex* cell = body->quad(1);
    // The top byte of the colour is the opacity: 200 for the halo, 255 for the body.
    EXPECT_EQ(halo[0].colour >> 24, 200u);
    EXPECT_EQ(cell[0].colour >> 24, 255u);
    // Facing left: the halo sits 3 pixels right of the body.
    EXPECT_NEAR(halo[0].x - cell[0].x, 3.0f, 0.01f);
    EXPECT_NEAR(cell[1].x - cell[0].x, 39.6f, 0.01f);
    EXPECT_NEAR(cell[0].x, t->x, 0.01f);
    // The rising picture (4) of row 130 + 40 x 2; halo frame 3 at first.
    const float texels = 1.0f / t->sprite.inv_tex_width;
    EXPECT_NEAR(cell[0].u * texels, 160.4f, 0.01f);
    EXPECT_NEAR(halo[0].u * texels, 320.4f, 0.01f);
    const float rows = 1.0f / t->sprite.inv_tex_height;
    EXPECT_NEAR(cell[0].v * rows, 210.4f, 0.01f);
    EXPECT_NEAR(halo[0].v * rows, 250.4f, 0.01f);
}

}  // namespace
