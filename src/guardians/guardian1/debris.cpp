// Guardian 1's falling rocks and the pieces they and the slams throw, and the dust
// cloud its left leg raises in the collapse.
#include <cmath>
#include <cstdlib>

#include "audio/bank.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/subslot.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian1/guardian1_internal.h"
#include "player/progress.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/objmove.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    SE_PRIORITY = 15,
    SE_CRUMBLE = 102,
    SE_SHATTER = 83,
    SE_STRUCK = 6,
    SE_DEFEATED = 21,
    BLEND_ALPHA = 2,
    BLEND_ADDITIVE = 4,
    LAYER = 6,
    ROCK = 0,
    PIECE = 1,
    WAITING = 10,
    MOVING = 0,
    SHATTERING = 1,
    ROCK_DEFEAT = 0,
    PIECE_DEFEAT = 2,
    FOUR_PIECE_CELL = 49,
};

// The two speeds must stay in slots 0 and 1, because shatter() pushes them first and second as the
// new piece's floats. The others are filled in by guardian1_debris_create or take_look.
enum : int {
    WORK_WAIT = 0,
    FLOAT_VX = 0,
    FLOAT_VY = 1,
    FLOAT_BOX_W = 2,
    FLOAT_BOX_H = 3,
    FLOAT_SPIN = 4,
    FLOAT_TRAVEL = 5,
    FLOAT_DRAW_X = 6,
    FLOAT_DRAW_Y = 7,
};

constexpr float GRAVITY = 0.15f, FALL_MAX = 9.0f;
constexpr float SPIN_TRAVEL = 2.5f, SPIN_STEP = 2.0f;
constexpr float PIECE_SPEED = 0.35f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float G1_PI = 3.14159265358979f;

// The cell to draw, the side of the square hit box, and the offset at which the cell is drawn from
// the object's position.
struct Look {
    uint16_t cell;
    float box;
    float dx, dy;
};

// Rock looks by rng_below(9), piece looks by rng_below(10).
const Look rock_big = {48, 30.0f, -20.0f, -19.0f};
const Look rock_mid = {49, 20.0f, -15.0f, -18.0f};
const Look rock_small = {50, 20.0f, -13.0f, -18.0f};
// The three rock looks have three entries apiece, so they are equally likely.
const Look rock_looks[9] = {rock_small, rock_big, rock_mid, rock_mid, rock_small,
                            rock_big,   rock_small, rock_mid, rock_big};
const Look piece_a = {51, 10.0f, -8.0f, -10.0f};
const Look piece_b = {52, 10.0f, -8.0f, -8.0f};
const Look piece_c = {53, 10.0f, -7.0f, -8.0f};
const Look piece_d = {54, 10.0f, -9.0f, -11.0f};
// piece_d fills four of the ten entries and the other looks two apiece, so it turns up twice as
// often as any one of them.
const Look piece_looks[10] = {piece_d, piece_d, piece_b, piece_d, piece_c,
                              piece_a, piece_d, piece_b, piece_a, piece_c};

// Where a shattering rock's pieces start and the least of their headings.
struct Shard {
    // The offsets are from the rock's centre and the heading is in degrees. Since y grows
    // downwards, 240 points up and to the left and 270 straight up.
    float dx, dy, base;
};
const Shard four_shards[4] = {{-4.0f, -4.0f, 240.0f}, {-4.0f, 4.0f, 240.0f}, {4.0f, -4.0f, 270.0f},
                              {4.0f, 4.0f, 270.0f}};
const Shard three_shards[3] = {{-4.0f, -4.0f, 240.0f}, {0.0f, 2.0f, 270.0f}, {4.0f, -4.0f, 255.0f}};

void take_look(Task* t, const Look& l)
{
    t->anim_seq = l.cell;
    t->floats[FLOAT_BOX_W] = t->floats[FLOAT_BOX_H] = l.box;
    t->floats[FLOAT_DRAW_X] = l.dx;
    t->floats[FLOAT_DRAW_Y] = l.dy;
}

