#include "support/demo/shop.h"

#include "support/demo/world.h"

#include <algorithm>
#include <string>

#include "support/demo/courtyard_ways.h"
#include "support/demo/rosters.h"
#include "support/demo/title.h"

namespace {

// The keeper's texts and his programs.
enum : uint16_t {
    PROGRAM_IDLE = 74,
    PROGRAM_GREET = 75,
    PROGRAM_FETCH = 76,
    CELLS_IDLE = 77,
    CELLS_BOW = 78,
    CELLS_WALK = 79,
    PATH_SHELF = 80,
    TALK_ASK = 81,
    TALK_TOLD = 82,
    PICK_RULES = 83,
    PICK_BY_FLAG = 84,
    PICK_RIDDLE = 85,
    PICK_LAMP = 86,
    PICK_THANKS = 87,
    ENDING_FAREWELL = 89,
};
// Cues: 1-based lines of the keeper entry.
constexpr uint16_t CUE_IDLE = 6, CUE_GREET = 7, CUE_FETCH = 8;
constexpr uint16_t TYPE_DECORATION = 163;
// The keeper stands behind the counter with his head below the goods' prices
// (y 266 to 282), where the sold-out label would cover it.
constexpr uint16_t KEEPER_U = 0, KEEPER_V = 100, KEEPER_X = 300, KEEPER_Y = 300;
constexpr uint16_t VOICE = 107, MUSIC_KEPT = 10000, MUSIC_GOODS = 1, MUSIC_PICKED = 0;

// Shop sheet tiles (51 to a row of 20-pixel cells).
enum : uint16_t {
    TILE_WALL = 1,
    TILE_FLOOR = 2,
    TILE_COUNTER_TOP = 3,
    TILE_COUNTER_FRONT = 4,
    TILE_SHELF = 5,
    TILE_JARS = 6,
    TILE_LAMP = 7,
    CLASS_ALPHA = 0x0800,
    CLASS_ADDITIVE = 0x1000,
};

struct Rgb {
    uint8_t r, g, b;
};

void fill(std::vector<uint8_t>& px, int sheet_w, int x0, int y0, int w, int h, Rgb c, uint8_t a = 255)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            uint8_t* p = &px[(size_t(y) * sheet_w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = a;
        }
}

// A figure 40 wide, `h` tall from (x, y): head, coat, legs; seen from the back
// (no face), the front or the side.
enum class Facing { back, front, side };
void figure(std::vector<uint8_t>& px, int w, int x, int y, Rgb coat, Facing facing, int stride)
{
    fill(px, w, x + 14, y + 2, 12, 12, {240, 200, 160});
    fill(px, w, x + 14, y + 2, 12, facing == Facing::back ? 10 : 3, {90, 58, 26});
    if (facing == Facing::front) {
        fill(px, w, x + 16, y + 7, 2, 2, {30, 30, 30});
        fill(px, w, x + 22, y + 7, 2, 2, {30, 30, 30});
    } else if (facing == Facing::side) {
        fill(px, w, x + 23, y + 7, 2, 2, {30, 30, 30});
    }
    fill(px, w, x + 12, y + 15, 16, 19, coat);
    fill(px, w, x + 16 - stride, y + 34, 3, 13, {42, 42, 56});
    fill(px, w, x + 21 + stride, y + 34, 3, 13, {42, 42, 56});
}

MapPlacementDesc door(int16_t mode, int16_t entry, int x, int y = DEMO_SHOP_DOOR_Y)
{
    MapPlacementDesc p;
    p.type = 160;
    p.params = {0, 0, 0, mode, entry, 0, 0};
    p.x_units = uint16_t(x / 20);
    p.y_units = uint16_t(y / 20);
    return p;
}

}  // namespace

