// Guardian 1's decision between its stances: where it stands, where the player
// is, its lead, phase and last action, and the weapon arm's cannon.
#include <initializer_list>

#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "world/player_record.h"

namespace {

bool in(int r, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == r)
            return true;
    return false;
}

}  // namespace

// Three bands of the body's screen x are tried in turn: above 220, below 20, then the rest with
// both edges included. The first return wins. Inside a band the lead comes before the phase, so
// with lead 0 neither the weapon attack nor the cannon can be chosen.
int32_t guardian1_decide(Task* b, float sx)
{
    if (!player_ref_valid || !player_ref)
        return 0;
    const float screen_x = b->x - sx;
    // d grows as the player moves right and is negative once he is behind the reference point:
    // player x 300 and screen_x 100 give 320 - 250 = 70.
    const float d = (player_ref->x + 20.0f) - (screen_x + 150.0f);
    const int32_t L = b->work[GUARDIAN1_WORK_LEAD], P = b->work[GUARDIAN1_WORK_PHASE], A = b->work[GUARDIAN1_WORK_LAST];
    Task* arm = guardian1_limb(b, GUARDIAN1_PTR_ARM_WEAPON);
    const int32_t W = arm ? arm->state : -1;
    int32_t dummy_hold = 0;
    // A reference, so clearing C below changes the arm's own flag. Without an arm it binds to a
    // local zero and W is -1, so both cannon tests fail.
    int32_t& C = arm ? arm->work[GUARDIAN1_ARMR_WORK_HOLD] : dummy_hold;
    // Each call draws a new number, and only when a branch reaches it.
    const auto r = [] { return rng_below(10); };

    if (screen_x > 220.0f) {
        if (A != 1)
            return 2;
        if (L == 0)
            return 3;
        if (P == 0)
            return 5;
        if (W == GUARDIAN1_ARMR_CANNON_FIRED && C)
            return 6;
        return 2;
    }
    if (d < 0.0f)
        return 2;
    if (screen_x < 20.0f) {
        if (L == 0) {
            if (d < 150.0f)
                return 1;
            // Four of the ten values pick the short slam outright. The others still pick it when
            // the last action was 2, else the body walks right.
            if (d < 250.0f)
                return in(r(), {2, 5, 8, 9}) ? 3 : (A == 2 ? 3 : 1);
            if (d < 500.0f)
                return in(r(), {0, 1, 4, 9}) ? 4 : (A == 2 ? 4 : 1);
            return A == 2 ? 4 : 1;
        }
        if (P == 0) {
            if (d < 200.0f)
                return A == 2 ? 5 : 1;
            return in(r(), {2, 3, 5, 7}) ? 5 : (A == 2 ? 5 : 1);
        }
        if (W == GUARDIAN1_ARMR_CANNON && C && in(r(), {1, 2, 5, 8}))
            C = 0;
        return A == 2 ? 2 : 1;
    }
    if (L == 0) {
        if (d < 150.0f)
            return P != 0 ? (A == 2 ? 3 : 1) : (A == 2 ? 2 : 3);
        if (d < 250.0f)
            return in(r(), {2, 5, 8, 9}) ? 3 : (A == 1 ? 3 : 2);
        if (d < 500.0f)
            return in(r(), {0, 1, 4, 9}) ? 4 : (A == 2 ? 4 : 1);
        return A == 2 ? 4 : 1;
    }
    if (W == GUARDIAN1_ARMR_CANNON_FIRED && C)
        return 6;
    if (P != 0) {
        // The arm is released by clearing its flag, and the body keeps its stance for this
        // decision.
        if (W == GUARDIAN1_ARMR_CANNON && C && in(r(), {1, 2, 5, 8})) {
            C = 0;
            return 0;
        }
        if (d < 200.0f)
            return 1;
        if (d > 300.0f)
            return 2;
        if (A == 1)
            return 1;
        if (A == 2)
            return 2;
        return in(r(), {1, 2, 4, 6, 8}) ? 1 : 2;
    }
    if (d < 200.0f)
        return A == 1 ? 1 : 2;
    // Two separate rolls: three values of the first give the weapon attack, and only otherwise
    // does a second roll choose the walking direction.
    if (in(r(), {3, 5, 7}))
        return 5;
    return in(r(), {1, 2, 4, 6, 8}) ? 1 : 2;
}
