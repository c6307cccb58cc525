// Scripted input: frames of held game actions, fed to the action layer through
// the keyboard set as key presses, each step run through the frame stepper.
#pragma once

#include <initializer_list>
#include <vector>

struct InputStep {
    int frames;
    std::vector<int> actions;  // the game actions held during these frames
};

#include <cstdint>

// Where the held keys go: the key snapshot the keyboard poll reads
// (keys_inject_snapshot), unless a driver of the running game sends them as a
// user would (tools/soak).
extern void (*input_script_sink)(const uint8_t keys[256]);

// The keyboard as after start-up and activation, the default bindings, and the
// keyboard the current device.
void input_script_start();
// Holds the keys of the actions, every other key up, from the next frame on;
// runs no frame (for tests that step frames their own way).
void input_script_press(std::initializer_list<int> actions);
// Holds the keys of each step's actions, every other key up, for its frames.
void input_script_play(std::initializer_list<InputStep> script);
// The same for one step.
void input_script_hold(std::initializer_list<int> actions, int frames = 1);
// Holds the keys of the actions, every other key up, from the next input poll
// on, without running a frame: for a test that steps its frames itself.
void input_script_keys(std::initializer_list<int> actions);
// The same for a list made at run time (a driver that chooses its keys).
void input_script_hold_list(const std::vector<int>& actions);
// Holds these keys (virtual-key codes, Space or Enter as well as bound ones)
// down from the next input poll on, every other key up.
void input_script_keys_down(std::initializer_list<int> keys);
// Holds the keys of the actions and takes them as a frame's input poll does,
// without running the frame: for looking at one object's update alone.
void input_script_poll(std::initializer_list<int> actions);
