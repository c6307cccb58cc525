#include "support/demo/rosters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "support/demo/captions.h"
#include "support/demo/crossroads.h"
#include "support/demo/guardian3.h"
#include "support/demo/guardian4.h"
#include "support/demo/shared_sets.h"
#include "support/demo/world.h"
#include "support/demo/writers.h"

const DemoRosterEntry demo_roster_list[] = {
    {"demo_room_miniboss", "Miniboss Lair", 13, 0, 6, 2040, demo_room_miniboss},
    {"demo_room_mages", "Mage Hall", 7, 4, 3, 2060, demo_room_mages},
    {"demo_room_abaoaqu", "Abaoaqu Stair", 7, 0, 2, 2080, demo_room_abaoaqu},
    {"demo_room_andras", "Andras Gap", 7, 1, 1, 2100, demo_room_andras},
    {"demo_room_amon_argus", "Amon Ledges", 7, 2, 4, 2120, demo_room_amon_argus},
    {"demo_room_ba_bennu", "Ba Roost", 7, 3, 5, 2140, demo_room_ba_bennu},
    {"demo_room_girtablilu_twins", "Girtablilu Den", 8, 0, 0, 2160, demo_room_girtablilu_twins},
    {"demo_room_cockatrice_kulullu", "Cockatrice Pool", 8, 1, 7, 2180, demo_room_cockatrice_kulullu},
    {"demo_room_companion", "Summoning Spot", 8, 2, 8, 2200, demo_room_companion},
    {"demo_room_devil_dakini", "Devil Walk", 8, 3, 9, 2220, demo_room_devil_dakini},
    {"demo_room_blob_bonnacon", "Bonnacon Pit", 8, 4, 10, 2240, demo_room_blob_bonnacon},
    {"demo_room_cait_sith_garuda", "Cait-sith Slope", 8, 5, 11, 2260, demo_room_cait_sith_garuda},
    {"demo_room_fly_lord_buer", "Fly Lord Nest", 17, 0, 12, 2280, demo_room_fly_lord_buer},
    {"demo_room_ghosts", "Ghost Rooms", 8, 7, 13, 2300, demo_room_ghosts},
    {"demo_room_sheet_walkers", "Walker Floor", 9, 0, 14, 2320, demo_room_sheet_walkers},
    {"demo_room_water_creatures", "Diving Pool", 9, 1, 15, 2340, demo_room_water_creatures},
    {"demo_room_guarded_models", "Hekaton Hall", 9, 2, 16, 2360, demo_room_guarded_models},
    {"demo_room_terrain_puzzles", "Balance Room", 9, 3, 17, 2380, demo_room_terrain_puzzles},
    {"demo_room_jyoka", "Jyoka Well", 9, 4, 18, 2400, demo_room_jyoka},
    {"demo_room_cailleach_cyclops", "Cailleach Steps", 25, 0, 19, 2420, demo_room_cailleach_cyclops},
    {"demo_room_shooters", "Shooting Gallery", 9, 6, 20, 2440, demo_room_shooters},
    {"demo_room_ladders_shields", "Mud Ladders", 9, 7, 21, 2460, demo_room_ladders_shields},
    {"demo_room_serpents", "Serpent Nest", 9, 8, 22, 2480, demo_room_serpents},
    {"demo_room_leapers", "Leapers' Rift", 9, 9, 23, 2500, demo_room_leapers},
    {"demo_room_winged_demon", "Demon Perch", 9, 10, 24, 2520, demo_room_winged_demon},
    {"demo_room_rockhand_satan", "Satan's Perch", 13, 2, 25, 2540, demo_room_rockhand_satan},
    {"demo_room_seiren_toujin", "Seiren Ledge", 13, 3, 26, 2560, demo_room_seiren_toujin},
    {"demo_room_skeltons", "Bone Yard", 13, 4, 27, 2580, demo_room_skeltons},
    {"demo_room_sphinx_skyfish", "Sphinx Court", 13, 5, 28, 2600, demo_room_sphinx_skyfish},
    {"demo_room_tog_thunderbird", "Tog Pool", 18, 0, 29, 2620, demo_room_tog_thunderbird},
    {"demo_room_vimana_spriggans", "Vimana Dock", 22, 0, 30, 2640, demo_room_vimana_spriggans},
    {"demo_room_chi_you", "Chi-you Arena", 13, 8, 31, 2660, demo_room_chi_you},
    {"demo_room_chi_you_row", "Chi-you Tower", 13, 9, 32, 2680, demo_room_chi_you_row},
    {"demo_room_anubis_ugallu", "Anubis Perches", 13, 10, 33, 2700, demo_room_anubis_ugallu},
    {"demo_room_umu_dabrutu", "Wave Floor", 13, 11, 34, 2720, demo_room_umu_dabrutu},
    {"demo_room_urmahlullu", "Urmahlullu Den", 13, 12, 35, 2740, demo_room_urmahlullu},
    {"demo_room_ushumgallu", "Ushumgallu Shaft", 13, 13, 36, 2760, demo_room_ushumgallu},
    {"demo_room_attack_emitters", "Emitter Room", 13, 14, 37, 3120, demo_room_attack_emitters},
};
const int demo_roster_count = int(sizeof demo_roster_list / sizeof demo_roster_list[0]);

const DemoRosterPassage demo_roster_passages[] = {{8, 6, 17, 0}, {9, 5, 25, 0}, {13, 6, 18, 0}, {13, 7, 22, 0}};
const int demo_roster_passage_count = int(sizeof demo_roster_passages / sizeof demo_roster_passages[0]);

