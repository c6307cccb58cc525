// The ending on the object bench with texts and scene maps of the tests' own:
// the second scene's timeline (its clock, its commands, the one-frame signals,
// the earned guests over flag sets and play times) and its closing back to the
// title, the first scene's walkers and wash, and the scene objects frame by
// frame.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/game_flags.h"
#include "core/pacing.h"
#include "core/task.h"
#include "data/text.h"
#include "data/text_env.h"
#include "effects/fx.h"
#include "effects/puff.h"
#include "input/bindings.h"
#include "render/fade.h"
#include "screens/ending.h"
#include "screens/title.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "support/text_writer.h"
#include "world/bg.h"
#include "world/objects.h"
#include "world/tile_fixture.h"
#include "world/wipe.h"
#include "world/world.h"

namespace {

// The table ends at the guest text, so every other text index the tests assign has to lie below
// it.
constexpr int TEXT_COUNT = SEQ_TEXT_GUESTS + 1;

// Values are 16-bit words; a negative number has to be cast through int16_t first, as the depths
// and roll offsets below are.
TextCodes numbers(std::initializer_list<uint16_t> v)
{
    return text_number_list(std::vector<uint16_t>(v));
}

// A timeline line: at ms, the command and its arguments.
TextCodes event(int32_t ms, uint16_t command, std::initializer_list<uint16_t> args = {})
{
    // The time goes into two words, seconds and remaining milliseconds, because one 16-bit word
    // would end at 65535 ms: 2400 becomes 2, 400.
    std::vector<uint16_t> v = {uint16_t(ms / 1000), uint16_t(ms % 1000), command};
    v.insert(v.end(), args.begin(), args.end());
    return text_number_list(v);
}

// Guest position line n of text 979: x 10n, y 300 + n, depth -60 - n.
float line_x(int n)
{
    return float(10 * n);
}

// What the one-frame signal watcher saw in each frame's updates.
std::vector<uint32_t> seen_signals;

// Records flag word 3 from inside the update pass, because the one-frame bits are already cleared
// when bench.step() returns. The tests make it in list 1 with the scene in list 0, and it sees a
// bit in the same frame the scene raises it. The vector is global since a lambda used as a plain
// function pointer can't capture.
void signal_watcher_create(Task* t)
{
    t->update_fn = [](Task*) {
        seen_signals.push_back(flag_words[3]);
        return true;
    };
}

// Owns the maps and texts that the tests run on. The global scene_maps points into this object, so
// the members have to outlive the tasks that read them. Tests either run a whole scene, which
// moves its own clock under bench.step(), or make a single object and move the clock with tick().
struct EndingTest : ObjectBenchTest {
    // One room for each layer of the second scene; the first scene map shares them and its layers
    // use rooms 0 to 3.
    std::vector<TileRoom> rooms = std::vector<TileRoom>(SEQ_SECOND_LAYERS);
    std::vector<RoomMap> room_maps;
    FieldMap scenes[SCENE_MAP_COUNT] = {};
    std::vector<uint16_t> text_image;
    std::vector<TextCodes> texts = std::vector<TextCodes>(TEXT_COUNT);
    std::vector<uint8_t> glyph_widths;
    // Kept as a float so that the fractions add up: three ticks give 50 ms, where adding a
    // truncated 16 would give 48.
    float clock = 0.0f;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        input_script_start();
        for (TileRoom& r : rooms) {
            r.add_layer(32, 24);
            // A single row of tiles at row 20 is enough to give the layer something to draw.
            for (int x = 0; x < 32; x++)
                r.set(0, 0, x, 20, tile_word(3, 1));
            r.finish();
            room_maps.push_back(r.room);
        }
        // Pointers into room_maps are taken only after the last push_back, since a growing vector
        // would move its elements.
        for (int m : {SEQ_SCENE_MAP_FIRST, SEQ_SCENE_MAP_SECOND}) {
            scenes[m].rooms = room_maps.data();
            scenes[m].room_count = int32_t(room_maps.size());
        }
        scene_maps = scenes;
        std::vector<TextCodes> words(SEQ_LINE_CLEAR_LABEL + 1, text_ascii_codes("-"));
        for (int d = 0; d < 10; d++)
            words[size_t(20 + d)] = text_ascii_codes(std::string(1, char('0' + d)));
        words[SEQ_LINE_SEPARATOR] = text_ascii_codes(":");
        words[SEQ_LINE_MESSAGE] = text_ascii_codes("THANKS");
        words[SEQ_LINE_CLEAR_LABEL] = text_ascii_codes("TIME");
        texts[SEQ_TEXT_WORDS] = text_join_lines(words);
        std::vector<TextCodes> guests;
        for (int n = 0; n <= 24; n++)
            guests.push_back(numbers({uint16_t(line_x(n)), uint16_t(300 + n), uint16_t(int16_t(-60 - n))}));
        texts[SEQ_TEXT_GUESTS] = text_join_lines(guests);
        // Holds just the two header numbers and no items; the roll command is expected to hand 100
        // and 2046 on to the roll it makes.
        texts[SEQ_TEXT_ROLL] = text_join_lines({numbers({100, 2046}), {}});
        seen_signals.clear();
    }
    void TearDown() override
    {
        text_env_reset();
        ObjectBenchTest::TearDown();
    }
    // Installs the texts as they stand at the call, so a test has to change its lines beforehand.
    void install() { TextTest::install(text_base_table, text_image, texts); }
    void timeline(const std::vector<TextCodes>& lines) { texts[SEQ_TEXT_TIMELINE] = text_join_lines(lines); }
    // Installs the texts itself, so timeline() has to come before it. List 0 is where the first
    // scene's successor is expected too.
    Task* second()
    {
        install();
        return bench.create(0, seq_ending_part2_create);
    }
    // Frames for objects made without a scene, the clock moved as a scene moves it.
    void tick(int n = 1)
    {
        // The clock moves before the step, so the objects' updates see the new time: 16, 33, 50,
        // 66, 83 and so on.
        for (int i = 0; i < n; i++) {
            clock += 16.66666666f;
            seq_clock_ms = int32_t(clock);
            bench.step();
        }
    }
    void press_confirm()
    {
        // Takes two frames, one with the key down and one with it up, so that the next call counts
        // as a new press.
        input_script_keys({ACTION_CONFIRM});
        bench.step();
        input_script_keys({});
        bench.step();
    }
    // Ended tasks drop out of the count, which lets tests use it to see that an object has gone.
    static size_t count(TaskFn creator) { return ObjectBench::made_by(creator).size(); }
    static std::vector<BenchSound> music()
    {
        // The sound log runs on until a test clears it, so clear bench.sounds first when only
        // later music should count.
        std::vector<BenchSound> out;
        for (const BenchSound& s : ObjectBench::current->sounds)
            if (s.kind == BenchSound::music)
                out.push_back(s);
        return out;
    }
};

