#include "support/fighter_sights.h"

#include <algorithm>
#include <cmath>

#include "support/demo/guardian5.h"
#include "support/demo/status_digits.h"

namespace {

// What the sight keeps in mind: where the head and the crouched rider were
// drawn the frame before (whether they were seen then), and whether the rider
// has been seen thrown.
enum { HEAD_SEEN, HEAD_X, HEAD_Y, BALL_SEEN, BALL_X, BALL_Y, THROWN };
// A part that moves further than this in a frame jumped (a new pose), and is
// not led by it.
constexpr float JUMP = 16.0f;
// Faster than this to the left, the crouched rider flies by itself: the sinking
// machine carries it right or not at all.
constexpr float THROWN_SPEED = 2.5f;
// The thrown rider leaps to the upper left, rising, then falling back as it
// goes: a player who has seen it waits where its path crosses x 150, about
// this far over where it crouched, and once it flies holds the height at which
// it will pass there and swings as it comes, a little ahead of it: the blade's
// tip comes out some frames after the press, and the hands may be late.
constexpr float WAIT_X = 150.0f, RISE = 80.0f;
constexpr int LEAD = 6;
// Where a player waits for it from the spot its blade strikes: the player's
// middle this far left of the spot, the tip's middle this far under the
// player's middle.
constexpr float REACH = 42.0f, TIP_BELOW_MIDDLE = 4.0f;
// How much faster it falls each frame (pixels a frame, each frame).
constexpr float FALL = 0.09f;

SeenCell cell(int16_t x, int16_t y, int16_t w, int16_t h)
{
    return {x, y, w, h};
}

// The ride hides the status panel: it slides back in as the ride carries the
// figure back on its glider (the figure throws up its arms), for as long as the
// item button boards the glider. The glider is a thin board low in its cell,
// most of which is clear: its own alpha says that it shows, not its cell's
// mean look.
bool boarding(const DrawnFrame& seen)
{
    const int16_t picture = seen.picture(DEMO_GUARDIAN5_PICTURE);
    const SeenCell glider =
        cell(DEMO_GUARDIAN5_MOUNT_X, DEMO_GUARDIAN5_MOUNT_Y, DEMO_GUARDIAN5_MOUNT_W, DEMO_GUARDIAN5_MOUNT_H);
    const bool ridden = std::any_of(seen.quads.begin(), seen.quads.end(), [&](const DrawnQuad& q) {
        return q.picture == picture && q.cell == glider && q.alpha() > 0 && q.on_screen();
    });
    return picture >= 0 && ridden && !seen.all_of(DEMO_STATUS_PICTURE).empty();
}

// Where `box` moved since the frame before, kept in memory from `seen` on
// (seen, x, y); nothing when it was not seen then or jumped.
void motion(const SeenBox& box, std::array<float, 16>& m, int seen, float& dx, float& dy)
{
    dx = dy = 0.0f;
    if (box.empty()) {
        m[size_t(seen)] = 0.0f;
        return;
    }
    if (m[size_t(seen)] != 0.0f) {
        dx = box.x - m[size_t(seen) + 1];
        dy = box.y - m[size_t(seen) + 2];
    }
    if (std::abs(dx) > JUMP || std::abs(dy) > JUMP)
        dx = dy = 0.0f;
    m[size_t(seen)] = 1.0f;
    m[size_t(seen) + 1] = box.x;
    m[size_t(seen) + 2] = box.y;
}

}  // namespace

void sight_guardian5(const DrawnFrame& seen, FightSight& sight)
{
    sight.clear();
    std::array<float, 16>& m = sight.memory;
    if (boarding(seen)) {
        sight.press_item = true;
        return;
    }
    // The rider's head over the machine, which burns a player that comes close:
    // where it will be by now, as the machine climbs and dives.
    const std::vector<SeenBox> heads = seen.showing(
        DEMO_GUARDIAN5_PICTURE,
        cell(DEMO_GUARDIAN5_HEAD_X, DEMO_GUARDIAN5_HEAD_Y, DEMO_GUARDIAN5_HEAD, DEMO_GUARDIAN5_HEAD));
    float dx = 0.0f, dy = 0.0f;
    motion(heads.empty() ? SeenBox{} : heads.front(), m, HEAD_SEEN, dx, dy);
    if (!heads.empty()) {
        const SeenBox& h = heads.front();
        sight.targets.push_back({h.x + dx * float(sight.reaction), h.y + dy * float(sight.reaction), h.w, h.h});
        m[BALL_SEEN] = m[THROWN] = 0.0f;
        return;
    }
    // The machine sinks with the rider crouched on it, then the rider leaps off:
    // awaited at the screen's left, and once seen flying left met there at the
    // height it will pass at. With its head ducked into the hull (the charge)
    // nothing shows to strike, and the player holds where it is.
    SeenBox ball{};
    for (const SeenBox& b : seen.showing(DEMO_GUARDIAN5_PICTURE, cell(DEMO_GUARDIAN5_CROUCH_X, DEMO_GUARDIAN5_CROUCH_Y,
                                                                       DEMO_GUARDIAN5_CROUCH_W,
                                                                       DEMO_GUARDIAN5_CROUCH_H)))
        ball = ball.joined(b);
    motion(ball, m, BALL_SEEN, dx, dy);
    if (ball.empty()) {
        m[THROWN] = 0.0f;
        return;
    }
    if (dx < -THROWN_SPEED && dy < 0.0f)
        m[THROWN] = 1.0f;
    else if (dx > 0.0f)
        m[THROWN] = 0.0f;
    if (m[THROWN] == 0.0f) {
        // Waiting, the blade's tip over x 150 at the height it will come by:
        // the player's middle a swing's reach short of it.
        sight.wait_x = WAIT_X - REACH;
        sight.wait_y = ball.y - RISE + ball.h / 2.0f - TIP_BELOW_MIDDLE;
        return;
    }
    // The frames until its left edge reaches the wait, from the frame seen,
    // and the height it will pass there at.
    const float k = std::max(ball.x - WAIT_X, 0.0f) / -dx;
    const float ahead = float(sight.reaction + LEAD);
    sight.targets.push_back({ball.x + dx * ahead, ball.y + dy * k + FALL * k * k / 2.0f, ball.w, ball.h});
    sight.comes = true;
}
