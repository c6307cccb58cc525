// Guardian 5's damage through the rider's five proxies, its two phases with the
// drones and the smoke, the blow that starts the finale, and every box the body
// registers: the vehicles' armour chains, the jets, the ram's flame and the rider.
#include "guardians/guardian5/guardian5.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/pacing.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian_steps.h"
#include "render/anim.h"
#include "render/view.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

// Turns hits on the rider into lost life and phase changes, and registers the boxes through which
// the body hurts and blocks. Each rider weak point has a proxy task: post-update registers a body
// box owned by the proxy, and the hit callback later reads the damage gathered there. That damage
// goes through the phase logic, which spawns drones, holds life at 1 or starts the finale. Box
// positions come from the current model poses, so they follow the animation. Life below 1 also
// changes how the rider's boxes are registered.
constexpr float DEG = 3.14159265358979f / 180.0f;

enum : int32_t {
    SE_PRIORITY = 15,
    SE_ARMOUR = 7,
    SE_WOUNDED = 19,
    SE_BEATEN = 134,
    FLASH = 255,
    FLASH_STEP = 15,
    ARMOUR = 1,
    // A jet's intensity must exceed this before it can hurt: 100 gives no box, 101 does.
    JET_BOXES_ABOVE = 100,
    JET_ATTRIBUTE = 2,
    DRONE_INT = 15,
    DEFEAT_SLOW_MOTION = 50,
};

// The rider's weak points, in the order the proxies are looked at.
struct WeakPoint {
    int part;
    float x, y, w, h;
};
// The index is shared with the proxy slots and serials, so reordering these rows alone would pair
// a proxy with the wrong part.
constexpr WeakPoint weak_points[GUARDIAN5_PROXIES] = {
    {4, -20.0f, -20.0f, 39.0f, 39.0f}, {3, -20.0f, -20.0f, 39.0f, 39.0f}, {2, -15.0f, -15.0f, 29.0f, 29.0f},
    {10, -20.0f, -20.0f, 39.0f, 39.0f}, {12, -14.0f, -14.0f, 27.0f, 27.0f},
};