// ---- the timeline ----

TEST_F(EndingTest, EventsFireOnTheFirstFrameWhoseClockPassesTheirTimeInLineOrder)
{
    // Frame clocks: 16, 33, 50, 66.
    timeline({event(0, SEQ_CMD_SIGNAL_A), event(16, SEQ_CMD_SIGNAL_B), event(33, SEQ_CMD_SIGNAL_C),
              event(50, SEQ_CMD_GUEST), event(50, SEQ_CMD_GUEST), event(66, SEQ_CMD_GUEST)});
    Task* scene = second();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->work[SEQ_WORK_EVENTS], 6);
    bench.create(1, signal_watcher_create);
    bench.step(4);
    ASSERT_EQ(seen_signals.size(), 4u);
    // An event needs a clock strictly past its time. Clock 16 passes 0 and gives A, 33 passes 16
    // and gives B, 50 passes 33 and gives C, and 66 passes 50, where two guest events raise no
    // signal.
    const uint32_t bits[4] = {SEQ_FW3_SIGNAL_A, SEQ_FW3_SIGNAL_B, SEQ_FW3_SIGNAL_C, 0};
    for (size_t f = 0; f < 4; f++)
        EXPECT_EQ(seen_signals[f] & SEQ_FW3_ONE_FRAME, bits[f]) << "frame " << f + 1;
    EXPECT_EQ(flag_words[3] & SEQ_FW3_ONE_FRAME, 0u) << "cleared at the end of the frame";
    // Both events of 50 ms fired on frame 4, the first line taking evaluation 0 and lane line 2.
    const auto guests = ObjectBench::made_by(seq_guest_sprite_create);
    ASSERT_EQ(guests.size(), 2u);
    for (Task* g : guests)
        EXPECT_EQ(g->floats[SEQ_OBJ_FLOAT_TARGET], line_x(g->ints[0])) << "picture k + 2 on line k + 2";
    EXPECT_EQ(scene->work[SEQ_WORK_NEXT_LINE], 5) << "66 ms waits for a clock past it";
    bench.step();
    EXPECT_EQ(count(seq_guest_sprite_create), 3u);
}

TEST_F(EndingTest, EveryCommandMakesItsObjectOrSetsItsBit)
{
    // One row for each command. A null creator means that no task may appear, and the last row is
    // a number outside the commands, which has to be skipped without effect.
    struct Case {
        uint16_t command;
        TaskFn made;
        uint32_t fw3;  // seen by the objects' updates
        bool kept;     // still set after the frame
    } cases[] = {
        {SEQ_CMD_UNWASH, seq_scene_unwash_create, 0, false},
        {SEQ_CMD_ACTOR, seq_actor_create, 0, false},
        {SEQ_CMD_SCROLL, seq_scroll_ramp_create, 0, false},
        {SEQ_CMD_MESSAGE, seq_message_create, 0, false},
        {SEQ_CMD_ROLL, seq_staff_roll_create, 0, false},
        {SEQ_CMD_DARKEN, seq_scene_darken_create, 0, false},
        {SEQ_CMD_LIGHT, seq_rising_light_create, 0, false},
        {SEQ_CMD_SIGNAL_A, nullptr, SEQ_FW3_SIGNAL_A, false},
        {SEQ_CMD_SIGNAL_B, nullptr, SEQ_FW3_SIGNAL_B, false},
        {SEQ_CMD_SIGNAL_C, nullptr, SEQ_FW3_SIGNAL_C, false},
        {SEQ_CMD_GUEST, seq_guest_sprite_create, 0, false},
        {SEQ_CMD_SIGNAL_D, nullptr, SEQ_FW3_SIGNAL_D, true},
        {SEQ_CMD_SIGNAL_E, nullptr, SEQ_FW3_SIGNAL_E, false},
        {SEQ_CMD_SIGNAL_F, nullptr, SEQ_FW3_SIGNAL_F, false},
        {SEQ_CMD_FINALE, seq_finale_walker_create, 0, false},
        {15, nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Tasks and flags are cleared for each row, because signal D outlives its frame and would
        // show up in the rows after it.
        task_clear_all();
        flag_words[3] = flag_words[4] = 0;
        seen_signals.clear();
        // Every command gets the same three arguments. The actor passes them on, while the roll is
        // expected to take its two numbers from its own text instead.
        timeline({event(0, c.command, {5, 300, 1})});
        Task* scene = second();
        bench.create(1, signal_watcher_create);
        // Counted after the scene and the watcher exist, so that any difference after the step
        // comes from the command alone.
        const int before = ObjectBench::live_tasks();
        bench.step();
        ASSERT_EQ(seen_signals.size(), 1u);
        // The running bit belongs to the scene rather than the command, so it is masked out of
        // both comparisons.
        EXPECT_EQ(seen_signals[0] & ~SEQ_FW3_RUNNING, c.fw3);
        EXPECT_EQ(flag_words[3] & ~SEQ_FW3_RUNNING, c.kept ? c.fw3 : 0u);
        // The timeline moves on whatever the command was; an unknown one must not hold up the
        // lines behind it.
        EXPECT_EQ(scene->work[SEQ_WORK_NEXT_LINE], 1);
        if (!c.made) {
            EXPECT_EQ(ObjectBench::live_tasks(), before) << "nothing made";
            continue;
        }
        const auto made = ObjectBench::made_by(c.made);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->list, 1);
        if (c.command == SEQ_CMD_ACTOR) {
            EXPECT_EQ(made[0]->ints[0], 5);
            EXPECT_EQ(made[0]->ints[1], 300);
            EXPECT_EQ(made[0]->ints[2], 1);
            EXPECT_EQ(made[0]->y, 286.0f) << "the second actor";
        }
        if (c.command == SEQ_CMD_SCROLL)
            EXPECT_EQ(flag_words[4] & SEQ_FW4_SCROLLING, SEQ_FW4_SCROLLING);
        if (c.command == SEQ_CMD_ROLL) {
            EXPECT_EQ(made[0]->ints[0], 100);
            EXPECT_EQ(made[0]->ints[1], 2046);
        }
    }
}

