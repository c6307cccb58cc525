// The save and load slot screen: where the highlight starts, moving and wrapping,
// the field pictures, the load question, saving over a used slot with the saved
// note, a write that fails, closing, and what it draws of used, empty and
// damaged slots.
#include <string>
#include <vector>

#include "world/objects.h"
#include "data/image_bytes.h"
#include "save/save_screen.h"
#include "input/bindings.h"
#include "render/fade.h"
#include "render/texture.h"
#include "save_env.h"
#include "screens/msgbox.h"
#include "screens/title.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"

namespace {

struct SaveScreenTest : SaveTest {
    Task* screen = nullptr;

    void SetUp() override
    {
        SaveTest::SetUp();
        input_script_start();
        input_script_hold({});  // no key left held by an earlier test
    }
    // Opens the screen and runs its opening.
    void open(int mode)
    {
        task_push_int(mode);
        task_push_int(mode == 1 ? SAVE_SCREEN_LOAD_SELECT : SAVE_SCREEN_SAVE_SELECT);
        task_push_float(250.0f);
        screen = task_create(0, save_screen_create);
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < 40 && state() >= SAVE_SCREEN_OPENING_HEIGHT; i++)
            frame_step();
        ASSERT_EQ(state(), mode == 1 ? SAVE_SCREEN_LOAD_SELECT : SAVE_SCREEN_SAVE_SELECT);
        EXPECT_EQ(screen->floats[SAVE_SCREEN_FLOAT_RECT], 110.0f);
        EXPECT_EQ(screen->floats[SAVE_SCREEN_FLOAT_RECT + 3], 420.0f);
    }
    int32_t state() const { return screen->ints[SAVE_SCREEN_INT_STATE]; }
    int32_t slot() const
    {
        return screen->work[SAVE_SCREEN_WORK_PAGE] * 5 + screen->work[SAVE_SCREEN_WORK_COLUMN];
    }
    void press(int action)
    {
        input_script_hold({action});
        input_script_hold({});
    }
    // A saved game in the slot.
    void put_game(int slot, uint8_t field, uint8_t room)
    {
        cur_field = field;
        cur_room = room;
        cur_screen = 0;
        save_build_image();
        ASSERT_TRUE(temp_write_file(slot_path(slot), save_build_buffer, SAVE_SLOT_SIZE));
        cur_field = 1;
        cur_room = 2;
    }
    bool alive() const { return screen->active && screen->create_fn == save_screen_create; }
};

TEST_F(SaveScreenTest, HighlightStartsOnTheCursorSlot)
{
    save_cursor_slot = 7;
    open(0);
    EXPECT_EQ(screen->work[SAVE_SCREEN_WORK_PAGE], 1);
    EXPECT_EQ(screen->work[SAVE_SCREEN_WORK_COLUMN], 2);
    EXPECT_TRUE(flag_words[4] & SAVE_SCREEN_FW4_OPEN);
    EXPECT_EQ(screen->depth, -5);
    EXPECT_EQ(screen->layer, 50);
}

TEST_F(SaveScreenTest, ColumnsAndPagesWrap)
{
    save_cursor_slot = 14;
    open(0);
    struct Move {
        int action;
        int32_t slot;
    };
    const Move moves[] = {{ACTION_RIGHT, 10}, {ACTION_LEFT, 14}, {ACTION_DOWN, 4}, {ACTION_UP, 14},
                          {ACTION_UP, 9},     {ACTION_LEFT, 8},  {ACTION_DOWN, 13}};
    for (const Move& m : moves) {
        press(m.action);
        EXPECT_EQ(slot(), m.slot) << "after action " << m.action;
    }
}

TEST_F(SaveScreenTest, FieldPictures)
{
    struct Case {
        int field, room, picture;
    };
    for (Case c : {Case{16, 0, 15}, Case{7, 10, 16}, Case{7, 9, 16}, Case{7, 8, 7}, Case{18, 3, 18}, Case{0, 9, 0}})
        EXPECT_EQ(save_screen_picture(c.field, c.room), c.picture) << c.field << " " << c.room;
}

