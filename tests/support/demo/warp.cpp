#include "support/demo/warp.h"

#include <algorithm>
#include <string>

#include "support/demo/captions.h"
#include "support/demo/rosters.h"
#include "support/demo/title.h"
#include "support/demo/world.h"

namespace {

constexpr uint16_t FLAG_GAME_STARTED = 842;
constexpr uint16_t CROSSROADS_FIELD = 15;

void fill(std::vector<uint8_t>& px, int sheet_w, int x0, int y0, int w, int h, const uint8_t rgba[4])
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            std::copy(rgba, rgba + 4, &px[(size_t(y) * sheet_w + x) * 4]);
}

// A framed plate: an edge colour around a body colour.
void plate(std::vector<uint8_t>& px, int sheet_w, int x, int y, int w, int h, const uint8_t edge[4],
           const uint8_t body[4], int border = 2)
{
    fill(px, sheet_w, x, y, w, h, edge);
    fill(px, sheet_w, x + border, y + border, w - 2 * border, h - 2 * border, body);
}

}  // namespace

void demo_warp_texts(std::vector<TextCodes>& e, bool japanese)
{
    if (e.size() < size_t(DEMO_WARP_TEXT_COUNT))
        e.resize(DEMO_WARP_TEXT_COUNT);
    auto t = [japanese](const char* en, const char* jp) { return text_ascii_codes(japanese ? jp : en); };
    // Text 0: per field, its caption text and its field-map text.
    std::vector<TextCodes> fields(CROSSROADS_FIELD + 1);
    fields[0] = text_number_list({DEMO_WARP_CAPTION_FIELD0, DEMO_WARP_MAP_FIELD0});
    fields[1] = text_number_list({18, DEMO_WARP_MAP_FIELD1});
    fields[10] = text_number_list({DEMO_WARP_CAPTION_FIELD10});
    fields[11] = text_number_list({DEMO_WARP_CAPTION_FIELD11});
    fields[CROSSROADS_FIELD] = text_number_list({DEMO_WARP_CAPTION_FIELD15});
    fields[DEMO_HALL_FIELD] = text_number_list({DEMO_HALL_CAPTION_TEXT, DEMO_HALL_MAP_TEXT});
    e[0] = text_join_lines(fields);
    // Text 7: home (icon, field, room, screen, x, y), then list, flag, icon,
    // field, room, screen, x, y. The ring names a destination by its field's
    // caption: one destination a field, so that no two read alike.
    e[7] = text_join_lines({
        text_number_list({0, 1, 2, 1, 280, 152}),
        text_number_list({0, FLAG_GAME_STARTED, 1, 0, 0, 0, DEMO_WARP_MEADOW_X, DEMO_WARP_MEADOW_Y}),
        text_number_list({0, DEMO_WARP_HALL_FLAG, 2, DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM, 0, DEMO_WARP_HALL_X,
                          DEMO_WARP_HALL_Y}),
        text_number_list({1, FLAG_GAME_STARTED, 3, 10, 0, 0, 300, 380}),
        text_number_list({1, FLAG_GAME_STARTED, 4, 11, 0, 0, 300, 380}),
        text_number_list({0, DEMO_WARP_CROSSROADS_FLAG, 5, CROSSROADS_FIELD, 0, 0, DEMO_WARP_CROSSROADS_X,
                          DEMO_WARP_CROSSROADS_Y}),
    });
    // Caption texts: line 0 the field's music switch, line 1 its name, line 2
    // the caption, then one name per screen.
    e[DEMO_WARP_CAPTION_FIELD0] = text_join_lines(
        {text_number_list({300, 1, 0}), t("Meadow", "Sougen"), t("Meadow", "Sougen"), t("Meadow Gate", "Sougen no Mon"),
         t("North Hall", "Kita no Hiroma"), t("Bell Tower", "Kane no To"), t("Cellar", "Chikashitsu"),
         t("Deep Cellar", "Fukai Chikashitsu")});
    e[DEMO_WARP_CAPTION_FIELD10] =
        text_join_lines({{}, t("Sunken Shrine", "Shizumu Yashiro"), t("Sunken Shrine", "Shizumu Yashiro"),
                         t("Shrine Steps", "Yashiro no Kaidan")});
    e[DEMO_WARP_CAPTION_FIELD11] =
        text_join_lines({{}, t("Ash Hollow", "Hai no Kubochi"), t("Ash Hollow", "Hai no Kubochi"),
                         t("Cinder Path", "Moegara no Michi")});
    e[DEMO_WARP_CAPTION_FIELD15] = text_join_lines(
        {{}, t("Crossroads", "Juujiro"), t("Crossroads", "Juujiro"), t("Crossroads", "Juujiro")});
    // The hall's caption: no music switch, its name, then one name per room.
    std::vector<TextCodes> hall = {{}, t("Guardian Hall", "Shugosha no Hiroma"), t("Guardian Hall", "Shugosha no Hiroma")};
    for (int room = 0; room < DEMO_HALL_ROOMS; room++)
        hall.push_back(text_ascii_codes(demo_hall_room_name(room)));
    if (e.size() <= size_t(DEMO_HALL_MAP_TEXT))
        e.resize(size_t(DEMO_HALL_MAP_TEXT) + 1);
    e[DEMO_HALL_CAPTION_TEXT] = text_join_lines(hall);
    // Field maps, one line per screen in screen order: 10000 x hidden + 100 x
    // column + row, then 1000 x marker b + 10 x marker a + cell kind.
    e[DEMO_WARP_MAP_FIELD0] = text_join_lines({
        text_number_list({0, 1}),          // the gate
        text_number_list({100, 12}),       // the hall's four screens, a door mark in the first
        text_number_list({200, 3}),
        text_number_list({10101, 5084}),   // a hidden cellar with two marks
        text_number_list({201, 125}),
    });
    e[DEMO_WARP_MAP_FIELD1] = text_join_lines({
        text_number_list({1, 1}),          // the entry
        text_number_list({101, 22}),       // the stair
        text_number_list({200, 3}),        // the courtyard's four screens
        text_number_list({300, 6}),
        text_number_list({201, 7}),
        text_number_list({10301, 6039}),   // the crypt gate, hidden, with two marks
    });
    // The hall's rooms in a row: the gates' rooms of one kind, the two store
    // rooms of another, a door mark where the crossroads leads in.
    std::vector<TextCodes> hall_map;
    for (int room = 0; room < DEMO_HALL_ROOMS; room++) {
        const bool store = room == DEMO_HALL_STORE_ROOM || room == DEMO_HALL_STORE_ROOM + 1;
        const uint16_t marks = room == DEMO_HALL_STORE_ROOM ? 10 : 0;
        hall_map.push_back(text_number_list({uint16_t(100 * room), uint16_t(marks + (store ? 5 : 2))}));
    }
    e[DEMO_HALL_MAP_TEXT] = text_join_lines(hall_map);
}

