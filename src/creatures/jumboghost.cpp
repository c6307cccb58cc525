/*
 * Runs one large ghost as a state machine stepped by its update: it collects smaller ghosts, turns
 * solid, then loops through showing, fading, reappearing and charging until a killing hit puts it
 * in the dying state. The alpha of the sprite's corner colours links the parts: update changes it,
 * draw skips the body at 0, and the post-update registers the body for hits only above 200. Work
 * slots carry timers and counts, float slots the bob, heading and speed. Creation has to fill
 * these slots first, as the first updates already read them.
 */
#include "creatures/jumboghost.h"

#include <cmath>

#include "core/maths.h"
#include "core/task.h"
#include "creatures/ghost.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/view.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/slot.h"

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float DEG_TO_RAD = TWO_PI / 360.0f;

// The spot's base point centres the 80 x 80 body on the screen.
constexpr float BASE_X = 280.0f, BASE_Y = 200.0f;

// Gathering: a ghost every second frame from 740 px about the screen's corner,
// 24 degrees further round each time, aimed 20 px into the body.
constexpr int32_t SEND_EVERY = 1;
// 360 / 24 gives 15 directions (5, 29, 53 and so on), so sixty ghosts go round four times when
// each spawn succeeds. With this first angle the start points fall outside a 640 x 480 screen: 29
// degrees gives about (647, 359). A round passing through 40 degrees would start a ghost in view,
// at about (567, 476).
constexpr int32_t FIRST_DEGREES = 245, DEGREES_STEP = 24;
constexpr float SEND_RADIUS = 740.0f;
constexpr float AIM = 20.0f;
constexpr int32_t FORM_BELOW = 30;
constexpr int32_t FORM_ALPHA = 240, FORM_ALPHA_STEP = 8;

constexpr int32_t SOLIDIFY_STEP = 5, SOLID_FROM = 250;
constexpr int32_t SHOW_FRAMES = 30;
// Both steps divide 255 exactly, 17 steps of 15 or 51 of 5. The fades stop on a test for exactly 0
// and the alpha is kept in a byte, so another step could wrap past 0 and miss the stop.
constexpr int32_t FADE_STEP = 15, PASS_FADE_STEP = 5;
constexpr float SPEED_LEVEL = 1.85f, SPEED_STEP = 0.5f;
constexpr float PASS_SQUARED = 6400.0f;  // within 80 px of the target

constexpr float BOB_STEP = 0.0942478f;
constexpr float BOB_HEIGHT = 13.0f;
constexpr int32_t PICTURE_EVERY = 8, PICTURE_EVERY_CHARGING = 4;
constexpr uint16_t PICTURES = 5;
constexpr uint8_t HITTABLE_ALPHA = 200;

constexpr CreatureRect BOX = {10, 10, 60, 60};
constexpr float DROP_X = 10.0f, DROP_Y = 40.0f, DROP_WIDTH = 60.0f;
constexpr int32_t SECOND_DROP_KIND = 12;
constexpr float GLOW_U = 400.0f, GLOW_V = 80.0f, GLOW_SIZE = 80.0f;

// The swelling glow: cell 34 of the effect sheet over the gathering.
constexpr int32_t SWELL_DEPTH_SHIFT = 10;
constexpr float SWELL_AT = -40.0f;

constexpr int SOUND_SWELL = 113, SOUND_FADE = 43, SOUND_DEFEAT = 32;
constexpr float PITCH_SWELL = -350.0f, PITCH_FADE = -112.5f, PITCH_DEFEAT = -625.0f;

const CreatureLook look = {
    .front = true,
    .colour = {0, 0, 0, 0},
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 11,
    .update = jumboghost_update,
    .after_hit = jumboghost_hit,
    .draw = jumboghost_draw,
    .post_update = jumboghost_post_update,
};

float bob(const Task* t)
{
    return t->floats[JUMBOGHOST_FLOAT_BOB];
}

