// The title screen on the object bench, with its pictures, a "font02" sheet and
// a title scene map of two rooms in memory: the intro timed by the float
// millisecond clock, the skip press that is not a confirm, the skip asked by the
// slot screen, the entries' availability and the start cursor from slot files
// with set times, the cursor's wrap over unavailable entries, every choice of the
// menu, the idle fade-out and its wait for silence, the menu's drawing, and the
// backdrop, logos and sparkles.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <fcntl.h>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "core/maths.h"
#include "core/system.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/text.h"
#include "data/text_env.h"
#include "data/userfiles.h"
#include "input/pad.h"
#include "platform/keys.h"
#include "render/fade.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "render/view.h"
#include "save/options.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "screens/attract.h"
#include "screens/exstage.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "screens/opening.h"
#include "screens/title.h"
#include "screens/title_intro.h"
#include "support/alloc_count.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "support/text_writer.h"
#include "world/bg.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/scriptdata.h"
#include "world/tile_fixture.h"
#include "world/world.h"

namespace {

constexpr uint16_t MESSAGE_GAME_STARTED = 5;  // flag 842's message in the test's texts

// The fixture owns the memory that the game's globals are pointed at in SetUp: the read buffer,
// the options, the scene maps and the text image. They are members, not locals, because the title
// reads them on later frames, and they outlive TearDown, which still runs with them in place.
struct TitleTest : ObjectBenchTest {
    BenchOptions bench_options;
    TempUserDir user;
    std::vector<TileRoom> rooms = std::vector<TileRoom>(2);
    std::vector<RoomMap> room_maps;
    FieldMap scenes[SCENE_MAP_COUNT] = {};
    std::vector<uint16_t> text_image;
    std::vector<uint8_t> read_buffer = std::vector<uint8_t>(SAVE_SLOT_SIZE);
    uint8_t options[OPTIONS_FILE_SIZE] = {};
    // Set by open() and kept after the title ends, so a test can look at the record's active flag
    // afterwards. A record can be taken by a new task, which is why some tests also compare the
    // serial.
    Task* title = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(bench.start(bench_options));
        input_script_start();
        file_layer_ready = 1;
        file_make_user_folder();
        save_read_buffer = read_buffer.data();
        options_buffer = options;
        picture(title_textures[0], 320, 480, "title00.png");
        picture(title_textures[1], 1024, 512, "title01.png");
        picture(text_font_textures[FONT_SPRITE_SHEET], 1024, 256, "font02.png");
        // Comes after the font02 picture is made, since the sprite is set up on that texture
        // record.
        sprite_init_on_texture(&text_font_sprites[FONT_SPRITE_SHEET], &text_font_textures[FONT_SPRITE_SHEET]);
        // Rooms 0 and 1 of the title scene map: a strip of tiles each.
        for (int r = 0; r < 2; r++) {
            // Room r gets 24 tiles, columns 4 to 27, on row 4 + 8r: row 4 for room 0 and row 12
            // for room 1. The differing tile numbers, 10 and 11, keep the two rooms apart.
            rooms[r].add_layer(32, 24);
            for (int x = 4; x < 28; x++)
                rooms[r].set(0, 0, x, 4 + r * 8, tile_word(10 + r, 1));
            rooms[r].finish();
            room_maps.push_back(rooms[r].room);
        }
        // The pointer is taken after the last push_back, because a growing vector may move its
        // elements and leave an earlier data() dangling.
        scenes[1].rooms = room_maps.data();
        scenes[1].room_count = 2;
        scene_maps = scenes;
        // Flag 842 logs message 5.
        std::vector<TextCodes> texts(8);
        // The number list sits in text 6 of the eight; the other texts stay empty. The new game
        // test reads the result back from the log.
        texts[6] = text_join_lines({text_number_list({842, MESSAGE_GAME_STARTED}), {}});
        TextTest::install(text_base_table, text_image, texts);
        scriptdata_log_alloc();
        // 200, 30, 30 is C8 1E 1E in hex, the colour the menu drawing test expects on the chosen
        // entry.
        text_default_colour[0] = 200;
        text_default_colour[1] = 30;
        text_default_colour[2] = 30;
    }
    void TearDown() override
    {
        // The text globals are reset before the base class takes the bench down. The buffers they
        // point to are still alive here, as members are destroyed after TearDown.
        text_env_reset();
        ObjectBenchTest::TearDown();
    }
    void picture(TextureRecord& record, uint16_t w, uint16_t h, const char* name)
    {
        // The size is given twice, to the texture and to the record. The name given next is what
        // the tests match in BenchDraw::texture to pick out one picture's draws.
        record = TextureRecord{gpu_create_texture(w, h, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), w, h};
        bench.name_texture(record.d3d_texture, name);
    }
    Task* open()
    {
        // No frame runs here, so a test can check what creation alone has set. The first
        // bench.step() after this is the title's first frame.
        title = bench.create(TITLE_LIST, title_create);
        return title;
    }
    // The title with its menu shown, skipped as the slot screen asks.
    Task* open_at_menu()
    {
        // The flag must be set before the title is made. It is ORed in, so bits a test has put in
        // the word beforehand stay.
        flag_words[4] |= TITLE_FW4_SKIP_INTRO;
        open();
        bench.step(2);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a Task*.
        EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
        return title;
    }
    // A frame without keys, then one with the keys down.
    void press(std::initializer_list<int> keys)
    {
        // The empty frame makes the next one a fresh press even if the same key was down before,
        // and it also frees a title that waits for a release. A call therefore costs two frames,
        // which counts where a test checks frame numbers or the idle count.
        input_script_keys_down({});
        bench.step();
        input_script_keys_down(keys);
        bench.step();
        // Changes the script without running a frame, so the caller sees the state as the press
        // left it. The release reaches the game with the next step.
        input_script_keys_down({});
    }
    // Null as long as the title has not made that child, or when no task record was free for it.
    Task* child(int slot) const { return static_cast<Task*>(title->ptrs[slot]); }
    bool alive(const Task* t) const { return t && t->active; }
    void write_slot(int slot, int64_t seconds, uint8_t first_byte = 1)
    {
        char name[SAVE_SLOT_NAME_SIZE];
        save_slot_name(name, slot);
        const std::string path = file_user_folder + "/save/" + name;
        std::vector<uint8_t> bytes(SAVE_SLOT_SIZE, 0);
        // A first byte other than zero marks a slot that holds a saved game; with 0 the file
        // exists but is empty. The rest of the file stays zero.
        bytes[0] = first_byte;
        ASSERT_TRUE(temp_write_file(path, bytes.data(), bytes.size()));
        // Access and modification time are both set, in whole seconds. Files written one after the
        // other would otherwise carry nearly the same time, and the newest slot could not be told
        // reliably.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    std::vector<int> sounds_since(size_t from) const
    {
        const std::vector<int> all = bench.sound_ids();
        // The clamp keeps the range valid when from lies past the end; the result is then empty.
        return std::vector<int>(all.begin() + long(std::min(from, all.size())), all.end());
    }
};

// ---- the intro ----

TEST_F(TitleTest, TheFloatClockTimesTheChildrenAndTheMenu)
{
    // Frame f stands at (f - 1) x 16.67 ms, as the first frame is at 0. So 300 ms falls on frame
    // 19 (18 steps), 3600 ms on 217 (216 steps) and 3900 ms on 235 (234 steps). The menu is first
    // seen on 422, one frame past the 420 steps that make 7000 ms.
    open();
    bench.step();
    EXPECT_EQ(title->state, TITLE_RUNNING);
    EXPECT_NE(child(TITLE_PTR_BACKDROP), nullptr) << "on the first frame";
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{1});
    // The frame on which each appears, counted from the title's first.
    int seen[4] = {};
    for (int f = 2; f <= 430; f++) {
        bench.step();
        const int got[4] = {child(TITLE_PTR_LOGO1) != nullptr, child(TITLE_PTR_LOGO2) != nullptr,
                            child(TITLE_PTR_SPARKLES) != nullptr, title->work[TITLE_WORK_MENU] == TITLE_MENU_SHOWN};
        // Keeps the first frame on which each of the four was seen; later frames leave it alone.
        for (int i = 0; i < 4; i++)
            if (got[i] && !seen[i])
                seen[i] = f;
        // 17 steps make 283.33 ms, of which the work field holds the whole part. On the next frame
        // the exact product is 299.99999988, so the expected 300 rests on float rounding; another
        // way of adding up the time could give 299 and shift the first logo by a frame.
        if (f == 18)
            EXPECT_EQ(title->work[TITLE_WORK_CLOCK], 283);
        if (f == 19)
            EXPECT_EQ(title->work[TITLE_WORK_CLOCK], 300) << "the whole part of 18 x 16.66666666";
    }
    EXPECT_EQ(seen[0], 19) << "300 ms";
    EXPECT_EQ(seen[1], 217) << "3600 ms";
    EXPECT_EQ(seen[2], 235) << "3900 ms";
    EXPECT_EQ(seen[3], 422) << "7000 ms";
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
}

