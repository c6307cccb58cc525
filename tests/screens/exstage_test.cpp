// The extra-stage select on fixture packs with scripted keys: the list's scroll
// geometry and the remembered choice, the cursor's ends, cancelling to the
// title, the yes/no window. On the demo world with packs of its world: starting
// a pack's stage (place, life, facing, start equipment and the sub-weapon and
// use-item chosen), a pack that cannot be entered, and the result screen with
// its record, its timing and its way back to the select. On the recording
// device: the time display, the number drawer, the equipment preview and the
// scroll bar's thumb.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/heap.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/text_env.h"
#include "data/text.h"
#include "data/userfiles.h"
#include "events/fieldctl.h"
#include "gimmicks/timers.h"
#include "platform/keys.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/exstage.h"
#include "screens/gameover.h"
#include "screens/quads.h"
#include "screens/screen_device.h"
#include "screens/title.h"
#include "support/demo_game.h"
#include "support/demo/pack.h"
#include "support/object_bench.h"
#include "support/pack_writer.h"
#include "support/scripted_input.h"
#include "support/temp_dirs.h"
#include "world/flags.h"
#include "world/objects.h"
#include "player/progress.h"
#include "world/scriptdata.h"
#include "support/text_writer.h"
#include "input/bindings.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

// Language 0 is set to "en" because the fixture packs carry only an English title; the second
// entry gives the language table more than one name.
void set_languages()
{
    std::strcpy(lang_names[0], "en");
    std::strcpy(lang_names[1], "jp");
    lang_count = 2;
    language_index = 0;
}

// A pack that the scan lists: its settings and an English title.
ExtraPackDesc listed_pack(const std::string& folder, const ExtraPackStage& stage = {})
{
    // The stage settings default to an empty ExtraPackStage, so a test that needs nothing but a
    // listed row passes the folder name alone. The folder name also goes into the title and the
    // description, which tells the packs apart.
    ExtraPackDesc p;
    p.folder = folder;
    p.stage = extra_pack_stage_entries(stage);
    p.titles = {{"en", extra_pack_title_entries("T" + folder, "About " + folder)}};
    p.shop = false;
    return p;
}

// A frame without keys, then `frames` with the keys down, then none.
void press(void (*step)(int), std::initializer_list<int> keys, int frames = 1)
{
    // The idle frame comes first so that the next frame sees a fresh press even if the same key
    // was used just before. One call therefore costs 1 + frames frames, which counts wherever a
    // test times something. The release at the end takes effect with the next frame that is
    // stepped, not inside this call.
    input_script_keys_down({});
    step(1);
    input_script_keys_down(keys);
    step(frames);
    input_script_keys_down({});
}

// Fixture for the select alone on the object bench: sounds, music and created tasks are read back
// from the bench and no world is loaded. A test writes its folders with packs(), calls open() and
// then drives the task with press(). ExstageStageTest does the same on the running demo world.
struct ExstageSelectTest : ObjectBenchTest {
    TempDataDir data;
    TempUserDir user;
    Task* select = nullptr;

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        set_languages();
        file_layer_ready = 1;
        file_make_user_folder();
        input_script_start();
    }
    // Static, so that it can be handed to press() as a plain function pointer; it reaches the
    // running bench through ObjectBench::current.
    static void step(int n) { ObjectBench::current->step(n); }
    void packs(int n)
    {
        // The whole folder goes first, so a case with three packs after one with twenty does not
        // find the old ones still lying there.
        std::filesystem::remove_all(data.data + "/ex");
        for (int i = 0; i < n; i++) {
            char folder[8];
            // Two digits keep the order by name equal to the order by number: p02 sorts before
            // p10, which p2 would not.
            std::snprintf(folder, sizeof folder, "p%02d", i);
            ASSERT_TRUE(extra_pack_write(data.data, listed_pack(folder)));
        }
        // Forgotten, so that the next scan reads the folder anew.
        extra_pack_reset();
    }
    // The select with its list built, choosing.
    Task* open(int16_t list = 1)
    {
        select = bench.create(list, exstage_select_create);
        // Three frames take the select from its creation to the state in which it accepts keys.
        // The expectation below stops a later key test from being misread when the list is not
        // ready yet.
        bench.step(3);
        EXPECT_EQ(select->state, EXSTAGE_SELECT_CHOOSING);
        return select;
    }
    int count_of_sound(int id) const
    {
        // Counts over the whole life of the bench, not since the last press, so expected numbers
        // add up through a test: 9 after the way down, 18 after the way back up.
        const std::vector<int> all = bench.sound_ids();
        return int(std::count(all.begin(), all.end(), id));
    }
    std::vector<int> sounds_since(size_t from) const
    {
        const std::vector<int> all = bench.sound_ids();
        // The start is clamped to the current length, so a mark beyond the end gives an empty list
        // instead of an iterator past the end.
        return std::vector<int>(all.begin() + long(std::min(from, all.size())), all.end());
    }
    const BenchSound* last_music() const
    {
        // The bench keeps music and sound effects in one list in order of request, hence the
        // search from the back for the first entry of the music kind. Null means no music was
        // requested, so callers assert on it before reading a field.
        for (auto it = bench.sounds.rbegin(); it != bench.sounds.rend(); ++it)
            if (it->kind == BenchSound::music)
                return &*it;
        return nullptr;
    }
};

TEST_F(ExstageSelectTest, TheListRunsOppositeToTheFoldersAndRestoresTheRememberedChoice)
{
    // Eight rows are visible on a track of 224. The thumb is 224 * 8 / count, rounded: 199.1 gives
    // 199 for 9 packs and 89.6 gives 90 for 20; up to 8 packs it is 0. The top row is the choice
    // less 4, held between 0 and count - 8: choice 12 gives top 8 and row 4, choice 18 gives top
    // 12 and row 6. The offset is top * 224 / count, at most 224 less the thumb: 12 * 11.2 = 134.4
    // is cut to 134.
    struct Case {
        int packs, remembered;
        float thumb, offset;
        int selected, top, row;
    } cases[] = {
        {0, -1, 0.0f, 0.0f, 0, 0, 0},
        {0, 5, 0.0f, 0.0f, 0, 0, 0},
        {8, 7, 0.0f, 0.0f, 7, 0, 7},
        {9, 0, 199.0f, 0.0f, 0, 0, 0},
        {20, 12, 90.0f, 89.6f, 12, 8, 4},
        {20, 18, 90.0f, 224.0f - 90.0f, 18, 12, 6},
        {20, 19, 90.0f, 224.0f - 90.0f, 19, 12, 7},
        {3, 7, 0.0f, 0.0f, 2, 0, 2},  // the list shrank under the remembered choice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.packs) + " packs, remembered " + std::to_string(c.remembered));
        packs(c.packs);
        // Set before open(), since the select takes the remembered choice over while it builds its
        // list. -1 stands for no choice and leads to entry 0, and so does a remembered 5 when
        // there are no packs.
        exstage_last_choice = int16_t(c.remembered);
        open();
        EXPECT_EQ(select->work[EXSTAGE_WORK_COUNT], c.packs);
        EXPECT_EQ(select->work[EXSTAGE_WORK_SELECTED], c.selected);
        EXPECT_EQ(select->work[EXSTAGE_WORK_TOP], c.top);
        EXPECT_EQ(select->work[EXSTAGE_WORK_ROW], c.row);
        EXPECT_FLOAT_EQ(select->floats[EXSTAGE_FLOAT_THUMB], c.thumb);
        EXPECT_NEAR(select->floats[EXSTAGE_FLOAT_OFFSET], c.offset, 1e-4);
        // The select keeps an array of pack pointers in display order, the last folder first. With
        // 20 packs entry 0 is p19 and entry 19 is p00; with no packs the pointer stays null.
        auto** array = static_cast<ExtraPack**>(select->ptrs[EXSTAGE_PTR_PACKS]);
        EXPECT_EQ(array == nullptr, c.packs == 0);
        if (c.packs > 0) {
            EXPECT_STREQ(array[0]->folder_name, ("p" + std::string(c.packs <= 10 ? "0" : "") +
                                                 std::to_string(c.packs - 1)).c_str());
            EXPECT_STREQ(array[c.packs - 1]->folder_name, "p00");
        }
        // Each case needs a select of its own, because the remembered choice is taken over at
        // creation; the old one is ended together with what it holds before the next folder set is
        // written.
        task_kill_with_destroy(select);
    }
}

