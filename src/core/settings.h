// The display and device settings of "config.ini" that the renderer takes over
// before the device exists. Start-up fills them (from the file, or the defaults
// when it is missing); the configuration page changes them; exit writes them back.
#pragma once
#include <cstdint>

extern int32_t cfg_full_screen;  // "FullScreen": 1 full screen, 0 window
extern int32_t cfg_resolution;   // "Resolution": index into the display-mode table
extern int32_t cfg_stereo;       // "Stereo": two-eye output, modulo 3 (0 off, 1 side by side, 2 quad buffer)
extern int32_t cfg_depth;        // "Depth": two-eye depth step, modulo 6
extern int32_t cfg_filter;       // "Filter": screen filter, modulo 3 (0 none, 1 "BLUR", 2 "SAL")
extern int32_t cfg_mask;         // "Mask": side-panel picture, 0 none
extern int32_t cfg_win_size;     // "WinSize": kept and written back, not otherwise used
extern uint8_t cfg_extra_menu;   // "ExMenu" modulo 2: the configuration page shows its extra entries

// The values start-up sets when "config.ini" is missing.
void cfg_set_defaults();
// Start-up state (the defaults), for tests.
void cfg_reset();

// value modulo m, never negative: the file may hold any number, and a negative
// one must still pick one of the m choices.
int32_t cfg_modulo(int32_t value, int32_t m);
