// Guardian 5's beam attack: the charge glow whose six sparks shoot again and
// again from two points of the machine into its muzzle, the muzzle flash that
// swells once the charge time is over, and the emitter that sends a segment of
// the beam out every second frame, 40 px a step, until the body ends it.
#include "guardians/guardian5/guardian5.h"

#include <cmath>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

constexpr float PI = 3.14159265358979f, DEG = PI / 180.0f;

// The _PTR_, _INT_, _WORK_, _FLOAT_ and _VAR_ values are indexes into the arrays of a task or
// sub-slot. For the _PTR_, _INT_ and pushed _FLOAT_ ones the order is also the order in which the
// spawner pushes the arguments.
enum : int32_t {
    BLEND_ADD = 4,
    SPARKS = 6,
    SPARK_STEP = 30,
    BEAM_ATTRIBUTE = 8,
    MUZZLE_PART = 16,
    SOURCE_GLOW_UP = 51,
    FADE_STEP = 15,
    CELL_SOURCE = 83,
    CELL_CORE = 84,
    CELL_SPARK = 86,
    CELL_EMITTER = 68,
    CELL_SEGMENT = 59,
    CELL_SEGMENT_KIND0 = 61,
    CELL_SEGMENT_KIND2 = 60,
    // Charge slots.
    CHARGE_PTR_BODY = 0,
    CHARGE_PTR_SPARKS = 1,
    CHARGE_PTR_FLASH = 2,
    CHARGE_INT_TIME = 0,
    CHARGE_INT_DAMAGE = 1,
    CHARGE_WORK_TIMER = 0,
    CHARGE_WORK_BODY_SERIAL = 1,
    CHARGE_WORK_FLYING = 2,
    CHARGE_WORK_SOURCE_GLOW = 3,
    CHARGE_WORK_CORE_ALPHA = 4,
    CHARGE_WORK_ALPHA_FALLING = 5,
    CHARGE_WORK_SCALE_FALLING = 6,
    CHARGE_WORK_FLASH_SERIAL = 7,
    CHARGE_FLOAT_SCALE = 0,
    CHARGE_FLOAT_MUZZLE_X = 1,
    CHARGE_FLOAT_MUZZLE_Y = 2,
    // The order of these states matters: the flash and pulse test for a state above BEAM_ON to
    // learn that the charge is fading.
    CHARGING = 0,
    SPARKS_FINISH = 1,
    WAITING = 2,
    BEAM_ON = 3,
    FADING = 4,
    // Spark sub-slot.
    SPARK_PTR_CHARGE = 0,
    SPARK_INT_INDEX = 0,
    SPARK_FLOAT_START_X = 0,
    SPARK_FLOAT_START_Y = 1,
    SPARK_FLOAT_HEADING = 2,
    SPARK_FLOAT_COS = 3,
    SPARK_FLOAT_SIN = 4,
    SPARK_FLOAT_LENGTH = 5,
    SPARK_VAR_TRAVELLED = 0,
    SPARK_VAR_STATE = 1,
    SPARK_VAR_COUNTER = 2,
    SPARK_VAR_DELAY = 3,
    SPARK_WAITING = 0,
    SPARK_FLYING = 1,
    SPARK_DONE = 2,
    // Muzzle flash slots.
    FLASH_PTR_CHARGE = 0,
    FLASH_PTR_BODY = 1,
    FLASH_INT_DEPTH = 0,
    FLASH_INT_LAYER = 1,
    FLASH_WORK_CHARGE_SERIAL = 1,
    FLASH_WORK_ALPHA = 2,
    FLASH_FLOAT_SIZE = 0,
    // Emitter and segment slots.
    BEAM_PTR_BODY = 0,
    // The emitter and its segments share these indexes, and boxes_across relies on the tilt being
    // float 0 in both.
    BEAM_INT_PERIOD = 0,
    BEAM_INT_DAMAGE = 1,
    BEAM_INT_KIND = 2,
    BEAM_WORK_FRAMES = 0,
    BEAM_WORK_BODY_SERIAL = 1,
    BEAM_WORK_KIND = 2,
    BEAM_FLOAT_TILT = 0,
    BEAM_FLOAT_DIRECTION = 1,
    BEAM_FLOAT_COS = 2,
    BEAM_FLOAT_SIN = 3,
    // In a segment floats 1 and 2 hold the step, in the places where the emitter keeps its
    // direction and cosine.
    SEGMENT_FLOAT_STEP_X = 1,
    SEGMENT_FLOAT_STEP_Y = 2,
};