// Pieces leave at 0.35 of the rock's falling speed, so one that lands at the limit of 9 throws
// them at 3.15. The update leaves the vertical speed untouched on landing so that it can be read
// here.
void shatter(Task* t)
{
    guardian1_play(SE_SHATTER, 142.5f, 125.0f / 127.0f);
    const float s = PIECE_SPEED * t->floats[FLOAT_VY];
    // The rock look with cell 49 breaks into four pieces, the other two into three.
    const bool four = t->anim_seq == FOUR_PIECE_CELL;
    const Shard* shards = four ? four_shards : three_shards;
    for (int i = 0; i < (four ? 4 : 3); i++) {
        // Adds 0 to 30 degrees to the base: a base of 240 and a draw of 50 give 255.
        const float a = (shards[i].base + float(rng_below(101)) * 0.3f) * G1_PI / 180.0f;
        world_spawn_at(t->x + shards[i].dx, t->y + shards[i].dy);
        // The push order is the piece's own field order: its kind, then the contact strength,
        // which the rock carried in ints[2] and the piece reads from ints[1]. The 0 after it is
        // the piece's own ints[2], which goes unused because pieces do not shatter.
        task_push_int(PIECE);
        task_push_int(t->ints[2]);
        task_push_int(0);
        task_push_float(std::cos(a) * s);
        task_push_float(std::sin(a) * s);
        slot_spawn(15, guardian1_debris_create);
    }
}

// Turns by distance covered, not by time, and in the direction of travel. At a sideways speed of 1
// the sum passes 2.5 on the third update, so the angle moves 2 degrees every three updates. The
// excess is dropped at each turn, and the wrapping keeps the angle between 0 and 360.
void spin(Task* t)
{
    float& travel = t->floats[FLOAT_TRAVEL];
    float& angle = t->floats[FLOAT_SPIN];
    if (travel < -SPIN_TRAVEL) {
        travel = 0.0f;
        angle -= SPIN_STEP;
        if (angle < 0.0f)
            angle += 360.0f;
    } else if (travel > SPIN_TRAVEL) {
        travel = 0.0f;
        angle += SPIN_STEP;
        if (angle > 360.0f)
            angle -= 360.0f;
    }
}

// ---- dust cloud ----

enum : int {
    CLOUD_PUFFS = 120,
    CLOUD_CELL = 14,
    CLOUD_SET = 26,
    CLOUD_SPAWN_FRAMES = 60,
    CLOUD_SPAWNING = 0,
    CLOUD_DYING = 1,
    CLOUD_PTR_LEG = 0,
    CLOUD_PTR_POOL = 1,
    CLOUD_WORK_FRAMES = 0,
    CLOUD_WORK_SERIAL = 1,
    CLOUD_WORK_COUNT = 2,
    PUFF_WAITING = 0,
    PUFF_MOVING = 1,
    PUFF_DONE = 2,
    PUFF_INT_DELAY = 0,
    PUFF_FLOAT_HOME_X = 0,
    PUFF_FLOAT_HOME_Y = 1,
    PUFF_FLOAT_ANGLE = 2,
    PUFF_FLOAT_SCALE = 3,
    PUFF_FLOAT_VX = 4,
    PUFF_FLOAT_VY = 5,
    PUFF_FLOAT_TRAVEL = 6,
    PUFF_VAR_ALPHA = 1,
    PUFF_VAR_ORIENT = 2,
    PUFF_VAR_HOLD = 3,
    PUFF_MIRRORED = 8192,
    PUFF_START_ALPHA = 220,
    PUFF_FADE = 10,
};

constexpr float PUFF_SPIN_TRAVEL = 2.0f, PUFF_SPIN = 1.25f;
constexpr float PUFF_GROW = 0.0125f, PUFF_SCALE_MAX = 7.0f;
constexpr float PUFF_GRAVITY = 0.085f, PUFF_FALL_MAX = 4.0f;

// One draw of the shared generator before rng_below's final modulo.
int32_t draw()
{
    return rng_hash_mod(rng_next(), 32767);
}

