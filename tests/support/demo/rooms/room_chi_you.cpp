// The room of chi-you: one open floor screen with chi-you standing in its right
// half, facing a player who comes in from the left; its defeat sets the room's
// first flag. Set 125 is cut from the room's block: a jointed figure of thirteen
// parts (torso 0, hips 1, head 2, the throwing hands 5, 8, 11, 17 and 21, the
// guard 14, arm 25 and forearm 22, legs 26 and 23) in sequences 0..10, the far
// shot (cell 28), the row's cracking cells and drop (29..36) and the arc blade's
// four glowing cells (39..42). The copies of the sub-weapons and the bomb's
// explosion are drawn from the pictures the sub-weapons already use.
#include "support/demo/writers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t SET = 125;
constexpr uint16_t TYPE = 97;
constexpr int CELLS = 43;

// Cells, relative to the block.
constexpr DemoRect TORSO = {0, 0, 84, 60};
constexpr DemoRect HIPS = {86, 0, 80, 40};
constexpr DemoRect HEAD = {168, 0, 56, 54};
constexpr DemoRect ARM = {226, 0, 30, 56};
constexpr DemoRect FOREARM = {258, 0, 28, 52};
constexpr DemoRect LEG = {288, 0, 30, 66};
constexpr DemoRect GUARD = {320, 0, 28, 90};
constexpr DemoRect FIST = {350, 0, 20, 20};
constexpr DemoRect FAR_SHOT = {0, 100, 36, 10};
constexpr int CRACK_X = 0, CRACK_Y = 116, CRACK = 20;  // cells 29..35, then the drop (36)
constexpr DemoRect DROP = {150, 116, 8, 18};
constexpr int ARC_Y = 150, ARC_W = 80, ARC_H = 40;  // cells 39..42

enum : uint16_t { CELL_TORSO, CELL_HIPS, CELL_HEAD, CELL_ARM, CELL_FOREARM, CELL_LEG, CELL_GUARD, CELL_FIST };

DemoRect cell(int c)
{
    switch (c) {
    case CELL_TORSO: return TORSO;
    case CELL_HIPS: return HIPS;
    case CELL_HEAD: return HEAD;
    case CELL_ARM: return ARM;
    case CELL_FOREARM: return FOREARM;
    case CELL_LEG: return LEG;
    case CELL_GUARD: return GUARD;
    case 28: return FAR_SHOT;
    case 36: return DROP;
    default: break;
    }
    if (c >= 29 && c <= 35)
        return {CRACK_X + CRACK * (c - 29), CRACK_Y, CRACK, CRACK};
    if (c >= 39 && c <= 42)
        return {ARC_W * (c - 39), ARC_Y, ARC_W, ARC_H};
    return FIST;
}

// One pose of the figure, facing left, in the creature's own pixels (its feet
// on y 240): how far the body sinks, the throwing arm's reach (its hand from the
// shoulder), each foot's lift and the head's and guard's tilt.
struct Pose {
    int16_t sink;
    int16_t hand_x, hand_y;
    int16_t left_lift, right_lift;
    uint16_t head_angle, guard_angle, hand_angle;
};

uint16_t turned(int a)
{
    return uint16_t(((a % 360) + 360) % 360);
}

// Held `hold` and moving on over `tween`, both scaled by the creature's pace.
MddKeySpec key(const Pose& p, uint8_t hold, uint8_t tween)
{
    const int16_t s = p.sink;
    const int16_t shoulder_x = 112, shoulder_y = int16_t(86 + s);
    const int16_t hand_x = int16_t(shoulder_x + p.hand_x), hand_y = int16_t(shoulder_y + p.hand_y);
    // The arm and forearm halfway between shoulder and elbow, elbow and hand.
    const int16_t elbow_x = int16_t((shoulder_x + hand_x) / 2 + 8), elbow_y = int16_t((shoulder_y + hand_y) / 2 + 6);
    auto towards = [](int dx, int dy) { return turned(int(std::lround(std::atan2(dx, -dy) * 57.2958))); };
    const uint16_t arm_angle = towards(elbow_x - shoulder_x, elbow_y - shoulder_y);
    const uint16_t forearm_angle = towards(hand_x - elbow_x, hand_y - elbow_y);
    MddKeySpec k{hold, tween, {}};
    // Back to front: the far leg, the hips, the near leg, the torso, the head,
    // the guard arm, the throwing arm and its hands.
    k.parts.push_back({CELL_LEG, 23, 176, int16_t(206 - p.right_lift), 0});
    k.parts.push_back({CELL_HIPS, 1, 150, int16_t(160 + s), 0});
    k.parts.push_back({CELL_LEG, 26, 124, int16_t(206 - p.left_lift), 0});
    k.parts.push_back({CELL_TORSO, 0, 150, int16_t(112 + s), 0});
    k.parts.push_back({CELL_HEAD, 2, 146, int16_t(58 + s), p.head_angle});
    k.parts.push_back({CELL_GUARD, 14, 64, int16_t(190 + s), p.guard_angle});  // held low, in the player's reach
    k.parts.push_back({CELL_ARM, 25, int16_t((shoulder_x + elbow_x) / 2), int16_t((shoulder_y + elbow_y) / 2),
                       arm_angle});
    k.parts.push_back({CELL_FOREARM, 22, int16_t((elbow_x + hand_x) / 2), int16_t((elbow_y + hand_y) / 2),
                       forearm_angle});
    for (uint8_t hand : {5, 8, 11, 17, 21})
        k.parts.push_back({CELL_FIST, hand, hand_x, hand_y, p.hand_angle});
    return k;
}

