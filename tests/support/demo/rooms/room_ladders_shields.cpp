// The room of directional hits, ladders and shields: two screens. In the first
// a mudman spawner (a mudman every 91 frames, two at a time, four in all)
// stands by a ladder strip (area code 1, its marker 4) up to a shelf, and a
// maskman walks the floor; in the second a two-tier step, a lizard warrior
// walking toward a hit-box zone of tag 1 at the right end that swallows it, and
// one that attacks the player from the right. Field 19 has a maskman (the creature sheet, 70 texels lower) and
// field 14 a lizard warrior. The mudmen's model (set 103: sequences 0..10, the
// flash cell 25) and the maskman's cells (set 15) share the room's block of
// "02comenemy.png"; the lizard warrior's cells (set 81) lie in its block of the
// creature sheet, and its blade flash at the texels its draw reads.
#include "support/demo/writers.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint16_t TYPE_MASKMAN = 28, TYPE_LIZARDMAN = 92, TYPE_SPAWNER = 124, TYPE_ZONE = 167;
constexpr uint16_t SET_MASKMAN = 15, SET_LIZARDMAN = 81, SET_MUDMAN = 103, SET_SECOND_LOOK = 278;
constexpr uint8_t LADDER_CODE = 1, LADDER_MARKER = 4;

// "02comenemy.png": nine poses of 40 x 40 in the 128 x 128 block.
DemoRect enemy_pose(int p)
{
    return {42 * (p % 3), 42 * (p / 3), 40, 40};
}
enum : int { MUD_WALK_A, MUD_WALK_B, MUD_MOUND, MASK_LEFT, MASK_RIGHT, MASK_AIR, MASK_STAGGER, MASK_CLIMB };
constexpr int MASKMAN_LATE_DY = 70;  // its look in fields 19..21, on the creature picture

int maskman_pose(int cell)
{
    if (cell < 6)
        return MASK_LEFT;
    if (cell < 12)
        return MASK_RIGHT;
    if (cell < 18)
        return MASK_AIR;
    if (cell < 22 || cell >= 28)
        return MASK_CLIMB;
    return MASK_STAGGER;
}

// The creature sheet: thirteen poses of 52 x 48 in rows of nine.
DemoRect lizard_pose(int p)
{
    return {54 * (p % 9), 50 * (p / 9), 52, 48};
}
enum : int {
    LIZ_WALK_L, LIZ_WALK_R, LIZ_TURN, LIZ_CLIMB, LIZ_THROW_L, LIZ_THROW_R, LIZ_SWING_L, LIZ_SWING_R, LIZ_STAGGER,
    LIZ_AIR_L, LIZ_AIR_R, LIZ_DEAD, LIZ_SHOT,
};

int lizard_pose_of(int cell)
{
    if (cell < 12)
        return cell < 6 ? LIZ_WALK_L : LIZ_WALK_R;
    if (cell < 14)
        return LIZ_TURN;
    if (cell < 19)
        return LIZ_CLIMB;
    if (cell < 23)
        return cell < 21 ? LIZ_THROW_L : LIZ_THROW_R;
    if (cell < 29)
        return cell < 26 ? LIZ_SWING_L : LIZ_SWING_R;
    if (cell < 33)
        return LIZ_STAGGER;
    if (cell < 39)
        return cell < 36 ? LIZ_AIR_L : LIZ_AIR_R;
    return cell < 41 ? LIZ_DEAD : LIZ_SHOT;
}

// The mudman's model: one part, the body, stepping through the poses; eleven
// sequences, the walk and the climb of six keys, the others of seven.
MddFileDesc mudman_model(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < 26; c++)
        d.cells.push_back(demo_cell(p, enemy_pose(c == 25 || c % 3 == 2 ? MUD_MOUND : c % 2)));
    for (int s = 0; s <= 10; s++) {
        MddSequenceSpec seq{true, {}};
        const bool ground = s >= 6 && s <= 9;  // sinking or emerging: the mound
        for (int k = 0; k < 7; k++) {
            const uint16_t cell = uint16_t(ground ? 2 : k % 2);
            seq.keys.push_back(MddKeySpec{8, 8, {MddPartSpec{cell, 0, 20, int16_t(ground ? 20 + 2 * k : 20), 0}}});
        }
        d.sequences.push_back(seq);
    }
    return d;
}