// Victory flags: slot 0 keeps its own, slots 1..8 the first flag of their
// guardian's block, slots 9 and 12..14 the first four of the blob and flyer's.
const DemoGuardianEntry demo_guardian_list[] = {
    {"demo_guardian1", 1, -1, 2780, 2780, demo_guardian1},
    {"demo_guardian2", 2, -1, 2820, 2820, demo_guardian2},
    {"demo_guardian3", 3, -1, 2840, 2840, demo_guardian3},
    {"demo_guardian4", 4, -1, 2880, 2880, demo_guardian4},
    {"demo_guardian5", 5, -1, 2920, 2920, demo_guardian5},
    {"demo_guardian6", 6, -1, 2960, 2960, demo_guardian6},
    {"demo_guardian7", 7, DEMO_BLOCK_GUARDIAN7_LIGHT, 3000, 3000, demo_guardian7},
    {"demo_guardian8", 8, -1, 3040, 3040, demo_guardian8},
    {"demo_guardian_blob", 9, -1, 2040, 2040, demo_guardian_blob},
    {"demo_guardian_flyer", 12, -1, 2040, 2041, demo_guardian_flyer},
    {"demo_guardian_flyer", 13, -1, 2040, 2042, demo_guardian_flyer},
    {"demo_guardian_flyer", 14, -1, 2040, 2043, demo_guardian_flyer},
};
const int demo_guardian_count = int(sizeof demo_guardian_list / sizeof demo_guardian_list[0]);

const int demo_hall_slots[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14};

namespace {

constexpr uint16_t GUARDIAN0_VICTORY_FLAG = 2034;

}  // namespace

int32_t demo_hall_return_tile(int slot)
{
    if (slot == 3)
        return DEMO_GUARDIAN3_RETURN_TILE;
    if (slot == 4)
        return DEMO_GUARDIAN4_RETURN_TILE;
    return DEMO_HALL_RETURN_TILE;
}

uint16_t demo_guardian_victory_flag(int slot)
{
    for (int g = 0; g < demo_guardian_count; g++)
        if (demo_guardian_list[g].slot == slot)
            return demo_guardian_list[g].victory_flag;
    return GUARDIAN0_VICTORY_FLAG;
}