void demo_warp_font02_paint(std::vector<uint8_t>& px, int sheet_w, const GlyphAtlas& atlas, bool japanese)
{
    struct Label {
        int x, y, w, h;
        const char* english;
        const char* romanised;
    };
    // The fields' name pictures, which the ring and the slot screen shrink.
    const Label fields[] = {
        {0, 0, 160, 40, "MEADOW", "SOUGEN"},
        {160, 0, 160, 40, "COURTYARD", "NAKANIWA"},
        {640, 40, 160, 40, "SHRINE", "YASHIRO"},
        {800, 40, 160, 40, "HOLLOW", "KUBOCHI"},
        {0, 184, 160, 40, "SHRINE?", "YASHIRO?"},
        {480, 80, 160, 40, "CROSSROADS", "JUUJIRO"},
    };
    for (const Label& l : fields)
        demo_paint_field_name(px, sheet_w, japanese ? l.romanised : l.english, l.x, l.y, l.w, l.h);
    // The map view's heading and its no-map label, drawn whole.
    const Label map_labels[] = {
        {0, 120, 90, 16, "- Map -", "- Chizu -"},
        {0, 136, 116, 15, "No map yet", "Chizu nashi"},
    };
    const uint8_t clear[4] = {0, 0, 0, 0};
    for (const Label& l : map_labels) {
        fill(px, sheet_w, l.x, l.y, l.w, l.h, clear);
        demo_title_paint_label(px, sheet_w, atlas, japanese ? l.romanised : l.english, l.x, l.y + (l.h - 16) / 2,
                               l.w, std::min(l.h, 16));
    }
}

