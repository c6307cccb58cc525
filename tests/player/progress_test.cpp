// Game-progress routines: area flags, the warp destination lists read from text
// 7, the script entries and values, seen keys, marker records, mode bits and the
// latch, the item swap of flag 845, the code-sequence listener, the linked slot
// flashes, the ending's completion checks, the restart after guardian 5 and the
// tinted slate region.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text_env.h"
#include "data/caption.h"
#include "render/texture.h"
#include "screens/gameover.h"
#include "player/progress.h"
#include "world/slot.h"
#include "world/world.h"
#include "world/world_env.h"

namespace {

// Runs the game-progress routines on globals the tests set by hand and reads the results back from
// the same globals. The fixture points the inventory counts and the equipment table at its own
// arrays and clears progress first, so a value written in a test is what the routine sees. Tests
// driven by text install their entries before the call, because the routines look up numbers and
// lines in them. The listener and the slot flashes are tasks, so those tests also let frames pass
// between a call and its check.
struct ProgressTest : TextTest {
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t table[EQUIPMENT_TABLE_SIZE] = {};

    void SetUp() override
    {
        TextTest::SetUp();
        inv_counts = counts;
        equipment_table = table;
        // Also empties the mode latch, which keeps its first non-zero value and would otherwise
        // carry it into the next test.
        progress_clear();
    }

