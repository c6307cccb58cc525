// The third form's spit beam: it grows from the mouth toward the player, then
// sweeps on the way it chose at full length while it stays on the mouth, and
// retracts from the mouth end; it lets go of the form as soon as the form stops
// fighting. Its boxes are the shared beam chain's.
#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/pattern.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

// Drives the beam through growing, sweeping and retracting, with start point, length and heading
// held in the task's floats. Create aims at the player and installs the shared box routine, which
// reads the start, direction and length from slots numbered by its own constants. Update changes
// length and heading and, while the form is held, pins the start to the mouth; draw stretches one
// body cell along the heading and adds a flare. Positions are in room coordinates except the
// flare's, which are on the screen.
enum : int32_t {
    PTR_FORM = 0,
    WORK_SWEEP = 0,
    WORK_FORM_SERIAL = 1,
    WORK_FLARE = 2,
    FLOAT_HEADING = 0,
    FLOAT_DEGREES = 1,
    FLOAT_LENGTH = GUARDIAN7_BEAM_FLOAT_LENGTH,
    FLOAT_COS = GUARDIAN7_BEAM_FLOAT_DIR_X,
    FLOAT_SIN = GUARDIAN7_BEAM_FLOAT_DIR_Y,
    FLOAT_STEP = 5,
    FLOAT_START_X = GUARDIAN7_BEAM_FLOAT_START_X,  // room coordinates, as the box chain reads them
    FLOAT_START_Y = GUARDIAN7_BEAM_FLOAT_START_Y,
    FLOAT_TURN_SPEED = 8,
    FLOAT_TURN_ACCEL = 9,
    FLOAT_FLARE_X = 10,  // the mouth on the screen
    FLOAT_FLARE_Y = 11,
    GROWING = 0,
    SWEEPING = 1,
    RETRACTING = 2,
    SWEEP_FRAMES = 39,
    FLARE_STEP = 15,
    CELL_FLARE = 38,
    CELL_BODY = 39,
    SE_SPIT = 128,
    BLEND_ADD = 4,
};

constexpr float PI = 3.14159265358979f;
constexpr float STEP = 25.0f, FULL = 640.0f, TURN = 0.02f, TURN_LIMIT = 3.0f;
constexpr float AIM_DX = 20.0f, AIM_DY = 25.0f, FLARE_HALF = 17.0f, BODY_HALF = 3.0f;

// Gives null once the form has gone, as the pointer is checked against the serial noted at
// creation; callers must test the result.
Task* form_of(const Task* t)
{
    return TaskRef(t->ptrs[PTR_FORM], t->work[WORK_FORM_SERIAL]).get();
}

// One correction is enough, because the heading starts within 0..360 and a turn adds at most 3
// degrees.
float wrap(float degrees)
{
    if (degrees > 360.0f)
        degrees -= 360.0f;
    else if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees;
}

// The heading from the room point (x, y) to the middle of the player's box (its
// room position + (20, 25)), radians 0..2 pi.
float heading_to_player(float x, float y)
{
    // Reads the player without a test, so callers must ask creature_player_here first. atan2 gives
    // -pi..pi, and the addition below turns -90 degrees into 270.
    float a = std::atan2(player_ref->base_y + AIM_DY - y, player_ref->base_x + AIM_DX - x);
    if (a < 0.0f)
        a += 2.0f * PI;
    return a;
}

// The one place where the heading changes, which keeps degrees (draw), radians and the direction
// pair (boxes, retraction) in step.
void set_heading(Task* t, float degrees)
{
    t->floats[FLOAT_DEGREES] = degrees;
    t->floats[FLOAT_HEADING] = degrees * PI / 180.0f;
    t->floats[FLOAT_COS] = std::cos(t->floats[FLOAT_HEADING]);
    t->floats[FLOAT_SIN] = std::sin(t->floats[FLOAT_HEADING]);
}

