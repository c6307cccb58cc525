// The item-use word on the object bench: its letters and glyphs, the letters'
// schedule and flight, the screen-state holder it leaves once, its end, and
// what it draws.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/subslot.h"
#include "effects/effects_env.h"
#include "effects/item_word.h"
#include "effects/subweapon.h"
#include "gimmicks/flag_timers.h"
#include "player/progress.h"

namespace {

// Spawns a word through the item-use call, then steps the bench and reads the letters straight
// from the sub-slot pool in the task's ptrs[0]. Each letter passes through its own states: a delay
// of 5 frames per place, then flying, slowing and drifting. The word task registers its mode bit
// once the next to last letter has finished slowing, and the holder made for it outlives the word.
// A kind without letters has no pool, so letter() must not be used on it.
struct ItemWordTest : EffectsTest {
    Task* word(int32_t kind)
    {
        bench.player(100, 352);
        fx_spawn_item_use_effect(kind);
        return only(fx_item_word_create);
    }
    static SubSlot& letter(const Task* t, int i) { return static_cast<SubSlotPool*>(t->ptrs[0])->slots[i]; }
};

TEST_F(ItemWordTest, EachKindSpellsItsLettersAtItsAnglesWithNarrowIAndJ)
{
    const struct {
        int32_t kind;
        const char* letters;
        int32_t first, step;
    } kinds[] = {{0, "birth", 234, 18}, {1, "death", 234, 18}, {2, "marduk", 234, 18}, {3, "sabbat", 200, 28},
                 {4, "mu", 225, 90},   {5, "viy", 225, 45},   {6, "bahrun", 200, 28}, {7, "wjat", 200, 47},
                 {8, "abuto", 200, 37}, {9, "vetorisa", 200, 20}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // A fresh bench for each kind keeps the previous word's task out of this one's lookup.
        bench.stop();
        ASSERT_TRUE(bench.start());
        load_effect_sheets(bench);
        Task* t = word(k.kind);
        ASSERT_NE(t, nullptr);
        const int n = int(std::strlen(k.letters));
        EXPECT_EQ(t->work[FX_WORD_WORK_LAST], n - 1);
        ASSERT_EQ(static_cast<SubSlotPool*>(t->ptrs[0])->count, n);
        for (int i = 0; i < n; i++) {
            const SubSlot& s = letter(t, i);
            EXPECT_EQ(s.ints[1], k.letters[i]);
            // The glyph is turned by its flight angle less 180. "birth" fans out over 234, 252,
            // 270, 288 and 306 degrees, so its b is turned by 54.
            EXPECT_EQ(s.floats[FX_LETTER_FLOAT_ROTATION], float(k.first + i * k.step - 180));
            EXPECT_EQ(s.vars[FX_LETTER_VAR_DELAY].i, 5 * i);
        }
    }
    const struct {
        char code;
        float u, w;
    } glyphs[] = {{'a', 0, 40}, {'h', 280, 40}, {'i', 320, 20}, {'j', 340, 20}, {'k', 360, 40}, {'z', 960, 40}};
    // i and j share one 40-texel cell as two halves, which shifts the later letters back by one
    // cell. Counting a as 0, z is 25 and starts at 40 x 24 = 960.
    for (const auto& g : glyphs) {
        SubSlotPool* pool = task_subslot_pool_create(1);
        // The initialiser reads pushed arguments, so their order matters: the letter code is the
        // second int, read back as ints[1] above. No task owns this pool, hence the free by hand.
        task_push_ptr(nullptr);
        task_push_int(0);
        task_push_int(g.code);
        task_push_int(270);
        SubSlot* s = task_subslot_start(pool, fx_item_word_letter_init);
        EXPECT_EQ(s->floats[FX_LETTER_FLOAT_U], g.u) << g.code;
        EXPECT_EQ(s->floats[FX_LETTER_FLOAT_V], 440.0f);
        EXPECT_EQ(s->floats[FX_LETTER_FLOAT_W], g.w) << g.code;
        task_subslot_pool_free(pool);
    }
}

TEST_F(ItemWordTest, LettersPopOutEveryFiveFramesFlyFortyPixelsAndTheWordRegistersItsModeBitOnce)
{
    Task* t = word(0);
    EXPECT_EQ(t->x, 120.0f);
    EXPECT_EQ(t->y, 364.0f);
    std::vector<int> started(5, 0), slowed(5, 0), sounds_at;
    int registered_at = 0;
    const int frames = bench.frames_until_end(t, 400, [&](int n) {
        for (int i = 0; i < 5; i++) {
            // 0 means not yet seen, which works because frames count from 1.
            if (!started[i] && letter(t, i).t.i >= FX_LETTER_FLYING)
                started[i] = n;
            if (!slowed[i] && letter(t, i).t.i >= FX_LETTER_SLOWING)
                slowed[i] = n;
        }
        if (!registered_at && t->state == FX_WORD_REGISTERED)
            registered_at = n;
        // At most one entry is added a frame, so the list matches started only if each letter
        // sounds once, on the frame it appears.
        if (bench.sounds.size() > sounds_at.size())
            sounds_at.push_back(n);
    });
    EXPECT_EQ(started, (std::vector<int>{1, 6, 11, 16, 21}));
    EXPECT_EQ(sounds_at, started);
    EXPECT_EQ(bench.sound_ids(), std::vector<int>(5, 165));
    EXPECT_EQ(bench.sounds[0].pitch, -350.0f);
    EXPECT_EQ(bench.sounds[0].volume, 1.0f);
    // At 2.5 pixels a frame, 16 frames give exactly 40, which is not yet past it; the 17th gives
    // 42.5.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(slowed[i], started[i] + 17) << "past 40 px on the 17th flying frame";
    // The fourth letter stops slowing 30 frames on: the word registers then.
    EXPECT_GE(registered_at, started[3] + 17 + 30);
    EXPECT_LE(registered_at, started[3] + 17 + 31);
    EXPECT_GT(frames, registered_at);
    EXPECT_EQ(ObjectBench::count_made_by(gim_screen_state_create), 1) << "one holder, kept on this screen";
    EXPECT_NE(world_test_mode_bit(0), 0u);
    EXPECT_EQ(world_test_mode_bit(1), 0u);
}

TEST_F(ItemWordTest, FirstLetterFliesUpAndOutAlongItsFlattenedAngle)
{
    Task* t = word(4);  // "mu": 225 and 315 degrees
    bench.step(18);
    const SubSlot& m = letter(t, 0);
    ASSERT_EQ(m.t.i, FX_LETTER_SLOWING);
    // The first of the 18 frames only releases the letter, leaving 17 of flight. Only the vertical
    // part is scaled by 0.6: x is 120 - 30.05 = 89.95 and y is 364 - 18.03 = 345.97.
    EXPECT_NEAR(m.x, 120.0f - 42.5f * 0.70710678f, 0.01f);
    EXPECT_NEAR(m.y, 364.0f - 42.5f * 0.6f * 0.70710678f, 0.01f);
    EXPECT_EQ(m.vars[FX_LETTER_VAR_ALPHA].i, 255);
}

TEST_F(ItemWordTest, TwoLetterWordRegistersAsSoonAsItsFirstLetterHasSlowed)
{
    Task* t = word(4);
    int drifting = 0, registered = 0;
    bench.frames_until_end(t, 400, [&](int n) {
        if (!drifting && letter(t, 0).t.i >= FX_LETTER_DRIFTING)
            drifting = n;
        if (!registered && t->state == FX_WORD_REGISTERED)
            registered = n;
    });
    EXPECT_GT(drifting, 0);
    // With two letters the next to last is the first one, so no later letter is waited for.
    EXPECT_EQ(registered, drifting);
    EXPECT_NE(world_test_mode_bit(4), 0u);
}

TEST_F(ItemWordTest, KindsOutsideTheTableEndAtTheirFirstUpdateWithNothingShown)
{
    // The table holds kinds 0 to 9, so -1 and 10 lie just outside its two ends.
    for (int32_t kind : {-1, 10, 255}) {
        SCOPED_TRACE(kind);
        bench.stop();
        ASSERT_TRUE(bench.start());
        load_effect_sheets(bench);
        Task* t = word(kind);
        EXPECT_EQ(t->state, FX_WORD_NONE);
        EXPECT_EQ(t->ptrs[0], nullptr);
        EXPECT_EQ(bench.frames_until_end(t, 5), 1);
        EXPECT_TRUE(bench.sounds.empty());
        EXPECT_EQ(ObjectBench::count_made_by(gim_screen_state_create), 0);
    }
}

TEST_F(ItemWordTest, WithoutAPlayerNothingStarts)
{
    // Called directly because word() would place a player first.
    fx_spawn_item_use_effect(0);
    EXPECT_EQ(ObjectBench::count_made_by(fx_item_word_create), 0);
}

TEST_F(ItemWordTest, DrawsOneAdditiveGlyphPerShownLetter)
{
    Task* t = word(5);  // "viy"
    bench.step(7);      // v and i out
    // v is released on frame 1 and i on frame 6, while y waits until frame 11, so two letters are
    // counted here.
    ASSERT_EQ(t->work[FX_WORD_WORK_COUNTED], 2);
    const std::vector<BenchDraw>& d = bench.draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, "01effect.png");
    EXPECT_EQ(d[0].blend, 4);
    ASSERT_EQ(d[0].quad_count(), 2u);
    EXPECT_EQ(d[0].quad(0)[0].colour >> 24, 90u) << "v: six flying frames of 15";
    EXPECT_EQ(d[0].quad(1)[0].colour >> 24, 15u) << "i: its first";
    // i's glyph is 20 wide, turned by 225 + 45 - 180 = 90 degrees: its top edge runs down.
    EXPECT_NEAR(d[0].quad(1)[1].y - d[0].quad(1)[0].y, 19.6f, 0.05f);
}

}  // namespace
