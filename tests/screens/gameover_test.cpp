// The game-over screen on the object bench with a "font02" sheet: what its
// creation takes away and starts, the veil over the frozen picture and the
// grounds of the three modes, the choice keys with and without a save image,
// the pictures and their highlight, the confirms that lead to the title, to
// the extra-stage select or back into the saved game, and the run window its
// end gives back.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pacing.h"
#include "core/task.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "data/userfiles.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "platform/keys.h"
#include "player/player.h"
#include "player/progress.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "save/save_env.h"
#include "screens/exstage.h"
#include "screens/gameover.h"
#include "screens/quads.h"
#include "screens/title.h"
#include "support/alloc_count.h"
#include "support/frame_stepper.h"
#include "support/object_bench.h"
#include "support/scripted_input.h"
#include "world/flags.h"
#include "world/objects.h"

namespace {

constexpr uint32_t PLAIN = 0xFF000000u;      // text colour (0, 0, 0, 255), ARGB
constexpr uint32_t HIGHLIGHT = 0xFF00FFFFu;  // (0, 255, 255, 255): red once subtracted

// Fixture for the tests that open one screen at a time on the bench. Tests that loop over cases
// kill the previous screen before opening the next, because the draw helpers read the whole frame
// and a second live screen would add its own quads to it.
struct GameOverTest : ObjectBenchTest {
    Task* screen = nullptr;
    // Lent to save_build_buffer as a bare pointer, so the vector must keep its size for the life
    // of the fixture; a reallocation would leave the pointer dangling.
    std::vector<uint8_t> build = std::vector<uint8_t>(SAVE_SLOT_SIZE);