void demo_shop_texts(std::vector<TextCodes>& e, bool japanese)
{
    if (e.size() < size_t(DEMO_SHOP_TEXT_END))
        e.resize(DEMO_SHOP_TEXT_END);
    auto t = [japanese](const char* en, const char* jp) { return text_ascii_codes(japanese ? jp : en); };
    auto cue = [](uint16_t line) { return TextCodes{70, line}; };
    const TextCodes room = text_number_list({0}), keeper = text_number_list({DEMO_SHOP_KEEPER});

    std::vector<TextCodes> goods = {
        text_number_list({25, 107, 105}),
        text_number_list({30, 5, 20}),
        text_number_list({1, 10, 10}),
        text_number_list({DEMO_SHOP_CHARM_FLAG, 0, 0}),
        t("Buy", "Kau"),
        t("Leave it", "Yameru"),
        cue(CUE_GREET) + t("Welcome, traveller. Have a look at my wares.", "Irasshai. Shinamono wo goran."),
        t("The time charm, for 30 coins?", "Toki no omamori, 30 mai de?"),
        t("Ten throwing knives, for 5 coins?", "Nage naifu juu hon, 5 mai de?"),
        t("A draught of life, for 20 coins?", "Inochi no kusuri, 20 mai de?"),
    };
    for (int i = 0; i < 3; i++)
        goods.push_back(cue(CUE_FETCH) + t("Thank you kindly. Here it is.", "Maido ari. Dozo."));
    goods.push_back(t("You carry one already; I have no other.", "Mou motte iru deshou."));
    goods.push_back(t("Those are for knives you do not have, or you carry all you can.",
                      "Naifu ga nai ka, mou motenai."));
    goods.push_back(t("You could not carry another drop.", "Kore ijou motenai."));
    for (int i = 0; i < 3; i++)
        goods.push_back(t("As you wish.", "Sou desu ka."));
    for (int i = 0; i < 3; i++)
        goods.push_back(t("You have not enough coins for that.", "Okane ga tarinai."));
    goods.push_back(room);
    goods.push_back(keeper);
    goods.push_back(text_number_list({DEMO_SHOP_COUNTER_FLAG, 0, 0}));
    goods.push_back(text_number_list({MUSIC_GOODS}));
    goods.push_back(t("Crypt shop", "Haka no mise"));
    goods.push_back(t("The crypt's shop sells the time charm, knives and draughts.",
                      "Haka no mise de omamori, naifu, kusuri wo uru."));
    e[DEMO_SHOP_GOODS] = text_join_lines(goods);

    e[DEMO_SHOP_KEEPER] = text_join_lines({
        t("Crypt shop", "Haka no mise"),
        text_number_list({KEEPER_U, KEEPER_V}),
        text_number_list({KEEPER_X, KEEPER_Y}),
        text_number_list({VOICE, 5000}),
        text_number_list({CUE_IDLE}),
        text_number_list({PROGRAM_IDLE}),
        text_number_list({PROGRAM_GREET}),
        text_number_list({PROGRAM_FETCH}),
    });
    // Standing and blinking; a bow, then standing; to the shelf and back with
    // his walk, a bow, then standing.
    e[PROGRAM_IDLE] = text_number_list({1, CELLS_IDLE, 0});
    e[PROGRAM_GREET] = text_join_lines({text_number_list({0, CELLS_BOW, 0}), text_number_list({1, CELLS_IDLE, 0})});
    e[PROGRAM_FETCH] = text_join_lines({text_number_list({1, CELLS_WALK, PATH_SHELF}),
                                        text_number_list({0, CELLS_BOW, 0}), text_number_list({1, CELLS_IDLE, 0})});
    e[CELLS_IDLE] = text_join_lines({text_number_list({0, 90}), text_number_list({1, 8}), text_number_list({0, 50}),
                                     text_number_list({1, 8})});
    e[CELLS_BOW] = text_join_lines({text_number_list({2, 24}), text_number_list({0, 8})});
    e[CELLS_WALK] = text_join_lines({text_number_list({3, 8}), text_number_list({0, 8})});
    e[PATH_SHELF] = text_join_lines({text_number_list({420, KEEPER_Y, 30}), text_number_list({KEEPER_X, KEEPER_Y, 30})});

    e[DEMO_SHOP_TALK] = text_join_lines(
        {text_number_list({TALK_ASK}), room, keeper, text_number_list({MUSIC_KEPT}), t("Crypt shop", "Haka no mise")});
    e[TALK_ASK] = text_join_lines({cue(CUE_GREET) + t("They say a lamp burns below the well. Shall I tell you what "
                                                      "I know of it?",
                                                      "Ido no shita ni ranpu ga moeru to iu. Hanashite yarou ka?"),
                                   text_number_list({TALK_TOLD}), t("Tell me", "Kikasete"), t("Not now", "Ima wa ii"),
                                   t("Another time, then.", "Mata kondo.")});
    e[TALK_TOLD] = cue(CUE_FETCH) + t("Follow the water down. The crypt's gate opens to those who carry light.",
                                      "Mizu wo tadotte ike. Akari wo motsu mono ni haka no mon wa hiraku.");

    // The farewell: the keeper bows and says his words, which wait at a page
    // break; the confirm that passes it reaches the ending's code, and the
    // visitor walks up and away into the ending. (A text that begins with that
    // code ends the visit at once, its words never shown.)
    constexpr uint16_t PAGE_BREAK = 68, ENDING = 79;
    e[DEMO_SHOP_ENDING] = text_join_lines({text_number_list({ENDING_FAREWELL}), room, keeper,
                                           text_number_list({MUSIC_KEPT}), t("Gate house", "Mon no ie")});
    e[ENDING_FAREWELL] = cue(CUE_GREET) +
                         t("Your road ends here, traveller. The guardians sleep, and the meadow will keep your "
                           "name. Farewell.",
                           "Tabi wa koko de owaru. Shugosha wa nemuri, sougen wa kimi no na wo wasurenai. Saraba.") +
                         TextCodes{PAGE_BREAK} + TextCodes{ENDING, 0};

    e[DEMO_SHOP_PICKED] = text_join_lines(
        {text_number_list({PICK_BY_FLAG}), room, keeper, text_number_list({MUSIC_PICKED})});
    // Once the keeper by the well was spoken to (flag 136), thanks; before, a
    // chain of questions that comes round again.
    e[PICK_BY_FLAG] = text_join_lines({text_number_list({DEMO_TALKED_FLAG, 1, PICK_THANKS, 0}),
                                       text_number_list({DEMO_TALKED_FLAG, 0, PICK_RIDDLE, 1})});
    auto asking = [&](const TextCodes& message, uint16_t next, const char* yes_en, const char* yes_jp,
                      const char* no_en, const char* no_jp, const char* after_en, const char* after_jp) {
        return text_join_lines({message, text_number_list({next}), t(yes_en, yes_jp), t(no_en, no_jp),
                                t(after_en, after_jp)});
    };
    e[PICK_RIDDLE] = asking(t("Have you spoken with the keeper by the well?", "Ido no bannin to hanashita ka?"),
                            PICK_LAMP, "Yes", "Hai", "No", "Iie", "Go and speak with him first.",
                            "Mazu kare to hanase.");
    e[PICK_LAMP] = asking(t("Then he gave you his probe. Will you keep it close?", "Saguri wo moratta na. Daiji ni suru ka?"),
                          PICK_THANKS, "Always", "Itsumo", "Maybe", "Tabun", "Mind the dark, then.",
                          "Yami ni ki wo tsukero.");
    e[PICK_THANKS] = asking(cue(CUE_GREET) + t("Good. The gate waits for you. Shall I say it again?",
                                               "Yoshi. Mon ga matte iru. Mou ichido iou ka?"),
                            PICK_RIDDLE, "Again", "Mou ichido", "Enough", "Juubun", "Off you go, then.",
                            "De wa, ike.");
}

