// The attract sequence: the show that plays before the title and when the
// title is left idle. Eight layers of the opening scene map glide along
// keyframe paths (texts 968..975) while a timeline (text 976) starts captions,
// a falling light and a closing picture. Everything is timed on the
// controller's millisecond clock, demo_scene_time, so that 16 and 17 ms frames
// do not drift. A press skips it; the title follows exactly once. Game thread
// only.
#pragma once
#include <cstdint>

struct Task;
struct TextLine;

enum : int {
    ATTRACT_LIST = 0,
    ATTRACT_LAYER_COUNT = 8,
    ATTRACT_TEXT_PATH_FIRST = 968,
    ATTRACT_TEXT_TIMELINE = 976,
    // Timeline commands.
    ATTRACT_CMD_LIGHT = 3,
    ATTRACT_CMD_PICTURE = 5,
    // Controller slots.
    ATTRACT_WORK_LINE = 0,
    ATTRACT_WORK_NEXT_TIME = 1,
    ATTRACT_WORK_USABLE = 2,
    ATTRACT_WORK_RELEASE_STEP = 3,
    ATTRACT_WORK_STEP_TIME = 4,
    ATTRACT_WORK_PHASE = 5,
    ATTRACT_WORK_WHITE_DELTA = 6,
    ATTRACT_WORK_MUSIC = 7,
    ATTRACT_WORK_COVER_DELTA = 9,
    ATTRACT_WORK_COVER_TIME = 10,
    ATTRACT_FLOAT_WHITE = 0,
    ATTRACT_FLOAT_WHITE_RATE = 1,
    ATTRACT_FLOAT_CLOCK = 2,
    ATTRACT_FLOAT_COVER = 3,
    ATTRACT_FLOAT_COVER_RATE = 4,
    ATTRACT_PTR_OVERLAY = 8,
    ATTRACT_PTR_LIGHT = 9,
    // Controller phases.
    ATTRACT_RUNNING = 0,
    ATTRACT_RELEASING = 1,
    ATTRACT_WAITING = 2,
    ATTRACT_WHITE_FADE = 3,
    ATTRACT_DONE = 4,
    // Layer slots and states.
    LAYER_INT_ROOM = 0,
    LAYER_INT_TEXT = 1,
    LAYER_INT_OPTION = 2,
    LAYER_FLOAT_VX = 0,         // the brightness once released
    LAYER_FLOAT_VY = 1,         // the brightening rate once released
    LAYER_FLOAT_SPEED2 = 2,
    LAYER_FLOAT_MOVE_X = 4,
    LAYER_FLOAT_MOVE_Y = 5,
    LAYER_PTR_SET = 0,
    LAYER_WORK_LINE = 0,
    LAYER_WORK_USABLE = 1,
    LAYER_WORK_KEY_TIME = 2,
    LAYER_WORK_TIME = 3,
    LAYER_WORK_DELTA = 4,
    LAYER_FOLLOWING = 0,
    LAYER_PATH_DONE = 1,
    LAYER_RELEASE = 2,
    LAYER_BRIGHTENING = 3,
    LAYER_WHITE = 4,
    // Skip task slots.
    SKIP_FLOAT_LEVEL = 0,
    SKIP_FLOAT_STEP = 1,
    SKIP_WORK_FRAMES = 0,
    // Falling light slots.
    LIGHT_PTR_CONTROLLER = 0,
    LIGHT_FLOAT_SCALE = 0,
    LIGHT_FLOAT_ANGLE_A = 1,
    LIGHT_FLOAT_ANGLE_B = 2,
    LIGHT_FLOAT_ACCEL_X = 3,
    LIGHT_FLOAT_ACCEL_Y = 4,
    LIGHT_FLOAT_VX = 5,
    LIGHT_FLOAT_VY = 6,
    LIGHT_FLOAT_SCALE_STEP = 7,
    LIGHT_FLOAT_ALPHA = 8,
    LIGHT_FLOAT_ALPHA_RATE = 9,
    LIGHT_WORK_RELEASED = 0,
    LIGHT_WORK_TIME = 1,
    LIGHT_WORK_DELTA = 2,
    LIGHT_WORK_PASSED = 3,
    LIGHT_WORK_CONTROLLER_SERIAL = 4,
    // Caption slots.
    CAPTION_INT_LINE = 0,
    CAPTION_WORK_COMMAND = 0,
    CAPTION_WORK_CREATED = 1,
    CAPTION_WORK_HOLD = 2,
    CAPTION_WORK_TIME = 3,
    CAPTION_WORK_DELTA = 4,
    CAPTION_WORK_TYPED = 5,
    CAPTION_WORK_BRIGHT = 6,
    CAPTION_WORK_SKIPPED = 7,
    CAPTION_WORK_FRAMES = 8,
    CAPTION_FLOAT_RECT = 0,     // 0..3: u, v, width, height
    CAPTION_FLOAT_FADE_IN = 4,
    CAPTION_FLOAT_ALPHA = 5,
    CAPTION_FLOAT_DRIFT = 6,
    CAPTION_FLOAT_FADE_OUT = 7,
    // Closing picture slots.
    PICTURE_PTR_CONTROLLER = 0,
    PICTURE_PTR_SET = 1,
    PICTURE_FLOAT_FADE_IN = 0,
    PICTURE_FLOAT_DRIFT = 1,
    PICTURE_FLOAT_DARKNESS = 2,
    PICTURE_FLOAT_FADE_OUT = 3,
    PICTURE_WORK_CREATED = 0,
    PICTURE_WORK_TIME = 1,
    PICTURE_WORK_DELTA = 2,
    PICTURE_WORK_CONTROLLER_SERIAL = 3,
};

enum : uint32_t {
    ATTRACT_FW3_RUNNING = 0x1,
    ATTRACT_FW2_SKIPPING = 0x1000000,
    ATTRACT_FW2_STOP = 0x2000000,
    ATTRACT_FW2_OVER = 0x4000000,
};

// Whole milliseconds of the running sequence's clock.
extern int32_t demo_scene_time;

// Start-up state, for tests.
void demo_attract_reset();

// Lines of a text that hold data: its line count, less a trailing line that is
// not a number list (0 for an unknown text).
int32_t demo_attract_usable_lines(int32_t text_id);
// Value v (from 1) of a number list, 0 when absent.
uint16_t demo_attract_value(const TextLine* line, int32_t v);

// The controller (list 0, no arguments).
void demo_attract_create(Task* task);
bool demo_attract_update(Task* task);
void demo_attract_destroy(Task* task);
// The skip (list 0), made by the controller on a press.
void demo_attract_skip_create(Task* task);
bool demo_attract_skip_update(Task* task);
// A display layer: ints room, path text, path option; floats draw priority,
// scroll speed, second scroll speed.
void demo_attract_layer_create(Task* task);
bool demo_attract_layer_update(Task* task);
// Destroy callback of the layers: frees the layer set in pointer slot 0.
void seq_layers_destroy(Task* task);

// The timeline's events, on the list after the controller's. The light and the
// picture take the controller as pointer argument and the spawn position; a
// caption takes its event line's index.
void demo_attract_light_create(Task* task);
bool demo_attract_light_update(Task* task);
void demo_attract_light_draw(Task* task);
void demo_attract_caption_create(Task* task);
bool demo_attract_caption_update(Task* task);
bool demo_attract_caption_after_hit(Task* task);
void demo_attract_caption_draw(Task* task);
void demo_attract_picture_create(Task* task);
bool demo_attract_picture_update(Task* task);
