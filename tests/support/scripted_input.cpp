/*
 * Turns lists of game actions into whole 256-key snapshots and hands them to input_script_sink.
 * play and hold then run frames, poll runs only the input step, and the other calls leave stepping
 * to the caller. input_script_start comes first, as it sets up the bindings that the actions are
 * looked up in.
 */
#include "support/scripted_input.h"

#include <cstdint>

#include "app/frame.h"
#include "input/bindings.h"
#include "input/keyboard.h"
#include "input/pad.h"
#include "platform/keys.h"
#include "support/frame_stepper.h"

void (*input_script_sink)(const uint8_t keys[256]) = keys_inject_snapshot;

void input_script_start()
{
    // No key left down by an earlier test.
    const uint8_t none[256] = {};
    keys_inject_snapshot(none);
    key_init();
    key_input_enabled.store(1);
    key_bank_enabled[0].store(1);
    world_set_default_action_map();
    action_bindings_init();
    input_device_kind.store(INPUT_KIND_KEYBOARD);
}

// The keys of the actions down, every other key up, for the next input poll.
template <typename Actions>
static void input_script_inject(const Actions& actions)
{
    // Starting from all zeros releases every key not listed, so an empty action list lets go of
    // everything.
    uint8_t keys[256] = {};
    for (int action : actions) {
        // An action that is out of range or has no key stays unbound and adds nothing to the
        // snapshot.
        int key = ACTION_UNBOUND;
        // The menu cursor actions answer to the arrow keys, not to their set entries.
        if (action == ACTION_MENU_DOWN)
            key = VK_DOWN;
        else if (action == ACTION_MENU_UP)
            key = VK_UP;
        else if (action >= 0 && action < ACTION_KEY_SET_SIZE)
            key = action_bindings.key_set[action];
        if (key != ACTION_UNBOUND)
            keys[key] = 0x80;
    }
    input_script_sink(keys);
}

void input_script_hold_list(const std::vector<int>& actions)
{
    input_script_inject(actions);
}

void input_script_keys_down(std::initializer_list<int> keys)
{
    uint8_t down[256] = {};
    for (int k : keys)
        if (k >= 0 && k < 256)
            down[k] = 0x80;
    input_script_sink(down);
}

template <typename Actions>
static void input_script_run(const Actions& actions, int frames)
{
    input_script_inject(actions);
    frame_step(frames);
}

void input_script_press(std::initializer_list<int> actions)
{
    input_script_inject(actions);
}

void input_script_play(std::initializer_list<InputStep> script)
{
    // Nothing is released after the last step. With steps of 10 frames right and 1 frame right and
    // jump, right is down for 11 frames, jump joins on the last, and both stay in the final
    // snapshot.
    for (const InputStep& step : script)
        input_script_run(step.actions, step.frames);
}

void input_script_hold(std::initializer_list<int> actions, int frames)
{
    input_script_run(actions, frames);
}

void input_script_keys(std::initializer_list<int> actions)
{
    input_script_inject(actions);
}

void input_script_poll(std::initializer_list<int> actions)
{
    // The keys must go in before the poll, which would otherwise take the previous snapshot.
    input_script_inject(actions);
    game_frame_input();
}