// Flags and items that earn every guest.
void earn_everything(ObjectBench& bench)
{
    // Play time is left alone here, and three of the guests depend on it, so a caller has to set
    // play_time_ms as well.
    for (int f = 209; f <= 225; f++)
        game_flags[f] = 2;
    for (auto [flag, value] : std::initializer_list<std::pair<int, uint8_t>>{
             {280, 1}, {245, 2}, {900, 9}, {852, 10}, {808, 45}, {119, 28}, {235, 1}, {902, 4}, {262, 2},
             {903, 1}, {904, 1}, {905, 1}, {906, 1}, {925, 1}})
        game_flags[flag] = value;
    for (int item = 0; item < INV_ITEM_COUNT; item++)
        bench.own(item);
}

TEST_F(EndingTest, CommandTenShowsTheEarnedGuestsOnTheirLanes)
{
    std::vector<TextCodes> lines;
    // Events run from 0 to 2400 ms, two more than there are guests, so the last two find nobody
    // left to show even when everything is earned.
    for (int e = 0; e < 25; e++)
        lines.push_back(event(100 * e, SEQ_CMD_GUEST));
    timeline(lines);

    // Nothing earned beyond the first five: the first five events show them, later ones nothing.
    play_time_ms = 144000001;
    Task* scene = second();
    // Thirty frames bring the clock to 500 ms. Events 0 to 400 have fired by then, while the one
    // at 500 still waits for a clock past it.
    bench.step(30);
    std::set<std::tuple<int, int>> seen;
    // Pairs of picture and target x in a set, so the order in which the bench lists the tasks
    // doesn't matter.
    for (Task* g : ObjectBench::made_by(seq_guest_sprite_create))
        seen.insert({g->ints[0], int(g->floats[SEQ_OBJ_FLOAT_TARGET])});
    EXPECT_EQ(seen, (std::set<std::tuple<int, int>>{{2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}}));
    // Another 120 frames reach 2500 ms, past the last event, and the 20 remaining events must add
    // nobody.
    bench.step(120);
    EXPECT_EQ(count(seq_guest_sprite_create), 5u);
    EXPECT_EQ(count(seq_guest_anim_create) + count(seq_guest_wave_create) + count(seq_guest_swing_create) +
                  count(seq_guest_big_create),
              0u);
    // With no guest left to choose, the last event leaves -1 as the choice.
    EXPECT_EQ(scene->work[SEQ_WORK_CHOSEN], -1);

    // Everything earned: each evaluation's class on its line.
    task_clear_all();
    earn_everything(bench);
    // The smallest of the three play time limits, so the guests of all three are earned at once.
    play_time_ms = 36000000;
    second();
    bench.step(150);
    // What to look for in one guest; a -1 leaves that property uncompared, for classes where the
    // test has nothing to match it with.
    struct Made {
        TaskFn creator;
        int picture;  // -1 none
        int line;     // -1 none
    };
    std::vector<Made> expected = {
        {seq_guest_sprite_create, 2, 2},   {seq_guest_sprite_create, 3, 3},   {seq_guest_sprite_create, 4, 4},
        {seq_guest_sprite_create, 5, 5},   {seq_guest_sprite_create, 6, 6},   {seq_guest_sprite_create, 7, 7},
        {seq_guest_anim_create, 8, 8},     {seq_guest_sprite_create, 9, 9},   {seq_guest_sprite_create, 10, 10},
        {seq_guest_anim_create, 11, 11},   {seq_guest_sprite_create, 12, 12}, {seq_guest_sprite_create, 13, 13},
        {seq_guest_sprite_create, 14, 14}, {seq_guest_sprite_create, 15, 15}, {seq_guest_anim_create, 16, 16},
        {seq_guest_sprite_create, 17, 17}, {seq_guest_wave_create, -1, 18},   {seq_guest_anim_create, 19, 19},
        {seq_guest_anim_create, 20, 20},   {seq_guest_sprite_create, 21, 21}, {seq_guest_swing_create, -1, -1},
        {seq_guest_sprite_create, 23, 23}, {seq_guest_big_create, -1, 24},
    };
    for (const Made& m : expected) {
        SCOPED_TRACE(m.line);
        bool found = false;
        // Several guests share one creator, so the whole class is searched for one that matches
        // both picture and line.
        for (Task* g : ObjectBench::made_by(m.creator)) {
            if (m.picture >= 0 && g->ints[0] != m.picture)
                continue;
            if (m.line >= 0 && g->floats[SEQ_OBJ_FLOAT_TARGET] != line_x(m.line))
                continue;
            found = true;
            if (m.line >= 0)
                EXPECT_EQ(g->floats[0], float(-60 - m.line)) << "the line's depth";
        }
        EXPECT_TRUE(found);
    }
    // The loop above only proves that each expected guest is present; a total of 23 also rules out
    // duplicates and extras.
    EXPECT_EQ(count(seq_guest_sprite_create) + count(seq_guest_anim_create) + count(seq_guest_wave_create) +
                  count(seq_guest_swing_create) + count(seq_guest_big_create),
              23u);
}

