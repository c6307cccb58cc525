// Guardian 5's fight: the choice between a lane change and the four attacks with
// the attack memory, the climbs and dives between three lanes, the drop back
// with its bomb stream, the missile salvo, the charge and beam, the ram, and the
// return to the body's place.
#include "guardians/guardian5/guardian5.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "world/player_record.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int32_t {
    SE_PRIORITY = 15,
    CLIMB_SEQUENCE = 3,
    DIVE_SEQUENCE = 4,
    LANE_KEY = 3,
    BEAM_HOLD_SEQUENCE = 2,
    BEAM_HOLD_KEY = 10,
    CHARGE_KEY = 5,
    FIRE_KEY = 9,
    WIND_UP_KEY = 3,
    RAM_KEY = 4,
    WALL_BY_CHOICE = 1,
    WALL_BY_SPENT = 2,
    BEAM_INT = 1,
};

constexpr float EASE = 0.25f, CENTRE_Y = 150.0f, REFERENCE_Y = 130.0f, PLAYER_AIM_Y = 24.0f, RAM_REACH = 150.0f;
// Heights in the view of the body's centre as centre_height gives it, which is 150 below b->y.
constexpr float TOP = 150.0f, MIDDLE = 240.0f, BOTTOM = 330.0f;
// A climb tilts from 360 down to 340 and a dive from 0 up to 20, so neither passes through the
// wrap between 360 and 0.
constexpr float CLIMB_TILT = 340.0f, DIVE_TILT = 20.0f, COAST = 0.1f;
constexpr float DROP_BACK_TURN = 100.0f, DROP_BACK_BRAKE = -60.0f, BRAKE = 0.75f;
constexpr float RAM_GAIN = 2.5f, RAM_PAST = -500.0f, PLACE_X = 180.0f;

float& fl(Task* b, int i)
{
    return b->floats[i];
}

// a eases toward target by a quarter of the gap and snaps once within 1.
void ease_snap(float& a, float target)
{
    // A gap of 90 closes in 16 calls.
    a += (target - a) * EASE;
    if (std::fabs(target - a) < 1.0f)
        a = target;
}

void play61()
{
    guardian5_play(61, 122.0f / 127.0f, 50.0f);
}

float centre_height(const Task* b, float sy)
{
    return b->y - sy + CENTRE_Y;
}

void clear_lane_work(Task* b)
{
    // Both jets and the sub-step must start from 0; a sub-step left from the last lane change
    // would make change_lanes begin partway through.
    for (int slot : {GUARDIAN5_WORK_STEP, GUARDIAN5_WORK_JET1, GUARDIAN5_WORK_JET1_FRAME, GUARDIAN5_WORK_JET2,
                     GUARDIAN5_WORK_JET2_FRAME})
        b->work[slot] = 0;
}

// A lane change from state 0: the lane, the target and the rider's pose.
void change_lane(Task* b, int32_t lane, bool climb, float target)
{
    // The lane is recorded when the move begins, so during a climb or dive it names the lane the
    // body is heading for.
    b->work[GUARDIAN5_WORK_LANE] = lane;
    fl(b, GUARDIAN5_FLOAT_TARGET) = target;
    guardian5_select(guardian5_model(b, GUARDIAN5_PTR_RIDER), climb ? CLIMB_SEQUENCE : DIVE_SEQUENCE,
                     fl(b, GUARDIAN5_FLOAT_TEMPO));
    b->state = climb ? GUARDIAN5_CLIMB : GUARDIAN5_DIVE;
}

