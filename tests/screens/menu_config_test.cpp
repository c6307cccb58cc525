// The configuration page's input on the object bench, driven by scripted keys
// and virtual pads through an owner task that runs it as the in-game menu or the
// title would: the main list's wrap, device order and inline selectors, the
// return to the title, the key capture runs per device, the display sub-page's
// rows and what each confirm applies, the status position and the sound page.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <initializer_list>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/game_flags.h"
#include "core/settings.h"
#include "core/task.h"
#include "core/window_words.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "input/bindings.h"
#include "input/pad.h"
#include "input/rumble.h"
#include "platform/keys.h"
#include "platform/pads.h"
#include "render/compose.h"
#include "render/device.h"
#include "render/gx.h"
#include "render/stereo.h"
#include "render/texture.h"
#include "save/options.h"
#include "screen_window.h"
#include "screens/hud_panel.h"
#include "screens/menu_config.h"
#include "screens/menu_draw.h"
#include "support/alloc_count.h"
#include "support/virtual_pads.h"

namespace {

bool page_kept = true;
int closes = 0;
int restarts = 0;

bool game_owner_update(Task* t)
{
    page_kept = menu_config_input(t, 0);
    return true;
}

// The title's screen ends with the page.
bool title_owner_update(Task* t)
{
    page_kept = menu_config_input(t, 1);
    return page_kept;
}

void game_owner_create(Task* t)
{
    for (int w = 0; w < 32; w++)
        t->work[w] = 0;
    for (int f = 0; f < 32; f++)
        t->floats[f] = 0.0f;
    t->floats[CONFIG_FLOAT_SCALE] = 1.0f;
    t->update_fn = game_owner_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = menu_config_draw;
}

void title_owner_create(Task* t)
{
    game_owner_create(t);
    t->update_fn = title_owner_update;
}

struct MenuConfigTest : ScreenWindowTest {
    Task* owner = nullptr;

