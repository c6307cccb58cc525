/*
 * Builds the menu's item and equipment texts for the demo tree, in English or romanised Japanese,
 * and the pickups that hand out a few of those items. One sparse table of named items feeds the
 * name list, the descriptions and the equipment page, so a named piece reads the same in each; ids
 * missing from it get generated or shared wording. Two small formulas supply the pieces' weights
 * and classes. In these texts a line's position is its meaning, so lines are filled by index or
 * pushed in id order. Two functions edit a caller's line list in place; the others return finished
 * results.
 */
#include "support/demo/menu.h"

#include <string>
#include "support/demo/world.h"

namespace {

// Pieces are counted from 0 here while items keep their own ids: piece k is item FIRST_PIECE + k,
// so 20 pieces cover items 85..104. That range has to stay below DEMO_MENU_ITEM_LINES for each
// piece to have a line in the name list.
constexpr int PIECES = 20;
constexpr int FIRST_PIECE = 85;

// Picks one of the two wordings and encodes it. Both go through the ASCII encoder, which is why
// the Japanese is romanised; new strings should stay plain ASCII.
TextCodes say(bool japanese, const char* en, const char* jp)
{
    return text_ascii_codes(japanese ? jp : en);
}

// Weights climb in steps of 35 from 90 to 300 and start over every seven pieces: piece 0 weighs
// 90, piece 6 weighs 300, piece 7 weighs 90 again and piece 19 weighs 90 + 35 * 5 = 265. Both the
// number lists and the visible weight lines take their value from here, so the two agree.
uint16_t piece_weight(int k)
{
    return uint16_t(90 + 35 * (k % 7));
}

// Cycles through 1, 2, 3, 4 by piece number, so item 85 has class 1, item 88 class 4 and item 89
// class 1 again. It never gives 0, which the equipment text uses as the filler on lines that carry
// no class.
uint16_t piece_class(int k)
{
    return uint16_t(1 + k % 4);
}

// The items the pickups give, in the order they lie on the floor.
constexpr int16_t pickup_items[] = {3, 9, 21, 85, 88};

// The items a player meets in the demo or its pages name, each with a name and
// a line of its own that says what it does here. English, then the romanised
// Japanese.
struct ItemText {
    // The item's id, and the key item_text searches by; an entry's place in the table has no
    // meaning, so ids may skip.
    int id;
    // Indexed directly by the japanese flag: false converts to 0 for English, true to 1 for
    // Japanese. Swapping the order would swap the languages.
    const char* name[2];
    const char* about[2];
};
// Ids must be unique, since the search stops at the first match and a second entry with the same
// id would never be seen. Adding an entry for one of 85..104 also changes that piece's name on the
// equipment page, and an id of 117 or more would get no line in the name list.
constexpr ItemText item_texts[] = {
    {0, {"Short Sword", "Tanken"}, {"A short sword, swung with the attack button.", "Tanken. Kougeki botan de furu."}},
    {1, {"Long Sword", "Choken"},
     {"A long sword that reaches further than the short one.", "Tanken yori tooku made todoku choken."}},
    {2, {"Axe", "Ono"}, {"A heavy axe: slow to swing, hard to stand against.", "Omoi ono. Osoi ga tsuyoi."}},
    {3, {"Spear", "Yari"}, {"A long spear that keeps creatures at bay.", "Teki wo tooku ni oku nagai yari."}},
    {4, {"Flail", "Kusari"}, {"A spiked ball on a chain, swung in a wide arc.", "Kusari no tsuita tama. Hiroku furu."}},
    {5, {"Katana", "Katana"}, {"A keen curved blade, swift in the hand.", "Surudoi katana. Hayaku fureru."}},
    {6, {"Whip", "Muchi"}, {"A leather whip that strikes far ahead.", "Tooku made todoku muchi."}},
    {7, {"Great Sword", "Taiken"}, {"A great sword that cleaves all before it.", "Mae no mono wo kiriharau taiken."}},
    {8, {"Knife", "Kogatana"}, {"Knives, thrown with the sub-weapon button.", "Sabu buki botan de nageru kogatana."}},
    {9, {"Shuriken", "Shuriken"}, {"Throwing stars: they fly straight and far.", "Massugu tooku made tobu shuriken."}},
    {10, {"Stone", "Ishi"}, {"Stones, thrown with the sub-weapon button.", "Sabu buki botan de nageru ishi."}},
    {11, {"Chakram", "Wa"}, {"A ring blade, thrown with the sub-weapon button.", "Sabu buki botan de nageru wa."}},
    {12, {"Bomb", "Bakudan"}, {"Bombs, thrown with the sub-weapon button.", "Sabu buki botan de nageru bakudan."}},
    {13, {"Bow", "Yumi"}, {"A bow: its arrows fly with the sub-weapon button.", "Yumi. Sabu buki botan de iru."}},
    {14, {"Ring Blade", "Wagatana"},
     {"A cutting ring, thrown with the sub-weapon button.", "Sabu buki botan de nageru wagatana."}},
    {15, {"Star", "Hoshi"}, {"A star, thrown with the sub-weapon button.", "Sabu buki botan de nageru hoshi."}},
    {16, {"Staff", "Tsue"}, {"A staff, raised with the sub-weapon button.", "Sabu buki botan de kakageru tsue."}},
    {17, {"Orb", "Tama"}, {"An orb, cast with the sub-weapon button.", "Sabu buki botan de hanatsu tama."}},
    {18, {"Rope", "Nawa"}, {"A stout rope.", "Joubu na nawa."}},
    {19, {"Probe", "Saguri"},
     {"The keeper's probe: on the sub-weapon button it strikes a sealed gate, and is spent.",
      "Bannin no saguri. Sabu buki botan de tozasareta mon wo utsu. Utsu to nakunaru."}},
    {20, {"Talk Key", "Hanashi no Kagi"},
     {"As the use item, the item key at a talk point (the keeper in the crypt) starts the talk.",
      "Dogu ni shite hanashi no basho (haka no bannin) de tsukau to hanashi ga hajimaru."}},
    {21, {"Bell", "Suzu"},
     {"A bell whose ring stills the creatures near.", "Naru to chikaku no mono ga shizumaru suzu."}},
    {22, {"Feather", "Hane"}, {"A light feather.", "Karui hane."}},
    {23, {"Mirror", "Kagami"}, {"A small mirror.", "Chiisana kagami."}},
    {24, {"Hourglass", "Sunadokei"}, {"An hourglass whose sand runs slow.", "Suna ga yukkuri ochiru sunadokei."}},
    {25, {"Time Charm", "Toki no Omamori"},
     {"The crypt shop's charm: as the use item, the item key stops time for ten seconds.",
      "Haka no mise no omamori. Dogu ni shite tsukau to juu byou toki ga tomaru."}},
    {26, {"Glider", "Kakkuuki"},
     {"Guardian 5's glider: as the use item, the item key boards it as the ride carries you back.",
      "Shugosha 5 no kakkuuki. Dogu ni shite, norimono ga modoru aida ni tsukau to noreru."}},
    {33, {"Argus Lens", "Argus no Renzu"},
     {"As the use item, it lets blows hurt the argus's upper half (field 7, room 2).",
      "Dogu ni suru to argus no jouhanshin ni kougeki ga kiku (chiiki 7, heya 2)."}},
    {35, {"Worn Pouch", "Furui Fukuro"}, {"A worn pouch that holds your findings.", "Mitsuketa mono wo ireru fukuro."}},
    {40, {"Warp Ring", "Waapu no Wa"},
     {"Held, the warp screen (F1) turns to the ring of warps with the item key.",
      "Motte iru to, waapu gamen (F1) de dogu botan wo osu to waapu no wa ni naru."}},
    {46, {"Sight Charm", "Mitooshi no Omamori"},
     {"Held, it shows the abaoaqu of field 7 whole; without it, it is a faint shadow.",
      "Motte iru to chiiki 7 no abaoaqu ga mieru. Nai to usui kage da."}},
    {48, {"Water Ward", "Mizuyoke"},
     {"Held, water that drains life does you no harm (the final guardian's flooded stage too).",
      "Motte iru to inochi wo kezuru mizu ga kikanai (saigo no shugosha no mizu mo)."}},
    {54, {"Jackal Charm", "Jakkaru no Omamori"},
     {"Held, blows hurt the anubis, and the minianubis's beam no longer drains you.",
      "Motte iru to anubis ni kougeki ga kiki, minianubis no hikari mo kikanai."}},
    {63, {"Binding Seal", "Shibari no In"},
     {"Held, great creatures such as the kulullu stay beaten instead of rising again.",
      "Motte iru to kulullu nado no ookina mono wa taoreta mama ni naru."}},
    {69, {"Life Upgrade", "Raifu Appu"},
     {"Adds a bar to your life and fills every bar.", "Raifu ga hitotsu fue, subete mitasareru."}},
    {77, {"Spirit Key", "Rei no Kagi"},
     {"One of the final guardian's two keys: with item 83 held, its fight runs on past the first form.",
      "Saigo no shugosha no kagi no hitotsu. Aitemu 83 to issho nara tatakai ga tsuzuku."}},
    {82, {"Victor's Crest", "Shouri no Monshou"},
     {"From the final guardian's golden orb: the crest of its defeat.",
      "Saigo no shugosha no kin no tama kara. Shouri no monshou."}},
    {83, {"Spirit Ring", "Rei no Yubiwa"},
     {"The final guardian's other key, with item 77. It warps as the warp ring does, in its place.",
      "Saigo no shugosha no mou hitotsu no kagi. Waapu no wa no kawari ni waapu mo dekiru."}},
    {84, {"Victor's Jewel", "Shouri no Houseki"},
     {"From the final guardian's golden orb: a jewel kept among your treasures.",
      "Saigo no shugosha no kin no tama kara. Takara to shite nokoru houseki."}},
    {85, {"Reading Glass", "Yomimegane"},
     {"A lens that reads the old script in plain ink.", "Furui moji wo yomeru renzu."}},
    {86, {"Message Log", "Kiroku Chou"},
     {"Worn, the menu's log page opens and keeps the messages you have met.",
      "Soubi suru to menyu no kiroku peeji ni deatta messeeji ga nokoru."}},
    {87, {"Map Software", "Chizu Sofuto"},
     {"Worn, the warp screen (F1) shows the map of each field whose map was found.",
      "Soubi suru to waapu gamen (F1) ni mitsuketa chiiki no chizu ga deru."}},
    {88, {"Map Legend", "Chizu no Hanrei"},
     {"Worn, the warp screen's map shows each place's kind; with the map software, its hidden places too.",
      "Soubi suru to chizu ni basho no shurui ga deru. Chizu sofuto to issho nara kakureta basho mo."}},
    {89, {"Memo Book", "Techo"},
     {"Worn, talks offer to keep a memo, and the menu's memo page lists them.",
      "Soubi suru to hanashi wo memo ni nokoseru. Menyu no memo peeji de yomeru."}},
    {90, {"Memo Binder", "Atsui Techo"},
     {"Worn with the memo book, it holds twice as many memos.",
      "Techo to issho ni soubi suru to memo ga bai ni naru."}},
    {91, {"Scanner", "Sukyanaa"},
     {"Worn, the menu's viewer page scans the screen for a hidden mark.",
      "Soubi suru to menyu no byuua peeji de gamen no kakushi shirushi o sagaseru."}},
    {93, {"Notice Book", "Oshirase Chou"},
     {"Worn, the menu's notices page opens and lists the notices you have met.",
      "Soubi suru to menyu no oshirase peeji ni deatta oshirase ga naraburu."}},
    {94, {"Music Player", "Ongaku Purei"},
     {"Worn, the menu's music page opens to play the game's tracks.",
      "Soubi suru to menyu no ongaku peeji de kyoku ga kikeru."}},
    {95, {"Music Disc", "Ongaku Disuku"},
     {"Worn with the music player, the music page offers every track.",
      "Ongaku purei to issho ni soubi suru to subete no kyoku ga kikeru."}},
    {103, {"Twin Ring Charm", "Futatsu Wa no Omamori"},
     {"Worn, the warp ring offers its second ring of places (down on the ring).",
      "Soubi suru to waapu no wa ni futatsu-me no wa ga deru (wa de shita)."}},
};

// Scans the table from the start and returns the entry for id, or null when the item has no text
// of its own. Callers must test for null before reading it. The pointer refers to the constant
// table, so it stays valid and nobody frees it.
const ItemText* item_text(int id)
{
    for (const ItemText& t : item_texts)
        if (t.id == id)
            return &t;
    return nullptr;
}

}  // namespace

