#include "support/fighter.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "events/popup.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/scripted_input.h"
#include "world/player_record.h"

namespace {

// The main weapon's blade, facing right, from the player's left: the tip's
// box of the swing's second half, 40 wide and 12 high, 22 below the top.
constexpr float TIP_FROM = 40.0f, TIP_WIDTH = 40.0f, TIP_TOP = 22.0f, TIP_HEIGHT = 12.0f;
// A released jump still rises this far (its cut speed spent by gravity).
constexpr float RISE_AFTER_RELEASE = 8.0f;
// Close enough to the stand to swing or jump.
constexpr float STAND_SLACK = 6.0f;

bool any_window()
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active &&
            (task_pool[i].create_fn == popup_item_get_create || task_pool[i].create_fn == popup_pickup_create))
            return true;
    return false;
}

}  // namespace

SeenBox seen_player()
{
    const Task* p = player_task;
    if (!p)
        return {};
    return {p->x, p->y, float(PLAYER_WIDTH), float(PLAYER_HEIGHT)};
}

void fighter_hold(const std::vector<int>& actions)
{
    input_script_hold_list(actions);
}

bool Fighter::confirm_windows()
{
    if (!any_window())
        return false;
    keys.clear();
    if (++frame % 4 == 0)
        keys.push_back(ACTION_CONFIRM);
    fighter_hold(keys);
    return true;
}

void Fighter::wait_at(float x)
{
    frame++;
    keys.clear();
    const SeenBox p = seen_player();
    if (player_task && player_task->state == PLAYER_GROUND && std::abs(p.mid_x() - x) > 8.0f)
        keys.push_back(p.mid_x() < x ? ACTION_RIGHT : ACTION_LEFT);
    move = player_task && player_task->state == PLAYER_GROUND ? Move::Ground : move;
    fighter_hold(keys);
}

void Fighter::strike(const SeenBox& t, const std::vector<SeenBox>& keep_clear)
{
    frame++;
    const std::vector<int> before = keys;
    keys.clear();
    const Task* pt = player_task;
    if (!pt) {
        fighter_hold(keys);
        return;
    }
    const SeenBox p = seen_player();
    const float bite = std::min(BITE, t.w);
    // From the side the player is on; from the other where that stand is taken.
    bool face_right = p.mid_x() < t.mid_x();
    auto stand_of = [&](bool right) { return right ? t.x + bite - TIP_FROM - TIP_WIDTH : t.right() - bite + TIP_FROM; };
    auto blocked = [&](float left) {
        const SeenBox body{left, p.y, p.w, p.h};
        return std::any_of(keep_clear.begin(), keep_clear.end(), [&](const SeenBox& k) { return k.overlaps(body); });
    };
    if (blocked(stand_of(face_right)) && !blocked(stand_of(!face_right)))
        face_right = !face_right;
    const float stand = stand_of(face_right);
    // The tip's middle on the part's middle.
    const float want_top = t.mid_y() - TIP_TOP - TIP_HEIGHT / 2.0f;
    auto held = [&](int a) { return std::find(before.begin(), before.end(), a) != before.end(); };

    if (pt->state == PLAYER_GROUND) {
        move = Move::Ground;
        swung = false;
        const bool reach_standing = t.y < p.y + TIP_TOP + TIP_HEIGHT && t.bottom() > p.y + TIP_TOP;
        ground_keys(stand, face_right, reach_standing);
        // A key held last frame is let go first, so that the next press is one.
        for (int a : {int(ACTION_JUMP), int(ACTION_MAIN_WEAPON)})
            if (held(a))
                keys.erase(std::remove(keys.begin(), keys.end(), a), keys.end());
    } else {
        const float vy = p.y - last_y;
        if (move == Move::Ground)
            move = Move::Rising;
        // The take-off's frames hold the jump as well: let go there, it is no jump.
        if (pt->state == PLAYER_JUMP_START)
            keys.push_back(ACTION_JUMP);
        else if (move == Move::Rising && p.y - want_top > RISE_AFTER_RELEASE && vy <= 0.0f)
            keys.push_back(ACTION_JUMP);
        else if (move == Move::Rising)
            move = Move::Falling;
        // The swing as the jump tops out: its tip comes out eight frames later.
        if (!swung && move == Move::Falling) {
            keys.push_back(ACTION_MAIN_WEAPON);
            swung = true;
            swings++;
        }
        // Drift toward the stand only toward the part: a key away would turn the player.
        const float off = stand - p.x;
        if (std::abs(off) > 2.0f && (off > 0.0f) == face_right)
            keys.push_back(face_right ? ACTION_RIGHT : ACTION_LEFT);
    }
    last_y = p.y;
    fighter_hold(keys);
}

void Fighter::ground_keys(float stand, bool face_right, bool reach_standing)
{
    const SeenBox p = seen_player();
    // A swing on the ground runs out before the next step.
    if (player_state.attack_kind != 0)
        return;
    if (std::abs(p.x - stand) > STAND_SLACK) {
        keys.push_back(p.x < stand ? ACTION_RIGHT : ACTION_LEFT);
        return;
    }
    if ((player_state.facing == PLAYER_RIGHT) != face_right) {
        keys.push_back(face_right ? ACTION_RIGHT : ACTION_LEFT);
        return;
    }
    if (reach_standing) {
        keys.push_back(ACTION_MAIN_WEAPON);
        swings++;
        return;
    }
    keys.push_back(ACTION_JUMP);
}