// The lane change a failed ram test or a lane roll asks for, by d2.
int32_t lane_change_by(Task* b, int32_t d2)
{
    // Five of the ten rolls take the first branch in each lane and the other five the second.
    const bool first = d2 == 1 || d2 == 2 || d2 == 5 || d2 == 7 || d2 == 9;
    // The target lies four climb steps short of the lane because the body runs on: change_lanes
    // pushes one frame more after crossing it, then coasts for about three steps. With a climb
    // speed of 5 the top target is 170, and 5 plus nearly 15 brings the centre to about 150.
    const float c = 4.0f * fl(b, GUARDIAN5_FLOAT_CLIMB);
    switch (b->work[GUARDIAN5_WORK_LANE]) {
    case GUARDIAN5_LANE_TOP:
        if (first)
            change_lane(b, GUARDIAN5_LANE_MIDDLE, false, MIDDLE - c);
        else
            change_lane(b, GUARDIAN5_LANE_BOTTOM, false, BOTTOM - c);
        break;
    case GUARDIAN5_LANE_MIDDLE:
        if (first)
            change_lane(b, GUARDIAN5_LANE_TOP, true, TOP + c);
        else
            change_lane(b, GUARDIAN5_LANE_BOTTOM, false, BOTTOM - c);
        break;
    default:
        if (first)
            change_lane(b, GUARDIAN5_LANE_TOP, true, TOP + c);
        else
            change_lane(b, GUARDIAN5_LANE_MIDDLE, true, MIDDLE + c);
        break;
    }
    // Handing back the new state lets guardian5_choose pass a lane change to enter() just like an
    // attack.
    return b->state;
}

// The choice table: for each lane and d1, the attack and the one that replaces it
// when the memory holds it; 0 is the ram test.
struct Choice {
    // These are state values that go straight to enter(). In the attack rows the two differ, which
    // is what keeps an attack from directly following itself.
    int32_t state, instead;
};
constexpr Choice RAM_TEST = {0, 0};
constexpr Choice outer_lanes[10] = {
    RAM_TEST, {4, 5}, {5, 3}, {5, 3}, RAM_TEST, {3, 4}, {4, 5}, RAM_TEST, {4, 5}, {3, 4},
};
// As in the outer lanes, three rolls of ten lead to the ram test; the other seven are shared out
// differently.
constexpr Choice middle_lane[10] = {
    RAM_TEST, {4, 3}, {3, 5}, {5, 4}, {3, 5}, {5, 4}, {4, 3}, RAM_TEST, {4, 3}, RAM_TEST,
};

// Sets up the pose, sounds and slots of the chosen state before switching to it. For a climb or
// dive, change_lane must already have set the lane, target and rider.
void enter(Task* b, int32_t state)
{
    switch (state) {
    case GUARDIAN5_CLIMB:
    case GUARDIAN5_DIVE:
        guardian5_play(78, 118.0f / 127.0f, 50.0f);
        guardian5_play(94, 122.0f / 127.0f, 50.0f);
        // 0 and 360 are the same angle, but a dive first eases jet 1 to 295: from 360 that is 65
        // degrees down, while from 0 it would be most of a turn up.
        fl(b, GUARDIAN5_FLOAT_JET1_ANGLE) = state == GUARDIAN5_CLIMB ? 0.0f : 360.0f;
        clear_lane_work(b);
        break;
    case GUARDIAN5_DROP_BACK:
        guardian5_pose_drop_back(b);
        guardian5_play(78, 118.0f / 127.0f, 25.0f);
        guardian5_play(94, 122.0f / 127.0f, 25.0f);
        break;
    case GUARDIAN5_MISSILES:
        guardian5_pose_missiles(b);
        guardian5_play(78, 118.0f / 127.0f, 0.0f);
        break;
    case GUARDIAN5_CHARGE:
        guardian5_pose_beam(b);
        guardian5_play(78, 118.0f / 127.0f, -50.0f);
        se_play(94, SE_PRIORITY);
        break;
    default:
        guardian5_pose_ram(b);
        guardian5_play(78, 1.0f, 75.0f);
        guardian5_play(94, 122.0f / 127.0f, 25.0f);
        break;
    }
    b->state = state;
    b->ints[GUARDIAN5_INT_WALL_ENABLE] = WALL_BY_CHOICE;
    // Climbs and dives are remembered too, so after a lane change the attack before it may be
    // chosen again.
    b->ints[GUARDIAN5_INT_MEMORY] = state;
}

void spent_to_middle(Task* b)
{
    const float c = 4.0f * fl(b, GUARDIAN5_FLOAT_CLIMB);
    const int32_t lane = b->work[GUARDIAN5_WORK_LANE];
    // Once in the middle lane a spent body stays in its state, and further calls change nothing.
    if (lane == GUARDIAN5_LANE_MIDDLE)
        return;
    const bool climb = lane == GUARDIAN5_LANE_BOTTOM;
    change_lane(b, GUARDIAN5_LANE_MIDDLE, climb, climb ? MIDDLE + c : MIDDLE - c);
    // Repeats the preparation enter() does for a lane change, since this path bypasses it. The
    // wall slot gets a different value, and the attack memory is left alone.
    fl(b, GUARDIAN5_FLOAT_JET1_ANGLE) = climb ? 0.0f : 360.0f;
    clear_lane_work(b);
    b->ints[GUARDIAN5_INT_WALL_ENABLE] = WALL_BY_SPENT;
}

