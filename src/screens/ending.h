// The ending: two scenes on layered backgrounds over the ending maps. The first
// shows two walkers crossing a scrolling landscape and washes the picture to
// white; the second runs the timeline of text 977, which brings the actors, the
// guests the player has earned, a message, the staff roll and the finale up to
// the clear time, and sends one-frame signals through flag word 3 that make the
// characters on screen jump, turn or come back. A confirm press then fades out
// and returns to the title with a fresh game state.
//
// Everything is timed on the scene's millisecond clock seq_clock_ms (a float
// clock stepped 16.66666666 ms a frame, whole part), so that the objects of one
// frame all see the same time. Game thread only.
#pragma once
#include <cstdint>

struct BgLayerSet;
struct Task;

enum : int {
    SEQ_TEXT_TIMELINE = 977,
    SEQ_TEXT_ROLL = 978,
    SEQ_TEXT_GUESTS = 979,
    SEQ_TEXT_WORDS = 4,
    SEQ_LINE_MESSAGE = 257,
    SEQ_LINE_CLEAR_LABEL = 258,
    SEQ_LINE_SEPARATOR = 38,
    SEQ_ANIM_GUESTS = 276,
    SEQ_SCENE_MAP_FIRST = 2,   // "ending1.msd" in the world's scene maps
    SEQ_SCENE_MAP_SECOND = 3,  // "ending2.msd"
    SEQ_FIRST_LAYERS = 4,
    SEQ_SECOND_LAYERS = 9,
    SEQ_EVALUATIONS = 23,
    // Scene task slots.
    SEQ_PTR_SET = 0,
    SEQ_PTR_FADE_DRAWER = 8,
    SEQ_FLOAT_CLOCK = 2,
    SEQ_WORK_EVENTS = 0,
    SEQ_WORK_NEXT_LINE = 1,
    SEQ_WORK_LINE_TIME = 2,
    SEQ_WORK_LANE_A = 3,
    SEQ_WORK_EVALUATION = 4,
    SEQ_WORK_EVALUATING = 5,
    SEQ_WORK_CHOSEN = 6,
    SEQ_WORK_LANE_B = 8,
    SEQ_WORK_CLOSING = 9,
    SEQ_WORK_WASHED = 10,
    // First scene states.
    SEQ_FIRST_RUNNING = 0,
    SEQ_FIRST_WASHING = 1,
    // Timeline commands.
    SEQ_CMD_UNWASH = 0,
    SEQ_CMD_ACTOR = 1,
    SEQ_CMD_SCROLL = 2,
    SEQ_CMD_MESSAGE = 3,
    SEQ_CMD_ROLL = 4,
    SEQ_CMD_DARKEN = 5,
    SEQ_CMD_LIGHT = 6,
    SEQ_CMD_SIGNAL_A = 7,
    SEQ_CMD_SIGNAL_B = 8,
    SEQ_CMD_SIGNAL_C = 9,
    SEQ_CMD_GUEST = 10,
    SEQ_CMD_SIGNAL_D = 11,
    SEQ_CMD_SIGNAL_E = 12,
    SEQ_CMD_SIGNAL_F = 13,
    SEQ_CMD_FINALE = 14,
    SEQ_LANE_A_START = 2,
    SEQ_LANE_B_START = 8,
    SEQ_LINE_WAVE_GUEST = 18,
    SEQ_LINE_BIG_GUEST = 24,
};

// Flag word 3: the scene's signal word.
enum : uint32_t {
    SEQ_FW3_RUNNING = 0x1,
    SEQ_FW3_SIGNAL_A = 0x10,    // characters jump
    SEQ_FW3_SIGNAL_B = 0x20,    // characters jump, second pose
    SEQ_FW3_SIGNAL_C = 0x40,    // characters turn and back away
    SEQ_FW3_ARRIVED = 0x80,     // the finale walker reached the first actor
    SEQ_FW3_SIGNAL_D = 0x1000,
    SEQ_FW3_SIGNAL_E = 0x2000,  // the bobbing guests drift away
    SEQ_FW3_SIGNAL_F = 0x4000,  // characters come back
    SEQ_FW3_LEAVING = 0x8000,   // everybody walks off to the right
    SEQ_FW3_CLOSABLE = 0x10000, // the clear time is up: confirm may close
    SEQ_FW3_ONE_FRAME = SEQ_FW3_SIGNAL_A | SEQ_FW3_SIGNAL_B | SEQ_FW3_SIGNAL_C | SEQ_FW3_SIGNAL_E | SEQ_FW3_SIGNAL_F,
    SEQ_FW4_SCROLLING = 0x1000,  // the landscape has started to move (command 2)
};