TEST_F(SaveScreenTest, LoadingAsksFirstAndRestores)
{
    put_game(1, 3, 0);
    open(1);
    ASSERT_NE(screen->ptrs[0], nullptr) << "the overlay drawer";
    Task* overlay = static_cast<Task*>(screen->ptrs[0]);
    EXPECT_EQ(overlay->depth, -6);

    press(ACTION_CONFIRM);
    EXPECT_EQ(screen->after_hit_fn, save_screen_save_slot) << "an empty slot ignores confirm";

    press(ACTION_RIGHT);
    input_script_hold({ACTION_CONFIRM});
    ASSERT_EQ(screen->after_hit_fn, save_screen_load_slot);
    EXPECT_EQ(screen->update_fn, obj_callback_true);
    // The dialog writes its answer; until then the screen waits.
    screen->work[SAVE_SCREEN_WORK_ANSWER] = -1;
    input_script_hold({}, 3);
    EXPECT_TRUE(alive()) << "waits for the answer";
    screen->work[SAVE_SCREEN_WORK_ANSWER] = 0;
    frame_step();
    EXPECT_EQ(screen->after_hit_fn, save_screen_save_slot) << "no goes back to the choice";
    EXPECT_EQ(screen->update_fn, save_screen_update);
    EXPECT_EQ(state(), SAVE_SCREEN_LOAD_SELECT);

    input_script_hold({ACTION_CONFIRM});
    screen->work[SAVE_SCREEN_WORK_ANSWER] = 1;
    frame_step();
    EXPECT_FALSE(alive());
    EXPECT_FALSE(overlay->active) << "the overlay drawer goes with it";
    EXPECT_EQ(save_last_slot, 1);
    EXPECT_EQ(cur_field, 3);
    EXPECT_EQ(game_flags[842], 1);
    EXPECT_FALSE(flag_words[4] & SAVE_SCREEN_FW4_OPEN);
}

TEST_F(SaveScreenTest, SavingOverAUsedSlotAsksAndShowsTheNote)
{
    put_game(0, 5, 0);
    const std::vector<uint8_t> old = slot_file(0);
    player->x = 17.0f;
    ASSERT_TRUE(save_screen_slot_used(0));
    open(0);
    ASSERT_TRUE(save_screen_slot_used(0));
    press(ACTION_CONFIRM);
    EXPECT_EQ(state(), SAVE_SCREEN_QUESTION_OPENING);
    frame_step(8);
    ASSERT_EQ(state(), SAVE_SCREEN_QUESTION);
    EXPECT_EQ(screen->work[SAVE_SCREEN_WORK_INPUT], 1);
    // No, the choice it opens with, closes the question.
    press(ACTION_CONFIRM);
    EXPECT_EQ(state(), SAVE_SCREEN_QUESTION_CLOSING);
    frame_step(8);
    EXPECT_EQ(state(), SAVE_SCREEN_SAVE_SELECT);
    EXPECT_EQ(slot_file(0), old);

    press(ACTION_CONFIRM);
    frame_step(8);
    press(ACTION_RIGHT);
    EXPECT_EQ(screen->work[SAVE_SCREEN_WORK_CHOICE], 1);
    press(ACTION_CONFIRM);
    frame_step(10);
    EXPECT_EQ(state(), SAVE_SCREEN_SAVED);
    EXPECT_EQ(save_cursor_slot, 0);
    EXPECT_EQ(save_last_slot, 0);
    const std::vector<uint8_t> written = slot_file(0);
    ASSERT_EQ(written.size(), SAVE_SLOT_SIZE);
    EXPECT_EQ(be16_get(written.data() + SAVE_X), 250) << "saved where the screen says";
    EXPECT_EQ(written[SAVE_FIELD], 1);
    EXPECT_EQ(player->x, 17.0f);
    frame_step(5);
    EXPECT_EQ(state(), SAVE_SCREEN_SAVED) << "the note stays until a press";
    press(ACTION_JUMP);
    EXPECT_EQ(state(), SAVE_SCREEN_NOTE_CLOSING);
    frame_step(8);
    EXPECT_EQ(state(), SAVE_SCREEN_SAVE_SELECT);
}