// ---- climbs and dives ----

void step_rider(Task* b, int32_t sequence)
{
    AnimInstance* rider = guardian5_model(b, GUARDIAN5_PTR_RIDER);
    if (!rider)
        return;
    // The rider's animation waits for sub-step 1, runs to key 3 and holds there. The tilt is
    // applied in any case, so the rider keeps leaning with the body.
    if (rider->sequence == sequence && b->work[GUARDIAN5_WORK_STEP] > 0 && rider->key != LANE_KEY)
        guardian5_step(rider, fl(b, GUARDIAN5_FLOAT_TEMPO));
    anim_scale_rotate(rider, 1.0f, fl(b, GUARDIAN5_FLOAT_TILT));
}

// Sub-step 4 and on, shared with the return: both jet angles back to rest.
bool jets_settle(Task* b)
{
    // Jet 1 rests at 0 but gets there by way of 360, and jet 2 comes down to 90 from above. An
    // angle of jet 2 below 90 would snap at once. From 270 and 180 both arrive on the 16th call.
    float& a6 = fl(b, GUARDIAN5_FLOAT_JET1_ANGLE);
    float& a7 = fl(b, GUARDIAN5_FLOAT_JET2_ANGLE);
    if (a6 != 0.0f) {
        a6 += (360.0f - a6) * EASE;
        if (a6 > 359.0f)
            a6 = 0.0f;
    }
    if (a7 != 90.0f) {
        a7 += (90.0f - a7) * EASE;
        if (a7 < 91.0f)
            a7 = 90.0f;
    }
    return a6 == 0.0f && a7 == 90.0f;
}

void lane_settled(Task* b, int32_t sequence)
{
    guardian5_jet(b, GUARDIAN5_WORK_JET1, false);
    guardian5_jet(b, GUARDIAN5_WORK_JET2, false);
    if (!jets_settle(b))
        return;
    const AnimInstance* rider = guardian5_model(b, GUARDIAN5_PTR_RIDER);
    // Holds the body here until the rider reaches its last lane pose; a missing rider or one in
    // another sequence does not block.
    if (rider && rider->sequence == sequence && rider->key != LANE_KEY)
        return;
    // A lane change made during a salvo or a beam leads back to that attack, because the mode slot
    // is still set; otherwise a new choice follows.
    switch (b->work[GUARDIAN5_WORK_MODE]) {
    case GUARDIAN5_MODE_MISSILES:
        b->state = GUARDIAN5_MISSILES;
        break;
    case GUARDIAN5_MODE_BEAM: {
        b->state = GUARDIAN5_BEAM;
        AnimInstance* r = guardian5_model(b, GUARDIAN5_PTR_RIDER);
        if (r) {
            // The climb or dive replaced the rider's sequence, so its beam pose has to be put back
            // before the beam goes on.
            anim_set_sequence(BEAM_HOLD_SEQUENCE, r, BEAM_HOLD_KEY);
            anim_tween_next_key(r, fl(b, GUARDIAN5_FLOAT_TEMPO));
        }
        break;
    }
    default:
        b->state = GUARDIAN5_CHOOSE;
        break;
    }
}

// A climb and a dive mirror each other: the jet angle that leads the turn, the one
// that trails it, which way the body moves and turns, and where the tilt stops.
struct LaneMove {
    int32_t sequence;
    int lead, trail;        // float slots of the jet angles
    float lead_target;      // sub-step 0 turns the lead jet here
    float start_tilt;       // the tilt once it has
    float trail_start;      // and the trailing jet's angle
    float dir;              // -1 up (the tilt falls), +1 down (it rises)
    float tilt_limit;       // sub-steps 1 and 2 end here at the latest
    int push_jet, brake_jet;  // work slots of the jet that pushes, and of the one that brakes
    float trail_travel;     // the trailing jet's angle while the body travels
    bool trail_reset;       // the tilt limit puts the trailing jet back at its start
    float lead_rest;        // sub-step 3 turns the lead jet back here
    bool end_sound;
};
// Jet 2 turns to 155 first, then jet 1 eases from 360 to 315 while the body rises.
constexpr LaneMove climb_move = {CLIMB_SEQUENCE, GUARDIAN5_FLOAT_JET2_ANGLE, GUARDIAN5_FLOAT_JET1_ANGLE, 155.0f,
                                 360.0f, 360.0f, -1.0f, CLIMB_TILT, GUARDIAN5_WORK_JET2, GUARDIAN5_WORK_JET1,
                                 315.0f, true, 90.0f, true};