void set_alpha(Task* t, int32_t alpha)
{
    for (auto& c : t->sprite.corner_colours)
        c[3] = uint8_t(alpha);
}

void picture_step(Task* t, int32_t every)
{
    // The test is "above", so a setting of 8 changes the picture once in nine updates and 4 once
    // in five. The modulo keeps to cells 0 to 4, which leaves cell 5 free to mark a body that has
    // begun dying.
    if (++t->work[JUMBOGHOST_WORK_PICTURE] > every) {
        t->anim_seq = uint16_t((t->anim_seq + 1) % PICTURES);
        t->work[JUMBOGHOST_WORK_PICTURE] = 0;
    }
}

void bob_step(Task* t)
{
    float& phase = t->floats[JUMBOGHOST_FLOAT_PHASE];
    phase += BOB_STEP;
    if (phase > TWO_PI)
        phase -= TWO_PI;
    t->floats[JUMBOGHOST_FLOAT_BOB] = BOB_HEIGHT * std::sin(phase);
}

void send_ghost(Task* t)
{
    t->work[JUMBOGHOST_WORK_TIMER] = 0;
    // The ghost reads its target as a point of the screen.
    task_push_int(int32_t(t->x + AIM - t->draw_x));
    task_push_int(int32_t(t->y + AIM - t->draw_y));
    task_push_ptr(t);
    const float a = t->floats[JUMBOGHOST_FLOAT_ANGLE];
    creature_spawn_at(t->draw_x + SEND_RADIUS * std::cos(a), t->draw_y + SEND_RADIUS * std::sin(a));
    Task* g = slot_spawn(t->list, ghost_create);
    // Only a ghost that was really made is counted. A failed spawn still moves on to the next
    // direction, so gathering just takes longer.
    if (creature_made(g)) {
        g->view = t->view;
        t->work[JUMBOGHOST_WORK_OUT]++;
    }
    if (t->work[JUMBOGHOST_WORK_OUT] >= JUMBOGHOST_GHOSTS) {
        t->state = JUMBOGHOST_FORMING;
        return;
    }
    int32_t& degrees = t->work[JUMBOGHOST_WORK_DEGREES];
    degrees += DEGREES_STEP;
    if (degrees > 360)
        degrees -= 360;
    t->floats[JUMBOGHOST_FLOAT_ANGLE] = float(degrees) * DEG_TO_RAD;
}

// Charging and passing: the speed climbs by 0.5 to its top, the body moves on.
void charge_step(Task* t)
{
    float& speed = t->floats[JUMBOGHOST_FLOAT_SPEED];
    // The test comes before the addition, so the speed can end up to one step above its top: with
    // 1.85 it runs 0.5, 1.0, 1.5, 2.0 and stays there.
    if (speed < t->floats[JUMBOGHOST_FLOAT_TOP_SPEED])
        speed += SPEED_STEP;
    picture_step(t, PICTURE_EVERY_CHARGING);
    const float h = t->floats[JUMBOGHOST_FLOAT_HEADING];
    t->x += std::cos(h) * speed;
    t->y += std::sin(h) * speed;
}

// Both callers come here with alpha 0, so the jump to the new spot is unseen. The heading is
// worked out from that new spot and holds for the whole charge.
void reappear_elsewhere(Task* t)
{
    t->work[JUMBOGHOST_WORK_TIMER] = 0;
    jumboghost_pick_spot(t);
    t->state = JUMBOGHOST_REAPPEARING;
    creature_play_pitched(SOUND_FADE, PITCH_FADE);
}

