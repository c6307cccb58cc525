#include "screens/exstage.h"

// PENDING: each frame check the two end bytes of an extra-stage run and, when
// one becomes 1, report script message 1001 or 1000 and start the closing fade.
// Until then the watcher stays, inert.
void exstage_end_watcher_create(Task*) {}
