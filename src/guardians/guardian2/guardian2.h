// The guardian of slot 2: a chase. The arena controller lowers the view through a
// tall layered scene, then scrolls a sideways scene ever faster while the player
// rides a board over a floor strip of changing height and the beast runs along,
// spits burning shots and lunges to bite. Game thread only.
//
// Arena controller (the guardian room's task for slot 2; life 0, never drawn):
//   ints[0..30] the gate's values, passed on whole to the body: [8] columns
//   between the generator's chance rolls, [9] columns after which a level change
//   is forced, [10] top scroll speed in thousandths of a pixel, [13] the flag set
//   when the descent starts
//   ptrs[0] floor strip, [1] body, [2] first scene (11 layers), [3] second scene
//   (8 layers), [4] board, [5] the victory's player action
//   work[0] body made, [1] floor level and camera band (0 high, 1 middle, 2 low),
//   [2..6] the column generator, [7..10] serials of the strip, body, board and
//   player action
//   floats[0] scroll speed, [1] vertical scene offset, [2] top speed, [3] the
//   offset's target
//
// Board (list 4): ptrs[0] the controller, [1] the player action;
//   work[0] frame counter, [1] the controller's serial, [2] the action's serial,
//   [3] which footfall sound comes next;
//   floats[0] drawn angle, [1] tilt, [2] previous x, [3] vertical speed,
//   [4] distance travelled on the floor, [5] the distance of the next footfall
//
// Floor strip (list 3): 44 segments of 20 px, each a column of room 9 of the
// guardian map; the column generator keeps its state in the controller.
//
// Body (list 11): three models (255 body, 256 head, 257 legs); spit shots on
// its list.
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : uint16_t {
    GUARDIAN2_SET_BODY = 255,
    GUARDIAN2_SET_HEAD = 256,
    GUARDIAN2_SET_LEGS = 257,
    GUARDIAN2_BOARD_CELL = 72,
    GUARDIAN2_SPIT_FIRST_CELL = 62,
    GUARDIAN2_SPIT_LAST_CELL = 69,
    GUARDIAN2_BURN_CELL = 71,
};

enum : int {
    GUARDIAN2_ROOM_STRIP = 9,
    GUARDIAN2_COLUMNS = 44,
    GUARDIAN2_COLUMN_WIDTH = 20,
    // Arena states.
    GUARDIAN2_ARENA_DESCENT = 0,
    GUARDIAN2_ARENA_ENTRY = 1,
    GUARDIAN2_ARENA_CHASE = 2,
    GUARDIAN2_ARENA_DEFEAT = 3,
    GUARDIAN2_ARENA_VICTORY = 4,
    GUARDIAN2_ARENA_FADE = 5,
    GUARDIAN2_ARENA_FADED = 6,
    // Board states.
    GUARDIAN2_BOARD_START = 0,
    GUARDIAN2_BOARD_RIDING = 1,
    GUARDIAN2_BOARD_VICTORY = 2,
    GUARDIAN2_BOARD_JUMPED = 3,
    GUARDIAN2_BOARD_GONE = 4,
    // Segment states.
    GUARDIAN2_SEGMENT_WANTS = 0,
    GUARDIAN2_SEGMENT_LIVE = 1,
    GUARDIAN2_SEGMENT_DEAD = 2,
    // Body states.
    GUARDIAN2_ENTRY = 0,
    GUARDIAN2_LEAP = 1,
    GUARDIAN2_DROP = 2,
    GUARDIAN2_RUN_OFF = 3,
    GUARDIAN2_RETURN = 4,
    GUARDIAN2_PACE = 5,
    GUARDIAN2_SPIT = 6,
    GUARDIAN2_LUNGE = 7,
    GUARDIAN2_DYING = 8,
    GUARDIAN2_BREAK_UP = 9,
    GUARDIAN2_BANNER = 10,
    GUARDIAN2_DONE = 11,
    // Spit states.
    GUARDIAN2_SPIT_FLYING = 0,
    GUARDIAN2_SPIT_BURNING = 1,

