#include "support/demo/menu_pages.h"

#include <string>
#include "support/demo/world.h"

namespace {

TextCodes say(bool japanese, const char* en, const char* jp)
{
    return text_ascii_codes(japanese ? jp : en);
}

constexpr int TRACKS = 56;
constexpr int16_t page_items[] = {86, 89, 90, 93, 94, 95};

}  // namespace

void demo_menu_pages_texts(std::vector<TextCodes>& system, std::vector<TextCodes>& e, bool japanese)
{
    system[37] = say(japanese, "Message log", "Kiroku");
    system[42] = text_number_list({40, 70, 110});
    system[55] = say(japanese, "Notices", "Oshirase");
    system[56] = text_number_list({40, 70, 110});
    system[57] = say(japanese, "For the item:", "Dogu ni tsukau:");
    system[68] = text_number_list({60, 40, 20});
    system[69] = say(japanese, "The viewer reads what the room hides.", "Miru dogu wa heya no himitsu wo yomu.");
    system[70] = say(japanese, "Confirm: look around this screen", "Kettei: kono gamen wo shiraberu");
    system[71] = say(japanese, "Viewer", "Miru");
    system[72] = say(japanese, "Looking...", "Shirabete iru...");
    system[73] = say(japanese, "Found", "Mitsuketa");
    system[75] = TextCodes{uint16_t(256 + '#')};
    system[76] = TextCodes{uint16_t(256 + '%')};
    system[200] = say(japanese, "Music", "Ongaku");
    system[201] = text_number_list({40, 70, 110});
    e[4] = text_join_lines(system);

    // Track t: its name on line 2t, its length in seconds and its tempo on 2t + 1.
    std::vector<TextCodes> tracks;
    for (int t = 0; t < TRACKS; t++) {
        tracks.push_back(say(japanese, ("Tune of the ruins " + std::to_string(t + 1)).c_str(),
                             ("Iseki no kyoku " + std::to_string(t + 1)).c_str()));
        tracks.push_back(text_number_list({uint16_t(30 + 5 * (t % 7)), uint16_t(90 + 10 * (t % 5))}));
    }
    e[9] = text_join_lines(tracks);

    // The messages: line 0 the title, line 1 the text.
    const uint16_t first = uint16_t(DEMO_MENU_FIRST_MESSAGE);
    if (e.size() < size_t(DEMO_MENU_LOG_TALK + 1))
        e.resize(size_t(DEMO_MENU_LOG_TALK + 1));
    e[size_t(first)] = text_join_lines({say(japanese, "A note in the log", "Kiroku no memo"),
                                 say(japanese, "The log keeps what you learn, newest first.",
                                     "Kiroku wa atarashii jun ni nokoru.")});
    e[size_t(first + 1)] = text_join_lines({say(japanese, "The keeper's lamp", "Bannin no ranpu"),
                                 say(japanese, "The crypt below the well is dark: carry a lamp.",
                                     "Ido no shita no haka wa kurai.")});
    e[size_t(first + 2)] = text_join_lines({say(japanese, "The road of the stars", "Hoshi no michi"),
                                 say(japanese, "The founders carved a road from the well to the tower.",
                                     "Sosen wa ido kara to made michi wo kizanda.")});
    // The map markers' texts: line 0 the caption, line 1 the full text.
    e[size_t(DEMO_MENU_MARKER_TEXT)] = text_join_lines({say(japanese, "Old writing", "Furui moji"),
                                 say(japanese, "Carved low on the wall: the bell keeps the first key, the well the "
                                               "second, and the tower the last.",
                                     "Kabe no shita ni: kane ni hitotsu-me, ido ni futatsu-me, to ni saigo no kagi.")});
    e[size_t(DEMO_MENU_MARKER_TEXT + 1)] = text_join_lines({say(japanese, "Something glints", "Nanika ga hikaru"), {}});
    // A conversation that logs the three messages and makes notices 0 and 3 met.
    e[size_t(DEMO_MENU_LOG_TALK)] = text_join_lines({TextCodes{64, 300, 1, 64, 301, 1, 64, 302, 1, 71, 0, 71, 3} +
                                     say(japanese, "Three notes are written in the log; two notices are met.",
                                         "Kiroku ni mittsu, oshirase ni futatsu."),
                                 text_number_list({0, 0})});
    e[6] = text_join_lines({text_number_list({300, first}), text_number_list({301, uint16_t(first + 1)}),
                            text_number_list({302, uint16_t(first + 2)}), {}});
}

void demo_menu_pages_place(MapRoomDesc& court)
{
    // The viewer's map markers (type 195): a carved text on the crypt screen and
    // one that gives item 20 on the gate screen (one marker a screen: the last
    // one made owns it).
    for (int i = 0; i < 2; i++) {
        MapPlacementDesc m;
        m.type = 195;
        m.params = {int16_t(i == 0 ? 120 : 300), 300, int16_t(DEMO_MENU_MARKER_TEXT + i), int16_t(i == 0 ? 0 : 20), 0};
        m.x_units = uint16_t(i == 0 ? 6 : 40);
        m.y_units = 40;
        court.screens[size_t(2 + i)].placements.push_back(m);
    }
    // The six items a jump above the crypt's floor, from its west wall to over
    // the talk point, clear of the line a player falls down from the hole in
    // the first screen's floor.
    uint16_t x = 2, taken = DEMO_MENU_PAGE_ITEMS_TAKEN_FLAG;
    for (int16_t item : page_items) {
        MapPlacementDesc p;
        p.type = 181;
        p.params = {item, 1, 2, 15};
        p.x_units = x;
        p.y_units = 42;
        demo_push_pickup(court.screens[2].placements, demo_pickup_once(p, taken++));
        x = uint16_t(x + 2);
    }
}