TEST_F(ExstageSelectTest, TheCursorRepeatsAndStopsAtBothEnds)
{
    packs(10);
    open();
    // Taken after open(), so that sounds made while the list was being built do not count as
    // answers to the keys.
    const size_t before = bench.sound_ids().size();
    press(step, {VK_DOWN});
    EXPECT_EQ(select->work[EXSTAGE_WORK_SELECTED], 1);
    EXPECT_EQ(sounds_since(before), std::vector<int>{18});
    // 300 frames are far more than the remaining eight moves need, so the key is still repeating
    // when the cursor stands at the last entry. It has to stay on 9 and not wrap round to 0.
    press(step, {VK_DOWN}, 300);
    EXPECT_EQ(select->work[EXSTAGE_WORK_SELECTED], 9);
    // With 10 packs and 8 visible rows the window of rows can go down by two at most, so entry 9
    // lies in row 7 under top 2. One row is worth 224 / 10 = 22.4 of scroll offset.
    EXPECT_EQ(select->work[EXSTAGE_WORK_TOP], 2);
    EXPECT_EQ(select->work[EXSTAGE_WORK_ROW], 7);
    EXPECT_NEAR(select->floats[EXSTAGE_FLOAT_OFFSET], 2 * 22.4f, 1e-4);
    EXPECT_EQ(count_of_sound(18), 9) << "no sound at the end";
    press(step, {VK_UP}, 300);
    EXPECT_EQ(select->work[EXSTAGE_WORK_SELECTED], 0);
    EXPECT_EQ(select->work[EXSTAGE_WORK_TOP], 0);
    EXPECT_EQ(select->work[EXSTAGE_WORK_ROW], 0);
    EXPECT_FLOAT_EQ(select->floats[EXSTAGE_FLOAT_OFFSET], 0.0f);
    EXPECT_EQ(count_of_sound(18), 18);
}

TEST_F(ExstageSelectTest, WithoutAPackConfirmIsRefusedAndCancelStillLeaves)
{
    packs(0);
    // Created directly instead of through open(), because the music request is checked before a
    // single frame has run: it has to come from the creation itself.
    bench.create(1, exstage_select_create);
    EXPECT_EQ(bench.music_tracks(), std::vector<int>{EXSTAGE_MUSIC});
    ASSERT_NE(last_music(), nullptr);
    EXPECT_EQ(last_music()->mode, BGM_MODE_PLAY);
    EXPECT_EQ(last_music()->fade, 6);
    select = ObjectBench::only(exstage_select_create);
    bench.step(3);
    size_t before = bench.sound_ids().size();
    press(step, {VK_RETURN});
    // Sound 91 is the refusal; the state stays at choosing, so no window opens over an empty list.
    EXPECT_EQ(sounds_since(before), std::vector<int>{91});
    EXPECT_EQ(select->state, EXSTAGE_SELECT_CHOOSING);
    EXPECT_EQ(exstage_last_choice, -1);

    before = bench.sound_ids().size();
    press(step, {VK_ESCAPE});
    EXPECT_EQ(sounds_since(before), std::vector<int>{121});
    EXPECT_EQ(select->state, EXSTAGE_SELECT_TO_TITLE);
    ASSERT_NE(last_music(), nullptr);
    // Leaving is announced to the music at once, as track -1 with the stop mode and a fade of 60,
    // while the select itself lives on for the length of its own fade.
    EXPECT_EQ(last_music()->id, -1);
    EXPECT_EQ(last_music()->mode, BGM_MODE_STOP);
    EXPECT_EQ(last_music()->fade, 60);
    // The frame that read the cancel key has already run inside press(), so the 64 are counted
    // from the frame after it.
    const int frames = bench.frames_until_end(select, 100);
    EXPECT_EQ(frames, 64) << "the title on the fade's 64th frame";
    Task* title = ObjectBench::only(title_create);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->list, 0);
    EXPECT_EQ(title->ints[0], 0);
}

TEST_F(ExstageSelectTest, CancelForgetsTheChoiceAndTheNextVisitStartsAtTheFirstPack)
{
    packs(4);
    open();
    press(step, {VK_DOWN}, 1);
    press(step, {VK_DOWN}, 1);
    // Confirming an entry stores it at once, before the window is answered. Here two moves down
    // have led to entry 2.
    press(step, {VK_RETURN});
    EXPECT_EQ(exstage_last_choice, 2);
    // The window takes six frames to open and six to close, and a key pressed in between would
    // meet a state that does not take answers yet; the test waits both times.
    bench.step(6);
    press(step, {VK_ESCAPE});  // closes the window: the choice stays
    bench.step(6);
    EXPECT_EQ(select->state, EXSTAGE_SELECT_CHOOSING);
    EXPECT_EQ(exstage_last_choice, 2);
    // The same key now acts on the list instead of the window, and it is this cancel that sets the
    // remembered choice back to -1.
    press(step, {VK_ESCAPE});
    EXPECT_EQ(exstage_last_choice, -1);
    bench.frames_until_end(select, 100);
    // The title made by the first visit is removed before the second one starts, so that the new
    // select is again alone on the bench.
    task_kill_with_destroy(ObjectBench::only(title_create));
    open();
    EXPECT_EQ(select->work[EXSTAGE_WORK_SELECTED], 0);
}

TEST_F(ExstageSelectTest, TheWindowOpensOnNoAndItsAnswersCloseIt)
{
    packs(3);
    open();
    press(step, {VK_DOWN});
    size_t before = bench.sound_ids().size();
    press(step, {VK_RETURN});
    EXPECT_EQ(sounds_since(before), std::vector<int>{120});
    EXPECT_EQ(select->state, EXSTAGE_SELECT_OPENING);
    EXPECT_EQ(exstage_last_choice, 1);
    // While the window is turning, the choice is neither yes nor no; "no" is set on the frame the
    // angle reaches 90.
    EXPECT_EQ(select->work[EXSTAGE_WORK_CHOICE], EXSTAGE_CHOICE_NONE);
    // The angle grows by 15 degrees a frame, starting with the frame after the confirm: five
    // frames give 75 and the sixth gives 90, which ends the opening.
    bench.step(5);
    EXPECT_EQ(select->state, EXSTAGE_SELECT_OPENING);
    EXPECT_FLOAT_EQ(select->floats[EXSTAGE_FLOAT_ANGLE], 75.0f);
    bench.step();
    EXPECT_EQ(select->state, EXSTAGE_SELECT_CONFIRMING) << "open in 6 frames";
    EXPECT_FLOAT_EQ(select->floats[EXSTAGE_FLOAT_ANGLE], 90.0f);
    EXPECT_EQ(select->work[EXSTAGE_WORK_CHOICE], EXSTAGE_CHOICE_NO);

    // The rows build on each other, as the choice carries over from one to the next. "No" lies
    // right and "yes" left, without wrapping: a key towards the side already chosen changes
    // nothing and makes no sound.
    struct Move {
        int key;
        int choice;
        std::vector<int> sounds;
    } moves[] = {
        {VK_RIGHT, EXSTAGE_CHOICE_NO, {}},
        {VK_LEFT, EXSTAGE_CHOICE_YES, {18}},
        {VK_LEFT, EXSTAGE_CHOICE_YES, {}},
        {VK_RIGHT, EXSTAGE_CHOICE_NO, {18}},
    };
    for (const Move& m : moves) {
        before = bench.sound_ids().size();
        press(step, {m.key});
        EXPECT_EQ(select->work[EXSTAGE_WORK_CHOICE], m.choice);
        EXPECT_EQ(sounds_since(before), m.sounds);
    }
    // Confirming "no" closes the window as a cancel would; the list stays.
    before = bench.sound_ids().size();
    // The last move has left the choice on "no", so this confirm has to give the cancel sound 121
    // and not a start.
    press(step, {VK_RETURN});
    EXPECT_EQ(sounds_since(before), std::vector<int>{121});
    EXPECT_EQ(select->state, EXSTAGE_SELECT_CLOSING);
    EXPECT_EQ(select->work[EXSTAGE_WORK_CHOICE], EXSTAGE_CHOICE_NONE);
    bench.step(6);
    EXPECT_EQ(select->state, EXSTAGE_SELECT_CHOOSING);
    EXPECT_FLOAT_EQ(select->floats[EXSTAGE_FLOAT_ANGLE], 0.0f);
    // Closing goes back to the same list: the cursor is still on entry 1 of 3 and no new scan has
    // moved it.
    EXPECT_EQ(select->work[EXSTAGE_WORK_SELECTED], 1);
    EXPECT_EQ(select->work[EXSTAGE_WORK_COUNT], 3);
    EXPECT_TRUE(ObjectBench::made_by(title_create).empty());
}