MapFieldDesc demo_shop_map()
{
    MapFieldDesc field;
    MapRoomDesc room = map_room(1, 1);
    MapLayerDesc& l = room.layers[0];
    map_fill_tiles(l, 0, 0, 0, 32, 24, TILE_WALL | CLASS_ALPHA);
    map_fill_tiles(l, 0, 0, 20, 32, 24, TILE_FLOOR | CLASS_ALPHA);
    for (int x = 2; x < 30; x += 7) {
        map_fill_tiles(l, 0, x, 10, x + 5, 11, TILE_SHELF | CLASS_ALPHA);
        map_fill_tiles(l, 0, x + 1, 9, x + 4, 10, TILE_JARS | CLASS_ALPHA);
    }
    // The counter at the keeper's feet (y 360).
    map_fill_tiles(l, 0, 4, 18, 28, 19, TILE_COUNTER_TOP | CLASS_ALPHA);
    map_fill_tiles(l, 0, 4, 19, 28, 20, TILE_COUNTER_FRONT | CLASS_ALPHA);
    for (int x : {1, 30})
        map_fill_tiles(l, 0, x, 5, x + 1, 6, TILE_LAMP | CLASS_ADDITIVE);
    field.rooms = {room};
    return field;
}

void demo_shop_doors(MapRoomDesc& court)
{
    std::vector<MapPlacementDesc>& crypt = court.screens[2].placements;
    crypt.push_back(door(1, DEMO_SHOP_GOODS, DEMO_SHOP_GOODS_DOOR_X));
    crypt.push_back(door(0, DEMO_SHOP_TALK, DEMO_SHOP_TALK_DOOR_X));
    crypt.push_back(door(2, DEMO_SHOP_PICKED, DEMO_SHOP_PICKED_DOOR_X));
    // A door draws nothing: the tiles show one where each stands.
    demo_mark_way(court, DEMO_MARK_GOODS_DOOR, DEMO_SHOP_GOODS_DOOR_X, DEMO_SHOP_DOOR_Y - 20);
    demo_mark_way(court, DEMO_MARK_TALK_DOOR, DEMO_SHOP_TALK_DOOR_X, DEMO_SHOP_DOOR_Y - 20);
    demo_mark_way(court, DEMO_MARK_PICKED_DOOR, DEMO_SHOP_PICKED_DOOR_X, DEMO_SHOP_DOOR_Y - 20);
}

