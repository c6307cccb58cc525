#include "support/fighter_sights.h"

#include <cmath>

#include "support/demo/guardian8.h"

namespace {

// What the sight keeps from frame to frame: where the target it aimed at was
// drawn the frame before and what it was, so that it sees the target's way
// and leads it by the reaction time (the fighter acts on a picture that old);
// for the last form, how many frames its heart has held its place, the way it
// last went and where it was seen to stop at either side; for the second, which
// way its figure was flipped and for how many frames running.
enum : int { LAST_X, LAST_Y, LAST_KIND, HELD, WAY, LEFT_STOP, RIGHT_STOP, MIRRORED, STEADY };
enum Kind : int { NOTHING, ROBE, HEART, FACE, CORE, SMALL_HEART };
// The second form flickers as it comes, flipped every second frame, and is not
// struck until it has held one way this many frames.
constexpr float STEADY_FRAMES = 3.0f;
// A target that jumps further than this in a frame is another one.
constexpr float SAME_TARGET = 20.0f;
// The last form's heart holds its place while it moves less than this a frame
// across (it bobs up and down all the while), for this many frames running.
constexpr float HOLDS = 0.6f;
constexpr float HELD_FRAMES = 3.0f;
// Trailing, it slows into its places: slower than this across, it is as good
// as there, and where it slows to lies about this many frames of its way on.
constexpr float SETTLES = 1.0f, SLOWING = 30.0f;
// Faster than this across with its heart lower than this under the player's
// top, it sweeps the floor; a swing's blade comes out this many frames after
// the key.
constexpr float SWEEPS = 2.0f, SWEEP_LOW = 22.0f;
constexpr int SWING_OUT = 8;
// How far from the heart a player waits for the last form to stop: beside its
// stand on the side of the nearer wall, out of the way of its dash and of the
// light it sends along the floor, both of which go toward the middle.
constexpr float BESIDE = 75.0f, MIDDLE_X = 320.0f;
// The screen's height: what stands on the floor is kept clear of from top to bottom.
constexpr float SCREEN_H = 480.0f;

SeenCell cell_of(const DemoGuardian8Cell& c)
{
    return {c.x, c.y, c.w, c.h};
}

// A part of the form drawn whole: at full alpha and with no white in its
// colour, which a form only gains as it fades out beaten. A part coming in or
// fading away, or a copy of it in an afterimage (faint and tinted), is not one
// to strike.
bool whole(const DrawnQuad& q)
{
    return q.visible() && q.alpha() == 255 && q.green() == 0 && q.blue() == 0;
}

// The middle `w` pixels of a box, at its full height.
SeenBox middle(const SeenBox& b, float w)
{
    return {b.mid_x() - w / 2.0f, b.y, w, b.h};
}

// Whether a quad shows cell `c` of the picture, or one of `n` cells in a row from it.
bool shows(const DrawnQuad& q, int16_t picture, const DemoGuardian8Cell& c, int n = 1)
{
    if (q.picture != picture || q.cell.y != c.y || q.cell.w != c.w || q.cell.h != c.h)
        return false;
    const int k = (q.cell.x - c.x) / c.w;
    return q.cell.x >= c.x && (q.cell.x - c.x) % c.w == 0 && k < n;
}

// Whether a quad shows one of the tentacle arms' segments on row y.
bool arm_segment(const DrawnQuad& q, int16_t picture, int y)
{
    return q.picture == picture && q.cell.y == y && q.cell.x >= DEMO_GUARDIAN8_ARM_X &&
           (q.cell.x - DEMO_GUARDIAN8_ARM_X) % DEMO_GUARDIAN8_ARM_STEP == 0;
}

// A column standing on the floor where `b` is drawn, joined to the one it
// stands in when there is one.
void keep_clear_of_column(FightSight& sight, const SeenBox& b)
{
    const SeenBox column{b.x, 0.0f, b.w, SCREEN_H};
    for (SeenBox& k : sight.bodies)
        if (k.h == SCREEN_H && k.overlaps(column)) {
            k = k.joined(column);
            return;
        }
    sight.bodies.push_back(column);
}

// The first target moved on by the way it went since the frame before, times
// the reaction time: where it will be when the keys answer.
void lead(FightSight& sight, Kind kind)
{
    auto& m = sight.memory;
    if (sight.targets.empty()) {
        m[LAST_KIND] = NOTHING;
        return;
    }
    SeenBox& t = sight.targets.front();
    const float x = t.mid_x(), y = t.mid_y();
    const float vx = x - m[LAST_X], vy = y - m[LAST_Y];
    if (m[LAST_KIND] == float(kind) && std::abs(vx) < SAME_TARGET && std::abs(vy) < SAME_TARGET) {
        t.x += vx * float(sight.reaction);
        t.y += vy * float(sight.reaction);
    }
    m[LAST_X] = x;
    m[LAST_Y] = y;
    m[LAST_KIND] = float(kind);
}

// The last form's heart, small, hurts to touch and rushes about: it is struck
// while it holds its place. In its first stance it wanders from side to side
// and stands at either side: a player waits beside the stand it makes for, on
// the side of the nearer wall, out of the way of its dash and of the light it
// sends along the floor (both go toward the middle). Once an afterimage trail
// follows it, it dashes to places beside the player to attack from and
// slows to a stop there: a player keeps near where it is slowing to. While a
// life orb shows, on its way into the form, blows do nothing: a player waits.
void small_heart(FightSight& sight, const SeenBox& heart, bool trailing, bool orb)
{
    auto& m = sight.memory;
    const float x = heart.mid_x();
    const bool seen_before = m[LAST_KIND] == float(SMALL_HEART);
    const float dx = seen_before ? x - m[LAST_X] : 0.0f;
    const bool holds = seen_before && std::abs(dx) < (trailing ? SETTLES : HOLDS);
    m[HELD] = holds ? m[HELD] + 1.0f : 0.0f;
    if (!holds && std::abs(dx) < SAME_TARGET)
        m[WAY] = dx > 0.0f ? 1.0f : -1.0f;
    m[LAST_X] = x;
    m[LAST_Y] = heart.mid_y();
    m[LAST_KIND] = float(SMALL_HEART);
    sight.bodies.push_back(heart);
    const bool held = m[HELD] >= HELD_FRAMES;
    const SeenBox p = seen_player();
    if (trailing && !orb && !held && std::abs(dx) >= SWEEPS && heart.bottom() > p.y + SWEEP_LOW) {
        // Sweeping along the floor it comes through the player: met with a
        // swing where it will be as the blade comes out.
        const float ahead = dx * float(sight.reaction + SWING_OUT);
        sight.targets.push_back({heart.x + ahead, heart.y, heart.w, heart.h});
        sight.comes = true;
        return;
    }
    if (held && !orb)
        sight.targets.push_back(heart);
    if (trailing) {
        const float stand = x + dx * SLOWING;
        sight.wait_x = p.mid_x() < stand ? stand - BESIDE : stand + BESIDE;
        return;
    }
    float stand = x;
    if (held) {
        m[x < MIDDLE_X ? LEFT_STOP : RIGHT_STOP] = x;
    } else {
        const float stop = m[WAY] > 0.0f ? m[RIGHT_STOP] : m[LEFT_STOP];
        stand = stop != 0.0f ? stop : x + m[WAY] * 2.0f * BESIDE;
    }
    sight.wait_x = stand < MIDDLE_X ? stand - BESIDE : stand + BESIDE;
}

}  // namespace

