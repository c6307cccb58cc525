// Chi-you (object type 97): a large jointed creature holding the right part of
// a screen, throwing copies of the player's sub-weapons. Game thread only.
//
// Its bomb's explosion: 13 particles (8 without item 47) in a pool in pointer
// slot 0, drawn and ended as the sub-weapons' explosion is; a square box that
// hurts the player on its first 21 updates (108 px of value 16 with item 47,
// else 84 px of value 8). Its int argument 0 stays 0, so its end gives back no
// sub-weapon's live count.
#pragma once

struct Task;

void chi_you_bomb_explosion_create(Task* t);