    void SetUp() override
    {
        ScreenWindowTest::SetUp();
        page_kept = true;
        closes = 0;
        restarts = 0;
        menu_config_close_menu = [](Task*) { closes++; };
        menu_config_request_restart = [] { restarts++; };
        config_key_device = INPUT_KIND_KEYBOARD;
    }
    void TearDown() override
    {
        vpad_detach_all();
        pad_reset();
        ScreenWindowTest::TearDown();
    }
    Task* open(bool from_title = false)
    {
        owner = bench.create(0, from_title ? title_owner_create : game_owner_create);
        return owner;
    }
    // One frame with the keys down, then one with every key up.
    void tap(std::initializer_list<int> keys)
    {
        input_script_keys_down(keys);
        bench.step();
        input_script_keys_down({});
        bench.step();
    }
    void taps(int key, int n)
    {
        for (int i = 0; i < n; i++)
            tap({key});
    }
    int& sub() { return owner->work[CONFIG_WORK_SUBPAGE]; }
    int& row() { return owner->work[CONFIG_WORK_ROW]; }
    int& cursor() { return owner->work[CONFIG_WORK_CURSOR]; }
    std::vector<int> sounds_since(size_t from) const
    {
        const std::vector<int> all = bench.sound_ids();
        return std::vector<int>(all.begin() + long(std::min(from, all.size())), all.end());
    }
};

// ---- the main list ----

TEST_F(MenuConfigTest, TheMainListWrapsAndHoldsStillWhileASelectorIsOpen)
{
    open();
    tap({VK_UP});
    EXPECT_EQ(row(), 6);
    tap({VK_DOWN});
    EXPECT_EQ(row(), 0);
    taps(VK_DOWN, 3);
    ASSERT_EQ(row(), CONFIG_ROW_MASK);
    gx_mask_count = 2;
    tap({VK_RETURN});
    ASSERT_EQ(config_editing, 1);
    const size_t before = bench.sound_ids().size();
    tap({VK_DOWN});
    tap({VK_UP});
    EXPECT_EQ(row(), CONFIG_ROW_MASK);
    EXPECT_TRUE(sounds_since(before).empty());
    EXPECT_EQ(menu_options_changed, 1);
    EXPECT_EQ(owner->floats[CONFIG_FLOAT_ROW_RECT + 0], 30.0f);
    EXPECT_EQ(owner->floats[CONFIG_FLOAT_ROW_RECT + 1], 198.0f);
    EXPECT_EQ(owner->floats[CONFIG_FLOAT_ROW_RECT + 3], 219.0f);
}

TEST_F(MenuConfigTest, TheDeviceMovesOverThePadsThatAreThere)
{
    constexpr int K = INPUT_KIND_KEYBOARD, D = INPUT_KIND_DINPUT, X = INPUT_KIND_XINPUT;
    const struct {
        const char* what;
        uint8_t pads;
        int from, key, to;
        bool sound;
    } cases[] = {
        {"no pad: right stays on the keyboard silently", 0, K, VK_RIGHT, K, false},
        {"the keyboard does not go further left", 3, K, VK_LEFT, K, false},
        {"keyboard right with both pads: direct input", 3, K, VK_RIGHT, D, true},
        {"keyboard right with only an XInput pad: XInput", 2, K, VK_RIGHT, X, true},
        {"direct input right: XInput", 3, D, VK_RIGHT, X, true},
        {"direct input right without XInput stays", 1, D, VK_RIGHT, D, false},
        {"XInput right stays", 3, X, VK_RIGHT, X, false},
        {"XInput left with direct input: direct input", 3, X, VK_LEFT, D, true},
        {"XInput left without direct input: the keyboard", 2, X, VK_LEFT, K, true},
        {"direct input left: the keyboard", 1, D, VK_LEFT, K, true},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pads_present = c.pads;
        config_key_device = c.from;
        menu_options_changed = 0;
        const size_t before = bench.sound_ids().size();
        tap({c.key});
        EXPECT_EQ(config_key_device, c.to);
        EXPECT_EQ(sounds_since(before), c.sound ? std::vector<int>{18} : std::vector<int>{});
        EXPECT_EQ(menu_options_changed, 1);
    }
}

TEST_F(MenuConfigTest, TheMaskSelectorAppliesOnConfirmAndResetsTheWindowOnlyWhenThePanelsChange)
{
    const struct {
        const char* what;
        uint8_t start;
        int moves;  // right positive, left negative
        bool full_screen;
        uint8_t mask;
        uint8_t request;
    } cases[] = {
        {"turned off in a window: the window is reset", 1, -1, false, 0, WINDOW_REQUEST_RESET},
        {"turned on in a window: the window is reset", 0, 2, false, 2, WINDOW_REQUEST_RESET},
        {"one picture for another: no request", 1, 1, false, 2, WINDOW_REQUEST_NONE},
        {"off in full screen: no request", 1, -1, true, 0, WINDOW_REQUEST_NONE},
        {"the top bound is the picture count", 2, 3, false, 3, WINDOW_REQUEST_NONE},
        {"unchanged: nothing applied", 1, 0, false, 1, WINDOW_REQUEST_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        row() = CONFIG_ROW_MASK;
        gx_mask_count = 3;
        gx_mask_index = c.start;
        fullscreen.store(c.full_screen ? 1 : 0);
        window_words_reset();
        fullscreen.store(c.full_screen ? 1 : 0);
        tap({VK_RETURN});
        ASSERT_EQ(config_editing, 1);
        EXPECT_EQ(config_value_max, 3);
        taps(c.moves < 0 ? VK_LEFT : VK_RIGHT, c.moves < 0 ? -c.moves : c.moves);
        EXPECT_EQ(gx_mask_index, c.start) << "nothing before the confirm";
        tap({VK_RETURN});
        EXPECT_EQ(config_editing, 0);
        EXPECT_EQ(gx_mask_index, c.mask);
        EXPECT_EQ(window_request.load(), c.request);
        task_kill(owner);
    }
}

TEST_F(MenuConfigTest, CancelClosesTheSelectorWithoutApplyingAndIsNotTakenTwice)
{
    open();
    row() = CONFIG_ROW_MASK;
    gx_mask_count = 3;
    gx_mask_index = 1;
    tap({VK_RETURN});
    tap({VK_RIGHT});
    const size_t before = bench.sound_ids().size();
    tap({VK_ESCAPE});
    EXPECT_EQ(config_editing, 0);
    EXPECT_EQ(gx_mask_index, 1);
    EXPECT_EQ(sounds_since(before), std::vector<int>{121});
    EXPECT_EQ(closes, 0);
    tap({VK_ESCAPE});
    EXPECT_EQ(closes, 1) << "the next cancel runs the menu's close step";
    EXPECT_TRUE(page_kept);
}

TEST_F(MenuConfigTest, TheLanguageIsRefusedInAnExtraPackAndAnUnchangedOneAppliesNothing)
{
    open();
    row() = CONFIG_ROW_LANGUAGE;
    lang_count = 3;
    language_index = 0;
    extra_pack_active = 1;
    size_t before = bench.sound_ids().size();
    tap({VK_RETURN});
    EXPECT_EQ(sounds_since(before), std::vector<int>{91});
    EXPECT_EQ(config_editing, 0);
    extra_pack_active = 0;
    tap({VK_RETURN});
    ASSERT_EQ(config_editing, 1);
    EXPECT_EQ(config_value_max, 2);
    before = bench.sound_ids().size();
    tap({VK_LEFT});
    EXPECT_TRUE(sounds_since(before).empty()) << "at the lower bound";
    tap({VK_RIGHT});
    tap({VK_LEFT});
    tap({VK_RETURN});
    EXPECT_EQ(config_editing, 0);
    EXPECT_EQ(language_index, 0);
}

TEST_F(MenuConfigTest, AtTheTitleCancelAndTheLastRowLeaveThePage)
{
    for (const int key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        open(true);
        row() = CONFIG_ROW_LEAVE;
        tap({key});
        EXPECT_FALSE(page_kept);
        EXPECT_EQ(config_from_title, 1);
        EXPECT_EQ(restart_prompt_state, 0);
        EXPECT_EQ(closes, 0);
        EXPECT_FALSE(owner->active);
        page_kept = true;
    }
}

TEST_F(MenuConfigTest, ReturningToTheTitleAsksThenFadesSixtyFramesAndRestartsOnce)
{
    open();
    row() = CONFIG_ROW_LEAVE;
    tap({VK_RETURN});
    ASSERT_EQ(restart_prompt_state, CONFIG_RESTART_ASKING);
    EXPECT_EQ(restart_choice, 0);
    tap({VK_RIGHT});
    EXPECT_EQ(restart_choice, 1);
    tap({VK_LEFT});
    EXPECT_EQ(restart_choice, 0);
    size_t before = bench.sound_ids().size();
    tap({VK_RETURN});
    EXPECT_EQ(restart_prompt_state, CONFIG_RESTART_NONE) << "the left choice stays";
    EXPECT_EQ(sounds_since(before), std::vector<int>{121});

    tap({VK_RETURN});
    tap({VK_RIGHT});
    const size_t music = bench.music_tracks().size();
    input_script_keys_down({VK_RETURN});
    bench.step();
    input_script_keys_down({});
    ASSERT_EQ(restart_prompt_state, CONFIG_RESTART_FADING);
    EXPECT_EQ(menu_restart_on, 1);
    EXPECT_TRUE(flag_words[0] & 0x4000);
    ASSERT_EQ(bench.music_tracks().size(), music + 1);
    EXPECT_EQ(bench.sounds.back().kind, BenchSound::effect);
    bench.step(59);
    EXPECT_FLOAT_EQ(menu_restart_fade, 59 * 4.25f);
    EXPECT_EQ(restarts, 0);
    bench.step();
    EXPECT_EQ(menu_restart_fade, 255.0f);
    EXPECT_EQ(restarts, 1);
    bench.step(5);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(restart_prompt_state, CONFIG_RESTART_FADING);
}

// ---- the keys sub-page ----

struct KeysTest : MenuConfigTest {
    void open_keys(int device)
    {
        open();
        config_key_device = device;
        tap({VK_RETURN});
        ASSERT_EQ(sub(), CONFIG_SUB_KEYS);
    }
    void start_capture()
    {
        cursor() = CONFIG_KEYS_ASSIGN;
        tap({VK_RETURN});
        ASSERT_EQ(cursor(), CONFIG_KEYS_CAPTURING);
    }
};

TEST_F(KeysTest, AKeyboardCaptureAsksTwelveSlotsAndCommitsAfterTheLast)
{
    open_keys(INPUT_KIND_KEYBOARD);
    start_capture();
    const int keys[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'};
    const int actions[12] = {0, 1, 2, 3, 10, 11, 12, 13, 17, 16, 4, 5};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(owner->work[CONFIG_WORK_CAPTURE], i);
        if (i < 11)
            EXPECT_EQ(action_bindings.key_set[ACTION_CONFIRM], 'Z') << "nothing in force before the last";
        tap({keys[i]});
    }
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(action_bindings.key_set[actions[i]], keys[i]) << i;
    EXPECT_EQ(cursor(), CONFIG_KEYS_BACK) << "after the passing state, without the vibration row";
}

TEST_F(KeysTest, KeyboardCaptureRefusesTheConfirmAndCancelKeysAndEscapeKeepsTheOldSet)
{
    open_keys(INPUT_KIND_KEYBOARD);
    const ActionBinding old = action_bindings;
    start_capture();
    owner->work[CONFIG_WORK_CAPTURE] = 10;
    size_t before = bench.sound_ids().size();
    tap({VK_BACK});
    EXPECT_EQ(owner->work[CONFIG_WORK_CAPTURE], 10);
    EXPECT_EQ(sounds_since(before), std::vector<int>{91});
    tap({'M'});
    ASSERT_EQ(owner->work[CONFIG_WORK_CAPTURE], 11);
    for (int key : {VK_RETURN, VK_SPACE}) {
        before = bench.sound_ids().size();
        tap({key});
        EXPECT_EQ(owner->work[CONFIG_WORK_CAPTURE], 11);
        EXPECT_EQ(sounds_since(before), std::vector<int>{91});
    }
    before = bench.sound_ids().size();
    tap({VK_ESCAPE});
    EXPECT_EQ(sounds_since(before), std::vector<int>{121});
    EXPECT_EQ(sub(), CONFIG_SUB_KEYS) << "escape ends the capture, not the page";
    EXPECT_EQ(std::memcmp(&old, &action_bindings, sizeof old), 0);
}

// A pad's buttons pressed one at a time.
struct PadKeysTest : KeysTest {
    SDL_Joystick* pad = nullptr;

    void plug(int index)
    {
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = vpad_open(index);
        ASSERT_NE(pad, nullptr);
        pad_input_enabled.store(1);
        bench.step();
    }
    void button(int b)
    {
        SDL_JoystickSetVirtualButton(pad, b, SDL_PRESSED);
        bench.step();
        SDL_JoystickSetVirtualButton(pad, b, SDL_RELEASED);
        bench.step();
    }
    void SetUp() override
    {
        KeysTest::SetUp();
        pad_reset();
        ASSERT_TRUE(pads_init());
    }
};

TEST_F(PadKeysTest, DirectInputCaptureRunsSkipTheCycleSlotsAPadCannotReach)
{
    const struct {
        const char* what;
        int buttons;
        bool axes;
        std::vector<int> slots;  // the slots asked, in order
    } cases[] = {
        {"axes and 8 buttons", 8, true, {4, 5, 6, 7, 8, 10, 12, 13, 14, 15, 16, 17}},
        {"axes and 6 buttons", 6, true, {4, 5, 6, 7, 12, 13, 14, 15, 16, 17}},
        {"axes and 10 buttons", 10, true, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"no axes: the directions first", 12, false,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vpad_detach_all();
        pad_reset();
        ASSERT_TRUE(pads_init());
        plug(vpad_attach_stick(nullptr, c.axes ? 3 : 0, 24, c.axes ? 1 : 0));
        pad_state_init();
        pad_input_enabled.store(1);
        open_keys(INPUT_KIND_DINPUT);
        dinput_button_count = c.buttons;
        ASSERT_EQ(pad_has_dinput_axes(), c.axes);
        start_capture();
        // The stick's buttons 0..3 stand for the directions without axes: use 4 on.
        int b = 4;
        for (size_t i = 0; i < c.slots.size(); i++) {
            ASSERT_EQ(owner->work[CONFIG_WORK_CAPTURE], c.slots[i]) << i;
            ASSERT_EQ(cursor(), CONFIG_KEYS_CAPTURING);
            button(b);
            EXPECT_EQ(action_edit_buffer[action_edit_slot_action(INPUT_KIND_DINPUT, c.slots[i])], b);
            b++;
        }
        EXPECT_EQ(cursor(), CONFIG_KEYS_AFTER_CAPTURE + (dinput_force_feedback ? -1 : -2));
        const uint8_t* set = action_bindings.pad_sets[INPUT_KIND_DINPUT];
        EXPECT_EQ(set[ACTION_CANCEL], b - 1) << "committed";
        EXPECT_EQ(set[ACTION_MENU_COPY], set[ACTION_MENU]);
        task_kill(owner);
    }
}

TEST_F(PadKeysTest, AnXInputCaptureAsksTwelveButtonsAndOffersVibration)
{
    plug(vpad_attach_gamepad(nullptr));
    vpad_rest_triggers(pad);
    open_keys(INPUT_KIND_XINPUT);
    start_capture();
    // Game buttons 2..9 for slots 0..7, then 4..7 again for the last four.
    const int sdl_of_game[10] = {-1, -1, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                                 SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                 SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                                 SDL_CONTROLLER_BUTTON_Y};
    const int game[12] = {2, 3, 4, 5, 6, 7, 8, 9, 4, 5, 6, 7};
    for (int i = 0; i < 12; i++) {
        ASSERT_EQ(owner->work[CONFIG_WORK_CAPTURE], i);
        button(sdl_of_game[game[i]]);
    }
    const uint8_t* set = action_bindings.pad_sets[INPUT_KIND_XINPUT];
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(set[action_edit_slot_action(INPUT_KIND_XINPUT, i)], game[i]) << i;
    EXPECT_EQ(cursor(), CONFIG_KEYS_VIBRATION);
}

TEST_F(KeysTest, TheCommandRowsMoveRestoreDefaultsAndToggleVibration)
{
    const struct {
        const char* what;
        int device;
        bool force_feedback;
        std::vector<int> downs;  // the cursor after each down from row 0
    } cases[] = {
        {"keyboard: no vibration row", INPUT_KIND_KEYBOARD, false, {2, 0}},
        {"XInput: the vibration row", INPUT_KIND_XINPUT, false, {3, 2, 0}},
        {"direct input without force feedback", INPUT_KIND_DINPUT, false, {2, 0}},
        {"direct input with force feedback", INPUT_KIND_DINPUT, true, {3, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dinput_force_feedback = c.force_feedback;
        open_keys(c.device);
        for (int want : c.downs) {
            tap({VK_DOWN});
            EXPECT_EQ(cursor(), want);
        }
        tap({VK_RIGHT});
        EXPECT_EQ(cursor(), CONFIG_KEYS_DEFAULTS);
        tap({VK_UP});
        EXPECT_EQ(cursor(), CONFIG_KEYS_BACK);
        task_kill(owner);
    }
    dinput_force_feedback = false;

    // Defaults put back the device's set.
    open_keys(INPUT_KIND_KEYBOARD);
    action_bindings.key_set[ACTION_JUMP] = 'Q';
    tap({VK_RIGHT});
    tap({VK_RETURN});
    EXPECT_EQ(action_bindings.key_set[ACTION_JUMP], 'Z');

    // Vibration driven from the keyboard reads as off: confirm turns it on.
    config_key_device = INPUT_KIND_XINPUT;
    cursor() = CONFIG_KEYS_VIBRATION;
    input_options &= uint8_t(~INPUT_OPTION_VIBRATION);
    size_t before = bench.sound_ids().size();
    tap({VK_RETURN});
    EXPECT_TRUE(input_options & INPUT_OPTION_VIBRATION);
    EXPECT_EQ(sounds_since(before), std::vector<int>{120});
    tap({VK_ESCAPE});
    EXPECT_EQ(sub(), CONFIG_SUB_MAIN);
}

// ---- the display sub-page ----

struct DisplayTest : MenuConfigTest {
    void open_display()
    {
        open();
        row() = CONFIG_ROW_DISPLAY;
        tap({VK_RETURN});
        ASSERT_EQ(sub(), CONFIG_SUB_DISPLAY);
    }
};

TEST_F(DisplayTest, RowsWithoutTheFilterOrTheStereoRowsAreSkipped)
{
    const struct {
        const char* what;
        bool filter, full_screen, extra;
        std::vector<int> downs, ups;
    } cases[] = {
        {"no filter, in a window", false, false, true, {1, 2, 3, 7, 0}, {7, 3, 2}},
        {"no filter, ExMenu off", false, true, false, {1, 2, 3, 7, 0}, {7, 3}},
        {"the filter, in a window", true, false, true, {1, 2, 3, 4, 7}, {7, 4, 3}},
        {"everything in full screen with ExMenu", true, true, true, {1, 2, 3, 4, 5, 6, 7, 0}, {7, 6, 5, 4}},
        {"full screen with ExMenu, no filter", false, true, true, {1, 2, 3, 5, 6}, {7, 6, 5, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filter_available = c.filter;
        fullscreen.store(c.full_screen);
        cfg_extra_menu = c.extra;
        open_display();
        for (int want : c.downs) {
            tap({VK_DOWN});
            EXPECT_EQ(cursor(), want);
        }
        cursor() = 0;
        for (int want : c.ups) {
            tap({VK_UP});
            EXPECT_EQ(cursor(), want);
        }
        task_kill(owner);
    }
}

TEST_F(DisplayTest, EachRowAppliesOnlyAChangeAndDepthMovesAtOnce)
{
    gx_mode_count = 3;
    gx_mode_index = 1;
    filter_available = 1;
    fullscreen.store(1);
    cfg_extra_menu = 1;
    open_display();
    const struct {
        int row, moves;
        uint8_t request;
    } cases[] = {
        {CONFIG_DISPLAY_SCREEN, -1, WINDOW_REQUEST_TOGGLE_FULLSCREEN},
        {CONFIG_DISPLAY_SCREEN, 0, WINDOW_REQUEST_NONE},
        {CONFIG_DISPLAY_MODE, 1, WINDOW_REQUEST_RECREATE},
        {CONFIG_DISPLAY_MODE, 0, WINDOW_REQUEST_NONE},
        {CONFIG_DISPLAY_STEREO, 2, WINDOW_REQUEST_RECREATE},
        {CONFIG_DISPLAY_FIT, 2, WINDOW_REQUEST_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        window_words_reset();
        fullscreen.store(1);
        cursor() = c.row;
        tap({VK_RETURN});
        ASSERT_EQ(config_editing, 1);
        taps(c.moves < 0 ? VK_LEFT : VK_RIGHT, c.moves < 0 ? -c.moves : c.moves);
        tap({VK_RETURN});
        EXPECT_EQ(config_editing, 0);
        EXPECT_EQ(window_request.load(), c.request);
    }
    EXPECT_EQ(gx_mode_index, 2);
    EXPECT_EQ(cfg_resolution, 2);
    EXPECT_EQ(stereo_requested, 1);
    EXPECT_EQ(stereo_method, 2);
    EXPECT_EQ(gx_fit_mode, 2);

    // Cancel puts the pending value back.
    cursor() = CONFIG_DISPLAY_MODE;
    tap({VK_RETURN});
    tap({VK_LEFT});
    EXPECT_EQ(config_values[CONFIG_DISPLAY_MODE], 1);
    tap({VK_ESCAPE});
    EXPECT_EQ(config_values[CONFIG_DISPLAY_MODE], 2);
    EXPECT_EQ(sub(), CONFIG_SUB_DISPLAY);

    // Depth: at once, 0..5, confirm does nothing.
    cursor() = CONFIG_DISPLAY_DEPTH;
    gx_set_stereo_depth(4);
    taps(VK_RIGHT, 3);
    EXPECT_EQ(gx_depth_step, 5);
    taps(VK_LEFT, 7);
    EXPECT_EQ(gx_depth_step, 0);
    tap({VK_RETURN});
    EXPECT_EQ(config_editing, 0);
    tap({VK_ESCAPE});
    EXPECT_EQ(sub(), CONFIG_SUB_MAIN);
}

TEST_F(DisplayTest, AWindowRequestMadeWhileAnotherIsPendingIsPostedLater)
{
    gx_mask_count = 2;
    gx_mask_index = 1;
    fullscreen.store(0);
    window_request.store(WINDOW_REQUEST_TOGGLE_FULLSCREEN);
    open();
    row() = CONFIG_ROW_MASK;
    tap({VK_RETURN});
    tap({VK_LEFT});
    tap({VK_RETURN});
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_TOGGLE_FULLSCREEN);
    window_request.store(WINDOW_REQUEST_NONE);  // the window thread took it
    bench.step();
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_RESET);
    window_request.store(WINDOW_REQUEST_NONE);
    bench.step();
    EXPECT_EQ(window_request.load(), WINDOW_REQUEST_NONE);
}

// ---- status position and sound ----

TEST_F(MenuConfigTest, TheStatusPositionMovesWithinSixtyAndCancelRestoresIt)
{
    open();
    row() = CONFIG_ROW_STATUS;
    tap({VK_RETURN});
    ASSERT_EQ(sub(), CONFIG_SUB_STATUS);
    EXPECT_EQ(ObjectBench::made_by(hud_panel_task_create).size(), 1u) << "the panel shows while it moves";
    options_status_word = 3;
    tap({VK_RETURN});
    ASSERT_EQ(cursor(), CONFIG_STATUS_ADJUSTING);
    input_script_keys_down({VK_DOWN});
    bench.step(400);
    EXPECT_EQ(options_status_word, 60);
    input_script_keys_down({});
    bench.step();
    taps(VK_UP, 2);
    EXPECT_EQ(options_status_word, 58);
    tap({VK_ESCAPE});
    EXPECT_EQ(options_status_word, 3);
    EXPECT_EQ(cursor(), CONFIG_STATUS_BACK);
    tap({VK_UP});
    tap({VK_RIGHT});
    tap({VK_RETURN});
    EXPECT_EQ(options_status_word, 0) << "the default";
    tap({VK_ESCAPE});
    EXPECT_EQ(sub(), CONFIG_SUB_MAIN);
    EXPECT_TRUE(ObjectBench::made_by(hud_panel_task_create).empty());
}

TEST_F(MenuConfigTest, TheStatusPanelIsNotStartedAtTheTitle)
{
    open(true);
    row() = CONFIG_ROW_STATUS;
    tap({VK_RETURN});
    ASSERT_EQ(sub(), CONFIG_SUB_STATUS);
    EXPECT_TRUE(ObjectBench::made_by(hud_panel_task_create).empty());
}

TEST_F(MenuConfigTest, VolumesStepSilentlyWithinTheirBoundsAndThePackSwitchesOnlyOnAChange)
{
    open();
    row() = CONFIG_ROW_SOUND;
    tap({VK_RETURN});
    ASSERT_EQ(sub(), CONFIG_SUB_SOUND);
    bgm_set_volume_percent(99);
    se_set_volume_percent(1);
    tap({VK_DOWN});
    size_t before = bench.sound_ids().size();
    taps(VK_RIGHT, 3);
    EXPECT_EQ(bgm_get_volume_percent(), 100);
    tap({VK_DOWN});
    before = bench.sound_ids().size();
    taps(VK_LEFT, 3);
    EXPECT_EQ(se_get_volume_percent(), 0);
    EXPECT_TRUE(sounds_since(before).empty());
    tap({VK_DOWN});
    tap({VK_DOWN});
    ASSERT_EQ(cursor(), CONFIG_SOUND_PACK);
    bgm_pack_count = 1;
    tap({VK_RETURN});
    ASSERT_EQ(config_editing, 1);
    EXPECT_EQ(config_value_max, 0);
    tap({VK_RIGHT});
    tap({VK_RETURN});
    EXPECT_EQ(config_editing, 0);
    EXPECT_EQ(bgm_pack_index, 0);
    tap({VK_UP});
    EXPECT_EQ(cursor(), CONFIG_SOUND_BACK);
    tap({VK_RETURN});
    EXPECT_EQ(sub(), CONFIG_SUB_MAIN);
}

}  // namespace

namespace {

// ---- drawing ----

// The page's texts as letters: text 4 the sign lines, the labels of the key
// table; text 8 the mask lines, the key names and the "no name" line.
struct MenuConfigDrawTest : MenuConfigTest {
    void SetUp() override
    {
        MenuConfigTest::SetUp();
        std::vector<TextCodes> e = screen_texts();
        std::vector<TextCodes> four(290);
        for (int d = 0; d < 10; d++)
            four[size_t(20 + d)] = text_ascii_codes(std::string(1, char('0' + d)));
        four[38] = text_ascii_codes(":");
        four[50] = text_number_list({10, 20, 30});
        four[126] = text_ascii_codes("-");
        four[193] = text_ascii_codes("+");
        for (int l : {169, 170, 171, 172, 173, 174, 181, 182, 185, 186})
            four[size_t(l)] = text_ascii_codes("L");
        for (int l : {188, 189, 190, 191})
            four[size_t(l)] = text_ascii_codes("u");
        for (int l : {285, 286, 287, 288})
            four[size_t(l)] = text_ascii_codes("k");
        e[4] = text_join_lines(four);
        std::vector<TextCodes> eight(196);
        eight[50] = text_ascii_codes("o");
        eight[191] = text_ascii_codes("m");
        eight[65] = text_ascii_codes("?");
        eight[21] = text_ascii_codes("p");
        eight[22] = text_ascii_codes("q");
        eight[23] = text_ascii_codes("r");
        eight[24] = text_ascii_codes("s");
        for (int k = 0; k < 26; k++)
            eight[size_t('A' + 64 + k)] = text_ascii_codes(std::string(1, char('a' + k)));
        e[8] = text_join_lines(eight);
        use_screen_texts(e);
    }
    // The letters drawn on a line band from x on, in drawing order.
    std::string drawn_in(float x0, float x1, float y0, float y1) const
    {
        std::string s;
        for (const DrawnGlyph& g : glyphs())
            if (g.x >= x0 && g.x < x1 && g.y >= y0 && g.y < y1)
                s += g.c;
        return s;
    }
};

TEST_F(MenuConfigDrawTest, TheStatusOffsetAndTheMaskShowTheirSignsAndTwoDigits)
{
    const struct {
        int16_t offset;
        uint8_t mask;
        const char* offset_text;
        const char* mask_text;
    } cases[] = {
        {-5, 1, "-05", "m00"},
        {5, 3, "+05", "m02"},
        {0, 0, "00", "o"},
        {-60, 2, "-60", "m01"},
    };
    open();
    gx_mask_count = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        options_status_word = c.offset;
        gx_mask_index = c.mask;
        gx_mask_present = c.mask != 0;
        bench.step();
        EXPECT_EQ(drawn_in(190, 320, 168, 190), c.offset_text);
        EXPECT_EQ(drawn_in(190, 320, 196, 218), c.mask_text);
        DrawnGlyph first{};
        ASSERT_TRUE(glyph_at(c.offset_text[0], &first));
        if (c.offset == 0)
            EXPECT_NEAR(first.x, 192.0f, 1.0f) << "the digits alone at 192";
    }
}

TEST_F(MenuConfigDrawTest, AKeyboardCaptureShowsAnsweredKeysAndTheRestUnnamed)
{
    open();
    config_key_device = INPUT_KIND_KEYBOARD;
    tap({VK_RETURN});
    ASSERT_EQ(sub(), CONFIG_SUB_KEYS);
    bench.step();
    // Not capturing: the set's keys in the darker base colour.
    const std::string before = drawn_in(60, 600, 140, 300);
    EXPECT_EQ(before.find('?'), std::string::npos);
    uint32_t label_colour = 0;
    for (const DrawnGlyph& g : glyphs())
        if (g.c == 'L' && g.y > 140 && g.y < 300)
            label_colour = g.colour;
    EXPECT_EQ(label_colour, 0xFF373737u);

    tap({VK_RETURN});
    ASSERT_EQ(cursor(), CONFIG_KEYS_CAPTURING);
    for (int key : {'A', 'B', 'C', 'D', 'E'})
        tap({key});
    bench.step();
    const std::string during = drawn_in(60, 600, 140, 300);
    EXPECT_EQ(std::count(during.begin(), during.end(), '?'), 7) << during;
    for (char c : {'a', 'b', 'c', 'd', 'e'})
        EXPECT_NE(during.find(c), std::string::npos) << c;
    for (const DrawnGlyph& g : glyphs()) {
        if (g.y < 140 || g.y > 300)
            continue;
        if (g.c == 'L')
            EXPECT_EQ(g.colour, PLAIN) << "labels in the capture's base colour";
        if (g.c == '?')
            EXPECT_EQ(g.colour, DEFAULT_COLOUR) << "values in the current colour";
    }
}

TEST_F(MenuConfigDrawTest, ADirectInputTableGreysWhatThePadCannotAssign)
{
    constexpr uint32_t BASE = 0xFF373737u, GREY = 0xFFAFAFAFu;
    const struct {
        const char* what;
        bool axes;
        int buttons;
        uint32_t directions, p, q;  // colours of the direction labels and of entries 10 and 11
        bool stick_texts;
    } cases[] = {
        {"axes and 8 buttons", true, 8, GREY, BASE, GREY, true},
        {"axes and 7 buttons", true, 7, GREY, GREY, GREY, true},
        {"no axes, 10 buttons", false, 10, BASE, BASE, BASE, false},
    };
    open();
    config_key_device = INPUT_KIND_DINPUT;
    tap({VK_RETURN});
    ASSERT_EQ(sub(), CONFIG_SUB_KEYS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pads_present = 1;
        dinput_axes_present = c.axes;
        dinput_button_count = c.buttons;
        bench.step();
        std::map<char, uint32_t> colour;
        int sticks = 0;
        for (const DrawnGlyph& g : glyphs())
            if (g.y > 140 && g.y < 340) {
                colour[g.c] = g.colour;
                sticks += g.c == 'k';
            }
        EXPECT_EQ(colour['u'], c.directions);
        EXPECT_EQ(colour['p'], c.p);
        EXPECT_EQ(colour['r'], c.p);
        EXPECT_EQ(colour['q'], c.q);
        EXPECT_EQ(colour['s'], c.q);
        EXPECT_EQ(sticks, c.stick_texts ? 4 : 0);
        if (c.stick_texts)
            EXPECT_EQ(colour['k'], GREY);
    }
    pads_present = 0;
    dinput_axes_present = false;
}

}  // namespace

namespace {

// Without a device the frames' own work is counted: the page with its keys
// window capturing allocates nothing per frame.
TEST_F(MenuConfigDrawTest, ThePageAllocatesNothingPerFrame)
{
    bench.stop();
    BenchOptions options;
    options.device = false;
    ASSERT_TRUE(bench.start(options));
    input_script_start();
    open();
    config_key_device = INPUT_KIND_KEYBOARD;
    tap({VK_RETURN});
    tap({VK_RETURN});
    ASSERT_EQ(cursor(), CONFIG_KEYS_CAPTURING);
    tap({'A'});
    alloc_count_start();
    bench.step(60);
    const uint64_t allocations = alloc_count_stop();
    EXPECT_EQ(allocations, 0u);
}

}  // namespace
