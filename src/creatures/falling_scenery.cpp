/*
 * Drives a piece of scenery that hangs until its placement's condition is met, then falls, lands,
 * lies for a while and fades, shatters or vanishes. creature154_update calls one handler per
 * state, and the handlers share a single timer that is zeroed before each stage that counts. The
 * post-update registers solid and contact boxes according to the state the update left. Flag
 * actions 1 to 3 are applied as the stages finish, and creature154_destroy applies some of those
 * still due if the object is removed early.
 */
#include "creatures/falling_scenery.h"

#include "audio/se.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "effects/fx.h"
#include "gimmicks/gimmick.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/bossroom_state.h"
#include "world/coll.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/tilegfx.h"

namespace {

constexpr int32_t SCREEN_W = 640, SCREEN_H = 480;
// Side of a dynamic grid cell in pixels. fill_grid divides by it as integers, so a body 64 px wide
// covers 6 cells.
constexpr int32_t CELL = 10;
constexpr uint8_t GRID_SOLID = 128, GRID_OPEN = 0;
constexpr int32_t DAMAGE_OVERWHELMING = 10000;
constexpr int SOUND_PRIORITY_FLAGGED = 0;
// 255 / 15 = 17 exactly, so the unclamped subtraction in final_phase lands on 0; a step that does
// not divide 255 would wrap past it.
constexpr int ALPHA_STEP = 15;
constexpr float TURN_FRAMES = 60.0f;  // p8 is degrees a second
// The solid box spans 10 more on the left and 9 more on the right than the body.
constexpr float SOLID_LEFT = -10.0f, SOLID_WIDER = 19.0f;
// The contact box sits inside the body.
constexpr CreatureRect CONTACT_INSET = {5, 22, -11, -20};

// Indexes into the placement's ints. The acceleration and top speed are in hundredths of a pixel
// per update, so 25 means 0.25.
enum : int {
    P_DEPTH = 0,
    P_QUIET = 1,
    P_WIDTH = 2,
    P_HEIGHT = 3,
    P_DELAY = 4,
    P_ACCEL = 5,
    P_TOP_SPEED = 6,
    P_LIE = 7,
    P_TURN = 8,
    P_STOP_ANGLE = 9,
    P_FINAL = 10,
    P_END_MODE = 11,
    P_SOURCE = 12,
    P_ROOM = 13,
    P_PICTURE = 14,  // 14..17
    P_SOUND_TRIGGER = 18,
    P_SOUND_LAND = 19,
    P_DAMAGE_MODE = 20,
    P_DAMAGE = 21,
    P_SOLID_WAITING = 22,
    P_SOLID_FALLING = 23,
    P_CREATURE_CONTACT = 24,
};

// The routes' actions of the placement.
enum : int { ACTION_LANDED = 1, ACTION_END = 2, ACTION_LAST = 3 };

void apply(Task* t, int first, int last)
{
    for (int i = first; i <= last; i++)
        flag_apply(flag_action_at(t, i));
}

// Maps the placement's depth to odd offsets with a gap above 0: -2, -1, 0, 1, 2 become -5, -3, -1,
// 11, 13.
int32_t depth_offset(int32_t p0)
{
    return p0 < 0 ? 2 * p0 - 1 : p0 == 0 ? -1 : 2 * p0 + 9;
}

int32_t contact_damage(const Task* t)
{
    const int32_t amount = t->ints[P_DAMAGE];
    switch (t->ints[P_DAMAGE_MODE]) {
    case 0:
        return amount;
    case 1:
        // A percentage of the player's maximum life times 32: with a maximum of 10 and an amount
        // of 50 this gives 320 x 50 / 100 = 160. The 16-bit cast holds up to a maximum of 1023.
        return amount * int32_t(int16_t(player_max_life * 32)) / 100;
    default:
        return DAMAGE_OVERWHELMING;
    }
}

bool sounds_at_end(const Task* t)
{
    const int32_t mode = t->ints[P_END_MODE];
    return mode == CREATURE154_END_SOUND_FADE || mode == CREATURE154_END_SHATTER;
}

void play_flagged(int32_t id)
{
    // A negative id means that the placement has no sound for this event.
    if (id >= 0)
        se_play(id, SOUND_PRIORITY_FLAGGED);
}

// The body's cells in the dynamic grid, at a screen point.
void fill_grid(const Task* t, float x, float y, uint8_t value)
{
    coll_dyngrid_fill(x, y, t->ints[P_WIDTH] / CELL, t->ints[P_HEIGHT] / CELL, value);
}

void waiting(Task* t)
{
    if (!flag_action_done_first(t))
        return;
    t->work[CREATURE154_WORK_TIMER] = 0;
    t->state = CREATURE154_TRIGGERED;
    play_flagged(t->ints[P_SOUND_TRIGGER]);
}

void triggered(Task* t)
{
    // The fall starts once the timer passes p4, so p4 = 0 still spends one update in this state.
    if (++t->work[CREATURE154_WORK_TIMER] <= t->ints[P_DELAY])
        return;
    t->state = CREATURE154_FALLING;
    // The cells filled at creation are opened before the body moves; otherwise they would stay
    // solid in the place it has left.
    if (t->ints[P_SOLID_WAITING] != 0)
        fill_grid(t, t->x - t->draw_x, t->y - t->draw_y, GRID_OPEN);
}

// Adds the step to a signed angle and holds it at the stop angle, which needs the same sign as the
// step. With p8 = -90 and p9 = -45 the step is -1.5, the stop is reached after 30 updates and the
// drawn angle is -45 + 360 = 315. A step of 0 leaves the angle at 0.
void turn(Task* t)
{
    const float step = t->floats[CREATURE154_FLOAT_TURN_STEP], stop = t->floats[CREATURE154_FLOAT_STOP_ANGLE];
    float& turned = t->floats[CREATURE154_FLOAT_TURNED];
    turned += step;
    if ((step < 0.0f && turned < stop) || (step > 0.0f && turned > stop))
        turned = stop;
    const float rotation = turned < 0.0f ? turned + 360.0f : turned;
    t->floats[CREATURE154_FLOAT_ROTATION] = rotation;
    t->work[CREATURE154_WORK_ROTATION] = int32_t(rotation);
}

void falling(Task* t)
{
    float& speed = t->floats[CREATURE154_FLOAT_SPEED];
    speed += t->floats[CREATURE154_FLOAT_ACCEL];
    if (speed > t->floats[CREATURE154_FLOAT_TOP_SPEED])
        speed = t->floats[CREATURE154_FLOAT_TOP_SPEED];
    t->y += speed;
    // Probed after the move. A negative distance is the depth sunk into the floor, so adding it
    // sets the body on the surface. Landing also drops the rotation to 0, so the body lies
    // straight however far it had turned.
    const float d = coll_floor_distance(nullptr, t, 0.0f, 0.0f, t->ints[P_WIDTH] - 1, t->ints[P_HEIGHT]);
    if (d < 0.0f) {
        t->y += d;
        t->state = CREATURE154_LANDED;
        t->work[CREATURE154_WORK_TIMER] = 0;
        t->work[CREATURE154_WORK_ROTATION] = 0;
        speed = 0.0f;
        t->floats[CREATURE154_FLOAT_ROTATION] = 0.0f;
        apply(t, ACTION_LANDED, ACTION_LANDED);
        play_flagged(t->ints[P_SOUND_LAND]);
        return;
    }
    const float sy = t->y - t->draw_y;
    // A body that leaves the screen will never land or reach its final phase, so all three actions
    // are applied here at once. The ended state makes the next update return false.
    if (sy > float(SCREEN_H) || sy < 0.0f) {
        t->state = CREATURE154_ENDED;
        apply(t, ACTION_LANDED, ACTION_LAST);
        return;
    }
    turn(t);
}

void lying(Task* t)
{
    if (++t->work[CREATURE154_WORK_TIMER] <= t->ints[P_LIE])
        return;
    t->work[CREATURE154_WORK_TIMER] = 0;
    t->state = CREATURE154_FINAL;
    if (sounds_at_end(t)) {
        // In the two sounding modes the full layers stay off until this moment; the other modes
        // have them on from creation.
        t->work[CREATURE154_WORK_FULL_LAYERS] = 1;
        if (t->ints[P_QUIET] == 0)
            se_play(CREATURE154_SOUND_END, CREATURE_SOUND_PRIORITY);
    }
}

void final_phase(Task* t)
{
    // The timer stops at p10 and is not reset, so each later update goes straight to the switch
    // and a fade can take one step per update.
    if (t->work[CREATURE154_WORK_TIMER] < t->ints[P_FINAL]) {
        t->work[CREATURE154_WORK_TIMER]++;
        return;
    }
    switch (t->ints[P_END_MODE]) {
    case CREATURE154_END_FADE:
    case CREATURE154_END_SOUND_FADE:
        // From full alpha the fade takes 17 updates; the next one finds 0 and applies the last
        // actions.
        if (creature_alpha(t) != 0) {
            for (auto& c : t->sprite.corner_colours)
                c[3] = uint8_t(c[3] - ALPHA_STEP);
            return;
        }
        break;
    case CREATURE154_END_SHATTER:
        // The quiet parameter suppresses the particles and pieces as well as the end sound.
        if (t->ints[P_QUIET] == 0) {
            const float* pic = &t->floats[CREATURE154_FLOAT_PICTURE];
            const int32_t depth = t->ints[P_DEPTH];
            fx_spawn_burst_particles(t->list, t->view, depth - 1, t->x, t->y, pic[2], pic[3]);
            fx_spawn_shatter_pieces(t->list, t->view, depth, t->x, t->y, pic[2], pic[3]);
        }
        break;
    default:
        break;
    }
    apply(t, ACTION_END, ACTION_LAST);
    t->state = CREATURE154_ENDED;
}

// The solid box over the body, turned with it about its centre.
void solid_box(Task* t, float sx, float sy, float carry_y, int32_t kind)
{
    const float w = float(t->ints[P_WIDTH]) + SOLID_WIDER, h = float(t->ints[P_HEIGHT]);
    const float x = sx + SOLID_LEFT;
    // The pivot is the centre of the widened box, half a pixel left of the body's: a body 64 wide
    // gives a box 83 wide from -10, with its centre at 31.5 instead of 32.
    coll_solidbox_add(x, sy, w, h, t->floats[CREATURE154_FLOAT_ROTATION], w / 2.0f, h / 2.0f, t, 0.0f,
                      carry_y, kind);
}

}  // namespace