struct Rgb {
    uint8_t r, g, b;
};

// The maskman's poses, (dx, dy) from their places on the painter.
void paint_masks(const DemoPainter& p, int dx, int dy, Rgb body)
{
    for (int q = MASK_LEFT; q <= MASK_CLIMB; q++) {
        DemoRect c = enemy_pose(q);
        c.x += dx;
        c.y += dy;
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
        p.blob(c.x + 10, c.y + 4, 20, 14, 200, 170, 140);   // head
        p.blob(c.x + 10, c.y + 16, 20, 22, body.r, body.g, body.b);    // body
        const bool right = q == MASK_RIGHT || q == MASK_CLIMB;
        if (q != MASK_AIR && q != MASK_STAGGER)
            p.rect(right ? c.x + 30 : c.x, c.y + 2, 10, 30, 230, 210, 120);  // the mask
        if (q == MASK_STAGGER)
            p.rect(c.x + 4, c.y + 30, 32, 4, 200, 60, 60);
    }
}

void paint_enemy(const DemoPainter& p)
{
    for (int q = 0; q < 9; q++) {
        const DemoRect c = enemy_pose(q);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);  // clear of the block's frame
    }
    for (int q = MUD_WALK_A; q <= MUD_MOUND; q++) {
        const DemoRect c = enemy_pose(q);
        if (q == MUD_MOUND) {
            p.blob(c.x + 2, c.y + 22, 36, 18, 110, 80, 50);
            continue;
        }
        p.blob(c.x + 8, c.y + 6, 24, 34, 120, 90, 55);  // a body of mud
        p.blob(c.x + 13, c.y + 10 + 2 * q, 6, 5, 240, 220, 90);  // the eyes
        p.blob(c.x + 22, c.y + 10 + 2 * q, 6, 5, 240, 220, 90);
    }
    paint_masks(p, 0, 0, {70, 110, 70});
}

void paint_lizard(const DemoPainter& p)
{
    for (int q = LIZ_WALK_L; q <= LIZ_SHOT; q++) {
        const DemoRect c = lizard_pose(q);
        p.rect(c.x, c.y, c.w, c.h, 0, 0, 0, 0);
    }
    for (int q = LIZ_WALK_L; q <= LIZ_DEAD; q++) {
        const DemoRect c = lizard_pose(q);
        const bool right = q == LIZ_WALK_R || q == LIZ_THROW_R || q == LIZ_SWING_R || q == LIZ_AIR_R;
        p.blob(c.x + 14, c.y + 8, 24, 36, q == LIZ_DEAD ? 90 : 60, q == LIZ_DEAD ? 90 : 150, 80);  // scaly body
        p.blob(c.x + (right ? 26 : 10), c.y + 2, 16, 12, 80, 170, 90);                            // snout
        if (q != LIZ_STAGGER && q != LIZ_DEAD && q != LIZ_SWING_L && q != LIZ_SWING_R)
            p.rect(right ? c.x + 44 : c.x, c.y + 8, 8, 30, 170, 170, 190);  // the shield
        if (q == LIZ_THROW_L || q == LIZ_THROW_R)
            p.rect(right ? c.x + 36 : c.x + 8, c.y, 8, 10, 220, 200, 120);  // the raised hand
    }
    const DemoRect s = lizard_pose(LIZ_SHOT);
    p.blob(s.x + 16, s.y + 16, 20, 16, 250, 230, 120);
}

MddFileDesc lizard_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < 44; c++) {
        const DemoRect r = lizard_pose(lizard_pose_of(c));
        d.cells.push_back(demo_cell(p, c >= 41 ? DemoRect{r.x + 16, r.y + 16, 20, 16} : r));
    }
    d.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return d;
}

MddFileDesc maskman_set(const DemoPainter& p)
{
    MddFileDesc d;
    for (int c = 0; c < 32; c++)
        d.cells.push_back(demo_cell(p, enemy_pose(maskman_pose(c))));
    d.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return d;
}

}  // namespace

