/*
 * Moves the wisp, lets it dodge and bursts it into shards that run as separate tasks. The update
 * carries out the current state, while the step into dodging is taken in the draw-queue callback,
 * which looks for the player's attack boxes, so the dodge begins to move on the following update.
 * The bob is held in its own float and is not part of t->y; code that places the wisp on the
 * screen has to add it. A defeat sets the third state, and the first dying update spawns the drop
 * and the shards.
 */
#include "creatures/keselanpatharan.h"

#include <cmath>

#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "core/task.h"
#include "creatures/pattern.h"
#include "player/drops.h"
#include "render/anim.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
constexpr float SCREEN_W = 640.0f, SCREEN_H = 480.0f;
constexpr float RIGHT_EDGE = 600.0f, BOTTOM_EDGE = 440.0f;
// The dodge loses 2% of its starting speed per update. At level 0 it starts at 0.86 and drops by
// 0.0172, so it lasts about 50 updates and covers roughly 22 px.
constexpr float DRIFT_STEP = 0.12f, DODGE_STEP = 0.86f, SLOW_SHARE = 0.02f;
constexpr float HOME_PULL = 0.025f;
constexpr int32_t CELL_FRAMES = 3, CELLS = 7;
constexpr int32_t PHASE_STEP = 2, PHASE_WRAP = 358;
constexpr float BOB = 15.0f;
// The zone is a 120 px square starting 40 px above and left of the wisp's corner, so its centre is
// 20 px in on both axes, the same point as MIDDLE.
constexpr float ZONE_BACK = 40.0f, ZONE = 120.0f, MIDDLE = 20.0f;
constexpr CreatureRect BODY = {15, 15, 10, 10};
constexpr CreatureRect CONTACT = {5, 5, 30, 30};
constexpr float DRAW_OFFSET = -4.0f;
constexpr float DROP_X = -4.0f, DROP_Y = 16.0f, DROP_W = 40.0f;
constexpr CreatureSound SOUND_BURST = {119, 120.0f / 127.0f, 400.0f};
constexpr int SOUND_DEFEAT = 8;
constexpr float SHARDS_FROM = 20.0f;

struct ShardLook {
    float u, v, radius, speed;
    int32_t angle;
};
constexpr ShardLook SHARDS[KESELANPATHARAN_SHARDS] = {
    {340, 120, 15, 4.05f, 60}, {340, 140, 8, 3.21f, 40},  {360, 120, 23, 2.07f, 80},  {360, 140, 20, 1.31f, 100},
    {380, 120, 35, 1.11f, 120}, {380, 140, 35, 1.11f, 150}, {400, 120, 35, 1.11f, 60},
};
constexpr int32_t SHARD_FULL_AGE = 6;
constexpr int32_t SHARD_LAYER = 100;
// Alpha falls by 5 per update, so a shard at 255 needs 51 updates to reach 0 after its 6 updates
// of holding.
constexpr uint8_t SHARD_FADE = 5;
constexpr float SETTLE_SHARE = 0.2f, SINK_SPEED = 0.15f;
constexpr float PARTICLE_SIZE = 20.0f, PARTICLE_HALF = 10.0f;

float& bob(Task* t)
{
    return t->floats[KESELANPATHARAN_FLOAT_BOB];
}
bool right(const Task* t)
{
    return t->work[KESELANPATHARAN_WORK_DIRECTION] != 0;
}

// Shared by drifting and dodging, so the cells and the bob run on without a jump when the state
// changes. The cell changes on every fourth call, because the counter has to pass 3 before it is
// reset.
void animate_and_bob(Task* t)
{
    int32_t& counter = t->work[KESELANPATHARAN_WORK_COUNTER];
    if (++counter > CELL_FRAMES) {
        counter = 0;
        t->anim_seq = uint16_t((t->anim_seq + 1) % CELLS);
    }
    int32_t& phase = t->work[KESELANPATHARAN_WORK_PHASE];
    // The phase stays even and runs 358, 360, 2: since 360 and 0 give the same sine, wrapping to 2
    // skips nothing and holds no frame twice.
    phase = phase > PHASE_WRAP ? phase - PHASE_WRAP : phase + PHASE_STEP;
    bob(t) = BOB * std::sin(float(phase) * DEG);
}

// Keeps the bobbed height, not the base height, between 0 and 440 on the screen, by moving the
// base. With the base at 435 and a bob of 15, h is 450 and t->y goes up by 10.
void clamp_height(Task* t)
{
    const float h = t->y - t->draw_y + bob(t);
    if (h < 0.0f)
        t->y -= h;
    else if (h > BOTTOM_EDGE)
        t->y -= h - BOTTOM_EDGE;
}