void creature154_create(Task* t)
{
    const int32_t source = t->ints[P_SOURCE];
    // This one test picks both the sprite set-up and the draw function. They have to agree,
    // because creature154_draw_tiles uses the room pointer, which is null for a single picture.
    const bool tiled = source >= CREATURE154_FIRST_TILED_SOURCE || source < 0;
    CreatureLook look = {
        .depth_offset = depth_offset(t->ints[P_DEPTH]),
        .life_param = -1,
        .facing_param = -1,
        .work_slots = CREATURE154_WORK_SLOTS,
        .float_slots = CREATURE154_FLOAT_SLOTS,
        .update = creature154_update,
        .draw = tiled ? creature154_draw_tiles : creature154_draw,
        .destroy = creature154_destroy,
        .post_update = creature154_post_update,
    };
    look.pause_mask = t->ints[P_CREATURE_CONTACT] != 0 ? CREATURE_PAUSE_MASK : TASK_PAUSE_TRANSITION;
    creature_init(t, look);
    t->orient = 0;
    if (tiled) {
        room_init_tile_sprite(&t->sprite, t->field_buf);
        t->sprite.width = t->sprite.height = float(TILE_PIXELS);
        t->ptrs[CREATURE154_PTR_ROOM] = gim_tiled_room(t->ints[P_ROOM]);
    } else {
        gim_init_picture_sprite(t, source);
        t->ptrs[CREATURE154_PTR_ROOM] = nullptr;
    }
    t->work[CREATURE154_WORK_FULL_LAYERS] = sounds_at_end(t) ? 0 : 1;
    // Worked out once at creation, so a later change of the player's maximum life does not alter
    // it. The result has to fit in 16 bits.
    t->work[CREATURE154_WORK_DAMAGE] = int16_t(contact_damage(t));
    for (int i = 0; i < 4; i++)
        t->floats[CREATURE154_FLOAT_PICTURE + i] = float(t->ints[P_PICTURE + i]);
    t->floats[CREATURE154_FLOAT_WIDTH] = float(t->ints[P_WIDTH]);
    t->floats[CREATURE154_FLOAT_HEIGHT] = float(t->ints[P_HEIGHT]);
    t->floats[CREATURE154_FLOAT_ACCEL] = float(t->ints[P_ACCEL]) / 100.0f;
    t->floats[CREATURE154_FLOAT_TURN_STEP] = float(t->ints[P_TURN]) / TURN_FRAMES;
    t->floats[CREATURE154_FLOAT_TOP_SPEED] = float(t->ints[P_TOP_SPEED]) / 100.0f;
    t->floats[CREATURE154_FLOAT_STOP_ANGLE] = float(t->ints[P_STOP_ANGLE]);
    // The grid takes screen points, found here as the world position modulo the screen size: x
    // 1000 gives 360.
    if (t->ints[P_SOLID_WAITING] != 0)
        fill_grid(t, float(int32_t(t->x) % SCREEN_W), float(int32_t(t->y) % SCREEN_H), GRID_SOLID);
}