TEST_F(EndingTest, PlayTimeGuestsAreEarnedUpToTheirLimitExactly)
{
    // The limits are 10, 20 and 40 hours, at 3600000 ms an hour. Each is still earned at the limit
    // itself and lost one millisecond later.
    struct Case {
        int32_t k, limit;
    } cases[] = {{18, 36000000}, {16, 72000000}, {13, 144000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        play_time_ms = c.limit;
        EXPECT_TRUE(seq_evaluation_holds(c.k));
        play_time_ms = c.limit + 1;
        EXPECT_FALSE(seq_evaluation_holds(c.k));
    }
    // Evaluations run from 0 to 22, so these are the first indices outside either end, and both
    // must answer no.
    EXPECT_FALSE(seq_evaluation_holds(23));
    EXPECT_FALSE(seq_evaluation_holds(-1));
}

TEST_F(EndingTest, GuestLanesSkipTheLinesOfOtherGuests)
{
    // An idle task that serves only to hold the two lane counters; it never updates, so nothing
    // but the calls below moves them.
    Task* t = bench.create(5, [](Task* t) { t->update_fn = nullptr; });
    t->work[SEQ_WORK_LANE_A] = SEQ_LANE_A_START;
    t->work[SEQ_WORK_LANE_B] = SEQ_LANE_B_START;
    std::vector<int> a, b;
    // The value is noted before each step, so the first entry is the lane's start.
    for (int i = 0; i < 16; i++) {
        a.push_back(t->work[SEQ_WORK_LANE_A]);
        seq_guest_lane_a_next(t);
    }
    for (int i = 0; i < 7; i++) {
        b.push_back(t->work[SEQ_WORK_LANE_B]);
        seq_guest_lane_b_next(t);
    }
    // Lane A goes from 7 to 10 because 8 and 9 are not its lines, and likewise passes over 11, 16,
    // 18 to 20 and 22.
    EXPECT_EQ(a, (std::vector<int>{2, 3, 4, 5, 6, 7, 10, 12, 13, 14, 15, 17, 21, 23, 24, 25}));
    // Lane B moves through lines that lane A passes over until 20; its last value, 21, occurs in
    // both lists.
    EXPECT_EQ(b, (std::vector<int>{8, 9, 11, 16, 19, 20, 21}));
}

// ---- the closing ----

TEST_F(EndingTest, ConfirmAfterTheClearTimeFadesOutToAFreshTitle)
{
    timeline({event(5000, SEQ_CMD_LIGHT)});
    Task* scene = second();
    // This bit and flag 300 are markers of old game state; both have to be gone once the title is
    // up.
    flag_words[4] |= 0x800;
    game_flags[300] = 7;
    bench.step(10);
    press_confirm();
    EXPECT_TRUE(ObjectBench::made_by(fade_create).empty()) << "not before the clear time allows it";
    EXPECT_EQ(scene->work[SEQ_WORK_CLOSING], 0);

    // The clear time object raises this bit when it is fully shown; setting it by hand saves
    // running the scene that far.
    flag_words[3] |= SEQ_FW3_CLOSABLE;
    bench.sounds.clear();
    // The second press falls while the fade is running and must not start another fade or stop the
    // music again.
    press_confirm();
    press_confirm();
    const auto fades = ObjectBench::made_by(fade_create);
    ASSERT_EQ(fades.size(), 1u) << "one press, one fade";
    EXPECT_EQ(std::vector<int32_t>(fades[0]->ints, fades[0]->ints + 5), (std::vector<int32_t>{6, 6, 6, 0, 1}));
    const auto m = music();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(std::make_tuple(m[0].id, m[0].mode, m[0].fade), std::make_tuple(-1, int(BGM_MODE_STOP), 240));

    // The timeline goes on under the fade.
    int frames = 0;
    // The title is made only after the fade, so the loop waits for it, with a cap of 400 frames so
    // that a title that fails to come ends in a failed check rather than a hang.
    while (!ObjectBench::made_by(title_create).size() && frames < 400) {
        bench.step();
        frames++;
        if (!(flag_words[0] & FADE_FW0_REACHED) && seq_clock_ms > 5016 && scene->active)
            EXPECT_EQ(count(seq_rising_light_create), 1u);
    }
    const auto titles = ObjectBench::made_by(title_create);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->list, 0);
    EXPECT_EQ(titles[0]->ints[0], 0);
    const auto clearers = ObjectBench::made_by(game_frame_clear_create);
    ASSERT_EQ(clearers.size(), 1u);
    EXPECT_EQ(clearers[0]->list, 59);
    EXPECT_TRUE(ObjectBench::made_by(seq_ending_part2_create).empty());
    EXPECT_TRUE(ObjectBench::made_by(seq_rising_light_create).empty()) << "every task cleared";
    EXPECT_NE(inactive_overlay_task, nullptr);
    EXPECT_EQ(flag_words[3] & SEQ_FW3_RUNNING, 0u);
    EXPECT_EQ(flag_words[4] & 0x800, 0u) << "the ending keeps nothing";
    EXPECT_EQ(game_flags[300], 0) << "a fresh game state";
    EXPECT_EQ(input_lock_mask, -1);
    EXPECT_EQ(task_pending_first, 0);
    EXPECT_EQ(task_pending_end, 26);
}

// Records of the pool taken by idle tasks until none is left; the last kept.
std::vector<Task*> fill_pool()
{
    std::vector<Task*> fillers;
    // task_create returns null when the pool has no record left, which ends the loop. The fillers
    // have no update and so hold their records until a test kills them.
    while (Task* t = task_create(30, [](Task*) {}))
        fillers.push_back(t);
    return fillers;
}

