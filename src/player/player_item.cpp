#include "player/player_item.h"

// PENDING: fire the selected sub-weapon on its action within the live limits and
// take its ammunition. Until then nothing is fired.
void player_fire_subweapon(Task*) {}

// PENDING: use the selected use-item on its action. Until then nothing is used.
void player_use_item(Task*) {}

// PENDING: nothing while flag word 1 bit 0x8000 is set; otherwise, when byte 27
// of the equipment table is 16, 17, 18 or 75, push its kind and
// anim_weapon_extra and create the shield task on list 59. Until then no shield
// is raised.
void item_use_start() {}