// Moves sideways at a constant speed and creeps back to the placement height, which matters after
// a dodge has carried the wisp away. At 0.025 px per update, 20 px take about 800 updates. Near
// home it may step back and forth across it by less than one pull, which is too small to see.
void drift(Task* t)
{
    const float home = t->floats[KESELANPATHARAN_FLOAT_HOME];
    if (t->y < home)
        t->y += HOME_PULL;
    else if (t->y > home)
        t->y -= HOME_PULL;
    clamp_height(t);
    const float speed = t->floats[KESELANPATHARAN_FLOAT_DRIFT];
    if (right(t)) {
        t->x += speed;
        // The edges are those of the view, not of the room, so a scrolling view can push the wisp
        // along. Putting x exactly on the edge before turning keeps the strict test from firing
        // again while it leaves.
        if (t->x - t->draw_x > RIGHT_EDGE) {
            t->x = t->draw_x + RIGHT_EDGE;
            t->work[KESELANPATHARAN_WORK_DIRECTION] = 0;
        }
    } else {
        t->x -= speed;
        if (t->x - t->draw_x < 0.0f) {
            t->x = t->draw_x;
            t->work[KESELANPATHARAN_WORK_DIRECTION] = 1;
        }
    }
}

// Flies along the fixed escape angle until the speed falls below zero, then hands back to
// drifting. The speed is lowered after the move, so the first update uses the full dodge speed.
void dodge(Task* t)
{
    const float angle = t->floats[KESELANPATHARAN_FLOAT_ANGLE];
    float& speed = t->floats[KESELANPATHARAN_FLOAT_DODGE_NOW];
    t->y += std::sin(angle) * speed;
    clamp_height(t);
    t->x += std::cos(angle) * speed;
    // Only the edge ahead is tested, which works because the direction was set from the sign of
    // the angle's cosine. The wisp is held at the edge without turning; the drift turns it round
    // later.
    if (right(t) && t->x - t->draw_x > RIGHT_EDGE)
        t->x = t->draw_x + RIGHT_EDGE;
    else if (!right(t) && t->x - t->draw_x < 0.0f)
        t->x = t->draw_x;
    speed -= t->floats[KESELANPATHARAN_FLOAT_SLOW];
    if (speed < 0.0f)
        t->state = KESELANPATHARAN_DRIFTING;
}

const CreatureLook wisp_look = {
    .front = true,
    .life_param = 3,
    .facing_param = -1,
    .work_slots = 4,
    .float_slots = 8,
    .update = keselanpatharan_update,
    .queue_draw = keselanpatharan_queue_draw,
    .after_hit = keselanpatharan_hit,
    .draw = keselanpatharan_draw,
    .post_update = keselanpatharan_post_update,
};

// The six work slots are the age, the shown count and one on-screen flag for each of the four
// particles.
const CreatureLook shard_look = {
    .front = true,
    .life_param = -1,
    .facing_param = -1,
    .work_slots = 6,
    .update = keselanpatharan_shard_update,
    .queue_draw = drawq_enqueue_layered,
    .draw = keselanpatharan_shard_draw,
};

}  // namespace

void keselanpatharan_create(Task* t)
{
    creature_init(t, wisp_look);
    t->anim_seq = uint16_t(rng_below(CELLS));
    const int r = rng_below(4);
    // Two of the four outcomes start half a cycle later, so wisps placed together do not all bob
    // in step: from 180 the first movement is upward, from 0 downward.
    t->work[KESELANPATHARAN_WORK_PHASE] = r == 2 || r == 3 ? 180 : 0;
    t->work[KESELANPATHARAN_WORK_DIRECTION] = t->ints[0] != 0 ? 1 : 0;
    // The one added keeps a level 0 wisp moving. Level 2 gives a factor of 3: drift 0.36, dodge
    // 2.58 and a slowing of 0.0516.
    const float level = float(t->ints[2] + 1);
    t->floats[KESELANPATHARAN_FLOAT_DRIFT] = DRIFT_STEP * level;
    t->floats[KESELANPATHARAN_FLOAT_DODGE] = DODGE_STEP * level;
    t->floats[KESELANPATHARAN_FLOAT_SLOW] = SLOW_SHARE * t->floats[KESELANPATHARAN_FLOAT_DODGE];
    t->floats[KESELANPATHARAN_FLOAT_HOME] = t->y;
}

bool keselanpatharan_update(Task* t)
{
    obj_refresh_scroll(t);
    switch (t->state) {
    case KESELANPATHARAN_DRIFTING:
        animate_and_bob(t);
        drift(t);
        return true;
    case KESELANPATHARAN_DODGING:
        animate_and_bob(t);
        dodge(t);
        return true;
    default: {
        // Full alpha marks the first dying update. The burst depends on the dying step lowering
        // the alpha afterwards; if it stayed at 255, the drop and the shards would be spawned
        // again.
        const bool first = creature_alpha(t) == 255;
        if (first)
            keselanpatharan_defeat_burst(t);
        return creature_dying_step(t, first);
    }
    }
}