void demo_shop_ending_door(MapRoomDesc& gate)
{
    // Its way opens with the final guardian's victory, whose exit leads here.
    const MapFlagOpDesc won = {demo_guardian_victory_flag(DEMO_FINAL_GUARDIAN_SLOT), 1, 0};
    MapPlacementDesc farewell = door(0, DEMO_SHOP_ENDING, DEMO_SHOP_ENDING_DOOR_X, DEMO_SHOP_ENDING_DOOR_Y);
    farewell.conds = {won};
    gate.screens[0].placements.push_back(farewell);
    // Its picture, a door's height over the floor, shows only with it: drawn by
    // a decoration made under the same condition, not on the room's tiles. Its
    // one part is the middle of its cell: 20 right of the door's left, 10 below
    // its top (the mark stands 20 over the door's box).
    // Decoration parameters: depth class, layer, the room's tiles, the set (138
    // is parameter 2), then no look, fade, dust, harm or progress flag.
    MapPlacementDesc look =
        map_placement(TYPE_DECORATION, {0, 0, 0, DEMO_SHOP_ENDING_DOOR_SET - 136, 0, 0, 0, 0, 0, -1},
                      uint16_t(DEMO_SHOP_ENDING_DOOR_X / 20 + 1), uint16_t(DEMO_SHOP_ENDING_DOOR_Y / 20));
    look.conds = {won};
    gate.screens[0].placements.push_back(look);
}

MddFileDesc demo_shop_ending_door_set()
{
    MddFileDesc set;
    set.cells = {demo_mark_cell(DEMO_MARK_TALK_DOOR)};
    set.sequences = {{false, {{60, 0, {{0, 0, 0, 10, 0}}}}}};
    return set;
}

void demo_shop_sheet_paint(std::vector<uint8_t>& px, int w)
{
    auto tile = [&](int n, Rgb body, Rgb line) {
        const int x = 20 * (n % 51), y = 20 * (n / 51);
        fill(px, w, x, y, 20, 20, body);
        fill(px, w, x, y + 19, 20, 1, line);
        fill(px, w, x + (n % 2) * 10, y, 1, 20, line);
    };
    tile(TILE_WALL, {88, 74, 62}, {60, 50, 42});
    tile(TILE_FLOOR, {120, 86, 52}, {90, 62, 36});
    tile(TILE_COUNTER_TOP, {170, 120, 70}, {210, 160, 100});
    tile(TILE_COUNTER_FRONT, {130, 84, 44}, {100, 60, 30});
    tile(TILE_SHELF, {88, 74, 62}, {88, 74, 62});
    fill(px, w, 20 * TILE_SHELF, 14, 20, 4, {150, 100, 60});
    tile(TILE_JARS, {88, 74, 62}, {88, 74, 62});
    fill(px, w, 20 * TILE_JARS + 3, 6, 6, 14, {80, 140, 180});
    fill(px, w, 20 * TILE_JARS + 12, 10, 5, 10, {190, 80, 70});
    fill(px, w, 20 * TILE_LAMP, 0, 20, 20, {0, 0, 0});
    fill(px, w, 20 * TILE_LAMP + 6, 4, 8, 12, {200, 150, 60});
    // The keeper's cells, 40 x 60 from (0, 100): standing, blinking, bowing,
    // walking (side on).
    for (int c = 0; c < 4; c++) {
        const int x = KEEPER_U + 40 * c, y = KEEPER_V;
        fill(px, w, x, y, 40, 60, {0, 0, 0}, 0);
        const int bow = c == 2 ? 6 : 0;
        fill(px, w, x + 13, y + 4 + bow, 14, 14, {230, 190, 150});  // head
        fill(px, w, x + 12, y + 2 + bow, 16, 4, {200, 200, 200});   // grey hair
        if (c != 1) {
            fill(px, w, x + (c == 3 ? 22 : 16), y + 10 + bow, 2, 2, {30, 30, 30});
            if (c != 3)
                fill(px, w, x + 22, y + 10 + bow, 2, 2, {30, 30, 30});
        }
        fill(px, w, x + 10, y + 19 + bow / 2, 20, 26, {70, 90, 60});  // coat
        fill(px, w, x + 14, y + 24 + bow / 2, 12, 21, {220, 220, 200});  // apron
        fill(px, w, x + 14 - (c == 3 ? 3 : 0), y + 45, 4, 15, {50, 40, 40});
        fill(px, w, x + 22 + (c == 3 ? 3 : 0), y + 45, 4, 15, {50, 40, 40});
    }
}

