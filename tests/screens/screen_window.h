// The shared screens (the confirmation dialog, the hint panel, the memo list and
// the status panel task) on the object bench with the real text drawer: the
// window tests' set-up with one-letter lines for what these screens draw (text 1
// the memo list's title, text 4 the questions, choices, labels, colours and
// digits, text 8 the key pictures), the script's default colour and the digit
// glyphs taken from text 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events/window_env.h"
#include "render/view.h"
#include "world/world.h"

// Text 4 lines the screens use.
enum : int32_t {
    LINE_SEPARATOR = 38,
    LINE_HINT = 43,
    LINE_YES = 48,
    LINE_NO = 49,
    LINE_LABEL_COLOUR = 85,
    LINE_RECORDED_COLOUR = 86,
    LINE_NUMBER_LABEL = 87,
    LINE_EMPTY = 88,
    LINE_OVERFLOW = 89,
    LINE_HELP_BACK = 90,
    LINE_HELP_SCROLL = 94,
    LINE_QUESTION = 196,
    LINE_ASK_OVERWRITE = 197,
    LINE_ASK_ERASE = 198,
    LINE_AS_GIVEN = 267,
};

// The default text colour (line 50 of text 4) and the memo list's colours.
constexpr uint32_t DEFAULT_COLOUR = 0xFF0A141Eu;  // red 10, green 20, blue 30
constexpr uint32_t LABEL_COLOUR = 0xFF1E2832u;    // line 85: 30, 40, 50
constexpr uint32_t RECORDED_COLOUR = 0xFF3C4650u; // line 86: 60, 70, 80
constexpr uint32_t PLAIN = 0xFF000000u;

inline std::vector<TextCodes> screen_texts()
{
    std::vector<TextCodes> e = window_texts();
    std::vector<TextCodes> names(117, text_ascii_codes("n"));
    names[89] = text_ascii_codes("T");
    names[90] = text_ascii_codes("U");
    e[1] = text_join_lines(names);
    std::vector<TextCodes> four(285);
    for (int d = 0; d < 10; d++)
        four[size_t(20 + d)] = text_ascii_codes(std::string(1, char('0' + d)));
    four[LINE_SEPARATOR] = text_ascii_codes(":");
    four[LINE_HINT] = text_ascii_codes("H");
    four[LINE_HINT + 1] = text_ascii_codes("I");
    four[LINE_YES] = text_ascii_codes("Y");
    four[LINE_NO] = text_ascii_codes("N");
    four[50] = text_number_list({10, 20, 30});
    four[51] = text_number_list({20});
    for (int k = 0; k < 3; k++)
        four[size_t(52 + k)] = text_ascii_codes(std::string(1, char('a' + k)));
    for (int n = 0; n < 10; n++)
        four[size_t(58 + n)] = text_ascii_codes("R");
    four[LINE_LABEL_COLOUR] = text_number_list({30, 40, 50});
    four[LINE_RECORDED_COLOUR] = text_number_list({60, 70, 80});
    four[LINE_NUMBER_LABEL] = text_ascii_codes("E");
    four[LINE_EMPTY] = text_ascii_codes("-");
    four[LINE_OVERFLOW] = text_ascii_codes("+");
    four[LINE_HELP_BACK] = text_ascii_codes("B");
    four[LINE_HELP_SCROLL] = text_ascii_codes("S");
    four[117] = text_number_list({80, 0, 0, 2});
    four[120] = text_number_list({0, 80, 0, 3});
    four[121] = text_ascii_codes("P");
    four[123] = text_number_list({0, 0, 80});
    four[LINE_QUESTION] = text_ascii_codes("QQ");
    four[LINE_ASK_OVERWRITE] = text_ascii_codes("O");
    four[LINE_ASK_ERASE] = text_ascii_codes("X");
    four[LINE_AS_GIVEN] = text_ascii_codes("K");
    four[284] = text_ascii_codes("Z");
    e[4] = text_join_lines(four);
    e.resize(9);
    e[8] = text_join_lines({text_ascii_codes("c"), text_ascii_codes("d"), text_ascii_codes("rr"),
                            text_ascii_codes("ss"), text_ascii_codes("ttt"), {}, {}, text_ascii_codes("k")});
    return e;
}

struct ScreenWindowTest : WindowTest {
    void SetUp() override
    {
        WindowTest::SetUp();
        object_depth_base = 10;
        use_screen_texts(screen_texts());
    }
    // Texts of the screens with entries added or replaced.
    void use_screen_texts(const std::vector<TextCodes>& entries)
    {
        use_texts(entries);
        text_default_colour[0] = 10;
        text_default_colour[1] = 20;
        text_default_colour[2] = 30;
        world_copy_script_shorts();
    }
    // The glyphs of the last frame in one colour, as a string.
    std::string text_in(uint32_t colour) const
    {
        std::string s;
        for (const DrawnGlyph& g : glyphs())
            if (g.colour == colour)
                s += g.c;
        return s;
    }
    // The first glyph drawn of a letter in the last frame; false when none.
    bool glyph_at(char c, DrawnGlyph* out) const
    {
        for (const DrawnGlyph& g : glyphs())
            if (g.c == c) {
                *out = g;
                return true;
            }
        return false;
    }
};
