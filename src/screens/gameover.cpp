#include "screens/gameover.h"

#include "core/task.h"

// PENDING: switch the music to track 44 and show the captured game screen with a
// fade; its choices reload the last save, return to the title or, in extra-stage
// mode, return to the extra-stage select. Until then the task stays inert.
void menu_gameover_create(Task*) {}
