// Blows of the player's main weapon on the final guardian, for a scripted fight
// (its whole-fight test and the whole game's run), and the tasks its fight makes.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "support/guardian_fight.h"

struct HallFighter;
struct Task;

// What the whole fight (with items 77 and 83) costs a player who stands where
// the gate left it and only strikes: the later stages' shots, tears and strikes
// reach it and carriers lift it.
constexpr FightBudget GUARDIAN8_WHOLE_FIGHT = {.cost = 35, .left = 304.0f, .right = 600.0f, .top = 150.0f};

// The first form while it can be struck, or null.
Task* guardian8_armed_first_form();
// The second form, the third form, the tentacle core or the last form while
// its boxes are up with that after-hit, or null.
Task* guardian8_armed_later_form(bool (*hit)(Task*));
Task* guardian8_armed_last_form();
// Registers an attack of the player's main weapon, with a new attack id, over
// the box where whichever form can be struck takes blows, as the engine places
// it; false (nothing registered) when none can. Call it where boxes are
// registered (a post-update).
bool guardian8_form_blow(int32_t damage);
// The fight's stage (its controller's state, a GUARDIAN8_ value), -1 without
// the guardian.
int guardian8_stage();

// The final guardian's fight drawn, to be played by keys from one of its later
// stages.
// Items 77 and 83 given, the key items that carry the fight on past the
// first form to its closing.
void guardian8_key_items();

struct FinalGuardianStageTest : DrawnFightTest {
    // Stand-in blows strike whichever form can be struck while the fight lasts,
    // for at most `limit` frames, until `came` holds, and hold off then; true
    // when it came.
    bool struck_down_until(const std::function<bool()>& came, int limit);
    // The same until the fight's `stage` comes: the forms before it struck down.
    bool struck_down_to(int stage, int limit);
    // The fight entered from its hall gate with `life`, items 77 and 83 held
    // (which carry it on past the first form) and the `more`, struck down as
    // above until `came` holds or its `stage` comes, and taken over there by
    // `h`'s keys; false when a step fails.
    bool taken_over_when(const std::function<bool()>& came, int limit, int32_t life, HallFighter& h,
                         std::initializer_list<uint16_t> more = {});
    bool taken_over_at(int stage, int limit, int32_t life, HallFighter& h, std::initializer_list<uint16_t> more = {});

private:
    bool blows = true;
};

// The running tasks of the fight: the guardian, its forms, scenery, carriers,
// orbs and shots.
int guardian8_fight_tasks();