TextCodes demo_menu_item_names(bool japanese)
{
    std::vector<TextCodes> names;
    // Pushes exactly one name per id, because the position in the list becomes the line number:
    // skipping an id would shift the names after it. Item 27 has no entry and becomes "Relic 27"
    // or "Ihin 27". A piece without an entry, such as 92, is also a relic here, though
    // demo_menu_equipment_text calls it "Piece 92".
    for (int id = 0; id < DEMO_MENU_ITEM_LINES; id++) {
        const ItemText* own = item_text(id);
        names.push_back(own ? text_ascii_codes(own->name[japanese])
                            : text_ascii_codes((japanese ? "Ihin " : "Relic ") + std::to_string(id)));
    }
    return text_join_lines(names);
}

void demo_menu_descriptions(std::vector<TextCodes>& lines, bool japanese)
{
    // Only grows the list, so a longer one passed in keeps its length.
    if (lines.size() < size_t(DEMO_MENU_ITEM_LINES))
        lines.resize(DEMO_MENU_ITEM_LINES);
    // Runs over the whole list, not just the first 117 lines: whatever the caller had in it is
    // replaced, and lines past 116 receive the shared relic wording.
    for (size_t id = 0; id < lines.size(); id++) {
        const ItemText* own = item_text(int(id));
        // True for ids 85..104; the upper bound is exclusive.
        const bool piece = id >= size_t(FIRST_PIECE) && id < size_t(FIRST_PIECE + PIECES);
        // The order of the tests matters. Item 85 is both named and a piece and must get its own
        // line, so the table is asked first; item 92 falls through to the shared piece line and
        // item 27 to the relic line.
        lines[id] = own     ? text_ascii_codes(own->about[japanese])
                    : piece ? say(japanese, "A piece to wear: its weight counts against the capacity.",
                                  "Mi ni tsukeru dogu. Omosa ga kakaru.")
                            : say(japanese, "A relic found on the way.", "Tabi no tochuu de mitsuketa ihin.");
    }
}

