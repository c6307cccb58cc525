// The room of the tog, the waterleaper, the rolling block and the thunderbird
// (field 13, room 6, two screens wide). Screen 0: a walled floor, a ledge at the
// left with a tog spawner on it whose walkers rise out of the ledge, drop to the
// floor and turn at the walls, and the rolling block resting on a low step at the
// right. Screen 1: a bank at y 380 with a pool of area-32 water cut into it at the
// right under a fall of the same water, a waterleaper spawner (mode 0) in the
// pool, and the thunderbird above.
// Field 19 room 0 holds a tog spawner in its other look. The spawners' actions
// add one to the block's first and second flags; the block's and the bird's
// defeats set one each.
//
// Pictures: the tog's model set (6) is cut from the room's block of
// "02comenemy.png": five 40 x 40 poses (standing, stepping, curled, squashed,
// turning) and the ray cells 18..21 of its defeat flash. Its other look is read
// 400 right and 40 down on the area pictures: painted so on the other look's. The waterleaper's four cells (set 35) and the
// thunderbird's twelve (set 133: six wing beats, the turn, the defeated pose, the
// aura and three shot cells) lie in the room's block of the creature picture.
// The rolling block is the 240 x 240 picture at texel (780, 80) of the creature
// picture.
#include "support/demo/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_TOG = 4, TYPE_WATERLEAPER = 57, TYPE_THUNDERBIRD = 119, TYPE_ROLLING_BLOCK = 161;
constexpr uint16_t TOG_SET = 6, WATERLEAPER_SET = 35, THUNDERBIRD_SET = 133;
constexpr uint8_t CELL_LEAPER_WATER = 32;
constexpr uint16_t TILE_WATER = 60 | 1 << 11;
constexpr int TOG_LATE_DX = 400, TOG_LATE_DY = 40;  // its other look's shift on the area pictures

struct Rgb {
    uint8_t r, g, b;
};

// ---- the tog: poses on the enemy sheet block ----

enum TogPose { STAND, STEP, CURLED, SQUASHED, TURNING, TOG_POSES };
constexpr DemoRect TOG_POSE[TOG_POSES] = {
    {0, 0, 40, 40}, {42, 0, 40, 40}, {84, 0, 40, 40}, {0, 42, 40, 40}, {42, 42, 40, 40},
};
constexpr int TOG_CELLS = 22, TOG_RAY_CELL = 18;
DemoRect tog_ray(int k) { return {84, 42 + 18 * k, 40, 16}; }

MddPartSpec tog_part(TogPose pose, int16_t x, int16_t y, bool right, uint16_t angle = 0)
{
    return {uint16_t(pose), 0, x, y, angle, right};
}

MddFileDesc tog_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < TOG_CELLS; c++) {
        if (c >= TOG_RAY_CELL)
            d.cells.push_back(demo_cell(p, tog_ray(c - TOG_RAY_CELL)));
        else
            d.cells.push_back(demo_cell(p, TOG_POSE[c < TOG_POSES ? c : STAND]));
    }
    // 0: rising out of the ground over ten keys, to 20 px below its standing place.
    MddSequenceSpec emerge{false, {}};
    for (int k = 0; k < 10; k++)
        emerge.keys.push_back({3, 0, {tog_part(k < 5 ? CURLED : STAND, 20, int16_t(40 + 4 * (9 - k)), false)}});
    d.sequences.push_back(emerge);
    // 1: falling, curled and turning over: keys 0..5 facing left, 6..15 right.
    MddSequenceSpec fall{false, {}};
    for (int k = 0; k < 16; k++)
        fall.keys.push_back({4, 0, {tog_part(CURLED, 20, 20, k >= 6, uint16_t((k * 45) % 360))}});
    d.sequences.push_back(fall);
    // 2, 3: landing (squashed, then standing); 4, 5: walking; 6, 7: turning.
    for (bool right : {false, true})
        d.sequences.push_back(
            {false, {{6, 0, {tog_part(SQUASHED, 20, 24, right)}}, {6, 0, {tog_part(STAND, 20, 20, right)}}}});
    for (bool right : {false, true}) {
        MddSequenceSpec walk{false, {}};
        for (int k = 0; k < 4; k++)
            walk.keys.push_back({6, 0, {tog_part(k % 2 ? STEP : STAND, 20, int16_t(k % 2 ? 19 : 20), right)}});
        d.sequences.push_back(walk);
    }
    for (bool right : {false, true})
        d.sequences.push_back(
            {false, {{6, 0, {tog_part(TURNING, 20, 20, right)}}, {6, 0, {tog_part(STAND, 20, 20, !right)}}}});
    return d;
}