// Jet 1 turns to 295 first, then jet 2 eases from 90 to 135 while the body sinks. Unlike the
// climb, it leaves the trailing jet as it is at the tilt limit and ends without a sound.
constexpr LaneMove dive_move = {DIVE_SEQUENCE, GUARDIAN5_FLOAT_JET1_ANGLE, GUARDIAN5_FLOAT_JET2_ANGLE, 295.0f,
                                0.0f, 90.0f, 1.0f, DIVE_TILT, GUARDIAN5_WORK_JET1, GUARDIAN5_WORK_JET2,
                                135.0f, false, 360.0f, false};

void change_lanes(Task* b, float sy, const LaneMove& m)
{
    step_rider(b, m.sequence);
    int32_t& step = b->work[GUARDIAN5_WORK_STEP];
    float& tilt = fl(b, GUARDIAN5_FLOAT_TILT);
    float& speed = fl(b, GUARDIAN5_FLOAT_SPEED);
    float& lead = fl(b, m.lead);
    float& trail = fl(b, m.trail);
    switch (step) {
    case 0:
        lead += (m.lead_target - lead) * EASE;
        if (std::fabs(m.lead_target - lead) < 1.0f) {
            lead = m.lead_target;
            // For a climb this turns a tilt of 0 into 360, the same angle, so that it can fall
            // towards 340 without going negative.
            tilt = m.start_tilt;
            trail = m.trail_start;
            step++;
            play61();
        }
        break;
    case 1:
    // Both sub-steps run the same code. Crossing the target moves 1 on to 2, and the next frame,
    // still beyond it, moves 2 on to 3; that is the extra frame of push allowed for in the target.
    case 2:
        guardian5_jet(b, m.push_jet, true);
        tilt += m.dir * fl(b, GUARDIAN5_FLOAT_TILT_STEP);
        // Multiplying by dir makes one test serve both directions. In a climb, tilt 345 gives -5
        // and the push goes on; tilt 339 gives 1 and ends it.
        if ((tilt - m.tilt_limit) * m.dir <= 0.0f) {
            speed += (fl(b, GUARDIAN5_FLOAT_CLIMB) - speed) * EASE;
            b->y += m.dir * speed;
            trail += (m.trail_travel - trail) * EASE;
            if ((centre_height(b, sy) - fl(b, GUARDIAN5_FLOAT_TARGET)) * m.dir > 0.0f) {
                trail = m.trail_travel;
                step++;
                play61();
            }
        } else {
            // The tilt limit ends the push wherever the body is, and with speed 0 there is no
            // coasting either. The tilt step must therefore be small enough for the target to be
            // crossed first.
            tilt = m.tilt_limit;
            step++;
            speed = 0.0f;
            if (m.trail_reset)
                trail = m.trail_start;
        }
        break;
    case 3: {
        // Each coasting frame keeps three quarters of the speed, which adds up to about three
        // times the speed at the start. The other jet works against the motion meanwhile.
        const bool coasting = speed > COAST;
        if (coasting) {
            speed -= speed * EASE;
            b->y += m.dir * speed;
        }
        guardian5_jet(b, m.brake_jet, coasting);
        guardian5_jet(b, m.push_jet, false);
        tilt -= m.dir * fl(b, GUARDIAN5_FLOAT_TILT_STEP);
        // The tilt returning to its start ends this sub-step, not the speed; whatever speed is
        // left is dropped. The tilt then goes to a plain 0, which for a climb replaces 360.
        if ((tilt - m.start_tilt) * -m.dir <= 0.0f) {
            lead += (m.lead_rest - lead) * EASE;
        } else {
            step = 4;
            tilt = 0.0f;
            speed = 0.0f;
            if (m.end_sound)
                play61();
        }
        break;
    }
    default:
        lane_settled(b, m.sequence);
        break;
    }
    // Comes after the switch so that the jet parts are set from this frame's angles.
    guardian5_set_jet_parts(b);
}

