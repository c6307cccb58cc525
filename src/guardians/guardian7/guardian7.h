// The guardian of slot 7. Its parts are not built yet; what another guardian's
// objects take from it is here. Game thread only.
#pragma once

struct Task;

enum : int {
    GUARDIAN7_BEAM_INT_DAMAGE = 0,
    GUARDIAN7_BEAM_FLOAT_LENGTH = 2,
    GUARDIAN7_BEAM_FLOAT_DIR_X = 3,  // the unit direction on the screen
    GUARDIAN7_BEAM_FLOAT_DIR_Y = 4,
    GUARDIAN7_BEAM_FLOAT_START_X = 6,  // the start point in room coordinates
    GUARDIAN7_BEAM_FLOAT_START_Y = 7,
};

// A beam's chain of contact boxes, also the final guardian's spit beam's: while
// the length is above 0, from the start point less the view scroll, a 7 x 8
// box (category 4, value int slot 0, owner the beam) every 10 px along the
// direction below the length and one at the length, each centred less (4, 4):
// a length of 35 gives boxes at 0, 10, 20, 30 and 35.
void guardian7_beam_register_hitboxes(Task* t);

// The destroy of guardian 7, also installed by the guardian of slot 1: frees the
// body's model in pointer slot 0, then the guardian frame's common release.
void guardian7_release(Task* t);
