// Scripted player actions and the small player routines beside them: the pending
// shop request and free flight.
#pragma once

// Opens the shop when a trigger zone left a request; true when it did, and the
// player's after-hit then stops for the frame.
bool player_run_pending_shop();
