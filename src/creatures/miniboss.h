// The miniboss (object type 143): a small creature that shuffles along its floor,
// pausing between walks, turning at walls, ledges and the screen's sides, falling
// where the floor gives way, and throwing bombs (a lob or a flat throw ahead)
// while it stands. Its bombs bounce, roll, sink and drift in the two liquids, and
// burst on a ceiling, when struck, or when the fuse lit at rest burns down; the
// burst hurts for 22 frames amid eight flame, smoke and debris particles.
// Drawn additively from animation set 279 ("miniboss.mdd") on the field's
// creature sheet: cells 0..4 shuffle (4 also in the air), 5 and 6 turn, 7 is the
// picture of the defeat flash. Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 speed level s
// (walk (s + 1) x 0.38 px a frame, a step every 13 - 2s frames); p3 life (it
// lives on at 0: below 0 is the defeat); p4 contact damage; p5 the drop's flag;
// p6 the throw pattern (0 lobs, 1 throws flat, 2 and more flat on 5 draws in 10);
// p7 and p8 the throw interval's base and spread; p9 the bomb's damage; p10 the
// entry: 0 stands, 1 jumps and fades in, counted by its maker (pointer 0) in the
// maker's work[1], 2 and more jumps in uncounted.
#pragma once
#include <cstdint>

struct SubSlotPool;
struct Task;

enum : int {
    MINIBOSS_SET = 279,  // "miniboss.mdd"
    MINIBOSS_WORK_TIMER = 0,
    MINIBOSS_WORK_SERIAL = 1,     // the counting maker's serial
    MINIBOSS_WORK_THROW = 2,      // frames counted since the last throw
    MINIBOSS_WORK_DELAY = 3,      // 12 - 2s
    MINIBOSS_WORK_STEP = 4,       // 0..7, or the turn's step
    MINIBOSS_WORK_INTERVAL = 5,   // frames between throws
    MINIBOSS_FLOAT_SPEED = 0,
    MINIBOSS_FLOAT_VY = 1,
    MINIBOSS_PTR_MAKER = 0,
    MINIBOSS_MAKER_COUNT = 1,     // the maker's work slot that counts its living copies
};

enum : int32_t {
    MINIBOSS_PAUSING = 0,
    MINIBOSS_WALKING = 1,
    MINIBOSS_TURNING = 2,
    MINIBOSS_FALLING = 3,
    MINIBOSS_JUMPING_IN = 4,
    MINIBOSS_DYING = 5,  // and any state above it
};

enum : uint16_t {
    MINIBOSS_CELL_AIR = 4,
    MINIBOSS_CELL_TURN = 5,
    MINIBOSS_CELL_TURNED = 6,
    MINIBOSS_CELL_FLASH = 7,
};

void miniboss_create(Task* t);
bool miniboss_update(Task* t);
bool miniboss_hit(Task* t);
void miniboss_post_update(Task* t);
void miniboss_draw(Task* t);
// A new throw interval: trunc(r x 0.03125 x 2 p8) + p7 - p8, r a draw below 33,
// and the count since the last throw back to 0.
void miniboss_reset_throw_timer(Task* t);

// The bomb: int 0 the kind (0 lob left, 1 lob right, 2 flat left, 3 and more flat
// right), int 1 its burst's damage. Cell 11 of the sub-weapon set, drawn as the
// sub-weapons are, with their words.
void miniboss_bomb_create(Task* t);
bool miniboss_bomb_update(Task* t);
bool miniboss_bomb_hit(Task* t);

// The burst: int 0 its contact damage. Its eight particles live in a pool in
// pointer slot 0; it is drawn by the sub-weapon explosion's draw.
void miniboss_blast_create(Task* t);
void miniboss_blast_post_update(Task* t);
void miniboss_blast_destroy(Task* t);
// The start every such burst shares: front depth, the system effect picture,
// running through the time stop, state 0 with its counts cleared, the burst's
// update, draw, destroy and post-update (a square box of the value, sides -2
// half, raised by lift, on state 0 only), and an idle pool of the particles'
// count in pointer slot 0 (null when the heap is out), returned to be filled.
SubSlotPool* miniboss_blast_setup(Task* t, int32_t particles, float half, float lift, int32_t value);

// The bomb's post-update: one box the shield stops (category 5) at the position
// plus (float 0, float 1), float 2 x float 3, value 0, owner the task. It uses the
// scroll copy as it stands: the installer keeps it current in its own update.
void miniboss_register_shot_hitbox(Task* t);

// The update of an object whose pointer slot 0 holds a sub-slot pool of
// particles, which add 1 to work slot 1 or 2 for each frame they show. Each
// frame work 1 and 2 are cleared and the pool runs; state 0 counts work 0 and
// after 22 updates turns to state 1 (work 0 back to 0), keeping the object; in
// any other state the object lives while a particle set work 1 or 2. The
// installer starts it in state 0 with work 0 at 0.
bool miniboss_subslot_burst_update(Task* t);
