// The demo hall's guardians fought by keys, as a new player fights them: from
// where the crossroads' doorway lands in hall room 10, the probes and what else
// the fight needs taken where they lie, the probe put on its button from the
// menu, the hall walked to the gate, the gate struck, and then the fight,
// frame by frame, by the key-driven fighter (support/fighter.h) steered by what
// the screen shows of the guardian (support/fighter_sights.h). The hall fight
// tests and tools/field-shot's "--start fighter N" run it.
#pragma once

#include <cstdint>

#include "support/clumsy_hands.h"
#include "support/fighter.h"
#include "support/fighter_sights.h"
#include "support/on_foot.h"

// What a slot's fight needs and how the fighter sees it.
struct HallFightPlan {
    uint8_t slot;
    SightFn sight;
    bool life_ups;  // hall room 11 walked across first, for its ten life upgrades
    bool glider;    // item 26 of room 10 taken and put on the use-item button
    bool drops;     // the fighter drops from ledges toward parts below its reach
    bool reach_only;  // parts out of a jump's reach are waited out
    bool straight = false;  // jumps go straight up from the stand (support/fighter.h)
};
// The plan of hall slot `slot`; null for a slot without a gate.
const HallFightPlan* hall_fight_plan(int slot);

struct HallFighter : OnFoot {
    const HallFightPlan* plan = nullptr;
    Fighter fighter;
    FightSight sight;
    // What the screen showed: the sight reads the frame a reaction time old.
    Eyes eyes;
    // The banner serial when the gate was struck, the life the player brought
    // to the gate and the lowest it fell to in the room.
    uint32_t banner_before = 0;
    int32_t gate_life = 0, lowest_life = 0;
    // The player's life in the fight's last frame (before a won room refills it).
    int32_t last_life = 0;
    int frames = 0;
    // Where the first target was seen the frame before: how fast it moves.
    SeenBox last_target{};
    // Hands between the fighter's keys and the game's (none: the keys as the
    // fighter calls for them), and the keys they hold.
    ClumsyHands* hands = nullptr;
    std::vector<int> hand_keys;
    // The parts that come, as the hands aim at them.
    std::vector<SeenBox> aimed_targets;

    // The frames between a picture shown and the keys answering it (the eyes'
    // and the sight's).
    void set_reaction(int frames);

    // A new game's player (its life and nothing else) where the crossroads'
    // doorway lands in hall room 10, with the field-mode controller; false
    // when the slot has no plan or play never came.
    bool arrive(int slot);
    // By keys: the probes of room 10 walked over and the probe put on the
    // sub-weapon button from the menu; item 26 and room 11's upgrades when the
    // plan asks; the hall walked to the gate, the player on it and the probe
    // struck. True once the guardian room of the slot is up.
    bool to_the_fight();
    // As a new player comes to slot `slot`'s fight: with a slow reaction and
    // `hands`, arrived and walked to the fight as above; false when a step fails.
    static constexpr int NEW_PLAYER_REACTION = 18;
    bool new_player_to_the_fight(int slot, ClumsyHands& hands);
    // The fight of slot `slot`, its room up (however the player got in), taken
    // over from here: nothing seen or remembered yet. False when the slot has
    // no plan or there is no player.
    bool take_over(int slot);
    // One frame of the fight: the keys for the next frame, held (the caller
    // steps it). Pop-up windows are confirmed away.
    void keys();
    // Whether the fight still runs: its room up and the player alive.
    bool fighting() const;
    // Prints what the fight took: its frames, the swings and the life spent.
    void report(const char* name) const;

private:
    // The keys the fighter calls for, before the hands.
    void choose_keys();
};