// A screen opened in a record whose last task left other values behind opens at
// its own pace, moves the highlight, asks with "no" chosen, and leaves the play
// hold that another screen took.
TEST_F(SaveScreenTest, AScreenInAReusedRecordStartsFromItsOwnValues)
{
    put_game(0, 5, 0);
    const std::vector<uint8_t> old = slot_file(0);
    flag_words[2] |= SAVE_SCREEN_FW2_HELD;  // held by another screen
    task_stale_next_record(1, 80.0f);
    task_push_int(0);
    task_push_int(SAVE_SCREEN_SAVE_SELECT);
    task_push_float(250.0f);
    screen = task_create(0, save_screen_create);
    int frames = 0;
    while (state() >= SAVE_SCREEN_OPENING_HEIGHT && frames < 40) {
        frame_step();
        frames++;
    }
    EXPECT_EQ(frames, 15) << "a frame, then seven steps of the height and seven of the width";

    press(ACTION_RIGHT);
    EXPECT_EQ(slot(), 1) << "the highlight moves";
    press(ACTION_LEFT);
    press(ACTION_CONFIRM);
    frame_step(8);
    ASSERT_EQ(state(), SAVE_SCREEN_QUESTION);
    press(ACTION_CONFIRM);  // "no", the choice it opens with
    frame_step(8);
    EXPECT_EQ(state(), SAVE_SCREEN_SAVE_SELECT);
    EXPECT_EQ(slot_file(0), old) << "not overwritten";

    press(ACTION_CANCEL);
    for (int i = 0; i < 40 && alive(); i++)
        frame_step();
    EXPECT_FALSE(alive());
    EXPECT_NE(flag_words[2] & SAVE_SCREEN_FW2_HELD, 0u) << "not this screen's to let go";
}

TEST_F(SaveScreenTest, AWriteThatFailsSaysSoInsteadOfTheNote)
{
    open(0);
    const std::string folder = file_user_folder + "/save";
    ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(temp_write_file(folder, "x", 1));
    press(ACTION_CONFIRM);
    // The save task tries for 60 frames (the first in the press's second frame).
    frame_step(SAVE_TASK_GIVE_UP_FRAMES - 1);
    EXPECT_EQ(state(), SAVE_SCREEN_WRITE_FAILED);
    EXPECT_EQ(save_cursor_slot, -1);
    // The box that says so is drawn after the screen, in front of it.
    const auto boxes = ObjectBench::made_by(msgbox_create);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GT(boxes[0]->depth, screen->depth);
    screen->work[SAVE_SCREEN_WORK_BOX_ANSWER] = 1;
    frame_step();
    EXPECT_EQ(state(), SAVE_SCREEN_SAVE_SELECT);
    EXPECT_EQ(screen->work[SAVE_SCREEN_WORK_INPUT], 0);
}

TEST_F(SaveScreenTest, ClosingLetsPlayGoOnOrReturnsToTheTitle)
{
    task_pause_bits |= TASK_PAUSE_TRANSITION;
    flag_words[0] |= FW0_SCROLL_HELD;
    open(0);
    EXPECT_TRUE(flag_words[2] & SAVE_SCREEN_FW2_HELD);
    press(ACTION_CANCEL);
    frame_step(20);
    EXPECT_FALSE(alive());
    EXPECT_EQ(task_pause_bits & TASK_PAUSE_TRANSITION, 0u);
    EXPECT_FALSE(flag_words[0] & FW0_SCROLL_HELD);
    EXPECT_FALSE(flag_words[2] & SAVE_SCREEN_FW2_HELD);

    open(1);
    press(ACTION_CANCEL);
    frame_step(20);
    EXPECT_FALSE(alive());
    const auto titles = ObjectBench::made_by(title_create);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->list, 0);
    // The bit the screen set made the title skip its intro, and the title took it.
    EXPECT_EQ(titles[0]->work[TITLE_WORK_STAGE], TITLE_STAGE_MENU);
    EXPECT_FALSE(flag_words[4] & SAVE_SCREEN_FW4_TO_TITLE);
}