// A round hopper with a pale belly, facing left: green, or in its other look blue.
void paint_tog(const DemoPainter& p, Rgb skin = {70, 160, 60})
{
    for (int k = 0; k < TOG_POSES; k++) {
        const DemoRect r = TOG_POSE[k];
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        switch (k) {
        case CURLED:
            p.blob(r.x + 4, r.y + 4, 32, 32, skin.r, uint8_t(skin.g * 15 / 16), skin.b);
            p.blob(r.x + 12, r.y + 12, 14, 14, 200, 220, 150);
            break;
        case SQUASHED:
            p.blob(r.x + 2, r.y + 18, 36, 22, skin.r, skin.g, skin.b);
            p.rect(r.x + 8, r.y + 24, 4, 4, 250, 250, 90);
            break;
        case TURNING:
            p.blob(r.x + 6, r.y + 6, 28, 32, skin.r, skin.g, skin.b);
            p.rect(r.x + 12, r.y + 14, 4, 4, 250, 250, 90);
            p.rect(r.x + 24, r.y + 14, 4, 4, 250, 250, 90);
            break;
        default: {
            const int lift = k == STEP ? 2 : 0;
            p.blob(r.x + 4, r.y + 8 - lift, 32, 28, skin.r, skin.g, skin.b);
            p.blob(r.x + 10, r.y + 20 - lift, 20, 14, 200, 220, 150);
            p.rect(r.x + 8, r.y + 14 - lift, 5, 5, 250, 250, 90);  // the eye
            p.rect(r.x + (k == STEP ? 8 : 12), r.y + 34, 8, 6, 50, 110, 40);
            p.rect(r.x + (k == STEP ? 26 : 22), r.y + 34, 8, 6, 50, 110, 40);
            break;
        }
        }
    }
    for (int k = 0; k < 4; k++) {
        const DemoRect r = tog_ray(k);
        p.glow(r.x, r.y, r.w, r.h, 255, uint8_t(240 - 30 * k), uint8_t(160 + 20 * k));
    }
}

// ---- the waterleaper and the thunderbird: the creature picture's block ----

DemoRect leaper_cell(int k) { return {400, 80 + 40 * k, 40, 40}; }

DemoRect bird_cell(int k)
{
    if (k < 6)
        return {80 * k, 0, 80, 80};
    if (k < 8)
        return {80 * (k - 6), 80, 80, 80};
    if (k == 8)
        return {160, 80, 160, 160};
    return {320, 80 + 40 * (k - 9), 80, 40};
}

// A blue-grey fish with a wide jaw, facing left: 0 and 1 swimming, 2 leaping, 3 defeated.
void paint_leaper(const DemoPainter& p)
{
    for (int k = 0; k < 4; k++) {
        const DemoRect r = leaper_cell(k);
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        const bool dead = k == 3;
        p.blob(r.x + 6, r.y + 10, 30, 20, dead ? 120 : 70, dead ? 120 : 110, dead ? 120 : 170);
        p.blob(r.x + 30 + (k == 1 ? 2 : 0), r.y + 12, 10, 16, 60, 90, 150);  // the tail fin
        p.rect(r.x + 6, r.y + 20, 12, k == 2 ? 5 : 2, 180, 40, 40);         // the jaw
        p.rect(r.x + 10, r.y + 14, 3, 3, dead ? 40 : 250, dead ? 40 : 250, dead ? 40 : 120);
    }
}