TEST_F(TitleTest, APressInTheIntroShowsTheMenuAtItsFinalLookAndIsNotAConfirm)
{
    open();
    // Frame 60 is at about 983 ms: the first logo has been there since 300 ms, but the second logo
    // and the sparkles are not due before 3600 and 3900 ms. The skip has to make these itself as
    // well as finish the ones that exist.
    bench.step(60);
    ASSERT_EQ(title->work[TITLE_WORK_STAGE], 1);
    input_script_keys_down({VK_RETURN});
    bench.step();
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    EXPECT_EQ(title->work[TITLE_WORK_MENU], TITLE_MENU_SHOWN);
    EXPECT_TRUE(flag_words[2] & TITLE_FW2_INTRO_SKIPPED);
    // Every child at its final look in the same frame.
    const Task* backdrop = child(TITLE_PTR_BACKDROP);
    const Task* logo1 = child(TITLE_PTR_LOGO1);
    const Task* logo2 = child(TITLE_PTR_LOGO2);
    ASSERT_TRUE(alive(backdrop) && alive(logo1) && alive(logo2) && alive(child(TITLE_PTR_SPARKLES)));
    EXPECT_FLOAT_EQ(backdrop->floats[BACKDROP_FLOAT_ALPHA], 255.0f);
    EXPECT_FLOAT_EQ(logo1->floats[LOGO1_FLOAT_ALPHA], 255.0f);
    EXPECT_FLOAT_EQ(logo1->floats[LOGO1_FLOAT_DARKNESS], 0.0f);
    EXPECT_FLOAT_EQ(logo1->y, -20.0f);
    EXPECT_FLOAT_EQ(logo2->floats[LOGO2_FLOAT_ALPHA], 255.0f);
    for (const Task* logo : {logo1, logo2}) {
        const BgLayer& layer = static_cast<BgLayerSet*>(logo->ptrs[LOGO_PTR_LAYERS])->layers[0];
        // The logos' layers subtract their colour, so 0 means no darkness is left, and 255 in the
        // fourth place is full alpha.
        EXPECT_EQ(layer.colour[0], 0);
        EXPECT_EQ(layer.colour[3], 255);
    }
    const BgLayer& layer1 = static_cast<BgLayerSet*>(logo1->ptrs[LOGO_PTR_LAYERS])->layers[0];
    // The position drawn comes from the layer's newest copy, so it must match the logo's own y in
    // the skip frame, not one frame later.
    EXPECT_FLOAT_EQ(layer1.copies[layer1.newest].y, -20.0f);

    // The same press held: no choice; released, then pressed anew: new game.
    bench.step(3);
    // The scripted keys stay down until they are changed, so RETURN was held through these three
    // frames.
    EXPECT_EQ(title->state, TITLE_RUNNING);
    // press() starts with a frame without keys, and that is the release the title waits for.
    press({VK_RETURN});
    EXPECT_EQ(title->state, TITLE_NEW_GAME);
}

