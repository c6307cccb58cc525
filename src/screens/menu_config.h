// The configuration page of the in-game menu (bindings, volumes, display
// settings, the restart question), which the title's configuration screen also
// runs. Game thread only.
#pragma once
#include <cstdint>

struct Task;

// The device whose bindings the key configuration shows (INPUT_KIND_*): the
// opener sets it from the current input device kind.
extern int32_t config_key_device;
// 0 no question, 1 asking whether to return to the title, 2 fading out before the restart.
extern int32_t restart_prompt_state;
// 0 stay, 1 return to the title.
extern int32_t restart_choice;
// The screen filter may be chosen: a copy of the renderer's filter effect being there.
extern uint8_t filter_available;

// Start-up state, for tests.
void menu_config_reset();

// PENDING: the page is not built yet.
// The page's input for one frame, its state in the task's work slots 0..4,
// 12..17, 20..22 and float slots 9..13; from_title 1 at the title. False once
// the page is left.
bool menu_config_input(Task* task, int32_t from_title);
// Draws the page from the task's slots.
void menu_config_draw(Task* task);
