/*
 * Turns live drawing state into screen boxes: the posed cell gives a box its size, and the part's
 * offset added to an origin from the caller gives its place. The box readers all end in part_box;
 * seen_part reaches it through seen_figure_part, and seen_figure joins the boxes of a whole
 * figure. A missing figure, part, pose or cell yields an empty box, so callers test the width.
 */
#include "support/sights/task_sight.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/task.h"
#include "core/task_ref.h"
#include "creatures/ceiling_flyer.h"
#include "creatures/great_blob.h"
#include "guardians/guardian0/guardian0.h"
#include "guardians/guardian1/guardian1.h"
#include "guardians/guardian2/guardian2.h"
#include "guardians/guardian4/guardian4.h"
#include "guardians/guardian5/guardian5.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian7/guardian7.h"
#include "guardians/guardian8/attacks.h"
#include "guardians/guardian8/guardian8.h"
#include "guardians/guardian8/guardian8_internal.h"
#include "guardians/guardian8/last_form.h"
#include "guardians/guardian8/third_form.h"
#include "guardians/guardian_steps.h"
#include "guardians/guardians.h"
#include "render/anim.h"
#include "render/anim_file.h"
#include "support/guardian2_blows.h"
#include "support/guardian3_blows.h"
#include "support/guardian4_blows.h"
#include "support/guardian8_blows.h"
#include "world/bossroom_state.h"
#include "world/room.h"

const Task* running_guardian(bool (*update)(Task*))
{
    const Task* g = bossroom_guardian_ref().get();
    // The update function tells which guardian is running; an inactive one, or one running another
    // update, gives null.
    return g && g->active && g->update_fn == update ? g : nullptr;
}

ScreenAt on_screen(const Task* t)
{
    // Reads t unchecked, so it must not be null.
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    return {t->x - sx, t->y - sy};
}

// The cell a posed part shows, centred on the part, drawn from (x, y).
SeenBox part_box(const AnimPartState& part, float x, float y)
{
    // The caller must have checked pose and cell. A cell 14 wide at part.x 10, drawn from x 100,
    // starts at 103.
    const AnimCell* cell = part.pose->cell;
    return {x + part.x - cell->width / 2.0f, y + part.y - cell->height / 2.0f, cell->width, cell->height};
}

SeenBox seen_figure_part(const AnimInstance* figure, int part_id, float x, float y)
{
    // The id is held to 0..255 before it indexes the table.
    const AnimPartState* part = figure && part_id >= 0 && part_id < 256 ? figure->parts_by_id[part_id] : nullptr;
    if (!part || !part->pose || !part->pose->cell)
        return {};
    return part_box(*part, x, y);
}

SeenBox seen_part(const Task* owner, const AnimInstance* figure, int part_id, float dx, float dy)
{
    if (!owner)
        return {};
    return seen_figure_part(figure, part_id, owner->draw_x + dx, owner->draw_y + dy);
}

void point_target(FightSight& sight, bool (*at)(float&, float&))
{
    // Cleared first, so no old target stays when at() fails.
    sight.clear();
    float x, y;
    // x and y hold values only once at() returns true. The point (100, 50) becomes the box 90..110
    // by 40..60.
    if (at(x, y))
        sight.targets.push_back({x - 10.0f, y - 10.0f, 20.0f, 20.0f});
}

SeenBox seen_figure(const AnimInstance* figure, float x, float y)
{
    SeenBox all{};
    if (!figure)
        return all;
    const int32_t n = anim_current_part_count(figure);
    for (int32_t i = 0; i < n; i++) {
        const AnimPartState& p = figure->parts[i];
        if (!p.pose || !p.pose->cell)
            continue;
        const SeenBox b = part_box(p, x, y);
        // No width yet means no box was taken. Joining with the empty box instead would stretch
        // the result to (0, 0).
        if (all.w <= 0.0f) {
            all = b;
            continue;
        }
        const float l = std::min(all.x, b.x), t = std::min(all.y, b.y);
        const float r = std::max(all.right(), b.right()), d = std::max(all.bottom(), b.bottom());
        all = {l, t, r - l, d - t};
    }
    return all;
}
