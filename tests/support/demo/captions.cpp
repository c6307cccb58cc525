#include "support/demo/captions.h"

#include <algorithm>
#include <string>

#include "support/demo/rosters.h"
#include "support/demo/title.h"
#include "support/demo/world.h"

namespace {

constexpr const char* OWNER = "the room captions";
constexpr uint16_t TYPE_CAPTION = 191, TYPE_CAPTION_OVERRIDE = 200, TYPE_FIELD_GATE_B = 46;
constexpr uint16_t TILE_ALPHA = 1 << 11;

// A field's name picture: the 160 x 40 cell of the picture sheet that caption
// picture `picture` reads, and the warp screen too for the field, but for
// fields 18 and 22, whose cells there are field 9's and the courtyard's names.
struct FieldName {
    int field, picture, x, y;
    const char* english;
    const char* romanised;
};
constexpr FieldName field_names[] = {
    {7, 7, 160, 40, "FIELD 7", "CHIIKI 7"},
    {8, 8, 320, 40, "FIELD 8", "CHIIKI 8"},
    {9, 9, 480, 40, "FIELD 9", "CHIIKI 9"},
    {DEMO_HALL_FIELD, DEMO_HALL_NAME_PICTURE, 0, 80, "GUARDIAN HALL", "SHUGO HIROMA"},
    {13, 13, 160, 80, "FIELD 13", "CHIIKI 13"},
    {DEMO_SECOND_LOOK_FIELD, 14, 320, 80, "SECOND LOOK", "FUTATABI"},
    {17, 16, 640, 80, "FIELD 17", "CHIIKI 17"},
    {DEMO_OTHER_LOOK_FIELD, 17, 800, 80, "OTHER LOOK", "BETSU SUGATA"},
    {18, 20, 320, 184, "FIELD 18", "CHIIKI 18"},
    {22, 19, 160, 184, "FIELD 22", "CHIIKI 22"},
    {25, 5, 800, 0, "FIELD 25", "CHIIKI 25"},
};
constexpr int NAME_W = 160, NAME_H = 40;

int name_picture(int field)
{
    for (const FieldName& n : field_names)
        if (n.field == field)
            return n.picture;
    return 0;
}

}  // namespace

const char* demo_guardian_name(int slot)
{
    switch (slot) {
    case 0: return "Sentinel of the Hall";
    case 1: return "Warden of Dust";
    case 2: return "Corridor Hunter";
    case 3: return "Lord of the Channel";
    case 4: return "Eye of the Shaft";
    case 5: return "Rider of the Ridge";
    case 6: return "Twofold Mage";
    case 7: return "Tailed Colossus";
    case 8: return "Final Guardian";
    case 9: return "Great Blob";
    default: return "One-Blow Flyer";
    }
}