    void SetUp() override
    {
        ObjectBenchTest::SetUp();
        input_script_start();
        save_build_buffer = build.data();
        // The 1024 x 256 size is the one the picture test multiplies texture coordinates by to get
        // texels back, so the two must change together. The name is what draws_on() matches.
        TextureRecord& sheet = text_font_textures[FONT_SPRITE_SHEET];
        sheet = TextureRecord{gpu_create_texture(1024, 256, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 1024, 256};
        bench.name_texture(sheet.d3d_texture, "font02.png");
        sprite_init_on_texture(&text_font_sprites[FONT_SPRITE_SHEET], &sheet);
        // A blank picture in the second capture slot, at full screen size, stands for the frozen
        // frame; the tests recognise it in the draws by the name "capture 2".
        TextureRecord& capture = system_textures[SYSTEM_TEXTURE_CAPTURE_FIRST + 1];
        capture = TextureRecord{gpu_create_texture(640, 480, 0, GPU_FMT_A8R8G8B8, GPU_POOL_MANAGED), 640, 480};
        bench.name_texture(capture.d3d_texture, "capture 2");
    }
    // Creates the screen with the mode as its one integer argument and runs no frame. The pointer
    // to an earlier screen is overwritten without ending that screen, so callers kill it first.
    Task* open(int32_t mode = GAMEOVER_AFTER_SEQUENCE)
    {
        screen = bench.create(GAMEOVER_LIST, menu_gameover_create, {.ints = {mode}});
        return screen;
    }
    int32_t choice() const { return screen->work[GAMEOVER_WORK_CHOICE]; }
    // A frame without keys, then one with the keys down.
    void press(std::initializer_list<int> keys)
    {
        // The frame with nothing down separates two presses of the same key, so each counts as a
        // new press. The release at the end is only scripted; the next step is the first to see
        // it.
        input_script_keys_down({});
        bench.step();
        input_script_keys_down(keys);
        bench.step();
        input_script_keys_down({});
    }
    void confirm()
    {
        // Works on bound actions where press() works on raw keys. It runs two frames, so a screen
        // just opened gets one frame of its own before the confirm arrives.
        input_script_keys({});
        bench.step();
        input_script_keys({ACTION_CONFIRM});
        bench.step();
        input_script_keys({});
    }
    // The last frame's draws on a texture.
    std::vector<BenchDraw> draws_on(const std::string& texture) const
    {
        std::vector<BenchDraw> out;
        for (const BenchDraw& d : bench.draws())
            if (d.texture == texture)
                out.push_back(d);
        return out;
    }
    // Picks the untextured full-screen quads by their stage value, 3, and keeps them in draw
    // order. The veil test relies on that order: grounds first, veil last.
    std::vector<BenchDraw> flat_draws() const
    {
        std::vector<BenchDraw> out;
        for (const BenchDraw& d : bench.draws())
            if (d.stage == 3)
                out.push_back(d);
        return out;
    }
};

TEST_F(GameOverTest, CreationPlaysItsTrackAndTakesEveryTintAway)
{
    // Every overlay value starts away from what is expected later (tint 90, 60, 30 and alpha 200),
    // so the black and the 255 found below can only come from the screen's creation.
    fade_set_overlay_state(4.0f, 6.0f, 600.0f, 440.0f, 1, 90, 60, 30, 200);
    *slow_motion_frames = 12;
    open();
    // No frame has been stepped, so all that follows is the work of creation alone. The check also
    // guards back(), which is undefined on an empty list.
    ASSERT_FALSE(bench.sounds.empty());
    const BenchSound& music = bench.sounds.back();
    EXPECT_EQ(music.kind, BenchSound::music);
    EXPECT_EQ(music.id, 44);
    EXPECT_EQ(music.mode, 1);
    EXPECT_EQ(music.fade, 6);
    EXPECT_EQ(fade_state.overlay_mode, 0);
    EXPECT_EQ(fade_state.overlay_red + fade_state.overlay_green + fade_state.overlay_blue, 0);
    EXPECT_EQ(fade_state.overlay_alpha, 255);
    EXPECT_EQ(fade_state.overlay_x, 4.0f) << "the rectangle stays";
    for (const auto& corner : overlay_sprite.corner_colours)
        EXPECT_EQ(std::vector<int>(corner, corner + 4), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(*slow_motion_frames, 0);
    EXPECT_EQ(screen->depth, -50);
}

// The veil: 7.65 a frame, held at 153 from the 20th; drawn with its whole part
// over the captured picture, on the ground the mode chooses.
TEST_F(GameOverTest, TheVeilDarkensTheGroundOfEachMode)
{
    const struct {
        int32_t mode;
        // Expected in draw order. An empty list means the veil is the only flat quad; one entry
        // means two flat quads, the ground and then the veil.
        std::vector<uint32_t> grounds;  // the opaque quads under the veil, ARGB
    } cases[] = {
        {GAMEOVER_AFTER_SEQUENCE, {}},
        {GAMEOVER_AFTER_RESTART, {0xFFFFFFFFu}},
        {GAMEOVER_AFTER_RUN, {0xFF000000u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        if (screen)
            task_kill(screen);
        open(c.mode);
        // 19 steps of 7.65 make 145.35, still under the limit, and the 20th reaches 153. Two
        // frames more show that the value holds there instead of climbing on.
        for (int frame = 1; frame <= 22; frame++) {
            bench.step();
            const float veil = screen->floats[GAMEOVER_FLOAT_VEIL];
            if (frame == 1)
                EXPECT_FLOAT_EQ(veil, 7.65f);
            if (frame == 19)
                EXPECT_LT(veil, 153.0f);
            if (frame >= 20)
                EXPECT_EQ(veil, 153.0f) << "frame " << frame;
            const std::vector<BenchDraw> flat = flat_draws();
            ASSERT_EQ(flat.size(), c.grounds.size() + 1);
            for (size_t g = 0; g < c.grounds.size(); g++)
                EXPECT_EQ(flat[g].vertices[0].colour, c.grounds[g]);
            const uint32_t veil_colour = flat.back().vertices[0].colour;
            EXPECT_EQ(veil_colour & 0xFFFFFFu, 0u) << "black";
            // The fraction is dropped, not rounded: 7.65 on the first frame gives alpha 7, and
            // 145.35 on the 19th gives 145.
            EXPECT_EQ(veil_colour >> 24, uint32_t(int32_t(veil))) << "frame " << frame;
            for (const BenchDraw& d : flat) {
                ASSERT_EQ(d.quad_count(), 1u);
                EXPECT_EQ(d.quad(0)[0].x, 0.0f);
                EXPECT_EQ(d.quad(0)[2].x, 640.0f);
                EXPECT_EQ(d.quad(0)[2].y, 480.0f);
            }
        }
        // The frozen picture first, the whole captured screen, under everything.
        const BenchDraw& picture = bench.draws().front();
        EXPECT_EQ(picture.texture, "capture 2");
        const GpuVertex* q = picture.quad(0);
        EXPECT_EQ(q[0].x, 0.0f);
        EXPECT_EQ(q[2].x, 640.0f);
        EXPECT_EQ(q[2].y, 480.0f);
        // The picture is sampled 0.4 of a texel inside its edges, so the first corner reads 0.4
        // and the opposite one 480 - 0.4 = 479.6.
        EXPECT_FLOAT_EQ(q[0].u * 640.0f, 0.4f);
        EXPECT_FLOAT_EQ(q[2].v * 480.0f, 479.6f);
    }
}

// In two-eye output the frozen picture and the veil lie on the screen plane in
// both views; the pictures above them do not, and the separation comes back.
TEST_F(GameOverTest, InTwoEyeOutputThePictureAndTheVeilStayFlat)
{
    // Both stereo flags are set before the emitters are installed, so that the installation finds
    // two-eye output already on; the way back below keeps the same order.
    stereo_requested = 1;
    gx_stereo_active = 1;
    gx_install_emitters();
    gx_depth_scale = 0.075f;
    gx_visible_min_y = -10.0f;
    gx_visible_max_y = 490.0f;
    open();
    bench.step();
    // The scale and the draws are copied out before the stereo state is put back, and the checks
    // come after that, so a failed assertion cannot leave two-eye output on for later tests.
    const float after = gx_parallax_scale;
    const std::vector<BenchDraw> drawn = bench.draws();
    stereo_requested = 0;
    gx_stereo_active = 0;
    gx_stereo_reset();
    gx_install_emitters();
    EXPECT_EQ(after, 0.075f) << "the separation in use comes back";
    // Each draw holds both views' copies of its quads, the second view's after the first's.
    auto apart = [](const BenchDraw& d) { return d.vertices[0].x - d.vertices[d.vertices.size() / 2].x; };
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].texture, "capture 2");
    EXPECT_EQ(apart(drawn[0]), 0.0f) << "the picture";
    // No frame has run since the copy was taken, so the bench still holds the same two-eye frame.
    for (const BenchDraw& d : flat_draws())
        EXPECT_EQ(apart(d), 0.0f) << "the veil";
    const std::vector<BenchDraw> pieces = draws_on("font02.png");
    ASSERT_FALSE(pieces.empty());
    EXPECT_NE(apart(pieces[0]), 0.0f) << "the game-over picture stands out of the screen";
}

TEST_F(GameOverTest, TheChoiceKeysStepOnlyWithASaveImage)
{
    // Indices into the cases, not key codes; they are turned into keys when the presses are
    // played.
    enum { DOWN, UP, BOTH };
    const struct {
        const char* what;
        bool image;
        std::vector<int> presses;  // DOWN, UP or BOTH, on frames of their own
        int32_t choice;
    } cases[] = {
        {"no image: the title, whatever the keys", false, {}, GAMEOVER_TITLE},
        {"no image, down", false, {DOWN}, GAMEOVER_TITLE},
        {"no image, up", false, {UP}, GAMEOVER_TITLE},
        {"image: continue first", true, {}, GAMEOVER_CONTINUE},
        {"down", true, {DOWN}, GAMEOVER_TITLE},
        {"down twice", true, {DOWN, DOWN}, GAMEOVER_CONTINUE},
        {"up once", true, {UP}, GAMEOVER_TITLE},
        {"up twice", true, {UP, UP}, GAMEOVER_CONTINUE},
        {"both at once: one step", true, {BOTH}, GAMEOVER_TITLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (screen)
            task_kill(screen);
        // Set before the screen is opened, since the choice it starts on depends on it: continue
        // with an image, the title without.
        save_image_ready = c.image;
        open();
        bench.step();
        for (int keys : c.presses) {
            input_script_keys_down({});
            bench.step();
            if (keys == BOTH)
                input_script_keys_down({VK_DOWN, VK_UP});
            else
                input_script_keys_down({keys == DOWN ? VK_DOWN : VK_UP});
            bench.step();
        }
        input_script_keys_down({});
        EXPECT_EQ(choice(), c.choice);
    }
}

TEST_F(GameOverTest, ThePicturesAndTheHighlightedChoice)
{
    // A rectangle on the sheet in texels (tx, ty, tw, th), the screen position of its top left
    // corner, and the colour expected at its first vertex.
    struct Piece {
        float tx, ty, tw, th, x, y;
        uint32_t colour;
    };
    const Piece gameover{271, 120, 223, 24, 209, 155, PLAIN};
    const struct {
        const char* what;
        bool image;
        bool down;      // pressed once
        bool hidden;    // word 4 bit 0x800
        std::vector<Piece> pieces;
    } cases[] = {
        {"no image: the title alone, highlighted", false, false, false,
         {gameover, {752, 120, 66, 15, 287, 295, HIGHLIGHT}}},
        {"image: continue highlighted", true, false, false,
         {gameover, {719, 135, 122, 15, 259, 265, HIGHLIGHT}, {752, 120, 66, 15, 287, 295, PLAIN}}},
        {"image, down: the title highlighted", true, true, false,
         {gameover, {719, 135, 122, 15, 259, 265, PLAIN}, {752, 120, 66, 15, 287, 295, HIGHLIGHT}}},
        {"hidden choices", true, true, true, {gameover}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (screen)
            task_kill(screen);
        save_image_ready = c.image;
        // The whole word is written for each case, so a hidden bit from one case cannot carry into
        // another.
        flag_words[4] = c.hidden ? GAMEOVER_FW4_NO_CHOICES : 0;
        open();
        bench.step();
        if (c.down)
            press({VK_DOWN});
        const std::vector<BenchDraw> drawn = draws_on("font02.png");
        // The count is checked before the loop, which indexes the expected pieces by the drawn
        // ones. It also proves that no choice is drawn when hidden or when there is no image.
        ASSERT_EQ(drawn.size(), c.pieces.size());
        for (size_t i = 0; i < drawn.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(drawn[i].stage, 4) << "the colour is taken away";
            EXPECT_EQ(drawn[i].blend, 2);
            ASSERT_EQ(drawn[i].quad_count(), 1u);
            const GpuVertex* v = drawn[i].quad(0);
            const Piece& p = c.pieces[i];
            // Undoes the 0.4 texel inset on each side. The game-over piece starts at 271.4 on the
            // sheet, less 0.4 is 271; its window is 222.2 wide, plus 0.8 is 223.
            EXPECT_EQ(quad_tenth(v[0].u * 1024.0f - 0.4f), p.tx);
            EXPECT_EQ(quad_tenth(v[0].v * 256.0f - 0.4f), p.ty);
            EXPECT_EQ(quad_tenth((v[2].u - v[0].u) * 1024.0f + 0.8f), p.tw);
            EXPECT_EQ(quad_tenth((v[2].v - v[0].v) * 256.0f + 0.8f), p.th);
            EXPECT_EQ(v[0].x, p.x);
            EXPECT_EQ(v[0].y, p.y);
            EXPECT_EQ(v[0].colour, p.colour);
        }
        // Hidden choices still answer the keys and the confirm.
        if (c.hidden) {
            // The down press moved the choice from continue to the title though neither was drawn,
            // and the confirm then acts on that choice.
            EXPECT_EQ(choice(), GAMEOVER_TITLE);
            confirm();
            EXPECT_FALSE(screen->active);
            EXPECT_EQ(ObjectBench::made_by(title_create).size(), 1u);
        }
    }
}

TEST_F(GameOverTest, ConfirmingTheTitleEndsThePlayForTheTitle)
{
    // Two bits with different parts: the second blocks the first confirm, while the first must
    // still be set when the screen ends so that its clearing can be seen.
    flag_words[0] = uint32_t(GAMEOVER_FW0_DYING) | uint32_t(FW0_ACTIONS_OFF);
    // Two pause reasons are set so that the end can be seen to lift only the transition one; the
    // time stop must survive.
    task_pause_bits = TASK_PAUSE_TRANSITION | TASK_PAUSE_TIME_STOP;
    task_run_first = task_pending_first = 0;
    // A window narrowed to end at 5, in use and pending alike, so the 26 found later must have
    // been written by the screen's end.
    task_run_end = task_pending_end = 5;
    open();
    confirm();
    EXPECT_TRUE(screen->active) << "menu input blocked: no confirm";
    // Only the block is lifted and the same screen is confirmed again, which shows that the
    // refused confirm left it usable.
    flag_words[0] &= ~FW0_ACTIONS_OFF;
    confirm();
    EXPECT_FALSE(screen->active);
    const std::vector<Task*> titles = ObjectBench::made_by(title_create);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->list, TITLE_LIST);
    EXPECT_EQ(ObjectBench::made_by(game_frame_clear_create).size(), 1u);
    EXPECT_FALSE(flag_words[0] & GAMEOVER_FW0_DYING);
    // Its end gives the play's run window back, at once and pending, and lifts the transition pause.
    EXPECT_EQ(task_pause_bits, uint32_t(TASK_PAUSE_TIME_STOP));
    EXPECT_EQ(task_run_first, 0);
    EXPECT_EQ(task_run_end, 26);
    EXPECT_EQ(task_pending_end, 26);
    EXPECT_EQ(task_pending_flag, 0);
}

TEST_F(GameOverTest, InAnExtraPackEveryConfirmLeavesForTheSelect)
{
    // Without an image the screen starts on the title, with one on continue. Both must lead to the
    // select, so the pack overrides the choice.
    for (bool image : {false, true}) {
        SCOPED_TRACE(image);
        if (screen)
            task_kill(screen);
        save_image_ready = image;
        // Set again on each pass, because the confirm of the pass before has cleared it.
        extra_pack_active = 1;
        open();
        bench.step();
        confirm();
        EXPECT_FALSE(screen->active);
        EXPECT_EQ(extra_pack_active, 0);
        EXPECT_EQ(save_image_ready, 0) << "left with the pack";
        EXPECT_FALSE(ObjectBench::made_by(exstage_select_create).empty());
    }
}

// Without a device the count is the game's own: the screen allocates nothing
// in its frames.
struct GameOverFramesTest : ObjectBenchTest {
    // Starts the bench itself instead of calling the base SetUp, so that the device can be left
    // out; no sheet or capture texture is made here.
    void SetUp() override
    {
        BenchOptions options;
        options.device = false;
        ASSERT_TRUE(bench.start(options));
        input_script_start();
    }
};

TEST_F(GameOverFramesTest, TheScreenAllocatesNothingPerFrame)
{
    save_image_ready = 1;
    Task* screen = bench.create(GAMEOVER_LIST, menu_gameover_create, {.ints = {GAMEOVER_AFTER_RESTART}});
    // One frame runs before counting starts, so work done only on the first frame stays out of the
    // count.
    bench.step();
    alloc_count_start();
    input_script_keys_down({VK_DOWN});
    // Thirty frames with down pressed cover a step of the choice, the rest of the veil's rise and
    // its hold at the limit.
    bench.step(30);
    // Counting stops before the checks, whose own allocations would otherwise be counted.
    const uint64_t allocations = alloc_count_stop();
    EXPECT_TRUE(screen->active);
    EXPECT_EQ(allocations, 0u);
}

// Continuing: the saved game comes back in its place, with its controller,
// after the teardown that led to the screen.
struct GameOverRestoreTest : SaveTest {
    void SetUp() override
    {
        SaveTest::SetUp();
        input_script_start();
    }
    static int live(TaskFn creator) { return tasks_made_by(creator); }
};

TEST_F(GameOverRestoreTest, ContinueRestoresTheSaveImage)
{
    player->life = 40;
    game_flags[700] = 7;
    save_build_image_at(300.0f, 200.0f);
    ASSERT_EQ(save_image_ready, 1);
    // Changed after the image is built, so the 7 expected at the end can only come from the image
    // and not from memory left alone.
    game_flags[700] = 9;
    // The teardown itself brings up the game-over screen; the test never creates one.
    world_restart_game();
    ASSERT_EQ(live(menu_gameover_create), 1);
    ASSERT_EQ(save_image_ready, 1) << "the teardown keeps the image";
    // Set by hand so that the last check can see the continue clear it.
    flag_words[0] |= GAMEOVER_FW0_DYING;
    // No choice key is needed, since with an image ready the screen starts on continue.
    input_script_keys({ACTION_CONFIRM});
    // One frame must do it all: take the confirm, end the screen, and bring back the field
    // controller and the player.
    frame_step();
    EXPECT_EQ(live(menu_gameover_create), 0);
    EXPECT_EQ(live(title_create), 0);
    EXPECT_EQ(live(fieldctl_create), 1);
    // player_task is read afresh after the restore and checked for null before it is followed,
    // since the player here is a newly made task.
    ASSERT_NE(player_task, nullptr);
    EXPECT_EQ(player_task->create_fn, player_create);
    EXPECT_EQ(player_task->x, 300.0f);
    EXPECT_EQ(player_task->y, 200.0f);
    EXPECT_EQ(player_task->life, 40);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    EXPECT_EQ(game_flags[700], 7);
    EXPECT_FALSE(flag_words[1] & FW1_RESTORING);
    EXPECT_FALSE(flag_words[0] & GAMEOVER_FW0_DYING);
}

}  // namespace
