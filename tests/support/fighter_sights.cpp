#include "support/fighter_sights.h"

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

// Where a task's room place shows on the screen of its view.
struct ScreenAt {
    float x, y;
};
ScreenAt on_screen(const Task* t)
{
    float sx, sy;
    room_get_scroll(t->view, &sx, &sy);
    return {t->x - sx, t->y - sy};
}

// The cell a posed part shows, centred on the part, drawn from (x, y).
SeenBox part_box(const AnimPartState& part, float x, float y)
{
    const AnimCell* cell = part.pose->cell;
    return {x + part.x - cell->width / 2.0f, y + part.y - cell->height / 2.0f, cell->width, cell->height};
}

SeenBox seen_figure_part(const AnimInstance* figure, int part_id, float x, float y)
{
    const AnimPartState* part = figure && part_id >= 0 && part_id < 256 ? figure->parts_by_id[part_id] : nullptr;
    if (!part || !part->pose || !part->pose->cell)
        return {};
    return part_box(*part, x, y);
}

}  // namespace

SeenBox seen_part(const Task* owner, const AnimInstance* figure, int part_id, float dx, float dy)
{
    if (!owner)
        return {};
    return seen_figure_part(figure, part_id, owner->draw_x + dx, owner->draw_y + dy);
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

void sight_guardian6(FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian6_update);
    if (!g || !g->after_hit_fn || g->life < 1)
        return;
    const int32_t form = g->work[GUARDIAN6_WORK_FORM];
    if (form == GUARDIAN6_FORM_FIRST && g->state >= GUARDIAN6_IDLE) {
        const SeenBox weak =
            seen_part(g, static_cast<const AnimInstance*>(g->ptrs[GUARDIAN6_PTR_FIRST]), GUARDIAN6_PART_WEAK);
        if (weak.w > 0.0f)
            sight.targets.push_back(weak);
    } else if (form == GUARDIAN6_FORM_SECOND && g->state != GUARDIAN6_HOLD && g->sprite.corner_colours[0][3] > 200) {
        const SeenBox weak = seen_part(g, static_cast<const AnimInstance*>(g->ptrs[GUARDIAN6_PTR_BODY]),
                                       GUARDIAN6_PART_WEAK, 0.0f, g->floats[GUARDIAN6_FLOAT_FALL_Y]);
        if (weak.w > 0.0f)
            sight.targets.push_back(weak);
    }
}

void sight_guardian7(FightSight& sight)
{
    sight.clear();
    const Task* g = running_guardian(guardian7_update);
    if (!g || !g->post_update_fn || g->work[GUARDIAN7_WORK_CROWN] < 1)
        return;
    // The model is drawn about its root part, scaled.
    const AnimInstance* m = static_cast<const AnimInstance*>(g->ptrs[GUARDIAN7_PTR_MODEL]);
    const AnimPartState* core = m ? m->parts_by_id[GUARDIAN7_PART_CORE] : nullptr;
    if (!core || !core->pose || !core->pose->cell || !m->parts[0].pose)
        return;
    const ScreenAt at = on_screen(g);
    const AnimPartState& root = m->parts[0];
    const float cx = at.x + root.x + m->scale * (core->x - root.x);
    const float cy = at.y + root.y + m->scale * (core->y - root.y);
    const float w = core->pose->cell->width * m->scale, h = core->pose->cell->height * m->scale;
    sight.targets.push_back({cx - w / 2.0f, cy - h / 2.0f, w, h});
}

namespace {
void point_target(FightSight& sight, bool (*at)(float&, float&))
{
    sight.clear();
    float x, y;
    if (at(x, y))
        sight.targets.push_back({x - 10.0f, y - 10.0f, 20.0f, 20.0f});
}
// Every drawn part of a figure drawn from (x, y): the box about them all.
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

}  // namespace

void sight_guardian2(FightSight& sight)
{
    sight.clear();
    const Task* arena = bossroom_guardian_ref().get();
    if (!arena || arena->update_fn != guardian2_arena_update)
        return;
    const Task* body = TaskRef(arena->ptrs[GUARDIAN2_PTR_BODY], arena->work[GUARDIAN2_WORK_BODY_SERIAL]).get();
    if (!body)
        return;
    const ScreenAt at = on_screen(body);
    const float x = at.x, y = at.y + 80.0f + arena->floats[GUARDIAN2_FLOAT_OFFSET];
    const AnimInstance* figure = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN2_BODY_PTR_BODY]);
    if (body->state < GUARDIAN2_RETURN) {
        // Drawn alone while it races in and leaps; it crashes down on the
        // left of the screen, and a player who has seen it once keeps right.
        sight.bodies.push_back(seen_figure(figure, x, y));
        sight.wait_x = 500.0f;
        return;
    }
    if (body->state >= GUARDIAN2_DYING || !body->after_hit_fn)
        return;
    // Legs, body on leg part 0, head on body part 16; the mouth is head part 1.
    const AnimInstance* legs = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN2_BODY_PTR_LEGS]);
    const AnimInstance* head = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN2_BODY_PTR_HEAD]);
    const GuardianPartPose root = guardian_part_pose(legs, 0), neck = guardian_part_pose(figure, 16);
    const float hx = x + root.x - 170.0f + neck.x - 160.0f, hy = y + root.y - 150.0f + neck.y - 160.0f;
    sight.bodies.push_back(seen_figure(legs, x, y));
    // The mouth while it gapes: the keys of each head sequence where it is open.
    if (!head)
        return;
    const int k = head->key;
    const bool open = head->sequence == 0 || (head->sequence == 1 && (k == 0 || (k >= 5 && k <= 7) || k == 11)) ||
                      (head->sequence == 2 && (k == 0 || k == 1 || k == 4));
    const SeenBox mouth = seen_figure_part(head, 1, hx, hy);
    if (open && mouth.w > 0.0f)
        sight.targets.push_back(mouth);
}

