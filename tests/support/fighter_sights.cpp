#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/great_blob.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "world/bossroom_state.h"
#include "world/room.h"

namespace {

const Task* running_guardian(bool (*update)(Task*))
{
    const Task* g = bossroom_guardian_ref().get();
    return g && g->active && g->update_fn == update ? g : nullptr;
}

// The nearer of the targets to the player first.
void nearest_first(std::vector<SeenBox>& targets)
{
    const float mid = seen_player().mid_x();
    std::stable_sort(targets.begin(), targets.end(), [&](const SeenBox& a, const SeenBox& b) {
        return std::abs(a.mid_x() - mid) < std::abs(b.mid_x() - mid);
    });
}

}  // namespace

SeenBox seen_part(const Task* owner, const AnimInstance* figure, int part_id, float dx, float dy)
{
    if (!owner || !figure || part_id < 0 || part_id > 255)
        return {};
    const AnimPartState* part = figure->parts_by_id[part_id];
    if (!part || !part->pose || !part->pose->cell)
        return {};
    const AnimCell* cell = part->pose->cell;
    const float cx = owner->draw_x + dx + part->x, cy = owner->draw_y + dy + part->y;
    return {cx - cell->width / 2.0f, cy - cell->height / 2.0f, cell->width, cell->height};
}

void sight_guardian0(FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian0_update);
    if (!g || g->state >= GUARDIAN0_DYING)
        return;
    for (int side = 0; side < 2; side++) {
        const Task* s = static_cast<const Task*>(g->ptrs[GUARDIAN0_PTR_LEFT + side]);
        if (!s || !s->active || s->sprite.corner_colours[0][3] == 0 || s->state >= GUARDIAN0_SIDE_DYING)
            continue;
        const SeenBox weak = seen_part(s, static_cast<const AnimInstance*>(s->ptrs[GUARDIAN0_SIDE_PTR_FIGURE]),
                                       GUARDIAN0_SIDE_PART_WEAK, s->floats[GUARDIAN0_SIDE_FLOAT_OFFSET]);
        if (weak.w > 0.0f)
            sight.targets.push_back(weak);
    }
    nearest_first(sight.targets);
}

void sight_guardian1(FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian1_update);
    if (!g || g->state == GUARDIAN1_INTRO || g->state == GUARDIAN1_EMERGE || g->state >= GUARDIAN1_DEFEAT)
        return;
    const AnimInstance* body = static_cast<const AnimInstance*>(g->ptrs[GUARDIAN1_PTR_MODEL]);
    SeenBox core = seen_part(g, body, GUARDIAN1_PART_CORE);
    if (core.w <= 0.0f)
        return;
    sight.bodies.push_back(core);
    switch (g->work[GUARDIAN1_WORK_PHASE]) {
    case 0: {
        // What the plate in front leaves of the core.
        const SeenBox plate = seen_part(g, body, GUARDIAN1_PART_PLATE);
        sight.bodies.push_back(plate);
        if (plate.w > 0.0f && plate.x > core.x)
            core.w = std::min(core.w, plate.x - core.x);
        sight.targets.push_back(core);
        break;
    }
    case 1:
        break;  // the plate falling: nothing to strike
    default:
        sight.targets.push_back(core);
        break;
    }
}

void sight_creature_guardian(FightSight& sight)
{
    sight.clear();
    const Task* g = bossroom_guardian_ref().get();
    if (!g || !g->active || !g->after_hit_fn || !g->post_update_fn)
        return;
    float sx, sy;
    room_get_scroll(g->view, &sx, &sy);
    const float x = g->x - sx, y = g->y - sy;
    if (g->update_fn == creature144_update) {
        // Its oval, 200 x 80 at scale 1, stands on its bottom centre.
        const float w = g->floats[GREAT_BLOB_FLOAT_SCALE_X] * 200.0f, h = g->floats[GREAT_BLOB_FLOAT_SCALE_Y] * 80.0f;
        const SeenBox body{x - w / 2.0f, y - h, w, h};
        sight.targets.push_back(body);
        sight.bodies.push_back(body);
    } else if (g->update_fn == creature2_update) {
        sight.targets.push_back({x, y, 40.0f, 40.0f});
        sight.bodies.push_back({x, y, 40.0f, 40.0f});
    }
}