// Pressed on the very frame after the skip, a new press still waits for a frame without one.
TEST_F(TitleTest, TheSkipWaitsForAFrameWithoutAPress)
{
    open();
    bench.step(30);
    input_script_keys_down({VK_SPACE});
    bench.step();
    // A different key from the one that skipped, with no free frame between. It is refused all the
    // same: the wait is for a frame without a press, not for the release of one key.
    input_script_keys_down({VK_RETURN});
    bench.step();
    EXPECT_EQ(title->state, TITLE_RUNNING) << "pressed without a free frame between";
    EXPECT_EQ(title->work[TITLE_WORK_WAIT_RELEASE], 1);
    input_script_keys_down({});
    bench.step();
    // One free frame is enough to end the wait, and the next press then confirms.
    EXPECT_EQ(title->work[TITLE_WORK_WAIT_RELEASE], 0);
    input_script_keys_down({VK_RETURN});
    bench.step();
    EXPECT_EQ(title->state, TITLE_NEW_GAME);
}

TEST_F(TitleTest, TheSlotScreenSkipsTheIntroOnce)
{
    open_at_menu();
    EXPECT_FALSE(flag_words[4] & TITLE_FW4_SKIP_INTRO);
    // Ended through its destroy function, as that is where the skipped-intro flag is cleared.
    task_kill_with_destroy(title);
    EXPECT_FALSE(flag_words[2] & TITLE_FW2_INTRO_SKIPPED) << "cleared by the title's end";
    open();
    // Ten frames reach 150 ms, short of the 300 ms at which the first logo comes, so stage 0 shows
    // that the intro is running from its start again.
    bench.step(10);
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], 0);
}

// Without a device the count is the game's own: the intro, the logos' layers,
// the sparkles and the menu allocate nothing after the first frame.
struct TitleFramesTest : TitleTest {
    // Set in the constructor because SetUp, which hands the options to bench.start(), runs after
    // it.
    TitleFramesTest() { bench_options.device = false; }
};

// The first frame is left out of the count, as set-up work may allocate there. The 500 frames
// counted run past frame 422, so they take in both logos, the sparkles and the shown menu.
TEST_F(TitleFramesTest, TheIntroAndTheMenuAllocateNothingPerFrame)
{
    open();
    bench.step();
    alloc_count_start();
    bench.step(500);
    // The count stops before the checks, because made_by() builds a container and would be counted
    // too.
    const uint64_t allocations = alloc_count_stop();
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    EXPECT_FALSE(ObjectBench::made_by(title_sparkle_spawner_create).empty());
    EXPECT_EQ(allocations, 0u);
}

// ---- availability and the cursor ----

struct SlotFile {
    int slot;
    int64_t seconds;
    // 0 for a file without a saved game, anything else for a slot in use.
    uint8_t first_byte;
};

struct AvailabilityCase {
    const char* name;
    bool saving;      // system_flags bit 0x4
    bool held_image;  // save_image_ready
    std::vector<SlotFile> files;
    bool load;         // entry 2 available
    // The slot the cursor should stand on in the slot screen, or -1 when no slot file was found or
    // looked at.
    int16_t cursor_slot;
    // The title menu's own start entry: 0 new game, 1 continue, 2 load.
    int32_t cursor;
};

class TitleAvailabilityTest : public TitleTest, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(TitleAvailabilityTest, EntriesAndTheStartCursor)
{
    // Files, the saving flag and the held image must all be in place before open(), which works
    // out the availability as it creates the title. No frame is stepped before the checks.
    const AvailabilityCase& c = GetParam();
    for (const SlotFile& f : c.files)
        write_slot(f.slot, f.seconds, f.first_byte);
    if (c.saving)
        system_flag_set(SYSF_SAVE_ENABLED);
    save_image_ready = c.held_image;
    // None of the cases expects 9, so a title that left the old value alone would fail in each of
    // them.
    save_cursor_slot = 9;
    open();
    EXPECT_EQ(title_entry_available[TITLE_ENTRY_NEW_GAME], 1);
    // Continuing depends on the held image alone, whatever files are there.
    EXPECT_EQ(title_entry_available[TITLE_ENTRY_CONTINUE], c.held_image);
    EXPECT_EQ(title_entry_available[TITLE_ENTRY_LOAD], c.load);
    for (int e : {TITLE_ENTRY_EXTRA, TITLE_ENTRY_CONFIG, TITLE_ENTRY_QUIT})
        EXPECT_EQ(title_entry_available[e], 1) << e;
    EXPECT_EQ(save_cursor_slot, c.cursor_slot);
    EXPECT_EQ(title->work[TITLE_WORK_CURSOR], c.cursor);
}

// NewestSlot has times 1000, 2000 and 1500, so slot 7 wins. In TiesTakeTheLowerSlot, slots 5 and 2
// share the time 3000 and slot 2 is taken, though slot 5 was written first. In HeldImage loading
// is possible too, but continue comes before it for the start cursor.
INSTANTIATE_TEST_SUITE_P(
    Files, TitleAvailabilityTest,
    ::testing::Values(
        AvailabilityCase{"NoFiles", true, false, {}, false, -1, 0},
        AvailabilityCase{"NewestSlot", true, false, {{3, 1000, 1}, {7, 2000, 1}, {1, 1500, 1}}, true, 7, 2},
        AvailabilityCase{"TiesTakeTheLowerSlot", true, false, {{5, 3000, 1}, {2, 3000, 1}, {9, 1000, 1}}, true, 2, 2},
        // Files without a saved game: loading is offered, the cursor stays on new game.
        AvailabilityCase{"EmptySlots", true, false, {{4, 1000, 0}}, true, 4, 0},
        AvailabilityCase{"HeldImage", true, true, {{4, 1000, 1}}, true, 4, 1},
        // Without a usable options file no slot file is looked at.
        AvailabilityCase{"NoSaveFolder", false, false, {{4, 1000, 1}}, false, -1, 0}),
    [](const ::testing::TestParamInfo<AvailabilityCase>& info) { return std::string(info.param.name); });

