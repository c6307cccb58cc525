// Extra packs: the scan and its list, the start settings of "stage.dat", entering
// and leaving a pack with every data family and the random state, and the best
// records in the user folder.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/caption.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/mapfile.h"
#include "data/text.h"
#include "data/userfiles.h"
#include "platform/gpu.h"
#include "player/game_start.h"
#include "render/anim_file.h"
#include "support/demo/pack.h"
#include "support/demo/world.h"
#include "support/frame_stepper.h"
#include "support/pack_writer.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"
#include "world/room.h"
#include "world/scriptdata.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

constexpr uint32_t RATE = 22050;

struct ExtraPackTest : ::testing::Test {
    TempDataDir data;
    TempUserDir user;

    void SetUp() override
    {
        runtime_fresh(32u << 20);
        anim_file_reset();
        se_bank_reset();
        bgm_reset();
        math_reset();
        datafile_reset();
        sound_heap = heap_create(HEAP_SOUND_SIZE);
        file_layer_ready = 1;
        ASSERT_EQ(gpu_create_device(GpuPresentParams{640, 480, true, false, 0}), GPU_OK);
        file_make_user_folder();
        ASSERT_FALSE(file_user_folder.empty());
        std::strcpy(lang_names[0], "en");
        std::strcpy(lang_names[1], "jp");
        lang_count = 2;
        language_index = 0;
        // The languages' own picture sheets, which leaving a pack with a sheet reloads.
        std::vector<uint8_t> sheet = png_solid_pixels(32, 32, 0xFFFFFFFF);
        for (const char* lang : {"en", "jp"})
            ASSERT_TRUE(png_write_file(data.data + "/language/" + lang + "/font02.png", 32, 32, sheet.data()));
    }
    void TearDown() override
    {
        anim_file_reset();
        se_bank_reset();
        bgm_reset();
        math_reset();
        datafile_reset();
        runtime_teardown();
    }

    // A pack that can be entered: settings, a title in English, a picture list,
    // two maps, one animation, one sound, two tracks, its own texts and sheet.
    static ExtraPackDesc full_pack(const std::string& folder)
    {
        ExtraPackDesc p;
        p.folder = folder;
        ExtraPackStage stage;
        stage.separate_fields = 1;
        p.stage = extra_pack_stage_entries(stage);
        p.titles = {{"en", extra_pack_title_entries("T" + folder, "About " + folder)}};
        p.list_rows = {{"$area.png", "#area2.png"}};
        MapFieldDesc field;
        field.rooms = {map_room(1, 1)};
        p.maps = {field, field};
        p.anims = {MddFileDesc{{{0, 0, 8, 8, {}}}, {{false, {{4, 0, {{0, 0, 0, 0, 0}}}}}}}};
        WavSpec tone;
        tone.pcm = wav_sine_pcm16(2205, 1, 880.0, RATE, 0.5);
        p.sounds = {{0x0A, tone}};
        p.music = {{RATE / 4, 1, RATE, 330.0, ""}, {RATE / 4, 1, RATE, 440.0, ""}};
        p.texts = {{"en", {text_ascii_codes("Pack " + folder)}}};
        p.sheets = {"en"};
        return p;
    }
    // The same with nothing but what the scan reads.
    static ExtraPackDesc listed_pack(const std::string& folder, const ExtraPackStage& stage = {})
    {
        ExtraPackDesc p;
        p.folder = folder;
        p.stage = extra_pack_stage_entries(stage);
        p.titles = {{"en", extra_pack_title_entries("T" + folder, "")}};
        p.shop = false;
        return p;
    }

    void write(const ExtraPackDesc& p) { ASSERT_TRUE(extra_pack_write(data.data, p)); }

