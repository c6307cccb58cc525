// The two-choice confirmation dialog.
#pragma once
#include <cstdint>

struct Task;

// PENDING: the dialogs are not built yet.
// Opens the confirmation dialog with text `text` on `list`; when it closes, the
// number of the chosen answer goes into the owner's work word `answer_word`
// (cancelling gives 0). The owner has set that word to -1 and waits.
void menu_confirm_open(Task* owner, int16_t list, int32_t text, int32_t answer_word);