void demo_shop_menu_paint(std::vector<uint8_t>& px, int w)
{
    const Rgb frame{200, 160, 80}, body{40, 34, 60};
    // Corners and edges of the panels: 20 x 20 each, in a 3 x 3 block at (460, 260).
    fill(px, w, 460, 260, 60, 60, body, 230);
    fill(px, w, 460, 260, 60, 4, frame);
    fill(px, w, 460, 316, 60, 4, frame);
    fill(px, w, 460, 260, 4, 60, frame);
    fill(px, w, 516, 260, 4, 60, frame);
    // The emblem over the panel's top edge: a gold lozenge.
    fill(px, w, 520, 310, 40, 50, {0, 0, 0}, 0);
    // Its lower 20 rows lie over the top edge's gap: the edge goes on under it.
    fill(px, w, 520, 340, 40, 20, body, 230);
    fill(px, w, 520, 340, 40, 4, frame);
    for (int d = 0; d < 14; d++) {
        fill(px, w, 540 - d, 311 + d, 2 * d + 1, 1, frame);
        fill(px, w, 540 - d, 339 - d, 2 * d + 1, 1, frame);
    }
    fill(px, w, 535, 320, 11, 11, {150, 40, 40});
    // The knob over the question panel's lower-left corner (the cell's (20, 40)):
    // the cell's right half is the panel's left edge and foot going on under it,
    // and the knob keeps below and left of the lower answer, which starts 8
    // pixels in from the panel's edge, 3 pixels down the cell.
    fill(px, w, 520, 260, 40, 40, {0, 0, 0}, 0);
    fill(px, w, 540, 260, 20, 40, body, 230);
    fill(px, w, 540, 260, 4, 40, frame);
    fill(px, w, 540, 296, 20, 4, frame);
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            const int dx = x - 20, dy = y - 33;
            if (dx * dx + dy * dy < 7 * 7)
                fill(px, w, 520 + x, 260 + y, 1, 1, dx * dx + dy * dy < 4 * 4 ? Rgb{150, 40, 40} : frame);
        }
    // The cursor arrow, pointing right.
    fill(px, w, 492, 320, 28, 32, {0, 0, 0}, 0);
    for (int d = 0; d < 14; d++)
        fill(px, w, 494 + d, 322 + d, 1, 28 - 2 * d, {250, 230, 120});
    // The coin.
    fill(px, w, 566, 0, 20, 18, {0, 0, 0}, 0);
    for (int y = 0; y < 18; y++)
        for (int x = 0; x < 20; x++) {
            const int dx = 2 * x - 19, dy = 2 * y - 17;
            if (dx * dx + dy * dy < 17 * 17)
                fill(px, w, 566 + x, y, 1, 1, dx * dx + dy * dy < 9 * 9 ? Rgb{250, 210, 90} : Rgb{200, 150, 40});
        }
}

void demo_shop_player_sheet_paint(std::vector<uint8_t>& px, int w)
{
    // Cells 0 and 1 walk up, 2 stands at the counter, 3 stands, 4 turns, 5 and
    // 6 walk down; the costume's copy 360 texels lower.
    for (int row : {192, 552}) {
        const Rgb coat = row == 192 ? Rgb{48, 80, 192} : Rgb{46, 139, 87};
        for (int c = 0; c < 7; c++) {
            const int x = 80 + 40 * c;
            fill(px, w, x, row, 40, 48, {0, 0, 0}, 0);
            const Facing f = c <= 3 ? Facing::back : c == 4 ? Facing::side : Facing::front;
            const int stride = c == 0 || c == 5 ? 2 : c == 1 || c == 6 ? -2 : 0;
            figure(px, w, x, row, coat, f, stride);
        }
    }
}

void demo_shop_font02_paint(std::vector<uint8_t>& px, int w, const GlyphAtlas& atlas, bool japanese)
{
    fill(px, w, 91, 120, 180, 16, {0, 0, 0}, 0);
    demo_title_paint_label(px, w, atlas, japanese ? "Urikire" : "Sold out", 91, 120, 80, 16);
    for (int d = 0; d < 10; d++)
        demo_title_paint_label(px, w, atlas, std::string(1, char('0' + d)), 171 + 10 * d, 120, 10, 16);
}