TEST_F(EndingTest, WithoutARecordTheSceneGoesOnAsIfWashedOrFaded)
{
    install();
    Task* first = bench.create(0, seq_ending_part1_create);
    // Killing the walkers with their destroy step brings seq_live_sprites to 0, which the scene
    // takes to mean that both have left the screen.
    for (TaskFn walker : {seq_walker_a_create, seq_walker_b_create})
        task_kill_with_destroy(ObjectBench::only(walker));
    ASSERT_EQ(seq_live_sprites, 0);
    // The pool is filled before the step in which the scene wants to make its wash, so that this
    // creation fails.
    std::vector<Task*> fillers = fill_pool();
    bench.step();
    EXPECT_EQ(first->state, SEQ_FIRST_WASHING);
    // A wash that doesn't exist can't report its end, so the scene marks itself washed; otherwise
    // it would wait for ever.
    EXPECT_EQ(first->work[SEQ_WORK_WASHED], 1) << "no wash: as if white";
    bench.step();
    // The creator is compared as well as the active bit, since a freed record can be taken by
    // another task.
    EXPECT_TRUE(first->active && first->create_fn == seq_ending_part1_create) << "waits for a record";
    // Freeing one record is enough for the next try, which shows that the scene retries each frame
    // instead of giving up.
    task_kill(fillers.back());
    fillers.pop_back();
    bench.step();
    Task* scene = ObjectBench::only(seq_ending_part2_create);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(ObjectBench::made_by(seq_layers_unwash_create).empty()) << "ended with the set it colours";
    EXPECT_TRUE(ObjectBench::made_by(seq_scroll_ramp_create).empty());

    // The closing fade cannot be made: the close comes without it.
    fillers = fill_pool();
    flag_words[3] |= SEQ_FW3_CLOSABLE;
    press_confirm();
    EXPECT_TRUE(ObjectBench::made_by(fade_create).empty());
    // With no fade to wait for, the close comes a single frame after the press.
    bench.step();
    const auto titles = ObjectBench::made_by(title_create);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->ints[0], 0) << "no argument left behind by the fade that was not made";
}

// ---- the first scene ----

TEST_F(EndingTest, FirstSceneWalkersCrossThenTheWashLeadsToTheSecondScene)
{
    // Both ways in for the second walker run through the same checks; flag 874 decides between
    // walking and jumping in.
    for (uint8_t jumping : {0, 1}) {
        SCOPED_TRACE(int(jumping));
        task_clear_all();
        game_flags[874] = jumping;
        install();
        Task* first = bench.create(0, seq_ending_part1_create);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(flag_words[3] & SEQ_FW3_RUNNING, SEQ_FW3_RUNNING);
        auto* set = static_cast<BgLayerSet*>(first->ptrs[SEQ_PTR_SET]);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->scene, &scene_maps[SEQ_SCENE_MAP_FIRST]);
        ASSERT_EQ(set->layer_count, 4);
        // Layers nearer the front have a higher depth and scroll faster, up to 1.4 times the set's
        // speed on the last one.
        const int32_t depths[4] = {-130, -108, -80, -68};
        const float factors[4] = {0.5f, 1.0f, 1.1f, 1.4f};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(set->layers[i].room, i);
            EXPECT_EQ(set->layers[i].task->depth, depths[i]);
            EXPECT_EQ(set->layers[i].factor_x, factors[i]);
            EXPECT_EQ(set->layers[i].colour_mode, BG_COLOUR_ADD);
        }
        Task* a = ObjectBench::only(seq_walker_a_create);
        Task* b = ObjectBench::only(seq_walker_b_create);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(seq_live_sprites, 2);
        bench.step();
        // Unwashing at 0.51 a ms: 255 - 0.51 x 16 on the first frame.
        EXPECT_EQ(set->layers[3].colour[0], uint8_t(255.0f - 0.51f * 16.0f));
        EXPECT_FLOAT_EQ(set->speed_x, -0.05f);
        // One step of 3 px from -160.
        EXPECT_FLOAT_EQ(a->x, -157.0f);
        // Walking, it has made its first 3 px from -40; jumping, it still waits at its own start
        // of -140.
        EXPECT_FLOAT_EQ(b->x, jumping ? -140.0f : -37.0f);
        // That makes 40 frames in all, and 40 x 0.05 is the full speed of 2. The unwash is over as
        // well, since 255 at 0.51 a ms takes 500 ms and 40 frames are about 667.
        bench.step(39);
        EXPECT_NEAR(set->speed_x, -2.0f, 0.00001f) << "ramped 0.05 a frame";
        EXPECT_EQ(set->layers[0].colour[0], 0);
        // Ten further frames show that the speed stays at its limit instead of ramping on.
        bench.step(10);
        EXPECT_FLOAT_EQ(set->speed_x, -2.0f);

        // References rather than plain pointers, because a walker's record may be reused once it
        // has ended; alive() still tells the two apart.
        const TaskRef held_a(a), held_b(b);
        // Counting starts at 50, the frames already stepped above (1 + 39 + 10), so the ends are
        // in frames since the scene was made.
        int frames = 50, end_a = 0, end_b = 0;
        while (frames < 600 && !ObjectBench::made_by(seq_layers_wash_create).size()) {
            bench.step();
            frames++;
            if (!end_a && !held_a.alive())
                end_a = frames;
            if (!end_b && !held_b.alive())
                end_b = frames;
        }
        // From -160 at 3 a frame, the first walker is past 640 on frame 267; the
        // second from -40 on frame 227, later when it jumps in.
        EXPECT_EQ(end_a, 267);
        if (!jumping)
            EXPECT_EQ(end_b, 227);
        else
            EXPECT_GT(end_b, 227);
        EXPECT_EQ(frames, std::max(end_a, end_b) + 1) << "the wash starts once both have left";
        EXPECT_EQ(seq_live_sprites, 0);
        EXPECT_EQ(first->state, SEQ_FIRST_WASHING);
        frames = 0;
        while (frames < 100 && ObjectBench::made_by(seq_ending_part2_create).empty()) {
            bench.step();
            frames++;
        }
        EXPECT_EQ(frames, 31) << "0.51 a ms reaches white after 500 ms";
        const auto seconds = ObjectBench::made_by(seq_ending_part2_create);
        ASSERT_EQ(seconds.size(), 1u);
        EXPECT_EQ(seconds[0]->list, 0);
        EXPECT_TRUE(ObjectBench::made_by(seq_ending_part1_create).empty());
        EXPECT_EQ(seq_clock_ms, 16) << "a new clock, stepped once in the frame it was made";
    }
}

