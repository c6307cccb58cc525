/*
 * Fills the demo's text tables with what the menu's list pages show, and places the pickups that
 * go with those pages. The texts are built as lists of coded lines, joined into one text each and
 * stored in `e`, some at fixed indices and some appended at its end. The appended messages are
 * tied to their flags by index, so the order of the pushes matters.
 */
#include "support/demo_menu_pages.h"

#include <string>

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
    // These are fixed line numbers, so `system` must already hold at least 201 + 1 lines, and `e`
    // must reach index 9 before the call.
    system[37] = say(japanese, "Message log", "Kiroku");
    system[42] = text_number_list({40, 70, 110});
    system[55] = say(japanese, "Notices", "Oshirase");
    system[56] = text_number_list({40, 70, 110});
    system[57] = say(japanese, "Chosen for the item:", "Dogu ni tsukau:");
    system[68] = text_number_list({60, 40, 20});
    system[200] = say(japanese, "Music", "Ongaku");
    system[201] = text_number_list({40, 70, 110});
    // Joined after the last change to `system`: a line altered below this point would not reach
    // text 4.
    e[4] = text_join_lines(system);

    // Track t: its name on line 2t, its length in seconds and its tempo on 2t + 1.
    std::vector<TextCodes> tracks;
    for (int t = 0; t < TRACKS; t++) {
        tracks.push_back(say(japanese, ("Tune of the ruins " + std::to_string(t + 1)).c_str(),
                             ("Iseki no kyoku " + std::to_string(t + 1)).c_str()));
        // The two moduli make neighbouring tracks differ: track 8 gets 30 + 5 * 1 = 35 seconds and
        // tempo 90 + 10 * 3 = 120.
        tracks.push_back(text_number_list({uint16_t(30 + 5 * (t % 7)), uint16_t(90 + 10 * (t % 5))}));
    }
    e[9] = text_join_lines(tracks);

    // The messages: line 0 the title, line 1 the text.
    const uint16_t first = uint16_t(e.size());
    e.push_back(text_join_lines({say(japanese, "A note in the log", "Kiroku no memo"),
                                 say(japanese, "The log keeps what you learn, newest first.",
                                     "Kiroku wa atarashii jun ni nokoru.")}));
    e.push_back(text_join_lines({say(japanese, "The keeper's lamp", "Bannin no ranpu"),
                                 say(japanese, "The crypt below the well is dark: carry a lamp.",
                                     "Ido no shita no haka wa kurai.")}));
    e.push_back(text_join_lines({say(japanese, "The road of the stars", "Hoshi no michi"),
                                 say(japanese, "The founders carved a road from the well to the tower.",
                                     "Sosen wa ido kara to made michi wo kizanda.")}));
    // A conversation that logs the three messages and makes notices 0 and 3 met.
    e.push_back(text_join_lines({TextCodes{64, 300, 1, 64, 301, 1, 64, 302, 1, 71, 0, 71, 3} +
                                     say(japanese, "Three notes are written in the log; two notices are met.",
                                         "Kiroku ni mittsu, oshirase ni futatsu."),
                                 text_number_list({0, 0})}));
    // Each line pairs a flag with its message's index. The flags must match the 300 to 302 in the
    // conversation's codes above, and the indices follow the order of the pushes.
    e[6] = text_join_lines({text_number_list({300, first}), text_number_list({301, uint16_t(first + 1)}),
                            text_number_list({302, uint16_t(first + 2)}), {}});
}

std::vector<MapPlacementDesc> demo_menu_page_pickups()
{
    std::vector<MapPlacementDesc> out;
    // The six pieces stand two units apart, at x 3, 5, 7, 9, 11 and 13, in the order of
    // page_items.
    uint16_t x = 3;
    for (int16_t item : page_items) {
        MapPlacementDesc p;
        p.type = 181;
        p.params = {item, 1, 2, 15};
        p.x_units = x;
        p.y_units = 42;
        out.push_back(p);
        x = uint16_t(x + 2);
    }
    return out;
}
