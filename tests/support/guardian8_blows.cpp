/*
 * Strikes the final guardian for scripted fights and reports how far the fight has come. The
 * controller task holds its forms as pointer and serial pairs; the finders turn these into a form
 * that can be struck, weak_box turns the form into a screen box, and guardian8_form_blow attacks
 * that box. The test methods hand guardian8_form_blow to the fight striker, then step the game
 * until a condition or a stage comes. The entry from the hall has to succeed before items are
 * given and blows begin.
 */
#include "support/guardian8_blows.h"

#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/bossroom.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian_steps.h"
#include "player/inventory.h"
#include "support/demo/rosters.h"
#include "support/game_run.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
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

int guardian8_stage()
{
    // A guardian with another update function gives -1, so its state is not mistaken for a stage
    // of this fight.
    const Task* c = bossroom_guardian_ref().get();
    return c && c->update_fn == guardian8_update ? c->state : -1;
}

bool FinalGuardianStageTest::struck_down_until(const std::function<bool()>& came, int limit)
{
    // The striker keeps the address of this flag, so it pauses and resumes blows without ending
    // the striker task. Starting the striker also clears the fight watch.
    blows = true;
    fight_striker_start(guardian8_form_blow, 4, 8, &blows);
    // The condition is tested before each step, so one that already holds costs no frame; leaving
    // the guardian's slot ends the wait early.
    for (int f = 0; f < limit && bossroom_slot == DEMO_FINAL_GUARDIAN_SLOT && !came(); f++)
        GameRun::step();
    blows = false;
    return came();
}

bool FinalGuardianStageTest::struck_down_to(int stage, int limit)
{
    // Waiting for at least the stage stops the loop even when that stage was passed over, and the
    // equality then rejects it: waiting for 3 while the state jumps from 2 to 4 gives false.
    return struck_down_until([stage] { return guardian8_stage() >= stage; }, limit) && guardian8_stage() == stage;
}

void guardian8_key_items()
{
    inv_add(77, 1, 0);
    inv_add(83, 1, 0);
}

bool FinalGuardianStageTest::taken_over_when(const std::function<bool()>& came, int limit, int32_t life,
                                             HallFighter& h, std::initializer_list<uint16_t> more)
{
    if (!enter_from_hall(DEMO_FINAL_GUARDIAN_SLOT, life))
        return false;
    // The items are in the inventory before the first blow, since the striker starts in
    // struck_down_until.
    guardian8_key_items();
    for (uint16_t item : more)
        inv_add(item, 1, 0);
    return struck_down_until(came, limit) && h.take_over(DEMO_FINAL_GUARDIAN_SLOT);
}

bool FinalGuardianStageTest::taken_over_at(int stage, int limit, int32_t life, HallFighter& h,
                                           std::initializer_list<uint16_t> more)
{
    return taken_over_when([stage] { return guardian8_stage() >= stage; }, limit, life, h, more) &&
           guardian8_stage() == stage;
}

Task* guardian8_armed_first_form()
{
    const Task* c = bossroom_guardian_ref().get();
    if (!c || c->update_fn != guardian8_update)
        return nullptr;
    // A form counts as armed while its post-update function is set.
    Task* f = TaskRef(c->ptrs[GUARDIAN8_PTR_FIRST], c->work[GUARDIAN8_WORK_FIRST_SERIAL]).get();
    return f && f->post_update_fn ? f : nullptr;
}

Task* guardian8_armed_later_form(TaskBoolFn hit)
{
    const Task* c = bossroom_guardian_ref().get();
    if (!c || c->update_fn != guardian8_update)
        return nullptr;
    // The later forms share this one child entry, so the after-hit function tells which of them is
    // standing there.
    Task* f = TaskRef(c->ptrs[GUARDIAN8_PTR_CHILD], c->work[GUARDIAN8_WORK_CHILD_SERIAL]).get();
    return f && f->post_update_fn && f->after_hit_fn == hit ? f : nullptr;
}

Task* guardian8_armed_last_form()
{
    return guardian8_armed_later_form(guardian8_last_form_hit);
}

namespace {

// Where the engine takes blows on whichever form can be struck (screen
// pixels): the first form's body; the second form's box about its part 1; the
// third form's about its head (its part 0); the tentacle core; the last form's
// heart (its part 0). A scripted fight strikes there; a player finds it on the
// screen (support/sights/guardian8.cpp).
struct WeakBox {
    float x = 0, y = 0, w = 0, h = 0;
};

WeakBox form_box(const Task* f, float dx, float dy, float w, float h)
{
    float x, y;
    room_screen_of(f, &x, &y);
    return {x + dx, y + dy, w, h};
}

bool weak_box(WeakBox& out)
{
    // The second and last forms' figures are drawn 160 pixels up and left of
    // their point, the third form's by its model's origin.
    constexpr float FIGURE = -160.0f;
    // The tests run in the order of the fight's forms and the first armed one wins, so one box
    // comes out per call.
    if (const Task* f = guardian8_armed_first_form()) {
        out = form_box(f, 40.0f, 160.0f, 39.0f, 79.0f);
    } else if (const Task* f = guardian8_armed_later_form(guardian8_second_form_hit)) {
        const GuardianPartPose p = guardian_part_pose(guardian8_form_body(f), 1);
        // With part 1 at (200, 180) the box starts at the form's point plus (20, 0): 200 - 160 -
        // 20 and 180 - 160 - 20.
        out = form_box(f, FIGURE + p.x - 20.0f, FIGURE + p.y - 20.0f, 39.0f, 90.0f);
    } else if (const Task* f = guardian8_armed_later_form(guardian8_third_form_hit)) {
        const GuardianPartPose p =
            guardian_part_pose(static_cast<const AnimInstance*>(f->ptrs[GUARDIAN8_THIRD_PTR_BODY]), 0);
        // The part's place is in model coordinates, so the model's origin comes off before the box
        // is laid 30 left of and 25 above the head.
        out = form_box(f, p.x - GUARDIAN8_THIRD_ORIGIN_X - 30.0f, p.y - GUARDIAN8_THIRD_ORIGIN_Y - 25.0f, 59.0f,
                       49.0f);
    } else if (const Task* f = guardian8_armed_later_form(guardian8_tentacle_core_hit)) {
        out = form_box(f, -30.0f, -30.0f, 59.0f, 59.0f);
    } else if (const Task* f = guardian8_armed_last_form()) {
        const GuardianPartPose p = guardian_part_pose(guardian8_form_body(f), 0);
        // The box reaches from 10 left to 9 right of the heart's point and from 50 above to 14
        // below it.
        out = form_box(f, FIGURE + p.x - 10.0f, FIGURE + p.y - 50.0f, 19.0f, 64.0f);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool guardian8_form_blow(int32_t damage)
{
    WeakBox b;
    if (!player_task || !weak_box(b))
        return false;
    return scripted_blow(damage, b.x, b.y, b.w, b.h);
}