void demo_menu_system_lines(std::vector<TextCodes>& lines, bool japanese)
{
    // The highest index written below is 36, so 37 lines are the least that keeps the assignments
    // in bounds. Lines not assigned here, 6..13 and 20..29 and those from 37 on, keep what the
    // caller put there, or stay empty if the list was just grown.
    if (lines.size() < 37)
        lines.resize(37);
    lines[0] = say(japanese, "Main weapon", "Buki");
    lines[1] = say(japanese, "Sub-weapon", "Sabu buki");
    lines[2] = say(japanese, "Use item", "Dogu");
    lines[3] = say(japanese, "Items", "Mochimono");
    lines[4] = say(japanese, "Treasures", "Takara");
    lines[5] = say(japanese, "Arrows: move  Confirm: choose  Cancel: close", "Yajirushi: idou  Kettei: erabu  Kyanseru: tojiru");
    lines[14] = say(japanese, "Weight", "Omosa");
    // The same suffix, leading space included, is written out again in demo_menu_equipment_text;
    // change both together or the unit will differ between texts.
    lines[15] = say(japanese, "Worn", "Soubi");
    lines[16] = say(japanese, "Left", "Nokori");
    lines[17] = say(japanese, " wt", " wt");
    lines[18] = say(japanese, "Capacity", "Yoryo");
    lines[19] = say(japanese, "Capacity doubled", "Yoryo bai");
    // Four labels, as many as the classes piece_class can give.
    lines[30] = say(japanese, " (head)", " (atama)");
    lines[31] = say(japanese, " (body)", " (karada)");
    lines[32] = say(japanese, " (hand)", " (te)");
    lines[33] = say(japanese, " (charm)", " (omamori)");
    // The second figure is twice the first, matching the doubled capacity named above. The twenty
    // pieces together weigh 3795, more than either figure.
    lines[34] = say(japanese, " / 1000", " / 1000");
    lines[35] = say(japanese, " / 2000", " / 2000");
    lines[36] = say(japanese, "Equipment", "Soubi");
}