void demo_warp_item_sheet_paint(std::vector<uint8_t>& px, int sheet_w)
{
    const uint8_t gold[4] = {220, 180, 90, 255}, dark[4] = {20, 24, 48, 200}, clear[4] = {0, 0, 0, 0};
    // Field pictures 0..19, the ring's icons and the slot screen's pictures of
    // where a game was saved: a gem of its own hue in a 100 x 74 cell, ten a row.
    for (int id = 0; id < 20; id++) {
        const int x = 100 * (id % 10), y = 336 + 74 * (id / 10);
        const uint8_t hue[4] = {uint8_t((80 + 40 * id) % 256), uint8_t((220 - 30 * id + 512) % 256),
                                uint8_t((120 + 25 * id) % 256), 255};
        fill(px, sheet_w, x, y, 100, 74, clear);
        plate(px, sheet_w, x + 22, y + 9, 56, 56, gold, hue, 3);
    }
    // The cursor frame: a gold ring around a clear middle.
    fill(px, sheet_w, 360, 260, 100, 76, gold);
    fill(px, sheet_w, 364, 264, 92, 68, clear);
    // The arrow (pointing right; the left one is drawn mirrored) and the switch mark.
    fill(px, sheet_w, 286, 62, 32, 16, clear);
    for (int dx = 0; dx < 14; dx++) {
        const int half = 7 - dx / 2;
        fill(px, sheet_w, 287 + dx, 62 + 7 - half, 1, 2 * half, gold);
    }
    plate(px, sheet_w, 302, 62, 16, 16, gold, dark);
    // Map cells: the plain cell and kinds 1..9, each its own shade. Cleared only
    // where the map's pieces lie: the item pop-up's banner starts at (650, 60).
    fill(px, sheet_w, 582, 0, 28 * 9, 46, clear);
    fill(px, sheet_w, 582, 46, 30, 18, clear);
    for (int k = 0; k < 9; k++) {
        const uint8_t body[4] = {uint8_t(60 + 20 * k), uint8_t(110 + 12 * k), uint8_t(170 - 10 * k), 230};
        const uint8_t edge[4] = {230, 230, 240, 255};
        plate(px, sheet_w, 582 + 28 * k, 0, 28, 16, edge, body, 1);
    }
    // The player's mark, markers 1..4 (18 x 16), 5..7 (14 x 14), 8..9 (10 x
    // 14), 10..11 (12 x 14), 12 and above (14 x 14), and the hidden overlay.
    const uint8_t red[4] = {240, 50, 40, 255}, white[4] = {250, 250, 250, 255};
    plate(px, sheet_w, 582, 16, 22, 16, white, red);
    for (int c = 0; c < 4; c++)
        plate(px, sheet_w, 604 + 18 * c, 16, 18, 16, white, gold);
    plate(px, sheet_w, 676, 16, 14, 14, white, dark);
    for (int c = 0; c < 3; c++)
        plate(px, sheet_w, 582 + 14 * c, 32, 14, 14, gold, dark);
    for (int c = 0; c < 2; c++)
        plate(px, sheet_w, 624 + 10 * c, 32, 10, 14, gold, white);
    for (int c = 0; c < 2; c++)
        plate(px, sheet_w, 644 + 12 * c, 32, 12, 14, white, red);
    const uint8_t veil[4] = {40, 40, 60, 150};
    plate(px, sheet_w, 582, 46, 30, 18, gold, veil, 1);
}

void demo_warp_player_sheet_paint(std::vector<uint8_t>& px, int sheet_w)
{
    // The warp-out column (its costume copy 360 texels lower): white, thickest
    // along its middle.
    for (int row : {0, 360})
        for (int y = 0; y < 56; y++)
            for (int x = 0; x < 40; x++) {
                const int edge = std::min(x, 39 - x);
                const uint8_t a = uint8_t(std::min(255, 40 + 12 * edge));
                const uint8_t white[4] = {255, 255, 255, a};
                fill(px, sheet_w, 680 + x, row + y, 1, 1, white);
            }
}

std::vector<MapPlacementDesc> demo_warp_pickups()
{
    // Positions are room units: the start screen, the courtyard's upper right,
    // begins 32 units in; these lie on its floor 60 pixels right of the start.
    constexpr uint16_t start_screen_x = 32;
    MapPlacementDesc warp_item;
    warp_item.type = 181;
    warp_item.params = {40, 2, 4, 15};
    warp_item.x_units = start_screen_x + 19;
    warp_item.y_units = 19;
    MapPlacementDesc map_item;
    map_item.type = 181;
    map_item.params = {87, 2, 4, 15};
    map_item.x_units = start_screen_x + 20;
    map_item.y_units = 19;
    // Taking the map software finds the maps of fields 0 and 1 and of the hall.
    map_item.actions = {{210, 2, 0}, {209, 2, 0}, {DEMO_HALL_MAP_FLAG, 2, 0}};
    std::vector<MapPlacementDesc> out;
    demo_push_pickup(out, demo_pickup_once(warp_item, DEMO_WARP_PICKUPS_TAKEN_FLAG));
    demo_push_pickup(out, demo_pickup_once(map_item, DEMO_WARP_PICKUPS_TAKEN_FLAG + 1));
    return out;
}