void demo_room_ladders_shields(DemoRoom& room)
{
    if (room.enemy.painting())
        paint_enemy(room.enemy);
    // The blade's flash where the swing's draw reads it, in both looks; the
    // maskman's poses 70 texels under their enemy sheet places on the other
    // look's creature picture.
    constexpr DemoRect FLASH = {392, 270, 22, 48};
    room.claim(DemoSheet::creatures, FLASH);
    room.claim(DemoSheet::creatures, FLASH, DemoLook::second);
    room.share_block(DemoLook::second);
    for (int q = MASK_LEFT; q <= MASK_CLIMB; q++) {
        const DemoRect c = enemy_pose(q);
        room.claim(DemoSheet::creatures, {room.enemy.x + c.x, room.enemy.y + c.y + MASKMAN_LATE_DY, c.w, c.h},
                   DemoLook::other);
    }
    if (room.creatures.painting()) {
        paint_lizard(room.creatures);
        for (DemoLook look : {DemoLook::own, DemoLook::second})
            room.picture(DemoSheet::creatures, look).glow(FLASH.x, FLASH.y, FLASH.w, FLASH.h, 200, 230, 255);
        paint_masks(room.picture(DemoSheet::creatures, DemoLook::other), room.enemy.x,
                    room.enemy.y + MASKMAN_LATE_DY, {110, 70, 90});
    }
    room.set(SET_MUDMAN, mudman_model(room.enemy));
    room.set(SET_MASKMAN, maskman_set(room.enemy));
    room.set(SET_LIZARDMAN, lizard_set(room.creatures));
    room.set_cells(SET_SECOND_LOOK, 24, {demo_cell(room.creatures, lizard_pose(LIZ_WALK_L))});

    room.shape(2, 1);
    MapRoomDesc& r = room.room();
    map_fill_cells(r, 2, 0, 126, 44, 0);
    map_fill_tiles(r.layers[r.main_layer], 0, 1, 0, 63, 22, 0);
    const uint16_t f = room.first_flag;

    // Screen 0: the ladder strip (x 300..340) from the floor up through a shelf
    // at y 300 (x 310..460).
    demo_roster_wall(r, 31, 30, 46, 32);
    map_fill_cells(r, 30, 30, 31, 44, LADDER_CODE);
    map_fill_cells(r, 33, 30, 34, 44, LADDER_MARKER);
    // The spawner: every 91 frames, two alive, four in all; drop kind 1, level 0,
    // 2 hit points, contact 2. Each defeat adds 1 to the first flag.
    MapPlacementDesc spawner = map_placement(TYPE_SPAWNER, {90, 2, 4, 1, 0, 2, 2, 0}, 200 / 20, 400 / 20);
    spawner.actions = {{f, 1, DEMO_ACTION_ADD}};
    r.screens[0].placements.push_back(spawner);
    // The maskman walking left: level 1, 6 hit points, contact 2, a mask of 4.
    r.screens[0].placements.push_back(
        demo_placement_once(TYPE_MASKMAN, {0, 1, 1, 6, 2, 0, 4}, 500, 400, uint16_t(f + 1)));

    // Screen 1: the two-tier step (x 700..900), a low tier 30 high on each side
    // of a high one 70 high; a lizard warrior walking right toward the zone at
    // the right end, and one facing the player from the right: level 1, 8 hit
    // points, contact 2, a shield of 4; shots of level 0 and damage 3, the blade 4.
    demo_roster_wall(r, 70, 41, 90, 44);
    demo_roster_wall(r, 74, 37, 86, 41);
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_LIZARDMAN, {1, 1, 1, 8, 2, 0, 4, 0, 3, 4}, 1020, 400, uint16_t(f + 2)));
    r.screens[1].placements.push_back(
        demo_placement_once(TYPE_LIZARDMAN, {0, 1, 1, 8, 2, 0, 4, 0, 3, 4}, 1180, 400, uint16_t(f + 6)));
    MapPlacementDesc zone = map_placement(TYPE_ZONE, {1, 40, 40}, 1220 / 20, 400 / 20);
    zone.actions = {{uint16_t(f + 3), 1, 0}};
    r.screens[1].placements.push_back(zone);

    room.other_look->screens[0].placements.push_back(
        demo_placement_once(TYPE_MASKMAN, {1, 1, 1, 6, 2, 0, 4}, 400, 400, uint16_t(f + 4)));
    room.second_look->screens[1].placements.push_back(
        demo_placement_once(TYPE_LIZARDMAN, {0, 1, 1, 8, 2, 0, 4, 0, 3, 4}, 640 + 500, 400, uint16_t(f + 5)));
}
