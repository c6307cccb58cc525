// The attack emitter (object type 198): an unseen placed object that, while its
// placement's conditions hold, waits an arming delay, fires one volley of its
// kind's shots on list 15, and arms again; conditions failing hold it off (the
// volley dropped as it stands). Kind 6 fires its own rising column: 31 squares
// of cell 19 of set 278 rising 8 px a frame from 220 px below it over a flash
// at its foot. The column's part box registrar and its base part's update are
// installed by the final guardian's sweeping strip too. Game thread only.
//
// Placement parameters (p0..p7):
//   p0 kind 0..6, any other value 7:
//      0 growing orbs, 1 homing shots, 2 ground shots aimed down at the player
//      (none made while there is no player; the volley keeps its frames),
//      3 a particle stream, 4 fast shots, 5 lobbed shots, 6 the column,
//      7 scatter shots
//   p1 kind 0: not 0 sends the orbs down and left (150 degrees), 0 down and
//      right (30); 1: not 0 flies right; 2: not 0 aims right and down (0..60
//      degrees), 0 left and down (120..180); 3: the stream's side; 4: heading
//      in degrees (signed 16 bits); 5: speed level
//   p2 speed level (kinds 0..3, 7); kind 5: damage in flight
//   p3 damage; kind 5: its burst's value
//   p5 arming: a volley starts after p5 + 1 frames of the conditions holding
//   p6 kinds 1, 2: shots a volley (at least one); 5, 7: p6 + 1 shots
//   p7 kind 0: the volley's frames less 1; 1, 2, 7: frames between shots (0
//      counts as 1); 3: the stream's frames less 1; 4: shots less 1; 6: the
//      largest random delay before the column (signed 16 bits)
//
// Emitter: state 0 arming, 1 firing, 2 held off; work[0] the arming count, then
// the volley's frames; work[1] its shots or frames; work[2] kind 3's stream word
// (1 while it runs) or kind 6's delay.
//
// Column (made with the ptr its emitter and the ints start delay, unused,
// damage): work[2] parts counted this frame, [3] last frame's count, [5] the
// delay still to wait; floats[0] horizontal speed (0), [1] the parts' vertical
// speed (-8); ptrs[1] its pool of 32 parts; state 0 rising, 1 ending.
//
// The parts are square sub-slots of the owner's pool: `t` their state, vars[0]
// the alpha, vars[2] the base part's place in the last frame's count, ints[0]
// the kind (0 a body part, 1 the base part; 3 takes no box), floats[1] the size,
// floats[2] the left edge from the owner's x, ptrs[0] the owner.
#pragma once
#include <cstdint>

struct SubSlot;
struct Task;

enum : int {
    CREATURE198_WORK_STEP = 0,
    CREATURE198_WORK_SHOTS = 1,
    CREATURE198_WORK_WORD = 2,      // kind 3's stream word, kind 6's delay
    CREATURE198_WORK_COUNTED = 2,   // parts counted in this frame (the owner's)
    CREATURE198_INT_DAMAGE = 2,     // the value of every part's box (the owner's)
    CREATURE198_PTR_POOL = 1,       // the owner's pool of parts
    CREATURE198_PART_INT_KIND = 0,
    CREATURE198_PART_FLOAT_SIZE = 1,
    CREATURE198_PART_FLOAT_LEFT = 2,
    CREATURE198_PART_VAR_ALPHA = 0,
    CREATURE198_PART_VAR_PLACE = 2,
    CREATURE198_PART_NO_BOX = 3,
    CREATURE198_PART_FLOAT_HEIGHT = 5,  // the base part's drawn height
    CREATURE198_COLUMN_PARTS = 32,
    CREATURE198_CELL_COLUMN = 19,
};

// The emitter's states.
enum : int32_t {
    CREATURE198_ARMING = 0,
    CREATURE198_FIRING = 1,
    CREATURE198_HELD_OFF = 2,
};

void creature198_create(Task* t);
// Always true: the emitter lives as long as its room.
bool creature198_update(Task* t);

void creature198_column_create(Task* t);
// Also the final guardian's light-column wave's step, which keeps these slots:
// the start delay, then the slide (ending off the screen), the pool run, and
// the end once the count has fallen and reached 0.
bool creature198_column_update(Task* t);
void creature198_column_draw(Task* t);
void creature198_column_part_init(SubSlot* part);

// The base part's states (a body part's are hidden, shown and gone).
enum : int {
    CREATURE198_PART_SHOWING = 0,  // fading in, then shown
    CREATURE198_PART_FADING = 1,
    CREATURE198_PART_GONE = 2,
};

// The base part's update, always true: in state 0 its alpha gains 15 up to 255
// (sounds 119 and 85 on the update that reaches it) and it is counted into the
// owner's work slot 2; once fewer parts were counted before it than in the
// frame before, it fades: 5 alpha per update, counted, while above 5, then gone.
bool creature198_part_fade_in(SubSlot* part);

// The owner's post-update: nothing while its work slot 2 is 0 or below; else,
// with the scroll copy refreshed, a contact box (category 4, value int slot 2)
// for every started part of the pool in pointer slot 1 that is in state 1 and
// not of kind 3: (size - 9) square at (x + left edge + 5, y + part y + 5) on
// the screen.
void creature198_register_part_hitboxes(Task* t);
