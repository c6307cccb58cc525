// The final guardian's figures for fixtures and the demo tree: set 258 ("b08-1")
// on the guardian picture "b08.png": the first form of five parts (0 its head,
// 1 body, 2 and 3 arms, 4 robe) in sequence 0 (keys 0..2, the throwing arm
// raised on 1 and 2) and sequence 1 (the same keys, slumped, the robe dulled);
// cell 1 the bounce shot, cells 8..12 the spirit figures, 13 and 14 their
// glows, 15 a spark; the body of the second and last forms (set 259: the red
// heart, the body, a part that shows nothing and a fin in 24 sequences of seven
// keys, the attack swings 8..17 of three; cell 13 the light the columns are
// built of) and tail (set 265: its root on the heart, six beads hanging under
// the figure, the second form's pale bulb and red heart, in 15 sequences, the
// swings 3..12 of three); the tentacle core and its arm (set
// 263: the core's cells 0, 1 and 11, an arm of nine jointed segments, sequence 0
// curled and sequence 1 hanging limp and grey); set 277's cells of the last
// form's shots (4..13, 18..21) and the reward orb (cell 29); the lightning
// strike (set 262: four bolt parts, three keys); the offspring (set 266: a body
// and a crest in one sequence of two keys, its glow in cell 40).
#pragma once

#include <cstdint>
#include <vector>

#include "support/mdd_writer.h"

enum : uint16_t {
    GUARDIAN8_DEMO_SET = 258,
    GUARDIAN8_DEMO_LAST_BODY_SET = 259,
    GUARDIAN8_DEMO_THIRD_SET = 260,
    GUARDIAN8_DEMO_TEAR_SET = 261,
    GUARDIAN8_DEMO_TENTACLE_SET = 263,
    GUARDIAN8_DEMO_LAST_TAIL_SET = 265,
    GUARDIAN8_DEMO_BABY_SET = 266,
    GUARDIAN8_DEMO_THUNDER_SET = 262,
    GUARDIAN8_DEMO_CLOSING_SET = 274,
    GUARDIAN8_DEMO_ATTACK_SET = 277,
    // How far set 259's part 0, the last form's heart, hangs under the form's point.
    GUARDIAN8_DEMO_HEART_BELOW = 30,
    // Set 274's cells: the scenes' own cells 10..13 and their costume copies 18..21.
    GUARDIAN8_DEMO_CLOSING_CELLS = 22,
    GUARDIAN8_DEMO_CLOSING_COSTUME_CELL = 18,
};

// What a player tells the fight by on the picture: the cells (texel
// rectangles of "b08.png") that show where and when each form is struck.
inline constexpr const char* DEMO_GUARDIAN8_PICTURE = "b08.png";
struct DemoGuardian8Cell {
    int16_t x, y, w, h;
};
// The first form's robe, where its blows land while it stands; once beaten it
// shows the dull robe instead.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_ROBE{200, 0, 80, 60};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_DULL_ROBE{600, 0, 80, 60};
// The red heart of the second form (drawn at full size) and of the last (at
// half size). The second form also draws the last form's heart, under its body,
// with a pale bulb over it: that one, pale, is not where it is struck.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_HEART{480, 0, 38, 40};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_BULB{690, 0, 44, 48};
// The last form's life orbs show windows this size of the picture's top row,
// from its left; blows do nothing while one is on its way.
enum : int { DEMO_GUARDIAN8_ORB_SIZE = 100 };
// The light that the columns along the floor are stacked of.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_LIGHT{520, 0, 60, 90};
// The third form's faces: three side by side from this one, each weeping more.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_FACE{0, 200, 80, 50};
enum : int { DEMO_GUARDIAN8_FACES = 3 };
// The spears of its rain: three side by side from this one.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_SPEAR{0, 300, 32, 80};
// Its other attacks, each drawn over the whole of the box it hurts with: the
// lightning's two bolt pieces (side by side, BOLT_STEP apart), the tear that
// falls from either eye, the droplets its splash throws (three side by side),
// and the spit beam's flare at the mouth and its body.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_BOLT{900, 400, 40, 120};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_TEAR{680, 420, 6, 40};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_DROPLET{600, 420, 24, 44};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_FLARE{60, 260, 34, 34};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_BEAM{100, 260, 64, 7};
enum : int { DEMO_GUARDIAN8_BOLT_STEP = 50, DEMO_GUARDIAN8_DROPLETS = 3, DEMO_GUARDIAN8_SPEARS = 3 };
// The tentacle stage's core, and its arms' segments: segment i at x ARM_X +
// i * ARM_STEP, on the row ARM_Y while it lashes and LIMP_ARM_Y while it hangs
// limp.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_CORE{0, 600, 80, 80};
enum : int {
    DEMO_GUARDIAN8_ARM_X = 200,
    DEMO_GUARDIAN8_ARM_STEP = 30,
    DEMO_GUARDIAN8_ARM_Y = 600,
    DEMO_GUARDIAN8_LIMP_ARM_Y = 640,
};
// The pillar a ground shot raises from the floor.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_PILLAR{490, 900, 110, 40};
// The last form's fast shot, a bolt pointing down (its heading 90): the sweep
// throws one a frame along a heading that turns.
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_FAST_SHOT{640, 900, 120, 104};
// The closing's golden orb (set 277's cell 29), and the glow the offspring
// pulses with from the last form's defeat on (set 266's cell 40).
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_REWARD_ORB{460, 0, 18, 20};
inline constexpr DemoGuardian8Cell DEMO_GUARDIAN8_OFFSPRING_GLOW{90, 700, 52, 56};

// The description of set 258, 259, 260, 261, 262, 263, 265, 277, or of the player's scenes set 274
// (22 cells of the standing figure on the player's sheet, 18..21 on its costume
// rows; sequence 0 of sixteen poses, the dances' hops among them, sequence 1 of
// four); others: empty.
MddFileDesc demo_guardian8_set(uint16_t id);
// RGBA pixels of "b08.png" (DEMO_GUARDIAN_PICTURE_SIZE square).
std::vector<uint8_t> demo_guardian8_picture();

// The weeping face, set 260: 27 parts (part 0 the head, 18 where the face cell
// shows) in sequences 0 (hover) and 1 (spitting), keys 0..7; face cells 1..3,
// droplets 27..29, the tear drop 37, the beam's flare 38 and body 39, spears
// 40..42. Its tears, set 261: a streak under each eye, keys 0..6. Others: empty.
MddFileDesc demo_guardian8_third_set(uint16_t id);
// The face's and its attacks' cells onto the guardian picture.
void demo_guardian8_third_paint(std::vector<uint8_t>& picture);
