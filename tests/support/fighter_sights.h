// What a player sees of each guardian's fight, for the key-driven fighter
// (support/fighter.h): the parts it strikes and the bodies it keeps clear of,
// read off a frame as it was drawn (support/drawn_frame.h) a reaction time
// before the fighter's keys answer it: the pictures and cells a player learns
// to tell apart, where they were drawn, in what colour. One file a guardian
// in support/sights/.
#pragma once

#include <array>
#include <vector>

#include "support/drawn_frame.h"
#include "support/fighter.h"

struct FightSight {
    std::vector<SeenBox> targets;  // what to strike, the best first
    std::vector<SeenBox> bodies;   // what hurts to stand in
    // Where a player who knows the fight waits while there is nothing to
    // strike (screen x of the player's middle); below 0, the spot farthest from
    // the bodies.
    float wait_x = -1.0f;
    // In flight, the height it waits at (screen y of the player's middle);
    // below 0, where it is.
    float wait_y = -1.0f;
    // The use-item button is pressed (a fresh press every second frame).
    bool press_item = false;
    // The target comes at the player: met where the player stands.
    bool comes = false;
    // The target is struck only while it holds still (a body that hurts to
    // touch, which rushes about between its stands).
    bool still_only = false;
    // The frames between what the sight reads and the keys answering it: how
    // far ahead of a moving part its strike is aimed. Kept by clear().
    int reaction = Eyes::REACTION;
    // What a sight keeps in mind from frame to frame (what it saw flash, where
    // a part went): kept by clear(), emptied by forget() as a fight begins.
    std::array<float, 16> memory{};
    void forget()
    {
        clear();
        memory.fill(0.0f);
    }
    void clear()
    {
        targets.clear();
        bodies.clear();
        wait_x = -1.0f;
        wait_y = -1.0f;
        press_item = false;
        comes = false;
        still_only = false;
    }
};

// A guardian's sight: what the fighter makes of one drawn frame.
using SightFn = void (*)(const DrawnFrame& seen, FightSight& sight);

// The nearer of the targets to the player first.
void nearest_first(std::vector<SeenBox>& targets);

// Guardian 0: its two yellow weak points, the nearer first.
void sight_guardian0(const DrawnFrame& seen, FightSight& sight);
// Guardian 1: the part of its core the plate leaves open, then the whole core
// once the plate has fallen; the core and the plate hurt to touch.
void sight_guardian1(const DrawnFrame& seen, FightSight& sight);
// Guardian 5: while the glider shows with the status panel back, the item
// button boards it; then the rider's head, and the rider crouched to leap,
// awaited at the screen's left and met as it is thrown off.
void sight_guardian5(const DrawnFrame& seen, FightSight& sight);
// Guardian 6: the red weak point of the form that takes blows, once its
// greeting has shown it shut.
void sight_guardian6(const DrawnFrame& seen, FightSight& sight);
// Guardian 7: its core, while open.
void sight_guardian7(const DrawnFrame& seen, FightSight& sight);
void sight_guardian2(const DrawnFrame& seen, FightSight& sight);
void sight_guardian3(const DrawnFrame& seen, FightSight& sight);
void sight_guardian4(const DrawnFrame& seen, FightSight& sight);
// The final guardian: where whichever form can be struck shows it. The
// tentacle core comes at the player, its arms with it; the last form's heart
// hurts to touch and is struck while the form holds still (or met as it
// sweeps the floor), and its columns of light and shot pillars are kept clear
// of.
void sight_guardian8(const DrawnFrame& seen, FightSight& sight);
// The great blob of slot 9 or the flyer of slots 12 to 14: its body.
void sight_creature_guardian(const DrawnFrame& seen, FightSight& sight);