void sight_guardian3(FightSight& sight)
{
    point_target(sight, guardian3_weak_point_at);
}

namespace {

// The blade takes this much life a blow; guardian 4 has four tentacles.
constexpr int32_t BLADE_BLOW = 2;
constexpr int TENTACLES = 4;

// The segment of a tentacle nearest to the player, as drawn.
SeenBox nearest_segment(const Task* t, float mx, float my)
{
    const SeenBox p = seen_player();
    const AnimInstance* m = static_cast<const AnimInstance*>(t->ptrs[1]);
    SeenBox best{};
    float best_d = 1e9f;
    for (int seg = 1; seg <= 8; seg++) {
        const SeenBox b = seen_figure_part(m, seg, mx, my);
        const float d = std::abs(b.mid_x() - p.mid_x()) + std::abs(b.mid_y() - p.mid_y());
        if (b.w > 0.0f && d < best_d) {
            best = b;
            best_d = d;
        }
    }
    return best;
}

}  // namespace

void sight_guardian4(FightSight& sight)
{
    sight.clear();
    const Task* body = guardian4_running_body();
    if (!body || !body->post_update_fn)
        return;
    // While the body settles its tentacles hold the fight back, and only all
    // four pulled in at once let it go on; one beaten grows out again after
    // five seconds. So, as a player who counts the blows does (each flashes
    // at a blow; its life stands for the count), each is first struck down to
    // its last blow (the nearest first), and once all that are out wait for
    // their last, they are beaten in a row, from the end of the row nearer to
    // the player across to the other.
    if (body->state == GUARDIAN4_SETTLING) {
        std::array<SeenBox, TENTACLES> last{};
        int lasts = 0;
        float mx, my;
        int at = -1;
        while (const Task* t = guardian4_next_tentacle_out(at + 1, &at, mx, my)) {
            const SeenBox seg = nearest_segment(t, mx, my);
            if (seg.w <= 0.0f)
                continue;
            if (t->life > BLADE_BLOW)
                sight.targets.push_back(seg);
            else if (lasts < TENTACLES)
                last[size_t(lasts++)] = seg;
        }
        if (!sight.targets.empty()) {
            nearest_first(sight.targets);
            return;
        }
        if (lasts == 0)
            return;
        const auto by_x = [](const SeenBox& a, const SeenBox& b) { return a.mid_x() < b.mid_x(); };
        const SeenBox& left = *std::min_element(last.begin(), last.begin() + lasts, by_x);
        const SeenBox& right = *std::max_element(last.begin(), last.begin() + lasts, by_x);
        const float mid = seen_player().mid_x();
        sight.targets.push_back(std::abs(left.mid_x() - mid) <= std::abs(right.mid_x() - mid) ? left : right);
        return;
    }
    // Then the eye, once its lid is held wide open.
    float x, y;
    if (body->anim_seq == GUARDIAN4_EYE_OPEN && guardian4_eye_at(x, y))
        sight.targets.push_back({x - 24.5f, y - 24.5f, 49.0f, 49.0f});
}

void sight_guardian5(FightSight& sight)
{
    sight.clear();
    const Task* arena = bossroom_guardian_ref().get();
    if (!arena || arena->create_fn != guardian5_create)
        return;
    // The ride: carried back toward the screen's left, the figure boards its
    // glider at a press of the item button.
    const Task* ride = static_cast<const Task*>(arena->ptrs[GUARDIAN5_ARENA_PTR_ACTION]);
    sight.press_item = ride && ride->active && ride->state == 5;
    // The rider thrown off in the finale, while it flies.
    for (int i = 0; i < task_capacity; i++) {
        const Task* r = &task_pool[i];
        if (r->active && r->create_fn == guardian5_rider_create && r->post_update_fn) {
            const ScreenAt at = on_screen(r);
            sight.targets.push_back({at.x + 178.0f, at.y + 94.0f, 70.0f, 60.0f});
            return;
        }
    }
    // Its last pose on the sinking machine: the rider will leap off to the
    // upper left at 4 pixels a frame, rising, then falling; a player who has
    // seen it waits where its path crosses x 150, about 86 over where it
    // leaves (its box 94 under the machine's origin).
    const Task* machine = static_cast<const Task*>(arena->ptrs[GUARDIAN5_ARENA_PTR_BODY]);
    if (machine && machine->active && machine->create_fn == guardian5_body_create &&
        machine->state == GUARDIAN5_FINALE) {
        sight.targets.push_back({150.0f, on_screen(machine).y + 94.0f - 86.0f, 70.0f, 60.0f});
        return;
    }
    // Else the rider on its vehicles. Its head rises over the machine, whose
    // body burns a player that comes close: the head first, then its body's
    // other weak parts.
    const Task* body = static_cast<const Task*>(arena->ptrs[GUARDIAN5_ARENA_PTR_BODY]);
    if (!body || !body->active || body->create_fn != guardian5_body_create || !body->post_update_fn ||
        body->state >= GUARDIAN5_FINALE)
        return;
    const ScreenAt at = on_screen(body);
    const AnimInstance* rider = static_cast<const AnimInstance*>(body->ptrs[GUARDIAN5_PTR_RIDER]);
    for (int part : {2, 4, 3, 10, 12}) {
        const SeenBox b = seen_figure_part(rider, part, at.x, at.y);
        if (b.w > 0.0f)
            sight.targets.push_back(b);
    }
}