// The sparks' two sources and the point they aim at, about the body's origin.
constexpr float SOURCE_X = 150.0f, SOURCE_A_Y = 22.0f, SOURCE_B_Y = 278.0f, AIM_X = 26.0f, AIM_Y = 150.0f;
// Distances along the beam: the glow sits 48 px out from part 16, the emitter 80 px, and a new
// segment starts 50 px beyond the emitter, so 130 px from the part.
constexpr float MUZZLE_OUT = 48.0f, EMITTER_OUT = 80.0f, SEGMENT_OUT = 50.0f, SEGMENT_STEP = 40.0f;

// Gives null once the task noted under that serial is gone. The flash uses it for its charge too,
// not only for a body.
Task* body_of(const Task* t, int ptr, int serial)
{
    return TaskRef(t->ptrs[ptr], t->work[serial]).get();
}

// The muzzle point about the body: part 16 and `out` px along its angle turned back.
void muzzle(const Task* body, float out, float& x, float& y)
{
    // The result is relative to the body, so callers add the body's position. With a part angle of
    // 0 the turned angle is 180, which puts the point 48 px to the left of the part.
    const GuardianPartPose p = guardian_part_pose(guardian5_model(body, GUARDIAN5_PTR_FIRST), MUZZLE_PART);
    const float a = (p.angle + 180.0f) * DEG;
    x = p.x + out * std::cos(a);
    y = p.y + out * std::sin(a);
}

// The box line across the beam: the tilt turned by a right angle.
float across(float tilt)
{
    // A tilt of 30 gives 300 and a tilt of 120 gives 210. The two branches point opposite ways
    // along the same line, which makes no difference to the boxes because their offsets are
    // symmetrical about 0.
    return tilt < 90.0f ? tilt + 270.0f : tilt + 90.0f;
}

// Registers a row of boxes centred on the task, in screen coordinates. Only the centres follow the
// tilt; the boxes keep their width and height. At tilt 0 the line angle is 270, so an offset of 20
// lies 20 px above the centre and -20 lies 20 px below.
void boxes_across(const Task* t, int32_t damage, float w, float h, const float* offsets, int count)
{
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float a = across(t->floats[BEAM_FLOAT_TILT]) * DEG, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < count; i++)
        hitbox_register(HITBOX_CREATURE_ATTACK, damage, t->x - vx - w / 2.0f - 0.5f + offsets[i] * c,
                        t->y - vy - h / 2.0f - 0.5f + offsets[i] * s, w, h, const_cast<Task*>(t), 0, BEAM_ATTRIBUTE,
                        0);
}

// Makes the glow breathe. The scale swings between about 0.7 and 1.0 by 0.075 a step: from 0.8 it
// goes to 0.875, 0.95 and 1.025, then turns.
void pulse(Task* c)
{
    float& scale = c->floats[CHARGE_FLOAT_SCALE];
    int32_t& scale_falling = c->work[CHARGE_WORK_SCALE_FALLING];
    if (scale_falling == 0) {
        scale += 0.075f;
        if (scale > 1.0f)
            scale_falling = 1;
    } else {
        scale -= 0.075f;
        if (scale < 0.7f)
            scale_falling = 0;
    }
    // Past BEAM_ON the charge update lowers the same alpha to end the glow, and the pulse must not
    // raise it again.
    if (c->state > BEAM_ON)
        return;
    int32_t& alpha = c->work[CHARGE_WORK_CORE_ALPHA];
    int32_t& falling = c->work[CHARGE_WORK_ALPHA_FALLING];
    if (falling == 0) {
        alpha += FADE_STEP;
        // The first rise goes from 0 to 240 in 16 steps and is then set to 255. After that the
        // alpha swings between 255 and 165.
        if (alpha >= 240) {
            alpha = 255;
            falling = 1;
        }
    } else {
        alpha -= FADE_STEP;
        if (alpha < 181) {
            alpha = 165;
            falling = 0;
        }
    }
}