// Looks for a weapon to dodge before queueing the wisp for drawing. The search runs only while
// drifting, so a dodge under way is not redirected by another box. The wisp must be queued here in
// every state, or it would not be drawn.
void keselanpatharan_queue_draw(Task* t)
{
    if (t->state == KESELANPATHARAN_DRIFTING) {
        obj_refresh_scroll(t);
        hitbox_publish_lists();
        const float sx = t->x - t->draw_x, sy = t->y - t->draw_y + bob(t);
        const HitBox* boxes = hitbox_arrays[HITBOX_PLAYER_ATTACK];
        // The loop does not stop at the first overlap: with several boxes in the zone, the last
        // one in the list decides the angle.
        for (int32_t i = 0; boxes && i < hitbox_counts[HITBOX_PLAYER_ATTACK]; i++) {
            const HitBox& b = boxes[i];
            if (!math_rects_overlap(b.x, b.y, b.width, b.height, sx - ZONE_BACK, sy - ZONE_BACK, ZONE, ZONE))
                continue;
            t->state = KESELANPATHARAN_DODGING;
            // The angle from the wisp's middle to the box's middle, plus half a turn, points
            // directly away. A box straight to the right gives 0 + PI, so the wisp flies left. The
            // corrections below keep the result from 0 up to but not including a full turn.
            float a = std::atan2(b.y + b.height / 2.0f - (sy + MIDDLE), b.x + b.width / 2.0f - (sx + MIDDLE)) + PI;
            if (a < 0.0f)
                a += 2.0f * PI;
            if (a >= 2.0f * PI)
                a -= 2.0f * PI;
            t->floats[KESELANPATHARAN_FLOAT_ANGLE] = a;
            t->floats[KESELANPATHARAN_FLOAT_DODGE_NOW] = t->floats[KESELANPATHARAN_FLOAT_DODGE];
            // The drift uses this direction too, so after the dodge the wisp goes on the way it
            // fled.
            t->work[KESELANPATHARAN_WORK_DIRECTION] = std::cos(a) >= 0.0f ? 1 : 0;
        }
    }
    drawq_enqueue_self(t);
}

// Registers the boxes at the bobbed height, so that they match the drawn wisp. With no life left
// nothing is registered, and the fading wisp neither hurts the player nor takes more hits.
void keselanpatharan_post_update(Task* t)
{
    if (t->life <= 0)
        return;
    const float b = bob(t);
    creature_register_pair(t, CreatureBoxes{.body = {BODY.x, BODY.y + b, BODY.width, BODY.height},
                                            .contact = {CONTACT.x, CONTACT.y + b, CONTACT.width, CONTACT.height},
                                            .contact_value = t->ints[4]});
}

// Passes the blow to the shared hit step with no defeat kind, because the burst spawns the drop
// itself. The step's result is ignored and true returned, which leaves the end of the task to the
// dying step in the update.
bool keselanpatharan_hit(Task* t)
{
    creature_after_hit(t, HitRule{.spark = {CONTACT.x, CONTACT.y + bob(t), CONTACT.width, CONTACT.height},
                                  .ignore_block = true,
                                  .dying_state = KESELANPATHARAN_DEFEATED,
                                  .defeat_kind = -1});
    return true;
}

void keselanpatharan_draw(Task* t)
{
    gx_set_blend_preset(4);
    anim_draw_cell(KESELANPATHARAN_SET, t->anim_seq, t, 0, 1.0f, 1.0f, 0.0f, 0.0f, DRAW_OFFSET,
                   bob(t) + DRAW_OFFSET);
}

void keselanpatharan_defeat_burst(Task* t)
{
    drop_spawn(t, t->ints[1], 0, t->ints[5], t->x + DROP_X, t->y + bob(t) + DROP_Y, DROP_W);
    se_play(SOUND_DEFEAT, CREATURE_SOUND_PRIORITY);
    creature_play(SOUND_BURST);
    for (int32_t k = 0; k < KESELANPATHARAN_SHARDS; k++) {
        // The index is pushed before the spawn and arrives as the shard's ints[0], which picks its
        // row in SHARDS.
        task_push_int(k);
        creature_spawn_at(t->x + SHARDS_FROM, t->y + SHARDS_FROM);
        slot_spawn(t->list, keselanpatharan_shard_create);
    }
}

// ---- the shards ----