TEST_F(EndingTest, TheSecondWalkerJumpsInWhenFlag874IsSet)
{
    game_flags[874] = 1;
    install();
    // Made without its scene: this walker counts frames rather than reading the scene's clock, so
    // plain steps are enough.
    Task* b = bench.create(1, seq_walker_b_create);
    // The wait lasts 60 frames, checked on both sides: still waiting at 59, falling at 60.
    bench.step(59);
    EXPECT_EQ(b->state, SEQ_WALKER_WAIT);
    EXPECT_FLOAT_EQ(b->x, -140.0f);
    bench.step();
    EXPECT_EQ(b->state, SEQ_WALKER_FALL);
    // The test keeps its own copy of the fall speed, adding 0.15 a frame up to 9. It first reaches
    // 4 on the 66th addition, at about 4.1.
    float vy = -5.8f;
    int frames = 0;
    while (b->state == SEQ_WALKER_FALL && frames < 200) {
        bench.step();
        vy = std::min(vy + 0.15f, 9.0f);
        frames++;
    }
    EXPECT_EQ(b->state, SEQ_WALKER_BOUNCE);
    EXPECT_GE(vy, 4.0f) << "the burst once vy reaches 4";
    EXPECT_FLOAT_EQ(b->floats[SEQ_OBJ_FLOAT_VY], -4.3f);
    EXPECT_EQ(ObjectBench::made_by(fx_burst3_create).size(), 1u);
    // The frame count runs on from the fall, so 400 limits both phases together.
    while (b->state == SEQ_WALKER_BOUNCE && frames < 400) {
        bench.step();
        frames++;
    }
    EXPECT_EQ(b->y, 272.0f);
    EXPECT_EQ(b->work[SEQ_OBJ_WORK_FRAME], 5);
    const float landed_x = b->x;
    // After landing it drifts left by 1 px a frame for 14 frames, and the 15th turns it to walking
    // with another row of cells.
    bench.step(14);
    EXPECT_FLOAT_EQ(b->x, landed_x - 14.0f);
    bench.step();
    EXPECT_EQ(b->state, SEQ_WALKER_WALK);
    EXPECT_EQ(b->floats[SEQ_OBJ_FLOAT_CELL_Y], 832.0f);
}

// ---- scene objects ----

TEST_F(EndingTest, ActorsWalkInAtTheirEntrySpeedArriveAndLeave)
{
    // Speed is the 340 px from -40 to 300 over the given seconds, times 1.2: 5 s gives 0.0816 px a
    // ms. Zero seconds counts as one, which avoids a division by zero, so the last two rows are
    // equal at 0.408.
    struct Case {
        int32_t seconds;
        float speed;  // px per ms
    } cases[] = {{5, 340.0f / 5000.0f * 1.2f}, {0, 340.0f / 1000.0f * 1.2f}, {1, 340.0f / 1000.0f * 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        task_clear_all();
        flag_words[3] = 0;
        // The float clock and the scene's clock have to be reset together, or the first tick would
        // jump to the previous case's time.
        clock = 0.0f;
        seq_clock_ms = 0;
        bench.sounds.clear();
        Task* actor = bench.create(1, seq_actor_create, {.ints = {c.seconds, 300, 0}, .x = -40, .y = 252});
        EXPECT_FLOAT_EQ(actor->floats[SEQ_OBJ_FLOAT_ENTRY], c.speed);
        // Three ticks are 50 ms, so the 5 s actor has covered 4.08 px.
        tick(3);
        EXPECT_NEAR(actor->x, -40.0f + c.speed * 50.0f, 0.001f);
        while (actor->state == SEQ_ACTOR_WALK_IN)
            tick();
        EXPECT_GE(actor->x, 240.0f);
        EXPECT_EQ(count(seq_scroll_stop_create), 1u) << "at X - 60";
        while (actor->state == SEQ_ACTOR_ARRIVE)
            tick();
        EXPECT_EQ(actor->x, 300.0f);
        EXPECT_EQ(actor->work[SEQ_OBJ_WORK_FRAME], 9);
        const int32_t arrived = seq_clock_ms;
        // Waits for the music with a limit of twice the expected 200 ms, so that silence fails the
        // check below instead of looping on.
        while (music().empty() && seq_clock_ms < arrived + 400)
            tick();
        ASSERT_EQ(music().size(), 1u);
        EXPECT_GE(seq_clock_ms - arrived, 200);
        // The start can come up to one frame late, hence 200 plus 17.
        EXPECT_LT(seq_clock_ms - arrived, 217);
        EXPECT_EQ(std::make_tuple(music()[0].id, music()[0].mode, music()[0].fade),
                  std::make_tuple(43, int(BGM_MODE_PLAY), 6));
        EXPECT_EQ(actor->work[SEQ_OBJ_WORK_FRAME], 10);
    }
    // The finale walker's arrival: the first actor throws, walks back and leaves,
    // sending everybody off once it is past its stop x.
    Task* actor = ObjectBench::only(seq_actor_create);
    // Raised by hand in place of the finale walker; the actor left over from the last case answers
    // it and clears the bit itself.
    flag_words[3] |= SEQ_FW3_ARRIVED;
    tick();
    EXPECT_EQ(actor->state, SEQ_ACTOR_WALK_BACK);
    EXPECT_EQ(flag_words[3] & SEQ_FW3_ARRIVED, 0u);
    Task* item = ObjectBench::only(seq_thrown_item_create);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->floats[SEQ_OBJ_FLOAT_BASE_Y], 252.0f + 24.0f) << "thrown from (x + 20, y + 24)";
    while (actor->state == SEQ_ACTOR_WALK_BACK)
        tick();
    EXPECT_LT(actor->x, -40.0f);
    const TaskRef held(actor);
    // The flag has to be seen while the actor is still alive, since its last x is compared right
    // after.
    while (held.alive() && !(flag_words[3] & SEQ_FW3_LEAVING))
        tick();
    // The send-off comes on the first frame past 280, and the range leaves room for a step of up
    // to 6 px in that frame.
    EXPECT_GT(actor->x, 280.0f);
    EXPECT_LE(actor->x, 286.0f);
    EXPECT_EQ(seq_lead_x, actor->x);
    while (held.alive())
        tick();
    EXPECT_EQ(seq_live_sprites, 0);
}