Task* cloud_of(SubSlot* s)
{
    return static_cast<Task*>(s->ptrs[0]);
}

void puff_start(SubSlot* s, Task* cloud)
{
    s->t.i = PUFF_MOVING;
    // A puff that starts now is also drawn this frame, so it must be counted here.
    cloud->work[CLOUD_WORK_COUNT]++;
    // Runs from 70 down to about -65.6 in 32 steps, giving the puff's sideways distance from its
    // home.
    const float d = 70.0f - float(draw() & 31) * 140.0f / 32.0f;
    s->x = s->floats[PUFF_FLOAT_HOME_X] + d;
    s->y = s->floats[PUFF_FLOAT_HOME_Y];
    switch (draw() % 10) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 9: s->vars[PUFF_VAR_ORIENT].i = PUFF_MIRRORED; break;
    default: s->vars[PUFF_VAR_ORIENT].i = 0; break;
    }
    s->vars[0].i = 0;
    s->vars[PUFF_VAR_ALPHA].i = PUFF_START_ALPHA;
    // Between 0 and 29 updates at full opacity before the fade.
    s->vars[PUFF_VAR_HOLD].i = int32_t(std::trunc(float(draw() & 31) * 30.0f / 32.0f));
    s->floats[PUFF_FLOAT_ANGLE] = 0.0f;
    s->floats[PUFF_FLOAT_SCALE] = 0.6f + float(draw() & 31) * 0.3f / 32.0f;
    // The speed takes the sign of d, so puffs drift outwards, and those that start further out may
    // go faster, up to about 1.5 at d = 70.
    s->floats[PUFF_FLOAT_VX] = float(draw() & 63) * (d / 45.0f) / 64.0f;
    // The result is negative, so the puff starts upwards. In the middle it can reach about -12, at
    // 70 out about -2.35, which makes the cloud tallest at its centre; the least is -0.7.
    s->floats[PUFF_FLOAT_VY] = (std::fabs(d) / 7.0f - 11.7f) * float(draw() & 31) / 32.0f - 0.7f;
    s->floats[PUFF_FLOAT_TRAVEL] = 0.0f;
}

void puff_move(SubSlot* s, Task* cloud)
{
    float& travel = s->floats[PUFF_FLOAT_TRAVEL];
    float& angle = s->floats[PUFF_FLOAT_ANGLE];
    // The same turning by distance as the rocks use, with the sum kept per puff.
    travel += s->floats[PUFF_FLOAT_VX];
    if (travel > PUFF_SPIN_TRAVEL) {
        travel = 0.0f;
        angle += PUFF_SPIN;
        if (angle > 360.0f)
            angle -= 360.0f;
    } else if (travel < -PUFF_SPIN_TRAVEL) {
        travel = 0.0f;
        angle -= PUFF_SPIN;
        if (angle < 0.0f)
            angle += 360.0f;
    }
    float& scale = s->floats[PUFF_FLOAT_SCALE];
    scale += PUFF_GROW;
    if (scale > PUFF_SCALE_MAX)
        scale = PUFF_SCALE_MAX;
    s->x += s->floats[PUFF_FLOAT_VX];
    s->y += s->floats[PUFF_FLOAT_VY];
    float& vy = s->floats[PUFF_FLOAT_VY];
    vy += PUFF_GRAVITY;
    if (vy > PUFF_FALL_MAX)
        vy = PUFF_FALL_MAX;
    int32_t& hold = s->vars[PUFF_VAR_HOLD].i;
    if (hold > 0) {
        hold--;
        // Every path that leaves the puff moving adds one to the cloud's count, because the draw
        // method uses the count as its number of quads.
        cloud->work[CLOUD_WORK_COUNT]++;
        return;
    }
    int32_t& alpha = s->vars[PUFF_VAR_ALPHA].i;
    alpha -= PUFF_FADE;
    // From 220 the fade shows 210 down to 10, which is 21 updates; the next one ends the puff
    // uncounted.
    if (alpha >= PUFF_FADE) {
        cloud->work[CLOUD_WORK_COUNT]++;
        return;
    }
    alpha = 0;
    // While the cloud is still spawning, a finished puff goes back to waiting. Its delay has
    // already run down to 0, so it starts again on its next update. Once the cloud is dying the
    // puff stays finished.
    s->t.i = cloud->state == CLOUD_SPAWNING ? PUFF_WAITING : PUFF_DONE;
}

}  // namespace

