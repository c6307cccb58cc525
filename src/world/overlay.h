// Room decorations: the field's tile animator, which steps the frames of the
// animated tiles (water, torches) and once starts the field's music, and the room
// overlay (object type 146): a spawner scrolls a pattern of 80-pixel fog cells
// into a 640 x 480 fog target, lights punch their pictures into it, and an
// overlay object draws the target over the room with a colour, a blend and a
// cycling alpha that fades while the spawner's placement conditions fail.
// Game thread only.
#pragma once
#include <cstdint>

struct FieldMap;
struct Task;

enum : int {
    ROOM_OVERLAY_LIGHT_MAX = 32,
    FOG_CELL = 80,
    FOG_PATTERN_COLUMNS = 9,
    FOG_PATTERN_ROWS = 7,
    FOG_PATTERN_SIZE = FOG_PATTERN_COLUMNS * FOG_PATTERN_ROWS,  // cell bytes of a fog data block
    FOG_PICTURE_COLUMNS = 12,
    ROOM_OVERLAY_DEPTH = -21,
    FOG_TARGET_DEPTH = -100,
};

// Tile animator fields (a task in the field slot list).
enum : int {
    ANIMATOR_INT_FIELD = 0,
    ANIMATOR_WORK_MUSIC_DONE = 0,
    ANIMATOR_WORK_COUNTER = 1,
};

// Flag-word bits of the animator.
enum : uint32_t {
    ANIMATOR_FW0_TIME_STOPPED = 0x800,  // word 0: no frame is counted
    ANIMATOR_FW4_NO_MUSIC = 0x40000,    // word 4: the field's music is not started...
    ANIMATOR_FW4_MUSIC_KEPT = 0x20000,  // ...nor while this one is set; it is cleared after the first run
};

// Overlay spawner fields: ints 0..17 are its placement's parameters.
enum : int {
    SPAWNER_INT_DIRECTION = 0,  // degrees, 0 right, 90 down; 0 no drift
    SPAWNER_INT_SPEED = 1,      // pixels per frame x 100
    SPAWNER_INT_DEPTH = 11,     // replaced by the pair's depth
    SPAWNER_INT_PICTURE = 12,   // 0 fog picture 0, otherwise 1
    SPAWNER_INT_PATTERN = 13,   // fog data block 0..5
    SPAWNER_INT_MARKER = 17,    // written into the view's fog-layer marker
    SPAWNER_WORK_LAYER = 0,
    SPAWNER_WORK_PAUSED = 1,    // set while its overlay is fully faded out
    SPAWNER_FLOAT_VX = 0,
    SPAWNER_FLOAT_VY = 1,
    SPAWNER_FLOAT_X = 2,        // the pattern's position
    SPAWNER_FLOAT_Y = 3,
    SPAWNER_FLOAT_Y_OFFSET = 4,
    SPAWNER_FLOAT_Y_WRAP = 5,
    SPAWNER_FLOAT_X_OFFSET = 6,
    SPAWNER_PTR_PATTERN = 0,    // the 63 cell bytes, null when the block is missing
};

// Overlay object fields: ints are the spawner's ints 2..11, 14, 15, 16 and the layer.
enum : int {
    OVERLAY_INT_ALPHA_A = 0,
    OVERLAY_INT_ALPHA_B = 1,
    OVERLAY_INT_INTERVAL = 2,  // frames between steps; 0 also starts at A counting down
    OVERLAY_INT_BLEND_OP = 3,  // 0..3 with the two factor codes, 4 the default blend
    OVERLAY_INT_BLEND_SRC = 4,
    OVERLAY_INT_BLEND_DST = 5,
    OVERLAY_INT_END_MODE = 6,  // 0 stop, 1 restart, 2 reverse
    OVERLAY_INT_DEPTH = 9,
    OVERLAY_INT_BLUE = 10,
    OVERLAY_INT_GREEN = 11,
    OVERLAY_INT_RED = 12,
    OVERLAY_INT_LAYER = 13,
    OVERLAY_WORK_DIRECTION = 0,  // +1 counting up, -1 down
    OVERLAY_WORK_COUNTER = 1,
    OVERLAY_WORK_ALPHA = 2,
    OVERLAY_WORK_HIDDEN = 3,
    OVERLAY_WORK_FADE_STATE = 4,  // 0 shown, 1 fading out, 2 hidden, 3 fading in
    OVERLAY_FLOAT_FADE = 0,       // 1 when fully shown
    OVERLAY_PTR_SPAWNER = 0,
};

// What the overlay reads of a queued light object.
enum : int {
    LIGHT_PTR_PARENT = 0,
    LIGHT_WORK_PARENT_SERIAL = 0,
    LIGHT_WORK_VIEW = 5,         // the parent's view stamp at creation
    LIGHT_FLOAT_OFFSET_X = 0,    // of the light's centre from the parent's position
    LIGHT_FLOAT_OFFSET_Y = 1,
    LIGHT_FLOAT_WIDTH = 12,      // base size
    LIGHT_FLOAT_HEIGHT = 13,
    LIGHT_FLOAT_SCALE = 14,
    LIGHT_FLOAT_ALPHA = 15,
};

// Lights queued for the overlay this frame (at most 32); the frame loop empties
// the list at the start of every frame.
extern Task* room_overlay_lights[ROOM_OVERLAY_LIGHT_MAX];
extern uint8_t room_overlay_light_count;
// Flipped by each overlay spawner of a room (its layer); 0 at every room load.
extern uint8_t room_overlay_counter;

// Start-up state, for tests.
void overlay_reset();

// ---- the tile animator ----
void room_tile_animator_create(Task* task);
bool room_tile_animator_update(Task* task);
bool room_tile_animator_start_music(Task* task);
// The current frame of an animated tile: the tile number (bits 0..10) of *word
// becomes that of its list's current frame, bits 11..15 stay; returns bit 15 of
// the list's first frame word, 0 when the tile is not animated. Of a field of the
// active world, of the shop map in use, and of guardian map n among the lists of
// one class.
int room_tile_anim_frame(uint8_t field, uint16_t* word);
int room_shop_tile_anim_frame(uint16_t* word);
int room_boss_tile_anim_frame(int map, uint16_t* word, int anim_class);
// Steps every list whose next-step time has come at time t.
void room_tile_anim_advance(uint8_t field, int32_t t);
void room_shop_tile_anim_advance(int32_t t);
void room_boss_tile_anim_advance(int map, int32_t t);

// ---- the room overlay ----
void room_overlay_spawner_create(Task* task);
bool room_overlay_spawner_update(Task* task);
void room_overlay_spawner_render(Task* task);
void room_overlay_create(Task* task);
bool room_overlay_update(Task* task);
void room_overlay_queue_draw(Task* task);
void room_overlay_draw(Task* task);
void room_overlay_destroy(Task* task);
// Queue-for-draw callback of light objects.
void room_overlay_queue_light(Task* light);
void room_overlay_capture_draw(Task* light);
// How far the view's scroll lies outside its room, as the shift that brings the
// picture back (0 inside).
void room_view_overshoot(int view, float* x, float* y);
