#include "screens/hud.h"

// PENDING: follow the player's life and max life, experience, coins, weight and
// selected weapons with its bars and panels, and take the screen captures that
// menus ask for. Until then the overlay stays, inert.
void hud_create(Task*) {}
