#include "support/fighter.h"

#include <algorithm>
#include <cmath>

#include "core/task.h"
#include "input/bindings.h"
#include "player/player.h"
#include "support/scripted_input.h"
#include "world/player_record.h"

namespace {

// The main weapon's blade, facing right, from the player's left: the tip's
// box of the swing's second half, 40 wide and 12 high, 22 below the top.
constexpr float TIP_FROM = 40.0f, TIP_WIDTH = 40.0f, TIP_TOP = 22.0f, TIP_HEIGHT = 12.0f;
// How high a jump held to its top lifts the player.
constexpr float FULL_JUMP = 108.0f;
// A released jump still rises this far (its cut speed spent by gravity).
constexpr float RISE_AFTER_RELEASE = 8.0f;
// Close enough to the stand to swing or jump.
constexpr float STAND_SLACK = 6.0f;
// Jumps at a step that stops a walk before the player strikes from where it is.
constexpr int STUCK_GIVE_UP = 12;
// Close enough in height to swing in flight.
constexpr float FLY_SLACK = 4.0f;
// How far a turn on the spot steps the player, and a little more.
constexpr float TURN_STEP = 3.0f;
// A waiting player paces this far either side of its spot, turning every so
// many frames.
constexpr float PACE = 40.0f;
constexpr int PACE_FRAMES = 50;
// How far a part that comes at the player moves while a swing's tip comes out.
constexpr float MEET_AHEAD = 12.0f;
// How far into a part the tip reaches at the least.
constexpr float REACH_MIN = 10.0f;

// The item window (a pickup's, a reward's) as it shows: its frame, the
// 370 x 98 cell at (650, 60) of the item sheet.
constexpr const char* WINDOW_PICTURE = "00item.png";
constexpr SeenCell WINDOW_CELL{650, 60, 370, 98};

}  // namespace

SeenBox seen_player()
{
    const Task* p = player_task;
    if (!p)
        return {};
    return {p->x, p->y, float(PLAYER_WIDTH), float(PLAYER_HEIGHT)};
}

bool item_window_shown(const DrawnFrame& seen)
{
    return !seen.showing(WINDOW_PICTURE, WINDOW_CELL).empty();
}

bool Fighter::confirm_windows(const DrawnFrame& seen)
{
    if (!item_window_shown(seen))
        return false;
    keys.clear();
    if (++frame % 4 == 0)
        keys.push_back(ACTION_CONFIRM);
    input_script_hold_list(keys);
    return true;
}

void Fighter::wait_at(float x, float y)
{
    frame++;
    keys.clear();
    const SeenBox p = seen_player();
    if (player_task && player_task->state == PLAYER_FLYING) {
        if (y >= 0.0f) {
            if (std::abs(p.mid_x() - x) > FLY_SLACK)
                keys.push_back(p.mid_x() < x ? ACTION_RIGHT : ACTION_LEFT);
            if (std::abs(p.mid_y() - y) > FLY_SLACK)
                keys.push_back(p.mid_y() < y ? ACTION_DOWN : ACTION_UP);
        }
        input_script_hold_list(keys);
        return;
    }
    // Waiting, a player keeps on the move about the spot, so that what is
    // aimed at where it stands falls beside it.
    const float spot = x + (frame / PACE_FRAMES % 2 ? PACE : -PACE);
    if (player_task && player_task->state == PLAYER_GROUND && std::abs(p.mid_x() - spot) > 8.0f)
        keys.push_back(p.mid_x() < spot ? ACTION_RIGHT : ACTION_LEFT);
    move = player_task && player_task->state == PLAYER_GROUND ? Move::Ground : move;
    input_script_hold_list(keys);
}

bool Fighter::within_reach(const SeenBox& t)
{
    const Task* pt = player_task;
    if (!pt || pt->state == PLAYER_FLYING || pt->state != PLAYER_GROUND)
        return true;
    return t.bottom() > pt->y - FULL_JUMP + TIP_TOP + REACH_MIN;
}

float Fighter::clear_spot(const std::vector<SeenBox>& bodies)
{
    if (bodies.empty())
        return 320.0f;
    float best = 320.0f, best_gap = -1e9f;
    for (float x = 60.0f; x <= 580.0f; x += 20.0f) {
        float gap = 1e9f;
        for (const SeenBox& b : bodies)
            gap = std::min(gap, std::max(b.x - x, x - b.right()));
        if (gap > best_gap) {
            best_gap = gap;
            best = x;
        }
    }
    return best;
}