    static std::vector<std::string> folders(ExtraPack* list)
    {
        std::vector<std::string> out;
        for (ExtraPack* p = list; p; p = p->next)
            out.push_back(p->folder_name);
        return out;
    }
    static ExtraPack* find(const std::string& folder)
    {
        for (ExtraPack* p = extra_pack_list; p; p = p->next)
            if (folder == p->folder_name)
                return p;
        return nullptr;
    }
    // The first glyph of line 0 of a title entry, as a character.
    static char title_char(const ExtraPack* pack, int entry)
    {
        const TextLine* line = text_table_line(pack->title, entry, 0);
        return line->first ? char(line->first[0] - TEXT_CODE_GLYPH) : '\0';
    }

    std::string record_path(const std::string& folder) const
    {
        return file_user_folder + "/record/" + folder + "/record.sav";
    }
    void write_record(const std::string& folder, const std::vector<uint8_t>& bytes) const
    {
        ASSERT_TRUE(temp_write_file(record_path(folder), bytes.data(), bytes.size()));
    }
    std::vector<uint8_t> read_record(const std::string& folder) const
    {
        std::vector<uint8_t> bytes;
        temp_read_file(record_path(folder), bytes);
        return bytes;
    }
};

// ---- the list ----

TEST_F(ExtraPackTest, CompletePacksAreListedOppositeToTheFolderOrder)
{
    write(listed_pack("A"));
    write(listed_pack("B"));
    ExtraPackDesc no_stage = listed_pack("C");
    no_stage.stage.clear();
    write(no_stage);
    ExtraPackDesc no_title = listed_pack("D");
    no_title.titles = {{"jp", extra_pack_title_entries("J", "")}};
    write(no_title);
    data.write("ex/E/data/stage.dat", "");  // empty
    data.write("ex/E/language/en/title.dat", "\0\1\0\0", 4);
    data.write("ex/F", "a file, not a folder");
    // Windows separators in a name that would lead out of the data tree, and of
    // the user's record folder: the pack is read from nowhere and gets no folder.
    write(listed_pack("..\\..\\..\\escaped"));

    testing::internal::CaptureStderr();
    ExtraPack* list = data_scan_extra_packs();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(folders(list), (std::vector<std::string>{"B", "A"}));
    EXPECT_NE(err.find("ex/C/data/stage.dat"), std::string::npos);
    EXPECT_NE(err.find("ex/D/language/en/title.dat"), std::string::npos);
    EXPECT_NE(err.find("ex/E/data/stage.dat"), std::string::npos);
    EXPECT_STREQ(list->folder_path, "ex/B");
    EXPECT_EQ(title_char(list, 0), 'T');
    EXPECT_EQ(list->title.count, 2);
    EXPECT_FALSE(std::filesystem::exists(user.dir.path + "/escaped"));
    EXPECT_EQ(temp_list(file_user_folder + "/record"), (std::vector<std::string>{"A", "B", "D"}));
}

