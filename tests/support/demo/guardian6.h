// Guardian 6's figures for fixtures and the demo tree: set 219 "b06_1" (the first
// form: parts 0 trunk, 1 weak point, 9 cast effect, 10 head, 16 and 17 arms, 18
// the spinning skirt, 20..25 shards; sequences 0 idle, 1 greeting, 2 spark fan,
// 3 and 4 the cast effects, 5 collapse, 6 collapsed, 7 transformation; cells 0
// orb, 1..3 sparks, 4..14 the figure (14 the weak point shut), 52..73 the
// effects, 63 and 64 the casters' angled shot), and plain figures of sets 220
// "b06_body" (parts 0, 1, 5..17, the hand 7 reaching out; sequences 0..20 of 8
// keys) and 221 "b06_wing" (sequences 0..3 of 4 keys), all on "b06.png".
#pragma once

#include <cstdint>
#include <vector>

#include "support/demo/rosters.h"
#include "support/mdd_writer.h"

// The weak point's cells on "b06.png", in both forms: open (red) while blows
// wound it, shut (grey) while they glance off it (the first form's greeting and
// collapse, the second form's first stand and its fall).
enum : int16_t {
    DEMO_GUARDIAN6_WEAK_X = 64,
    DEMO_GUARDIAN6_SHUT_X = 620,
    DEMO_GUARDIAN6_WEAK_Y = 64,
    DEMO_GUARDIAN6_WEAK_W = 40,
    DEMO_GUARDIAN6_WEAK_H = 60,
};
inline constexpr const char* DEMO_GUARDIAN6_PICTURE = "b06.png";

// The description of set 219, 220 or 221 (others: empty).
MddFileDesc demo_guardian6_set(uint16_t id);
// RGBA pixels of "b06.png" (DEMO_GUARDIAN_PICTURE_SIZE square), its terrain
// tiles 51 (floor) and 52 (wall) included.
std::vector<uint8_t> demo_guardian6_picture();
// The bolt pictures of "01effect.png" (texels 480..640 x 120..240), painted on
// a 1024-wide sheet.
void demo_guardian6_paint_bolts(const DemoPainter& effects);