namespace {

// The band of the player's left edge from which the tip reaches at least
// REACH_MIN into the part, facing right or left, the body well clear of it.
struct StandBand {
    float lo, hi;
    float mid() const { return (lo + hi) / 2.0f; }
};
StandBand stand_band(const SeenBox& t, bool face_right)
{
    // The far half of the reach: what hangs about the part (its body, which
    // hurts to touch) stays a little way off.
    const float slack = TIP_WIDTH - REACH_MIN;
    if (face_right)
        return {t.x - TIP_FROM - slack, t.x - TIP_FROM - slack / 2.0f};
    const float near = t.right() - float(PLAYER_WIDTH) + TIP_FROM;
    return {near + slack / 2.0f, near + slack};
}

}  // namespace

void Fighter::strike(const SeenBox& t, const std::vector<SeenBox>& keep_clear)
{
    frame++;
    const std::vector<int> before = keys;
    keys.clear();
    const Task* pt = player_task;
    if (!pt) {
        input_script_hold_list(keys);
        return;
    }
    const SeenBox p = seen_player();
    if (pt->state == PLAYER_FLYING) {
        fly_keys(t);
        input_script_hold_list(keys);
        return;
    }
    // From the side the player is on; from the other where that stand is taken.
    bool face_right = p.mid_x() < t.mid_x();
    auto blocked = [&](bool right) {
        const SeenBox body{stand_band(t, right).mid(), p.y, p.w, p.h};
        return std::any_of(keep_clear.begin(), keep_clear.end(), [&](const SeenBox& k) { return k.overlaps(body); });
    };
    if (blocked(face_right) && !blocked(!face_right))
        face_right = !face_right;
    const StandBand band = stand_band(t, face_right);
    // The tip's middle on the part's middle.
    const float want_top = t.mid_y() - TIP_TOP - TIP_HEIGHT / 2.0f;
    auto held = [&](int a) { return std::find(before.begin(), before.end(), a) != before.end(); };

    if (pt->state == PLAYER_GROUND) {
        move = Move::Ground;
        swung = false;
        climb = 0;
        const bool reach_standing = t.y < p.y + TIP_TOP + TIP_HEIGHT && t.bottom() > p.y + TIP_TOP;
        const bool below = t.y >= p.y + TIP_TOP + TIP_HEIGHT;
        ground_keys(band.lo, band.hi, face_right, reach_standing, below);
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
        else if (climb != 0) {
            // A jump up a step: held to its top, the way on held, no swing.
            if (vy <= 0.0f)
                keys.push_back(ACTION_JUMP);
            keys.push_back(climb > 0 ? ACTION_RIGHT : ACTION_LEFT);
            last_y = p.y;
            input_script_hold_list(keys);
            return;
        }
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
        // Drift toward the band only toward the part: a key away would turn the
        // player. A straight jump takes no way with it (a key held on its take-off
        // would carry it on through the whole jump) and drifts only falling.
        const float off = band.mid() - p.x;
        const bool drift = !straight || (pt->state != PLAYER_JUMP_START && move == Move::Falling);
        if (drift && (p.x < band.lo || p.x > band.hi) && (off > 0.0f) == face_right)
            keys.push_back(face_right ? ACTION_RIGHT : ACTION_LEFT);
    }
    last_y = p.y;
    input_script_hold_list(keys);
}