TEST_F(EndingTest, GuestsTopSpeedFollowsTheirTargetY)
{
    struct Case {
        // Most rows sit on either side of a limit: the still guests change at 312 and the animated
        // ones at 390 and 423, with the limit itself belonging to the faster side.
        TaskFn creator;
        float y, top;
    } cases[] = {
        {seq_guest_sprite_create, 311, 1.0f}, {seq_guest_sprite_create, 312, 1.2f},
        {seq_guest_sprite_create, 352, 1.4f}, {seq_guest_sprite_create, 450, 1.4f},
        {seq_guest_anim_create, 389, 1.4f},   {seq_guest_anim_create, 390, 1.7f},
        {seq_guest_anim_create, 422, 1.7f},   {seq_guest_anim_create, 423, 2.0f},
    };
    for (const Case& c : cases) {
        // The x given here becomes the target; the guest itself starts off the left edge at -40.
        Task* g = bench.create(1, c.creator, {.ints = {8}, .floats = {-60}, .x = 300, .y = c.y});
        EXPECT_EQ(g->floats[SEQ_OBJ_FLOAT_TOP], c.top) << c.y;
        EXPECT_EQ(g->x, -40.0f);
        EXPECT_EQ(g->floats[SEQ_OBJ_FLOAT_TARGET], 300.0f);
        EXPECT_EQ(g->depth, -60);
        // Killed with its destroy step so that the sprite count goes down again; a plain kill
        // would leave the check after the loop nothing to rely on.
        task_kill_with_destroy(g);
    }
    EXPECT_EQ(seq_live_sprites, 0);
}

TEST_F(EndingTest, SignalsLastOneFrameSoACharacterInTheAirMissesThem)
{
    Task* g = bench.create(1, seq_guest_sprite_create, {.ints = {2}, .floats = {-60}, .x = 300, .y = 300});
    tick(5);
    // Plays the scene's part: the bit is up for exactly one tick and is then taken down, as the
    // scene does at the end of its frame.
    const auto signal = [&](uint32_t bit) {
        flag_words[3] |= bit;
        tick();
        flag_words[3] &= ~bit;
    };
    signal(SEQ_FW3_SIGNAL_B);
    EXPECT_EQ(g->state, SEQ_GUEST_JUMP_UP);
    EXPECT_EQ(g->work[SEQ_OBJ_WORK_FRAME], 7);
    // Sent while the guest is in the air, where it isn't acted on, and gone before the landing.
    signal(SEQ_FW3_SIGNAL_C);
    while (g->state == SEQ_GUEST_JUMP_UP || g->state == SEQ_GUEST_JUMP_DOWN)
        tick();
    EXPECT_EQ(g->y, 300.0f);
    EXPECT_EQ(g->state, SEQ_GUEST_WALK_IN) << "signal C came while it was in the air";
    signal(SEQ_FW3_SIGNAL_C);
    EXPECT_EQ(g->state, SEQ_GUEST_BACK_AWAY);
    EXPECT_EQ(g->work[SEQ_OBJ_WORK_FRAME], 8);
    // About 3.3 seconds, long enough to reach the limit at -20 and show that it holds there.
    tick(200);
    EXPECT_EQ(g->x, 300.0f - 320.0f) << "backs away no further than target - 320";
    signal(SEQ_FW3_SIGNAL_F);
    EXPECT_EQ(g->state, SEQ_GUEST_RETURN);
}

TEST_F(EndingTest, TheMessageTypesAGlyphEvery80MsThenFadesFrom7300Ms)
{
    install();
    Task* m = bench.create(1, seq_message_create);
    // The first glyph is out from the start and the next one is due at 80 ms, so the tick to 66
    // still shows one and the tick to 83 shows two.
    tick(4);  // 66 ms
    EXPECT_EQ(m->work[SEQ_OBJ_WORK_FRAME], 1);
    tick();   // 83 ms
    EXPECT_EQ(m->work[SEQ_OBJ_WORK_FRAME], 2);
    while (m->state == SEQ_MESSAGE_TYPING)
        tick();
    EXPECT_EQ(m->work[SEQ_OBJ_WORK_FRAME], 6) << "the whole text out";
    while (m->state == SEQ_MESSAGE_HOLDING)
        tick();
    EXPECT_GE(seq_clock_ms, 7300);
    // One frame's allowance after 7300.
    EXPECT_LT(seq_clock_ms, 7317);
    const TaskRef held(m);
    const int32_t fading_from = seq_clock_ms;
    float y = m->y;
    tick();
    EXPECT_LT(m->y, y);
    EXPECT_LT(m->floats[SEQ_OBJ_FLOAT_VALUE], 255.0f);
    while (held.alive())
        tick();
    // 255 / 0.15 is 1700 ms, plus up to one frame.
    EXPECT_LE(seq_clock_ms - fading_from, 1717) << "255 at 0.15 a ms";
}

