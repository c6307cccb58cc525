#include "support/hall_fighter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gimmicks/guardian_gate.h"
#include "input/bindings.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "support/demo/arrivals.h"
#include "support/demo/rosters.h"
#include "support/guardian_fight.h"
#include "support/play_controls.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

constexpr int PROBE = 19, RIDE_ITEM = 26;
// How far a target struck only while it holds still may move in a frame and
// still count as holding (a hover's bob, not a dash to its next stand).
constexpr float STILL = 5.0f;

// Slot, sight, life upgrades, glider, drops, reach only, straight.
// Guardians 0, 9 and 12 to 14 are fought on a new game's life; the hall walk
// to 12 and beyond crosses room 11 anyway.
const HallFightPlan plans[] = {
    {0, sight_guardian0, false, false, false, false},
    {1, sight_guardian1, true, false, false, false},
    {2, sight_guardian2, true, false, false, false},
    {3, sight_guardian3, true, false, false, false},
    {4, sight_guardian4, true, false, true, true},
    {5, sight_guardian5, true, true, false, false},
    {6, sight_guardian6, true, false, false, false},
    {7, sight_guardian7, true, false, false, false},
    {8, sight_guardian8, true, false, false, true, true},
    {9, sight_creature_guardian, false, false, false, false},
    {12, sight_creature_guardian, false, false, false, false},
    {13, sight_creature_guardian, false, false, false, false},
    {14, sight_creature_guardian, false, false, false, false},
};

// Steps until no item window is up, confirming each.
void confirm_windows()
{
    for (int f = 0; f < 60; f++)
        if (!OnFoot::confirm_pickup())
            OnFoot::step();
}

}  // namespace

const HallFightPlan* hall_fight_plan(int slot)
{
    for (const HallFightPlan& p : plans)
        if (p.slot == slot)
            return &p;
    return nullptr;
}

bool HallFighter::arrive(int slot)
{
    plan = hall_fight_plan(slot);
    float x = 0.0f, y = 0.0f;
    if (!plan || !demo_arrival_point(DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, x, y))
        return false;
    world_start_at(0, WORLD_START_LIFE, DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, x, y, WORLD_START_MAX_LIFE);
    if (!play_controls_create())
        return false;
    run_until([] { return !held() && player_task && player_task->state == PLAYER_GROUND; }, 300);
    return player_task && cur_room == DEMO_HALL_STORE_ROOM;
}

bool HallFighter::to_the_fight()
{
    // The probes lie in a row on room 10's floor; item 26 further on.
    const float last_probe = float(DEMO_HALL_PROBE_FIRST_X + (DEMO_HALL_PROBES - 1) * DEMO_HALL_PROBE_STEP);
    walk_to(last_probe + 40.0f);
    confirm_windows();
    if (inv_counts[PROBE] < DEMO_HALL_PROBES)
        return false;
    equip_from_menu(PROBE);
    if (equipment_table[EQUIP_SLOT_SUB_WEAPON] != PROBE)
        return false;
    if (plan->glider) {
        walk_to(float(DEMO_HALL_PICKUP_X) + 20.0f);
        confirm_windows();
        if (inv_counts[RIDE_ITEM] < 1)
            return false;
        equip_from_menu(RIDE_ITEM);
        if (equipment_table[EQUIP_SLOT_USE_ITEM] != RIDE_ITEM)
            return false;
    }
    if (plan->life_ups) {
        // Room 11 end to end: its key items and its life upgrades lie on the floor.
        walk_hall_to(11);
        if (cur_room != 11)
            return false;
        walk(600.0f, [] { return player_room_x() > 560.0f && !held(); });
        walk_to(40.0f);
        confirm_windows();
    }
    walk_hall_to(plan->slot);
    float x = 0.0f, y = 0.0f;
    if (cur_room != plan->slot || !gate_stand(DEMO_HALL_FIELD, plan->slot, x, y))
        return false;
    walk_to(x + 20.0f);
    Task* gate = hall_gate();
    run_until([&] { return gate && gate->state == GIM_GUARD_GATE_READY; }, 400);
    if (!gate || gate->state != GIM_GUARD_GATE_READY)
        return false;
    banner_before = bossroom_banner_serial;
    hold({ACTION_SUB_WEAPON});
    hold({});
    run_until([&] { return bossroom_slot == plan->slot; }, 400);
    return bossroom_slot == plan->slot && take_over(plan->slot);
}

bool HallFighter::take_over(int slot)
{
    plan = hall_fight_plan(slot);
    if (!plan || !player_task)
        return false;
    gate_life = lowest_life = last_life = player_task->life;
    frames = 0;
    sight.forget();
    eyes.forget();
    fighter.drops = plan->drops;
    fighter.straight = plan->straight;
    return true;
}

bool HallFighter::new_player_to_the_fight(int slot, ClumsyHands& clumsy)
{
    hands = &clumsy;
    set_reaction(NEW_PLAYER_REACTION);
    return arrive(slot) && to_the_fight();
}

void HallFighter::set_reaction(int frames)
{
    eyes.reaction = std::clamp(frames, 0, Eyes::SLOWEST);
    sight.reaction = eyes.reaction;
}

void HallFighter::keys()
{
    choose_keys();
    if (!hands)
        return;
    hand_keys = fighter.keys;
    hands->hold(hand_keys);
    input_script_hold_list(hand_keys);
}

void HallFighter::choose_keys()
{
    frames++;
    if (player_task) {
        lowest_life = std::min(lowest_life, player_task->life);
        last_life = player_task->life;
    }
    eyes.look();
    if (fighter.confirm_windows(eyes.seen()))
        return;
    plan->sight(eyes.seen(), sight);
    if (sight.press_item) {
        fighter.keys.clear();
        if (frames % 2 == 0)
            fighter.keys.push_back(ACTION_ITEM);
        input_script_hold_list(fighter.keys);
        return;
    }
    // The first part; where the plan says so, the first a jump brings the tip
    // to, and none within reach is waited out.
    const SeenBox* target = nullptr;
    for (const SeenBox& t : sight.targets)
        if (!target && (!plan->reach_only || Fighter::within_reach(t)))
            target = &t;
    if (sight.still_only && !sight.targets.empty()) {
        // Its way from the frame before, as a player sees it move.
        const SeenBox& t = sight.targets.front();
        const bool still = std::abs(t.x - last_target.x) + std::abs(t.y - last_target.y) < STILL;
        last_target = t;
        if (!still)
            target = nullptr;
    }
    const SeenBox aim = target && hands ? hands->aimed(*target) : target ? *target : SeenBox{};
    if (target && sight.comes) {
        // The hands are off by the same aim for every part that comes, so a
        // stray aim can miss here as it can on a strike, not only swing early.
        const std::vector<SeenBox>* also = &sight.targets;
        if (hands) {
            aimed_targets.clear();
            for (const SeenBox& t : sight.targets)
                aimed_targets.push_back(hands->aimed(t));
            also = &aimed_targets;
        }
        fighter.meet(aim, *also);
    } else if (target)
        fighter.strike(aim, sight.bodies);
    else
        fighter.wait_at(sight.wait_x >= 0.0f ? sight.wait_x : Fighter::clear_spot(sight.bodies), sight.wait_y);
}

void HallFighter::report(const char* name) const
{
    std::printf("%s: %d frames (%.1f s) in the room, %d swings, life %d at the gate, lowest %d\n", name, frames,
                frames / 60.0, fighter.swings, gate_life, lowest_life);
}

bool HallFighter::fighting() const
{
    return plan && bossroom_slot == plan->slot && player_task && player_task->life > 0;
}