void keselanpatharan_shard_create(Task* t)
{
    creature_init(t, shard_look);
    // An index outside the table falls back to group 0, so the look-up below stays inside the
    // array.
    const int32_t k = t->ints[0] < 0 || t->ints[0] >= KESELANPATHARAN_SHARDS ? 0 : t->ints[0];
    t->ints[0] = k;
    t->layer = SHARD_LAYER + k;
    const ShardLook& s = SHARDS[k];
    t->floats[KESELANPATHARAN_SHARD_FLOAT_TEXEL] = s.u;
    t->floats[KESELANPATHARAN_SHARD_FLOAT_TEXEL + 1] = s.v;
    for (int j = 0; j < KESELANPATHARAN_PARTICLES; j++) {
        // The four particles stand a quarter turn apart. Group 5 starts at 150 and gets 150, 240,
        // 330 and 420, the last brought back to 60.
        int32_t a = s.angle + 90 * j;
        if (a > 360)
            a -= 360;
        const float c = std::cos(float(a) * DEG), n = std::sin(float(a) * DEG);
        float* p = &t->floats[KESELANPATHARAN_SHARD_FLOAT_PARTICLES + 5 * j];
        // Start offset and velocity share one direction, so the group opens outward as a ring. In
        // group 0 the particles begin 15 px out and move 4.05 px in the first update.
        p[0] = t->x + s.radius * c;
        p[1] = t->y + s.radius * n;
        p[2] = s.speed * c;
        p[3] = s.speed * n;
        p[4] = float(a);
    }
}

// Holds the shard at its starting alpha for six updates, then fades it; the update after alpha
// reaches 0 ends the task. The particles move in both phases, and the on-screen flags and their
// count are renewed each time for the draw.
bool keselanpatharan_shard_update(Task* t)
{
    obj_refresh_scroll(t);
    bool alive = true;
    if (t->state == 0) {
        if (++t->work[KESELANPATHARAN_SHARD_WORK_AGE] >= SHARD_FULL_AGE)
            t->state = 1;
    } else if (creature_alpha(t) == 0) {
        alive = false;
    } else {
        for (auto& c : t->sprite.corner_colours)
            c[3] = uint8_t(c[3] > SHARD_FADE ? c[3] - SHARD_FADE : 0);
    }
    int32_t shown = 0;
    for (int j = 0; j < KESELANPATHARAN_PARTICLES; j++) {
        float* p = &t->floats[KESELANPATHARAN_SHARD_FLOAT_PARTICLES + 5 * j];
        p[0] += p[2];
        p[1] += p[3];
        const float sx = p[0] - t->draw_x, sy = p[1] - t->draw_y;
        const bool on = sx > 0.0f && sx < SCREEN_W && sy > 0.0f && sy < SCREEN_H;
        t->work[KESELANPATHARAN_SHARD_WORK_ON_SCREEN + j] = on ? 1 : 0;
        shown += on ? 1 : 0;
        // The velocity closes a fifth of the gap to its resting value per update: 0 sideways and
        // 0.15 downward. A sideways speed of 4.05 becomes 3.24, then about 2.59, and the particles
        // end up sinking slowly.
        p[2] -= p[2] * SETTLE_SHARE;
        p[3] += (SINK_SPEED - p[3]) * SETTLE_SHARE;
    }
    t->work[KESELANPATHARAN_SHARD_WORK_SHOWN] = shown;
    return alive;
}

void keselanpatharan_shard_draw(Task* t)
{
    const int32_t shown = t->work[KESELANPATHARAN_SHARD_WORK_SHOWN];
    if (shown < 1)
        return;
    gx_set_blend_preset(2);
    SpriteRecord& s = t->sprite;
    sprite_bind_texture(&s);
    sprite_set_uv_rect(&s, t->floats[KESELANPATHARAN_SHARD_FLOAT_TEXEL], t->floats[KESELANPATHARAN_SHARD_FLOAT_TEXEL + 1],
                       PARTICLE_SIZE, PARTICLE_SIZE);
    // The vertex count announced here must match what the loop emits, four per quad: three visible
    // particles make 12. That is why the loop skips by the same flags the count was built from.
    gx_begin(0x80, uint32_t(4 * shown));
    for (int j = 0; j < KESELANPATHARAN_PARTICLES; j++) {
        if (!t->work[KESELANPATHARAN_SHARD_WORK_ON_SCREEN + j])
            continue;
        const float* p = &t->floats[KESELANPATHARAN_SHARD_FLOAT_PARTICLES + 5 * j];
        const float sx = p[0] - t->draw_x, sy = p[1] - t->draw_y;
        // Each quad is turned about its particle's centre by the angle given at creation, so it
        // does not spin in flight.
        math_set_rotation_about(p[4], sx, sy);
        sprite_emit_quad_transformed(&s, sx - PARTICLE_HALF, sy - PARTICLE_HALF, t->z, creature_alpha(t), t->orient);
    }
    gx_end();
}
