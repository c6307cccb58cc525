// The conversation window.
#pragma once
#include <cstdint>

struct Task;

// The answer of the last conversation; cleared when one is asked for.
extern uint8_t talk_result;

// Start-up state, for tests.
void talk_reset();

// Creation callback (list 26; three ints, int 0 the script entry's text id, and six floats).
void talk_create(Task* task);