// ---- the stage and the result, on the demo world ----

// Packs whose stage is the demo pack's world.
ExtraPackDesc stage_pack(const std::string& folder, const ExtraPackStage& stage)
{
    // Built from the demo pack, so the world files and the list rows are real and the pack can be
    // entered. Folder, stage settings and title are replaced, and sounds, music and animations are
    // dropped because these tests don't use them.
    ExtraPackDesc p = demo_pack();
    p.folder = folder;
    p.stage = extra_pack_stage_entries(stage);
    p.titles = {{"en", extra_pack_title_entries("Stage " + folder, "")}};
    p.sounds.clear();
    p.music.clear();
    p.anims.clear();
    return p;
}

ExtraPackStage start_place(uint16_t life)
{
    ExtraPackStage s;
    // The setting counts from one life unit upwards: 0 gives a maximum of 1 and 2 gives a maximum
    // of 3, which is 32 * 3 = 96 points of life.
    s.life = life;
    s.field = 1;
    s.room = 2;
    s.screen = 1;
    s.x = 300;
    s.y = 200;
    return s;
}

// One music request as the tap receives it. This and the two lists below stand outside the fixture
// because the taps are lambdas without captures and cannot reach its members; SetUp empties the
// lists, which outlive a single test.
struct MusicRequest {
    int32_t track, mode, fade;
};
std::vector<int> heard;
std::vector<MusicRequest> music;

// Fixture for what follows a "yes": the demo world runs with whole game frames, and sounds and
// music are noted through the request taps. A test writes its pack first and then calls
// start_pack(), whose first frames scan the folder.
struct ExstageStageTest : DemoGameTest {
    TempUserDir user;
    Task* select = nullptr;

    void SetUp() override
    {
        DemoGameTest::SetUp();
        set_languages();
        file_make_user_folder();
        input_script_start();
        heard.clear();
        music.clear();
        se_request_tap = [](int key, int, float, float, float) { heard.push_back(key); };
        bgm_request_tap = [](int32_t track, int32_t mode, int32_t fade) { music.push_back({track, mode, fade}); };
    }
    static void step(int n) { frame_step(n); }
    void write(const ExtraPackDesc& p) { ASSERT_TRUE(extra_pack_write(data.data, p)); }
    // The select on list 1 with the remembered pack chosen and "yes" confirmed;
    // the frames of the long fade until the select ends.
    int start_pack(int16_t choice)
    {
        // Choosing through the remembered entry saves walking the cursor; the index counts in
        // display order, so with several packs 0 is the last folder.
        exstage_last_choice = choice;
        task_push_int(0);
        select = task_create(1, exstage_select_create);
        frame_step(3);
        press(step, {VK_RETURN});
        frame_step(6);
        // The window opens on "no", so one step left is needed before the second confirm means
        // "yes".
        press(step, {VK_LEFT});
        press(step, {VK_RETURN});
        EXPECT_EQ(select->state, EXSTAGE_SELECT_TO_STAGE);
        // The select ends inside the loop, after which its pointer says nothing about it any more;
        // the reference can still be asked whether that task is alive.
        const TaskRef held(select);
        // The frame that took the "yes" has already run, so n = 1 is the first one after it. The
        // limit of 200 lies above the expected 128 and turns a select that never ends into -1,
        // which fails the caller's comparison.
        for (int n = 1; n <= 200; n++) {
            frame_step();
            if (!held.alive())
                return n;
        }
        return -1;
    }
};

TEST_F(ExstageStageTest, YesStartsTheStageWithThePacksLifeFacingAndEquipment)
{
    // Place 2 / 0 / 1 and so on are settings, not item ids, and the tests below show the mapping:
    // main weapon 2 becomes item 1, the third setting's 2 becomes item 7 instead of 4, and the 2
    // in the fourteenth becomes item 17 out of 16 to 18.
    ExtraPackStage s = start_place(2);
    // Main weapon 2, item 3, item 7, items 5 and 6; sub-weapons 1, 3 and 8 with
    // ammunition beyond their caps; item 17; item 19 three times; all ten flags.
    s.items = {2, 1, 2, 1, 1, 200, 0, 5, 0, 0, 0, 0, 200, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    s.switch_a = 1;
    // A plain gift, a use-item chosen, and the empty slot's id, which is skipped.
    s.extra_items = {{40, 1}, {22, 2}, {255, 2}};
    write(stage_pack("a", s));
    // Set by hand beforehand, so the check after the start shows that the start clears this bit
    // and not that it was clear all along.
    flag_words[0] |= 0x1000000;

    EXPECT_EQ(start_pack(0), 128) << "the stage starts on the fade's 128th frame";
    EXPECT_TRUE(extra_pack_active);
    EXPECT_FALSE(flag_words[0] & 0x1000000);
    const auto controllers = ObjectBench::made_by(fieldctl_create);
    ASSERT_EQ(controllers.size(), 1u);
    // The start puts the field controller on list 0 and the task that clears the frame on list 59.
    // Exactly one of each is expected, as a second would mean that the start had run twice.
    EXPECT_EQ(controllers[0]->list, 0);
    EXPECT_EQ(controllers[0]->ints[0], 0);
    const auto clearers = ObjectBench::made_by(game_frame_clear_create);
    ASSERT_EQ(clearers.size(), 1u);
    EXPECT_EQ(clearers[0]->list, 59);
    ASSERT_NE(player_task, nullptr);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_EQ(player_task->life, 32 * 3);
    EXPECT_EQ(player_max_life, 3);
    EXPECT_EQ(player_state.facing, 1);

    // The chosen main weapon and the sub-weapons are held as one item each, with the ammunition
    // counted under separate ids (107, 109 and 116 here). The ten ids from 57 to 80 come from the
    // ten flags, and 40 and 22 from the extra items.
    for (int id : {1, 3, 7, 5, 6, 8, 10, 15, 17, 57, 44, 53, 49, 47, 62, 55, 48, 64, 80, 40, 22})
        EXPECT_EQ(inv_count(id), 1) << "item " << id;
    for (int id : {0, 2, 4, 9, 11, 12, 13, 14, 18})
        EXPECT_EQ(inv_count(id), 0) << "item " << id;
    EXPECT_EQ(inv_count(19), 3);
    // 200 was asked for in both cases: sub-weapon 1 is cut to 150 and sub-weapon 8 to 6, while the
    // 5 of sub-weapon 3 is under its cap and arrives unchanged.
    EXPECT_EQ(inv_count(107), 150) << "sub-weapon 1's cap";
    EXPECT_EQ(inv_count(109), 5);
    EXPECT_EQ(inv_count(116), 6) << "sub-weapon 8's cap";
    // Sub-weapons 8, 10 and 15 are all held, and the first one granted is chosen, not the last.
    EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], 8);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_CURSOR], 0);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_USE_ITEM], 22);
    EXPECT_EQ(equipment_table[EQUIP_SLOT_USE_CURSOR], 22 + 9 - 29);
}

