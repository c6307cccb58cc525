#include "support/demo/menu.h"

#include <iterator>
#include <string>
#include "support/demo/world.h"

namespace {

constexpr int PIECES = 20;
constexpr int FIRST_PIECE = 85;

TextCodes say(bool japanese, const char* en, const char* jp)
{
    return text_ascii_codes(japanese ? jp : en);
}

uint16_t piece_weight(int k)
{
    return uint16_t(90 + 35 * (k % 7));
}

uint16_t piece_class(int k)
{
    return uint16_t(1 + k % 4);
}

// The items the pickups give, in the order they lie on the floor.
constexpr int16_t pickup_items[] = {3, 9, 21, 85, 88};

}  // namespace

void demo_menu_descriptions(std::vector<TextCodes>& lines, bool japanese)
{
    if (lines.size() < 117)
        lines.resize(117);
    // Every item has a line, whatever the cursor lands on: the named ones their
    // own, the relics one they share.
    static const char* const named[][2] = {
        {"A short sword, swung with the attack button.", "Tanken. Kougeki botan de furu."},
        {"A long sword that reaches further than the short one.", "Tanken yori tooku made todoku choken."},
        {"A heavy axe: slow to swing, hard to stand against.", "Omoi ono. Osoi ga tsuyoi."},
        {},
        {"A spiked ball on a chain, swung in a wide arc.", "Kusari no tsuita tama. Hiroku furu."},
        {"A keen curved blade, swift in the hand.", "Surudoi katana. Hayaku fureru."},
        {"A leather whip that strikes far ahead.", "Tooku made todoku muchi."},
        {"A great sword that cleaves all before it.", "Mae no mono wo kiriharau taiken."},
        {"Knives, thrown with the sub-weapon button.", "Sabu buki botan de nageru kogatana."},
        {},
        {"Stones, thrown with the sub-weapon button.", "Sabu buki botan de nageru ishi."},
        {"A ring blade, thrown with the sub-weapon button.", "Sabu buki botan de nageru wa."},
        {"Bombs, thrown with the sub-weapon button.", "Sabu buki botan de nageru bakudan."},
        {"A bow: its arrows fly with the sub-weapon button.", "Yumi. Sabu buki botan de iru."},
        {"A cutting ring, thrown with the sub-weapon button.", "Sabu buki botan de nageru wagatana."},
        {"A star, thrown with the sub-weapon button.", "Sabu buki botan de nageru hoshi."},
        {"A staff, raised with the sub-weapon button.", "Sabu buki botan de kakageru tsue."},
        {"An orb, cast with the sub-weapon button.", "Sabu buki botan de hanatsu tama."},
        {"A stout rope.", "Joubu na nawa."},
        {"The keeper's probe: on the sub-weapon button it strikes a sealed gate.",
         "Bannin no saguri. Sabu buki botan de tozasareta mon wo utsu."},
        {"An old map. Used before a talk point, it starts the talk.", "Furui chizu. Hanashi no basho de tsukau."},
        {},
        {"A light feather.", "Karui hane."},
        {"A small mirror.", "Chiisana kagami."},
        {"An hourglass whose sand runs slow.", "Suna ga yukkuri ochiru sunadokei."},
    };
    for (size_t id = 0; id < lines.size(); id++) {
        const bool has_own = id < std::size(named) && named[id][0];
        lines[id] = has_own ? say(japanese, named[id][0], named[id][1])
                            : say(japanese, "A relic found on the way.", "Tabi no tochuu de mitsuketa ihin.");
    }
    lines[3] = say(japanese, "A long spear that keeps creatures at bay.", "Teki wo tooku ni oku nagai yari.");
    lines[9] = say(japanese, "Throwing stars: they fly straight and far.", "Massugu tooku made tobu shuriken.");
    lines[21] = say(japanese, "A bell whose ring stills the creatures near.", "Naru to chikaku no mono ga shizumaru suzu.");
    lines[35] = say(japanese, "A worn pouch that holds your findings.", "Mitsuketa mono wo ireru fukuro.");
    for (int k = 0; k < PIECES; k++)
        lines[size_t(FIRST_PIECE + k)] =
            say(japanese, "A piece to wear: its weight counts against the capacity.", "Mi ni tsukeru dogu. Omosa ga kakaru.");
    lines[85] = say(japanese, "A lens that reads the old script in plain ink.", "Furui moji wo yomeru renzu.");
    lines[88] = say(japanese, "A charm that steadies the hand that throws.", "Nageru te wo sasaeru omamori.");
}

