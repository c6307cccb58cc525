/*
 * Prepares an object bench for a guardian, enters its room through a bare gate task and strikes
 * with a player hitbox that lasts one step. The bench must be started before the room is entered,
 * and entered before blows can meet a guardian.
 */
#include "support/guardian_bench.h"

#include "core/task.h"
#include "guardians/bossroom.h"
#include "render/view.h"
#include "support/mdd_writer.h"
#include "support/object_bench.h"
#include "world/hitbox.h"

namespace {
void gate_create(Task*) {}
}  // namespace

bool guardian_bench_start(ObjectBench& bench, int device, uint16_t first, uint16_t last,
                          MddFileDesc (*set)(uint16_t))
{
    if (!bench.start({.gl = device == 2, .device = device != 0}))
        return false;
    object_depth_base = 20;
    foreground_depth = 57;
    bench.effect_sheets();
    for (uint16_t id = first; id <= last; id++)
        bench.anim_set(id, set(id));
    return true;
}

Task* guardian_bench_enter(ObjectBench& bench, int32_t slot, const std::vector<int32_t>& params,
                           const std::vector<int32_t>& exits, Task** gate)
{
    Task* g = bench.create(16, gate_create, {.x = 300, .y = 200});
    for (size_t i = 0; i < params.size(); i++)
        g->ints[1 + i] = params[i];
    // The gate has room for eight exits; further entries are ignored.
    for (size_t i = 0; i < 8 && i < exits.size(); i++)
        g->ints[24 + i] = exits[i];
    if (gate)
        *gate = g;
    bossroom_enter(slot, 1, g);
    // Entering releases the field's picture: the guardian binds a plain one.
    bench.set_field_texture(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
    for (int f = 0; f < 200 && !bossroom_guardian; f++)
        bench.step();
    return bossroom_guardian;
}

void guardian_bench_strike(ObjectBench& bench, float x, float y, float w, float h, int32_t damage, int32_t attack_id)
{
    const Task* p = bench.player_stand_in();
    // The box is stored relative to the player's base point, so that is subtracted. For a
    // rectangle at x 100 and 40 wide, the left edge is 115 before that.
    bench.player_boxes = {{HITBOX_PLAYER_ATTACK, x + w / 2 - 5 - p->base_x, y + h / 2 - 5 - p->base_y, 10, 10, damage,
                           attack_id, BENCH_ATTR_MAIN_WEAPON}};
    bench.step();
    // Clearing the boxes keeps the blow from being registered again in the next step.
    bench.player_boxes.clear();
}
