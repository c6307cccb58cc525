// What a player sees of each guardian's fight, for the key-driven fighter
// (support/fighter.h): the parts it strikes and the bodies it keeps clear of,
// as the frame's draw put them on the screen. Each is read from the object
// that draws it: its draw origin (what the draw pass last set) with the
// drawn part's place and its cell's size, the same numbers the draw turns
// into quads; the raw quads of the frame would lose which part is which.
#pragma once

#include <vector>

#include "support/fighter.h"

struct AnimInstance;
struct Task;

struct FightSight {
    std::vector<SeenBox> targets;  // what to strike, the best first
    std::vector<SeenBox> bodies;   // what hurts to stand in
    // Where a player who knows the fight waits while there is nothing to
    // strike (screen x of the player's middle); below 0, the spot farthest from
    // the bodies.
    float wait_x = -1.0f;
    // The use-item button is pressed (a fresh press every second frame).
    bool press_item = false;
    // The target comes at the player: met where the player stands.
    bool comes = false;
    // The target is struck only while it holds still (a body that hurts to
    // touch, which rushes about between its stands).
    bool still_only = false;
    void clear()
    {
        targets.clear();
        bodies.clear();
        wait_x = -1.0f;
        press_item = false;
        comes = false;
        still_only = false;
    }
};

// The cell a figure's part shows, centred on the part, from the owner's draw
// origin moved by (dx, dy); empty (no width) when the part shows nothing.
SeenBox seen_part(const Task* owner, const AnimInstance* figure, int part_id, float dx = 0.0f, float dy = 0.0f);

// Guardian 0: its two yellow weak points, the nearer first.
void sight_guardian0(FightSight& sight);
// Guardian 1: the part of its core the plate leaves open, then the whole core
// once the plate has fallen; the core and the plate hurt to touch.
void sight_guardian1(FightSight& sight);
// Guardian 5: while the ride carries the figure back, the item button boards
// the glider; then the rider's weak parts, and the rider thrown off at the end.
void sight_guardian5(FightSight& sight);
// Guardian 6: the weak point of the form that takes blows.
void sight_guardian6(FightSight& sight);
// Guardian 7: its core, while open.
void sight_guardian7(FightSight& sight);
void sight_guardian2(FightSight& sight);
void sight_guardian3(FightSight& sight);
void sight_guardian4(FightSight& sight);
// The final guardian: the weak place of whichever form can be struck. The
// tentacle core comes at the player, its arms with it; the last form's heart
// hurts to touch and is struck while the form holds still, and its columns of
// light and shot pillars are kept clear of.
void sight_guardian8(FightSight& sight);
// The great blob of slot 9 or the flyer of slots 12 to 14: its body.
void sight_creature_guardian(FightSight& sight);