// Interleaves two layouts in one text: weights every ninth line, and a group of three lines per
// piece from the top. They share the multiples of 9, where a line's first value and second value
// belong to different pieces.
TextCodes demo_menu_equipment_text(bool japanese)
{
    // The last line needed is the weight of piece 19 at 9 * 19 = 171, hence 172 lines. The
    // three-line groups end at 3 * 19 + 2 = 59, well inside that.
    std::vector<TextCodes> lines(size_t(9 * (PIECES - 1) + 1));
    for (size_t n = 0; n < lines.size(); n++) {
        const bool weight_line = n % 9 == 0;
        // The second test ends the class lines at n = 57; later multiples of 3 would ask for
        // pieces that don't exist.
        const bool piece_line = n % 3 == 0 && n / 3 < size_t(PIECES);
        if (weight_line || piece_line)
            lines[n] = text_number_list({weight_line ? piece_weight(int(n / 9)) : uint16_t(0),
                                         piece_line ? piece_class(int(n / 3)) : uint16_t(0)});
    }
    for (int k = 0; k < PIECES; k++) {
        const ItemText* own = item_text(FIRST_PIECE + k);
        // Indices 3k + 1 and 3k + 2 are never multiples of 3, so these texts cannot overwrite a
        // number list from the loop above. The strings built for an unnamed piece live until the
        // whole statement ends, so the pointers handed to say stay valid during the call.
        lines[size_t(3 * k + 1)] = own ? text_ascii_codes(own->name[japanese])
                                       : say(japanese, ("Piece " + std::to_string(FIRST_PIECE + k)).c_str(),
                                             ("Dogu " + std::to_string(FIRST_PIECE + k)).c_str());
        lines[size_t(3 * k + 2)] = text_ascii_codes(std::to_string(piece_weight(k)) + " wt");
    }
    return text_join_lines(lines);
}

std::vector<MapPlacementDesc> demo_menu_pickups()
{
    std::vector<MapPlacementDesc> out;
    // Position and taken flag both advance with the item list. The five items stand at x 52, 54,
    // 56, 58 and 60 and use five consecutive flags from DEMO_MENU_PICKUPS_TAKEN_FLAG on.
    // Reordering the list therefore gives items other flags, and lengthening it claims further
    // flags that must be free.
    uint16_t x = 52, taken = DEMO_MENU_PICKUPS_TAKEN_FLAG;
    for (int16_t item : pickup_items) {
        MapPlacementDesc p;
        p.type = 181;
        p.params = {item, 1, 2, 15};
        p.x_units = x;
        p.y_units = 17;
        // The post-increment gives this pickup the current flag and leaves the next one for the
        // following item, so no two pickups here share a flag.
        demo_push_pickup(out, demo_pickup_once(p, taken++));
        x = uint16_t(x + 2);
    }
    return out;
}