MddSequenceSpec sequence(std::vector<Pose> poses, uint8_t hold, uint8_t tween)
{
    MddSequenceSpec s{true, {}};
    for (const Pose& p : poses)
        s.keys.push_back(key(p, hold, tween));
    return s;
}

MddFileDesc figure(const DemoPainter& block)
{
    MddFileDesc d;
    for (int c = 0; c < CELLS; c++)
        d.cells.push_back(demo_cell(block, cell(c)));
    const Pose stand = {0, -30, 40, 0, 0, 0, 0, 0};
    const Pose breathe = {3, -30, 44, 0, 0, 0, 0, 0};
    // A throw: the hand drawn back over the shoulder, then flung forward (let go
    // at the end of key 2), then back to the stand.
    auto throw_of = [&](int16_t back_y, int16_t fling_y, uint16_t angle) {
        return std::vector<Pose>{stand, {-4, 30, back_y, 0, 0, 0, 0, angle}, {6, -70, fling_y, 0, 0, 0, 0, 0}, stand};
    };
    d.sequences.push_back(sequence({stand, breathe, stand, breathe}, 10, 12));  // 0 idle
    // 1: the flinch (key 0, the head thrown back) and the stagger (key 1, reeling on one foot).
    d.sequences.push_back(sequence({{8, -20, 56, 0, 0, 30, 330, 0}, {12, 10, 60, 0, 16, 340, 30, 0}}, 4, 10));
    // 2, 3: the walks right and left, a foot lifted at key 1 and set down at key 2.
    const Pose down = {4, -30, 44, 0, 0, 0, 0, 0};
    d.sequences.push_back(sequence({stand, {-6, -30, 36, 0, 24, 0, 0, 0}, down, stand}, 4, 10));
    d.sequences.push_back(sequence({stand, {-6, -30, 36, 24, 0, 0, 0, 0}, down, stand}, 4, 10));
    d.sequences.push_back(sequence(throw_of(-70, -40, 300), 4, 10));   // 4 the arc blade, swung high
    d.sequences.push_back(sequence(throw_of(-50, 0, 0), 4, 10));       // 5 the spinning blade
    d.sequences.push_back(sequence(throw_of(10, 70, 0), 4, 10));       // 6 the rolling ball, bowled low
    d.sequences.push_back(sequence(throw_of(-40, 10, 0), 4, 10));      // 7 the returning blade
    d.sequences.push_back(sequence(throw_of(-60, -30, 0), 4, 10));     // 8 the bomb, lobbed
    // 9: the far shot, the arm thrust forward.
    d.sequences.push_back(sequence({stand, {0, -60, 50, 0, 0, 0, 0, 0}, {0, -80, 50, 0, 0, 0, 0, 0}, stand}, 4, 10));
    d.sequences.push_back(sequence({{20, -10, 70, 0, 0, 40, 20, 0}, {40, 0, 80, 0, 0, 70, 50, 0}}, 4, 10));  // 10 dying
    return d;
}