// With no slot file and no held image, entries 1 and 2 are off and the cursor starts on 0. Down
// goes from 0 straight to 3 and from 5 round to 0; up takes the same way back, ending with 3 to 0.
TEST_F(TitleTest, TheCursorSkipsUnavailableEntriesAndWraps)
{
    open_at_menu();
    struct Move {
        int key;
        int32_t cursor;
    };
    // Entries 1 and 2 are off.
    const Move moves[] = {{VK_DOWN, 3}, {VK_DOWN, 4}, {VK_DOWN, 5}, {VK_DOWN, 0},
                          {VK_UP, 5},   {VK_UP, 4},   {VK_UP, 3},   {VK_UP, 0}};
    for (const Move& m : moves) {
        const size_t before = bench.sound_ids().size();
        // Set well above zero so that the check below sees a real reset.
        title->work[TITLE_WORK_IDLE] = 1000;
        press({m.key});
        EXPECT_EQ(title->work[TITLE_WORK_CURSOR], m.cursor);
        // One sound per press, also when the move jumps over two entries.
        EXPECT_EQ(sounds_since(before), std::vector<int>{18});
        EXPECT_EQ(title->work[TITLE_WORK_IDLE], 0) << "a move restarts the idle count";
    }
}

// ---- the choices ----

TEST_F(TitleTest, NewGameFadesForOneHundredAndThreeFramesThenTheOpeningDemo)
{
    open_at_menu();
    const size_t before = bench.sound_ids().size();
    // The confirm sound is 0. The music event that follows it is not among sound_ids(), so it is
    // looked up in bench.sounds, where it is the last one: track -1, fading over 120.
    press({VK_RETURN});
    ASSERT_EQ(title->state, TITLE_NEW_GAME);
    EXPECT_EQ(sounds_since(before), std::vector<int>{0});
    ASSERT_FALSE(bench.sounds.empty());
    EXPECT_EQ(bench.sounds.back().kind, BenchSound::music);
    EXPECT_EQ(bench.sounds.back().id, -1);
    EXPECT_EQ(bench.sounds.back().mode, 0);
    EXPECT_EQ(bench.sounds.back().fade, 120);
    EXPECT_TRUE(flag_words[4] & TITLE_FW4_NEW_GAME);
    // Set by hand after the choice, so that the check at the end shows them being cleared when the
    // game starts.
    flag_words[4] |= TITLE_FW4_CLEARED_ON_CHOICE | TITLE_FW4_CLEARED_ON_PLAY;

    // The cover gains 2.5 a frame: 102 x 2.5 = 255. The draw still has the value of the frame
    // before, 101 x 2.5 = 252.5, cut to 252, which is the alpha FC expected below.
    bench.step(102);
    EXPECT_FLOAT_EQ(title->floats[TITLE_FLOAT_COVER], 255.0f) << "the 102nd frame";
    EXPECT_TRUE(title->active);
    EXPECT_EQ(game_flags[842], 0);
    // The cover is drawn black with the alpha of the frame before.
    const BenchDraw& cover = bench.draws().back();
    EXPECT_EQ(cover.stage, 3);
    EXPECT_EQ(cover.vertices[0].colour, 0xFC000000u);
    EXPECT_EQ(cover.vertices[2].x, 640.0f);
    // Frame 103 does everything at once: the title ends, the opening demo and the frame clear task
    // are made, and flag 842 is set.
    bench.step();
    EXPECT_FALSE(title->active);
    EXPECT_EQ(ObjectBench::made_by(demo_opening_create).size(), 1u);
    ASSERT_EQ(ObjectBench::made_by(game_frame_clear_create).size(), 1u);
    EXPECT_EQ(ObjectBench::made_by(game_frame_clear_create)[0]->list, 59);
    EXPECT_EQ(game_flags[842], 1);
    EXPECT_FALSE(flag_words[4] & (TITLE_FW4_CLEARED_ON_CHOICE | TITLE_FW4_CLEARED_ON_PLAY));
    uint16_t* ids = nullptr;
    int32_t* times = nullptr;
    int32_t* lines = nullptr;
    // Setting flag 842 has written one line to the log, with the message number that SetUp's text
    // pairs with the flag.
    ASSERT_EQ(scriptdata_get_log(&ids, &times, &lines), 1);
    EXPECT_EQ(ids[0], MESSAGE_GAME_STARTED);
}

TEST_F(TitleTest, QuitAsksTheWindowThreadEveryFrame)
{
    open_at_menu();
    // Up from entry 0 wraps to the last entry, quit, which has its own sound, 120, in place of 0.
    press({VK_UP});
    ASSERT_EQ(title->work[TITLE_WORK_CURSOR], TITLE_ENTRY_QUIT);
    const size_t before = bench.sound_ids().size();
    press({VK_RETURN});
    EXPECT_EQ(title->state, TITLE_QUITTING);
    EXPECT_EQ(sounds_since(before), std::vector<int>{120});
    bench.step();
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_DESTROY);
    // Emptied as if the request had been taken. The title must post it again on the next frame,
    // because it stays in the quitting state until the window goes.
    window_request.store(WINDOW_REQUEST_NONE);
    bench.step();
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_DESTROY);
}

TEST_F(TitleTest, LoadOpensTheSlotScreenInLoadModeAndEnds)
{
    // File and flag come before the title is made, since that is when loading becomes available.
    // The cursor then starts on the load entry and no move is needed.
    write_slot(6, 1000);
    system_flag_set(SYSF_SAVE_ENABLED);
    flag_words[4] |= TITLE_FW4_CLEARED_ON_CHOICE;
    open_at_menu();
    ASSERT_EQ(title->work[TITLE_WORK_CURSOR], TITLE_ENTRY_LOAD);
    press({VK_SPACE});
    // No fade here: the title ends and the slot screen is there within the frame of the press.
    EXPECT_FALSE(title->active);
    const auto screens = ObjectBench::made_by(save_screen_create);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->ints[SAVE_SCREEN_INT_MODE], 1);
    EXPECT_EQ(screens[0]->list, 0);
    EXPECT_FALSE(flag_words[4] & TITLE_FW4_CLEARED_ON_CHOICE);
}

