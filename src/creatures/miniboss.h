// The miniboss (object type 143), its bombs and their explosions. The creator is
// not built yet; what the sub-weapons and other creatures take from it is here.
// Game thread only.
#pragma once

struct Task;

// The bomb's post-update: one box the shield stops (category 5) at the position
// plus (float 0, float 1), float 2 x float 3, value 0, owner the task. It uses the
// scroll copy as it stands: the installer keeps it current in its own update.
void miniboss_register_shot_hitbox(Task* t);

// The update of an object whose pointer slot 0 holds a sub-slot pool of
// particles, which add 1 to work slot 1 or 2 for each frame they show. Each
// frame work 1 and 2 are cleared and the pool runs; state 0 counts work 0 and
// after 22 updates turns to state 1 (work 0 back to 0), keeping the object; in
// any other state the object lives while a particle set work 1 or 2. The
// installer starts it in state 0 with work 0 at 0.
bool miniboss_subslot_burst_update(Task* t);
