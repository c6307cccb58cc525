// The hazard that drains the player's life in harmful water, and small player
// effects: the button prompt and the sparkle.
#pragma once

struct Task;

// Creation callback (ints: interval in frames, kind).
void player_hazard_create(Task* task);
// Replaces the player's callbacks by idle ones until flag word 1 bit 0x800000
// is cleared: it is neither drawn nor hit, and registers no boxes.
void player_freeze();

// The button prompt above the player, drawn by the player's draw routines.
void player_draw_button_prompt(Task* player);
// A sparkle near the screen point.
void player_sparkle_spawn(float x, float y);