// ================================================================ rocks and pieces

void guardian1_debris_create(Task* t)
{
    guardian1_init_object(t, LAYER);
    // Pieces move from their first update with the speeds given at spawn, while a rock holds still
    // first so that rocks made together do not fall together.
    if (t->ints[0] != ROCK) {
        t->state = MOVING;
        take_look(t, piece_looks[rng_below(10)]);
    } else {
        t->state = WAITING;
        // Gives 0 to 30. The update counts down before testing, so 0 and 1 both release the rock
        // on its first update.
        t->work[WORK_WAIT] = int32_t(std::trunc(float(rng_below(101)) * 30.0f * 0.01f));
        take_look(t, rock_looks[rng_below(9)]);
    }
    // One of ten starting angles, from 0 to 324 in steps of 36.
    t->floats[FLOAT_SPIN] = float(rng_below(10) * 36);
    t->floats[FLOAT_TRAVEL] = 0.0f;
    t->pause_mask = TASK_PAUSE_TIME_STOP | TASK_PAUSE_TRANSITION;
    t->update_fn = guardian1_debris_update;
    t->post_update_fn = guardian1_debris_register_hitboxes;
    t->after_hit_fn = guardian1_debris_hit;
    t->queue_draw_fn = drawq_enqueue_layered;
    t->draw_fn = guardian1_debris_draw;
    t->destroy_fn = obj_destroy_release_slot;
}

// Returning false ends the object. A rock that meets the floor goes through one more state, and
// its pieces are thrown on the following update.
bool guardian1_debris_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case WAITING:
        if (--t->work[WORK_WAIT] < 1)
            t->state = MOVING;
        return true;
    case MOVING: {
        float& vy = t->floats[FLOAT_VY];
        vy += GRAVITY;
        if (vy > FALL_MAX)
            vy = FALL_MAX;
        const float vx = t->floats[FLOAT_VX];
        if (vx != 0.0f) {
            t->x += vx;
            t->floats[FLOAT_TRAVEL] += vx;
            spin(t);
        }
        t->y += vy;
        // The floor is tested only on the way down, so pieces thrown upwards can leave the spot
        // where the rock broke.
        if (vy > 0.0f) {
            const float d = coll_floor_distance(nullptr, t, -1.0f, -5.0f, 2, 10);
            if (d < 0.0f) {
                // A negative distance is how far the object has sunk in, so adding it lifts the
                // object back to the surface.
                t->y += d;
                if (t->ints[0] != ROCK) {
                    guardian1_play(SE_CRUMBLE, -112.5f, 1.0f);
                    return false;
                }
                t->state = SHATTERING;
            }
        }
        float sx, sy;
        room_get_scroll(t->view, &sx, &sy);
        const float px = t->x - sx, py = t->y - sy;
        // The upper edge is left out on purpose of the test, so an object may be above the screen
        // and still fall in. Leaving by the sides or the bottom removes it, even if it has just
        // been set to shatter.
        return !(px < 0.0f || px > SCREEN_W || py > SCREEN_H);
    }
    case SHATTERING:
        shatter(t);
        return false;
    default:
        return true;
    }
}

void guardian1_debris_register_hitboxes(Task* t)
{
    obj_refresh_scroll(t);
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    const float w = t->floats[FLOAT_BOX_W], h = t->floats[FLOAT_BOX_H];
    const float x = t->x - vx - w / 2.0f, y = t->y - vy - h / 2.0f;
    // Rocks register as a creature's attack and pieces as a shot that can be blocked, both with
    // the strength in ints[1]. The body box below covers the same area for both kinds.
    hitbox_register(t->ints[0] == ROCK ? HITBOX_CREATURE_ATTACK : HITBOX_BLOCKABLE_SHOT, t->ints[1], x, y, w - 1.0f, h,
                    t, 0, 0, 0);
    hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, w - 1.0f, h, t, 0, 0, 0);
}