    // Controller slots.
    GUARDIAN2_PTR_STRIP = 0,
    GUARDIAN2_PTR_BODY = 1,
    GUARDIAN2_PTR_SCENE = 2,
    GUARDIAN2_PTR_SCENE2 = 3,
    GUARDIAN2_PTR_BOARD = 4,
    GUARDIAN2_PTR_ACTION = 5,
    GUARDIAN2_WORK_BODY_MADE = 0,
    GUARDIAN2_WORK_LEVEL = 1,
    GUARDIAN2_WORK_CODE = 2,
    GUARDIAN2_WORK_CHANGE = 3,
    GUARDIAN2_WORK_SINCE_ROLL = 4,
    GUARDIAN2_WORK_SINCE_CHANGE = 5,
    GUARDIAN2_WORK_END_MODE = 6,
    GUARDIAN2_WORK_STRIP_SERIAL = 7,
    GUARDIAN2_WORK_BODY_SERIAL = 8,
    GUARDIAN2_WORK_BOARD_SERIAL = 9,
    GUARDIAN2_WORK_ACTION_SERIAL = 10,
    GUARDIAN2_FLOAT_SPEED = 0,
    GUARDIAN2_FLOAT_OFFSET = 1,
    GUARDIAN2_FLOAT_TOP_SPEED = 2,
    GUARDIAN2_FLOAT_TARGET = 3,
    GUARDIAN2_INT_ROLL_GAP = 8,
    GUARDIAN2_INT_FORCED_GAP = 9,
    GUARDIAN2_INT_TOP_SPEED = 10,
    GUARDIAN2_INT_FLAG = 13,
    // Board slots.
    GUARDIAN2_BOARD_PTR_ARENA = 0,
    GUARDIAN2_BOARD_PTR_ACTION = 1,
    GUARDIAN2_BOARD_WORK_FRAMES = 0,
    GUARDIAN2_BOARD_WORK_ARENA_SERIAL = 1,
    GUARDIAN2_BOARD_WORK_ACTION_SERIAL = 2,
    GUARDIAN2_BOARD_WORK_STEP_SOUND = 3,
    GUARDIAN2_BOARD_FLOAT_ANGLE = 0,
    GUARDIAN2_BOARD_FLOAT_TILT = 1,
    GUARDIAN2_BOARD_FLOAT_PREV_X = 2,
    GUARDIAN2_BOARD_FLOAT_VY = 3,
    GUARDIAN2_BOARD_FLOAT_TRAVEL = 4,
    GUARDIAN2_BOARD_FLOAT_NEXT_SOUND = 5,
    // Strip slots.
    GUARDIAN2_STRIP_INT_CELLS = 0,
    GUARDIAN2_STRIP_INT_WIDTH = 1,
    GUARDIAN2_STRIP_INT_HEIGHT = 2,
    GUARDIAN2_STRIP_INT_CAPACITY = 3,
    GUARDIAN2_STRIP_PTR_ARENA = 0,
    GUARDIAN2_STRIP_PTR_ROOM = 1,
    GUARDIAN2_STRIP_PTR_SEGMENTS = 2,
    GUARDIAN2_STRIP_WORK_ARENA_SERIAL = 1,
    GUARDIAN2_STRIP_WORK_COUNT_FIRST = 2,  // 2..4: tiles of blend kinds 1..3 this frame
    // Segment slots (a SubSlot).
    GUARDIAN2_SEG_INT_CODE = 0,
    GUARDIAN2_SEG_PTR_ARENA = 0,
    GUARDIAN2_SEG_PTR_STRIP = 1,
    GUARDIAN2_SEG_PTR_TILES = 2,
    GUARDIAN2_SEG_VAR_ARENA_SERIAL = 1,
    GUARDIAN2_SEG_VAR_STRIP_SERIAL = 2,
    GUARDIAN2_SEG_VAR_COUNT_FIRST = 3,  // 3..5
    // Tile entry slots.
    GUARDIAN2_TILE_INT_KIND = 0,
    GUARDIAN2_TILE_INT_WORD = 1,
    // Body slots.
    GUARDIAN2_BODY_PTR_ARENA = 0,
    GUARDIAN2_BODY_PTR_BODY = 1,
    GUARDIAN2_BODY_PTR_HEAD = 2,
    GUARDIAN2_BODY_PTR_LEGS = 3,
    GUARDIAN2_BODY_PTR_PROXY = 4,
    GUARDIAN2_BODY_PTR_MARK = 5,  // the defeat mark, later the player action
    GUARDIAN2_BODY_WORK_FRAMES = 0,
    GUARDIAN2_BODY_WORK_ARENA_SERIAL = 1,
    GUARDIAN2_BODY_WORK_GLOW = 2,
    GUARDIAN2_BODY_WORK_STANCE = 3,
    GUARDIAN2_BODY_WORK_WANTED = 4,
    GUARDIAN2_BODY_WORK_PHASE2 = 5,
    GUARDIAN2_BODY_WORK_SPIT_GAP = 6,
    GUARDIAN2_BODY_WORK_MUSIC = 7,
    GUARDIAN2_BODY_WORK_PROXY_SERIAL = 8,
    GUARDIAN2_BODY_WORK_MARK_SERIAL = 9,
    GUARDIAN2_BODY_WORK_ACTION_SERIAL = 10,
    GUARDIAN2_BODY_WORK_CAPPED = 11,
    GUARDIAN2_BODY_FLOAT_TEMPO = 0,
    GUARDIAN2_BODY_FLOAT_RETURN = 1,
    GUARDIAN2_BODY_FLOAT_VY = 2,
    GUARDIAN2_BODY_FLOAT_PACE_X = 3,
    GUARDIAN2_BODY_FLOAT_CATCH_UP = 4,
    GUARDIAN2_BODY_FLOAT_AIM = 5,
    // Spit slots.
    GUARDIAN2_SPIT_PTR_ARENA = 0,
    GUARDIAN2_SPIT_WORK_ARENA_SERIAL = 1,
    GUARDIAN2_SPIT_INT_SPEED = 0,
    GUARDIAN2_SPIT_INT_DAMAGE = 1,
    GUARDIAN2_SPIT_INT_BURN = 2,
    GUARDIAN2_SPIT_FLOAT_VX = 0,
    GUARDIAN2_SPIT_FLOAT_VY = 1,
    GUARDIAN2_SPIT_FLOAT_SCALE = 2,
    GUARDIAN2_SPIT_FLOAT_FALL = 3,
};