// Whatever text colour the frame before left behind, the arrows, the title label
// and the dividers of the picture sheet come out black.
TEST_F(SaveScreenTest, ItsPiecesAreDrawnInBlackWhateverColourWasLeft)
{
    use_textures(1024, 512);
    open(0);
    text_default_colour[0] = 200;
    text_default_colour[1] = 100;
    text_default_colour[2] = 50;
    text_reset_colour();  // what the last frame's own drawing ends with
    gpu_recording_clear();
    frame_step(1);
    const auto at = [](float texel_x, float texel_y) {
        return [=](const TextQuad& q) {
            return q.u0 == (texel_x + 0.4f) / 1024.0f && q.v0 == (texel_y + 0.4f) / 512.0f;
        };
    };
    const std::vector<TextQuad> drawn = quads();
    int dividers = 0, arrows = 0;
    for (const TextQuad& q : drawn) {
        const bool divider = at(246, 224)(q), arrow = at(1008, 32)(q) || at(1008, 16)(q);
        dividers += divider;
        arrows += arrow;
        if (divider || arrow || at(116, 136)(q)) {
            EXPECT_EQ(q.colour, 0xFF000000u) << "piece at " << q.x << ", " << q.y;
        }
    }
    EXPECT_EQ(dividers, 5);
    EXPECT_EQ(arrows, 2);
}

// The highlight and the slot pictures are cells of the item sheet, the sheet
// whose field pictures the warp ring shows, though the picture sheet's labels
// were drawn just before them.
TEST_F(SaveScreenTest, TheHighlightAndSlotPicturesAreCutFromTheItemSheet)
{
    use_textures(1024, 512);
    system_textures[3] = TextureRecord{gpu_create_texture(1024, 1024, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1024, 1024};
    open(0);
    gpu_recording_clear();
    frame_step(1);
    const GpuTexture* bound = nullptr;
    int highlights = 0, empty_pictures = 0;
    for (const GpuRecordedCommand& c : gpu_recorded_commands()) {
        if (c.op == GpuOp::set_texture && c.a == 0)
            bound = c.texture;
        if (c.op != GpuOp::draw_primitive || c.vertices.empty())
            continue;
        const GpuVertex& v = c.vertices[0];
        const bool highlight = v.v == (486.0f + 0.4f) / 1024.0f;
        const bool empty_picture = v.u == (460.0f + 0.4f) / 1024.0f && v.v == (260.0f + 0.4f) / 1024.0f;
        if (!highlight && !empty_picture)
            continue;
        highlights += highlight;
        empty_pictures += empty_picture;
        EXPECT_EQ(bound, system_textures[3].d3d_texture) << "piece at " << v.x << ", " << v.y;
    }
    EXPECT_EQ(highlights, 1);
    EXPECT_EQ(empty_pictures, SAVE_SCREEN_COLUMNS) << "a page of empty slots";
    gpu_release_texture(system_textures[3].d3d_texture);
    system_textures[3] = TextureRecord{};
}

struct SlotDamage {
    const char* name;
    size_t size;      // bytes kept of the saved image
    bool no_life;     // the maximum life byte cleared
};

class DamagedSlotTest : public SaveScreenTest, public ::testing::WithParamInterface<SlotDamage> {};

TEST_P(DamagedSlotTest, ShowsEmptyAndIsReportedOnce)
{
    put_game(2, 4, 0);
    std::vector<uint8_t> image = slot_file(2);
    if (GetParam().no_life)
        image[SAVE_MAX_LIFE] = 0;
    image.resize(GetParam().size);
    ASSERT_TRUE(temp_write_file(slot_path(2), image.data(), image.size()));
    put_game(3, 4, 0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save_screen_slot_used(2));
    EXPECT_TRUE(save_screen_slot_used(3));
    open(1);
    frame_step(5);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("vq_02.sav"), std::string::npos) << said;
    press(ACTION_RIGHT);
    press(ACTION_RIGHT);
    press(ACTION_CONFIRM);
    EXPECT_EQ(screen->after_hit_fn, save_screen_save_slot) << "nothing to load";
}

INSTANTIATE_TEST_SUITE_P(Slots, DamagedSlotTest,
                         ::testing::Values(SlotDamage{"NoLife", SAVE_SLOT_SIZE, true},
                                           SlotDamage{"Short", SAVE_SLOT_SIZE - 1, false},
                                           SlotDamage{"HeadOnly", 16, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