// One link of an armour chain: the box at distance k along the part's angle.
// Boxes with `only_contact` register in category 4 alone; `armour_*` replaces the
// rectangle of the category-6 box when it differs.
struct Link {
    // The distance turns with the part but the rectangle stays upright, so a row of narrow boxes
    // approximates a tilted hull. With the part at 90 degrees, k = 56 moves the box 56 down
    // without turning it.
    int model, part;
    float k, x, y, w, h;
    bool only_contact = false;
    bool own_armour = false;
    float ax = 0.0f, ay = 0.0f, aw = 0.0f, ah = 0.0f;
};
constexpr int F = GUARDIAN5_PTR_FIRST, S = GUARDIAN5_PTR_SECOND;
// At angle 0 the first five links stand 28 apart and are 27 wide, so together they cover roughly
// -70 to 69 along the part.
constexpr Link chains[] = {
    // A
    {S, 1, 56.0f, -14.0f, -46.0f, 27.0f, 91.0f},
    {S, 1, 28.0f, -14.0f, -46.0f, 27.0f, 91.0f},
    {S, 1, 0.0f, -14.0f, -46.0f, 27.0f, 91.0f},
    {S, 1, -28.0f, -14.0f, -46.0f, 27.0f, 91.0f},
    {S, 1, -56.0f, -14.0f, -46.0f, 27.0f, 91.0f},
    // B
    {F, 1, 60.0f, -10.0f, -50.0f, 19.0f, 54.0f},
    {F, 1, 40.0f, -10.0f, -50.0f, 19.0f, 54.0f},
    {F, 1, 20.0f, -10.0f, -50.0f, 19.0f, 54.0f},
    {F, 1, 0.0f, -10.0f, -50.0f, 19.0f, 54.0f},
    {F, 1, -60.0f, -10.0f, -50.0f, 19.0f, 49.0f},
    {F, 1, -40.0f, -10.0f, -25.0f, 19.0f, 24.0f},
    {F, 1, -20.0f, -10.0f, -50.0f, 19.0f, 54.0f},
    // C
    {F, 2, 80.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    {F, 2, 60.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    {F, 2, 40.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    {F, 2, 20.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    {F, 2, 0.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    {F, 2, -60.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    {F, 2, -40.0f, -10.0f, 0.0f, 19.0f, 24.0f},
    {F, 2, -20.0f, -10.0f, 0.0f, 19.0f, 47.0f},
    // D
    {F, 5, 20.0f, -20.0f, -20.0f, 39.0f, 39.0f},
    {F, 5, -35.0f, -10.0f, -70.0f, 19.0f, 139.0f, true},
    {F, 5, -15.0f, -10.0f, -70.0f, 19.0f, 139.0f, true},
    // E
    {F, 15, 40.0f, -10.0f, -50.0f, 19.0f, 99.0f, false, true, -10.0f, -30.0f, 19.0f, 59.0f},
    {F, 15, 20.0f, -10.0f, -50.0f, 19.0f, 99.0f, false, true, -10.0f, -30.0f, 19.0f, 59.0f},
    {F, 15, 0.0f, -10.0f, -30.0f, 19.0f, 59.0f},
    {F, 15, -20.0f, -10.0f, -30.0f, 19.0f, 59.0f},
    {F, 15, -40.0f, -10.0f, -15.0f, 19.0f, 29.0f},
};

// Gives null once the proxy no longer matches its stored serial, so callers must test the result.
Task* proxy_of(const Task* b, int i)
{
    return TaskRef(b->ptrs[guardian5_proxy_slot[i]], b->work[GUARDIAN5_WORK_PROXY_SERIAL + i]).get();
}

void play(int id, float volume, float pitch)
{
    guardian5_play(id, volume, pitch);
}

void spawn_drones(Task* b)
{
    Task* arena = guardian5_arena_of(b, GUARDIAN5_PTR_ARENA, GUARDIAN5_WORK_ARENA_SERIAL);
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    for (float y : {140.0f, 340.0f}) {
        // The position and arguments are set up again for each drone, ahead of its spawn. Adding
        // the scroll turns the screen position into a world one.
        world_spawn_at(sx + 700.0f, sy + y);
        task_push_ptr(arena);
        task_push_ptr(b);
        task_push_int(DRONE_INT);
        slot_spawn(GUARDIAN5_DRONE_LIST, guardian5_drone_create);
    }
}

// Moving to the finale state first matters to the hit callback, which takes no more damage from
// that state on. The second jet, its frame, the timer and the mode are cleared so that nothing of
// the interrupted attack carries over.
void defeat(Task* b)
{
    b->state = GUARDIAN5_FINALE;
    guardian_defeat_music();
    task_kill_tracked_flagged();
    const float tempo = b->floats[GUARDIAN5_FLOAT_TEMPO];
    guardian5_select(guardian5_model(b, GUARDIAN5_PTR_FIRST), 4, tempo);
    guardian5_select(guardian5_model(b, GUARDIAN5_PTR_SECOND), 3, tempo);
    guardian5_select(guardian5_model(b, GUARDIAN5_PTR_RIDER), 5, tempo);
    guardian5_spawn_burst(b, 370.0f, 148.0f, 0.8f, 0.0f);
    guardian5_spawn_burst(b, 333.0f, 195.0f, 0.4f, 320.0f);
    for (int slot : {GUARDIAN5_WORK_TIMER, GUARDIAN5_WORK_JET2, GUARDIAN5_WORK_JET2_FRAME, GUARDIAN5_WORK_MODE})
        b->work[slot] = 0;
    play(SE_BEATEN, 100.0f / 127.0f, 0.0f);
    // The pointer may be null, in which case the defeat runs without slow motion.
    if (slow_motion_frames)
        *slow_motion_frames = DEFEAT_SLOW_MOTION;
    b->floats[GUARDIAN5_FLOAT_CLIMB] = 0.105f;
    b->floats[GUARDIAN5_FLOAT_TILT_STEP] = 0.5f;
    guardian5_spawn_smoke(b, 1, 15, 0.0f, 0.0f, 270.0f);
    guardian5_spawn_smoke(b, 3, 3, 37.0f, 153.0f, 270.0f);
}

// Expects life to be already reduced by the caller. Phases advance one at a time, so a single hit
// can't both open a phase and finish it.
void wounded(Task* b)
{
    switch (b->work[GUARDIAN5_WORK_PHASE]) {
    case 0:
        play(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
        // The comparison is strict: life equal to the threshold stays in phase 0.
        if (b->life < b->ints[GUARDIAN5_INT_PHASE1_BELOW]) {
            guardian5_spawn_smoke(b, 3, 3, 2.0f, 270.0f, 270.0f);
            play(85, 115.0f / 127.0f, 50.0f);
            b->work[GUARDIAN5_WORK_PHASE] = 1;
            spawn_drones(b);
        }
        break;
    case 1:
        play(SE_WOUNDED, 100.0f / 127.0f, 0.0f);
        if (b->life < 1) {
            // Life is held at 1 because post-update treats anything lower as spent and would turn
            // the weak points into armour. The next hit then meets the last phase.
            b->life = 1;
            guardian5_spawn_smoke(b, 3, 4, 18.0f, 0.0f, 270.0f);
            play(85, 1.0f, -50.0f);
            b->work[GUARDIAN5_WORK_PHASE] = 2;
        }
        break;
    default:
        // A finishing blow during these states is put off: life returns to 1 and the rider can be
        // hit again. The range test depends on the order of the state constants.
        if (b->state >= GUARDIAN5_RAM && b->state <= GUARDIAN5_RETURN_FROM_BOMBS) {
            se_play(SE_WOUNDED, SE_PRIORITY);
            b->life = 1;
        } else {
            defeat(b);
        }
        break;
    }
}

struct Origin {
    float x, y;
};

// A box in category 4 with the contact value and one in category 6 as armour.
void contact_and_armour(Task* b, int32_t v, float x, float y, float w, float h)
{
    hitbox_register(HITBOX_CREATURE_ATTACK, v, x, y, w, h, b, 0, 0, 0);
    hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, x, y, w, h, b, 0, 0, 0);
}

void register_chains(Task* b, Origin o, int32_t v)
{
    for (const Link& l : chains) {
        const GuardianPartPose p = guardian_part_pose(guardian5_model(b, l.model), l.part);
        const float px = o.x + p.x + l.k * std::cos(p.angle * DEG), py = o.y + p.y + l.k * std::sin(p.angle * DEG);
        hitbox_register(HITBOX_CREATURE_ATTACK, v, px + l.x, py + l.y, l.w, l.h, b, 0, 0, 0);
        if (l.only_contact)
            continue;
        // A separate armour rectangle lets a box hurt over a larger area than it blocks: the links
        // with one hurt over a height of 99 but stop weapons over 59.
        if (l.own_armour)
            hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, px + l.ax, py + l.ay, l.aw, l.ah, b, 0, 0, 0);
        else
            hitbox_register(HITBOX_WEAPON_TARGET, ARMOUR, px + l.x, py + l.y, l.w, l.h, b, 0, 0, 0);
    }
}

// The intensity and frame arguments are indices into the work array, not values. The pose always
// comes from the first vehicle.
void register_jet(Task* b, Origin o, int32_t v, int part, int intensity, int frame, bool flame)
{
    if (b->work[intensity] <= JET_BOXES_ABOVE)
        return;
    const GuardianPartPose p = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_FIRST), part);
    const float a = guardian5_jet_direction(p.angle) * DEG;
    const bool big = b->work[frame] >= 2;
    // The box follows the drawn size: frame 1 puts a 19 pixel box 45 along the jet, frame 2 a 29
    // pixel box at 50. The ram's flame has one long box starting at 35.
    const float k = flame ? 35.0f : big ? 50.0f : 45.0f;
    const float px = o.x + p.x + k * std::cos(a), py = o.y + p.y + k * std::sin(a);
    if (flame)
        hitbox_register(HITBOX_CREATURE_ATTACK, v, px, py - 15.0f, 109.0f, 29.0f, b, 0, JET_ATTRIBUTE, 0);
    else if (big)
        hitbox_register(HITBOX_CREATURE_ATTACK, v, px - 15.0f, py - 15.0f, 29.0f, 29.0f, b, 0, JET_ATTRIBUTE, 0);
    else
        hitbox_register(HITBOX_CREATURE_ATTACK, v, px - 10.0f, py - 10.0f, 19.0f, 19.0f, b, 0, JET_ATTRIBUTE, 0);
}

}  // namespace

// Arguments are pushed before the spawn as the body, two integers and three floats; the creating
// function has to read them in that order. The smoke goes in the list after the body's own.
void guardian5_spawn_smoke(Task* b, int32_t kind, int32_t puffs, float dx, float dy, float angle)
{
    world_spawn_at(b->x, b->y);
    task_push_ptr(b);
    task_push_int(kind);
    task_push_int(puffs);
    task_push_float(dx);
    task_push_float(dy);
    task_push_float(angle);
    slot_spawn(int16_t(b->list + 1), guardian5_smoke_create);
}

bool guardian5_hit(Task* b)
{
    // The flash lives in the red channel and fades before new hits are looked at, so a fresh one
    // keeps its full 255 this time. From 255 it takes 17 calls to reach 0, and the test stops a
    // value such as 10 from wrapping.
    if (b->sprite.corner_colours[0][0] != 0)
        for (auto& c : b->sprite.corner_colours)
            c[0] = uint8_t(c[0] < FLASH_STEP ? 0 : c[0] - FLASH_STEP);
    if (b->attack_hit == 1)
        play(SE_ARMOUR, 100.0f / 127.0f, 0.0f);
    if (b->state >= GUARDIAN5_FINALE)
        return true;
    // One proxy counts per call, the first damaged one in table order. If the second holds 5 and
    // the fourth 8, life drops by 5.
    for (int i = 0; i < GUARDIAN5_PROXIES; i++) {
        Task* proxy = proxy_of(b, i);
        if (!proxy || proxy->damage == 0)
            continue;
        b->life -= proxy->damage;
        const WeakPoint& w = weak_points[i];
        const GuardianPartPose p = guardian_part_pose(guardian5_model(b, GUARDIAN5_PTR_RIDER), w.part);
        // The spark is placed in world coordinates, unlike the hit boxes, which have the scroll
        // removed.
        fx_spawn_hit_spark(proxy, b->x + p.x + w.x, b->y + p.y + w.y, w.w, w.h, 1);
        for (auto& c : b->sprite.corner_colours)
            c[0] = FLASH;
        wounded(b);
        break;
    }
    return true;
}

void guardian5_post_update(Task* b)
{
    float sx, sy;
    room_get_scroll(b->view, &sx, &sy);
    // Boxes are registered in screen coordinates, so the scroll is taken off once here for the
    // helpers to share.
    const Origin o{b->x - sx, b->y - sy};
    const int32_t v = b->state == GUARDIAN5_RAM ? b->ints[GUARDIAN5_INT_BODY_RAM_CONTACT]
                                                : b->ints[GUARDIAN5_INT_BODY_CONTACT];
    register_chains(b, o, v);
    register_jet(b, o, v, GUARDIAN5_PART_JET1, GUARDIAN5_WORK_JET1, GUARDIAN5_WORK_JET1_FRAME, false);
    register_jet(b, o, v, GUARDIAN5_PART_JET2, GUARDIAN5_WORK_JET2, GUARDIAN5_WORK_JET2_FRAME,
                 b->state == GUARDIAN5_RAM);
    const bool spent = b->life < 1;
    // The vehicles' boxes are already registered by now; leaving here drops just the rider's.
    if (spent && (b->state == GUARDIAN5_FALLING || b->state == GUARDIAN5_GAME_OVER))
        return;
    const AnimInstance* rider = guardian5_model(b, GUARDIAN5_PTR_RIDER);
    for (int i = 0; i < GUARDIAN5_PROXIES; i++) {
        const WeakPoint& w = weak_points[i];
        const GuardianPartPose p = guardian_part_pose(rider, w.part);
        const float x = o.x + p.x + w.x, y = o.y + p.y + w.y;
        if (spent) {
            // A spent rider still hurts and stops weapons, but has no body box through which a
            // proxy could gather damage.
            contact_and_armour(b, v, x, y, w.w, w.h);
        } else {
            hitbox_register(HITBOX_CREATURE_ATTACK, v, x, y, w.w, w.h, b, 0, 0, 0);
            // The proxy owns this box, so a hit is recorded on it and not on the body. Without a
            // live proxy the part can still hurt but can't be wounded.
            if (Task* proxy = proxy_of(b, i))
                hitbox_register(HITBOX_CREATURE_BODY, 0, x, y, w.w, w.h, proxy, 0, 0, 0);
        }
    }
}
