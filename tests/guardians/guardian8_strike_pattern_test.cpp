// The last form's floor-strike pattern: its volley timing, the five layouts
// with their delayed strikes, the random layout and its ends.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8_fixture.h"
#include "render/view.h"

namespace {

struct Guardian8StrikePatternTest : Guardian8Test {
    Task* form = nullptr;
    std::vector<uint32_t> seen;

    // The form is spawned on the first call and shared by later patterns; setting form to nullptr
    // beforehand gets a new one. The default damage of 7 is the value new_strikes() expects on the
    // waves.
    Task* pattern(int32_t layout, int32_t damage = 7)
    {
        if (!form)
            form = bench.spawn(10, [](Task* t) { t->life = 1; });
        return bench.spawn(10, guardian8_strike_pattern_create, {.ints = {0, damage, layout}, .ptrs = {form}});
    }
    struct Strike {
        float x;
        int32_t delay;
        bool operator==(const Strike&) const = default;
    };
    // The waves made since the last call, in the order they were made.
    std::vector<Strike> new_strikes()
    {
        std::vector<Task*> waves = ObjectBench::made_by(guardian8_strip_wave_create);
        // Serials give the order of creation, which the list of waves need not have.
        std::sort(waves.begin(), waves.end(), [](Task* a, Task* b) { return a->serial < b->serial; });
        std::vector<Strike> out;
        for (Task* w : waves) {
            // Waves from earlier volleys may still be alive, so serials already reported are
            // passed over. The list outlives a single pattern and keeps one layout's waves out of
            // the next layout's result.
            if (std::find(seen.begin(), seen.end(), w->serial) != seen.end())
                continue;
            seen.push_back(w->serial);
            EXPECT_EQ(w->ints[1], 2) << "kind 2";
            EXPECT_EQ(w->ints[2], 7) << "the pattern's damage";
            EXPECT_EQ(w->ptrs[0], form) << "owned by the form";
            // The floor line is 440 on the screen plus a vertical scroll of 100, so a test that
            // collects strikes has to scroll to y = 100 first.
            EXPECT_EQ(w->y, 440.0f + 100.0f) << "on the floor line";
            EXPECT_EQ(w->list, 10);
            out.push_back({w->x, w->ints[0]});
        }
        return out;
    }
};

TEST_F(Guardian8StrikePatternTest, VolleysComeOnThe31stUpdateThenEvery121AndFollowThePlayer)
{
    bench.scroll_to(640.0f, 100.0f);
    bench.player_move(900.0f, 392.0f);
    Task* p = pattern(0);
    // The counter starts at 90 and a volley comes on the update that finds it at 120, which then
    // sets it to 0. From 90 that is the 31st update, and from 0 the 121st, giving 31, 152, 273 and
    // 394.
    EXPECT_EQ(p->work[0], 90);
    EXPECT_EQ(p->work[1], int32_t(form->serial));
    EXPECT_EQ(p->pause_mask, 2u);
    EXPECT_EQ(p->draw_fn, nullptr);
    std::vector<int> at;
    std::vector<float> xs;
    const int lived = bench.frames_until_end(p, 600, [&](int n) {
        for (const Strike& s : new_strikes()) {
            at.push_back(n);
            xs.push_back(s.x);
            // The player moves after each volley, so the next must read the position afresh. P is
            // the player's x plus 20: 900 gives 920, then 950 gives 970.
            bench.player_move(900.0f + 50.0f * float(at.size()), 392.0f);
        }
    });
    EXPECT_EQ(at, (std::vector<int>{31, 152, 273}));
    EXPECT_EQ(lived, 394) << "the last volley's update ends the pattern";
    // The callback did not report the update that ended the pattern, so the fourth volley is
    // collected here.
    const std::vector<Strike> last = new_strikes();
    ASSERT_EQ(last.size(), 1u);
    xs.push_back(last[0].x);
    EXPECT_EQ(xs, (std::vector<float>{920.0f, 970.0f, 1020.0f, 1070.0f})) << "P at each volley";
}

TEST_F(Guardian8StrikePatternTest, EachLayoutSpawnsItsVolleysInOrder)
{
    bench.scroll_to(640.0f, 100.0f);
    // The player at x 740 gives P = 740 + 20 = 760, and Q is P less the scroll: 760 - 640 = 120.
    // Layout 1 is placed around P, layouts 2 and 3 at fixed screen places, and layout 4 at the
    // mirrored 640 - 120 = 520.
    bench.player_move(640.0f + 100.0f, 392.0f);  // P = 760, Q = 120
    const float P = 760.0f, sx = 640.0f;
    using V = std::vector<Strike>;
    const struct {
        int32_t layout;
        std::vector<V> volleys;
    } cases[] = {
        {1, {{{P - 220, 0}, {P + 220, 0}}, {{P - 100, 0}, {P + 100, 0}}, {{P - 120, 0}, {P + 120, 0}},
             {{P - 60, 0}, {P + 60, 0}}}},
        {2, {{{sx + 200, 30}, {sx + 440, 0}}, {{sx + 80, 0}, {sx + 560, 30}}, {{sx + 160, 0}, {sx + 480, 30}},
             {{sx + 240, 30}, {sx + 400, 0}}}},
        {3, {{{sx + 220, 0}, {sx + 420, 0}}, {{sx + 160, 0}, {sx + 480, 0}},
             {{sx + 120, 0}, {sx + 520, 0}, {sx + 220, 40}, {sx + 420, 40}}}},
        // A player at screen x 100 (Q 120) is mirrored to sx + 520.
        {4, {{{sx + 520, 30}}, {{sx + 520, 30}}, {{sx + 520, 30}}, {{sx + 520, 30}}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.layout);
        Task* p = pattern(k.layout);
        for (size_t n = 0; n < k.volleys.size(); n++) {
            SCOPED_TRACE(n);
            // Setting the counter to 120 makes the very next update fire. The update is called
            // directly without stepping the bench, so the waves are read with the delays they were
            // made with.
            p->work[0] = 120;
            const bool goes_on = guardian8_strike_pattern_update(p);
            EXPECT_EQ(new_strikes(), k.volleys[n]);
            EXPECT_EQ(goes_on, n + 1 < k.volleys.size()) << "ends with its last volley";
            EXPECT_EQ(p->work[0], 0);
        }
        task_kill_with_destroy(p);
    }
}

TEST_F(Guardian8StrikePatternTest, ANegativeLayoutIsDrawnFromTen)
{
    // Each of the five layouts stands twice among the ten entries, so they are equally likely; the
    // draw r is the index into the table.
    const int32_t layouts[10] = {3, 0, 1, 2, 3, 2, 4, 1, 4, 0};
    for (int r = 0; r < 10; r++) {
        SCOPED_TRACE(r);
        const int32_t seed = ObjectBench::rng_seed_giving(10, r);
        ASSERT_GE(seed, 0);
        // Seeding comes right before the spawn so that the pattern's draw is the one predicted.
        // The form that the first call also spawns draws nothing when created.
        bench.seed(uint32_t(seed));
        Task* p = pattern(-1);
        EXPECT_EQ(p->ints[2], layouts[r]);
        task_kill_with_destroy(p);
    }
}

TEST_F(Guardian8StrikePatternTest, ThePatternEndsWithItsFormOrPastNineSpentLives)
{
    const struct {
        const char* name;
        int32_t lives;
        bool form_gone;
        bool lives_on;
    } cases[] = {
        {"nine lives spent", 9, false, true},
        {"ten lives spent", 10, false, false},
        {"the form gone", 0, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new form for each case keeps the spent lives, or the killed form, of one case away
        // from the next.
        form = nullptr;
        Task* p = pattern(3);
        form->work[GUARDIAN8_LAST_WORK_LIVES] = k.lives;
        if (k.form_gone)
            task_kill_with_destroy(form);
        // One update takes the counter only from 90 to 91, so no volley is due and no strike may
        // appear, even where the pattern lives on.
        EXPECT_EQ(guardian8_strike_pattern_update(p), k.lives_on);
        EXPECT_TRUE(new_strikes().empty());
        task_kill_with_destroy(p);
    }
}

}  // namespace