// The first sub-weapon granted in the order 8..15, 16..18, 19 is the one chosen,
// with its place in the sub-weapon list; the facing is right only for 1.
TEST_F(ExstageStageTest, TheFirstSubWeaponGrantedIsChosen)
{
    struct Case {
        std::vector<uint16_t> items;
        uint16_t facing;
        // The place in the list is id - 8 for 8 to 15, so 15 lies at 7. Items 16 to 18 share place
        // 8, of which only one can be granted, and 19 lies at 9. Facing 2 and 0 both come out as
        // 0.
        int sub_weapon, position, facing_right;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 3, 4}, 2, 15, 7, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4}, 0, 18, 8, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, 1, 19, 9, 1},
    };
    // The three packs are written before the first scan, so the list has the same three entries
    // for each case and the index arithmetic below holds.
    for (size_t i = 0; i < std::size(cases); i++) {
        ExtraPackStage s = start_place(0);
        s.items = cases[i].items;
        s.switch_a = cases[i].facing;
        write(stage_pack("c" + std::to_string(i), s));
    }
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(i);
        // Forgets the packs of the previous round, including the one that is still active from its
        // start, so that the next select scans again.
        extra_pack_reset();
        // The list runs opposite to the folders: case i is entry 2 - i.
        ASSERT_EQ(start_pack(int16_t(std::size(cases) - 1 - i)), 128);
        EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_WEAPON], cases[i].sub_weapon);
        EXPECT_EQ(equipment_table[EQUIP_SLOT_SUB_CURSOR], cases[i].position);
        EXPECT_EQ(player_state.facing, cases[i].facing_right);
        EXPECT_EQ(player_max_life, 1);
        // Tasks go first and the world after them, then a new game is set up; otherwise the items
        // and the player of one case would still be there when the next is counted.
        task_clear_all();
        world_reset();
        world_new_game();
    }
}

TEST_F(ExstageStageTest, APackThatCannotBeEnteredLeadsBackToTheTitleSilently)
{
    ExtraPackDesc p = stage_pack("broken", start_place(0));
    p.list_rows.clear();  // no "list.dat": the pack is listed but cannot be entered
    write(p);
    // Entering is tried at the end of the fade, so the failure takes the same 128 frames as a
    // start and shows up only in what is created afterwards.
    EXPECT_EQ(start_pack(0), 128);
    EXPECT_EQ(heard.back(), 0) << "no cancel sound after the start's";
    EXPECT_FALSE(extra_pack_active);
    EXPECT_TRUE(ObjectBench::made_by(fieldctl_create).empty());
    Task* title = ObjectBench::only(title_create);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->list, 0);
}

TEST_F(ExstageStageTest, CancelLeavesTheActivePack)
{
    write(stage_pack("a", start_place(0)));
    ExtraPack* pack = data_scan_extra_packs();
    // The pack is entered directly, without a stage, to have an active pack while the select is
    // open, as after a result screen. With one pack written, the scan's result is that pack.
    ASSERT_TRUE(data_enter_pack(pack));
    select = task_create(1, exstage_select_create);
    frame_step(3);
    press(step, {VK_ESCAPE});
    // The pack is left on the frame that makes the title, not when the key is pressed: it is still
    // active after 63 frames and gone after the 64th.
    frame_step(63);
    EXPECT_TRUE(extra_pack_active);
    frame_step();
    EXPECT_FALSE(extra_pack_active);
    EXPECT_NE(ObjectBench::only(title_create), nullptr);
}

// Adds a pack with a best time to the stage fixture. enter() has to come before the result task is
// created, since that task compares and stores the times on creation.
struct ExstageResultTest : ExstageStageTest {
    std::string record_path() const { return file_user_folder + "/record/r/record.sav"; }
    // The pack "r" entered with the given best time (its record file, when any),
    // then the run's clear time.
    void enter(int32_t best, int32_t clear)
    {
        write(stage_pack("r", start_place(0)));
        if (best) {
            // The record file is the frame count as four bytes, lowest first: 5000 is 0x1388 and
            // becomes 88 13 00 00. A best of 0 writes no file and stands for a pack that has no
            // record yet.
            const uint8_t bytes[4] = {uint8_t(best), uint8_t(best >> 8), uint8_t(best >> 16), uint8_t(best >> 24)};
            ASSERT_TRUE(temp_write_file(record_path(), bytes, 4));
        }
        // The record has to be on disk by now, because entering the pack reads it; the next line
        // checks that the value arrived. The clear time is set last, after entering.
        ASSERT_TRUE(data_enter_pack(data_scan_extra_packs()));
        ASSERT_EQ(exstage_best_frames, best);
        exstage_clear_frames = clear;
    }
    std::vector<uint8_t> record() const
    {
        std::vector<uint8_t> bytes;
        temp_read_file(record_path(), bytes);
        return bytes;
    }
};

TEST_F(ExstageResultTest, OnlyAStrictlyLowerTimeOrAFirstOneIsARecord)
{
    // With a best time, only a lower clear time counts, so 5000 against 5000 leaves the file
    // alone. Without one, whatever the run took is a record, even 0, and the file is then four
    // zero bytes. 4000 is 0x0FA0 and 70000 is 0x11170, hence the bytes in the first two rows.
    struct Case {
        int32_t best, clear;
        int new_record;
        int32_t shown_best;
        std::vector<uint8_t> file;
    } cases[] = {
        {5000, 4000, 1, 4000, {0xA0, 0x0F, 0x00, 0x00}},
        {0, 70000, 1, 70000, {0x70, 0x11, 0x01, 0x00}},
        {0, 0, 1, 0, {0, 0, 0, 0}},  // a run whose timer never wrote a time is a first record too
        {5000, 5000, 0, 5000, {0x88, 0x13, 0x00, 0x00}},
        {5000, 6000, 0, 5000, {0x88, 0x13, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.best) + " / " + std::to_string(c.clear));
        // Removed for the cases with best 0, which would otherwise read the file the case before
        // them has left.
        std::filesystem::remove(record_path());
        std::filesystem::remove_all(data.data + "/ex");
        extra_pack_reset();
        enter(c.best, c.clear);
        Task* result = task_create(EXSTAGE_RESULT_LIST, exstage_result_create);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_CLEAR], c.clear);
        EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_BEST], c.shown_best);
        EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_NEW_RECORD], c.new_record);
        // No frame has run since the creation, so the file is written by the creation itself and
        // not at the end of the presentation.
        EXPECT_EQ(record(), c.file);
        task_kill_with_destroy(result);
        // The pack is left before the next round deletes its folder and scans again.
        data_leave_pack();
    }
}

TEST_F(ExstageResultTest, PressesSkipThePresentationAndASecondLeadsBackToTheSelect)
{
    enter(5000, 4000);
    Task* result = task_create(EXSTAGE_RESULT_LIST, exstage_result_create);
    ASSERT_NE(result, nullptr);
    // Presses during the darkening do nothing.
    input_script_keys_down({VK_RETURN});
    // The darkness grows by 4 a frame and is 120 after 30; the next frame changes the state. The
    // key is held the whole time and must not have been noted for later.
    frame_step(30);
    EXPECT_EQ(result->state, EXSTAGE_RESULT_DARKENING);
    EXPECT_EQ(result->work[EXSTAGE_RESULT_WORK_DARKNESS], 120);
    frame_step();
    EXPECT_EQ(result->state, EXSTAGE_RESULT_PRESENTING) << "31 frames";
    input_script_keys_down({});
    // A few frames without keys show that the held key has not skipped anything: still phase 0 and
    // no record line.
    frame_step(5);
    EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_PHASE], 0);
    EXPECT_EQ(result->work[EXSTAGE_RESULT_WORK_RECORD_LINE], 0);
    // A press during the presentation puts everything at its final place at once: last phase,
    // record line shown, best time unshrunk, labels at 205 and the title at its end position. The
    // task now waits for the next press.
    press(step, {VK_SPACE});
    EXPECT_EQ(result->state, EXSTAGE_RESULT_WAITING);
    EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_PHASE], EXSTAGE_RESULT_LAST_PHASE);
    EXPECT_EQ(result->work[EXSTAGE_RESULT_WORK_RECORD_LINE], 1);
    EXPECT_EQ(result->work[EXSTAGE_RESULT_WORK_BEST_SHRINK], 0);
    EXPECT_FLOAT_EQ(result->floats[EXSTAGE_RESULT_FLOAT_LABELS_X], 205.0f);
    EXPECT_FLOAT_EQ(result->floats[EXSTAGE_RESULT_FLOAT_TITLE_X], result->floats[EXSTAGE_RESULT_FLOAT_TITLE_END]);

    press(step, {VK_SPACE});
    EXPECT_EQ(result->state, EXSTAGE_RESULT_FADING);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().track, EXSTAGE_MUSIC);
    EXPECT_EQ(music.back().mode, BGM_MODE_PLAY);
    EXPECT_EQ(music.back().fade, 60);
    EXPECT_EQ(heard.back(), 120);
    const TaskRef held(result);
    int frames = 0;
    while (held.alive() && frames < 100) {
        frame_step();
        frames++;
    }
    EXPECT_EQ(frames, 33) << "32 frames of fade, then the select";
    Task* select_made = ObjectBench::only(exstage_select_create);
    ASSERT_NE(select_made, nullptr);
    // The select is made on the result's own list, while the one opened from the title lies on
    // list 0.
    EXPECT_EQ(select_made->list, EXSTAGE_RESULT_LIST);
    EXPECT_TRUE(extra_pack_active) << "the pack stays active";
}