TEST_F(ExtraPackTest, ASecondScanReadsNothingAndALanguageChangeRebuildsTheList)
{
    ExtraPackDesc a = listed_pack("A");
    a.titles.push_back({"jp", extra_pack_title_entries("Ja", "")});
    write(a);
    ExtraPackDesc b = listed_pack("B");
    b.titles.push_back({"jp", extra_pack_title_entries("Jb", "")});
    write(b);
    ExtraPack* first = data_scan_extra_packs();
    ASSERT_EQ(folders(first), (std::vector<std::string>{"B", "A"}));

    // Files changed behind the list's back are not seen in the same language.
    std::filesystem::remove(data.data + "/ex/A/data/stage.dat");
    ExtraPack* second = data_scan_extra_packs();
    EXPECT_EQ(second, first);
    EXPECT_EQ(folders(second), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(title_char(second, 0), 'T');

    language_index = 1;
    ExtraPack* rebuilt = data_scan_extra_packs();
    EXPECT_EQ(folders(rebuilt), std::vector<std::string>{"B"});
    EXPECT_EQ(title_char(rebuilt, 0), 'J');
    EXPECT_EQ(extra_pack_scan_language, 1);
}

// ---- start settings ----

TEST_F(ExtraPackTest, StartSettingsComeFromTheNumberListsOfStageDat)
{
    ExtraPackStage stage;
    stage.life = 3;
    for (uint16_t n = 1; n <= 25; n++)
        stage.items.push_back(uint16_t(n * 10));
    stage.items[24] = 300;  // a byte setting keeps its low 8 bits
    stage.field = 2;
    stage.room = 4;
    stage.screen = 1;
    stage.x = 1000;  // 16 bits
    stage.y = 260;
    stage.switch_a = 1;
    stage.separate_fields = 5;
    stage.extra_items = {{40, 1}, {75, 2}, {19, 1}};
    write(listed_pack("A", stage));
    ExtraPack* pack = data_scan_extra_packs();
    ASSERT_NE(pack, nullptr);

    EXPECT_EQ(pack->start_life, 3);
    for (int n = 0; n < 24; n++)
        EXPECT_EQ(pack->item_settings[n], (n + 1) * 10) << "setting " << n + 1;
    EXPECT_EQ(pack->item_settings[24], 300 & 0xFF);
    EXPECT_EQ(pack->start_field, 2);
    EXPECT_EQ(pack->start_room, 4);
    EXPECT_EQ(pack->start_screen, 1);
    EXPECT_EQ(pack->start_x, 1000);
    EXPECT_EQ(pack->start_y, 260);
    EXPECT_EQ(pack->switch_a, 1);
    EXPECT_EQ(pack->separate_fields, 5);
    ASSERT_EQ(pack->extra_item_count, 3);
    EXPECT_EQ(pack->extra_items[1].item, 75);
    EXPECT_EQ(pack->extra_items[1].mode, 2);
    EXPECT_EQ(pack->extra_items[2].item, 19);
}

TEST_F(ExtraPackTest, StageDatShapesThatHoldLess)
{
    auto image_of = [](const std::vector<TextCodes>& entries) {
        std::vector<uint8_t> bytes = text_table_bytes(entries);
        std::vector<uint16_t> words(bytes.size() / 2);
        for (size_t i = 0; i < words.size(); i++)
            words[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        return words;
    };
    ExtraPackStage two;
    two.life = 7;
    two.item_entry = false;
    two.extra_items = {{40, 1}};  // not written: only two entries
    const std::vector<TextCodes> one_line_short = {
        text_join_lines({text_number_list({1}), text_ascii_codes("not numbers")}),
    };
    struct Case {
        const char* what;
        std::vector<TextCodes> entries;
        uint8_t life, setting1;
        uint16_t items;
    } cases[] = {
        {"two entries: no extra items", extra_pack_stage_entries(two), 7, 0, 0},
        {"one entry, a line of text", one_line_short, 1, 0, 0},
        {"no entries", {}, 0, 0, 0},
        {"an item entry of one empty line", {TextCodes{}, TextCodes{}, TextCodes{}}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> image = image_of(c.entries);
        ExtraPack pack{};
        ASSERT_TRUE(data_pack_read_stage(&pack, image.data(), uint32_t(image.size() * 2), c.what)) << c.what;
        EXPECT_EQ(pack.start_life, c.life) << c.what;
        EXPECT_EQ(pack.item_settings[0], c.setting1) << c.what;
        EXPECT_EQ(pack.extra_item_count, c.items) << c.what;
        EXPECT_EQ(pack.start_x, 0) << c.what;
        heap_free(pack.extra_items);
    }
}

// ---- best records ----

// A damaged file (short, too long, a negative time) reads as no record, with one
// line on stderr naming it.
TEST_F(ExtraPackTest, RecordFilesRead)
{
    std::vector<uint8_t> long_file(RECORD_READ_MAX - 1, 0);
    long_file[0] = 0x10;
    std::vector<uint8_t> too_long(RECORD_READ_MAX, 0);
    too_long[0] = 0x10;
    struct Case {
        const char* what;
        bool file;
        std::vector<uint8_t> bytes;
        int32_t record;
        bool warned;
    } cases[] = {
        {"missing", false, {}, 0, false},
        {"5000", true, {0x88, 0x13, 0x00, 0x00}, 5000, false},
        {"negative", true, {0xFF, 0xFF, 0xFF, 0xFF}, 0, true},
        {"longer", true, {0x70, 0x17, 0x00, 0x00, 0xAA, 0xBB}, 6000, false},
        {"shorter than a record", true, {0x88, 0x13}, 0, true},
        {"empty", true, {}, 0, true},
        {"just under the read limit", true, long_file, 0x10, false},
        {"at the read limit", true, too_long, 0, true},
    };
    for (const Case& c : cases) {
        const std::string folder = std::string("P ") + c.what;
        std::filesystem::remove_all(file_user_folder + "/record/" + folder);
        if (c.file)
            write_record(folder, c.bytes);
        ExtraPack pack{};
        pack.folder_name = const_cast<char*>(folder.c_str());
        pack.best_record = 12345;
        ::testing::internal::CaptureStderr();
        record_read(&pack);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(pack.best_record, c.record) << c.what;
        EXPECT_TRUE(std::filesystem::is_directory(file_user_folder + "/record/" + folder)) << c.what;
        EXPECT_EQ(std::filesystem::exists(record_path(folder)), c.file) << c.what;
        if (c.warned) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what;
            EXPECT_NE(err.find("record/" + folder + "/record.sav"), std::string::npos) << c.what << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.what;
        }
    }
}

TEST_F(ExtraPackTest, OnlyABetterTimeBecomesTheRecordAndIsWrittenLittleEndian)
{
    write(full_pack("A"));
    write_record("A", {0x70, 0x17, 0x00, 0x00, 0xAA, 0xBB});  // 6000, and two more bytes
    ExtraPack* pack = data_scan_extra_packs();
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->best_record, 6000);
    EXPECT_FALSE(record_write(1)) << "no pack is active";

    ASSERT_TRUE(data_enter_pack(pack));
    EXPECT_EQ(exstage_best_frames, 6000);
    EXPECT_TRUE(record_write(5000));
    EXPECT_EQ(pack->best_record, 5000);
    EXPECT_EQ(read_record("A"), (std::vector<uint8_t>{0x88, 0x13, 0x00, 0x00, 0xAA, 0xBB}));
    EXPECT_FALSE(record_write(7000));
    EXPECT_FALSE(record_write(5000));
    EXPECT_EQ(pack->best_record, 5000);
    EXPECT_EQ(read_record("A"), (std::vector<uint8_t>{0x88, 0x13, 0x00, 0x00, 0xAA, 0xBB}));
    // No temporary file is left beside it.
    EXPECT_EQ(temp_list(file_user_folder + "/record/A"), std::vector<std::string>{"record.sav"});

    // A record that cannot be written is kept in memory only.
    std::filesystem::remove_all(file_user_folder + "/record/A");
    ASSERT_TRUE(temp_write_file(file_user_folder + "/record/A", "x", 1));
    EXPECT_FALSE(record_write(4000));
    EXPECT_EQ(pack->best_record, 4000);
    data_leave_pack();
    EXPECT_FALSE(record_write(1));
}

TEST_F(ExtraPackTest, AFirstRecordIsWrittenIntoTheFolderTheScanMade)
{
    write(listed_pack("A"));
    write(full_pack("B"));
    ExtraPack* list = data_scan_extra_packs();
    ASSERT_EQ(folders(list), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(list->best_record, 0);
    EXPECT_TRUE(std::filesystem::is_directory(file_user_folder + "/record/A"));
    EXPECT_TRUE(std::filesystem::is_directory(file_user_folder + "/record/B"));

    ASSERT_TRUE(data_enter_pack(list));
    EXPECT_TRUE(record_write(9000));
    EXPECT_EQ(read_record("B"), (std::vector<uint8_t>{0x28, 0x23, 0x00, 0x00}));
}

// ---- entering and leaving ----

TEST_F(ExtraPackTest, EnteringSwitchesEveryDataFamilyAndLeavingPutsTheBaseBack)
{
    text_load_font02();
    ASSERT_EQ(text_font_textures[FONT_SPRITE_SHEET].tex_width, 32);
    write(full_pack("A"));
    write_record("A", {0x88, 0x13, 0x00, 0x00});
    ExtraPack* pack = data_scan_extra_packs();
    ASSERT_NE(pack, nullptr);

    caption_override_active = 1;
    caption_override_text = 77;
    scriptdata_notice_byte = 1;
    save_image_ready = 1;
    exstage_clear_frames = 99;
    field_buffers[0].field = field_buffers[1].field = 3;
    ASSERT_TRUE(data_enter_pack(pack));

    EXPECT_EQ(extra_pack_active, 1);
    EXPECT_EQ(extra_pack_current, pack);
    EXPECT_EQ(caption_override_active, 0);
    EXPECT_EQ(caption_override_text, 0);
    EXPECT_EQ(scriptdata_notice_byte, 0);
    EXPECT_EQ(save_image_ready, 0);
    EXPECT_EQ(exstage_best_frames, 5000);
    EXPECT_EQ(exstage_clear_frames, 0);
    EXPECT_EQ(extra_pack_area_switch, 1);
    EXPECT_EQ(data_map_count, 2);
    EXPECT_EQ(data_list_count, 1);
    EXPECT_STREQ(text_table_owner, "ex/A");
    EXPECT_EQ(text_get_line(TEXT_PACK_ID_FIRST, 0)->first[0], TEXT_CODE_GLYPH + 'P');
    EXPECT_EQ(extra_pack_sheet, 1);
    EXPECT_EQ(text_font_textures[FONT_SPRITE_SHEET].tex_width, 64);
    char sheet[512];
    ASSERT_TRUE(data_pack_font02_path(sheet, sizeof sheet));
    EXPECT_NE(std::string(sheet).find("ex/A/language/en/font02.png"), std::string::npos);
    EXPECT_FALSE(data_pack_font02_path(sheet, 8)) << "a path that does not fit is no path";
    EXPECT_EQ(anim_sets_extra.count, 1);
    EXPECT_EQ(se_pack_bank_count, 1);
    ASSERT_NE(se_entry_for_id(SE_PACK_ID_BASE + 0x0A), nullptr);
    EXPECT_NE(se_entry_for_id(SE_PACK_ID_BASE + 0x0A)->data, nullptr);
    EXPECT_EQ(se_entry_for_id(SE_PACK_ID_BASE + 0x0A)->loop_end, 0) << "a pack's sounds do not loop";
    EXPECT_EQ(bgm_extra_tracks.count, 2);
    EXPECT_EQ(msd_pack_world.field_count, 3);
    EXPECT_EQ(pack_shop_map.room_count, 1);
    EXPECT_EQ(world_active(), &msd_pack_world);
    EXPECT_EQ(field_buffers[0].field, WORLD_NONE);
    EXPECT_EQ(field_buffers[1].field, WORLD_NONE);

    // Music from 1000 is the pack's, within its two tracks.
    bgm_request(BGM_TRACK_MAX + 1, BGM_MODE_PLAY, 1);
    EXPECT_EQ(bgm_requested_track, BGM_TRACK_MAX + 1);
    ASSERT_NE(bgm_track_record(BGM_TRACK_MAX + 1), nullptr);
    EXPECT_NE(std::string(bgm_track_record(BGM_TRACK_MAX + 1)->path).find("data/ex/A/music/"), std::string::npos);
    bgm_request(BGM_TRACK_MAX + 2, BGM_MODE_PLAY, 1);
    EXPECT_EQ(bgm_requested_track, 0);

    caption_override_active = 1;
    save_image_ready = 1;
    field_buffers[0].field = 3;
    bgm_request(BGM_TRACK_MAX, BGM_MODE_PLAY, 1);
    data_leave_pack();

    EXPECT_EQ(extra_pack_active, 0);
    EXPECT_EQ(extra_pack_current, nullptr);
    EXPECT_EQ(extra_pack_sheet, 0);
    EXPECT_EQ(caption_override_active, 0);
    EXPECT_EQ(save_image_ready, 0);
    EXPECT_EQ(extra_pack_area_switch, 1);
    EXPECT_EQ(field_buffers[0].field, WORLD_NONE);
    EXPECT_EQ(text_table_owner, nullptr);
    EXPECT_EQ(text_pack_table.count, 0);
    EXPECT_EQ(text_font_textures[FONT_SPRITE_SHEET].tex_width, 32);
    EXPECT_FALSE(data_pack_font02_path(sheet, sizeof sheet));
    EXPECT_EQ(data_map_count, 0);
    EXPECT_EQ(data_list_count, 0);
    EXPECT_EQ(anim_sets_extra.count, 0);
    EXPECT_EQ(se_pack_bank_count, 0);
    EXPECT_EQ(se_entry_for_id(SE_PACK_ID_BASE), nullptr);
    EXPECT_EQ(bgm_extra_tracks.count, 0);
    EXPECT_EQ(bgm_requested_track, -1) << "a pack track asked for is forgotten";
    EXPECT_EQ(msd_pack_world.field_count, 0);
    EXPECT_EQ(world_active(), &msd_base_world);
    bgm_request(BGM_TRACK_MAX + 1, BGM_MODE_PLAY, 1);
    EXPECT_EQ(bgm_requested_track, 0);

    // The pack stays listed and can be entered again.
    ASSERT_TRUE(data_enter_pack(pack));
    EXPECT_EQ(bgm_extra_tracks.count, 2);
    data_leave_pack();
}

TEST_F(ExtraPackTest, APackWithoutAPictureListIsNotEntered)
{
    ExtraPackDesc p = full_pack("A");
    p.list_rows.clear();
    write(p);
    ExtraPack* pack = data_scan_extra_packs();
    ASSERT_NE(pack, nullptr);
    rng_start_seed = 11;
    rng_state = 500;
    save_image_ready = 1;

    EXPECT_FALSE(data_enter_pack(pack));
    EXPECT_EQ(extra_pack_active, 0);
    EXPECT_EQ(extra_pack_current, nullptr);
    EXPECT_EQ(data_map_count, 0) << "the map list is freed again";
    EXPECT_EQ(data_map_names, nullptr);
    EXPECT_EQ(text_table_owner, nullptr);
    EXPECT_EQ(anim_sets_extra.count, 0);
    EXPECT_EQ(rng_state, 500u);
    EXPECT_EQ(rng_saved, 0);
    EXPECT_EQ(save_image_ready, 1);
    EXPECT_FALSE(record_write(1));
    EXPECT_FALSE(data_enter_pack(nullptr));
}

TEST_F(ExtraPackTest, EveryEntryReplaysTheSameRandomSequenceAndLeavingRestoresTheGames)
{
    write(full_pack("A"));
    write(full_pack("B"));
    ExtraPack* b = data_scan_extra_packs();
    ExtraPack* a = b->next;
    rng_start_seed = 1234;
    rng_state = 777;

    ASSERT_TRUE(data_enter_pack(a));
    EXPECT_EQ(rng_state, 1234u);
    EXPECT_EQ(rng_saved, 1);
    EXPECT_EQ(rng_saved_state, 777u);
    int first = rng_next();
    rng_next();

    // The second pack leaves the first (the game's state comes back) and keeps it again.
    ASSERT_TRUE(data_enter_pack(b));
    EXPECT_EQ(extra_pack_current, b);
    EXPECT_EQ(text_get_line(TEXT_PACK_ID_FIRST, 0)->first[5], TEXT_CODE_GLYPH + 'B');
    EXPECT_EQ(rng_saved, 1);
    EXPECT_EQ(rng_saved_state, 777u);
    EXPECT_EQ(rng_state, 1234u);
    EXPECT_EQ(rng_next(), first);

    data_leave_pack();
    EXPECT_EQ(rng_state, 777u);
    EXPECT_EQ(rng_saved, 0);
    // Leaving again with no pack changes no random state.
    rng_state = 42;
    data_leave_pack();
    EXPECT_EQ(rng_state, 42u);
}

TEST_F(ExtraPackTest, AScanInAnotherLanguageKeepsTheActivePackUntilItIsLeft)
{
    ExtraPackDesc a = full_pack("A");
    a.titles.push_back({"jp", extra_pack_title_entries("Ja", "")});
    write(a);
    ExtraPack* pack = data_scan_extra_packs();
    ASSERT_TRUE(data_enter_pack(pack));

    language_index = 1;
    ExtraPack* rebuilt = data_scan_extra_packs();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, pack);
    // The active pack still answers for itself.
    EXPECT_EQ(extra_pack_current, pack);
    EXPECT_STREQ(text_table_owner, "ex/A");
    EXPECT_TRUE(record_write(300));
    EXPECT_EQ(read_record("A"), (std::vector<uint8_t>{0x2C, 0x01, 0x00, 0x00}));
    char sheet[512];
    EXPECT_FALSE(data_pack_font02_path(sheet, sizeof sheet)) << "no sheet of its own in this language";
    text_load_set_table();
    EXPECT_EQ(text_pack_table.count, 0) << "no texts of its own in this language";

    data_leave_pack();
    EXPECT_EQ(extra_pack_current, nullptr);
    EXPECT_EQ(data_scan_extra_packs(), rebuilt);
    ASSERT_TRUE(data_enter_pack(rebuilt));
    data_leave_pack();
}

// ---- the demo pack ----

TEST(ExtraPackDemoTest, TheDemoPackStartsAtItsStartPlaceAndRunsFrames)
{
    TempDataDir data;
    ASSERT_TRUE(demo_write_world(data.data));
    ASSERT_TRUE(extra_pack_write(data.data, demo_pack()));
    runtime_fresh(64u << 20);
    anim_file_reset();
    math_reset();
    math_init(0);  // the players' probes publish into the shared block
    file_layer_ready = 1;
    world_init_data();
    world_init();
    rng_start_seed = 321;
    rng_state = 9;

    ExtraPack* pack = data_scan_extra_packs();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->next, nullptr);
    ASSERT_TRUE(data_enter_pack(pack));
    EXPECT_EQ(msd_pack_world.field_count, 3);
    EXPECT_EQ(extra_pack_area_switch, 0);
    EXPECT_EQ(rng_state, 321u);
    world_start_at(0, 32 * (pack->start_life + 1), pack->start_field, pack->start_room, pack->start_screen,
                   float(pack->start_x), float(pack->start_y), pack->start_life + 1);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_EQ(field_buffers[field_buffer_index].field, 1);
    // The spawned objects come from the pack's placements.
    ObjectSlot* slot = screen_slots.heads[screen_list_index];
    ASSERT_NE(slot, nullptr);
    const ScreenMap& start = msd_pack_world.fields[1].rooms[2].screens[1];
    EXPECT_GE(slot->placement, start.placements);
    EXPECT_LT(slot->placement, start.placements + start.placement_count);
    frame_step(120);
    EXPECT_EQ(cur_field, 1);

    task_clear_all();
    data_leave_pack();
    EXPECT_EQ(rng_state, 9u);
    EXPECT_EQ(world_active(), &msd_base_world);
    datafile_reset();
    anim_file_reset();
    runtime_teardown();
}

}  // namespace