bool creature154_update(Task* t)
{
    obj_refresh_scroll(t);
    // The arena's drift is added in every state, so the body moves with the arena even while it
    // hangs or lies.
    t->x += arena_drift.x;
    t->y += arena_drift.y;
    switch (t->state) {
    case CREATURE154_WAITING:
        waiting(t);
        break;
    case CREATURE154_TRIGGERED:
        triggered(t);
        break;
    case CREATURE154_FALLING:
        falling(t);
        break;
    case CREATURE154_LANDED:
        lying(t);
        break;
    case CREATURE154_FINAL:
        final_phase(t);
        break;
    default:
        return false;
    }
    return true;
}

void creature154_post_update(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    switch (t->state) {
    case CREATURE154_WAITING:
    case CREATURE154_TRIGGERED:
        // The solid box exists only while hanging or falling, each under its own parameter; after
        // landing no box is registered.
        if (t->ints[P_SOLID_WAITING] != 0)
            solid_box(t, sx, sy, 0.0f, CREATURE154_SOLID_KIND_WAITING);
        return;
    case CREATURE154_FALLING: {
        const float w = float(t->ints[P_WIDTH]), h = float(t->ints[P_HEIGHT]);
        // The inset is added to the body's size, so the width has to exceed 11 and the height 20
        // for a box with an area. A body 64 wide is covered from 5 to 58.
        hitbox_add(0, t, sx + CONTACT_INSET.x, sy + CONTACT_INSET.y, w + CONTACT_INSET.width,
                   h + CONTACT_INSET.height, t->work[CREATURE154_WORK_DAMAGE],
                   t->ints[P_CREATURE_CONTACT] != 0 ? HITBOX_CREATURE_ATTACK : HITBOX_CONTACT_DAMAGE);
        // The fall speed is passed along with the solid box, where the hanging body passes 0.
        if (t->ints[P_SOLID_FALLING] != 0)
            solid_box(t, sx, sy, t->floats[CREATURE154_FLOAT_SPEED], 0);
        return;
    }
    default:
        return;
    }
}