// A great dark bird, facing left, its wings beating through six cells; the
// aura a ring of crackling light; the shot a bolt drawn additively.
void paint_bird(const DemoPainter& p)
{
    for (int k = 0; k < 8; k++) {
        const DemoRect r = bird_cell(k);
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        const bool down = k == 7, turn = k == 6;
        const int beat = k < 6 ? int(std::lround(18.0 * std::cos(double(k) * 3.14159265 / 3.0))) : 0;
        const uint8_t body = down ? 90 : 50;
        if (!turn) {
            p.blob(r.x + 8, r.y + 30 - beat, 30, 16, 70, 80, 130);   // the near wing
            p.blob(r.x + 42, r.y + 30 - beat, 30, 16, 60, 70, 120);  // the far wing
        }
        p.blob(r.x + 22, r.y + 32, 36, 24, body, body, uint8_t(body + 40));
        p.blob(r.x + (turn ? 30 : 12), r.y + 24, 18, 16, 80, 80, 140);  // the head
        if (!turn)
            p.rect(r.x + 6, r.y + 31, 8, 3, 230, 200, 60);  // the beak
        p.rect(r.x + (turn ? 36 : 16), r.y + 28, 3, 3, down ? 60 : 255, down ? 60 : 230, 80);
        p.rect(r.x + 54, r.y + 50, 12, 8, 60, 60, 100);  // the tail
    }
    const DemoRect aura = bird_cell(8);
    p.rect(aura.x, aura.y, aura.w, aura.h, 0, 0, 0, 0);
    for (int j = 0; j < aura.h; j++)
        for (int i = 0; i < aura.w; i++) {
            const float dx = float(i) - 80.0f, dy = float(j) - 80.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const int spoke = int(std::atan2(dy, dx) * 6.0f / 3.14159265f + 6.0f);
            const float ring = std::fmax(0.0f, 1.0f - std::fabs(r - 64.0f) / (spoke % 2 ? 6.0f : 12.0f));
            if (ring > 0.0f)
                p.put(aura.x + i, aura.y + j, uint8_t(160 * ring), uint8_t(200 * ring), uint8_t(255 * ring));
        }
    for (int k = 9; k < 12; k++) {
        const DemoRect r = bird_cell(k);
        p.rect(r.x, r.y, r.w, r.h, 0, 0, 0, 0);
        p.glow(r.x + 20, r.y + 10, 40, 20, 200, 230, 255);
        p.glow(r.x + 28 + 4 * (k - 9), r.y + 14, 20, 12, 255, 255, 255);
    }
}

// ---- the rolling block: a carved stone cube at fixed texels ----

constexpr int BLOCK_U = 780, BLOCK_V = 80, BLOCK_SIZE = 240;

void paint_block(const DemoRoom& room)
{
    room.claim(DemoSheet::creatures, {BLOCK_U, BLOCK_V, BLOCK_SIZE, BLOCK_SIZE});
    const DemoPainter whole = room.picture(DemoSheet::creatures);
    if (!whole.painting())
        return;
    for (int j = 0; j < BLOCK_SIZE; j++)
        for (int i = 0; i < BLOCK_SIZE; i++) {
            const int x = BLOCK_U + i, y = BLOCK_V + j;
            // Transparent outside the solid middle 160 x 160; a bevelled face with a carved ring.
            const bool solid = i >= 40 && i < 200 && j >= 40 && j < 200;
            if (!solid) {
                whole.put(x, y, 0, 0, 0, 0);
                continue;
            }
            const int edge = std::min(std::min(i - 40, 199 - i), std::min(j - 40, 199 - j));
            const float dx = float(i) - 120.0f, dy = float(j) - 120.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool groove = std::fabs(r - 50.0f) < 4.0f || (r < 20.0f && (i + j) % 6 < 3);
            const uint8_t k = uint8_t(edge < 6 ? 180 - 10 * edge : groove ? 90 : 140 + ((i * 7 + j * 13) % 17));
            whole.put(x, y, k, uint8_t(k * 9 / 10), uint8_t(k * 3 / 4));
        }
}

}  // namespace

