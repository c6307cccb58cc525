// The jyoka's two animation sets for the object bench (its tests and its bench):
// the head of four sequences of five keys, the body's ten joints, fireball and
// flame cells.
#pragma once
#include "support/mdd_writer.h"

// Set 135: four sequences of five keys (2 frames held, 2 tweened), each showing
// the skull (id 0), the glowing throat (id 12) and the jaw (id 1).
MddFileDesc jyoka_head_fixture();
// Set 134: key 0 holds the ten joints hanging straight down from the root
// (250, 24), 20 apart; cells 19..22 the fireball (40 x 40), 23..36 the flame
// links (64 x 60).
MddFileDesc jyoka_body_fixture();
