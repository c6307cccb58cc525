// The dakini (object type 122): a spirit that stands on its floor, takes four
// short steps, looks about and turns; now and then it flickers out, reappears at
// a random open spot of the screen with floor under it, and flickers back in. It
// can be struck only while fully present. It watches a game flag: 1 fades it
// away turning green amid rising glows, 2 in an aura turning red. Defeated it
// drops its item itself and fades while an additive copy of its cell swells and
// fades. Drawn from animation set 94 ("dakini.mdd"), cells 0..12. Held by
// transitions only (pause mask 2). Game thread only.
//
// Placement parameters: p0 non-zero faces right; p1 drop kind; p2 life; p3
// contact damage; p4 the drop's flag; p5 the watched flag (its low 16 bits).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    DAKINI_SET = 94,
    DAKINI_WORK_STEP = 2,        // the step of the cycle, 0..15
    DAKINI_WORK_COPY_ALPHA = 3,
    DAKINI_WORK_HIDDEN = 4,      // non-zero draws nothing; 255 once defeated, until the payout
    DAKINI_WORK_FLICKER = 5,
    DAKINI_FLOAT_COPY_SCALE = 0,
};

// States; every value other than 0..3, 100 and 101 is defeated.
enum : int32_t {
    DAKINI_PRESENT = 0,
    DAKINI_FLICKERING_OUT = 1,
    DAKINI_RELOCATING = 2,
    DAKINI_FLICKERING_IN = 3,
    DAKINI_DEFEATED = 4,
    DAKINI_DISPELLED_GREEN = 100,  // the watched flag read 1
    DAKINI_DISPELLED_RED = 101,    // it read 2
};

void dakini_create(Task* t);
bool dakini_update(Task* t);
void dakini_post_update(Task* t);
bool dakini_hit(Task* t);
void dakini_draw(Task* t);
// A new place on the screen: near one of five centres, farther candidates more
// likely, only where a 40 x 38 space is open over floor; none found: 20 px up.
void dakini_relocate(Task* t);