void sight_guardian8(const DrawnFrame& seen, FightSight& sight)
{
    // Each form in turn shows where it takes blows, and whether it can now:
    // the first form's robe (dull once it is beaten); the red heart hanging
    // under the second form (drawn full size; the one under its body shows
    // pale) and under the last form (half size), which hurts to touch; the
    // third form's face; the tentacle stage's core, which comes at the player,
    // and its arms while they lash (grey and limp, they take no blows). A part
    // is struck while it is drawn whole, not coming in, fading out or in an
    // afterimage. The columns of light and the ground shots' pillars stand on
    // the floor: a waiting player keeps clear of them.
    sight.clear();
    const int16_t picture = seen.picture(DEMO_GUARDIAN8_PICTURE);
    if (picture < 0) {
        lead(sight, NOTHING);
        return;
    }
    Kind kind = NOTHING;
    SeenBox heart{};
    bool heart_mirrored = false, trailing = false, orb = false;
    const SeenCell light = cell_of(DEMO_GUARDIAN8_LIGHT), pillar = cell_of(DEMO_GUARDIAN8_PILLAR);
    // A heart with a bulb's light over it shows pale: not the one to strike.
    auto pale = [&](const SeenBox& heart) {
        for (const DrawnQuad& q : seen.quads)
            if (whole(q) && shows(q, picture, DEMO_GUARDIAN8_BULB) &&
                q.box.overlaps({heart.mid_x(), heart.mid_y(), 1.0f, 1.0f}))
                return true;
        return false;
    };
    for (const DrawnQuad& q : seen.quads) {
        if (q.picture != picture)
            continue;
        if (!q.visible())
            continue;
        // A life orb on its way, once it shows.
        orb = orb || (q.cell.y == 0 && q.cell.w == DEMO_GUARDIAN8_ORB_SIZE && q.cell.h == DEMO_GUARDIAN8_ORB_SIZE);
        if (q.cell == light || q.cell == pillar) {
            keep_clear_of_column(sight, q.box);
            continue;
        }
        if (!whole(q)) {
            trailing = trailing || shows(q, picture, DEMO_GUARDIAN8_HEART);
            continue;
        }
        if (shows(q, picture, DEMO_GUARDIAN8_ROBE)) {
            // Blows land on the middle of the robe.
            sight.targets.push_back(middle(q.box, 40.0f));
            kind = ROBE;
        } else if (shows(q, picture, DEMO_GUARDIAN8_HEART) && !pale(q.box)) {
            // The second form's, full size, or the last form's, half size.
            heart = q.box;
            heart_mirrored = q.mirrored;
            kind = q.box.w < float(DEMO_GUARDIAN8_HEART.w) * 0.75f ? SMALL_HEART : HEART;
        } else if (shows(q, picture, DEMO_GUARDIAN8_FACE, DEMO_GUARDIAN8_FACES)) {
            // Between its eyes and about its mouth.
            sight.targets.push_back(middle(q.box, 50.0f));
            kind = FACE;
        } else if (shows(q, picture, DEMO_GUARDIAN8_CORE)) {
            // Its great eye, in the middle of it.
            const SeenBox eye{q.box.mid_x() - 30.0f, q.box.mid_y() - 30.0f, 60.0f, 60.0f};
            sight.targets.insert(sight.targets.begin(), eye);
            sight.comes = true;
            kind = CORE;
        }
    }
    if (kind == SMALL_HEART) {
        small_heart(sight, heart, trailing, orb);
        return;
    }
    if (kind == HEART) {
        auto& m = sight.memory;
        const float mirrored = heart_mirrored ? 1.0f : -1.0f;
        m[STEADY] = m[MIRRORED] == mirrored ? m[STEADY] + 1.0f : 0.0f;
        m[MIRRORED] = mirrored;
        if (m[STEADY] >= STEADY_FRAMES)
            sight.targets.push_back(heart);
        sight.bodies.push_back(heart);
    }
    if (kind == CORE) {
        // Blows on an arm that lashes count toward laming it.
        for (const DrawnQuad& q : seen.quads)
            if (q.visible() && arm_segment(q, picture, DEMO_GUARDIAN8_ARM_Y))
                sight.targets.push_back(q.box);
    }
    lead(sight, kind);
}