    // Copies only the first count ids, so whatever lies in the places past the end of the list
    // does not enter the comparison.
    static std::vector<int32_t> names(const WarpList& w)
    {
        return std::vector<int32_t>(w.name_id, w.name_id + w.count);
    }
};

// Does nothing; its address serves as a mark by which a test finds the tasks made with it.
void inert_create(Task*) {}

// An entry of number lists, one per line.
TextCodes number_lines(const std::vector<std::vector<uint16_t>>& lines)
{
    std::vector<TextCodes> codes;
    for (const auto& l : lines)
        codes.push_back(l.empty() ? TextCodes{} : text_number_list(l));
    return text_join_lines(codes);
}

TEST_F(ProgressTest, AreaFlagsFollowTheTableWithAreasFifteenAndSixteenSharingOne)
{
    // Flags 209 to 225 get the distinct values 9 to 25, so a result tells which flag was read: 24
    // can only come from flag 224.
    for (int f = 209; f <= 225; f++)
        game_flags[f] = uint8_t(f - 200);  // above 1: nothing is logged
    // Areas 0 and 1 run against the flag order (flags 210 and 209), 15 and 16 both read flag 224,
    // and area 18 goes back to flag 218. Areas 19 and -1 have no flag and give 0.
    const struct {
        int32_t area;
        uint8_t value;
    } cases[] = {{0, 10}, {1, 9}, {2, 11}, {14, 23}, {15, 24}, {16, 24}, {17, 25}, {18, 18}, {19, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(flag_get_area_flag(c.area), c.value) << "area " << c.area;
}

TEST_F(ProgressTest, WarpListsTakeTheirOwnLinesWithFlagsUntilTheFirstLineWithoutNumbers)
{
    std::vector<TextCodes> texts(8);
    std::vector<TextCodes> lines = {
        text_number_list({100, 1, 2, 3, 40, 60}),          // entry 0 of list 0
        text_number_list({0, 300, 101, 4, 0, 1, 20, 30}),  // list 0, flag set
        text_number_list({1, 300, 102, 5, 1, 0, 21, 31}),  // list 1 only
        text_number_list({0, 301, 103, 6, 0, 0, 0, 0}),    // flag 301 is 0
        text_number_list({0, 300, 9, 7, 2, 2, 22, 32}),    // hidden while flag 258 is above 8
        text_ascii_codes("end"),
        text_number_list({0, 300, 104, 8, 0, 0, 0, 0}),    // past the end of the scan
    };
    texts[7] = text_join_lines(lines);
    use_base(texts);
    game_flags[300] = 5;
    // With 9 here the line of destination 9 is passed over although its own flag 300 is set; the
    // value 8 further down lets it in.
    game_flags[258] = 9;

    warp_build_destination_list(0);
    EXPECT_EQ(names(warp_lists[0]), (std::vector<int32_t>{100, 101}));
    const WarpList& w = warp_lists[0];
    EXPECT_EQ(w.field[0], 1);
    EXPECT_EQ(w.room[0], 2);
    EXPECT_EQ(w.screen[0], 3);
    EXPECT_EQ(w.x[0], 40.0f);
    EXPECT_EQ(w.y[0], 60.0f);
    EXPECT_EQ(w.field[1], 4);
    EXPECT_EQ(w.screen[1], 1);
    EXPECT_EQ(w.y[1], 30.0f);

    warp_build_destination_list(1);
    EXPECT_EQ(names(warp_lists[1]), (std::vector<int32_t>{102})) << "no entry 0 of its own";

    game_flags[258] = 8;
    // The count must go back to 0 first. Appending to the two entries of the earlier build would
    // give 100, 101, 100, 101, 9.
    warp_build_destination_list(0);
    EXPECT_EQ(names(warp_lists[0]), (std::vector<int32_t>{100, 101, 9})) << "rebuilt from the start";
}

TEST_F(ProgressTest, AWarpListHoldsFifteenDestinationsWhateverTheTextLists)
{
    std::vector<TextCodes> texts(8);
    std::vector<TextCodes> lines = {text_number_list({0})};
    for (uint16_t i = 0; i < 20; i++)
        lines.push_back(text_number_list({1, 300, uint16_t(200 + i), 0, 0, 0, 0, 0}));
    texts[7] = text_join_lines(lines);
    use_base(texts);
    game_flags[300] = 2;
    warp_build_destination_list(1);
    // Twenty lines qualify, with names 200 to 219. The build has to stop at the capacity, so 215
    // to 219 are dropped and the last place, index 14, holds 200 + 14.
    ASSERT_EQ(warp_lists[1].count, WARP_LIST_CAPACITY);
    EXPECT_EQ(warp_lists[1].name_id[14], 214) << "the first fifteen, in order";
}

TEST_F(ProgressTest, ScriptEntriesComeFromTheActiveTableOrTheCaptionOverride)
{
    std::vector<TextCodes> base(52), pack(3);
    base[0] = number_lines({{}, {}, {}, {50}, {77}}) + text_ascii_codes("\nword");
    base[50] = text_join_lines({text_ascii_codes("a"), text_ascii_codes("b"), text_ascii_codes("hall")});
    base[51] = text_join_lines({text_ascii_codes("a"), text_ascii_codes("b"), text_ascii_codes("over")});
    pack[0] = number_lines({{}, {}, {}, {10002}});
    pack[2] = text_join_lines({text_ascii_codes("a"), text_ascii_codes("b"), text_ascii_codes("pack")});
    use_base(base);
    use_pack(pack);

    EXPECT_EQ(world_script_entry_text(3), text_get_line(50, 2));
    extra_pack_active = 1;
    EXPECT_EQ(world_script_entry_text(3), text_get_line(10002, 2));
    // The pack is still active here, so this also shows the precedence: the override's entry 51
    // replaces the number from either table.
    caption_override_active = 1;
    caption_override_text = 51;
    EXPECT_EQ(world_script_entry_text(3), text_get_line(51, 2));

    EXPECT_EQ(world_script_value(4), 77) << "the base table, pack or not";
    EXPECT_EQ(world_script_value(5), 0) << "a line without numbers";
}

TEST_F(ProgressTest, SeenKeysFillFreePlacesOnceEachUpToTheCapacity)
{
    // A zero marks a free place, so all three are free at the start.
    int32_t keys[3] = {};
    seen_keys = keys;
    seen_key_capacity = 3;
    // The result is the place counted from 1. A 0 covers two cases: key 8 finds the list full, and
    // the second 6 is already known.
    const struct {
        int32_t key, place;
    } steps[] = {{5, 1}, {6, 2}, {7, 3}, {8, 0}, {6, 0}};
    for (const auto& s : steps)
        EXPECT_EQ(world_remember_key(s.key), s.place) << "key " << s.key;
    // Writing 0 frees the middle place. The search takes the first free one, so key 8 goes to
    // index 1 and is reported as place 2.
    keys[1] = 0;
    EXPECT_EQ(world_remember_key(8), 2) << "a freed place is taken again";
}

TEST_F(ProgressTest, MarkerRecordsTakeTheirWordsInTheirOwnOrderAndStayUnlessForced)
{
    // After the id the words arrive as f, e, d, a, b, c, not in alphabetical order. Each has its
    // own value, so two swapped words would show.
    EXPECT_TRUE(world_set_marker_entry(4, 0xF1, 0xE1, 0xD1, 0xA1, 0xB1, 0xC1, false));
    const MarkerRecord& r = marker_records[4];
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(r.f, 0xF1);
    EXPECT_EQ(r.e, 0xE1);
    EXPECT_EQ(r.d, 0xD1);
    EXPECT_EQ(r.a, 0xA1);
    EXPECT_EQ(r.b, 0xB1);
    EXPECT_EQ(r.c, 0xC1);
    EXPECT_EQ(r.use, 1);

    EXPECT_FALSE(world_set_marker_entry(4, 2, 2, 2, 2, 2, 2, false));
    EXPECT_EQ(r.a, 0xA1) << "a taken record stays";
    EXPECT_TRUE(world_set_marker_entry(4, 3, 3, 3, 3, 3, 3, true));
    EXPECT_EQ(r.a, 3);
    // Forcing overrides only the taken state, not the range check: valid ids run from 0 to 19.
    EXPECT_FALSE(world_set_marker_entry(20, 1, 1, 1, 1, 1, 1, true)) << "there are 20 records";
    EXPECT_FALSE(world_set_marker_entry(-1, 1, 1, 1, 1, 1, 1, true));

    marker_table[3] = 1;
    marker_table[9] = 1;
    EXPECT_EQ(world_marker_value(3), 1);
    EXPECT_EQ(world_marker_value(9), 1);
    // An index outside 0 to 9 reads as 0 instead of touching memory beside the table.
    EXPECT_EQ(world_marker_value(-2), 0);
    EXPECT_EQ(world_marker_value(10), 0) << "the table has 10 bytes";
}

TEST_F(ProgressTest, ModeBitsLiveInFlagWordsOneAndTwo)
{
    // Bits 0 and 1 sit at positions 26 and 27 of word 1. From bit 2 on the position in word 2 is
    // the bit less 2, so bit 5 gives 1 << 3 = 0x8 and bit 9 gives 1 << 7 = 0x80.
    const struct {
        int32_t bit;
        int word;
        uint32_t mask;
    } cases[] = {{0, 1, 0x4000000}, {1, 1, 0x8000000}, {2, 2, 0x1}, {5, 2, 0x8}, {9, 2, 0x80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        flag_words[1] = flag_words[2] = 0;
        world_set_mode_bit(c.bit, true);
        EXPECT_EQ(flag_words[c.word], c.mask);
        // The test returns the mask itself, not 1, so callers must compare it with 0 and not with
        // true.
        EXPECT_EQ(world_test_mode_bit(c.bit), c.mask);
        // A neighbour outside every mask of the table; clearing the whole word instead of one bit
        // would lose it.
        flag_words[c.word] |= 0x100;
        world_set_mode_bit(c.bit, false);
        EXPECT_EQ(flag_words[c.word], 0x100u) << "only its own bit";
    }
    // Valid bits are 0 to 9. Starting from set bits instead of 0 lets a stray clear by index 10 or
    // -1 show.
    flag_words[1] = flag_words[2] = FLAG_WORD_BITS;
    world_set_mode_bit(10, false);
    world_set_mode_bit(-1, false);
    EXPECT_EQ(flag_words[1], uint32_t(FLAG_WORD_BITS));
    EXPECT_EQ(flag_words[2], uint32_t(FLAG_WORD_BITS));
    EXPECT_EQ(world_test_mode_bit(10), 0u);

    // Three calls see 0, the source bit and 0 again: the first must not close the latch, and the
    // last must not overwrite it.
    flag_words[1] = 0;
    world_latch_mode_flag();
    flag_words[1] = FW1_MODE_LATCH_SOURCE;
    world_latch_mode_flag();
    flag_words[1] = 0;
    world_latch_mode_flag();
    EXPECT_EQ(mode_flag_latch, uint32_t(FW1_MODE_LATCH_SOURCE)) << "the first non-zero value stays";
    progress_clear();
    EXPECT_EQ(mode_flag_latch, 0u) << "until a new game";
}

TEST_F(ProgressTest, FlagEightFortyFiveTurnsItemEightyBackIntoItemTwentyFive)
{
    // The first row meets all the conditions, and each later row takes one away: flag 845 set,
    // item 80 held, time not stopped.
    const struct {
        uint8_t flag;
        int16_t item80;
        uint32_t word0;
        bool swapped;
    } cases[] = {{1, 1, 0, true}, {0, 1, 0, false}, {1, 0, 0, false}, {1, 1, FW0_TIME_STOPPED, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.flag) << " " << c.item80 << " " << c.word0);
        game_flags[845] = c.flag;
        counts[80] = c.item80;
        counts[25] = 0;
        // Both places select item 80, so the swap has to rewrite both, or the table would go on
        // naming an item whose count is now 0.
        table[34] = 80;
        table[44] = 80;
        flag_words[0] = c.word0;
        world_apply_flag845_effect();
        EXPECT_EQ(counts[25], c.swapped ? 1 : 0);
        EXPECT_EQ(counts[80], c.swapped ? 0 : c.item80);
        EXPECT_EQ(table[34], c.swapped ? 25 : 80);
        EXPECT_EQ(table[44], c.swapped ? 25 : 80);
    }
    // Flag 845 is still 1 from the last row, so with an item 80 and time running the swap does
    // take place, and only the 7 is left alone.
    table[44] = 7;
    counts[80] = 1;
    flag_words[0] = 0;
    world_apply_flag845_effect();
    EXPECT_EQ(table[44], 7) << "another selection stays";
}

struct ListenerTest : ProgressTest {
    void SetUp() override
    {
        ProgressTest::SetUp();
        std::vector<TextCodes> texts(21);
        texts[20] = number_lines({{5}, {6}, {7}, {}});  // three codes; the empty last line does not count
        use_base(texts);
    }
    // Reads through the global pointer without a test, so call it only while a listener is
    // running.
    static int32_t position() { return code_listener_task->work[CODE_LISTENER_WORK_POSITION]; }
};

TEST_F(ListenerTest, CodesAdvanceTheMatchAWrongOneRestartsItAndACompleteOneHolds)
{
    world_code_listener_start(20);
    ASSERT_NE(code_listener_task, nullptr);
    Task* listener = code_listener_task;
    EXPECT_EQ(listener->list, CODE_LISTENER_LIST);
    EXPECT_EQ(listener->work[CODE_LISTENER_WORK_LENGTH], 3);
    // The second start leaves the running listener and its sequence in place, so the steps below
    // still match against text 20.
    world_code_listener_start(21);
    EXPECT_EQ(code_listener_task, listener) << "one listener at a time";

    // The 9 after 5, 6 throws the match back to 0. Once 5, 6, 7 is complete at position 3, the
    // further codes 5 and 9 change nothing.
    const struct {
        int32_t code, position;
    } steps[] = {{5, 1}, {6, 2}, {9, 0}, {5, 1}, {6, 2}, {7, 3}, {5, 3}, {9, 3}};
    for (const auto& s : steps) {
        world_code_listener_feed(s.code);
        EXPECT_EQ(position(), s.position) << "after code " << s.code;
    }
    const uint8_t* buffer = static_cast<const uint8_t*>(listener->ptrs[CODE_LISTENER_PTR_BUFFER]);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[2], 7);

    frame_step();
    EXPECT_TRUE(listener->active);
    // The listener lives as long as this bit is set. When it ends it must also clear the global
    // pointer, since feeding goes through that pointer and may happen with no listener running.
    flag_words[2] &= ~uint32_t(FW2_CODE_LISTENER);
    frame_step();
    EXPECT_FALSE(listener->active);
    EXPECT_EQ(code_listener_task, nullptr);
    world_code_listener_feed(5);  // without a listener: nothing
}

TEST_F(ListenerTest, AfterMoreThanOneHundredEightySilentFramesACodeStartsTheMatchAnew)
{
    world_code_listener_start(20);
    world_code_listener_feed(5);
    frame_step(CODE_LISTENER_IDLE_RESTART);
    world_code_listener_feed(6);
    EXPECT_EQ(position(), 2) << "180 frames keep the match";
    frame_step(CODE_LISTENER_IDLE_RESTART + 1);
    // The restart comes before the comparison: at position 2 a 7 would complete the sequence, but
    // it is now held against the first code, 5.
    world_code_listener_feed(7);
    EXPECT_EQ(position(), 0) << "181 restart it, and 7 does not open the sequence";
    frame_step(CODE_LISTENER_IDLE_RESTART + 1);
    world_code_listener_feed(5);
    EXPECT_EQ(position(), 1);
}

TEST_F(ProgressTest, ASlotFlashesWithItsEquippedPartnersOnly)
{
    // Slot k stands for item 85 + k, so 13 is item 98 and 17 is item 102.
    equip_flags[13] = 1;  // item 98
    equip_flags[17] = 1;  // item 102
    // A flash runs only while the menu is open.
    flag_words[0] |= FW0_MENU_OPEN;
    EXPECT_TRUE(world_queue_notices(17));
    for (int k = 0; k < MENU_SLOT_COUNT; k++)
        EXPECT_EQ(menu_slot_flash_tasks[k] != nullptr, k == 13 || k == 17) << "slot " << k;
    EXPECT_EQ(tasks_created_by(world_slot_flash_create).size(), 2u);

    EXPECT_TRUE(world_queue_notices(13)) << "pairs work both ways";
    EXPECT_EQ(tasks_created_by(world_slot_flash_create).size(), 2u) << "a running flash is replaced";
    equip_flags[17] = 0;
    EXPECT_FALSE(world_queue_notices(12)) << "partners 14, 15 and 17, none equipped";
    EXPECT_FALSE(world_queue_notices(0)) << "a slot without partners";
    equip_flags[13] = 0;
    EXPECT_FALSE(world_queue_notices(17)) << "partners all unequipped";
    EXPECT_FALSE(world_queue_notices(20));
}

TEST_F(ProgressTest, AFlashRisesToFullBrightnessAndBackThenEnds)
{
    // Only the partner is marked as equipped; slot 2 flashes because it was the one asked for.
    equip_flags[3] = 1;
    flag_words[0] |= FW0_MENU_OPEN;
    ASSERT_TRUE(world_queue_notices(2));
    // Brightness is 255 * n / 30 rounded down, with n rising to 30 and falling again: frame 1
    // gives 8, frame 2 gives 17, frame 30 gives 255, frame 31 gives 255 * 29 / 30 = 246 and frame
    // 59 gives 8.
    const struct {
        int frames;
        int32_t brightness;
    } steps[] = {{1, 8}, {1, 17}, {28, 255}, {1, 246}, {28, 8}};
    for (const auto& s : steps) {
        frame_step(s.frames);
        EXPECT_EQ(menu_slot_brightness[2], s.brightness);
        EXPECT_EQ(menu_slot_brightness[3], s.brightness);
    }
    frame_step();
    EXPECT_EQ(menu_slot_brightness[2], 0);
    EXPECT_EQ(menu_slot_flash_tasks[2], nullptr) << "ended after 60 frames";

    ASSERT_TRUE(world_queue_notices(2));
    frame_step(5);
    EXPECT_GT(menu_slot_brightness[3], 0);
    // Cut off while still bright. The ending flash must put the brightness back to 0, or the slot
    // would stay lit with no task left to dim it.
    flag_words[0] &= ~uint32_t(FW0_MENU_OPEN);
    frame_step();
    EXPECT_EQ(menu_slot_brightness[3], 0) << "the menu closing ends it at once";
    EXPECT_EQ(menu_slot_flash_tasks[3], nullptr);
}

TEST_F(ProgressTest, TheCompletionChecksNeedEveryItemOfTheirSet)
{
    const std::vector<int> set_a = {1,  3,  7,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 75, 36, 37, 38,
                                    39, 41, 42, 43, 44, 45, 47, 48, 49, 50, 53, 54, 55, 56, 57, 60, 61,
                                    62, 64, 76, 81};
    for (int id : set_a)
        counts[id] = 1;
    EXPECT_TRUE(world_check_set_a()) << "one of each alternative is enough";
    // Each item is given back before the next is taken, so every failure is due to a single
    // missing item.
    for (int id : {3, 13, 39, 64, 81}) {
        counts[id] = 0;
        EXPECT_FALSE(world_check_set_a()) << "without item " << id;
        counts[id] = 1;
    }
    for (auto [missing, other] : {std::pair{1, 2}, std::pair{7, 4}, std::pair{75, 18}}) {
        counts[missing] = 0;
        EXPECT_FALSE(world_check_set_a()) << "none of item " << missing << "'s group";
        counts[other] = 1;
        EXPECT_TRUE(world_check_set_a()) << "item " << other << " stands in";
    }

    for (int id = 85; id <= 104; id++)
        counts[id] = 1;
    EXPECT_TRUE(world_check_set_b());
    // Takes away the last of the twenty items, which a check stopping one short would miss.
    counts[104] = 0;
    EXPECT_FALSE(world_check_set_b());
}

TEST_F(ProgressTest, TheRestartAfterGuardianFiveKeepsOneBitAndOpensTheGameOverScreen)
{
    ASSERT_TRUE(slot_alloc_arrays());
    game_flags[700] = 3;
    // One bit that must survive and one in the same word that must not.
    flag_words[4] = FW4_RESTART_KEPT | 0x1;
    flag_words[0] = 0x40;
    ASSERT_NE(task_create(16, inert_create), nullptr);
    world_restart_game();

    EXPECT_TRUE(tasks_created_by(inert_create).empty()) << "every task was cleared";
    EXPECT_EQ(game_flags[700], 0);
    EXPECT_EQ(flag_words[4], uint32_t(FW4_RESTART_KEPT));
    EXPECT_EQ(flag_words[0], 0u);
    const std::vector<Task*> gameover = tasks_created_by(menu_gameover_create);
    ASSERT_EQ(gameover.size(), 1u);
    EXPECT_EQ(gameover[0]->list, 1);
    EXPECT_EQ(gameover[0]->ints[0], 1);
    // The restart clears every task, so the global must afterwards point at a live root and not at
    // a record that was ended.
    ASSERT_NE(game_root_task, nullptr);
    EXPECT_TRUE(game_root_task->active);

    // Run again with the bit clear: the restart carries the old value over and does not simply set
    // the bit.
    flag_words[4] = 0;
    world_restart_game();
    EXPECT_EQ(flag_words[4], 0u) << "a clear bit stays clear";
}

TEST_F(ProgressTest, ATintedRegionIsOneQuadOfThatWindowAtAlpha140)
{
    slate_textures[1] = TextureRecord{gpu_create_texture(256, 128, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 256, 128};
    sprite_init_on_texture(&slate_sprites[1], &slate_textures[1]);
    // Drops what was recorded during the texture set-up, so the one quad counted below comes from
    // the call.
    gpu_recording_clear();
    // The window starts at (16, 8), is 64 by 32 texels and is drawn at (100, 50) in its own size.
    world_draw_tinted_region(1, 16, 8, 64, 32, 100, 50, -3, 0, 20, 48);
    const std::vector<TextQuad> q = quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x, 100.0f);
    EXPECT_EQ(q[0].y, 50.0f);
    EXPECT_EQ(q[0].w, 64.0f);
    EXPECT_EQ(q[0].h, 32.0f);
    // The window's texture edges are drawn in by 0.4 texel: 16.4 on the left and 16 + 64 - 0.4 =
    // 79.6 on the right, over the width of 256.
    EXPECT_EQ(q[0].u0, 16.4f / 256.0f);
    EXPECT_EQ(q[0].v0, 8.4f / 128.0f);
    EXPECT_EQ(q[0].u1, (16.0f + 64.0f - 0.4f) / 256.0f);
    EXPECT_EQ(q[0].colour, 0x8C001430u) << "alpha 140, red 0, green 20, blue 48";
}

}  // namespace
