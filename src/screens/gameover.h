// The game-over screen: the last picture of the play frozen under a darkening
// veil, the game-over picture and two choices, back to the save image held in
// memory (only while there is one) or back to the title. In an extra pack any
// confirm leaves the pack for the extra-stage select. Its makers have torn the
// play down before they create it. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    GAMEOVER_LIST = 1,
    GAMEOVER_DEPTH = -50,
    // What led here (int argument 0); it only chooses the ground under the veil.
    GAMEOVER_AFTER_SEQUENCE = 0,  // the player's end sequence: the frozen picture
    GAMEOVER_AFTER_RESTART = 1,   // the restart after the defeat by guardian 5: grey
    GAMEOVER_AFTER_RUN = 2,       // the end of an extra-stage run: black
    // Choices.
    GAMEOVER_CONTINUE = 0,
    GAMEOVER_TITLE = 1,
    // Slots.
    GAMEOVER_INT_MODE = 0,
    GAMEOVER_WORK_CHOICE = 1,
    GAMEOVER_FLOAT_VEIL = 0,
    GAMEOVER_FLOAT_VEIL_STEP = 1,
};

enum : uint32_t {
    GAMEOVER_FW4_NO_CHOICES = 0x800,   // word 4: the choices are not drawn
    GAMEOVER_FW0_DYING = 0x1000000,    // word 0: cleared as the screen is left
};

// Creation callback (list 1; int argument 0 the mode).
void menu_gameover_create(Task* task);
bool menu_gameover_update(Task* task);
void menu_gameover_draw(Task* task);
// False once a confirm is accepted and the next phase has begun.
bool menu_gameover_confirm(Task* task);
void menu_gameover_destroy(Task* task);