void sight_guardian8(FightSight& sight)
{
    sight.clear();
    // The weak place of whichever form can be struck: the first form's body; the
    // second form's head (its part 1); the third form's face (its part 0); the
    // tentacle stage's core, which comes at the player, and its arms; the last
    // form's heart (its first part). Each is read where the form draws that part.
    if (const Task* f = guardian8_armed_first_form()) {
        const ScreenAt at = on_screen(f);
        sight.targets.push_back({at.x + 40.0f, at.y + 160.0f, 39.0f, 79.0f});
        return;
    }
    if (const Task* f = guardian8_armed_later_form(guardian8_second_form_hit)) {
        const ScreenAt at = on_screen(f);
        const GuardianPartPose head = guardian_part_pose(static_cast<const AnimInstance*>(f->ptrs[1]), 1);
        sight.targets.push_back({at.x - 160.0f + head.x - 20.0f, at.y - 160.0f + head.y - 20.0f, 39.0f, 90.0f});
    } else if (const Task* f = guardian8_armed_later_form(guardian8_third_form_hit)) {
        const ScreenAt at = on_screen(f);
        const GuardianPartPose face =
            guardian_part_pose(static_cast<const AnimInstance*>(f->ptrs[GUARDIAN8_THIRD_PTR_BODY]), 0);
        sight.targets.push_back({at.x - GUARDIAN8_THIRD_ORIGIN_X + face.x - 30.0f,
                                 at.y - GUARDIAN8_THIRD_ORIGIN_Y + face.y - 25.0f, 59.0f, 49.0f});
    } else if (const Task* f = guardian8_armed_later_form(guardian8_tentacle_core_hit)) {
        const ScreenAt at = on_screen(f);
        sight.targets.push_back({at.x - 30.0f, at.y - 30.0f, 59.0f, 59.0f});
        sight.comes = true;
        // Its arms lash about it; a blow on one that is not hanging limp
        // counts toward laming it.
        for (int i = 0; i < task_capacity; i++) {
            const Task* arm = &task_pool[i];
            const AnimInstance* m = static_cast<const AnimInstance*>(arm->ptrs[1]);
            if (!arm->active || arm->update_fn != guardian8_tentacle_arm_update || arm->ptrs[0] != f || !m ||
                m->sequence == 1)
                continue;
            for (int seg = 0; seg < 9; seg++) {
                const SeenBox b = seen_part(arm, m, seg, -40.0f, -40.0f);
                if (b.w > 0.0f)
                    sight.targets.push_back(b);
            }
        }
    } else if (const Task* f = guardian8_armed_last_form()) {
        const ScreenAt at = on_screen(f);
        const AnimInstance* m = static_cast<const AnimInstance*>(f->ptrs[1]);
        const AnimPartState* first = m ? &m->parts[0] : nullptr;
        if (first && first->pose) {
            // Its heart hurts to touch: struck while the form holds still.
            const SeenBox heart{at.x - 160.0f + first->x - 10.0f, at.y - 160.0f + first->y - 50.0f, 19.0f,
                                64.0f};
            sight.targets.push_back(heart);
            sight.bodies.push_back(heart);
            sight.still_only = true;
        }
        // Its columns of light and the pillars its shots raise stand on the
        // floor: a waiting player keeps clear of them.
        for (int i = 0; i < task_capacity; i++) {
            const Task* h = &task_pool[i];
            const bool column = h->update_fn == guardian8_strip_wave_update;
            if (!h->active || (!column && (h->update_fn != guardian8_ground_shot_update || h->state != 1)))
                continue;
            const float half = column ? 50.0f : 20.0f;
            sight.bodies.push_back({on_screen(h).x - half, 0.0f, 2.0f * half, 480.0f});
        }
    }
}

void sight_creature_guardian(FightSight& sight)
{
    sight.clear();
    const Task* g = bossroom_guardian_ref().get();
    if (!g || !g->active || !g->after_hit_fn || !g->post_update_fn)
        return;
    const auto [x, y] = on_screen(g);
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