// The extra-stages entry fades the menu by 0.1 a frame (10 frames in float
// steps), then the select takes the title's place on its list.
TEST_F(TitleTest, ExtraStagesFadeTheMenuOutIntoTheSelect)
{
    open_at_menu();
    // Entries 1 and 2 are off, so a single move reaches entry 3.
    press({VK_DOWN});
    press({VK_RETURN});
    ASSERT_EQ(title->state, TITLE_LEAVING_FOR_EXTRA);
    // The select may be given the very record the title leaves, so the active flag alone does not
    // tell whether the title is gone; the serial does.
    const uint32_t serial = title->serial;
    bench.step(9);
    // 1.0 less nine steps of 0.1. The steps are inexact in float, hence the tolerance.
    EXPECT_NEAR(title->floats[TITLE_FLOAT_MENU_ALPHA], 0.1f, 0.0001f);
    EXPECT_TRUE(ObjectBench::made_by(exstage_select_create).empty());
    bench.step();
    EXPECT_FALSE(title->active && title->serial == serial);
    const auto selects = ObjectBench::made_by(exstage_select_create);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0]->list, TITLE_LIST);
    EXPECT_TRUE(ObjectBench::made_by(title_create).empty());
}

// From the title's menu into the configuration page, a change made there, and
// back by the page's last row: the options are saved with the change, and the
// press that closed the page is not the title's confirm.
TEST_F(TitleTest, TheConfigurationScreenRunsThePageAndSavesTheOptionsOnLeaving)
{
    system_flag_set(SYSF_SAVE_ENABLED);
    input_device_kind.store(INPUT_KIND_KEYBOARD);
    open_at_menu();
    // From entry 0 up to 5 and then to 4. No slot file exists, so the cursor did not start on
    // load.
    press({VK_UP});
    press({VK_UP});
    ASSERT_EQ(title->work[TITLE_WORK_CURSOR], TITLE_ENTRY_CONFIG);
    // Both are given values other than zero so that the checks show the title resetting them on
    // the way into the page.
    restart_prompt_state = 2;
    menu_restart_on = 1;
    input_script_keys_down({VK_SPACE});
    bench.step();
    EXPECT_EQ(title->state, TITLE_CONFIGURING);
    EXPECT_EQ(restart_prompt_state, 0);
    EXPECT_EQ(menu_restart_on, 0);
    const auto config = ObjectBench::made_by(title_config_create);
    ASSERT_EQ(config.size(), 1u);
    // The page holds the title that opened it, which it needs to hand control back on leaving.
    EXPECT_EQ(config[0]->ptrs[0], title);
    EXPECT_EQ(config_key_device, INPUT_KIND_KEYBOARD);
    // Row 2, the status position: adjust it by three and confirm.
    press({VK_DOWN});
    press({VK_DOWN});
    press({VK_RETURN});
    ASSERT_EQ(config[0]->work[CONFIG_WORK_SUBPAGE], CONFIG_SUB_STATUS);
    EXPECT_EQ(config_from_title, 1);
    // The first confirm starts the adjustment, three moves raise the value to 3, the next confirm
    // takes it and ESCAPE returns to the main page.
    press({VK_RETURN});
    press({VK_DOWN});
    press({VK_DOWN});
    press({VK_DOWN});
    press({VK_RETURN});
    press({VK_ESCAPE});
    ASSERT_EQ(config[0]->work[CONFIG_WORK_SUBPAGE], CONFIG_SUB_MAIN);
    EXPECT_EQ(options_status_word, 3);
    // The last row leaves at the title.
    press({VK_DOWN});
    press({VK_DOWN});
    press({VK_DOWN});
    press({VK_DOWN});
    ASSERT_EQ(config[0]->work[CONFIG_WORK_ROW], CONFIG_ROW_LEAVE);
    const size_t before = bench.sound_ids().size();
    // One frame both closes the page and returns the title to its menu, with RETURN still down.
    // The title must not read that as a choice: it stays running, and the page's sound 121 is the
    // only one heard.
    input_script_keys_down({VK_RETURN});
    bench.step();
    EXPECT_FALSE(config[0]->active);
    EXPECT_EQ(title->state, TITLE_RUNNING);
    EXPECT_EQ(sounds_since(before), std::vector<int>{121});
    EXPECT_FALSE(flag_words[0] & TITLE_FW0_CONFIRM_TAKEN) << "taken and cleared by the title";
    std::vector<uint8_t> saved;
    EXPECT_TRUE(temp_read_file(file_user_folder + "/save/tovi.dat", saved)) << "the options saved";
    ASSERT_EQ(saved.size(), size_t(OPTIONS_FILE_SIZE));
    // The word is stored high byte first, so the value 3 is the bytes 0 and 3.
    EXPECT_EQ(saved[OPTIONS_STATUS_WORD], 0);
    EXPECT_EQ(saved[OPTIONS_STATUS_WORD + 1], 3);
    EXPECT_EQ(ObjectBench::made_by(title_config_create).size(), 0u);
}

// With the task pool full, an entry whose screen cannot be made leaves the
// title at its menu (nothing would hand it back), and the same entry works once
// a record is free again.
struct UnmadeScreenCase {
    const char* name;
    int32_t entry;
    // The create function of the entry's screen, used to count the tasks it has made.
    TaskFn screen;
    int frames;  // after the confirm, before the screen would be made
};

class TitleUnmadeScreenTest : public TitleTest, public ::testing::WithParamInterface<UnmadeScreenCase> {};

