#include "creatures/chi_you.h"

#include <iterator>

#include "audio/se.h"
#include "core/subslot.h"
#include "core/task.h"
#include "creatures/miniboss.h"
#include "creatures/pattern.h"
#include "effects/subweapon.h"
#include "player/inventory.h"

namespace {

// ---------------------------------------------------------------- the bomb's explosion

using Kind = SubweaponParticle;
using Run = SubweaponExplosionRun;

// With item 47: three puffs, four flames, two late flames, four debris pieces.
constexpr Run strong_runs[] = {
    {Kind::puff, 1, false, 240, 0, 0.25f, {60}, {20}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, false, 275, 0, 0.25f, {60}, {20}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, true, 0, 0, 0, {30}, {30}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::flame, 4, false, 210, 30, 0.3f, {30, 10, 10, 30}, {10, 30, 30, 10}, 0, &subweapon_flame_divisors,
     0.76f, 0.0012f, 0.54f, 0.0026f},
    {Kind::flame, 2, false, 200, 95, 0.45f, {30, 30}, {30, 30}, 4, &subweapon_late_flame_divisors, 0.5f, 0.002f,
     0.54f, 0.008f},
    {Kind::debris, 4, false, 210, 40, 0.4f, {15, 15, 15, 15}, {15, 15, 15, 15}, 0,
     &subweapon_debris_divisors_large, 4.18f, 0.007f, 0.02f, 0.0004f},
};
// Without: two puffs, three flames, one late flame, two debris pieces.
constexpr Run plain_runs[] = {
    {Kind::puff, 1, false, 240, 0, 0.25f, {40}, {10}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::puff, 1, false, 275, 0, 0.25f, {40}, {10}, 0, nullptr, 0.62f, 0.0008f, 1, 0},
    {Kind::flame, 3, false, 210, 40, 0.4f, {25, 25, 25}, {10, 10, 10}, 0, &subweapon_flame_divisors, 0.42f,
     0.0008f, 0.54f, 0.0026f},
    {Kind::flame, 1, false, 260, 0, 0.2f, {15}, {15}, 4, &subweapon_late_flame_divisors, 0.5f, 0.002f, 0.54f,
     0.008f},
    {Kind::debris, 2, false, 210, 70, 0.5f, {15, 15}, {15, 15}, 0, &subweapon_debris_divisors_small, 3.58f,
     0.004f, 0.02f, 0.0004f},
};
constexpr int32_t STRONG_PARTICLES = 13, PLAIN_PARTICLES = 8;
constexpr float STRONG_SCALE = 0.9f, PLAIN_SCALE = 0.7f;
constexpr int32_t STRONG_FACTOR = 4, PLAIN_FACTOR = 2;
constexpr int32_t VALUE_PER_FACTOR = 4;
constexpr float STRONG_LIFT = -30.0f, PLAIN_LIFT = -15.0f;
constexpr float HALF_PER_SCALE = -60.0f;
constexpr int SE_EXPLOSION = 54;

}  // namespace

// ================================================================ the bomb's explosion

void chi_you_bomb_explosion_create(Task* t)
{
    const bool strong = inv_count(SUBWEAPON_ITEM_POWER) > 0;
    const float scale = strong ? STRONG_SCALE : PLAIN_SCALE;
    const int32_t factor = strong ? STRONG_FACTOR : PLAIN_FACTOR;
    SubSlotPool* pool = miniboss_blast_setup(t, strong ? STRONG_PARTICLES : PLAIN_PARTICLES, scale * HALF_PER_SCALE,
                                             strong ? STRONG_LIFT : PLAIN_LIFT, factor * VALUE_PER_FACTOR);
    t->floats[SW_EXPL_FLOAT_SIZE] = scale;
    t->destroy_fn = subweapon_explosion_destroy;
    if (pool) {
        if (strong)
            subweapon_explosion_start(t, pool, strong_runs, std::size(strong_runs));
        else
            subweapon_explosion_start(t, pool, plain_runs, std::size(plain_runs));
    }
    se_play(SE_EXPLOSION, CREATURE_SOUND_PRIORITY);
}