// Speed builds up by the signed acceleration. While that is still 0, as when the form lets go
// during growth, the beam does not turn at all.
void turn(Task* t)
{
    float& speed = t->floats[FLOAT_TURN_SPEED];
    const float accel = t->floats[FLOAT_TURN_ACCEL];
    speed += accel;
    if (accel >= 0.0f && speed > TURN_LIMIT)
        speed = TURN_LIMIT;
    else if (accel < 0.0f && speed < -TURN_LIMIT)
        speed = -TURN_LIMIT;
    set_heading(t, wrap(t->floats[FLOAT_DEGREES] + speed));
}

// Moves the flare alone; the retracting beam uses this because its start has left the mouth.
void flare_on(Task* t, const Task* form, float sx, float sy)
{
    t->floats[FLOAT_FLARE_X] = form->x - GUARDIAN8_THIRD_ORIGIN_X + GUARDIAN8_THIRD_MOUTH_X - sx;
    t->floats[FLOAT_FLARE_Y] = form->y - GUARDIAN8_THIRD_ORIGIN_Y + GUARDIAN8_THIRD_MOUTH_Y - sy;
}

// The beam's start and its flare on the form's mouth.
void on_mouth(Task* t, const Task* form, float sx, float sy)
{
    flare_on(t, form, sx, sy);
    t->x = t->floats[FLOAT_FLARE_X] + sx;
    t->y = t->floats[FLOAT_FLARE_Y] + sy;
    t->floats[FLOAT_START_X] = t->x;
    t->floats[FLOAT_START_Y] = t->y;
}

}  // namespace

void guardian8_spit_beam_create(Task* t)
{
    t->sprite.valid = 0;
    sprite_init_on_field_texture(&t->sprite);
    t->depth = object_depth_base + 6;
    t->z = float(t->depth);
    t->layer = 0;
    t->work[WORK_SWEEP] = t->work[WORK_FLARE] = 0;
    const Task* form = static_cast<const Task*>(t->ptrs[PTR_FORM]);
    // Noted while the pointer is fresh, for form_of to compare later.
    t->work[WORK_FORM_SERIAL] = form ? int32_t(form->serial) : 0;
    t->life = 0;
    t->state = GROWING;
    t->orient = 0;
    t->anim_seq = 100;
    t->pause_mask = 2;
    t->update_fn = guardian8_spit_beam_update;
    t->after_hit_fn = nullptr;
    t->post_update_fn = guardian7_beam_register_hitboxes;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian8_spit_beam_draw;
    t->destroy_fn = obj_destroy_release_slot;
    // Turn speed and acceleration begin at zero through this loop. It has to precede set_heading,
    // whose results it would wipe.
    for (int i = FLOAT_HEADING; i <= FLOAT_FLARE_Y; i++)
        t->floats[i] = 0.0f;
    // The boxes and the drawing are switched off as well, since no heading has been set for them
    // to use.
    if (!creature_player_here()) {
        // Nothing to aim at: no beam.
        t->update_fn = obj_callback_false;
        t->post_update_fn = nullptr;
        t->draw_fn = nullptr;
        return;
    }
    // The first aim is taken from the spawn point; later frames replace that point with the mouth.
    set_heading(t, heading_to_player(t->x, t->y) * 180.0f / PI);
    t->floats[FLOAT_STEP] = STEP;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    t->floats[FLOAT_START_X] = t->x;
    t->floats[FLOAT_START_Y] = t->y;
    t->floats[FLOAT_FLARE_X] = t->x - sx;
    t->floats[FLOAT_FLARE_Y] = t->y - sy;
    guardian8_form_sound(SE_SPIT, 1.0f, -100.0f);
}