TEST_P(TitleUnmadeScreenTest, TheMenuComesBackAndTheEntryWorksLater)
{
    const UnmadeScreenCase& c = GetParam();
    open_at_menu();
    // Placed by hand because moves skip the load entry, which is off without a slot file. The
    // cursor stays there, so the second attempt further down needs no move either.
    title->work[TITLE_WORK_CURSOR] = c.entry;
    std::vector<Task*> fillers;
    // Takes records until task_create returns null, which leaves none for the screen. The fillers'
    // update does nothing but keep them alive.
    while (Task* t = task_create(1, [](Task* t) { t->update_fn = obj_callback_true; }))
        fillers.push_back(t);
    press({VK_RETURN});
    bench.step(c.frames);
    ASSERT_TRUE(title->active);
    EXPECT_EQ(title->state, TITLE_RUNNING);
    EXPECT_EQ(title->work[TITLE_WORK_MENU], TITLE_MENU_SHOWN);
    EXPECT_EQ(title->floats[TITLE_FLOAT_MENU_ALPHA], 1.0f);
    // The title is pushed as an argument for the task about to be made. If it stayed on the stack
    // after the failure, the next task created would pick it up.
    EXPECT_EQ(task_ptr_args.count, 0) << "the pushed title not left for another task";
    EXPECT_TRUE(ObjectBench::made_by(c.screen).empty());
    if (c.entry == TITLE_ENTRY_NEW_GAME) {
        EXPECT_EQ(title->floats[TITLE_FLOAT_COVER], 0.0f) << "the black cover lifted";
        EXPECT_FALSE(flag_words[4] & TITLE_FW4_NEW_GAME);
        // Choosing new game had faded the music out, so coming back has to start track 1 again.
        EXPECT_EQ(bench.music_tracks().back(), 1) << "the title music again";
        EXPECT_EQ(game_flags[842], 0) << "no game started";
    }
    // The menu answers as before.
    for (Task* t : fillers)
        task_kill(t);
    press({VK_RETURN});
    bench.step(c.frames);
    EXPECT_EQ(ObjectBench::made_by(c.screen).size(), 1u);
}

// New game makes its screen 103 frames after the press, when the cover is done, and extra stages
// after the 10 frames of its menu fade. Load and configuration try within the press frame itself,
// so no frames are added.
INSTANTIATE_TEST_SUITE_P(
    PoolFull, TitleUnmadeScreenTest,
    ::testing::Values(UnmadeScreenCase{"NewGame", TITLE_ENTRY_NEW_GAME, demo_opening_create, 103},
                      UnmadeScreenCase{"Load", TITLE_ENTRY_LOAD, save_screen_create, 0},
                      UnmadeScreenCase{"ExtraStages", TITLE_ENTRY_EXTRA, exstage_select_create, 10},
                      UnmadeScreenCase{"Configuration", TITLE_ENTRY_CONFIG, title_config_create, 0}),
    [](const ::testing::TestParamInfo<UnmadeScreenCase>& info) { return std::string(info.param.name); });

// ---- idle ----

TEST_F(TitleTest, AnIdleMenuFadesOutAfter3301Frames)
{
    open_at_menu();
    // Ten frames bring the count to 3300, which is still the menu; the eleventh makes it 3301 and
    // starts the fade.
    title->work[TITLE_WORK_IDLE] = 3290;
    bench.step(10);
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    const size_t music = bench.music_tracks().size();
    bench.step();
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_IDLE_FADE);
    ASSERT_EQ(bench.music_tracks().size(), music + 1);
    EXPECT_EQ(bench.sounds.back().mode, 0);
    EXPECT_EQ(bench.sounds.back().fade, 90);
    // The overlay rises by 8 a frame, to 248 after 31 frames. Another step would pass 255, so the
    // frame after that ends the fade.
    for (int f = 1; f <= 31; f++) {
        bench.step();
        EXPECT_EQ(fade_state.overlay_mode, 0);
        EXPECT_EQ(fade_state.overlay_red, 8 * f);
    }
    // No music pack: nothing to wait for.
    bench.step();
    EXPECT_FALSE(title->active);
    // The attract sequence already runs in the step that makes it, so the overlay is at its value
    // and not at the fade's last 248.
    EXPECT_EQ(fade_state.overlay_red, 250) << "the attract sequence's first frame out of black";
    EXPECT_EQ(ObjectBench::made_by(demo_attract_create).size(), 1u);
    EXPECT_TRUE(ObjectBench::made_by(title_create).empty()) << "the title returns only after the attract sequence";
}

struct SilenceCase {
    int32_t tracks;
    bool held;  // flag word 4 bit 0x100
    // True when there are tracks that could be playing and the music is not held; otherwise
    // silence might never come and the title would be stuck.
    bool waits;
};

// With the task pool full at the end of the idle fade the attract sequence
// cannot be made: the menu comes back with its music, and idles out again.
TEST_F(TitleTest, AnIdleFadeWithoutARecordForTheSequenceBringsTheMenuBack)
{
    open_at_menu();
    title->work[TITLE_WORK_IDLE] = 3300;
    std::vector<Task*> fillers;
    while (Task* t = task_create(1, [](Task* t) { t->update_fn = obj_callback_true; }))
        fillers.push_back(t);
    // One frame starts the fade, 31 raise the overlay and one tries to make the sequence. The 34th
    // shows that the menu stays after the failure.
    bench.step(34);
    ASSERT_TRUE(title->active);
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    EXPECT_EQ(fade_state.overlay_red, 0) << "not left grey";
    EXPECT_EQ(bench.music_tracks().back(), 1);
    for (Task* t : fillers)
        task_kill(t);
    // Put back near the limit so that the second fade does not take another 3300 frames; with
    // records free it must end in the sequence.
    title->work[TITLE_WORK_IDLE] = 3300;
    bench.step(34);
    EXPECT_FALSE(title->active);
    EXPECT_EQ(ObjectBench::made_by(demo_attract_create).size(), 1u);
}

