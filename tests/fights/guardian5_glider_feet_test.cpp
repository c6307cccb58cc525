// Guardian 5's flight as a player sees it: the figure stands on its glider.
// From the frames drawn while the player flies by keys, the figure's ink (its
// parts' quads, turned as drawn) and the glider's ink are laid out column by
// column: under each foot, the front one and the back one, the glider's top
// meets the foot's lowest ink with no row of sky between, and the glider is a
// coloured board, not a grey shadow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "guardians/guardian5/guardian5.h"
#include "player/player.h"
#include "support/demo/guardian5.h"
#include "support/drawn_frame.h"
#include "support/frame_stepper.h"
#include "support/guardian_fight.h"
#include "support/hall_fighter.h"
#include "world/player_record.h"

namespace {

constexpr int32_t LIFE = 352;
constexpr int RIDE_FRAMES = 900, LOOKED_AT = 120;
constexpr const char* FIGURE = "00prof.png";
constexpr const char* GLIDER_PICTURE = "b05.png";

// The lowest inked screen row (exclusive) of each screen column the quads of
// picture `name` cover, mapping each pixel's centre back into its quad's cell.
std::map<int, int> ink_bottoms(const DrawnFrame& f, const char* name)
{
    std::map<int, int> bottom;
    const int16_t pic = f.picture(name);
    for (const DrawnQuad& q : f.quads) {
        if (q.picture != pic || !q.visible())
            continue;
        const std::vector<uint32_t>& texels = drawn_quad_texels(f, q);
        if (texels.size() != size_t(q.cell.w) * size_t(q.cell.h))
            continue;
        const SeenPoint o = q.corners[0], ux = q.corners[1], vy = q.corners[3];
        const float ax = ux.x - o.x, ay = ux.y - o.y, bx = vy.x - o.x, by = vy.y - o.y;
        const float det = ax * by - ay * bx;
        if (std::fabs(det) < 1e-3f)
            continue;
        for (int y = int(std::floor(q.box.y)); y < int(std::ceil(q.box.bottom())); y++)
            for (int x = int(std::floor(q.box.x)); x < int(std::ceil(q.box.right())); x++) {
                const float px = float(x) + 0.5f - o.x, py = float(y) + 0.5f - o.y;
                const float u = (px * by - py * bx) / det, v = (ax * py - ay * px) / det;
                if (u < 0.0f || u >= 1.0f || v < 0.0f || v >= 1.0f)
                    continue;
                const int tx = std::min(int(u * float(q.cell.w)), q.cell.w - 1);
                const int ty = std::min(int(v * float(q.cell.h)), q.cell.h - 1);
                if ((texels[size_t(ty) * size_t(q.cell.w) + size_t(tx)] >> 24) == 0)
                    continue;
                int& b = bottom[x];
                b = std::max(b, y + 1);
            }
    }
    return bottom;
}

// The glider's quad: the cell of the flight's three the frame drew.
const DrawnQuad* glider_quad(const DrawnFrame& f)
{
    const int16_t pic = f.picture(GLIDER_PICTURE);
    for (const DrawnQuad& q : f.quads)
        // (Most of its cell is clear, so its mean look is faint: its own alpha counts.)
        if (q.picture == pic && q.alpha() > 0 && q.cell.x == DEMO_GUARDIAN5_FLIGHT_X &&
            q.cell.w == DEMO_GUARDIAN5_FLIGHT_W && q.cell.h == DEMO_GUARDIAN5_FLIGHT_H)
            return &q;
    return nullptr;
}

// The first inked screen row of the glider in screen column x, or -1.
int glider_top(const DrawnFrame& f, const DrawnQuad& q, int x)
{
    const std::vector<uint32_t>& texels = drawn_quad_texels(f, q);
    const int tx = x - int(std::lround(q.box.x));
    if (tx < 0 || tx >= q.cell.w || texels.size() != size_t(q.cell.w) * size_t(q.cell.h))
        return -1;
    for (int ty = 0; ty < q.cell.h; ty++)
        if ((texels[size_t(ty) * size_t(q.cell.w) + size_t(tx)] >> 24) != 0)
            return int(std::lround(q.box.y)) + ty;
    return -1;
}

using Guardian5GliderFeetTest =
    GuardianSetsFightTest<GUARDIAN5_SET_FIRST, GUARDIAN5_SET_BITS, demo_guardian5_set, DrawnFightTest>;

TEST_F(Guardian5GliderFeetTest, InFlightEachFootStandsOnTheGlider)
{
    // The figure's sets (body, hands, blade), as the data tree holds them.
    for (uint16_t id = 0; id <= 3; id++)
        ASSERT_TRUE(load_tree_set(id)) << id;
    ASSERT_TRUE(enter_from_hall(5, LIFE));
    equipment_table[EQUIP_SLOT_USE_ITEM] = 26;  // the ride's item, as hall room 10 gives it
    HallFighter h;
    ASSERT_TRUE(h.take_over(5));
    int looked = 0, worst_gap = -100, grey = 0;
    for (int f = 0; f < RIDE_FRAMES + LOOKED_AT * 4 && looked < LOOKED_AT && h.fighting(); f++) {
        // The keys are chosen from the frames the eyes read: the newest is the
        // one the last step drew.
        h.keys();
        const bool flying = player_task && player_task->state == PLAYER_FLYING;
        const float middle = player_task ? player_task->x + float(PLAYER_WIDTH) / 2.0f : 0.0f;
        frame_step();
        if (!flying)
            continue;
        const DrawnFrame& frame = h.eyes.back(0);
        const DrawnQuad* g = glider_quad(frame);
        const std::map<int, int> figure = ink_bottoms(frame, FIGURE);
        if (!g || figure.empty())
            continue;
        looked++;
        const SeenLook look = g->look;
        grey += std::max({look.r, look.g, look.b}) - std::min({look.r, look.g, look.b}) < 40;
        // Each foot: the figure's lowest ink left and right of its middle (in
        // flight the player's place is a screen place: the glider is drawn there).
        for (const bool front : {false, true}) {
            int low = 0, at = -1;
            for (const auto& [x, b] : figure)
                if ((float(x) >= middle) == front && b > low) {
                    low = b;
                    at = x;
                }
            if (at < 0)
                continue;
            const int top = glider_top(frame, *g, at);
            ASSERT_GE(top, 0) << (front ? "front" : "back") << " foot at x " << at << " over no glider";
            worst_gap = std::max(worst_gap, top - low);
        }
    }
    std::printf("guardian 5's glider: %d frames in flight looked at, the widest gap under a foot %d rows, %d frames "
                "with a grey glider\n",
                looked, worst_gap, grey);
    ASSERT_GE(looked, LOOKED_AT) << "the player flew too little";
    // A row of slack: the tilted board, dipping or climbing, drops a row under the front foot.
    EXPECT_LE(worst_gap, 1) << "rows of sky between a foot and the glider";
    EXPECT_EQ(grey, 0) << "a grey glider, the drones' and the shadows' colour";
}

}  // namespace
