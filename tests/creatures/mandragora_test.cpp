// The mandragora: the hidden wait of each cycle, the trembling, the spring with
// its cry at cell 5, the scream's five rounds, the sinking, the boxes that exist
// only out of the ground, the defeat, and its cells on the common enemy picture
// drawn 20 px lower while in the ground.
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "creatures/mandragora.h"
#include "creatures/pattern.h"
#include "creatures_env.h"
#include "effects/fx.h"

namespace {

// Runs the mandragora through its cycle of hiding, trembling, springing, screaming and sinking,
// and checks timing, cells, boxes, defeat and drawing. The first hidden wait is random, so
// creatures are made from a chosen seed that fixes the draw, and a counting helper then steps the
// bench until a state is left. A derived fixture turns on the device for the test that reads what
// was drawn.
struct MandragoraTest : CreatureTest {
    // Placed at (300, 420) with the generator set so that its first wait draws r.
    Task* make(int r, std::vector<PlacementFlagOp> actions = {})
    {
        // The seed must be set before placing, because the wait is drawn as the creature is
        // created. In the parameters below, 3 is its life and 6 its contact damage.
        bench.seed(uint32_t(ObjectBench::rng_seed_giving(5, r)));
        return bench.place({.type = 65, .params = {2, 3, 6, 7}, .actions = actions, .x = 300, .y = 420});
    }
    // Updates spent in the state (the one that leaves it included).
    int updates_in(Task* t, int32_t state, std::vector<uint16_t>* cells = nullptr)
    {
        // The update that leaves the state is counted but adds no cell, so the list can be one
        // shorter than the count. The limit of 1000 ends the loop if the state never changes.
        int n = 0;
        while (t->state == state && n < 1000) {
            bench.step();
            n++;
            if (cells && t->state == state)
                cells->push_back(t->anim_seq);
        }
        return n;
    }
};

TEST_F(MandragoraTest, TheHiddenWaitIs120Plus45TimesTheDraw)
{
    for (int r = 0; r < 5; r++) {
        SCOPED_TRACE(testing::Message() << "r " << r);
        Task* t = make(r);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->y, 400.0f) << "20 px above its placement";
        EXPECT_EQ(t->work[MANDRAGORA_WORK_WAIT], 120 + 45 * r);
        // One update more than the wait: a draw of 4 waits 120 + 180 = 300 and leaves on update
        // 301.
        EXPECT_EQ(updates_in(t, MANDRAGORA_HIDDEN), 121 + 45 * r);
        task_kill(t);
    }
}

TEST_F(MandragoraTest, ACycleTremblesSpringsWithItsCryScreamsFiveRoundsAndSinks)
{
    Task* t = make(0);
    ASSERT_NE(t, nullptr);
    std::vector<uint16_t> hidden;
    updates_in(t, MANDRAGORA_HIDDEN, &hidden);
    // Cells are noted after each update, so the seventh already shows cell 1; that is why 0
    // appears six times and 1 seven times.
    EXPECT_EQ(std::vector<uint16_t>(hidden.begin(), hidden.begin() + 16),
              (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2}))
        << "a new cell every 7 updates";
    EXPECT_EQ(t->floats[MANDRAGORA_FLOAT_GROUND], 20.0f);
    EXPECT_EQ(updates_in(t, MANDRAGORA_TREMBLING), 61);
    EXPECT_EQ(t->anim_seq, 4);
    EXPECT_EQ(t->floats[MANDRAGORA_FLOAT_GROUND], 0.0f);
    bench.sounds.clear();
    std::vector<uint16_t> spring;
    updates_in(t, MANDRAGORA_SPRINGING, &spring);
    ASSERT_EQ(bench.sounds.size(), 1u);
    EXPECT_EQ(bench.sounds[0].id, 137);
    EXPECT_FLOAT_EQ(bench.sounds[0].volume, 122.0f / 127.0f);
    EXPECT_EQ(bench.sounds[0].pitch, 325.0f);
    EXPECT_EQ(spring.back(), 7);
    std::vector<uint16_t> scream;
    const int screaming = updates_in(t, MANDRAGORA_SCREAMING, &scream);
    // Each round shows eight cells for 5 updates each, and 5 x 8 x 5 = 200.
    EXPECT_EQ(screaming, 200) << "five rounds of 40 updates";
    std::vector<uint16_t> shown;
    // Folds repeated cells into one entry each, leaving the order of cells without their
    // durations.
    for (uint16_t c : scream)
        if (shown.empty() || shown.back() != c)
            shown.push_back(c);
    std::vector<uint16_t> rounds;
    for (int n = 0; n < 5; n++)
        for (uint16_t c : {8, 9, 10, 11, 10, 9, 8, 7})
            rounds.push_back(c);
    // The scream can open on the spring's last cell, 7, which belongs to no round.
    if (!shown.empty() && shown.front() == 7)
        shown.erase(shown.begin());
    rounds.pop_back();  // the fifth 7 ends the scream at once
    EXPECT_EQ(shown, rounds);
    EXPECT_EQ(t->anim_seq, 12);
    EXPECT_EQ(updates_in(t, MANDRAGORA_SINKING), 20);
    EXPECT_EQ(t->anim_seq, 0);
    EXPECT_EQ(t->floats[MANDRAGORA_FLOAT_GROUND], 20.0f);
    EXPECT_GE(t->work[MANDRAGORA_WORK_WAIT], 120) << "a new wait";
}