// ---- attacks ----

void drop_back(Task* b, float sx)
{
    AnimInstance* second = guardian5_model(b, GUARDIAN5_PTR_SECOND);
    float& speed = fl(b, GUARDIAN5_FLOAT_SPEED);
    // The body stays where it is until this first key has finished. Jet 1 then starts from 360 and
    // jet 2 from 90, so that easing to 270 and 180 takes a quarter turn each.
    if (second && second->key == 0) {
        if (guardian5_step(second, fl(b, GUARDIAN5_FLOAT_TEMPO))) {
            speed = 0.01f;
            b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_BOMBS;
            fl(b, GUARDIAN5_FLOAT_JET1_ANGLE) = 360.0f;
            fl(b, GUARDIAN5_FLOAT_JET2_ANGLE) = 90.0f;
        }
        return;
    }
    guardian5_set_jet_parts(b);
    const float dx = b->x - sx;
    if (dx < DROP_BACK_TURN) {
        ease_snap(fl(b, GUARDIAN5_FLOAT_JET1_ANGLE), 270.0f);
        ease_snap(fl(b, GUARDIAN5_FLOAT_JET2_ANGLE), 180.0f);
    }
    if (dx >= DROP_BACK_BRAKE) {
        speed += (fl(b, GUARDIAN5_FLOAT_RAM) * 0.25f - speed) * EASE;
    } else {
        // With a ram speed of 20 the retreat settles near 5, and braking takes seven frames to
        // bring that below 0. The body then gets the full ram speed for its way back.
        speed -= BRAKE;
        if (speed < 0.0f) {
            speed = fl(b, GUARDIAN5_FLOAT_RAM);
            b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_NONE;
            b->state = GUARDIAN5_RETURN_FROM_BOMBS;
            b->work[GUARDIAN5_WORK_ENGINE] = 0;
            guardian5_jet(b, GUARDIAN5_WORK_JET1, true);
            guardian5_jet(b, GUARDIAN5_WORK_JET2, true);
        }
    }
    b->x -= speed;
}

void jet_angles_from_parts(Task* b)
{
    // In these states the animation drives the jets, so their angles are read back from the parts.
    // A later state that turns the jets itself then starts from what is shown.
    const AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    fl(b, GUARDIAN5_FLOAT_JET1_ANGLE) = guardian_part_pose(first, GUARDIAN5_PART_JET1).angle;
    fl(b, GUARDIAN5_FLOAT_JET2_ANGLE) = guardian_part_pose(first, GUARDIAN5_PART_JET2).angle;
}

void beam_or_lane(Task* b)
{
    b->work[GUARDIAN5_WORK_TIMER] = 0;
    b->work[GUARDIAN5_WORK_MODE] = GUARDIAN5_MODE_BEAM;
    // In a later phase the body changes lane first. The mode is already set to the beam, so
    // lane_settled brings it to GUARDIAN5_BEAM afterwards.
    if (b->work[GUARDIAN5_WORK_PHASE] == 0)
        b->state = GUARDIAN5_BEAM;
    else
        guardian5_pick_lane(b);
}

