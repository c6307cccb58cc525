// The tog's model set for the object bench (its tests and its bench).
#pragma once
#include "support/mdd_writer.h"

// Set 6: one 40 x 40 cell; eight sequences of one-frame keys of one part, ten
// in the rising (0), sixteen in the fall (1), four in each other.
MddFileDesc tog_fixture();
