// A data tree that cannot start a game: the loading names the first file the
// game cannot do without, once on stderr, and the start-up then shows it in a
// system message box instead of the title; answering it ends the program.
#pragma once
#include <cstdint>

#include "core/system.h"  // data_fault_found

struct Task;

// Start-up state, for tests.
void data_fault_reset();
// Names the file and what is wrong with it: one line on stderr, kept for the box.
void data_fault_report(const char* file, const char* what);
// The task the hand-over creates on list 0 in place of the options check.
void data_fault_create(Task* t);
bool data_fault_update(Task* t);
