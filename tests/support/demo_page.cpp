/*
 * Reads the demo world's documentation back as data, so that code can compare the written tables
 * with the game. demo_page_read walks the page line by line, lets the level-two headings choose
 * which table it is in, and splits each row into cells that the small helpers turn into numbers
 * and places. demo_page_items_named works apart from the tables and searches the running text of
 * two pages for item numbers.
 */
#include "support/demo_page.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::string trim(const std::string& s)
{
    // A string of spaces alone gives npos for `a` and comes back empty. Tabs are not trimmed.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The cells of a table row "| a | b |", without the outer bars.
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::string cell;
    // Starts past the opening bar. A cell is stored when its closing bar is met, so text after the
    // last bar is dropped.
    for (size_t i = 1; i < line.size(); i++) {
        if (line[i] == '|') {
            out.push_back(trim(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return out;
}

// The numbers a cell opens with: "10, 11", "16, 20, 21" or "0 Meadow" (0).
std::vector<int> leading_numbers(const std::string& cell)
{
    std::vector<int> out;
    size_t i = 0;
    while (i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i]))) {
        int v = 0;
        while (i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i])))
            v = v * 10 + (cell[i++] - '0');
        out.push_back(v);
        // Goes on only when a comma, a space and a digit follow: "16, 20, 21" gives three numbers,
        // while "0 Meadow" stops after the 0.
        if (cell.compare(i, 2, ", ") != 0 || i + 2 >= cell.size() || !std::isdigit(static_cast<unsigned char>(cell[i + 2])))
            break;
        i += 2;
    }
    return out;
}

// The places of a Start cell: each `F R S` in backticks.
std::vector<DemoPagePlace> starts(const std::string& cell)
{
    std::vector<DemoPagePlace> out;
    size_t at = 0;
    while ((at = cell.find('`', at)) != std::string::npos) {
        const size_t end = cell.find('`', at + 1);
        if (end == std::string::npos)
            break;
        std::istringstream in(cell.substr(at + 1, end - at - 1));
        DemoPagePlace p{};
        // Text in backticks that doesn't begin with three numbers is passed over.
        if (in >> p.field >> p.room >> p.screen)
            out.push_back(p);
        at = end + 1;
    }
    return out;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

bool DemoPageRoom::names(int field, int room) const
{
    // The room range includes both ends and applies to each field of the row. A row without a
    // leading room number holds -1, which matches no real room.
    for (int f : fields)
        if (f == field && room >= first_room && room <= last_room)
            return true;
    return false;
}

bool DemoPageRoom::field_shot_only() const { return starts_with(needs, "field-shot only"); }
bool DemoPageRoom::warp_ring_only() const { return starts_with(needs, "the warp ring"); }

DemoPage demo_page_read()
{
    DemoPage page;
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/docs/demo-world.md");
    // The caller tells a page that couldn't be opened from one without rows by `read`, which stays
    // false here.
    if (!in)
        return page;
    page.read = true;
    enum { OTHER, ROOMS, GATES } section = OTHER;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        // The space in the prefix matters: a "### " heading doesn't match, so it leaves the
        // current section in force.
        if (starts_with(line, "## ")) {
            section = line == "## Fields and rooms" ? ROOMS : line == "## The hall gates" ? GATES : OTHER;
            continue;
        }
        if (section == OTHER || !starts_with(line, "| ") || starts_with(line, "| ---"))
            continue;
        const std::vector<std::string> c = cells(line);
        // The cell count and the first cell's text keep out the heading row and rows of another
        // shape.
        if (section == ROOMS && c.size() == 6 && c[0] != "Field") {
            DemoPageRoom row;
            row.line = number;
            row.fields = leading_numbers(c[0]);
            const std::vector<int> rooms = leading_numbers(c[1]);
            row.first_room = rooms.empty() ? -1 : rooms[0];
            row.last_room = row.first_room;
            const size_t to = c[1].find(" to ");
            // Skips the four characters of " to ": in "0 to 4" it is found at 1, so the number is
            // read from 5 and the range is 0 to 4.
            if (to != std::string::npos)
                row.last_room = std::atoi(c[1].c_str() + to + 4);
            const std::vector<int> screens = leading_numbers(c[2]);
            row.screens = screens.empty() ? -1 : screens[0];
            row.needs = c[4];
            row.starts = starts(c[5]);
            page.rooms.push_back(row);
        } else if (section == GATES && c.size() == 6 && c[0] != "Slot") {
            DemoPageGate row;
            row.line = number;
            row.slots = leading_numbers(c[0]);
            row.hall_rooms = leading_numbers(c[1]);
            row.courtyard_chamber = c[1].find("courtyard's gate chamber") != std::string::npos;
            page.gates.push_back(row);
        }
    }
    return page;
}

std::vector<int> demo_page_items_named()
{
    // A set, so an item named several times counts once and the result comes out in ascending
    // order.
    std::set<int> items;
    // "item N", "items N, N and N", and the numbers after "items (" too.
    const std::regex named(R"(\bitems? \(?(\d+(?:(?:, | and )\d+)*))");
    const std::regex number(R"(\d+)");
    for (const char* page : {"/docs/demo-world.md", "/README.md"}) {
        std::ifstream in(std::string(VT_SOURCE_DIR) + page);
        std::stringstream text;
        text << in.rdbuf();
        // Kept in a named string because the regex iterators point into it for the whole loop;
        // `list` below is kept for the same reason. "items 3, 4 and 7" matches once, with the list
        // "3, 4 and 7", and the inner loop takes out the three numbers.
        const std::string all = text.str();
        for (std::sregex_iterator m(all.begin(), all.end(), named), end; m != end; ++m) {
            const std::string list = (*m)[1];
            for (std::sregex_iterator n(list.begin(), list.end(), number); n != end; ++n)
                items.insert(std::stoi(n->str()));
        }
    }
    return {items.begin(), items.end()};
}