namespace {

// What stands in each roster room, by its writer; a room missing here shows
// its title.
struct RosterCaption {
    const char* writer;
    const char* what;
};
constexpr RosterCaption roster_captions[] = {
    {"demo_room_miniboss", "Bomber, Great Blob"},
    {"demo_room_mages", "Six Casters"},
    {"demo_room_abaoaqu", "Abaoaqu: hold item 46"},
    {"demo_room_andras", "Andras, Minianubis"},
    {"demo_room_amon_argus", "Amon, Argus, Behemoth"},
    {"demo_room_ba_bennu", "Ba, Bennu, Eye"},
    {"demo_room_girtablilu_twins", "Girtablilu, Gozu, Mezu"},
    {"demo_room_cockatrice_kulullu", "Cockatrice, Kulullu"},
    {"demo_room_companion", "Summoning Spots"},
    {"demo_room_devil_dakini", "Devil, Dakini, Enkidu"},
    {"demo_room_blob_bonnacon", "Blobs, Bonnacon"},
    {"demo_room_cait_sith_garuda", "Cait-sith, Garuda"},
    {"demo_room_fly_lord_buer", "Fly Lord, Buer"},
    {"demo_room_ghosts", "Ghosts, Chonchons"},
    {"demo_room_sheet_walkers", "Jiang-shi, Kui, Hopper"},
    {"demo_room_water_creatures", "Kraken, Hippocamp"},
    {"demo_room_guarded_models", "Hekaton, Kamaitachi"},
    {"demo_room_terrain_puzzles", "Balance, Magma, Laser"},
    {"demo_room_jyoka", "Jyoka, Senounoshi"},
    {"demo_room_cailleach_cyclops", "Cailleach, Cyclops"},
    {"demo_room_shooters", "Marchosias, Mask"},
    {"demo_room_ladders_shields", "Mudmen, Lizard"},
    {"demo_room_serpents", "Serpents, Quadruped"},
    {"demo_room_leapers", "Beam Rider, Monocoli"},
    {"demo_room_winged_demon", "Winged Demon, Brooder"},
    {"demo_room_rockhand_satan", "Rockhand, Halpas, Satan"},
    {"demo_room_seiren_toujin", "Seiren, Yowie, Toujin"},
    {"demo_room_skeltons", "Troll, Slime, Skeltons"},
    {"demo_room_sphinx_skyfish", "Sphinx, Yaksi, Skyfish"},
    {"demo_room_tog_thunderbird", "Tog, Thunderbird"},
    {"demo_room_vimana_spriggans", "Vimana, Zu, Spriggans"},
    {"demo_room_chi_you", "Chi-you"},
    {"demo_room_chi_you_row", "Chi-you, Tai-sui, Skanda"},
    {"demo_room_anubis_ugallu", "Anubis, Ugallu"},
    {"demo_room_umu_dabrutu", "Umu-dabrutu, Ushum"},
    {"demo_room_urmahlullu", "Urmahlullu"},
    {"demo_room_ushumgallu", "Ushumgallu"},
    {"demo_room_attack_emitters", "Attack Emitters"},
};

std::string roster_caption(const DemoRosterEntry& e)
{
    for (const RosterCaption& c : roster_captions)
        if (std::string(c.writer) == e.name)
            return "Room " + std::to_string(e.room) + ": " + c.what;
    return e.title;
}

// The banner of the field's name and the override that puts the room's text
// on its line, both room-wide: they come with the room wherever it is entered.
void caption_room(MapRoomDesc& room, int field, int text)
{
    room.placements.push_back(map_placement(TYPE_CAPTION_OVERRIDE, {int16_t(text)}, 0, 0));
    room.placements.push_back(map_placement(TYPE_CAPTION, {int16_t(name_picture(field))}, 0, 0));
}

// The plaque of number n: 40 x 40 texels at (40 n, 160) of the tile sheet, four
// tiles in rows 8 and 9 of the sheet's 50 a row.
constexpr int PLAQUE_Y = 160, PLAQUE_SIZE = 40, PLAQUE_COUNT = 15, PLAQUE_TILE = 400, TILES_A_ROW = 50;

// Its tiles on the wall over the gate placed at tile (gx, gy): two tiles wide,
// its foot a tile above the gate's glow.
void plaque_over(MapRoomDesc& room, int number, int gx, int gy)
{
    const int top = gy - 4;
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 2; i++)
            map_fill_tiles(room.layers[0], 0, gx + i, top + j, gx + i + 1, top + j + 1,
                           uint16_t((PLAQUE_TILE + 2 * number + i + TILES_A_ROW * j) | TILE_ALPHA));
}

}  // namespace

std::string demo_hall_room_name(int room)
{
    const bool gate = std::find(std::begin(demo_hall_slots), std::end(demo_hall_slots), room) != std::end(demo_hall_slots);
    return (gate ? "Hall Gate " : "Hall ") + std::to_string(room);
}

std::string demo_hall_room_caption(int room)
{
    switch (room) {
    case DEMO_HALL_STORE_ROOM: return "Hall 10: probes, glider";
    case 11: return "Hall 11: keys and life";
    default: return "Gate " + std::to_string(room) + ": " + demo_guardian_name(room);
    }
}