// The floor is exactly 0, because WAITING tests for glow == 0. From 255 the glow takes 16 steps
// down to 15 and one more to 0.
void dim_sources(Task* c)
{
    int32_t& glow = c->work[CHARGE_WORK_SOURCE_GLOW];
    glow = glow < 16 ? 0 : glow - FADE_STEP;
}

// Needs the muzzle offset that guardian5_charge_update works out earlier in the same step. The
// pushes fill the flash's slots in order: charge, body, depth, layer.
void spawn_muzzle_flash(Task* c, const Task* body)
{
    world_spawn_at(body->x + c->floats[CHARGE_FLOAT_MUZZLE_X], body->y + c->floats[CHARGE_FLOAT_MUZZLE_Y]);
    task_push_ptr(c);
    task_push_ptr(const_cast<Task*>(body));
    task_push_int(c->depth);
    task_push_int(c->layer);
    Task* flash = slot_spawn(c->list, guardian5_muzzle_flash_create);
    c->ptrs[CHARGE_PTR_FLASH] = flash;
    // The serial lets the charge notice later that the flash has ended, before it writes a
    // position into it.
    c->work[CHARGE_WORK_FLASH_SERIAL] = flash ? int32_t(flash->serial) : 0;
}

SubSlotPool* sparks_of(const Task* c)
{
    return static_cast<SubSlotPool*>(c->ptrs[CHARGE_PTR_SPARKS]);
}

// Calls fn for the sparks on their way only, so a waiting or finished spark is neither drawn nor
// able to hit. A missing pool gives no calls.
template <typename Fn>
void each_flying(const Task* c, Fn fn)
{
    const SubSlotPool* pool = sparks_of(c);
    for (int32_t i = 0; pool && i < pool->count; i++) {
        const SubSlot& s = pool->slots[i];
        if (s.active && s.vars[SPARK_VAR_STATE].i == SPARK_FLYING)
            fn(s);
    }
}

}  // namespace

// ================================================================ charge