namespace {
// The rooms the guardian maps hold, by slot: the arenas read them.
constexpr int guardian_map_rooms[DEMO_GUARDIAN_MAP_SLOTS] = {1, 1, 13, 8, 8, 9, 1, 7, 13, 0};
constexpr uint16_t TYPE_FIELD_GATE_B = 46, TYPE_PICKUP = 181, TYPE_SAVE_POINT = 182, TYPE_CONDITION_BIT = 203,
                   TYPE_COURTYARD_GATE = 201;
constexpr int16_t PROBE_ITEM = 19, PICKUP_SOUND = 15;
constexpr int GATE_PARAMS = 32, GATE_EXIT_FIRST = 24;

MapRoomDesc plain_room(const char* title, uint8_t across = 1, uint8_t down = 1)
{
    MapRoomDesc room = demo_plain_room(across, down);
    for (MapScreenDesc& s : room.screens)
        s.name = map_name_codes(title);
    return room;
}

// A look's room once its writers ran: every placement they made moves a screen
// on (room units: a screen is 32), so that the first screen holds only the
// landing of the crossroads' doorway (and the second look's condition bit,
// which stays).
void look_screens_on(MapRoomDesc& look)
{
    for (size_t s = look.screens.size() - 1; s > 0; s--) {
        std::vector<MapPlacementDesc>& from = look.screens[s - 1].placements;
        std::vector<MapPlacementDesc> stay;
        for (MapPlacementDesc& p : from) {
            if (p.type == TYPE_CONDITION_BIT) {
                stay.push_back(p);
                continue;
            }
            p.x_units = uint16_t(p.x_units + 32);
            look.screens[s].placements.push_back(p);
        }
        from = stay;
    }
}

MapFieldDesc roster_field(int index, int rooms)
{
    MapFieldDesc field;
    field.graphics = uint8_t(demo_roster_graphics(index));
    field.name = "Field " + std::to_string(index);
    for (int r = 0; r < rooms; r++)
        field.rooms.push_back(plain_room(field.name.c_str()));
    return field;
}

// Rooms chained left and right in their order; the first room's left, the last
// room's right and every up and down lead to field 0's gate room, or in a field
// a passage leads into, back to the passage.
void link_field(MapFieldDesc& field, uint8_t index)
{
    uint8_t away[3] = {0, 0, 0};
    for (int k = 0; k < demo_roster_passage_count; k++)
        if (demo_roster_passages[k].to_field == index && demo_roster_passages[k].to_room == 0 && field.rooms.size() == 1) {
            away[0] = demo_roster_passages[k].field;
            away[1] = demo_roster_passages[k].room;
        }
    const int count = int(field.rooms.size());
    for (int r = 0; r < count; r++) {
        MapRoomDesc& room = field.rooms[size_t(r)];
        const uint8_t across = uint8_t(room.layers[room.main_layer].width / 32);
        uint8_t out[4][3];
        for (auto& o : out)
            std::copy_n(away, 3, o);
        if (r + 1 < count)
            out[1][0] = index, out[1][1] = uint8_t(r + 1);
        if (r > 0) {
            const MapRoomDesc& before = field.rooms[size_t(r - 1)];
            out[3][0] = index, out[3][1] = uint8_t(r - 1);
            out[3][2] = uint8_t(before.layers[before.main_layer].width / 32 - 1);
        }
        demo_room_link(room, index, uint8_t(r), across, out);
    }
}

// The roster fields' graphics numbers: the hall's first, then fields 7, 8, 9,
// 13, 14 and 19, and the fields of one room each.
struct FieldGraphics {
    int field, graphics;
};
constexpr FieldGraphics field_graphics[] = {{DEMO_HALL_FIELD, DEMO_HALL_GRAPHICS},
                                            {7, 5},
                                            {8, 6},
                                            {9, 7},
                                            {13, 8},
                                            {DEMO_SECOND_LOOK_FIELD, 9},
                                            {DEMO_OTHER_LOOK_FIELD, 10},
                                            {17, 11},
                                            {18, 12},
                                            {22, 13},
                                            {25, 14}};

constexpr const char* ENEMY_PICTURE = "02comenemy.png";
constexpr const char* DEMO_TILES_OWNER = "the demo tiles";
constexpr const char* ITEM_PICTURE = "00item.png";

std::vector<uint8_t>* area_pixels(const DemoPictures& pictures, int graphics, DemoSheet sheet)
{
    if (!pictures.areas)
        return nullptr;
    auto at = pictures.areas->find(graphics);
    if (at == pictures.areas->end())
        return nullptr;
    return sheet == DemoSheet::tiles ? &at->second.tiles : &at->second.creatures;
}

DemoTexels block_texels(int block)
{
    DemoTexels t{0, 0, DEMO_BLOCK_W, DEMO_BLOCK_H};
    demo_block_at(block, t.x, t.y);
    return t;
}

// Block `block` of an area picture, claimed in the owner's name (none for -1).
DemoPainter area_painter(const DemoPictures& pictures, int graphics, DemoSheet sheet, int block, DemoClaims& claims,
                         const char* owner)
{
    DemoPainter p;
    if (block < 0)
        return p;
    p = demo_area_picture_painter(pictures, graphics, sheet, &claims, owner);
    const DemoTexels t = block_texels(block);
    claims.area(p.picture, t, owner);
    p.x = t.x;
    p.y = t.y;
    p.w = t.w;
    p.h = t.h;
    return p;
}

constexpr const char* EFFECT_PICTURE = "01effect.png";

// Block `block` of a system picture, claimed in the owner's name.
DemoPainter system_painter(std::vector<uint8_t>* px, const char* picture, int block, DemoClaims& claims,
                           const char* owner)
{
    DemoPainter p;
    p.px = px;
    p.stride = DEMO_SYSTEM_SHEET_W;
    demo_system_block_at(block, p.x, p.y);
    p.w = p.h = DEMO_SYSTEM_BLOCK;
    p.claims = &claims;
    p.picture = picture;
    p.owner = owner;
    claims.area(picture, {p.x, p.y, p.w, p.h}, owner);
    return p;
}

// The hall's gate into guardian room `slot`: on the floor, both halves of its
// exit table leading back beside it; seen, entered and victory as its actions.
MapPlacementDesc hall_gate(int slot, int place, uint16_t victory)
{
    std::vector<int16_t> params(GATE_PARAMS, 0);
    params[0] = int16_t(slot);
    const int16_t exit[4] = {DEMO_HALL_FIELD, int16_t(slot * 100), DEMO_HALL_RETURN_TILE, 0};
    for (int i = 0; i < 8; i++)
        params[size_t(GATE_EXIT_FIRST + i)] = exit[i % 4];
    return map_placement(TYPE_FIELD_GATE_B, params, DEMO_HALL_GATE_X / 20, DEMO_HALL_GATE_Y / 20,
                         {{uint16_t(DEMO_HALL_SEEN_FLAG + place), 1, 0}, {DEMO_HALL_ENTERED_FLAG, 1, 0}, {victory, 1, 0}});
}

// Guardian 0's values as the courtyard's gate gives them.
void copy_courtyard_gate(const MapWorldDesc& world, MapPlacementDesc& gate)
{
    for (const MapRoomDesc& r : world.fields[1].rooms)
        for (const MapScreenDesc& s : r.screens)
            for (const MapPlacementDesc& p : s.placements)
                if (p.type == TYPE_COURTYARD_GATE && !p.params.empty() && p.params[0] == 0) {
                    for (size_t i = 1; i < size_t(GATE_EXIT_FIRST) && i < p.params.size(); i++)
                        gate.params[i] = p.params[i];
                    return;
                }
}

MapFieldDesc hall_field(const MapWorldDesc& world)
{
    MapFieldDesc field = roster_field(DEMO_HALL_FIELD, DEMO_HALL_ROOMS);
    field.name = "Guardian Hall";
    for (int place = 0; place < 13; place++) {
        const int slot = demo_hall_slots[place];
        MapRoomDesc& room = field.rooms[size_t(slot)];
        room.screens[0].name = map_name_codes(demo_hall_room_name(slot).c_str());
        // Room for what the guardians' writers add, so the gate stays where it is.
        room.screens[0].placements.reserve(64);
        room.screens[0].placements.push_back(hall_gate(slot, place, demo_guardian_victory_flag(slot)));
        if (slot == 0)
            copy_courtyard_gate(world, room.screens[0].placements[0]);
    }
    for (int k = 0; k < DEMO_HALL_PROBES; k++)
        demo_push_pickup(field.rooms[DEMO_HALL_STORE_ROOM].screens[0].placements,
                         map_placement(TYPE_PICKUP, {PROBE_ITEM, 1, 2, PICKUP_SOUND},
                                       uint16_t((DEMO_HALL_PROBE_FIRST_X + k * DEMO_HALL_PROBE_STEP) / 20),
                                       DEMO_HALL_GATE_Y / 20));
    // A save point past the probes, on the floor the crossroads' doorway lands
    // on with no gate between: a fight lost costs the walk from here, not from
    // the crypt. Down on it opens the save screen (no sound).
    MapRoomDesc& store = field.rooms[DEMO_HALL_STORE_ROOM];
    store.screens[0].placements.push_back(
        map_placement(TYPE_SAVE_POINT, {-1}, DEMO_HALL_SAVE_X / 20, DEMO_HALL_GATE_Y / 20));
    demo_mark_way(store, DEMO_MARK_SAVE, DEMO_HALL_SAVE_X, DEMO_HALL_GATE_Y);
    for (int room : {10, 11})
        field.rooms[size_t(room)].screens[0].name = map_name_codes(demo_hall_room_name(room).c_str());
    return field;
}

// A faint frame and the block's number, in digits of 3 x 5 cells of 4 texels.
void frame_block(std::vector<uint8_t>& px, int stride, int x0, int y0, int w, int h, int number)
{
    auto put = [&](int x, int y, uint8_t a) {
        uint8_t* p = &px[(size_t(y0 + y) * size_t(stride) + size_t(x0 + x)) * 4];
        p[0] = p[1] = p[2] = 200;
        p[3] = a;
    };
    for (int x = 0; x < w; x++)
        put(x, 0, 60), put(x, h - 1, 60);
    for (int y = 0; y < h; y++)
        put(0, y, 60), put(w - 1, y, 60);
    const std::string text = std::to_string(number);
    for (size_t d = 0; d < text.size(); d++)
        for (int cell = 0; cell < 15; cell++)
            if (demo_digit_cell(text[d] - '0', cell % 3, cell / 3))
                for (int j = 0; j < 4; j++)
                    for (int i = 0; i < 4; i++)
                        put(4 + int(d) * 16 + cell % 3 * 4 + i, 4 + cell / 3 * 4 + j, 90);
}

// The frame of block k on both area pictures of a graphics number.
void frame_block_on(const DemoPictures& pictures, int graphics, int block)
{
    for (DemoSheet sheet : {DemoSheet::tiles, DemoSheet::creatures})
        if (std::vector<uint8_t>* px = area_pixels(pictures, graphics, sheet)) {
            const DemoTexels t = block_texels(block);
            frame_block(*px, DEMO_ROSTER_PICTURE_W, t.x, t.y, t.w, t.h, block);
        }
}

// A block of both area pictures of one graphics number onto another's, claimed
// there in its owner's name.
void copy_block(const DemoPictures& pictures, int from, int to, int block, DemoClaims& claims, const char* owner)
{
    const DemoTexels t = block_texels(block);
    for (DemoSheet sheet : {DemoSheet::tiles, DemoSheet::creatures}) {
        claims.area(demo_area_picture_file(to, sheet), t, owner);
        std::vector<uint8_t>* src = area_pixels(pictures, from, sheet);
        std::vector<uint8_t>* dst = area_pixels(pictures, to, sheet);
        if (!src || !dst)
            continue;
        for (int row = t.y; row < t.y + t.h; row++) {
            const size_t at = (size_t(row) * DEMO_ROSTER_PICTURE_W + size_t(t.x)) * 4;
            std::copy_n(&(*src)[at], size_t(t.w) * 4, &(*dst)[at]);
        }
    }
}

// The demo tiles the rooms of a roster field show, claimed on its tile picture.
// A tile that lies under texels a creature of the field reads by position is
// shown from a copy in the free rows under the sheet (rows 10..15) instead, its
// rooms' tile words changed to match.
void claim_tiles(MapFieldDesc& field, int field_number, const DemoPictures& pictures, const std::vector<uint8_t>& sheet,
                 DemoClaims& claims)
{
    constexpr uint16_t NUMBER = 0x7FF;
    constexpr int COLUMNS = 50, TILE = 20, FREE_FIRST = 10 * COLUMNS, FREE_END = DEMO_BLOCK_TOP / TILE * COLUMNS;
    const int graphics = demo_roster_graphics(field_number);
    const std::string picture = demo_area_picture_file(graphics, DemoSheet::tiles);
    std::vector<uint8_t>* px = area_pixels(pictures, graphics, DemoSheet::tiles);
    const auto texels = [](int n) { return DemoTexels{n % COLUMNS * TILE, n / COLUMNS * TILE, TILE, TILE}; };
    std::map<int, int> shown;  // by tile number, where it is shown from
    int next_free = FREE_FIRST;
    for (MapRoomDesc& room : field.rooms)
        for (MapLayerDesc& layer : room.layers)
            for (uint16_t& word : layer.tiles) {
                const int n = word & NUMBER;
                if (n == 0 || n >= FREE_FIRST)
                    continue;  // empty, or a picture of the writer's own
                auto at = shown.find(n);
                if (at == shown.end()) {
                    int m = n;
                    if (!claims.free_for(picture, texels(n), DEMO_TILES_OWNER)) {
                        while (next_free < FREE_END && !claims.free_for(picture, texels(next_free), DEMO_TILES_OWNER))
                            next_free++;
                        if (next_free < FREE_END)
                            m = next_free++;
                    }
                    // Refused where no free place is left: the complaint names it.
                    claims.area(picture, texels(m), DEMO_TILES_OWNER);
                    if (m != n && px) {
                        const DemoTexels from = texels(n), to = texels(m);
                        for (int row = 0; row < TILE; row++)
                            std::copy_n(&sheet[(size_t(from.y + row) * DEMO_SHEET_WIDTH + size_t(from.x)) * 4],
                                        size_t(TILE) * 4,
                                        &(*px)[(size_t(to.y + row) * DEMO_ROSTER_PICTURE_W + size_t(to.x)) * 4]);
                    }
                    at = shown.emplace(n, m).first;
                }
                word = uint16_t((word & ~NUMBER) | at->second);
            }
}

}  // namespace