// Untouched, the phases run their waits and steps; the new-record line comes
// only with phase 6.
TEST_F(ExstageResultTest, ThePhasesRunInTheirOwnTime)
{
    enter(0, 1234);
    Task* result = task_create(EXSTAGE_RESULT_LIST, exstage_result_create);
    ASSERT_NE(result, nullptr);
    frame_step(31);
    ASSERT_EQ(result->state, EXSTAGE_RESULT_PRESENTING);
    // Each entry is the wait before a phase plus the frames its movement takes, for example 10 +
    // 11 = 21 for phase 0. Together they make 276 frames.
    const int phase_frames[6] = {10 + 11, 18 + 20, 8 + 20, 40 + 19, 50 + 19, 60 + 1};
    for (int p = 0; p < 6; p++) {
        SCOPED_TRACE(p);
        // Stopping one frame short and then taking the last one pins the change to an exact frame:
        // a phase that is a frame too long or too short fails here.
        frame_step(phase_frames[p] - 1);
        EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_PHASE], p);
        EXPECT_EQ(result->work[EXSTAGE_RESULT_WORK_RECORD_LINE], 0);
        frame_step();
        EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_PHASE], p + 1);
    }
    EXPECT_EQ(result->state, EXSTAGE_RESULT_PRESENTING);
    // Phase 6 is reached while the state is still presenting; one frame more shows the record line
    // and starts the wait.
    frame_step();
    EXPECT_EQ(result->state, EXSTAGE_RESULT_WAITING);
    EXPECT_EQ(result->work[EXSTAGE_RESULT_WORK_RECORD_LINE], 1);
}

TEST_F(ExstageResultTest, WithoutAPackThereIsNoRecordAndTheSelectStillFollows)
{
    // A best of 0 with a clear time of 100 would be a first record if a pack were active, so this
    // shows that the active pack is asked as well. Without it there is no title to measure either.
    exstage_best_frames = 0;
    exstage_clear_frames = 100;
    Task* result = task_create(EXSTAGE_RESULT_LIST, exstage_result_create);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_NEW_RECORD], 0);
    EXPECT_FLOAT_EQ(result->floats[EXSTAGE_RESULT_FLOAT_TITLE_WIDTH], 0.0f);
    // 31 frames of darkening and one of presenting, so that the first press below skips and the
    // second one leaves.
    frame_step(32);
    press(step, {VK_SPACE});
    press(step, {VK_SPACE});
    frame_step(40);
    // The ended task's memory may hold another task by now, so the creation function is compared
    // along with the active mark.
    EXPECT_FALSE(result->active && result->create_fn == exstage_result_create);
    EXPECT_NE(ObjectBench::only(exstage_select_create), nullptr);
}

// ---- the end of a run ----

struct ExstageEndTest : ExstageStageTest {
    std::vector<uint16_t> text_image;
    static constexpr uint16_t MESSAGE_FAILED = 7, MESSAGE_CLEARED = 8;

    void SetUp() override
    {
        ExstageStageTest::SetUp();
        // Flags 1001 and 1000 log messages 7 and 8.
        std::vector<TextCodes> texts(8);
        // Each line pairs a flag with the message it logs: 1001 with 7 and 1000 with 8. The empty
        // line closes the text.
        texts[6] = text_join_lines({text_number_list({1001, MESSAGE_FAILED}), text_number_list({1000, MESSAGE_CLEARED}), {}});
        TextTest::install(text_base_table, text_image, texts);
        scriptdata_log_alloc();  // sized by the texts' messages
    }
    void TearDown() override
    {
        text_env_reset();
        ExstageStageTest::TearDown();
    }
    bool logged(uint16_t message) const
    {
        // Only the first message_log_count entries are filled, so the search stops there.
        for (int32_t i = 0; i < message_log_count; i++)
            if (message_log_ids[i] == message)
                return true;
        return false;
    }
};

TEST_F(ExstageEndTest, TheTwoFlagsEndTheRunThroughTheirOwnFade)
{
    // Flag 1001 fails the run and 1000 clears it; when both are set the failure is taken. The
    // flags have to be exactly 1: with 2 in both, no fade is made and the watcher stays. While
    // restoring, the run still ends but logs nothing.
    struct Case {
        const char* what;
        uint8_t failed, cleared;
        bool restoring;
        int mode;  // -1 nothing
        int frames;
        float limit;
        uint16_t message;
    } cases[] = {
        {"1001", 1, 0, false, EXSTAGE_END_FAILED, 120, 255.0f, MESSAGE_FAILED},
        {"both: 1001 wins", 1, 1, false, EXSTAGE_END_FAILED, 120, 255.0f, MESSAGE_FAILED},
        {"1000", 0, 1, false, EXSTAGE_END_CLEARED, 60, 120.0f, MESSAGE_CLEARED},
        {"1000 while restoring: no message", 0, 1, true, EXSTAGE_END_CLEARED, 60, 120.0f, 0},
        {"2 in both", 2, 2, false, -1, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_restart_keeping_bit();
        music.clear();
        start(1, 2, 1, 300.0f, 200.0f);
        ASSERT_EQ(ObjectBench::made_by(exstage_end_watcher_create).size(), 1u);
        // A bit that has to survive the teardown; it is set here and looked for after the fade.
        flag_words[4] |= 0x800;
        if (c.restoring)
            flag_words[1] |= FW1_RESTORING;
        game_flags[1001] = c.failed;
        game_flags[1000] = c.cleared;
        // One frame is enough for the watcher to see the flag, make the fade and end itself, so a
        // run cannot be ended a second time.
        frame_step();
        const auto fades = ObjectBench::made_by(exstage_end_fade_create);
        if (c.mode < 0) {
            frame_step(10);
            EXPECT_TRUE(fades.empty());
            EXPECT_EQ(ObjectBench::made_by(exstage_end_watcher_create).size(), 1u);
            continue;
        }
        ASSERT_EQ(fades.size(), 1u);
        Task* fade = fades[0];
        EXPECT_TRUE(ObjectBench::made_by(exstage_end_watcher_create).empty());
        EXPECT_EQ(fade->list, 0);
        EXPECT_EQ(fade->ints[0], c.mode);
        EXPECT_TRUE(flag_words[2] & 0x80000);
        EXPECT_EQ(flag_words[1] & 0x180, 0x180u);
        // Message 0 in the table means that none is expected, and then the whole log has to be
        // empty.
        EXPECT_EQ(c.message ? logged(c.message) : message_log_count == 0, true);
        const bool paused = std::any_of(music.begin(), music.end(), [](const MusicRequest& m) {
            return m.track == -1 && m.mode == BGM_MODE_PAUSE && m.fade == 120;
        });
        EXPECT_EQ(paused, c.mode == EXSTAGE_END_FAILED) << "the music pauses only after a failed run";
        // The frame in which the watcher saw the flag is the fade's first. For a failed run that
        // makes 1 + 118 here + 1 below = 120.
        frame_step(c.frames - 2);
        EXPECT_TRUE(fade->active && fade->create_fn == exstage_end_fade_create);
        EXPECT_LE(fade->floats[EXSTAGE_END_FLOAT_ALPHA], c.limit);
        frame_step();
        EXPECT_FLOAT_EQ(fade->floats[EXSTAGE_END_FLOAT_ALPHA], c.limit) << "on the fade's last frame";
        EXPECT_FALSE(fade->active && fade->create_fn == exstage_end_fade_create);
        EXPECT_TRUE(flag_words[4] & 0x800) << "kept through the teardown";
        // The flags that ended the run are gone as well, so the next run does not end on its first
        // frame.
        EXPECT_EQ(game_flags[1000] | game_flags[1001], 0) << "a new game state";
        if (c.mode == EXSTAGE_END_FAILED) {
            const auto over = ObjectBench::made_by(menu_gameover_create);
            ASSERT_EQ(over.size(), 1u);
            EXPECT_EQ(over[0]->list, 1);
            EXPECT_EQ(over[0]->ints[0], 2);
        } else {
            const auto results = ObjectBench::made_by(exstage_result_create);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->list, 1);
        }
        EXPECT_EQ(input_lock_mask, -1);
    }
}