bool guardian8_spit_beam_update(Task* t)
{
    // Letting go also drops the flare at once and leaves whatever length was reached to retract.
    // The state test keeps a beam already retracting out of this.
    if (t->ptrs[PTR_FORM] && t->state < RETRACTING) {
        const Task* form = form_of(t);
        if (!form || form->state != GUARDIAN8_THIRD_FIGHT) {
            t->ptrs[PTR_FORM] = nullptr;
            t->work[WORK_FLARE] = 0;
            t->state = RETRACTING;
        }
    }
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    float& length = t->floats[FLOAT_LENGTH];
    switch (t->state) {
    case GROWING: {
        if (t->work[WORK_FLARE] < 255)
            t->work[WORK_FLARE] += FLARE_STEP;
        length += STEP;
        // At 25 a frame the length first exceeds 640 on frame 26, at 650. The flare is full before
        // that, after 17 steps of 15.
        if (length > FULL) {
            t->state = SWEEPING;
            // The shorter way toward the player, kept for the whole sweep.
            const float to = creature_player_here() ? heading_to_player(t->x, t->y) * 180.0f / PI
                                                    : t->floats[FLOAT_DEGREES];
            const float d = to - t->floats[FLOAT_DEGREES];
            // A difference beyond half a circle means the short way crosses 0: from 350 to 10
            // degrees d is -340, so the turn is positive; from 10 to 350 it is 340, so negative.
            t->floats[FLOAT_TURN_ACCEL] = (d >= 0.0f && d <= 180.0f) || d < -180.0f ? TURN : -TURN;
        }
        if (const Task* form = form_of(t))
            on_mouth(t, form, sx, sy);
        return true;
    }
    case SWEEPING:
        turn(t);
        if (const Task* form = form_of(t))
            on_mouth(t, form, sx, sy);
        // The counter passes 39 after 40 frames, so the 41st is the last. By then the turn speed
        // is 0.82 degrees a frame and the beam has swung about 17 degrees.
        if (t->work[WORK_SWEEP] > SWEEP_FRAMES)
            t->state = RETRACTING;
        else
            t->work[WORK_SWEEP]++;
        return true;
    default:
        // After a full sweep the form is still held, so the fading flare keeps following the mouth
        // while the beam leaves it.
        if (t->work[WORK_FLARE] > 0) {
            t->work[WORK_FLARE] -= FLARE_STEP;
            if (const Task* form = form_of(t))
                flare_on(t, form, sx, sy);
        }
        turn(t);
        length -= STEP;
        // A full 650 shrinks to 0 in 26 frames, and the 27th ends the beam.
        if (length < 0.0f)
            return false;
        // The start moves forward by just what the length lost, so the far end holds still apart
        // from the turn.
        t->x += STEP * t->floats[FLOAT_COS];
        t->y += STEP * t->floats[FLOAT_SIN];
        t->floats[FLOAT_START_X] = t->x;
        t->floats[FLOAT_START_Y] = t->y;
        return true;
    }
}

void guardian8_spit_beam_draw(Task* t)
{
    const float length = t->floats[FLOAT_LENGTH];
    const AnimSet* set = anim_set_by_id(GUARDIAN8_SET_THIRD);
    if (length <= 0.0f || !set || set->cell_count <= CELL_BODY || t->sprite.valid == 0)
        return;
    float sx, sy;
    guardian8_screen_base(t, sx, sy);
    const float x0 = t->x - sx, y0 = t->y - sy;
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADD);
    gx_set_viewport(0, 0, 640, 480);
    // Two quads, flare and body; nothing between here and the end may skip one.
    gx_begin(GX_QUADS, 8);
    const AnimCell& flare = set->cells[CELL_FLARE];
    sprite_set_uv_rect(&t->sprite, flare.x, flare.y, flare.width, flare.height);
    anim_draw_quad_snapped(&t->sprite, t->floats[FLOAT_FLARE_X] - FLARE_HALF, t->floats[FLOAT_FLARE_Y] - FLARE_HALF,
                           t->z, uint8_t(t->work[WORK_FLARE]), t->orient);
    const AnimCell& body = set->cells[CELL_BODY];
    sprite_set_uv_rect(&t->sprite, body.x, body.y, body.width, body.height);
    // The whole cell is stretched over the beam's length, not repeated.
    t->sprite.width = length;
    t->sprite.height = body.height;
    // The pivot is the beam's start, with the quad lifted by 3 so that the start lies on its
    // centre line. Draw uses the same degrees the direction pair was made from.
    math_set_rotation_about(t->floats[FLOAT_DEGREES], x0, y0);
    float x = x0, y = y0 - BODY_HALF;
    anim_snap_to_pixel(x, y);
    sprite_emit_quad_transformed(&t->sprite, x, y, t->z, t->sprite.corner_colours[0][3], t->orient);
    gx_end();
}
