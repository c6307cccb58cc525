#include "screens/dialog.h"

#include "core/task.h"

// PENDING: push the owner and the two ints, create the dialog task on the list and
// play sound 120; the dialog writes the answer when it closes. Until then the
// question answers 0 (no) at once.
void menu_confirm_open(Task* owner, int16_t, int32_t, int32_t answer_word)
{
    if (owner && answer_word >= 0 && answer_word < 32)
        owner->work[answer_word] = 0;
}