// The whole road: the title's extra-stages entry, the list, the demo pack's
// stage, a cleared run, its result with the new record, and back to the list.
TEST_F(ExstageEndTest, FromTheTitleThroughAClearedRunBackToTheList)
{
    write(demo_pack());
    flag_words[4] |= TITLE_FW4_SKIP_INTRO;
    Task* title = title_open();
    ASSERT_NE(title, nullptr);
    frame_step(2);
    // Walks the cursor to the entry instead of relying on its position; the count of entries
    // bounds the loop if it is not reached.
    for (int i = 0; i < TITLE_ENTRY_COUNT && title->work[TITLE_WORK_CURSOR] != TITLE_ENTRY_EXTRA; i++)
        press(step, {VK_DOWN});
    press(step, {VK_RETURN});
    frame_step(10);
    Task* list = ObjectBench::only(exstage_select_create);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->list, 0);
    frame_step(3);
    ASSERT_EQ(list->work[EXSTAGE_WORK_COUNT], 1);
    press(step, {VK_RETURN});
    frame_step(6);
    press(step, {VK_LEFT});
    press(step, {VK_RETURN});
    // The same 128 frames of fade as in the start tests, counted from the frame after the "yes".
    frame_step(128);
    ASSERT_TRUE(extra_pack_active);
    ASSERT_NE(player_task, nullptr);
    EXPECT_EQ(player_max_life, 3);
    EXPECT_EQ(inv_count(75), 1) << "the demo pack's extra item";

    // The stage's stopwatch would have stored the time; the script clears the stage.
    exstage_clear_frames = 4321;
    game_flags[1000] = 1;
    frame_step(61);
    Task* result = ObjectBench::only(exstage_result_create);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ints[EXSTAGE_RESULT_INT_NEW_RECORD], 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(temp_read_file(file_user_folder + "/record/demo/record.sav", bytes));
    // 4321 is 0x10E1, stored lowest byte first. The demo pack had no record, so this first time
    // creates the file.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xE1, 0x10, 0x00, 0x00}));
    frame_step(31);
    press(step, {VK_SPACE});
    press(step, {VK_SPACE});
    frame_step(33);
    list = ObjectBench::only(exstage_select_create);
    ASSERT_NE(list, nullptr);
    frame_step(3);
    // Read from a newly made select after its three frames, so the array and the best time in it
    // belong to the second visit.
    auto** packs = static_cast<ExtraPack**>(list->ptrs[EXSTAGE_PTR_PACKS]);
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(packs[0]->best_record, 4321) << "the list shows the new best";
    EXPECT_EQ(list->work[EXSTAGE_WORK_SELECTED], 0);
}

// The demo pack's own ends, walked into from the title: left off the start's
// panel fails the run into the black game over; right past the pickups (their
// windows closed) clears it, the stopwatch keeping the time, into the result.
TEST_F(ExstageEndTest, TheDemoPacksZonesEndTheRunWhereThePlayerWalks)
{
    struct Case {
        const char* what;
        int key;
        bool cleared;
    } cases[] = {{"left: failed", VK_LEFT, false}, {"right: cleared", VK_RIGHT, true}};
    write(demo_pack());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        task_clear_all();
        // Clears the end flag of the case before; left set, it would end the new run at once.
        std::memset(game_flags, 0, FLAG_COUNT);
        exstage_clear_frames = 0;
        flag_words[4] |= TITLE_FW4_SKIP_INTRO;
        Task* title = title_open();
        ASSERT_NE(title, nullptr);
        frame_step(2);
        for (int i = 0; i < TITLE_ENTRY_COUNT && title->work[TITLE_WORK_CURSOR] != TITLE_ENTRY_EXTRA; i++)
            press(step, {VK_DOWN});
        press(step, {VK_RETURN});
        // The ten frames for the change from the title and the three the list needs before it
        // takes keys.
        frame_step(13);
        press(step, {VK_RETURN});
        frame_step(6);
        press(step, {VK_LEFT});
        press(step, {VK_RETURN});
        frame_step(128);
        ASSERT_TRUE(extra_pack_active);
        ASSERT_NE(player_task, nullptr);
        const auto watches = ObjectBench::made_by(gim_timer_task_init);
        ASSERT_EQ(watches.size(), 1u);
        EXPECT_EQ(watches[0]->ints[4], 2) << "racing the best time";
        EXPECT_EQ(game_flags[1000] | game_flags[1001], 0) << "standing at the start ends nothing";

        // Walk; where the player stands still an item window holds it: close it.
        const int end_flag = c.cleared ? 1000 : 1001;
        // Walks in steps of ten frames, at most 1500 in all; the frames spent on closing windows
        // are not counted. The loop ends as soon as the expected flag is set.
        for (int f = 0; f < 1500 && game_flags[end_flag] == 0; f += 10) {
            const float x = player_task->x;
            input_script_keys_down({c.key});
            frame_step(10);
            // An exact comparison is meant: a player held by a window keeps the very same x, while
            // one who walks has moved within ten frames. The key is let go first and the window is
            // given 20 frames before the confirm.
            if (game_flags[end_flag] == 0 && player_task->x == x) {
                input_script_keys_down({});
                frame_step(20);
                press(step, {VK_RETURN});
                frame_step(10);
            }
        }
        input_script_keys_down({});
        ASSERT_EQ(game_flags[end_flag], 1);
        EXPECT_EQ(game_flags[c.cleared ? 1001 : 1000], 0);
        const float x = player_task->x;
        EXPECT_TRUE(c.cleared ? x > float(DEMO_PACK_CLEAR_LEFT - 10) : x <= float(DEMO_PACK_FAIL_RIGHT - 30)) << x;
        // Two frames more than the fades of 60 and 120, so that the screen that follows has been
        // made.
        frame_step(c.cleared ? 62 : 122);
        if (c.cleared) {
            EXPECT_GT(exstage_clear_frames, 128) << "the stopwatch stopped by the zone kept the run's time";
            const auto results = ObjectBench::made_by(exstage_result_create);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->list, 1);
        } else {
            const auto over = ObjectBench::made_by(menu_gameover_create);
            ASSERT_EQ(over.size(), 1u);
            EXPECT_EQ(over[0]->ints[0], 2) << "the black game over";
        }
    }
}

// The fade marks its end in flag word 0 on its last frame, where the updates
// after it see the bit before its after-hit tears the play down.
std::vector<uint32_t> fade_words_seen;