void paint(const DemoPainter& p)
{
    // A bronze warrior: dark armour plates, a horned head, a heavy guard.
    p.blob(TORSO.x, TORSO.y, TORSO.w, TORSO.h, 150, 110, 60);
    p.rect(TORSO.x + 20, TORSO.y + 24, 44, 6, 90, 60, 30);
    p.blob(HIPS.x, HIPS.y, HIPS.w, HIPS.h, 120, 80, 50);
    p.blob(HEAD.x, HEAD.y + 10, HEAD.w, HEAD.h - 10, 170, 130, 80);
    p.rect(HEAD.x + 4, HEAD.y, 8, 16, 230, 220, 190);              // the horns
    p.rect(HEAD.x + HEAD.w - 12, HEAD.y, 8, 16, 230, 220, 190);
    p.rect(HEAD.x + 10, HEAD.y + 26, 10, 6, 255, 60, 30);          // the eyes, looking left
    p.rect(HEAD.x + 26, HEAD.y + 26, 10, 6, 255, 60, 30);
    p.rect(HEAD.x + 12, HEAD.y + 42, 26, 4, 60, 20, 10);           // the mouth
    p.blob(ARM.x, ARM.y, ARM.w, ARM.h, 140, 100, 60);
    p.blob(FOREARM.x, FOREARM.y, FOREARM.w, FOREARM.h, 160, 115, 65);
    p.blob(LEG.x, LEG.y, LEG.w, LEG.h, 110, 75, 45);
    p.blob(GUARD.x, GUARD.y, GUARD.w, GUARD.h, 90, 110, 140);
    p.rect(GUARD.x + 10, GUARD.y + 8, 8, GUARD.h - 16, 180, 200, 220);
    p.blob(FIST.x, FIST.y, FIST.w, FIST.h, 180, 130, 80);
    // The far shot: a bright bolt, hottest at its head on the left (drawn additively).
    for (int i = 0; i < FAR_SHOT.w; i++)
        for (int j = 0; j < FAR_SHOT.h; j++) {
            const float along = 1.0f - float(i) / float(FAR_SHOT.w);
            const float dy = float(2 * j - FAR_SHOT.h) / float(FAR_SHOT.h);
            const float k = along * (1.0f - dy * dy);
            p.put(FAR_SHOT.x + i, FAR_SHOT.y + j, uint8_t(255 * k), uint8_t(220 * k), uint8_t(120 * k));
        }
    // The row's part cracking open over seven cells, and its drop.
    for (int c = 0; c < 7; c++) {
        const int x0 = CRACK_X + CRACK * c;
        p.rect(x0, CRACK_Y, CRACK, CRACK, 0, 0, 0);
        for (int j = 0; j < CRACK; j++) {
            const int reach = (c + 1) * 3 / 2;
            const int mid = CRACK / 2 + ((j / 4) % 2 ? 1 : -1);
            for (int i = mid - reach / 2; i <= mid + reach / 2; i++)
                if (i >= 0 && i < CRACK)
                    p.put(x0 + i, CRACK_Y + j, uint8_t(120 + 15 * c), 255, uint8_t(120 + 15 * c));
        }
    }
    p.blob(DROP.x, DROP.y, DROP.w, DROP.h, 120, 255, 140);
    // The arc blade: a crescent glowing from its edge, a little turned in each cell.
    for (int c = 0; c < 4; c++) {
        const int x0 = ARC_W * c;
        for (int j = 0; j < ARC_H; j++)
            for (int i = 0; i < ARC_W; i++) {
                const float dx = float(i - ARC_W / 2) / float(ARC_W / 2), dy = float(j - ARC_H) / float(ARC_H);
                const float outer = dx * dx + dy * dy, inner = dx * dx + (dy - 0.35f) * (dy - 0.35f);
                const float edge = (1.0f - outer) * 6.0f;
                const float k = outer <= 1.0f && inner > 0.55f ? (edge > 1.0f ? 1.0f : edge) : 0.0f;
                const float v = k * (0.7f + 0.1f * float(c));
                p.put(x0 + i, ARC_Y + j, uint8_t(160 * v), uint8_t(230 * v), uint8_t(255 * v));
            }
    }
}

}  // namespace

void demo_room_chi_you(DemoRoom& room)
{
    MapRoomDesc& r = room.room();
    // Open: the floor only.
    map_fill_cells(r, 2, 0, 62, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 31, 22, 0);

    // p0 drop amount, p1 drop kind, p2 strength level, p3 life, p4 contact damage,
    // p5 the second drop's value, p6..p11 the damage of the arc blade, spinning
    // blade, rolling ball, returning blade, bomb and far shot, p12 the guard's
    // threshold. Its feet on the floor (y 440), its figure over x 400..640.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE, {2, 1, 1, 24, 6, 10, 4, 4, 4, 4, 6, 6, 6}, 340, 200, room.first_flag));

    room.set(SET, figure(room.creatures));
    if (room.creatures.painting())
        paint(room.creatures);
}