// The scene clock (ms), the walkers, actors and guests alive, and the first
// actor's x (10000 until it publishes one).
extern int32_t seq_clock_ms;
extern int32_t seq_live_sprites;
extern float seq_lead_x;

// Start-up state, for tests.
void ending_reset();

// ---- the scenes ----

// The first scene. The shop creates it on list 0 when it closes with the ending
// bit (flag word 3 bit 0x20000), after clearing every task.
void seq_ending_part1_create(Task* task);
bool seq_ending_part1_update(Task* task);
// Its destroy: ends its colour and scroll changes that still run, then its
// layered background (seq_layers_destroy).
void seq_ending_part1_destroy(Task* task);
// The second scene, created by the first on list 0 once the picture is white.
void seq_ending_part2_create(Task* task);
bool seq_timeline_update(Task* task);
bool seq_ending_part2_after_hit(Task* task);
void seq_ending_part2_destroy(Task* task);
// The guest position lanes: the next line of text 979 after the scene's current one.
void seq_guest_lane_a_next(Task* task);
void seq_guest_lane_b_next(Task* task);
// Whether evaluation k's guest is earned (false above 22).
bool seq_evaluation_holds(int32_t k);

// ---- the scene objects (on the scene's list + 1) ----
// Object slots shared by the sprite objects.
enum : int {
    SEQ_OBJ_WORK_FRAME = 0,
    SEQ_OBJ_WORK_STEP = 1,      // clock of the last animation step (or frames counted)
    SEQ_OBJ_WORK_LAST = 2,      // clock of the last update
    SEQ_OBJ_WORK_SINCE = 3,     // clock the state began (or frames counted in it)
    SEQ_OBJ_WORK_RETURN = 4,    // the state a jump returns to
    SEQ_OBJ_WORK_ALT = 5,       // the first actor's alternative cells
    SEQ_OBJ_WORK_ONCE = 6,
    SEQ_OBJ_FLOAT_CELL_X = 8,
    SEQ_OBJ_FLOAT_CELL_Y = 9,
    SEQ_OBJ_FLOAT_V = 10,
    SEQ_OBJ_FLOAT_VY = 11,
    SEQ_OBJ_FLOAT_BASE_Y = 12,  // where a jump started
    SEQ_OBJ_FLOAT_TARGET = 13,
    SEQ_OBJ_FLOAT_TOP = 14,     // the top speed
    SEQ_OBJ_FLOAT_ENTRY = 15,   // an actor's entry speed (px per ms)
    SEQ_OBJ_FLOAT_ANGLE = 16,
    SEQ_OBJ_FLOAT_TILT = 17,
    SEQ_OBJ_FLOAT_VALUE = 18,   // a colour value, a roll position, an alpha
    SEQ_OBJ_FLOAT_RATE = 19,
    SEQ_OBJ_PTR_SET = 0,
    SEQ_OBJ_PTR_ANIM = 1,
    SEQ_OBJ_PTR_SCENE = 2,
    // Walker states.
    SEQ_WALKER_FALL = 0,
    SEQ_WALKER_BOUNCE = 1,
    SEQ_WALKER_LANDED = 2,
    SEQ_WALKER_WAIT = 4,
    SEQ_WALKER_WALK = 10,
    // Actor states.
    SEQ_ACTOR_WALK_IN = 0,
    SEQ_ACTOR_POSED = 1,
    SEQ_ACTOR_SHOWN = 2,
    SEQ_ACTOR_WAIT = 3,
    SEQ_ACTOR_WALK = 4,
    SEQ_ACTOR_HOLD = 5,
    SEQ_ACTOR_ARRIVE = 6,
    SEQ_ACTOR_JUMP_UP = 7,
    SEQ_ACTOR_JUMP_DOWN = 8,
    SEQ_ACTOR_BACK_AWAY = 9,
    SEQ_ACTOR_RETURN = 10,
    SEQ_ACTOR_WALK_BACK = 11,
    SEQ_ACTOR_LEAVE = 12,
    SEQ_ACTOR_CATCH_UP = 13,
    // Sprite and animated guest states.
    SEQ_GUEST_WALK_IN = 0,
    SEQ_GUEST_SETTLE = 1,
    SEQ_GUEST_JUMP_UP = 2,
    SEQ_GUEST_JUMP_DOWN = 3,
    SEQ_GUEST_BACK_AWAY = 4,
    SEQ_GUEST_RETURN = 5,
    SEQ_GUEST_CREEP = 6,
    // Waving and big guest states.
    SEQ_WAVE_WALK_IN = 0,
    SEQ_WAVE_STAND = 1,
    SEQ_WAVE_SMILE = 2,
    SEQ_WAVE_DRIFT = 3,
    SEQ_WAVE_RETURN = 4,
    SEQ_BIG_WALK = 0,
    SEQ_BIG_DRIFT = 1,
    // Message states.
    SEQ_MESSAGE_TYPING = 0,
    SEQ_MESSAGE_HOLDING = 1,
    SEQ_MESSAGE_FADING = 2,
};

