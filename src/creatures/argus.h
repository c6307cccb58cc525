// Argus (object type 21): a giant 200 pixels tall, drawn as model animation 9
// ("argus"), that stomps slowly to the right one key at a time, shaking the
// screen and raising dust at every footfall, and shoves the player ahead of its
// front. Weapons meet only a target box that clinks, unless usable item 33 is
// selected: then the upper half of its body takes blows. Defeated, it sinks
// into its death pose (sequence 1), turns red and then dark as it fades,
// releasing rising sprites and two drops. Game thread only.
//
// Placement parameters: p0 first drop's kind, p1 its variant (low bytes); p2
// life; p3 contact damage; p5 flag of the second drop (kind 12).
#pragma once
#include <cstdint>

struct Task;

enum : int {
    ARGUS_SET = 9,
    ARGUS_PTR_MODEL = 0,
    ARGUS_WORK_COUNT = 0,  // frames in the current key; 255 marks the first sinking frame
    ARGUS_USE_ITEM = 33,   // selected, the upper body can be struck
};

enum : int32_t {
    ARGUS_WALKING = 0,
    ARGUS_SINKING = 2,
    ARGUS_FADING = 3,
};

void argus_create(Task* t);
bool argus_update(Task* t);
void argus_post_update(Task* t);
bool argus_hit(Task* t);
void argus_draw(Task* t);