// Returning true keeps the object. A damaging hit with attack_hit at 0 plays the defeat effect and
// gives up the slot here; 1 removes it with a sound, 2 removes it silently, and other cases leave
// it alone.
bool guardian1_debris_hit(Task* t)
{
    if (t->attack_hit == 0 && t->damage > 0) {
        t->life = 0;
        if (flag_words[0] & FW0_TIME_STOPPED)
            se_play(SE_DEFEATED, SE_PRIORITY);
        fx_spawn_defeat_effect(t->ints[0] == ROCK ? ROCK_DEFEAT : PIECE_DEFEAT, t, 0, 0, t->x, t->y, 0);
        slot_release(t, 0);
        return false;
    }
    if (t->attack_hit == 1) {
        guardian1_play(SE_STRUCK, 0.0f, 100.0f / 127.0f);
        return false;
    }
    return t->attack_hit != 2;
}

void guardian1_debris_draw(Task* t)
{
    gx_set_blend_preset(BLEND_ALPHA);
    // The angle is cut to whole degrees. spin() keeps it from going negative, so the unsigned cast
    // does not wrap.
    anim_draw_cell(GUARDIAN1_SET_BODY, uint16_t(t->anim_seq), t, uint16_t(int32_t(t->floats[FLOAT_SPIN])), 1.0f, 1.0f,
                   0.0f, 0.0f, t->floats[FLOAT_DRAW_X], t->floats[FLOAT_DRAW_Y]);
}

// ================================================================ dust cloud

void guardian1_dust_cloud_create(Task* t)
{
    const Task* leg = static_cast<const Task*>(t->ptrs[CLOUD_PTR_LEG]);
    t->work[CLOUD_WORK_FRAMES] = 0;
    t->work[CLOUD_WORK_COUNT] = 0;
    // The leg's serial is kept beside its pointer so the update can tell this leg from another
    // task that may later use the same memory.
    t->work[CLOUD_WORK_SERIAL] = leg ? int32_t(leg->serial) : 0;
    t->after_hit_fn = nullptr;
    t->post_update_fn = nullptr;
    t->update_fn = guardian1_dust_cloud_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = guardian1_dust_cloud_draw;
    t->destroy_fn = obj_destroy_free_pool_p1;
    t->sprite.valid = 0;
    sprite_init_on_system_texture1(&t->sprite);
    t->depth = int16_t(foreground_depth);
    t->z = float(t->depth);
    t->anim_seq = CLOUD_CELL;
    t->state = CLOUD_SPAWNING;
    SubSlotPool* pool = task_subslot_pool_create(CLOUD_PUFFS);
    t->ptrs[CLOUD_PTR_POOL] = pool;
    // Without a pool the task still exists, but its first update sees the null pointer and ends
    // it.
    if (!pool)
        return;
    for (int i = 0; i < CLOUD_PUFFS; i++) {
        world_spawn_at(t->x, t->y);
        task_push_ptr(t);
        // The delays run 0, 0, 1, 1 up to 59, 59, so two puffs join per update and the cloud
        // builds up over 60 updates.
        task_push_int(i / 2);
        task_subslot_start(pool, guardian1_dust_puff_init);
    }
}

void guardian1_dust_puff_init(SubSlot* s)
{
    // The spawn point is saved because x and y move with the puff, and a restarted puff must begin
    // from home again.
    s->floats[PUFF_FLOAT_HOME_X] = s->x;
    s->floats[PUFF_FLOAT_HOME_Y] = s->y;
    s->update_fn = guardian1_dust_puff_update;
    s->destroy_fn = nullptr;
    for (int w = 0; w <= PUFF_VAR_HOLD; w++)
        s->vars[w].i = 0;
    // Starts after the two home floats so they are not wiped.
    for (int f = PUFF_FLOAT_ANGLE; f <= PUFF_FLOAT_TRAVEL; f++)
        s->floats[f] = 0.0f;
    s->t.i = PUFF_WAITING;
}

