#include "support/guardian8_blows.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
#include "support/fighter_sights.h"
#include "support/guardian_fight.h"
#include "support/scripted_weapon.h"
#include "world/player_record.h"
#include "world/room.h"

int guardian8_fight_tasks()
{
    return tasks_made_by({guardian8_create, guardian8_first_form_create, guardian8_bounce_shot_create,
                          guardian8_scenery_back_create, guardian8_scenery_mid_create, guardian8_scenery_front_create,
                          guardian8_door_half_create, guardian8_floor_create, guardian8_player_carrier_create,
                          guardian8_light_swarm_create, guardian8_spirit_create, guardian8_second_form_create,
                          guardian8_third_form_create, guardian8_thunder_create, guardian8_tentacle_backdrop_create,
                          guardian8_tentacle_core_create, guardian8_ring_tunnel_create, guardian8_last_form_create,
                          guardian8_reward_orb_create, guardian8_last_form_trail_create,
                          guardian8_strip_wave_create, guardian8_spark_orb_create, guardian8_life_orb_create,
                          guardian8_baby_create, guardian8_ground_shot_create, guardian8_fast_shot_create,
                          guardian8_strike_pattern_create, guardian8_tear_drop_create, guardian8_tear_splash_create,
                          guardian8_spit_beam_create, guardian8_spear_rain_create});
}

Task* guardian8_armed_first_form()
{
    const Task* c = bossroom_guardian_ref().get();
    if (!c || c->update_fn != guardian8_update)
        return nullptr;
    Task* f = TaskRef(c->ptrs[GUARDIAN8_PTR_FIRST], c->work[GUARDIAN8_WORK_FIRST_SERIAL]).get();
    return f && f->post_update_fn ? f : nullptr;
}

Task* guardian8_armed_later_form(TaskBoolFn hit)
{
    const Task* c = bossroom_guardian_ref().get();
    if (!c || c->update_fn != guardian8_update)
        return nullptr;
    Task* f = TaskRef(c->ptrs[GUARDIAN8_PTR_CHILD], c->work[GUARDIAN8_WORK_CHILD_SERIAL]).get();
    return f && f->post_update_fn && f->after_hit_fn == hit ? f : nullptr;
}

Task* guardian8_armed_last_form()
{
    return guardian8_armed_later_form(guardian8_last_form_hit);
}

bool guardian8_form_blow(int32_t damage)
{
    // Over the weak place of whichever form can be struck, where it is drawn.
    // One sight for every blow, its lists made room for once, so that a fight's
    // frames allocate nothing.
    static FightSight sight = [] {
        FightSight s;
        s.targets.reserve(8);
        s.bodies.reserve(8);
        return s;
    }();
    sight_guardian8(DrawnFrame{}, sight);
    if (!player_task || sight.targets.empty())
        return false;
    const SeenBox& t = sight.targets.front();
    return scripted_blow(damage, t.x, t.y, t.w, t.h);
}