TEST(ExstageEndFadeTest, ItsLastFrameMarksFlagWordZeroForTheUpdatesAfterIt)
{
    // Each end has its own bit in flag word 0, and the other one must stay clear throughout.
    struct Case {
        int32_t mode;
        int frames;
        uint32_t bit, other;
    } cases[] = {{EXSTAGE_END_FAILED, 120, 0x10000, 0x200}, {EXSTAGE_END_CLEARED, 60, 0x200, 0x10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ObjectBench bench;
        ASSERT_TRUE(bench.start());
        fade_words_seen.clear();
        Task* fade = bench.create(0, exstage_end_fade_create, {.ints = {c.mode}});
        // The observer lies on list 1 and is updated after the fade on list 0, so within the same
        // frame it sees what the fade has just written. It notes one word per frame.
        bench.create(1, [](Task* t) {
            t->update_fn = [](Task*) {
                fade_words_seen.push_back(flag_words[0]);
                return true;
            };
        });
        const TaskRef held(fade);
        bench.step(c.frames);
        EXPECT_FALSE(held.alive());
        ASSERT_EQ(fade_words_seen.size(), size_t(c.frames));
        // On frame 119 of the failed fade, counted from 0, the bit 0x10000 is seen; on the frames
        // before it neither bit is.
        for (int f = 0; f < c.frames; f++)
            EXPECT_EQ(fade_words_seen[size_t(f)] & (c.bit | c.other), f == c.frames - 1 ? c.bit : 0u) << f;
        bench.stop();
    }
}

// ---- drawing ----

struct ExstageDrawTest : ScreenDeviceTest {
    void SetUp() override
    {
        ScreenDeviceTest::SetUp();
        text_font_textures[FONT_SPRITE_SHEET] = TextureRecord{sheet(1024, 256), 1024, 256};
        sprite_init_on_texture(&text_font_sprites[FONT_SPRITE_SHEET], &text_font_textures[FONT_SPRITE_SHEET]);
        title_textures[0] = TextureRecord{sheet(320, 480), 320, 480};
    }
    static std::vector<Quad> quads(const std::vector<GpuRecordedCommand>& draws, float w, float h)
    {
        std::vector<Quad> out;
        // Flattened in the order of drawing, so that an index into the result tells which quad was
        // drawn when; w and h are the size of the sheet the quads sample.
        for (const GpuRecordedCommand& d : draws)
            for (const Quad& q : quads_of(d, w, h))
                out.push_back(q);
        return out;
    }
};

TEST_F(ExstageDrawTest, TimesShowMinutesSecondsAndHundredths)
{
    // No record (0 frames) shows as nines in the select. 3630 frames * 16.6666 ms are 60499.8 ms,
    // which is 1 minute, 0 seconds and 49 hundredths after cutting. 400000 frames are more than
    // 111 minutes and stop at 99:59:99.
    struct Case {
        int32_t frames;
        int mode, shrink;
        int digits[6];
        float x0, y;
    } cases[] = {
        {0, EXSTAGE_TIME_SELECT_BEST, 0, {9, 9, 9, 9, 9, 9}, 432, 417},
        {1, EXSTAGE_TIME_RESULT_CLEAR, 0, {0, 0, 0, 0, 0, 1}, 252, 174},
        // 16.6666 ms a frame: a minute and half a second of frames shows 49 hundredths.
        {3600 + 30, EXSTAGE_TIME_RESULT_BEST, 0, {0, 1, 0, 0, 4, 9}, 252, 282},
        {400000, EXSTAGE_TIME_RESULT_BEST, 10, {9, 9, 5, 9, 9, 9}, 252, 282},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        exstage_draw_time(c.frames, c.mode, c.shrink);
        const std::vector<Quad> q = quads(drawn(), 1024, 256);
        // Six digits come first and then the two separators, so index 6 below is the first
        // separator.
        ASSERT_EQ(q.size(), 8u);
        // Shrinking takes rows off a digit that is 36 high: a shrink of 10 leaves 26, and 36
        // leaves nothing to draw.
        const float h = 36.0f - float(c.shrink);
        for (int i = 0; i < 6; i++) {
            EXPECT_FLOAT_EQ(q[size_t(i)].tx, 486.0f + 23.0f * float(c.digits[i])) << i;
            EXPECT_FLOAT_EQ(q[size_t(i)].ty, 188.0f);
            EXPECT_FLOAT_EQ(q[size_t(i)].th, h);
            EXPECT_FLOAT_EQ(q[size_t(i)].y, c.y);
        }
        EXPECT_FLOAT_EQ(q[0].x, c.x0);
        EXPECT_FLOAT_EQ(q[6].tx, 480.0f);
        EXPECT_FLOAT_EQ(q[6].x, c.x0 + 58.0f);
    }
    exstage_draw_time(123, EXSTAGE_TIME_RESULT_BEST, 36);
    EXPECT_TRUE(drawn().empty()) << "no height, nothing drawn";
}

TEST_F(ExstageDrawTest, NumbersShowUpToThreeDigitsFromTheRight)
{
    // Digits are drawn from the ones upwards, 8 pixels apart and 10 wide, from texel 466 + 10 *
    // digit. 1234 draws 4, 3 and 2 and drops the thousands; 0 still draws one digit.
    struct Case {
        int32_t value;
        std::vector<float> texels, xs;
    } cases[] = {
        {0, {466}, {116}},
        {7, {536}, {116}},
        {45, {516, 506}, {116, 108}},
        {1234, {506, 496, 486}, {116, 108, 100}},
    };
    for (const Case& c : cases) {
        exstage_draw_number(100.0f, 50.0f, c.value);
        const std::vector<Quad> q = quads(drawn(), SHEET, SHEET);
        ASSERT_EQ(q.size(), c.texels.size()) << c.value;
        for (size_t i = 0; i < q.size(); i++) {
            EXPECT_FLOAT_EQ(q[i].tx, c.texels[i]) << c.value;
            EXPECT_FLOAT_EQ(q[i].x, c.xs[i]) << c.value;
            EXPECT_FLOAT_EQ(q[i].tw, 10.0f);
            EXPECT_FLOAT_EQ(q[i].th, 16.0f);
        }
    }
}

// Draws the select without a folder scan: the state is forced to choosing, and a test hangs its
// own pack into the task where the list would be. Drawing is called directly and no frame is
// stepped.
struct ExstageSelectDrawTest : ExstageDrawTest {
    Task* select = nullptr;
    ExtraPack pack{};
    ExtraPack* array[1] = {&pack};

    void SetUp() override
    {
        ExstageDrawTest::SetUp();
        select = task_create(1, exstage_select_create);
        ASSERT_NE(select, nullptr);
        select->state = EXSTAGE_SELECT_CHOOSING;
        // Whatever creating the task recorded is dropped, so that a test finds only its own draws.
        gpu_recording_clear();
    }
    void TearDown() override
    {
        // The array is a member of this fixture and not the select's own, so it is taken away
        // again before the tasks are torn down.
        select->ptrs[EXSTAGE_PTR_PACKS] = nullptr;
        ExstageDrawTest::TearDown();
    }
    // The quads of the draw of n quads whose first lies at x.
    static std::vector<Quad> batch(const std::vector<GpuRecordedCommand>& draws, size_t n, float x)
    {
        // Quad count and first x together identify a batch. If none fits, the result is empty,
        // which callers either assert on or catch through at().
        for (const GpuRecordedCommand& d : draws) {
            const std::vector<Quad> q = quads_of(d, SHEET, SHEET);
            if (q.size() == n && q[0].x == x)
                return q;
        }
        return {};
    }
};

TEST_F(ExstageSelectDrawTest, IconsShowWhatThePackGrants)
{
    // No pack: every icon at 155, eight ammunition numbers of 0 and no count.
    exstage_select_draw(select);
    std::vector<GpuRecordedCommand> draws = drawn();
    std::vector<Quad> icons = batch(draws, 25, 416);
    ASSERT_EQ(icons.size(), 25u);
    // With no pack selected the icons are neither granted nor refused and share one alpha; with a
    // pack it is 255 for granted and 100 for the rest.
    for (const Quad& q : icons)
        EXPECT_EQ(q.alpha, 155);
    int zeros = 0;
    for (const Quad& q : quads(draws, SHEET, SHEET))
        if (q.tw == 10.0f && q.tx == 466.0f)
            zeros++;
    EXPECT_EQ(zeros, 8);

    // Main weapon 3, item 7 (not 4), sub-weapon 2, item 18, two of item 19, the last flag.
    const uint8_t settings[EXTRA_PACK_ITEM_SETTINGS] = {3, 0, 2, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 3, 2,
                                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Icons and settings have the same index: setting 6 is sub-weapon 2 with its 12 rounds,
    // setting 13 with value 3 is item 18, and setting 24 is the last flag.
    std::memcpy(pack.item_settings, settings, sizeof settings);
    pack.start_life = 4;
    select->ptrs[EXSTAGE_PTR_PACKS] = array;
    select->work[EXSTAGE_WORK_COUNT] = 1;
    exstage_select_draw(select);
    draws = drawn();
    icons = batch(draws, 25, 416);
    ASSERT_EQ(icons.size(), 25u);
    struct Expect {
        int icon;
        float tx, ty;
        uint8_t alpha;
    } expects[] = {
        {0, 700, 0, 255},  {1, 740, 0, 100},   {2, 900, 0, 255},   {3, 820, 0, 100},  {5, 940, 0, 100},
        {6, 980, 0, 255},  {13, 940, 40, 255}, {14, 980, 40, 255}, {23, 780, 240, 100}, {24, 620, 320, 255},
    };
    // The picture depends on the value where a setting chooses between items: main weapon 3
    // samples x 700. Icons that are not granted are drawn too, at alpha 100.
    for (const Expect& e : expects) {
        EXPECT_FLOAT_EQ(icons[size_t(e.icon)].tx, e.tx) << e.icon;
        EXPECT_FLOAT_EQ(icons[size_t(e.icon)].ty, e.ty) << e.icon;
        EXPECT_EQ(icons[size_t(e.icon)].alpha, e.alpha) << e.icon;
    }
    // The life gauge is 16 x 5 wide with 160 beside it; sub-weapon 2's 12 and item 19's 2.
    const std::vector<Quad> all = quads(draws, SHEET, SHEET);
    // A start life of 4 means 5 units, so the gauge is 5 * 16 = 80 wide and the number beside it
    // is 5 * 32 = 160, checked digit by digit from the right below.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const Quad& q) {
        return q.tx == 450.0f && q.ty == 630.0f && q.tw == 80.0f && q.x == 418.0f;
    }));
    auto digit_at = [&](float x, float y, int d) {
        return std::any_of(all.begin(), all.end(), [&](const Quad& q) {
            return q.x == x && q.y == y && q.tw == 10.0f && q.tx == 466.0f + 10.0f * float(d);
        });
    };
    EXPECT_TRUE(digit_at(590 + 16, 64, 0) && digit_at(590 + 8, 64, 6) && digit_at(590, 64, 1));
    EXPECT_TRUE(digit_at(470 + 16, 196, 2) && digit_at(470 + 8, 196, 1));
    EXPECT_TRUE(digit_at(590 + 16, 246, 2));
}