void guardian5_charge_create(Task* c)
{
    Task* body = static_cast<Task*>(c->ptrs[CHARGE_PTR_BODY]);
    c->work[CHARGE_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    c->depth = body ? body->depth : object_depth_base;
    // The depth is narrowed to 16 bits on its way to z, as in the other tasks here.
    c->z = float(int16_t(c->depth));
    c->layer = (body ? body->layer : 0) + 1;
    guardian5_init_sprite(c);
    c->floats[CHARGE_FLOAT_SCALE] = 0.8f;
    c->floats[CHARGE_FLOAT_MUZZLE_X] = AIM_X;
    c->floats[CHARGE_FLOAT_MUZZLE_Y] = AIM_Y;
    for (int i = 0; i <= 7; i++)
        c->work[i] = 0;
    // Stored again because the loop above clears work 0 to 7, and the body's serial is work 1.
    // With 0 left there the first update would not find the body.
    c->work[CHARGE_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    c->ptrs[CHARGE_PTR_FLASH] = nullptr;
    c->anim_seq = 87;
    c->life = 0;
    c->state = CHARGING;
    c->pause_mask = TASK_PAUSE_TRANSITION;
    c->update_fn = guardian5_charge_update;
    c->post_update_fn = guardian5_charge_post_update;
    c->queue_draw_fn = drawq_enqueue_layered;
    c->draw_fn = guardian5_charge_draw;
    c->destroy_fn = obj_destroy_free_pool_p1;
    c->after_hit_fn = nullptr;
    SubSlotPool* pool = task_subslot_pool_create(SPARKS);
    c->ptrs[CHARGE_PTR_SPARKS] = pool;
    // The sparks are needed as a full set; with a smaller pool nothing below is set up and the
    // replaced update ends the task on its first step.
    if (!pool || pool->count < SPARKS) {
        // The heap could not give the sparks: the charge ends at once.
        c->update_fn = [](Task*) { return false; };
        return;
    }
    const float bx = body ? body->x : c->x, by = body ? body->y : c->y;
    for (int i = 0; i < SPARKS; i++) {
        // Sparks 0 to 2 start from the upper source and 3 to 5 from the lower one, placed in the
        // world by the body's position now.
        world_spawn_at(bx + SOURCE_X, by + (i < 3 ? SOURCE_A_Y : SOURCE_B_Y));
        task_push_ptr(c);
        task_push_int(i);
        task_subslot_start(pool, guardian5_spark_init);
    }
}

// Works out the straight path once. From the upper source dx is -124 and dy 128, so the length is
// about 178 px and the heading about 134 degrees; the lower source mirrors it with dy -128.
void guardian5_spark_init(SubSlot* s)
{
    const bool upper = s->ints[SPARK_INT_INDEX] < 3;
    const float dx = AIM_X - SOURCE_X, dy = AIM_Y - (upper ? SOURCE_A_Y : SOURCE_B_Y);
    const float d = std::sqrt(dx * dx + dy * dy);
    s->floats[SPARK_FLOAT_START_X] = s->x;
    s->floats[SPARK_FLOAT_START_Y] = s->y;
    s->floats[SPARK_FLOAT_HEADING] = std::atan2(dy, dx) / DEG;
    s->floats[SPARK_FLOAT_COS] = dx / d;
    s->floats[SPARK_FLOAT_SIN] = dy / d;
    // The path is cut one step short so that a spark vanishes before the aim point. With a limit
    // of about 148 it is shown at 30, 60, 90 and 120 px, and 150 is already too far.
    s->floats[SPARK_FLOAT_LENGTH] = d - float(SPARK_STEP);
    s->vars[SPARK_VAR_TRAVELLED].f = 0.0f;
    s->vars[SPARK_VAR_STATE].i = SPARK_WAITING;
    s->vars[SPARK_VAR_COUNTER].i = 0;
    // The index serves as the delay before the first flight, so the sparks leave one step after
    // another. It is cleared at launch, and the later flights follow without a wait while the
    // stagger stays.
    s->vars[SPARK_VAR_DELAY].i = s->ints[SPARK_INT_INDEX];
    s->update_fn = guardian5_spark_update;
}

// Moves one spark through waiting and flying, over and over while the charge is charging. It runs
// inside guardian5_charge_update, and each spark in flight adds itself to the count which the
// charge reads right afterwards.
bool guardian5_spark_update(SubSlot* s)
{
    Task* c = static_cast<Task*>(s->ptrs[SPARK_PTR_CHARGE]);
    float& travelled = s->vars[SPARK_VAR_TRAVELLED].f;
    int32_t& state = s->vars[SPARK_VAR_STATE].i;
    const auto place = [&] {
        // The place is computed from the start point and the whole distance each time, so rounding
        // does not build up and the path does not follow a moving body.
        s->x = s->floats[SPARK_FLOAT_START_X] + travelled * s->floats[SPARK_FLOAT_COS];
        s->y = s->floats[SPARK_FLOAT_START_Y] + travelled * s->floats[SPARK_FLOAT_SIN];
        c->work[CHARGE_WORK_FLYING]++;
    };
    if (state == SPARK_WAITING) {
        // The launch does not look at the charge's state, so a spark caught waiting when the
        // charge time runs out still makes one last flight.
        int32_t& counter = s->vars[SPARK_VAR_COUNTER].i;
        if (counter < s->vars[SPARK_VAR_DELAY].i) {
            counter++;
            return true;
        }
        state = SPARK_FLYING;
        travelled = float(SPARK_STEP);
        s->vars[SPARK_VAR_DELAY].i = 0;
        place();
        return true;
    }
    if (state != SPARK_FLYING)
        return true;
    travelled += float(SPARK_STEP);
    if (travelled <= s->floats[SPARK_FLOAT_LENGTH]) {
        // The end of the path is the only point at which a spark stops for good, so a flight
        // already begun is finished even after the charge time is over.
        place();
    } else if (c->state != CHARGING) {
        state = SPARK_DONE;
    } else {
        // The next step launches it again, since its delay is now 0. One round is therefore five
        // steps: four shown and one at the end of the path.
        state = SPARK_WAITING;
        travelled = 0.0f;
        s->vars[SPARK_VAR_COUNTER].i = 0;
    }
    return true;
}

// The steps depend on their order: the muzzle point is found first, then the flash is moved, then
// the sparks run, and only then the state is judged from the number of sparks in flight. The
// charge passes through charging, the last sparks, waiting, the beam and the fade.
bool guardian5_charge_update(Task* c)
{
    const Task* body = body_of(c, CHARGE_PTR_BODY, CHARGE_WORK_BODY_SERIAL);
    // Without a living body the charge ends at once, with no fade.
    if (!body || body->life < 1)
        return false;
    c->x = body->x;
    c->y = body->y;
    muzzle(body, MUZZLE_OUT, c->floats[CHARGE_FLOAT_MUZZLE_X], c->floats[CHARGE_FLOAT_MUZZLE_Y]);
    if (Task* flash = TaskRef(c->ptrs[CHARGE_PTR_FLASH], c->work[CHARGE_WORK_FLASH_SERIAL]).get()) {
        flash->x = body->x + c->floats[CHARGE_FLOAT_MUZZLE_X];
        flash->y = body->y + c->floats[CHARGE_FLOAT_MUZZLE_Y];
    }
    // The sparks count themselves anew on each run, so the count must be cleared just before it;
    // otherwise it would never reach 0 in SPARKS_FINISH.
    c->work[CHARGE_WORK_FLYING] = 0;
    task_subslot_pool_run(sparks_of(c));
    int32_t& glow = c->work[CHARGE_WORK_SOURCE_GLOW];
    switch (c->state) {
    case CHARGING:
        // The glow of the sources reaches its full 255 in five steps of 51 and is held there.
        glow = glow + SOURCE_GLOW_UP > 255 ? 255 : glow + SOURCE_GLOW_UP;
        // The count is raised before the test, so a charge time of 60 ends on step 61.
        if (++c->work[CHARGE_WORK_TIMER] > c->ints[CHARGE_INT_TIME]) {
            c->state = SPARKS_FINISH;
            spawn_muzzle_flash(c, body);
        }
        break;
    case SPARKS_FINISH:
        dim_sources(c);
        if (c->work[CHARGE_WORK_FLYING] == 0)
            c->state = WAITING;
        break;
    case WAITING:
        dim_sources(c);
        // Both conditions are needed: the sources must be dark, and the body must have entered its
        // beam mode. Until then the core goes on pulsing.
        if (glow == 0 && body->work[GUARDIAN5_WORK_MODE] == GUARDIAN5_MODE_BEAM)
            c->state = BEAM_ON;
        break;
    case BEAM_ON: {
        const AnimInstance* first = guardian5_model(body, GUARDIAN5_PTR_FIRST);
        // The glow starts to fade when the body leaves the beam mode or its first model passes key
        // 10, whichever comes first. With no model only the mode counts.
        if (body->work[GUARDIAN5_WORK_MODE] != GUARDIAN5_MODE_BEAM || (first && first->key > 10))
            c->state = FADING;
        break;
    }
    default: {
        // The fade starts from wherever the pulse left the alpha: from 255 it ends on the 16th
        // step, from 165 on the 10th.
        int32_t& alpha = c->work[CHARGE_WORK_CORE_ALPHA];
        alpha -= FADE_STEP;
        if (alpha < 16)
            return false;
        break;
    }
    }
    pulse(c);
    return true;
}

// Gives each spark in flight a box 15 px square about its position, moved into screen coordinates
// by the scroll.
void guardian5_charge_post_update(Task* c)
{
    float vx, vy;
    room_get_scroll(c->view, &vx, &vy);
    each_flying(c, [&](const SubSlot& s) {
        hitbox_register(HITBOX_CREATURE_ATTACK, c->ints[CHARGE_INT_DAMAGE], s.x - vx - 8.0f, s.y - vy - 8.0f, 15.0f,
                        15.0f, c, 0, BEAM_ATTRIBUTE, 0);
    });
}

void guardian5_charge_draw(Task* c)
{
    float vx, vy;
    room_get_scroll(c->view, &vx, &vy);
    gx_set_blend_preset(BLEND_ADD);
    // A spark is turned to its heading about its own position, so the picture points along its
    // path.
    each_flying(c, [&](const SubSlot& s) {
        const float px = s.x - vx, py = s.y - vy;
        guardian5_cell_quad(c, CELL_SPARK, px - 30.0f, py - 3.0f, 0.0f, 0.0f, 255, 0, true,
                            s.floats[SPARK_FLOAT_HEADING], px, py);
    });
    const int32_t glow = c->work[CHARGE_WORK_SOURCE_GLOW];
    // The heights 12 and 268 and the 140 across are the two source points less 10 px each way, so
    // the glow is placed around the spot where the sparks appear.
    if (glow > 0)
        for (float y : {12.0f, 268.0f})
            guardian5_cell_quad(c, CELL_SOURCE, c->x - vx + 140.0f, c->y - vy + y, 0.0f, 0.0f, uint8_t(glow));
    // The side follows the pulse, and half of it is taken off so that the core stays centred on
    // the muzzle: a scale of 0.8 gives 32 px and a shift of 16.
    const float side = 40.0f * c->floats[CHARGE_FLOAT_SCALE];
    const int32_t alpha = c->work[CHARGE_WORK_CORE_ALPHA];
    guardian5_cell_quad(c, CELL_CORE, c->x - vx + c->floats[CHARGE_FLOAT_MUZZLE_X] - side / 2.0f,
                        c->y - vy + c->floats[CHARGE_FLOAT_MUZZLE_Y] - side / 2.0f, side, side,
                        uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

// ================================================================ muzzle flash

void guardian5_muzzle_flash_create(Task* t)
{
    Task* charge = static_cast<Task*>(t->ptrs[FLASH_PTR_CHARGE]);
    t->work[FLASH_WORK_CHARGE_SERIAL] = charge ? int32_t(charge->serial) : 0;
    t->depth = t->ints[FLASH_INT_DEPTH];
    t->z = float(int16_t(t->depth));
    t->layer = t->ints[FLASH_INT_LAYER] + 1;
    sprite_init_on_system_texture1(&t->sprite);
    t->floats[FLASH_FLOAT_SIZE] = 0.5f;
    t->work[FLASH_WORK_ALPHA] = 0;
    t->anim_seq = 87;
    t->state = 0;
    t->life = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->update_fn = guardian5_muzzle_flash_update;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian5_glow_draw;
    t->destroy_fn = obj_destroy_release_slot;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
}

// Swells and brightens, holds while the charge lives on, and fades once the charge does. If the
// charge is gone altogether it ends at once.
bool guardian5_muzzle_flash_update(Task* t)
{
    Task* charge = body_of(t, FLASH_PTR_CHARGE, FLASH_WORK_CHARGE_SERIAL);
    if (!charge)
        return false;
    if (const Task* body = static_cast<Task*>(t->ptrs[FLASH_PTR_BODY])) {
        float mx, my;
        // The muzzle is found anew from the body's present pose, so the flash follows the machine
        // as it moves.
        muzzle(body, MUZZLE_OUT, mx, my);
        t->x = body->x + mx;
        t->y = body->y + my;
    }
    float& size = t->floats[FLASH_FLOAT_SIZE];
    int32_t& alpha = t->work[FLASH_WORK_ALPHA];
    // From 0.5 the size passes 2.0 after seven steps. The growth may run on into state 1, as the
    // alpha needs ten steps to reach 150 but the two are not tied together.
    if (t->state <= 1 && size < 2.0f)
        size += 0.215f;
    switch (t->state) {
    case 0:
        if (alpha < 150)
            alpha += FADE_STEP;
        if (alpha >= 150)
            t->state = 1;
        break;
    case 1:
        if (charge->state > BEAM_ON)
            t->state = 2;
        break;
    default:
        // From 150 the alpha goes to 99 and 48, and the third step ends the flash.
        if (alpha > 51) {
            alpha -= 51;
            size += 0.005f;
            break;
        }
        // The charge still holds this pointer, so it is cleared before the task ends.
        charge->ptrs[CHARGE_PTR_FLASH] = nullptr;
        return false;
    }
    return true;
}

// ================================================================ beam

void guardian5_beam_create(Task* e)
{
    Task* body = static_cast<Task*>(e->ptrs[BEAM_PTR_BODY]);
    e->work[BEAM_WORK_BODY_SERIAL] = body ? int32_t(body->serial) : 0;
    e->work[BEAM_WORK_FRAMES] = 0;
    // Negative kinds mark the first two segments; guardian5_beam_update counts them up to 0.
    e->work[BEAM_WORK_KIND] = -2;
    e->floats[BEAM_FLOAT_TILT] = 0.0f;
    e->floats[BEAM_FLOAT_DIRECTION] = PI;
    e->floats[BEAM_FLOAT_COS] = std::cos(PI);
    e->floats[BEAM_FLOAT_SIN] = std::sin(PI);
    e->anim_seq = 0;
    e->depth = object_depth_base + 8;
    e->z = float(int16_t(e->depth));
    e->layer = 40;
    e->life = 0;
    e->state = 0;
    e->pause_mask = TASK_PAUSE_TRANSITION;
    guardian5_init_sprite(e);
    e->update_fn = guardian5_beam_update;
    e->post_update_fn = guardian5_beam_post_update;
    e->queue_draw_fn = drawq_enqueue_layered;
    e->draw_fn = guardian5_beam_draw;
    e->destroy_fn = obj_destroy_release_slot;
    e->after_hit_fn = nullptr;
    // Placed here already so that the emitter does not stand at its spawn point before its first
    // update. Without a body it stays there, and that update ends it.
    if (body) {
        const GuardianPartPose p = guardian_part_pose(guardian5_model(body, GUARDIAN5_PTR_FIRST), MUZZLE_PART);
        e->x = body->x + p.x + EMITTER_OUT * e->floats[BEAM_FLOAT_COS];
        e->y = body->y + p.y + EMITTER_OUT * e->floats[BEAM_FLOAT_SIN];
    }
}

// Keeps the emitter on the muzzle and sends out segments at a fixed pace. It ends with the body or
// when its own state is set to something other than 0; segments already sent out do not depend on
// it.
bool guardian5_beam_update(Task* e)
{
    const Task* body = body_of(e, BEAM_PTR_BODY, BEAM_WORK_BODY_SERIAL);
    if (!body || body->life < 1 || e->state != 0)
        return false;
    const float tilt = body->floats[GUARDIAN5_FLOAT_TILT];
    if (tilt != e->floats[BEAM_FLOAT_TILT]) {
        // The beam points opposite to the tilt, and the two branches keep the angle between 0 and
        // 360: a tilt of 200 gives 20 and a tilt of 30 gives 210.
        const float d = (tilt > 180.0f ? tilt - 180.0f : tilt + 180.0f) * DEG;
        e->floats[BEAM_FLOAT_TILT] = tilt;
        e->floats[BEAM_FLOAT_DIRECTION] = d;
        e->floats[BEAM_FLOAT_COS] = std::cos(d);
        e->floats[BEAM_FLOAT_SIN] = std::sin(d);
    }
    const float c = e->floats[BEAM_FLOAT_COS], s = e->floats[BEAM_FLOAT_SIN];
    const GuardianPartPose p = guardian_part_pose(guardian5_model(body, GUARDIAN5_PTR_FIRST), MUZZLE_PART);
    e->x = body->x + p.x + EMITTER_OUT * c;
    e->y = body->y + p.y + EMITTER_OUT * s;
    // A period of N gives one segment every N + 1 steps, so a period of 1 means every second step.
    if (++e->work[BEAM_WORK_FRAMES] <= e->ints[BEAM_INT_PERIOD])
        return true;
    e->work[BEAM_WORK_FRAMES] = 0;
    e->anim_seq = uint16_t((e->anim_seq + 1) % 3);
    int32_t& first_kinds = e->work[BEAM_WORK_KIND];
    // The first two segments get kinds -2 and -1 whatever the picture is. By the third,
    // first_kinds is 0 and anim_seq has come round to 0, so the kinds go on as 0, 1, 2 and repeat.
    const int32_t kind = first_kinds < 0 ? first_kinds++ : int32_t(e->anim_seq);
    world_spawn_at(e->x + SEGMENT_OUT * c, e->y + SEGMENT_OUT * s);
    // The pushes fill the segment's slots in order: ints for period, damage and kind, then floats
    // for tilt and the two step parts. A changed order would mix them up without an error.
    task_push_int(e->ints[BEAM_INT_PERIOD]);
    task_push_int(e->ints[BEAM_INT_DAMAGE]);
    task_push_int(kind);
    task_push_float(e->floats[BEAM_FLOAT_TILT]);
    // The step is fixed at launch, so a segment keeps its course when the machine tilts further,
    // and only later segments take the new angle.
    task_push_float(c * SEGMENT_STEP);
    task_push_float(s * SEGMENT_STEP);
    slot_spawn(int16_t(e->list - 1), guardian5_beam_segment_create);
    se_play_entry(se_entry_for_id(142), 142, 15, 75.0f / 127.0f, -52.5f, 0.5f);
    return true;
}

void guardian5_beam_post_update(Task* e)
{
    // At tilt 0 the three boxes, 19 px high and 20 px apart, cover about 59 px across the beam, as
    // much as each is wide.
    static constexpr float offsets[3] = {0.0f, 20.0f, -20.0f};
    boxes_across(e, e->ints[BEAM_INT_DAMAGE], 59.0f, 19.0f, offsets, 3);
}

void guardian5_beam_draw(Task* e)
{
    float vx, vy;
    room_get_scroll(e->view, &vx, &vy);
    const float px = e->x - vx, py = e->y - vy;
    gx_set_blend_preset(BLEND_ADD);
    // The cell steps on with each segment sent out, through 68, 69 and 70, and is turned by the
    // tilt about the emitter's position.
    guardian5_cell_quad(e, CELL_EMITTER + e->anim_seq, px - 30.0f, py - 50.0f, 0.0f, 0.0f, 255, 0, true,
                        e->floats[BEAM_FLOAT_TILT], px, py);
}

void guardian5_beam_segment_create(Task* g)
{
    const int32_t kind = g->ints[BEAM_INT_KIND];
    // Kind 0 takes cell 61 and kind 2 cell 60; kind 1 and the negative kinds of the first two
    // segments share cell 59.
    g->anim_seq = uint16_t(kind == 0 ? CELL_SEGMENT_KIND0 : kind == 2 ? CELL_SEGMENT_KIND2 : CELL_SEGMENT);
    g->depth = object_depth_base + 8;
    g->z = float(int16_t(g->depth));
    // The kinds -2 to 2 give layers 39 to 43. The first two segments are thus on layers 39 and 40,
    // no higher than the emitter's 40, and the later ones are above it.
    g->layer = kind + 41;
    g->life = 0;
    g->state = 0;
    g->work[BEAM_WORK_FRAMES] = 0;
    g->pause_mask = TASK_PAUSE_TRANSITION;
    guardian5_init_sprite(g);
    g->update_fn = guardian5_beam_segment_update;
    g->post_update_fn = guardian5_beam_segment_post_update;
    g->queue_draw_fn = drawq_enqueue_layered;
    g->draw_fn = guardian5_beam_segment_draw;
    g->destroy_fn = obj_destroy_release_slot;
    g->after_hit_fn = nullptr;
}

// Stands still between its steps and jumps 40 px at a time, with the same period as the emitter,
// so the segments of a steady beam keep an even spacing.
bool guardian5_beam_segment_update(Task* g)
{
    if (++g->work[BEAM_WORK_FRAMES] <= g->ints[BEAM_INT_PERIOD])
        return true;
    g->work[BEAM_WORK_FRAMES] = 0;
    g->x += g->floats[SEGMENT_FLOAT_STEP_X];
    g->y += g->floats[SEGMENT_FLOAT_STEP_Y];
    float vx, vy;
    room_get_scroll(g->view, &vx, &vy);
    const float x = g->x - vx, y = g->y - vy;
    // The segment ends once it is more than 100 px outside a screen of 640 by 480. This is tested
    // only after a step, and against the present scroll.
    return x >= -100.0f && x <= 740.0f && y >= -100.0f && y <= 580.0f;
}

void guardian5_beam_segment_post_update(Task* g)
{
    // Five boxes cover about 99 px across the beam at tilt 0. Each is 39 px wide against a step of
    // 40, so neighbouring segments nearly join into one line.
    static constexpr float offsets[5] = {0.0f, 20.0f, 40.0f, -20.0f, -40.0f};
    boxes_across(g, g->ints[BEAM_INT_DAMAGE], 39.0f, 19.0f, offsets, 5);
}

void guardian5_beam_segment_draw(Task* g)
{
    float vx, vy;
    room_get_scroll(g->view, &vx, &vy);
    const float px = g->x - vx, py = g->y - vy;
    gx_set_blend_preset(BLEND_ADD);
    // Turned by the tilt stored at launch, so the picture agrees with the course of the segment
    // and with its boxes.
    guardian5_cell_quad(g, g->anim_seq, px - 20.0f, py - 50.0f, 0.0f, 0.0f, 255, 0, true, g->floats[BEAM_FLOAT_TILT],
                        px, py);
}