TEST_F(MandragoraTest, ItHasBoxesOnlyOutOfTheGround)
{
    Task* t = make(0);
    ASSERT_NE(t, nullptr);
    std::map<int32_t, size_t> seen;
    // 700 updates cover more than one whole cycle after the shortest wait, so the map gets an
    // entry for each of the five states.
    for (int n = 0; n < 700; n++) {
        bench.step();
        seen[t->state] = boxes(HITBOX_CREATURE_BODY, t);
        // The states are numbered in the order of the cycle, so this comparison means out of the
        // ground.
        if (t->state >= MANDRAGORA_SPRINGING) {
            const auto contact = post_boxes(t, HITBOX_CREATURE_ATTACK);
            ASSERT_EQ(contact.size(), 1u);
            EXPECT_EQ(contact[0].value, 6);
        }
    }
    EXPECT_EQ(seen, (std::map<int32_t, size_t>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST_F(MandragoraTest, StruckOutOfTheGroundItFadesWithCell16AndRunsItsActions)
{
    Task* t = make(0, {{134, FLAG_OP_SET, 1}});
    ASSERT_NE(t, nullptr);
    until_state(t, MANDRAGORA_TREMBLING);
    // Damage 9 would be three times its life if it landed.
    weapon(305, 410, 30, 30, 9);
    bench.step(5);
    weapons_away();
    EXPECT_EQ(t->life, 3) << "no blow lands in the ground";
    until_state(t, MANDRAGORA_SCREAMING);
    weapon(305, 410, 30, 30, 1);
    bench.step();
    weapons_away();
    EXPECT_EQ(t->life, 2);
    EXPECT_EQ(colour(t)[0], 255);
    EXPECT_EQ(sound_count(21), 1);
    // Takes exactly the 2 life left by the blow before.
    weapon(305, 410, 30, 30, 2);
    bench.step();
    weapons_away();
    ASSERT_EQ(t->state, MANDRAGORA_DEFEATED);
    EXPECT_EQ(count(fx_defeat_effect_create), 1u);
    bench.step();
    EXPECT_EQ(t->anim_seq, 16);
    EXPECT_EQ(flag(134), 1);
    EXPECT_EQ(frames_until_end(t), 17);
    // Defeat spends the placement, so it won't spawn again.
    EXPECT_EQ(bench.placement(0)->spawnable, 0);
}

struct MandragoraDrawTest : MandragoraTest {
    // Set in the constructor because GoogleTest calls SetUp after it, and the bench needs the
    // choice by then.
    MandragoraDrawTest() { with_device = true; }
};

TEST_F(MandragoraDrawTest, ItsCellComesFromTheCommonEnemyPicture20PxLowerInTheGround)
{
    bench.anim_grid(MANDRAGORA_SET, 17, 40, 40, 17, 0, 0);
    Task* t = make(0);
    ASSERT_NE(t, nullptr);
    // Returns the top edge of the first quad drawn from that picture, or -1 when there is none, so
    // a missing draw fails the checks too.
    const auto drawn_top = [&]() -> float {
        for (const BenchDraw& d : bench.draws())
            if (d.texture == "02comenemy.png")
                return d.quad(0)[0].y;
        return -1.0f;
    };
    bench.step();
    // Its y is 400, 20 above the placement, and the ground offset of 20 brings the picture down to
    // 420.
    EXPECT_EQ(drawn_top(), 420.0f);
    until_state(t, MANDRAGORA_SPRINGING);
    bench.step();
    EXPECT_EQ(drawn_top(), 400.0f);
}

}  // namespace