TEST_F(TitleTest, TheIdleFadeWaitsForSilenceOnlyWhenMusicCanStop)
{
    const SilenceCase cases[] = {{3, false, true}, {0, false, false}, {3, true, false}};
    for (const SilenceCase& c : cases) {
        bgm_tracks.count = c.tracks;
        bgm_current_track = 1;
        // Assigned, not ORed, so nothing of the previous case is left in the word; open_at_menu()
        // adds the skip bit afterwards.
        flag_words[4] = c.held ? BGM_FW4_HOLD : 0;
        open_at_menu();
        // The record may be reused once the title ends, so the reference is asked and not the
        // pointer.
        const TaskRef ref(title);
        // Jumps to the last step of the fade: 248 is what 31 frames of 8 give, so only the wait
        // for silence is left.
        title->work[TITLE_WORK_STAGE] = TITLE_STAGE_IDLE_FADE;
        title->work[TITLE_WORK_FADE] = 248;
        bench.step(3);
        EXPECT_EQ(ref.alive(), c.waits) << c.tracks << c.held;
        // No track playing any more. A title that was waiting ends on the next frame; in the other
        // two cases it has already gone.
        bgm_current_track = -1;
        bench.step();
        EXPECT_FALSE(ref.alive());
        // Clears away any title still there, so the next case starts with its own.
        for (Task* t : ObjectBench::made_by(title_create))
            task_kill_with_destroy(t);
    }
    // The count is a global, and the idle fade test relies on there being no tracks.
    bgm_tracks.count = 0;
}

// ---- drawing ----

TEST_F(TitleTest, TheMenuDimsUnavailableEntriesAndFadesWithTheMenuAlpha)
{
    open_at_menu();
    press({VK_DOWN});  // on entry 3
    // At half alpha the normal entries come to 127, 7F. The two unavailable ones are at 26, which
    // is 38, about three tenths of that. Entry 3 has the default text colour, as the cursor is on
    // it.
    title->floats[TITLE_FLOAT_MENU_ALPHA] = 0.5f;
    bench.step();
    std::vector<BenchDraw> sheet;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "font02.png")
            sheet.push_back(d);
    // Six entries, 28 pixels apart from y 258 to 398, and two more pieces of the sheet after them.
    ASSERT_EQ(sheet.size(), 8u);
    const struct {
        float x, y;
        uint32_t colour;
    } expected[8] = {
        {284, 258, 0x7F000000u}, {259, 286, 0x26000000u}, {289, 314, 0x26000000u}, {240, 342, 0x7FC81E1Eu},
        {276, 370, 0x7F000000u}, {252, 398, 0x7F000000u}, {68, 428, 0x40000000u},  {269, 206, 0x7F000000u},
    };
    for (size_t i = 0; i < sheet.size(); i++) {
        EXPECT_EQ(sheet[i].stage, 4) << i;
        EXPECT_FLOAT_EQ(sheet[i].vertices[0].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(sheet[i].vertices[0].y, expected[i].y) << i;
        EXPECT_EQ(sheet[i].vertices[0].colour, expected[i].colour) << i;
    }
}

// ---- children ----

TEST_F(TitleTest, TheBackdropFadesInOver300MsAndIsMirrored)
{
    open();
    bench.step(2);
    const Task* backdrop = child(TITLE_PTR_BACKDROP);
    // The second frame is at 16.67 ms, and the alpha uses the whole part, 16: 0.85 x 16 = 13.6. At
    // 300 ms the same factor gives exactly 255.
    EXPECT_FLOAT_EQ(backdrop->floats[BACKDROP_FLOAT_ALPHA], 0.85f * 16.0f);
    bench.step(16);
    EXPECT_NEAR(backdrop->floats[BACKDROP_FLOAT_ALPHA], 0.85f * 283.0f, 0.01f) << "283 ms";
    bench.step();
    EXPECT_FLOAT_EQ(backdrop->floats[BACKDROP_FLOAT_ALPHA], 255.0f) << "300 ms";
    std::vector<BenchDraw> quads;
    for (const BenchDraw& d : bench.draws())
        if (d.texture == "title00.png")
            quads.push_back(d);
    ASSERT_EQ(quads.size(), 1u);
    // Both halves are in one draw. The right one starts at the screen's middle, x 320, and its
    // texture runs backwards, so its left corner has the larger u.
    ASSERT_EQ(quads[0].quad_count(), 2u);
    EXPECT_FLOAT_EQ(quads[0].quad(1)[0].x, 320.0f);
    EXPECT_GT(quads[0].quad(1)[0].u, quads[0].quad(1)[1].u) << "the right half mirrored";
    EXPECT_EQ(quads[0].quad(0)[0].colour >> 24, 255u);
}

TEST_F(TitleTest, TheFirstLogoFadesInDarkThenBrightensAndRises)
{
    open();
    bench.step(19);
    const Task* logo1 = child(TITLE_PTR_LOGO1);
    ASSERT_NE(logo1, nullptr);
    EXPECT_FLOAT_EQ(logo1->floats[LOGO1_FLOAT_ALPHA], 0.0f) << "its clock starts where the title's stands";
    const BgLayer& layer = static_cast<BgLayerSet*>(logo1->ptrs[LOGO_PTR_LAYERS])->layers[0];
    EXPECT_EQ(layer.colour_mode, BG_COLOUR_SUBTRACT);
    EXPECT_EQ(layer.room, 0);
    // With the subtracting mode, taking 255 away from the picture leaves black, so the logo first
    // fades in as a dark outline.
    EXPECT_EQ(layer.colour[0], 255) << "a black shape";
    int frames = 0;
    // The limit of 200 frames keeps a logo that never changes state from hanging the test; the
    // frame check after the loop then fails.
    while (logo1->state == 0 && frames < 200) {
        bench.step();
        frames++;
    }
    EXPECT_NEAR(frames, 90, 1) << "1500 ms";
    EXPECT_FLOAT_EQ(logo1->floats[LOGO1_FLOAT_DARKNESS], 255.0f);
    EXPECT_EQ(layer.colour[3], 255);
    frames = 0;
    while (logo1->state == 1 && frames < 200) {
        bench.step();
        frames++;
    }
    EXPECT_NEAR(frames, 18, 1) << "300 ms";
    EXPECT_EQ(layer.colour[0], 0);
    // About 1800 ms after its start the logo has risen 20 x 1800 / 3300, or 10.9 pixels, so the
    // rise began with the fade-in and not with the brightening.
    EXPECT_LT(logo1->y, -10.0f);
    // 100 more frames bring its clock to about 3470 ms, past the 3300 at which the rise has to
    // stop.
    bench.step(100);
    EXPECT_FLOAT_EQ(logo1->y, -20.0f) << "20 pixels over 3300 ms, no further";
    EXPECT_FLOAT_EQ(layer.copies[layer.newest].y, -20.0f);
}