// Background colour and scroll (pointer: the set; the wash also the scene).
void seq_layers_unwash_create(Task* task);
bool seq_layers_unwash_update(Task* task);
void seq_layers_wash_create(Task* task);
bool seq_layers_wash_update(Task* task);
void seq_scene_unwash_create(Task* task);
bool seq_scene_unwash_update(Task* task);
void seq_scene_darken_create(Task* task);
bool seq_scene_darken_update(Task* task);
// Float: the speed v (toward -v); pointer: the set.
void seq_scroll_ramp_create(Task* task);
bool seq_scroll_ramp_update(Task* task);
void seq_scroll_stop_create(Task* task);
bool seq_scroll_stop_update(Task* task);

// The first scene's walkers.
void seq_walker_a_create(Task* task);
bool seq_walker_a_update(Task* task);
void seq_walker_b_create(Task* task);
bool seq_walker_b_update(Task* task);
void seq_walker_draw(Task* task);
// Destroy of the walkers, actors and sprite guests: one live sprite fewer.
void seq_sprite_destroy(Task* task);
// The same for the animated guests, which also free their animation.
void seq_anim_sprite_destroy(Task* task);

// The actors: ints walk-in time (s), target x, kind (0 first, 1 second);
// pointer: the set; spawn position (-40, 252) or (-40, 286).
void seq_actor_create(Task* task);
bool seq_actor_update(Task* task);
void seq_actor_draw(Task* task);
void seq_thrown_item_create(Task* task);
bool seq_thrown_item_update(Task* task);
void seq_thrown_item_draw(Task* task);
// Ints: the delay (ms) and the music track.
void seq_music_cue_create(Task* task);
bool seq_music_cue_update(Task* task);

// The guests: spawn position the target x and y, a float their depth; the
// sprite and animated guests take their picture number as an int first.
void seq_guest_sprite_create(Task* task);
bool seq_guest_sprite_update(Task* task);
void seq_guest_sprite_draw(Task* task);
void seq_guest_anim_create(Task* task);
bool seq_guest_anim_update(Task* task);
void seq_guest_anim_draw(Task* task);
void seq_guest_wave_create(Task* task);
bool seq_guest_wave_update(Task* task);
void seq_guest_wave_draw(Task* task);
void seq_guest_big_create(Task* task);
bool seq_guest_big_update(Task* task);
void seq_guest_big_draw(Task* task);
void seq_guest_swing_create(Task* task);
bool seq_guest_swing_update(Task* task);
void seq_guest_swing_draw(Task* task);

void seq_rising_light_create(Task* task);
bool seq_rising_light_update(Task* task);
void seq_rising_light_draw(Task* task);

void seq_message_create(Task* task);
bool seq_message_update(Task* task);
void seq_message_draw(Task* task);
bool seq_message_after_hit(Task* task);

// Ints: the base x and the length of the roll.
void seq_staff_roll_create(Task* task);
bool seq_staff_roll_update(Task* task);
// Roll items: ints the item's first line of text 978 and the base x; floats the
// roll position and its rate (px per ms) when the item was made.
void seq_staff_picture_pair_create(Task* task);
void seq_staff_picture_create(Task* task);
void seq_staff_text_create(Task* task);
bool seq_staff_item_update(Task* task);
void seq_staff_item_draw(Task* task);

void seq_finale_walker_create(Task* task);
bool seq_finale_walker_update(Task* task);
void seq_finale_walker_draw(Task* task);
void seq_finale_flyer_create(Task* task);
bool seq_finale_flyer_update(Task* task);
void seq_finale_flyer_draw(Task* task);
void seq_clear_time_create(Task* task);
bool seq_clear_time_update(Task* task);
void seq_clear_time_draw(Task* task);
