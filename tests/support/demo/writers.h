// The writers of the roster rooms and the guardians (support/demo/rosters.h calls
// them from its list): one file each, named for what it holds.
#pragma once

#include "support/demo/rosters.h"

// Every room writer has this one signature, a DemoRoom taken by reference and no result, so a
// single list of function pointers can hold them all. With nothing returned, a caller can't learn
// of a failure from the call itself: what a writer makes has to reach the caller through the room
// it was given or by a side effect.
void demo_room_miniboss(DemoRoom& room);
void demo_room_mages(DemoRoom& room);
void demo_room_abaoaqu(DemoRoom& room);
void demo_room_andras(DemoRoom& room);
void demo_room_amon_argus(DemoRoom& room);
void demo_room_ba_bennu(DemoRoom& room);
void demo_room_girtablilu_twins(DemoRoom& room);
void demo_room_cockatrice_kulullu(DemoRoom& room);
void demo_room_companion(DemoRoom& room);
void demo_room_devil_dakini(DemoRoom& room);
void demo_room_blob_bonnacon(DemoRoom& room);
void demo_room_cait_sith_garuda(DemoRoom& room);
void demo_room_fly_lord_buer(DemoRoom& room);
void demo_room_ghosts(DemoRoom& room);
void demo_room_sheet_walkers(DemoRoom& room);
void demo_room_water_creatures(DemoRoom& room);
void demo_room_guarded_models(DemoRoom& room);
void demo_room_terrain_puzzles(DemoRoom& room);
void demo_room_jyoka(DemoRoom& room);
void demo_room_cailleach_cyclops(DemoRoom& room);
void demo_room_shooters(DemoRoom& room);
void demo_room_ladders_shields(DemoRoom& room);
void demo_room_serpents(DemoRoom& room);
void demo_room_leapers(DemoRoom& room);
void demo_room_winged_demon(DemoRoom& room);
void demo_room_rockhand_satan(DemoRoom& room);
void demo_room_seiren_toujin(DemoRoom& room);
void demo_room_skeltons(DemoRoom& room);
void demo_room_sphinx_skyfish(DemoRoom& room);
void demo_room_tog_thunderbird(DemoRoom& room);
void demo_room_vimana_spriggans(DemoRoom& room);
void demo_room_chi_you(DemoRoom& room);
void demo_room_chi_you_row(DemoRoom& room);
void demo_room_anubis_ugallu(DemoRoom& room);
void demo_room_umu_dabrutu(DemoRoom& room);
void demo_room_urmahlullu(DemoRoom& room);
void demo_room_ushumgallu(DemoRoom& room);
void demo_room_attack_emitters(DemoRoom& room);

// The guardian writers take a DemoGuardian instead, so a pointer to one can't stand in a list of
// room writers. There are ten of them, eight numbered and two named, against a
// DEMO_GUARDIAN_MAP_COUNT of 9 in world.h, so don't use the number of writers as the number of
// maps.
void demo_guardian1(DemoGuardian& guardian);
void demo_guardian2(DemoGuardian& guardian);
void demo_guardian3(DemoGuardian& guardian);
void demo_guardian4(DemoGuardian& guardian);
void demo_guardian5(DemoGuardian& guardian);
void demo_guardian6(DemoGuardian& guardian);
void demo_guardian7(DemoGuardian& guardian);
void demo_guardian8(DemoGuardian& guardian);
void demo_guardian_blob(DemoGuardian& guardian);
void demo_guardian_flyer(DemoGuardian& guardian);