void Fighter::meet(const SeenBox& t, const std::vector<SeenBox>& also)
{
    frame++;
    // A swing held last frame is let go first, so that the next press is one.
    const bool held_swing = std::find(keys.begin(), keys.end(), int(ACTION_MAIN_WEAPON)) != keys.end();
    keys.clear();
    const Task* pt = player_task;
    if (!pt || player_state.attack_kind != 0) {
        input_script_hold_list(keys);
        return;
    }
    const SeenBox p = seen_player();
    // In flight the player faces right whatever it holds: it holds its place
    // but rises or sinks to the part's height.
    if (pt->state == PLAYER_FLYING)
        fly_height(t);
    const bool face_right = pt->state == PLAYER_FLYING || t.mid_x() > p.mid_x();
    if ((player_state.facing == PLAYER_RIGHT) != face_right) {
        keys.push_back(face_right ? ACTION_RIGHT : ACTION_LEFT);
        input_script_hold_list(keys);
        return;
    }
    // The tip as it will come out, reaching a little further the way the part comes.
    const SeenBox tip{face_right ? p.x + TIP_FROM : p.right() - TIP_FROM - TIP_WIDTH - MEET_AHEAD,
                      p.y + TIP_TOP, TIP_WIDTH + MEET_AHEAD, TIP_HEIGHT};
    const bool meets =
        tip.overlaps(t) || std::any_of(also.begin(), also.end(), [&](const SeenBox& a) { return tip.overlaps(a); });
    if (meets && !held_swing) {
        keys.push_back(ACTION_MAIN_WEAPON);
        swings++;
    }
    input_script_hold_list(keys);
}

void Fighter::fly_keys(const SeenBox& t)
{
    // In flight the arrows move the player every way and it always faces right:
    // it flies to the part's left, the tip at its height, and swings.
    const SeenBox p = seen_player();
    const StandBand band = stand_band(t, true);
    const float want_top = t.mid_y() - TIP_TOP - TIP_HEIGHT / 2.0f;
    if (p.x < band.lo)
        keys.push_back(ACTION_RIGHT);
    else if (p.x > band.hi)
        keys.push_back(ACTION_LEFT);
    fly_height(t);
    const bool there = p.x >= band.lo - STAND_SLACK && p.x <= band.hi + STAND_SLACK &&
                       std::abs(p.y - want_top) <= FLY_SLACK * 2.0f;
    if (there && player_state.attack_kind == 0 && !swung) {
        keys.push_back(ACTION_MAIN_WEAPON);
        swings++;
    }
    swung = there && !swung;
}

void Fighter::fly_height(const SeenBox& t)
{
    const float want_top = t.mid_y() - TIP_TOP - TIP_HEIGHT / 2.0f;
    const float y = seen_player().y;
    if (y < want_top - FLY_SLACK)
        keys.push_back(ACTION_DOWN);
    else if (y > want_top + FLY_SLACK)
        keys.push_back(ACTION_UP);
}

void Fighter::ground_keys(float lo, float hi, bool face_right, bool reach_standing, bool below)
{
    const SeenBox p = seen_player();
    // A swing on the ground runs out before the next step.
    if (player_state.attack_kind != 0)
        return;
    // A walk turns the player its way and a turn steps it a little: inside the
    // band it turns on the spot; a walk that does not move it (a wall, a
    // shove) leaves it where it is.
    // Off the floor it stands on, the way the part lies, and on past it to the
    // floor's end; back the other way from a wall.
    if (drops && below) {
        if (drop_dir == 0 || (std::abs(p.x - last_x) < 0.5f && walked))
            drop_dir = drop_dir == 0 ? (face_right ? 1 : -1) : -drop_dir;
        last_x = p.x;
        walked = true;
        keys.push_back(drop_dir > 0 ? ACTION_RIGHT : ACTION_LEFT);
        return;
    }
    drop_dir = 0;
    const bool inside = p.x >= lo - STAND_SLACK && p.x <= hi + STAND_SLACK;
    const bool stuck = std::abs(p.x - last_x) < 0.5f && walked;
    last_x = p.x;
    walked = false;
    if (!inside) {
        // A walk that does not move the player meets a step: it jumps it,
        // the way held on. (A step too high leaves it where it is.)
        keys.push_back(p.x < lo ? ACTION_RIGHT : ACTION_LEFT);
        if (stuck && ++stuck_frames % 2 == 1) {
            keys.push_back(ACTION_JUMP);
            climb = p.x < lo ? 1 : -1;
        }
        walked = true;
        if (stuck_frames < STUCK_GIVE_UP)
            return;
        keys.clear();
    } else {
        stuck_frames = 0;
    }
    if ((player_state.facing == PLAYER_RIGHT) != face_right) {
        // A turn steps the player: at the band's edge it first walks in.
        const float mid = (lo + hi) / 2.0f;
        if (std::abs(p.x - mid) > (hi - lo) / 2.0f - TURN_STEP)
            keys.push_back(p.x < mid ? ACTION_RIGHT : ACTION_LEFT);
        else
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
