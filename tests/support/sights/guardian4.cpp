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
#include "support/sights/task_sight.h"
#include "world/bossroom_state.h"
#include "world/room.h"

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

void sight_guardian4(const DrawnFrame&, FightSight& sight)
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