int demo_roster_graphics(int field)
{
    for (const FieldGraphics& f : field_graphics)
        if (f.field == field)
            return f.graphics;
    return DEMO_HALL_GRAPHICS;
}

std::string demo_area_picture_file(int graphics, DemoSheet sheet)
{
    char name[32];
    const int index = graphics - 2;
    std::snprintf(name, sizeof name, sheet == DemoSheet::tiles ? "map%02d_1.png" : "eveg%02d.png", index);
    return name;
}

const std::vector<int>& demo_roster_graphics_numbers()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> n;
        for (const FieldGraphics& f : field_graphics)
            n.push_back(f.graphics);
        return n;
    }();
    return numbers;
}

bool demo_digit_cell(int digit, int column, int row)
{
    static const char* const digits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                           "111001111001111", "101101111001001", "111100111001111",
                                           "111100111101111", "111001001001001", "111101111101111",
                                           "111101111001111"};
    if (digit < 0 || digit > 9 || column < 0 || column > 2 || row < 0 || row > 4)
        return false;
    return digits[digit][row * 3 + column] == '1';
}

void DemoPainter::put(int bx, int by, uint8_t r, uint8_t g, uint8_t b, uint8_t a) const
{
    if (!px || bx < 0 || by < 0 || bx >= w || by >= h)
        return;
    if (claims) {
        const std::string* o = claims->owner_at(picture, x + bx, y + by, &hint);
        if (!o || *o != owner) {
            claims->stray(picture, x + bx, y + by, owner);
            return;
        }
    }
    uint8_t* p = &(*px)[(size_t(y + by) * size_t(stride) + size_t(x + bx)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void DemoPainter::rect(int bx, int by, int rw, int rh, uint8_t r, uint8_t g, uint8_t b, uint8_t a) const
{
    for (int j = by; j < by + rh; j++)
        for (int i = bx; i < bx + rw; i++)
            put(i, j, r, g, b, a);
}

void DemoPainter::blob(int bx, int by, int rw, int rh, uint8_t r, uint8_t g, uint8_t b) const
{
    rect(bx, by, rw, rh, 0, 0, 0, 0);
    const int cx = rw / 2, cy = rh / 2;
    for (int j = 0; j < rh; j++)
        for (int i = 0; i < rw; i++) {
            const float dx = float(i - cx) / float(cx), dy = float(j - cy) / float(cy);
            const float d = dx * dx + dy * dy;
            if (d <= 1.0f) {
                const float k = 1.0f - 0.4f * d;
                put(bx + i, by + j, uint8_t(r * k), uint8_t(g * k), uint8_t(b * k));
            }
        }
}

void DemoPainter::glow(int bx, int by, int rw, int rh, uint8_t r, uint8_t g, uint8_t b) const
{
    for (int j = 0; j < rh; j++)
        for (int i = 0; i < rw; i++) {
            const float dx = float(2 * i + 1 - rw) / float(rw), dy = float(2 * j + 1 - rh) / float(rh);
            const float d = std::sqrt(dx * dx + dy * dy);
            const float k = d < 1.0f ? 1.0f - d : 0.0f;
            put(bx + i, by + j, uint8_t(float(r) * k), uint8_t(float(g) * k), uint8_t(float(b) * k));
        }
}

MddCellDesc demo_cell(const DemoPainter& painter, DemoRect r)
{
    return {int16_t(painter.x + r.x), int16_t(painter.y + r.y), int16_t(r.w), int16_t(r.h), {}};
}

MddFileDesc demo_still_set(const DemoPainter& painter, int count, DemoRect (*cell)(int))
{
    MddFileDesc desc;
    for (int k = 0; k < count; k++)
        desc.cells.push_back(demo_cell(painter, cell(k)));
    desc.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return desc;
}

MapPlacementDesc demo_placement_once(uint16_t type, std::vector<int16_t> params, int x, int y, uint16_t flag)
{
    MapPlacementDesc p = map_placement(type, std::move(params), uint16_t(x / 20), uint16_t(y / 20));
    p.conds = {{flag, 0, 0}};
    p.actions = {{flag, 1, 0}};
    return p;
}

void DemoRoom::shape(uint8_t across, uint8_t down) const
{
    MapRoomDesc& r = room();
    std::vector<uint16_t> name = r.screens.empty() ? std::vector<uint16_t>{} : r.screens[0].name;
    r = demo_plain_room(across, down);
    for (MapScreenDesc& s : r.screens)
        s.name = name;
}

void demo_guardian_walled_room(MapFieldDesc* map)
{
    enum : uint16_t { CELL_SOLID = 0x80, TILE_FLOOR = 51, TILE_WALL = 52, TILE_ALPHA = 1 << 11, TILE_MIRROR = 0x2000 };
    if (!map || map->rooms.empty())
        return;
    MapRoomDesc room = map_room(1, 1);
    room.screens = map->rooms[0].screens;
    map_fill_cells(room, 0, 44, 64, 48, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, 0, 22, 32, 24, TILE_FLOOR | TILE_ALPHA);
    map_fill_cells(room, 0, 0, 2, 48, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, 0, 0, 1, 24, TILE_WALL | TILE_ALPHA);
    map_fill_cells(room, 62, 0, 64, 48, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, 31, 0, 32, 24, TILE_WALL | TILE_ALPHA | TILE_MIRROR);
    map->rooms[0] = room;
}

void demo_guardian_put(std::vector<uint8_t>& picture, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const int n = DEMO_GUARDIAN_PICTURE_SIZE;
    if (x < 0 || y < 0 || x >= n || y >= n || picture.size() < size_t(n) * n * 4)
        return;
    uint8_t* p = &picture[(size_t(y) * n + size_t(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

void demo_guardian_picture_tint(std::vector<uint8_t>& picture, uint8_t r, uint8_t g, uint8_t b)
{
    picture.assign(size_t(DEMO_GUARDIAN_PICTURE_SIZE) * DEMO_GUARDIAN_PICTURE_SIZE * 4, 0);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = r;
        picture[i + 1] = g;
        picture[i + 2] = b;
        picture[i + 3] = 255;
    }
}

void demo_guardian_picture_paint(std::vector<uint8_t>& px, int x0, int y0, int w, int h, uint8_t r, uint8_t g,
                                 uint8_t b, bool oval)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float dx = (float(x) + 0.5f) / float(w) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(h) * 2.0f - 1.0f;
            const float d = dx * dx + dy * dy;
            if (oval && d > 1.0f)
                continue;
            uint8_t* p = &px[(size_t(y0 + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x0 + x)) * 4];
            const float shade = oval ? 1.0f - 0.45f * d : 1.0f - 0.3f * float(y) / float(h);
            p[0] = uint8_t(float(r) * shade);
            p[1] = uint8_t(float(g) * shade);
            p[2] = uint8_t(float(b) * shade);
            p[3] = 255;
        }
}

void demo_guardian_picture_glass(std::vector<uint8_t>& px, int x0, int y0, int w, int h, uint8_t r, uint8_t g,
                                 uint8_t b, int edge, uint8_t within)
{
    demo_guardian_picture_paint(px, x0, y0, w, h, r, g, b, true);
    const float ix = float(w) / 2.0f - float(edge), iy = float(h) / 2.0f - float(edge);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const float ex = (float(x) + 0.5f - float(w) / 2.0f) / ix;
            const float ey = (float(y) + 0.5f - float(h) / 2.0f) / iy;
            if (ex * ex + ey * ey <= 1.0f)
                px[(size_t(y0 + y) * DEMO_GUARDIAN_PICTURE_SIZE + size_t(x0 + x)) * 4 + 3] = within;
        }
}

DemoPainter demo_area_picture_painter(const DemoPictures& pictures, int graphics, DemoSheet sheet, DemoClaims* claims,
                                      const char* owner)
{
    DemoPainter p;
    p.px = area_pixels(pictures, graphics, sheet);
    p.stride = DEMO_ROSTER_PICTURE_W;
    p.w = DEMO_ROSTER_PICTURE_W;
    p.h = DEMO_ROSTER_PICTURE_H;
    p.claims = claims;
    p.picture = demo_area_picture_file(graphics, sheet);
    p.owner = owner;
    return p;
}

namespace {

int look_graphics(const DemoRoom& room, DemoLook look)
{
    switch (look) {
    case DemoLook::second: return demo_roster_graphics(DEMO_SECOND_LOOK_FIELD);
    case DemoLook::other: return demo_roster_graphics(DEMO_OTHER_LOOK_FIELD);
    default: return demo_roster_graphics(room.field_number);
    }
}

}  // namespace

bool DemoRoom::claim(DemoSheet sheet, DemoRect texels, DemoLook look) const
{
    return claims->area(demo_area_picture_file(look_graphics(*this, look), sheet),
                        {texels.x, texels.y, texels.w, texels.h}, writer);
}

DemoPainter DemoRoom::picture(DemoSheet sheet, DemoLook look) const
{
    return demo_area_picture_painter(pictures, look_graphics(*this, look), sheet, claims, writer);
}

void DemoRoom::share_block(DemoLook look) const
{
    if (look == DemoLook::own || block < 0)
        return;
    block_shared[int(look)] = true;
    for (DemoSheet sheet : {DemoSheet::tiles, DemoSheet::creatures})
        claims->area(demo_area_picture_file(look_graphics(*this, look), sheet), block_texels(block), writer);
}

DemoPainter demo_system_picture(const DemoPictures& pictures, DemoSystem which, DemoClaims* claims, const char* owner,
                                std::initializer_list<DemoTexels> areas)
{
    DemoPainter p;
    p.px = which == DemoSystem::enemy ? pictures.enemy : which == DemoSystem::items ? pictures.items : pictures.effects;
    p.picture = which == DemoSystem::enemy ? ENEMY_PICTURE : which == DemoSystem::items ? ITEM_PICTURE : EFFECT_PICTURE;
    p.stride = p.w = DEMO_SYSTEM_SHEET_W;
    p.h = p.px ? int(p.px->size() / 4 / size_t(p.stride)) : 0;
    p.claims = claims;
    p.owner = owner;
    for (const DemoTexels& t : areas)
        if (claims)
            claims->area(p.picture, t, owner);
    return p;
}

void demo_block_at(int k, int& x, int& y)
{
    x = DEMO_BLOCK_W * (k % 4);
    y = DEMO_BLOCK_TOP + DEMO_BLOCK_H * (k / 4);
}

void demo_system_block_at(int j, int& x, int& y)
{
    x = DEMO_SYSTEM_BLOCK * (j % 8);
    y = DEMO_SYSTEM_BLOCK_TOP + DEMO_SYSTEM_BLOCK * (j / 8);
}

std::vector<MapFieldDesc> demo_guardian_maps()
{
    std::vector<MapFieldDesc> maps;
    for (int slot = 0; slot < DEMO_GUARDIAN_MAP_SLOTS; slot++) {
        MapFieldDesc map;
        if (guardian_map_rooms[slot] > 0)
            map = demo_single_room_field(uint8_t(slot % 2), 1, 1);
        for (int r = 1; r < guardian_map_rooms[slot]; r++)
            map.rooms.push_back(map.rooms[0]);
        maps.push_back(map);
    }
    return maps;
}

void demo_rosters_build(DemoRosterBuild& build)
{
    MapWorldDesc& world = *build.world;
    int rooms[26] = {};
    for (int r = 0; r < demo_roster_count; r++)
        rooms[demo_roster_list[r].field] = std::max(rooms[demo_roster_list[r].field], demo_roster_list[r].room + 1);
    for (const FieldGraphics& f : field_graphics)
        if (rooms[f.field] > 0)
            world.fields[size_t(f.field)] = roster_field(f.field, rooms[f.field]);
    for (int k = 0; k < demo_roster_passage_count; k++) {
        const DemoRosterPassage& p = demo_roster_passages[k];
        world.fields[p.field].rooms[p.room].screens[0].name = map_name_codes("Passage");
    }
    world.fields[DEMO_HALL_FIELD] = hall_field(world);
    // The looks' rooms: a screen more than their writers fill, the first kept
    // for the player the crossroads' doorway lands there (their creatures fly,
    // leap and shoot: no wall keeps them off a landing beside them). The
    // writers place their looks on screens from 0 as in a room of their own;
    // once all have run, everything moves a screen on (look_screens_on).
    // The second look: the looks that strike from afar or charge (the devil,
    // enkidu, amon, the cailleach, marchosias, the lizard warrior, skeltonL)
    // on the last screen, the others on the middle one.
    world.fields[DEMO_SECOND_LOOK_FIELD] = roster_field(DEMO_SECOND_LOOK_FIELD, 1);
    world.fields[DEMO_SECOND_LOOK_FIELD].rooms[0] = plain_room("Second Look", DEMO_SECOND_LOOK_SCREENS);
    // A step one cell high under where the crossroads' doorway lands a player:
    // the cailleach glides only to places whose floor lies on its 20-pixel grid,
    // so it never materialises over a player just come in.
    demo_roster_wall(world.fields[DEMO_SECOND_LOOK_FIELD].rooms[0], 2, 43, 11, 44);
    // The condition bit first, so that flag word 4's bit 0x400 holds before the
    // creatures placed after it are made: they take their second look. It stays
    // on the first screen.
    world.fields[DEMO_SECOND_LOOK_FIELD].rooms[0].screens[0].placements.push_back(
        map_placement(TYPE_CONDITION_BIT, {0}, 0, 0));
    world.fields[DEMO_OTHER_LOOK_FIELD] = roster_field(DEMO_OTHER_LOOK_FIELD, 1);
    world.fields[DEMO_OTHER_LOOK_FIELD].rooms[0] = plain_room("Other Look", DEMO_OTHER_LOOK_SCREENS);
    // A low wall (40 high: a jump climbs it) where the second screen begins:
    // the walkers crowding its floor turn at it, and those that charge a player
    // they see level with them do not see past it.
    demo_roster_wall(world.fields[DEMO_OTHER_LOOK_FIELD].rooms[0], 62, 40, 64, 44);

    DemoClaims spare;
    DemoClaims& claims = build.claims ? *build.claims : spare;
    const DemoPictures& pictures = build.pictures;
    MapRoomDesc& second_look = world.fields[DEMO_SECOND_LOOK_FIELD].rooms[0];
    MapRoomDesc& other_look = world.fields[DEMO_OTHER_LOOK_FIELD].rooms[0];
    // The writers whose looks' cells lie in their blocks: those go onto that
    // look's pictures.
    std::vector<bool> shares_second(static_cast<size_t>(demo_roster_count)), shares_other(static_cast<size_t>(demo_roster_count));
    for (int i = 0; i < demo_roster_count; i++) {
        const DemoRosterEntry& e = demo_roster_list[i];
        const int graphics = demo_roster_graphics(e.field);
        DemoRoom room;
        room.writer = e.name;
        room.field = &world.fields[e.field];
        room.field_number = e.field;
        room.room_number = e.room;
        room.room().screens[0].name = map_name_codes(e.title);
        frame_block_on(pictures, graphics, e.block);
        room.tiles = area_painter(pictures, graphics, DemoSheet::tiles, e.block, claims, e.name);
        room.creatures = area_painter(pictures, graphics, DemoSheet::creatures, e.block, claims, e.name);
        room.enemy = system_painter(pictures.enemy, ENEMY_PICTURE, e.block, claims, e.name);
        room.items = system_painter(pictures.items, ITEM_PICTURE, e.block, claims, e.name);
        room.pictures = pictures;
        room.first_flag = e.first_flag;
        room.second_look = &second_look;
        room.other_look = &other_look;
        room.claims = &claims;
        room.block = e.block;
        e.write(room);
        shares_second[size_t(i)] = room.block_shared[int(DemoLook::second)];
        shares_other[size_t(i)] = room.block_shared[int(DemoLook::other)];
    }
    look_screens_on(second_look);
    look_screens_on(other_look);
    // A screen's objects are made as it slides into view and the screen left
    // ends with the slide, its condition bit with it: each screen of the second
    // look holds a bit of its own, first, so that its creatures take their
    // second look from whichever side a player comes, or on a start there.
    for (size_t s = 1; s < second_look.screens.size(); s++) {
        std::vector<MapPlacementDesc>& placed = second_look.screens[s].placements;
        placed.insert(placed.begin(), map_placement(TYPE_CONDITION_BIT, {0}, uint16_t(32 * s), 0));
    }
    // Every block onto the hall's pictures, where the guardians made of
    // creatures fight; the shared ones onto the looks' pictures.
    for (int i = 0; i < demo_roster_count; i++) {
        const DemoRosterEntry& e = demo_roster_list[i];
        const int graphics = demo_roster_graphics(e.field);
        copy_block(pictures, graphics, DEMO_HALL_GRAPHICS, e.block, claims, e.name);
        if (shares_second[size_t(i)])
            copy_block(pictures, graphics, demo_roster_graphics(DEMO_SECOND_LOOK_FIELD), e.block, claims, e.name);
        if (shares_other[size_t(i)])
            copy_block(pictures, graphics, demo_roster_graphics(DEMO_OTHER_LOOK_FIELD), e.block, claims, e.name);
    }
    std::vector<MapFieldDesc> spare_maps;
    std::vector<MapFieldDesc>& maps = build.guardian_maps ? *build.guardian_maps : spare_maps;
    if (maps.empty())
        maps = demo_guardian_maps();
    for (int i = 0; i < demo_guardian_count; i++) {
        const DemoGuardianEntry& e = demo_guardian_list[i];
        DemoGuardian g;
        g.writer = e.name;
        g.slot = e.slot;
        g.map = e.slot < DEMO_GUARDIAN_MAP_SLOTS ? &maps[size_t(e.slot)] : nullptr;
        g.hall_field = &world.fields[DEMO_HALL_FIELD];
        g.hall = &g.hall_field->rooms[size_t(e.slot)];
        g.gate = &g.hall->screens[0].placements[0];
        g.first_flag = e.first_flag;
        if (e.block >= 0)
            frame_block_on(pictures, DEMO_HALL_GRAPHICS, e.block);
        g.tiles = area_painter(pictures, DEMO_HALL_GRAPHICS, DemoSheet::tiles, e.block, claims, e.name);
        g.creatures = area_painter(pictures, DEMO_HALL_GRAPHICS, DemoSheet::creatures, e.block, claims, e.name);
        g.pictures = pictures;
        if (build.guardian_pictures && e.slot < int(build.guardian_pictures->size()))
            g.picture = &(*build.guardian_pictures)[size_t(e.slot)];
        g.claims = &claims;
        e.write(g);
    }
    demo_captions(world, claims);
    demo_crossroads(world);
    // The field pieces read the tile sheet's rows on either area picture: theirs
    // wherever no writer's fixed texels lie.
    for (int graphics : demo_roster_graphics_numbers())
        for (DemoSheet s : {DemoSheet::tiles, DemoSheet::creatures})
            for (const MddCellDesc& c : demo_field_pieces()) {
                const std::string picture = demo_area_picture_file(graphics, s);
                const DemoTexels t{c.x, c.y, c.width, c.height};
                if (claims.free_for(picture, t, DEMO_FIELD_PIECES_OWNER))
                    claims.area(picture, t, DEMO_FIELD_PIECES_OWNER);
            }
    const std::vector<uint8_t> sheet = demo_tile_sheet(1);
    for (const FieldGraphics& f : field_graphics) {
        link_field(world.fields[size_t(f.field)], uint8_t(f.field));
        claim_tiles(world.fields[size_t(f.field)], f.field, pictures, sheet, claims);
    }
}

std::map<int, DemoAreaPictures> demo_roster_area_pictures()
{
    DemoAreaPictures blank;
    for (bool creatures : {false, true}) {
        std::vector<uint8_t> px(size_t(DEMO_ROSTER_PICTURE_W) * DEMO_ROSTER_PICTURE_H * 4, 0);
        int h = DEMO_SHEET_HEIGHT;
        const std::vector<uint8_t> top = creatures ? demo_area_picture_pixels(3, h) : demo_tile_sheet(1);
        for (int y = 0; y < h; y++)
            std::copy_n(&top[size_t(y) * DEMO_SHEET_WIDTH * 4], size_t(DEMO_SHEET_WIDTH) * 4,
                        &px[size_t(y) * DEMO_ROSTER_PICTURE_W * 4]);
        (creatures ? blank.creatures : blank.tiles) = std::move(px);
    }
    std::map<int, DemoAreaPictures> all;
    for (int graphics : demo_roster_graphics_numbers())
        all[graphics] = blank;
    return all;
}

void demo_roster_wall(MapRoomDesc& room, int x0, int y0, int x1, int y1)
{
    constexpr uint8_t CELL_SOLID = 0x80;
    constexpr uint16_t TILE_WALL = 52 | 1 << 11;
    map_fill_cells(room, x0, y0, x1, y1, CELL_SOLID);
    map_fill_tiles(room.layers[0], 0, x0 / 2, y0 / 2, (x1 + 1) / 2, (y1 + 1) / 2, TILE_WALL);
}

void demo_grow_system_picture(std::vector<uint8_t>& rgba)
{
    rgba.resize(size_t(DEMO_SYSTEM_SHEET_W) * DEMO_SYSTEM_SHEET_H * 4, 0);
    for (int j = 0; j < DEMO_SYSTEM_BLOCK_COUNT; j++) {
        int x, y;
        demo_system_block_at(j, x, y);
        frame_block(rgba, DEMO_SYSTEM_SHEET_W, x, y, DEMO_SYSTEM_BLOCK, DEMO_SYSTEM_BLOCK, j);
    }
}

void demo_claim_guardian_tracks(DemoClaims& claims)
{
    // Short tunes told apart by their first note: the gate music, the slots'
    // tracks, the victory and the final guardian's.
    const int tracks[] = {7, 8, 9, 12, 16, 19, 30, 34, 36, 38, 40, 41};
    for (int t : tracks) {
        const int k = t % 12;
        claims.track(t, {k, k + 3, k + 7, -1, k + 7, k + 3, k, -1}, "the guardian rooms");
    }
}

