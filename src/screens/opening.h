// The opening demo: between the title's new game and the first frame of play it
// zooms in a picture, lets a small figure walk across it on a path animation
// while a line animation plays, types the opening text in a message window,
// fades to black and starts the game (the field-mode controller and the player
// in field 1, room 2, screen 1). Its numbers come from text 4 line 268 and its
// text from text 4 line 269, so each language times and words it on its own.
// One task on list 0 with two companions, the message window and the black fade.
// Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    OPENING_LIST = 0,
    OPENING_ANIM_PATH = 241,  // "startdemo": sequence 0 the path, 1..3 the figure
    OPENING_ANIM_LINE = 242,  // "startdemoline"
    // States.
    OPENING_ZOOM = 0,
    OPENING_FIGURE_IN = 1,
    OPENING_WALK = 2,
    OPENING_WAIT = 3,
    OPENING_FADE = 4,
    OPENING_START = 5,
    // Task slots.
    OPENING_PTR_PATH = 0,     // the path instance: sequence 0 of set 241
    OPENING_PTR_LINE = 1,     // sequence 0 of set 242
    OPENING_PTR_FIGURE = 2,   // set 241, sequences 1, 2 and 3
    OPENING_PTR_WINDOW = 3,
    OPENING_PTR_FADE = 4,
    OPENING_WORK_LINE_SHOWN = 0,
    OPENING_WORK_FIGURE_SHOWN = 1,
    OPENING_WORK_FRAMES = 2,
    OPENING_WORK_WALK_STEP = 3,   // keys of the path completed
    OPENING_WORK_PARAM_FIRST = 4, // parameters 1..6 in work slots 4..9
    OPENING_WORK_DONE = 10,       // the message window's signal word
    OPENING_WORK_PARAM_7 = 11,
    OPENING_WORK_WINDOW_SERIAL = 12,
    OPENING_WORK_FADE_SERIAL = 13,
    OPENING_FLOAT_SCALE = 0,
    OPENING_FLOAT_PICTURE_ALPHA = 2,
    OPENING_FLOAT_FIGURE_ALPHA = 4,
    OPENING_FLOAT_FADE_STEP = 7,
    // The fade's slots.
    OPENING_FADE_FLOAT_STEP = 0,
    OPENING_FADE_FLOAT_DEPTH = 1,
    OPENING_FADE_FLOAT_ALPHA = 2,
};

// The parameters of text 4 line 268, as work slots of the demo task.
enum : int {
    OPENING_PARAM_WAIT = 1,      // frames after the walk before the fade
    OPENING_PARAM_FADE = 2,      // frames of the fade (0: one frame)
    OPENING_PARAM_WINDOW_X = 3,
    OPENING_PARAM_WINDOW_Y = 4,
    OPENING_PARAM_GLYPH_FRAMES = 5,
    OPENING_PARAM_GLYPH_SIZE = 6,
    OPENING_PARAM_SOUND = 7,     // per glyph, signed: -1 none
};

constexpr uint32_t OPENING_FW0_DYING = 0x1000000;  // flag word 0: cleared as play starts

// The demo's parameter n (1..7) from its task.
int32_t demo_opening_param(const Task* task, int n);

void demo_opening_create(Task* task);
bool demo_opening_update(Task* task);
void demo_opening_draw(Task* task);
void demo_opening_destroy(Task* task);

// The black fade: float 0 the alpha step per frame, float 1 its depth; state 1
// once fully black.
void demo_opening_fade_create(Task* task);
bool demo_opening_fade_update(Task* task);
void demo_opening_fade_draw(Task* task);