void demo_menu_system_lines(std::vector<TextCodes>& lines, bool japanese)
{
    if (lines.size() < 37)
        lines.resize(37);
    lines[0] = say(japanese, "Main weapon", "Buki");
    lines[1] = say(japanese, "Sub-weapon", "Sabu buki");
    lines[2] = say(japanese, "Use item", "Dogu");
    lines[3] = say(japanese, "Items", "Mochimono");
    lines[4] = say(japanese, "Treasures", "Takara");
    lines[5] = say(japanese, "Arrows: move  Confirm: choose  Cancel: close", "Yajirushi: idou  Kettei: erabu  Kyanseru: tojiru");
    lines[14] = say(japanese, "Weight", "Omosa");
    lines[15] = say(japanese, "Worn", "Soubi");
    lines[16] = say(japanese, "Left", "Nokori");
    lines[17] = say(japanese, " wt", " wt");
    lines[18] = say(japanese, "Capacity", "Yoryo");
    lines[19] = say(japanese, "Capacity doubled", "Yoryo bai");
    lines[30] = say(japanese, " (head)", " (atama)");
    lines[31] = say(japanese, " (body)", " (karada)");
    lines[32] = say(japanese, " (hand)", " (te)");
    lines[33] = say(japanese, " (charm)", " (omamori)");
    lines[34] = say(japanese, " / 1000", " / 1000");
    lines[35] = say(japanese, " / 2000", " / 2000");
    lines[36] = say(japanese, "Equipment", "Soubi");
}

TextCodes demo_menu_equipment_text(bool japanese)
{
    std::vector<TextCodes> lines(size_t(9 * (PIECES - 1) + 1));
    for (size_t n = 0; n < lines.size(); n++) {
        const bool weight_line = n % 9 == 0;
        const bool piece_line = n % 3 == 0 && n / 3 < size_t(PIECES);
        if (weight_line || piece_line)
            lines[n] = text_number_list({weight_line ? piece_weight(int(n / 9)) : uint16_t(0),
                                         piece_line ? piece_class(int(n / 3)) : uint16_t(0)});
    }
    for (int k = 0; k < PIECES; k++) {
        lines[size_t(3 * k + 1)] = say(japanese, ("Piece " + std::to_string(FIRST_PIECE + k)).c_str(),
                                       ("Dogu " + std::to_string(FIRST_PIECE + k)).c_str());
        lines[size_t(3 * k + 2)] = text_ascii_codes(std::to_string(piece_weight(k)) + " wt");
    }
    lines[1] = say(japanese, "Reading Glass", "Yomimegane");
    lines[10] = say(japanese, "Steady Charm", "Omamori");
    return text_join_lines(lines);
}

std::vector<MapPlacementDesc> demo_menu_pickups()
{
    std::vector<MapPlacementDesc> out;
    uint16_t x = 52, taken = DEMO_MENU_PICKUPS_TAKEN_FLAG;
    for (int16_t item : pickup_items) {
        MapPlacementDesc p;
        p.type = 181;
        p.params = {item, 1, 2, 15};
        p.x_units = x;
        p.y_units = 17;
        demo_push_pickup(out, demo_pickup_once(p, taken++));
        x = uint16_t(x + 2);
    }
    return out;
}