void demo_room_tog_thunderbird(DemoRoom& room)
{
    room.set(TOG_SET, tog_set(room.enemy));
    room.set(WATERLEAPER_SET, demo_still_set(room.creatures, 4, leaper_cell));
    room.set(THUNDERBIRD_SET, demo_still_set(room.creatures, 12, bird_cell));
    if (room.enemy.painting())
        paint_tog(room.enemy);
    if (room.creatures.painting()) {
        paint_leaper(room.creatures);
        paint_bird(room.creatures);
    }
    paint_block(room);
    // The tog's other look: its poses 400 right and 40 down of their enemy sheet
    // places, on the other look's creature picture.
    DemoPainter other = room.picture(DemoSheet::creatures, DemoLook::other);
    other.x = room.enemy.x + TOG_LATE_DX;
    other.y = room.enemy.y + TOG_LATE_DY;
    other.w = other.h = DEMO_SYSTEM_BLOCK;
    room.claim(DemoSheet::creatures, {other.x, other.y, other.w, other.h}, DemoLook::other);
    if (other.painting())
        paint_tog(other, {60, 110, 190});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    const uint16_t f = room.first_flag;
    map_fill_cells(r, 0, 0, 128, 48, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 0, 0, 64, 24, 0);
    // Screen 0: the walls at both ends of the room, the floor at y 420 and the
    // step x 440..620 at y 400 under the rolling block (which bounces where the
    // floor is, 220 px below its place).
    demo_roster_wall(r, 0, 0, 2, 48);
    demo_roster_wall(r, 126, 0, 128, 48);
    demo_roster_wall(r, 2, 42, 64, 48);
    demo_roster_wall(r, 44, 40, 62, 42);
    // Screen 1: the bank at y 380 with the tog spawner's ledge x 700..860 at
    // y 260..280 over it, and the pool x 1000..1200 cut into it to its floor at
    // y 460, fed by a fall of the same water from the top of the screen (the
    // leapers that follow come down it from the view's top).
    demo_roster_wall(r, 64, 38, 100, 48);
    demo_roster_wall(r, 70, 26, 86, 28);
    demo_roster_wall(r, 120, 38, 126, 48);
    demo_roster_wall(r, 100, 46, 120, 48);
    map_fill_cells(r, 100, 0, 120, 46, CELL_LEAPER_WATER);
    map_fill_tiles(r.layers[r.main_layer], 0, 50, 0, 60, 23, TILE_WATER);

    std::vector<MapPlacementDesc>& floor = r.screens[0].placements;
    // The rolling block on the step (its solid middle x 460..620, settled 5 px
    // lower): loose after 3 blows, rolling 60 frames later.
    floor.push_back(demo_placement_once(TYPE_ROLLING_BLOCK, {3, 60}, 420, 200, uint16_t(f + 2)));

    std::vector<MapPlacementDesc>& pool = r.screens[1].placements;
    // The tog spawner on the ledge, a screen away from where the passage's
    // doorway lets a player in (its walkers roam the whole floor they drop
    // to): one walker every 120 frames while fewer than three live, drop kind
    // 1, level 1, 2 hit points, attack 2, experience 1.
    MapPlacementDesc tog = map_placement(TYPE_TOG, {119, 3, 1, 1, 2, 2, 1}, 760 / 20, 200 / 20);
    tog.actions = {{f, 1, 1}};
    pool.push_back(tog);
    // The waterleaper spawner in the pool: mode 0, the next 60 frames after one is
    // gone, drop kind 1, level 1, 3 hit points, bite 2.
    MapPlacementDesc leaper = map_placement(TYPE_WATERLEAPER, {0, 60, 1, 1, 3, 2, 0}, 1080 / 20, 400 / 20);
    leaper.actions = {{uint16_t(f + 1), 1, 1}};
    pool.push_back(leaper);
    // The thunderbird high in the middle: one coin, level 1, 12 hit points, contact 3,
    // experience 5, shots of level 1 and damage 3.
    pool.push_back(demo_placement_once(TYPE_THUNDERBIRD, {1, 1, 1, 12, 3, 5, 1, 3}, 880, 60, uint16_t(f + 3)));

    // Field 19: a tog spawner in its other look, high over the floor.
    MapPlacementDesc late = map_placement(TYPE_TOG, {89, 2, 1, 0, 2, 2, 1}, 300 / 20, 300 / 20);
    late.actions = {{uint16_t(f + 4), 1, 1}};
    room.other_look->screens[0].placements.push_back(late);
}