bool guardian1_dust_puff_update(SubSlot* s)
{
    Task* cloud = cloud_of(s);
    switch (s->t.i) {
    case PUFF_WAITING:
        if (s->ints[PUFF_INT_DELAY] > 0)
            s->ints[PUFF_INT_DELAY]--;
        else
            puff_start(s, cloud);
        break;
    case PUFF_MOVING: puff_move(s, cloud); break;
    default: break;
    }
    return true;
}

bool guardian1_dust_cloud_update(Task* t)
{
    SubSlotPool* pool = static_cast<SubSlotPool*>(t->ptrs[CLOUD_PTR_POOL]);
    // The cloud goes as soon as its leg does, even with puffs still showing.
    if (!pool || !TaskRef(t->ptrs[CLOUD_PTR_LEG], t->work[CLOUD_WORK_SERIAL]).alive())
        return false;
    // Must be cleared before the pool runs, since the puffs rebuild the count as they update.
    t->work[CLOUD_WORK_COUNT] = 0;
    task_subslot_pool_run(pool);
    if (t->state == CLOUD_SPAWNING) {
        // The change to dying comes on the 61st update, by which time the longest delay of 59 has
        // run out. From then on the cloud lasts until an update counts no moving puffs.
        if (++t->work[CLOUD_WORK_FRAMES] > CLOUD_SPAWN_FRAMES)
            t->state = CLOUD_DYING;
        return true;
    }
    return t->work[CLOUD_WORK_COUNT] != 0;
}

void guardian1_dust_cloud_draw(Task* t)
{
    const SubSlotPool* pool = static_cast<const SubSlotPool*>(t->ptrs[CLOUD_PTR_POOL]);
    const AnimSet* set = anim_set_by_id(CLOUD_SET);
    const int32_t quads = t->work[CLOUD_WORK_COUNT];
    // A frame count of 0 means no update has run yet, so there is nothing counted to draw. An
    // empty batch is avoided in the same test.
    if (t->work[CLOUD_WORK_FRAMES] < 1 || !pool || quads < 1 || !set || !set->cells ||
        CLOUD_CELL >= set->cell_count)
        return;
    const AnimCell& cell = set->cells[CLOUD_CELL];
    sprite_set_uv_rect(&t->sprite, cell.x, cell.y, cell.width, cell.height);
    obj_refresh_scroll(t);
    float vx, vy;
    room_get_scroll(t->view, &vx, &vy);
    sprite_bind_texture(&t->sprite);
    gx_set_blend_preset(BLEND_ADDITIVE);
    // The vertex total is fixed here from the count, so the loop has to emit exactly that many
    // quads. It picks active slots in the moving state, the same puffs that were counted, and
    // stops at the total.
    gx_begin(GX_QUADS, uint32_t(quads) * 4u);
    int32_t emitted = 0;
    for (int32_t i = 0; i < pool->count && emitted < quads; i++) {
        const SubSlot& s = pool->slots[i];
        if (!s.active || s.t.i != PUFF_MOVING)
            continue;
        const float px = s.x - vx, py = s.y - vy;
        // Turning and growing are both about the puff's centre, so the corner below is worked out
        // from the unscaled cell size.
        math_set_rotation_scale_about(s.floats[PUFF_FLOAT_ANGLE], s.floats[PUFF_FLOAT_SCALE], px, py);
        float left = px - cell.width / 2.0f, top = py - cell.height / 2.0f;
        anim_snap_to_pixel(left, top);
        sprite_emit_quad_transformed(&t->sprite, left, top, t->z, uint8_t(s.vars[PUFF_VAR_ALPHA].i),
                                     uint16_t(s.vars[PUFF_VAR_ORIENT].i));
        emitted++;
    }
    gx_end();
    // Additive blending is switched off again so that later draws are not brightened by it.
    gx_set_blend_preset(BLEND_ALPHA);
}