// The first model's key gives the stage: up to 8 the pose builds up, 9 leads to the shot, and 10
// goes on without spawning a beam. The arena must not be null, since the damage values are read
// from it.
void charge(Task* b, Task* arena)
{
    const AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    const int key = first ? first->key : 0;
    if (key == FIRE_KEY) {
        if (guardian5_step_all(b)) {
            world_spawn_at(b->x, b->y);
            task_push_ptr(b);
            // Two ints are pushed for the beam, told apart by their order alone, so they must not
            // be swapped.
            task_push_int(BEAM_INT);
            task_push_int(arena->ints[GUARDIAN5_INT_BEAM_DAMAGE]);
            Task* beam = slot_spawn(GUARDIAN5_BEAM_LIST, guardian5_beam_create);
            b->ptrs[GUARDIAN5_PTR_BEAM] = beam;
            b->work[GUARDIAN5_WORK_BEAM_SERIAL] = beam ? int32_t(beam->serial) : 0;
            se_play(127, SE_PRIORITY);
            guardian5_play(49, 124.0f / 127.0f, -300.0f);
            beam_or_lane(b);
        }
    } else if (key == BEAM_HOLD_KEY) {
        beam_or_lane(b);
    } else if (key <= 8) {
        // key still holds the value from before the step, so this is true just on the frame in
        // which the model arrives at key 5, and one charge is spawned.
        if (guardian5_step_all(b) && key != CHARGE_KEY && first && first->key == CHARGE_KEY) {
            world_spawn_at(b->x, b->y);
            task_push_ptr(b);
            task_push_int(b->ints[GUARDIAN5_INT_CHARGE_TIME]);
            task_push_int(arena->ints[GUARDIAN5_INT_CHARGE_DAMAGE]);
            slot_spawn(b->list, guardian5_charge_create);
            guardian5_play(113, 1.0f, 197.5f);
        }
    }
    jet_angles_from_parts(b);
}

void wind_up(Task* b)
{
    const AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    const int key = first ? first->key : 0;
    if (key == WIND_UP_KEY) {
        guardian5_jet(b, GUARDIAN5_WORK_JET2, true);
        AnimInstance* models[3] = {guardian5_model(b, GUARDIAN5_PTR_FIRST), guardian5_model(b, GUARDIAN5_PTR_RIDER),
                                   guardian5_model(b, GUARDIAN5_PTR_SECOND)};
        // The first model decides when the key is over. The other two are advanced as well, and
        // then the three move to the next key together, so they cannot drift apart.
        const bool done = models[0] && anim_tween_step(models[0]);
        for (int i = 1; i < 3; i++)
            if (models[i])
                anim_tween_step(models[i]);
        if (done) {
            for (AnimInstance* m : models)
                if (m)
                    anim_set_key(uint16_t(key + 1), m);
            guardian5_play(148, 1.0f, 0.0f);
            b->state = GUARDIAN5_RAM;
        }
    } else if (key == RAM_KEY) {
        guardian5_play(148, 1.0f, 0.0f);
        b->state = GUARDIAN5_RAM;
    } else {
        guardian5_step_all(b);
    }
    jet_angles_from_parts(b);
}

void ram(Task* b, float sx)
{
    float& speed = fl(b, GUARDIAN5_FLOAT_SPEED);
    // Closes a quarter of the gap to two and a half times the ram speed each frame; a ram speed of
    // 20 heads for 50.
    speed += (RAM_GAIN * fl(b, GUARDIAN5_FLOAT_RAM) - speed) * EASE;
    guardian5_jet(b, GUARDIAN5_WORK_JET2, true);
    b->x -= speed;
    if (!(b->x - sx < RAM_PAST))
        return;
    b->state = GUARDIAN5_RETURN;
    b->work[GUARDIAN5_WORK_ENGINE] = 0;
    AnimInstance* first = guardian5_model(b, GUARDIAN5_PTR_FIRST);
    // Falls back to sequence 0 when the model's set has no second one.
    anim_set_sequence(first && first->set && first->set->sequence_count > 1 ? 1 : 0, first, 0);
    anim_set_sequence(0, guardian5_model(b, GUARDIAN5_PTR_RIDER), 0);
    anim_set_sequence(0, guardian5_model(b, GUARDIAN5_PTR_SECOND), 0);
    // The jets take the angles that a drop back eases to, so return_to_place can settle them in
    // the same way after either attack.
    fl(b, GUARDIAN5_FLOAT_JET1_ANGLE) = 270.0f;
    fl(b, GUARDIAN5_FLOAT_JET2_ANGLE) = 180.0f;
    guardian5_set_jet_parts(b);
    b->work[GUARDIAN5_WORK_JET1] = 255;
    b->work[GUARDIAN5_WORK_JET2] = 255;
    speed = fl(b, GUARDIAN5_FLOAT_RAM);
}