// ---- what the chase's objects share (arena.cpp) ----
// The sprite on the guardian picture (the field texture), opaque black; without
// the picture the record draws nothing, whatever its last owner left in it.
void guardian2_init_sprite(Task* task);
// A sound at priority 15, centre pan.
void guardian2_play(int id, float volume, float pitch);

// ---- arena (arena.cpp) ----
// guardian2_create (guardians/guardians.h) makes the arena controller.
bool guardian2_arena_update(Task* task);
bool guardian2_arena_step(Task* task);
void guardian2_arena_release(Task* task);
void guardian2_board_create(Task* task);
bool guardian2_board_update(Task* task);
void guardian2_board_post_update(Task* task);
void guardian2_board_draw(Task* task);

// ---- floor strip (strip.cpp) ----
void guardian2_strip_create(Task* task);
bool guardian2_strip_update(Task* task);
void guardian2_strip_draw(Task* task);
void guardian2_strip_release(Task* task);
void guardian2_segment_init(SubSlot* segment);
bool guardian2_segment_update(SubSlot* segment);
void guardian2_segment_destroy(SubSlot* segment);
void guardian2_segment_setup(SubSlot* segment, Task* strip);
void guardian2_debris_init(SubSlot* entry);
bool guardian2_debris_update(SubSlot* entry);
// The column generator: the next column code (-1 once the strip has run out).
int32_t guardian2_segment_shape_step(Task* arena);
// The floor height of a column code at d px from the column's left edge, before
// the strip's 80.
float guardian2_column_height(int32_t code, float d);
// The floor's screen y at screen x: 560 with no strip, 520 where no segment is.
float guardian2_floor_height_at(Task* arena, float x);
// The segment that covers screen x, or null.
SubSlot* guardian2_floor_segment_at(Task* arena, float x);

// ---- body (body.cpp) ----
void guardian2_body_create(Task* task);
bool guardian2_update(Task* task);
bool guardian2_hit(Task* task);
void guardian2_register_hitboxes(Task* task);
void guardian2_draw(Task* task);
void guardian2_body_release(Task* task);

// ---- spit (spit.cpp) ----
void guardian2_spit_create(Task* task);
bool guardian2_spit_update(Task* task);
bool guardian2_spit_hit(Task* task);
void guardian2_spit_register_box(Task* task);
void guardian2_spit_draw(Task* task);
