/*
 * Helps scripted guardian fights in two ways: it counts the running tasks a fight makes, found by
 * their creator functions, and it sets the player's held keys for one frame from what the live
 * tasks and the player are doing. The key scripts keep nothing between calls; they work from the
 * frame number, the task pool and the player alone. On every path they call input_script_keys,
 * with an empty list to let go, so a fight should run one of them per frame.
 */
#include "support/guardian_fights.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/caster.h"
#include "events/popup.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/shot.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian3/guardian3.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardians.h"
#include "input/bindings.h"
#include "player/player_action.h"
#include "support/guardian_fight.h"
#include "support/scripted_input.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"

namespace {

// Checks the creator before handing out the room's guardian, because the callers index its ptrs
// and work with that guardian's own constants. With no guardian or a different one the result is
// null, and the callers let go of the keys.
const Task* guardian_made_by(TaskFn creator)
{
    const Task* g = bossroom_guardian_ref().get();
    return g && g->create_fn == creator ? g : nullptr;
}

}  // namespace

// A new kind of task in the fight has to join this list, or one that outlives the room would not
// be counted.
int guardian0_fight_tasks()
{
    return tasks_made_by({guardian0_create, guardian0_side_create, guardian0_orb_create});
}

int guardian1_fight_tasks()
{
    return tasks_made_by({guardian1_create, guardian1_arml_create, guardian1_armr_create, guardian1_legl_create,
                          guardian1_legr_create, guardian1_orb_create, guardian1_weapon_create,
                          guardian1_debris_create, guardian1_dust_cloud_create, guardian1_shot_create});
}

int guardian2_fight_tasks()
{
    return tasks_made_by({guardian2_create, guardian2_board_create, guardian2_strip_create, guardian2_body_create,
                          guardian2_spit_create});
}

int guardian3_fight_tasks()
{
    // player_action_create belongs to the player, so an action running for another reason raises
    // this count too.
    return tasks_made_by({guardian3_create, guardian3_body_create, guardian3_raft_create, guardian3_splash_create,
                          guardian3_wake_create, guardian3_wave_create, guardian3_spit_create, guardian3_orb_create,
                          guardian3_channel_create, guardian3_channel_far_create, guardian3_scenery_row_create,
                          guardian3_scenery_part_task_create, guardian3_scenery_chunk_create,
                          player_action_create});
}

int guardian4_fight_tasks()
{
    return tasks_made_by({guardian4_create, guardian4_shaft_create, guardian4_walls_create, guardian4_backdrop_create,
                          guardian4_ledge_create, guardian4_body_create, guardian4_centre_create,
                          guardian4_front_create, guardian4_tentacle_create, guardian4_lid_hand_create,
                          guardian4_spore_create, guardian4_hand_shot_create, guardian4_beam_create,
                          guardian4_charge_create});
}

int guardian5_fight_tasks()
{
    return tasks_made_by({guardian5_create, guardian5_body_create, guardian5_rider_create,
                          guardian5_blast_flash_create, guardian5_charge_create, guardian5_muzzle_flash_create,
                          guardian5_beam_create, guardian5_beam_segment_create, guardian5_bomb_create,
                          guardian5_missile_create, guardian5_drone_create, guardian5_bit_laser_create,
                          guardian5_obstacle_create, guardian5_debris_create, guardian5_burst_create,
                          guardian5_smoke_create});
}

int guardian6_fight_tasks()
{
    // Mages are counted whoever started them.
    return tasks_made_by({guardian6_create, guardian6_circle_create, guardian6_pillar_create,
                          guardian6_pillar_rain_create, guardian6_bolt_create, guardian6_spark_create,
                          guardian6_orb_create, mage_create});
}

int guardian7_fight_tasks()
{
    return tasks_made_by({guardian7_create, guardian7_tail_create, guardian7_arms_create, guardian7_light_create,
                          guardian7_ring_create, guardian7_descent_create, guardian7_defeat_picture_create,
                          guardian7_hand_shot_create, guardian7_scatter_shot_create, guardian7_beam_create,
                          guardian7_impact_create, guardian7_sweep_create, guardian7_columns_create});
}

void fight_keys_confirm(int frame)
{
    // Frames 0, 4 and 8 press, the three between let go, so each press starts from a released key.
    if (frame % 4 == 0 && tasks_made_by({popup_item_get_create, popup_pickup_create}))
        input_script_keys({ACTION_CONFIRM});
    else
        input_script_keys({});
}

void guardian2_chase_keys(int)
{
    const Task* a = guardian_made_by(guardian2_create);
    // The guardian keeps its body's pointer with a serial; TaskRef needs both to tell a live body
    // from an ended one.
    const Task* b = a ? TaskRef(a->ptrs[GUARDIAN2_PTR_BODY], a->work[GUARDIAN2_WORK_BODY_SERIAL]).get() : nullptr;
    // Relies on the states from leap to run-off being consecutive: a state numbered between them
    // counts as landing.
    const bool landing = b && b->state >= GUARDIAN2_LEAP && b->state <= GUARDIAN2_RUN_OFF;
    if (landing && player_task->x < 420.0f)
        input_script_keys({ACTION_RIGHT});
    else
        input_script_keys({});
}

const Task* guardian4_running_shaft()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == guardian4_shaft_create)
            return &task_pool[i];
    return nullptr;
}

void guardian4_shaft_keys(int)
{
    const Task* shaft = guardian4_running_shaft();
    const bool let_go = shaft && shaft->state == GUARDIAN4_SHAFT_END;
    // A band rather than one point keeps the player from stepping to and fro: x 290 presses right,
    // 350 presses left, and 300 to 340 presses nothing.
    if (let_go && player_task->x < 300.0f)
        input_script_keys({ACTION_RIGHT});
    else if (let_go && player_task->x > 340.0f)
        input_script_keys({ACTION_LEFT});
    else
        input_script_keys({});
}

const Task* guardian5_ride_keys(int frame)
{
    const Task* a = guardian_made_by(guardian5_create);
    const Task* ride = a ? static_cast<const Task*>(a->ptrs[GUARDIAN5_ARENA_PTR_ACTION]) : nullptr;
    // Even frames press and odd ones let go, so the item is pressed anew each time instead of
    // being held.
    if (ride && ride->active && ride->state == 5 && frame % 2 == 0)
        input_script_keys({ACTION_ITEM});
    else
        input_script_keys({});
    // Returned in frames without a key press too, so the caller can follow the ride; null when
    // guardian 5 is not the room's guardian.
    return ride;
}
