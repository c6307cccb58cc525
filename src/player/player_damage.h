// Being hit: the player's boxes in the hit-box registry, the damage the
// resolution leaves in its hit fields, invulnerability and the deadly cells.
#pragma once

struct Task;

// Post-update callback: registers the body box and the item action's weapon box.
void player_post_update(Task* task);
// After-hit callback: deadly cells, damage, knock-back and the hurt effect.
bool player_after_hit(Task* task);
// Applies the frame's damage: life, invulnerability or dying, and the knock-back.
void player_take_damage(Task* task);
// Queue-for-draw callback: counts invulnerability down and queues the draw.
void player_queue_draw(Task* task);
// The knock-back's lock on the controls ends (its count ran out, or a hit
// without the lock replaced it): input goes free, unless a scene or a guardian's
// defeat holds the player (flag word 3 bit 0x40000), whose lock input then is.
void player_hit_lock_end();