void demo_captions(MapWorldDesc& world, DemoClaims& claims)
{
    // The plaques' tiles the hall shows are claimed with the demo tiles a room
    // shows, on the hall's tile picture.
    for (const FieldName& n : field_names)
        claims.area("font02.png", {n.x, n.y, NAME_W, NAME_H}, OWNER);

    MapFieldDesc& hall = world.fields[DEMO_HALL_FIELD];
    for (int r = 0; r < DEMO_HALL_ROOMS && r < int(hall.rooms.size()); r++) {
        const int text = DEMO_HALL_ROOM_CAPTION_FIRST + r;
        claims.text(text, 1, "Guardian Hall", OWNER);
        claims.text(text, 2, demo_hall_room_caption(r), OWNER);
        // The warp screen names the screen from this text while the override
        // holds: one name per room from line 3.
        for (int k = 0; k < DEMO_HALL_ROOMS; k++)
            claims.text(text, 3 + k, demo_hall_room_name(k), OWNER);
        MapRoomDesc& room = hall.rooms[size_t(r)];
        caption_room(room, DEMO_HALL_FIELD, text);
        if (room.screens.empty())
            continue;
        for (const MapPlacementDesc& p : room.screens[0].placements)
            if (p.type == TYPE_FIELD_GATE_B && !p.params.empty() && p.params[0] == r && r < PLAQUE_COUNT)
                plaque_over(room, r, p.x_units, p.y_units);
    }

    for (int i = 0; i < demo_roster_count; i++) {
        const DemoRosterEntry& e = demo_roster_list[i];
        claims.text(DEMO_ROSTER_CAPTION_FIRST + i, 2, roster_caption(e), OWNER);
        caption_room(world.fields[e.field].rooms[e.room], e.field, DEMO_ROSTER_CAPTION_FIRST + i);
    }
    const struct {
        int field;
        const char* caption;
    } looks[] = {{DEMO_SECOND_LOOK_FIELD, "Second looks"}, {DEMO_OTHER_LOOK_FIELD, "Other looks"}};
    for (int k = 0; k < 2; k++) {
        const int text = DEMO_ROSTER_CAPTION_FIRST + demo_roster_count + k;
        claims.text(text, 2, looks[k].caption, OWNER);
        caption_room(world.fields[size_t(looks[k].field)].rooms[0], looks[k].field, text);
    }
}

void demo_captions_font02_paint(std::vector<uint8_t>& px, int sheet_w, bool japanese)
{
    for (const FieldName& n : field_names)
        demo_paint_field_name(px, sheet_w, japanese ? n.romanised : n.english, n.x, n.y, NAME_W, NAME_H);
}

void demo_captions_paint_plaques(std::vector<uint8_t>& px)
{
    constexpr int DIGIT = 4;  // texels a cell of the 3 x 5 digits
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &px[(size_t(y) * DEMO_SHEET_WIDTH + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = 255;
    };
    for (int n = 0; n < PLAQUE_COUNT; n++) {
        const int x0 = PLAQUE_SIZE * n, y0 = PLAQUE_Y;
        // A dark stone plate in a bronze rim.
        for (int y = 0; y < PLAQUE_SIZE; y++)
            for (int x = 0; x < PLAQUE_SIZE; x++) {
                const bool rim = x < 3 || y < 3 || x >= PLAQUE_SIZE - 3 || y >= PLAQUE_SIZE - 3;
                if (rim)
                    put(x0 + x, y0 + y, 170, 130, 60);
                else
                    put(x0 + x, y0 + y, uint8_t(40 + (x + y) % 3 * 4), 40, 52);
            }
        // The number in pale gold, its digits 12 x 20 with a gap of 4.
        const std::string text = std::to_string(n);
        const int width = int(text.size()) * 3 * DIGIT + (int(text.size()) - 1) * DIGIT;
        for (size_t d = 0; d < text.size(); d++)
            for (int row = 0; row < 5; row++)
                for (int col = 0; col < 3; col++)
                    if (demo_digit_cell(text[d] - '0', col, row))
                        for (int j = 0; j < DIGIT; j++)
                            for (int i = 0; i < DIGIT; i++)
                                put(x0 + (PLAQUE_SIZE - width) / 2 + int(d) * 4 * DIGIT + col * DIGIT + i,
                                    y0 + 10 + row * DIGIT + j, 240, 220, 150);
    }
}
