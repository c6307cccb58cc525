// The guardian name banner and the blinking message-log notice.
// Game thread only.
#pragma once

struct Task;

// PENDING: the effect objects are not built yet.
// Creation callback of the blinking notice (task list 3, no arguments).
void fx_notice_blink_create(Task* task);
// Creation callback of the guardian name banner (list 0; ints -13 and the name).
void fx_guardian_banner_create(Task* task);