bool dying(Task* t)
{
    // The cell doubles as the "already started" mark: sound and drops come once, on the first
    // dying update. The bob no longer steps in this state, so drops and glow share the height the
    // body had when it died.
    if (t->anim_seq != JUMBOGHOST_CELL_DEAD) {
        creature_play_pitched(SOUND_DEFEAT, PITCH_DEFEAT);
        const float x = t->x + DROP_X, y = t->y + bob(t) + DROP_Y;
        drop_spawn_simple(t, t->ints[0] & 0xFF, t->ints[1] & 0xFF, x, y, DROP_WIDTH);
        drop_spawn(t, SECOND_DROP_KIND, 0, t->ints[5], x, y, DROP_WIDTH);
    }
    const bool first = t->anim_seq != JUMBOGHOST_CELL_DEAD;
    t->anim_seq = JUMBOGHOST_CELL_DEAD;
    return creature_glow_fade_step(t, first, t->work[JUMBOGHOST_WORK_COPY_ALPHA],
                                   t->floats[JUMBOGHOST_FLOAT_COPY_SCALE]);
}

}  // namespace

void jumboghost_create(Task* t)
{
    creature_init(t, look);
    t->floats[JUMBOGHOST_FLOAT_ANGLE] = float(FIRST_DEGREES) * DEG_TO_RAD;
    t->floats[JUMBOGHOST_FLOAT_TOP_SPEED] = float(t->ints[2] + 1) * SPEED_LEVEL;
    t->floats[JUMBOGHOST_FLOAT_COPY_SCALE] = 1.0f;
    t->work[JUMBOGHOST_WORK_DEGREES] = FIRST_DEGREES;
    t->work[JUMBOGHOST_WORK_COPY_ALPHA] = 255;
    for (int32_t v : {0, (foreground_depth - object_depth_base - SWELL_DEPTH_SHIFT) / 2, 180, 180, 360, 60, 0, 255,
                      0, 60, 0})
        task_push_int(v);
    creature_spawn_at(t->x + SWELL_AT, t->y + SWELL_AT);
    slot_spawn(t->list, fx_effect_sprite_create);
    creature_play_pitched(SOUND_SWELL, PITCH_SWELL);
}

void jumboghost_pick_spot(Task* t)
{
    obj_refresh_scroll(t);
    ghost_roamer_pick_spot(t, t->draw_x + BASE_X, t->draw_y + BASE_Y);
    // Without a player the body has moved already, but heading, target and mirroring keep their
    // earlier values.
    if (!(player_ref_valid && player_ref))
        return;
    const float px = player_ref->base_x, py = player_ref->base_y;
    float h = std::atan2(py - t->y, px - t->x);
    if (h < 0.0f)
        h += TWO_PI;
    t->floats[JUMBOGHOST_FLOAT_HEADING] = h;
    t->floats[JUMBOGHOST_FLOAT_TARGET_X] = px;
    t->floats[JUMBOGHOST_FLOAT_TARGET_Y] = py;
    t->orient = std::cos(h) < 0.0f ? 0 : CREATURE_MIRROR;
}