TEST_F(ExstageSelectDrawTest, TheThumbIsMadeOfEndsAndTwoPixelPieces)
{
    // The two ends take 14 each and the rest is filled with pieces of 2; pieces are drawn 0.4
    // shorter than their place. A thumb of 29 leaves 1, so one piece of 0.6; 40 leaves 12, so six
    // pieces. The bar starts at 42, and an offset of 10.7 is cut to 10, giving 52.
    struct Case {
        float thumb, offset;
        std::vector<float> ys, heights;
    } cases[] = {
        {29.0f, 10.7f, {52, 66, 67}, {13.6f, 0.6f, 13.6f}},
        {40.0f, 0.0f, {42, 56, 58, 60, 62, 64, 66, 68}, {13.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 1.6f, 13.6f}},
    };
    for (const Case& c : cases) {
        select->floats[EXSTAGE_FLOAT_THUMB] = c.thumb;
        select->floats[EXSTAGE_FLOAT_OFFSET] = c.offset;
        exstage_select_draw(select);
        const std::vector<GpuRecordedCommand> draws = drawn();
        // The scroll bar is one batch: three quads of track first and then the pieces of the
        // thumb.
        const std::vector<Quad> bar = batch(draws, 3 + c.ys.size(), 386);
        ASSERT_EQ(bar.size(), 3 + c.ys.size()) << c.thumb;
        EXPECT_FLOAT_EQ(bar[0].h, 200.0f) << "the stretched track";
        for (size_t i = 0; i < c.ys.size(); i++) {
            EXPECT_FLOAT_EQ(bar[3 + i].y, c.ys[i]) << c.thumb << " piece " << i;
            EXPECT_FLOAT_EQ(bar[3 + i].h, c.heights[i]) << c.thumb << " piece " << i;
        }
        // The cursor bar is 380 wide beside the scroll bar.
        EXPECT_EQ(batch(draws, 1, 24).at(0).w, 380.0f);
    }
    // A thumb of 0 means that the whole list is visible; the bar is left out and the cursor takes
    // the 20 pixels it needed.
    select->floats[EXSTAGE_FLOAT_THUMB] = 0.0f;
    exstage_select_draw(select);
    const std::vector<GpuRecordedCommand> draws = drawn();
    for (const GpuRecordedCommand& d : draws)
        for (const Quad& q : quads_of(d, SHEET, SHEET))
            EXPECT_NE(q.x, 386.0f) << "no scroll bar";
    EXPECT_EQ(batch(draws, 1, 24).at(0).w, 400.0f);
}

// The closing fade is the last thing drawn: one untextured black quad over the
// whole screen at the fade's alpha, whatever picture the list drew before it.
TEST_F(ExstageSelectDrawTest, TheFadeVeilsEverythingUntextured)
{
    pack.start_life = 1;
    select->ptrs[EXSTAGE_PTR_PACKS] = array;
    select->work[EXSTAGE_WORK_COUNT] = 1;
    select->work[EXSTAGE_WORK_FADE] = 146;
    // Drawn twice, because the second frame starts with whatever the first has left set on the
    // device.
    for (int frame = 0; frame < 2; frame++) {
        exstage_select_draw(select);
        const std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
        gpu_recording_clear();
        const GpuTexture* bound = nullptr;
        const GpuRecordedCommand* last = nullptr;
        const GpuTexture* bound_at_last = nullptr;
        for (const GpuRecordedCommand& c : all) {
            // Only texture stage 0 matters here. Remembering the last binding at each draw tells
            // what a quad samples, since the draw command itself is not asked for it.
            if (c.op == GpuOp::set_texture && c.a == 0)
                bound = c.texture;
            if (c.op == GpuOp::draw_indexed_primitive || c.op == GpuOp::draw_primitive) {
                last = &c;
                bound_at_last = bound;
            }
        }
        ASSERT_NE(last, nullptr);
        const std::vector<Quad> q = quads_of(*last, SHEET, SHEET);
        ASSERT_EQ(q.size(), 1u) << "frame " << frame;
        EXPECT_EQ(q[0].x, 0.0f);
        EXPECT_EQ(q[0].w, 640.0f);
        EXPECT_EQ(q[0].h, 480.0f);
        EXPECT_EQ(q[0].alpha, 146);
        EXPECT_EQ(q[0].colour & 0xFFFFFF, 0u);
        EXPECT_EQ(bound_at_last, nullptr) << "frame " << frame << ": the veil samples no picture";
    }
}

// The yes/no window opens sideways from the middle: 500 sin(angle) wide, while
// the frame drawer keeps it 40 high (its frame reaching 20 beyond the sides and
// 10 above and below).
TEST_F(ExstageSelectDrawTest, TheWindowWidensButStaysFortyHigh)
{
    // The window's frame has a sheet of its own, so taking only draws with that texture bound
    // separates it from the list behind it.
    const GpuTexture* frame_sheet = system_textures[3].d3d_texture;
    for (float angle : {30.0f, 60.0f, 90.0f}) {
        select->floats[EXSTAGE_FLOAT_ANGLE] = angle;
        exstage_select_draw(select);
        const std::vector<GpuRecordedCommand> all = gpu_recorded_commands();
        gpu_recording_clear();
        const GpuTexture* bound = nullptr;
        // The extent starts inverted, so the first quad sets all four sides. If no quad of the
        // frame were drawn, the width would come out hugely negative and fail the checks.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const GpuRecordedCommand& c : all) {
            if (c.op == GpuOp::set_texture && c.a == 0)
                bound = c.texture;
            if ((c.op == GpuOp::draw_indexed_primitive || c.op == GpuOp::draw_primitive) && bound == frame_sheet)
                for (const Quad& q : quads_of(c, SHEET, SHEET)) {
                    x0 = std::min(x0, q.x);
                    x1 = std::max(x1, q.x + q.w);
                    y0 = std::min(y0, q.y);
                    y1 = std::max(y1, q.y + q.h);
                }
        }
        // At 30 degrees the width is 250: the frame spans 290 and starts at 70 + 125 - 20 = 175.
        // At 90 degrees it is 500, spanning 540 from 50. The height stays 40 + 2 * 10 = 60 from
        // 185 downwards at all three angles.
        const float width = 500.0f * std::sin(angle * float(M_PI) / 180.0f);
        // To a pixel: the frame's pieces keep their texel inset and whole-pixel places.
        EXPECT_NEAR(x1 - x0, std::max(width, 40.0f) + 40.0f, 1.0f) << angle;
        EXPECT_NEAR(x0, 70.0f + (500.0f - width) / 2.0f - 20.0f, 1.0f) << angle;
        EXPECT_NEAR(y1 - y0, 60.0f, 1.0f) << angle;
        EXPECT_NEAR(y0, 215.0f - 20.0f - 10.0f, 1.0f) << angle;
    }
}

}  // namespace