void creature154_draw(Task* t)
{
    obj_prepare_draw(t);
    const float* pic = &t->floats[CREATURE154_FLOAT_PICTURE];
    SpriteRecord* s = &t->sprite;
    sprite_set_uv_rect(s, pic[0], pic[1], pic[2], pic[3]);
    // After obj_prepare_draw these fields serve as the screen position, not as the scroll
    // subtracted in the post-update.
    const float sx = t->draw_x, sy = t->draw_y;
    // The turn is about the centre of the picture, whose size may differ from the body's width and
    // height.
    math_set_rotation_about(float(t->work[CREATURE154_WORK_ROTATION]), sx + pic[2] / 2.0f, sy + pic[3] / 2.0f);
    gx_begin(GX_QUADS, 4);
    sprite_emit_quad_transformed(s, sx, sy, t->z, creature_alpha(t), 0);
    gx_end();
}

void creature154_draw_tiles(Task* t)
{
    sprite_bind_texture(&t->sprite);
    obj_screen_position(t);
    const float* pic = &t->floats[CREATURE154_FLOAT_PICTURE];
    tilegfx_draw_tiled_fill(t, static_cast<const RoomMap*>(t->ptrs[CREATURE154_PTR_ROOM]),
                            float(t->work[CREATURE154_WORK_ROTATION]), 0.0f, 0.0f, pic[0], pic[1], pic[2], pic[3],
                            t->work[CREATURE154_WORK_FULL_LAYERS] != 0);
}

void creature154_destroy(Task* t)
{
    // Removal before landing still applies actions 1 and 2, and after landing action 2. A waiting
    // body has triggered nothing, and an ended one has applied its actions already, so neither
    // adds any here.
    switch (t->state) {
    case CREATURE154_TRIGGERED:
    case CREATURE154_FALLING:
        apply(t, ACTION_LANDED, ACTION_END);
        break;
    case CREATURE154_LANDED:
    case CREATURE154_FINAL:
        apply(t, ACTION_END, ACTION_END);
        break;
    default:
        break;
    }
    slot_release(t, t->life);
}