TEST_F(EndingTest, TheRollMakesOneItemAFrameAndItemsRiseWithIt)
{
    // Length 20460: 0.1 px a ms. Three items already due, then one 50 px further.
    texts[SEQ_TEXT_ROLL] = text_join_lines({numbers({100, 20460}), numbers({10000, uint16_t(int16_t(-5)), 3, 0, 0,
                                                                              20, 10, 30, 0, 10, 10}),
                                            {}, numbers({20000, uint16_t(int16_t(-5)), 7, 0, 0, 8, 12}), {},
                                            numbers({12, uint16_t(int16_t(-5)), 21}), text_ascii_codes("NAME"),
                                            numbers({12, 50, 21}), text_ascii_codes("LAST")});
    install();
    // The arguments repeat the two header numbers of the roll text, which the scene would
    // otherwise pass on.
    Task* roll = bench.create(1, seq_staff_roll_create, {.ints = {100, 20460}});
    tick();
    EXPECT_EQ(count(seq_staff_picture_pair_create), 1u);
    EXPECT_EQ(count(seq_staff_picture_create), 0u) << "one item a frame";
    tick();
    EXPECT_EQ(count(seq_staff_picture_create), 1u);
    tick();
    const auto texts_made = ObjectBench::made_by(seq_staff_text_create);
    ASSERT_EQ(texts_made.size(), 1u);
    Task* text = texts_made[0];
    // The roll's x of 100 plus the item's own 12; the picture below likewise stands at 100 + 7.
    EXPECT_EQ(text->x, 112.0f);
    EXPECT_FLOAT_EQ(text->y, roll->floats[SEQ_OBJ_FLOAT_VALUE] + 480.0f - 5.0f);
    Task* picture = ObjectBench::only(seq_staff_picture_create);
    EXPECT_EQ(picture->x, 107.0f);
    tick(10);
    EXPECT_FLOAT_EQ(text->y, roll->floats[SEQ_OBJ_FLOAT_VALUE] + 480.0f - 5.0f) << "moves with the roll";
    // The last item lies 50 px further on, due after about 500 ms at 0.1 px a ms, so the limit of
    // 1000 is generous.
    while (count(seq_staff_text_create) < 2 && seq_clock_ms < 1000)
        tick();
    EXPECT_LE(roll->floats[SEQ_OBJ_FLOAT_VALUE], -50.0f);
    // One frame moves the roll by 1.67 px, so the item must appear within a frame of the roll
    // reaching -50.
    EXPECT_GT(roll->floats[SEQ_OBJ_FLOAT_VALUE], -51.7f);
    EXPECT_TRUE(roll->active && roll->create_fn == seq_staff_roll_create) << "it runs on until r reaches -L";
    // About 6.7 seconds or 667 px, enough to carry the pictures from the bottom of the screen past
    // its top, yet far short of the roll's 20460.
    tick(400);
    EXPECT_EQ(count(seq_staff_picture_pair_create) + count(seq_staff_picture_create), 0u)
        << "pictures end once past the top";
    EXPECT_EQ(count(seq_staff_roll_create), 1u);
}

TEST_F(EndingTest, TheClearTimeRevealsOnePixelEveryFourFramesThenAllowsClosing)
{
    install();
    Task* c = bench.create(1, seq_clear_time_create);
    // The reveal starts at 1 and grows every fourth frame, so 115 frames give 1 + 28 = 29, and the
    // 116th brings 30 together with the permission to close.
    bench.step(4 * 29 - 1);
    EXPECT_EQ(c->work[SEQ_OBJ_WORK_FRAME], 29);
    EXPECT_EQ(flag_words[3] & SEQ_FW3_CLOSABLE, 0u);
    bench.step();
    EXPECT_EQ(c->work[SEQ_OBJ_WORK_FRAME], 30);
    EXPECT_EQ(flag_words[3] & SEQ_FW3_CLOSABLE, SEQ_FW3_CLOSABLE);
    // Two more growth steps would be due by now; the value has to stay at 30.
    bench.step(8);
    EXPECT_EQ(c->work[SEQ_OBJ_WORK_FRAME], 30);
}

TEST_F(EndingTest, TheClearTimeShowsThePlayTimeUpToItsCap)
{
    install();
    TextTest::install_glyphs(glyph_widths, 512);
    TextTest::use_textures();
    // Maps each digit to its glyph code in the upper half of the 512 glyphs: 7 becomes 256 + 55 =
    // 311.
    for (int d = 0; d < 10; d++)
        world_script_shorts[d] = uint16_t(256 + '0' + d);
    // Returns the texture u of the first corner of every quad drawn in one frame. Different digits
    // come from different places in the texture, so equal lists mean the same time on screen.
    const auto shown = [this](int32_t ms) {
        play_time_ms = ms;
        bench.step();
        std::vector<float> u;
        for (const BenchDraw& d : bench.draws())
            for (size_t q = 0; q < d.quad_count(); q++)
                u.push_back(d.quad(q)[0].u);
        return u;
    };
    Task* c = bench.create(1, seq_clear_time_create);
    // Set to fully revealed at once, so that the reveal can't make two frames differ.
    c->work[SEQ_OBJ_WORK_FRAME] = 30;
    // 99:59:59 is 359999 seconds, the highest time that can be shown.
    const std::vector<float> at_cap = shown(359999000);
    ASSERT_FALSE(at_cap.empty());
    // 400000000 ms would be 111:06:40, so the same picture proves the cap.
    EXPECT_EQ(shown(400000000), at_cap) << "never past 99:59:59";
    // One second less has to look different, which shows that the comparison can tell times apart.
    EXPECT_NE(shown(359998000), at_cap);
}

}  // namespace