void return_to_place(Task* b, float sx)
{
    if (b->state == GUARDIAN5_RETURN_FROM_BOMBS) {
        AnimInstance* second = guardian5_model(b, GUARDIAN5_PTR_SECOND);
        // After a drop back the second model finishes its movement while the body is already on
        // its way; a missing model counts as finished.
        if (!second || second->key >= 2 || guardian5_step(second, fl(b, GUARDIAN5_FLOAT_TEMPO)))
            b->state = GUARDIAN5_RETURN;
    }
    float& speed = fl(b, GUARDIAN5_FLOAT_SPEED);
    // Full speed holds until the body is 180 from the view's left edge, and braking starts beyond
    // that. From 7.5 it rolls on another 33.75, so the resting place depends on the speed.
    if (b->x - sx <= PLACE_X) {
        guardian5_jet(b, GUARDIAN5_WORK_JET1, true);
        guardian5_jet(b, GUARDIAN5_WORK_JET2, true);
        guardian5_engine_sound(b);
    } else {
        speed -= BRAKE;
        if (speed < 0.0f)
            speed = 0.0f;
        guardian5_jet(b, GUARDIAN5_WORK_JET1, false);
        guardian5_jet(b, GUARDIAN5_WORK_JET2, false);
        // The jets coming to rest end the return, whether or not the speed has reached 0.
        if (jets_settle(b)) {
            b->state = GUARDIAN5_CHOOSE;
            b->work[GUARDIAN5_WORK_JET1] = 0;
            b->work[GUARDIAN5_WORK_JET2] = 0;
        }
        guardian5_set_jet_parts(b);
    }
    b->x += speed;
}

}  // namespace

void guardian5_choose(Task* b, float sy)
{
    (void)sy;
    // A spent body makes no more attacks; it goes to the middle lane and waits there.
    if (b->life < 1) {
        spent_to_middle(b);
        return;
    }
    const Task* p = player_ref_valid ? player_ref : nullptr;
    const float dy = p ? p->base_y + PLAYER_AIM_Y - (b->y + REFERENCE_Y) : 0.0f;
    const int32_t d1 = rng_below(10);
    const int32_t lane = b->work[GUARDIAN5_WORK_LANE];
    const Choice c = (lane == GUARDIAN5_LANE_MIDDLE ? middle_lane : outer_lanes)[d1];
    const int32_t memory = b->ints[GUARDIAN5_INT_MEMORY];
    int32_t next;
    if (c.state == 0) {
        // No player to aim at: no ram.
        if (p && memory != GUARDIAN5_WIND_UP && -RAM_REACH < dy && dy < RAM_REACH)
            next = GUARDIAN5_WIND_UP;
        else
            next = lane_change_by(b, rng_below(10));
    } else {
        // In an outer lane, d1 of 2 gives state 5, or state 3 when the memory already holds 5.
        next = memory == c.state ? c.instead : c.state;
    }
    enter(b, next);
}

// sx and sy are the view's scroll, taken off the body's position to get places on the screen. One
// state runs per call, so a state set here takes effect on the next.
void guardian5_fight_state(Task* b, Task* arena, float sx, float sy)
{
    switch (b->state) {
    case GUARDIAN5_CHOOSE: guardian5_choose(b, sy); break;
    case GUARDIAN5_CLIMB: change_lanes(b, sy, climb_move); break;
    case GUARDIAN5_DIVE: change_lanes(b, sy, dive_move); break;
    case GUARDIAN5_DROP_BACK: drop_back(b, sx); break;
    case GUARDIAN5_MISSILES:
        // This state waits on the mode and phase slots. A later phase moves the body to another
        // lane, and the mode, still set, brings it back here.
        if (b->work[GUARDIAN5_WORK_MODE] < GUARDIAN5_MODE_MISSILES)
            b->state = GUARDIAN5_CHOOSE;
        else if (b->work[GUARDIAN5_WORK_PHASE] >= 1)
            guardian5_pick_lane(b);
        break;
    case GUARDIAN5_CHARGE: charge(b, arena); break;
    case GUARDIAN5_BEAM:
        if (b->work[GUARDIAN5_WORK_MODE] < 1)
            b->state = GUARDIAN5_CHOOSE;
        break;
    case GUARDIAN5_WIND_UP: wind_up(b); break;
    case GUARDIAN5_RAM: ram(b, sx); break;
    case GUARDIAN5_RETURN:
    case GUARDIAN5_RETURN_FROM_BOMBS: return_to_place(b, sx); break;
    default: break;
    }
}