TEST_F(TitleTest, SparklesComeOneAtATimeWithTwoDrawsEachAndAtMostTwoLive)
{
    bench.seed(77);
    Task* spawner = bench.create(TITLE_LIST, title_sparkle_spawner_create);
    // Taken after the spawner is made, so numbers drawn during its creation are not counted.
    const uint32_t start = rng_state;
    int made = 0, most = 0;
    std::vector<uint32_t> serials;
    for (int f = 0; f < 1500; f++) {
        bench.step();
        const auto live = ObjectBench::made_by(title_sparkle_create);
        most = std::max(most, int(live.size()));
        // Sparkles are told apart by serial, since a record freed by one can serve a later one. A
        // sparkle lives several frames and must be counted once.
        for (const Task* s : live)
            if (std::find(serials.begin(), serials.end(), s->serial) == serials.end()) {
                serials.push_back(s->serial);
                made++;
                EXPECT_TRUE((s->x == 104 && s->y == 48) || (s->x == 530 && s->y == 130) ||
                            (s->x == 370 && s->y == 160) || (s->x == 210 && s->y == 130))
                    << s->x << "," << s->y;
            }
    }
    EXPECT_GE(made, 8);
    EXPECT_LE(most, 2);
    // The total must match exactly, because random numbers come from one shared state: an extra
    // draw here would change every number drawn after it.
    EXPECT_EQ(ObjectBench::rng_draws_between(start, rng_state), 2 * made) << "an interval and a spot";
    EXPECT_TRUE(spawner->active);
}

TEST_F(TitleTest, ASparkleShowsFiveCellsForTwoFramesEachAdditively)
{
    Task* spawner = bench.create(TITLE_LIST, title_sparkle_spawner_create);
    Task* sparkle = bench.create(TITLE_LIST, title_sparkle_create, {.ints = {0}, .ptrs = {spawner}, .x = 210, .y = 130});
    // Fills in the spawner's place and serial as if it had made this sparkle itself, so that the
    // sparkle can give the place back when it ends. The long interval keeps the spawner from
    // making others, which could become the last draw.
    spawner->ptrs[0] = sparkle;
    spawner->work[SPAWNER_WORK_SERIAL_FIRST] = int32_t(sparkle->serial);
    spawner->work[SPAWNER_WORK_INTERVAL] = 1000;
    for (int f = 1; f <= 10; f++) {
        bench.step();
        if (f == 10)
            break;
        ASSERT_TRUE(sparkle->active) << f;
        const BenchDraw& d = bench.draws().back();
        EXPECT_EQ(d.texture, "title01.png");
        EXPECT_EQ(d.blend, 4);
        // Cells are 20 texels apart. Frame 1 shows the first cell at 860.4, frames 2 and 3 the
        // second at 880.4, and so on to frames 8 and 9 with the fifth at 940.4. On frame 10 the
        // sparkle is gone.
        EXPECT_NEAR(d.quad(0)[0].u * 1024.0f, 860.4f + 20.0f * float(f / 2), 0.01f) << f;
        EXPECT_NEAR(d.quad(0)[0].v * 512.0f, 180.4f, 0.01f);
        EXPECT_FLOAT_EQ(d.quad(0)[0].x, 210.0f);
    }
    EXPECT_FALSE(sparkle->active);
    EXPECT_EQ(spawner->ptrs[0], nullptr) << "its place given back";
}

TEST_F(TitleTest, ChildrenThatFindNoRecordAreLeftOut)
{
    open();
    // The backdrop is made on this first frame, before the pool is filled, so only the other three
    // children find no record.
    bench.step();
    std::vector<Task*> fillers;
    while (Task* t = task_create(1, [](Task* t) { t->update_fn = obj_callback_true; }))
        fillers.push_back(t);
    input_script_keys_down({VK_RETURN});
    bench.step();
    EXPECT_EQ(title->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    for (int slot : {TITLE_PTR_LOGO1, TITLE_PTR_LOGO2, TITLE_PTR_SPARKLES})
        EXPECT_EQ(child(slot), nullptr) << slot;
    EXPECT_EQ(task_ptr_args.count, 0) << "the pushed parent not left for another task";
    // The title goes on for some frames with empty child slots, which shows that it copes with
    // children that are not there.
    bench.step(5);
    EXPECT_TRUE(title->active);
    for (Task* t : fillers)
        task_kill(t);
}

TEST_F(TitleTest, TheTitlesEndEndsItsChildren)
{
    open();
    bench.step();
    input_script_keys_down({VK_RETURN});
    bench.step();
    input_script_keys_down({});
    std::vector<Task*> children;
    // The pointers are collected while the title lives, as its slots are not to be relied on after
    // its end.
    for (int slot = 0; slot < TITLE_CHILDREN; slot++)
        children.push_back(child(slot));
    bench.step(200);
    ASSERT_EQ(ObjectBench::made_by(title_sparkle_spawner_create).size(), 1u);
    // One layer for each logo. They are tasks of their own, so they have to go when the logos go.
    ASSERT_EQ(ObjectBench::made_by(bg_layer_create).size(), 2u);
    task_kill_with_destroy(title);
    // No frame runs after the kill, so the records have not been given to other tasks and their
    // active flags still speak for the children.
    for (Task* c : children)
        EXPECT_FALSE(c->active);
    EXPECT_TRUE(ObjectBench::made_by(title_sparkle_create).empty());
    EXPECT_TRUE(ObjectBench::made_by(bg_layer_create).empty()) << "the logos' layers";
    EXPECT_FALSE(flag_words[2] & TITLE_FW2_INTRO_SKIPPED);
}

}  // namespace