bool jumboghost_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case JUMBOGHOST_GATHERING:
        if (++t->work[JUMBOGHOST_WORK_TIMER] > SEND_EVERY)
            send_ghost(t);
        break;
    case JUMBOGHOST_FORMING:
        picture_step(t, PICTURE_EVERY);
        if (t->work[JUMBOGHOST_WORK_OUT] < 1) {
            t->state = JUMBOGHOST_SOLIDIFYING;
            t->work[JUMBOGHOST_WORK_OUT] = 0;
        } else if (t->work[JUMBOGHOST_WORK_OUT] < FORM_BELOW && creature_alpha(t) < 255) {
            // The body shows as the last ghosts come in: 29 left gives alpha 8, 1 left gives 232.
            // From there SOLIDIFYING runs 237, 242, 247, 252 and then sets 255.
            set_alpha(t, FORM_ALPHA - FORM_ALPHA_STEP * t->work[JUMBOGHOST_WORK_OUT]);
        }
        break;
    case JUMBOGHOST_SOLIDIFYING:
        picture_step(t, PICTURE_EVERY);
        if (creature_alpha(t) < SOLID_FROM) {
            set_alpha(t, creature_alpha(t) + SOLIDIFY_STEP);
        } else {
            set_alpha(t, 255);
            t->state = JUMBOGHOST_SHOWING;
            t->work[JUMBOGHOST_WORK_TIMER] = 0;
            t->work[JUMBOGHOST_WORK_OUT] = 0;
        }
        break;
    case JUMBOGHOST_SHOWING:
        picture_step(t, PICTURE_EVERY);
        if (++t->work[JUMBOGHOST_WORK_TIMER] > SHOW_FRAMES) {
            if (creature_alpha(t) != 0) {
                if (creature_alpha(t) == 255)
                    creature_play_pitched(SOUND_FADE, PITCH_FADE);
                set_alpha(t, creature_alpha(t) - FADE_STEP);
            } else {
                reappear_elsewhere(t);
            }
        }
        break;
    case JUMBOGHOST_REAPPEARING:
        picture_step(t, PICTURE_EVERY);
        if (creature_alpha(t) < 255) {
            set_alpha(t, creature_alpha(t) + FADE_STEP);
        } else {
            // The speed restarts here and is not reset on the way from charging to passing, so the
            // body carries its full speed through the target.
            t->floats[JUMBOGHOST_FLOAT_SPEED] = 0.0f;
            t->state = JUMBOGHOST_CHARGING;
        }
        break;
    case JUMBOGHOST_CHARGING: {
        charge_step(t);
        const float dx = t->x - t->floats[JUMBOGHOST_FLOAT_TARGET_X];
        const float dy = t->y - t->floats[JUMBOGHOST_FLOAT_TARGET_Y];
        t->floats[JUMBOGHOST_FLOAT_TO_X] = dx;
        t->floats[JUMBOGHOST_FLOAT_TO_Y] = dy;
        // Target and heading stay fixed during the charge, so the body flies a straight line
        // through the place the player had when the spot was picked.
        if (dx * dx + dy * dy < PASS_SQUARED) {
            t->state = JUMBOGHOST_PASSING;
            creature_play_pitched(SOUND_FADE, PITCH_FADE);
        }
        break;
    }
    case JUMBOGHOST_PASSING:
        charge_step(t);
        if (creature_alpha(t) != 0)
            set_alpha(t, creature_alpha(t) - PASS_FADE_STEP);
        else
            reappear_elsewhere(t);
        break;
    default:
        return dying(t);
    }
    bob_step(t);
    return true;
}

bool jumboghost_hit(Task* t)
{
    const HitRule rule = {
        .spark = {BOX.x, BOX.y + bob(t), BOX.width, BOX.height},
        .spark_kind = 1,
        .dying_state = JUMBOGHOST_DYING,
        .defeat_kind = -1,
    };
    creature_after_hit(t, rule);
    return true;
}

void jumboghost_post_update(Task* t)
{
    // While reappearing the body can first be hit at alpha 210, after 14 of the 17 steps; while
    // passing it drops out at 200, after 11 steps. The box follows the bob, as the drawing does.
    if (t->life > 0 && creature_alpha(t) > HITTABLE_ALPHA)
        creature_register_pair(t, {BOX.x, BOX.y + bob(t), BOX.width, BOX.height}, t->ints[4]);
}

void jumboghost_draw(Task* t)
{
    obj_refresh_scroll(t);
    // The dying glow has its own alpha in a work slot, so this test comes before the one on the
    // body's alpha.
    if (t->state == JUMBOGHOST_DYING) {
        ghost_glow_draw(t, GLOW_U, GLOW_V, GLOW_SIZE, t->floats[JUMBOGHOST_FLOAT_COPY_SCALE],
                        t->work[JUMBOGHOST_WORK_COPY_ALPHA], bob(t));
        return;
    }
    if (creature_alpha(t) == 0)
        return;
    gx_set_blend_preset(4);
    anim_draw_cell(JUMBOGHOST_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, bob(t));
}
