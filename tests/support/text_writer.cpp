#include "support/text_writer.h"

#include <algorithm>

#include "platform/font.h"
#include "support/demo/captions.h"
#include "support/demo/config.h"
#include "support/demo/menu.h"
#include "support/demo/menu_pages.h"
#include "support/demo/shop.h"
#include "support/demo/warp.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

namespace {

constexpr int CELL = 21;
constexpr int CELLS_PER_ROW = 48;
constexpr int ASCII_GLYPHS = 128;

void put_be16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

}  // namespace

std::vector<uint8_t> text_table_bytes(const std::vector<TextCodes>& entries)
{
    std::vector<uint8_t> out;
    put_be16(out, uint16_t(entries.size()));
    for (const TextCodes& e : entries) {
        put_be16(out, uint16_t(e.size() * 2));
        for (uint16_t c : e)
            put_be16(out, c);
    }
    return out;
}

TextCodes text_join_lines(const std::vector<TextCodes>& lines)
{
    TextCodes out;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0)
            out.push_back(10);
        out.insert(out.end(), lines[i].begin(), lines[i].end());
    }
    return out;
}

TextCodes text_ascii_codes(std::string_view text)
{
    TextCodes out;
    for (char c : text)
        out.push_back(c == ' ' ? 32 : c == '\n' ? 10 : uint16_t(256 + uint8_t(c)));
    return out;
}

TextCodes text_number_list(const std::vector<uint16_t>& values)
{
    TextCodes out{78, uint16_t(values.size())};
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

TextCodes operator+(TextCodes a, const TextCodes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> text_grif_bytes(const std::vector<GlyphBox>& glyphs)
{
    std::vector<uint8_t> out{0, 0};
    for (const GlyphBox& g : glyphs) {
        out.push_back(g.left);
        out.push_back(g.width);
    }
    return out;
}

bool text_make_ascii_atlas(GlyphAtlas& atlas, uint32_t pixels)
{
    FontFace* face = font_open(font_system_path(), pixels);
    if (!face)
        return false;
    const int rows = (ASCII_GLYPHS + CELLS_PER_ROW - 1) / CELLS_PER_ROW;
    atlas.width = CELLS_PER_ROW * CELL;
    atlas.height = rows * CELL;
    atlas.rgba.assign(size_t(atlas.width) * atlas.height * 4, 0);
    atlas.boxes.assign(ASCII_GLYPHS, GlyphBox{});
    // The baseline sits so that the em fills the cell less a pixel at the top.
    const int baseline = 1 + font_ascent(face);
    std::vector<uint8_t> coverage(CELL * CELL);
    for (int c = 33; c < 127; c++) {
        FontGlyph g;
        coverage.assign(coverage.size(), 0);
        if (!font_render_glyph(face, uint32_t(c), g, coverage.data(), CELL, coverage.size()))
            continue;
        const int cell_x = (c % CELLS_PER_ROW) * CELL, cell_y = (c / CELLS_PER_ROW) * CELL;
        const int ink_x = 1 + (g.left > 0 ? g.left : 0);
        for (uint32_t y = 0; y < g.height; y++) {
            for (uint32_t x = 0; x < g.width; x++) {
                const int px = ink_x + int(x), py = baseline - g.top + int(y);
                if (px < 0 || px >= CELL || py < 0 || py >= CELL)
                    continue;
                uint8_t* p = &atlas.rgba[(size_t(cell_y + py) * atlas.width + cell_x + px) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = coverage[y * CELL + x];
            }
        }
        int width = g.advance + 1;
        if (width < ink_x + int(g.width) + 1)
            width = ink_x + int(g.width) + 1;
        atlas.boxes[size_t(c)] = GlyphBox{0, uint8_t(width < CELL ? width : CELL)};
    }
    // Glyph 32 is a blank that takes room: a space that does not end a word.
    atlas.boxes[size_t(' ')] = GlyphBox{0, uint8_t(pixels / 3)};
    font_close(face);
    return true;
}

void text_thicken_rows(GlyphAtlas& atlas)
{
    const std::vector<uint8_t> was = atlas.rgba;
    const size_t row = size_t(atlas.width) * 4;
    for (int cell_y = 0; cell_y + CELL <= atlas.height; cell_y += CELL)
        for (int y = cell_y + 1; y < cell_y + CELL; y++)
            for (int x = 0; x < atlas.width; x++) {
                const size_t at = size_t(y) * row + size_t(x) * 4;
                const uint8_t* above = &was[at - row];
                // A gap of one row (between the stroke and the dot of "!" or
                // "i") stays open.
                const bool gap_below = y + 1 < cell_y + CELL && was[at + row + 3] >= 64;
                if (above[3] > was[at + 3] && !gap_below)
                    std::copy(above, above + 4, &atlas.rgba[at]);
            }
}

bool text_write_language(const std::string& data_folder, const std::string& lang, const std::vector<TextCodes>& entries,
                         const GlyphAtlas& atlas)
{
    const std::string folder = data_folder + "/language/" + lang + "/";
    const std::vector<uint8_t> table = text_table_bytes(entries);
    const std::vector<uint8_t> grif = text_grif_bytes(atlas.boxes);
    return temp_write_file(folder + "script_code.dat", table.data(), table.size()) &&
           temp_write_file(folder + "grif.dat", grif.data(), grif.size()) &&
           png_write_file(folder + "font00.png", atlas.width, atlas.height, atlas.rgba.data()) &&
           png_write_file(folder + "font01.png", atlas.width, atlas.height, atlas.rgba.data());
}

std::vector<TextCodes> text_demo_entries(bool japanese)
{
    // '_' is the blank glyph 32: the pen stops after it, so a name drawn from the
    // pen keeps its distance.
    auto t = [japanese](const char* en, const char* jp) {
        TextCodes codes = text_ascii_codes(japanese ? jp : en);
        for (uint16_t& c : codes)
            if (c == 256 + '_')
                c = 256 + ' ';
        return codes;
    };
    std::vector<TextCodes> e(19);
    // Field 0's switch row; field 1's names are text 18.
    e[0] = text_join_lines({text_number_list({7}), text_number_list({18})});
    e[1] = demo_menu_item_names(japanese);
    // Text 2: line n describes item n (the item page shows it under the cursor).
    std::vector<TextCodes> descriptions;
    demo_menu_descriptions(descriptions, japanese);
    e[2] = text_join_lines(descriptions);
    // The pop-ups' sentence pieces: 0..2 an item got, 9..12 a notice, 13..16 a
    // pick-up. In language 1 the item sentence reads line 0, the name, line 1 on
    // one line; elsewhere line 0 stands above line 1, the name and line 2.
    std::vector<TextCodes> sentences(17);
    sentences[0] = t("You found a treasure!", "Takara:_");
    sentences[1] = t("It is the_", "_wo te ni ireta.");
    sentences[2] = t(".", "Botan de tsugi e.");
    sentences[9] = t("A new notice:", "Atarashii oshirase:");
    sentences[10] = t("Read about_", "Menyu de_");
    sentences[11] = t("_in the menu.", "_wo yomeru.");
    sentences[12] = t("_in the log.", "Kiroku ni nokotta.");
    sentences[13] = t("You picked it up.", "Hirotta.");
    sentences[14] = t("Now you hold the_", "Te ni shita:_");
    sentences[15] = t(".", ".");
    sentences[16] = t("Press confirm to go on.", "Kettei de tsugi e.");
    e[3] = text_join_lines(sentences);
    std::vector<TextCodes> system(285);
    // The extra-stage select's captions and the result screen's labels.
    system[0] = t("Weapons", "Buki");
    system[1] = t("Sub-weapons", "Sabu-buki");
    system[3] = t("Items", "Aitemu");
    system[277] = t("Best time", "Besuto taimu");
    system[278] = t("Clear time", "Kuria taimu");
    system[279] = t("New record!", "Shin kiroku!");
    system[257] = t("Thank you for playing.", "Asonde kurete arigato.");
    system[258] = t("Clear time_", "Kuria taimu_");
    for (int d = 0; d < 10; d++)
        system[size_t(20 + d)] = TextCodes{uint16_t(256 + '0' + d)};
    system[38] = t(":", ":");
    system[48] = t("Yes", "Hai");
    system[49] = t("No", "Iie");
    // Taken from the white of the glyphs: the default text is a light gold.
    system[50] = text_number_list({0, 60, 140});
    system[51] = text_number_list({20});
    // Notice names n = 0..9, read as line n + 58.
    static const char* const notices_en[] = {"the gate", "the well", "the crypt", "the bell", "the stars",
                                             "the tide", "the bridge", "the tower", "the garden", "the road"};
    static const char* const notices_jp[] = {"mon", "ido", "haka", "kane", "hoshi",
                                             "shio", "hashi", "to", "niwa", "michi"};
    for (int n = 0; n < 10; n++)
        system[size_t(58 + n)] = t(notices_en[n], notices_jp[n]);
    system[121] = t("Press confirm.", "Kettei wo oshite.");
    // The conversation: the hint panel's line, the key notices, the memo list's
    // colours, labels and help, the engraved script's shadow, light and ink
    // (red, green, blue, shift) and the dialog's questions.
    // Each hint fits the panel's 217 pixels from its start to the screen's edge.
    system[43] = t("Item: the memo book", "Aitemu: techo e");
    // The warp screen's hints: the map view, the ring view, no warp here.
    system[44] = t("Item: warp ring", "Aitemu: waapu e");
    system[45] = t("Turn, then confirm", "Mawashite kettei");
    system[267] = t("No warp from here.", "Waapu dekinai.");
    system[52] = t("The first of three keys is known.", "Mittsu no kagi no hitotsu-me.");
    system[53] = t("The second of three keys is known.", "Mittsu no kagi no futatsu-me.");
    system[54] = t("All three keys: the old script opens.", "Mittsu no kagi: furui moji ga yomeru.");
    system[85] = text_number_list({40, 70, 110});
    system[86] = text_number_list({90, 110, 140});
    system[87] = t("No.", "No.");
    system[88] = t("- empty -", "- kara -");
    system[89] = t(">", ">");
    system[90] = t("Back", "Modoru");
    system[94] = t("Scroll", "Okuru");
    system[117] = text_number_list({200, 200, 190, 1});
    system[120] = text_number_list({0, 0, 0, 1});
    system[123] = text_number_list({70, 60, 30});
    // The slot screen's overwrite question and its note once the game is saved.
    system[47] = t("Save over this slot?", "Kono suroto ni uwagaki shimasu ka?");
    system[199] = t("The game has been saved.", "Seebu shimashita.");
    system[196] = t("Are you sure?", "Yoroshii desu ka?");
    system[197] = t("Write over this memo?", "Kono memo ni uwagaki shimasu ka?");
    system[198] = t("Erase this memo?", "Kono memo wo keshimasu ka?");
    // The guardian banner: its heading, the closing lines and the names of
    // guardians 0 to 7, in English as the hall's captions name them.
    static constexpr const char* guardians_jp[8] = {"Hiroma no Bannin", "Chiri no Banshu",  "Kairou no Karyuudo",
                                                    "Suiro no Nushi",   "Tateana no Me",    "One no Norite",
                                                    "Futaomote no Majutsushi", "Oo aru Kyojin"};
    system[205] = t("The guardian falls", "Shugosha wa taoreta");
    system[206] = t("The way lies open.", "Michi wa hiraketa.");
    system[207] = t("Every guardian is stilled.", "Subete no shugosha wa shizumatta.");
    for (int slot = 0; slot <= 7; slot++)
        system[size_t(208 + slot)] = t(("The " + std::string(demo_guardian_name(slot))).c_str(), guardians_jp[slot]);
    // The opening demo: wait after the walk, fade frames, the window's x and y,
    // frames per glyph, glyph size and the typing sound; then its two-page text.
    system[268] = text_number_list({60, 30, 60, 18, 3, 21, 18});
    system[269] = t("Long ago the old gate was sealed,", "Mukashi, furui mon wa tozasareta.") + TextCodes{69} +
                  t("and the courtyard fell silent.", "Nakaniwa wa shizuka ni natta.") + TextCodes{68} +
                  t("Now a traveller comes to open it.", "Ima, tabibito ga mon wo akeni kuru.");
    system[284] = t("You hold this already.", "Mou motte iru.");
    demo_menu_system_lines(system, japanese);
    // Key pictures with their actions' names (lines 0, 1 and 7) and the memo
    // list's options (2 read, 3 record, 4 erase).
    std::vector<TextCodes> keys = {t("[Z]", "[Z]"), t("[X]", "[X]"), t("Read", "Yomu"), t("Record", "Kiroku"),
                            t("Erase", "Kesu"), t("Start this stage?", "Kono suteeji wo hajimeru?"),
                            t("Life", "Raifu"), t("Choose", "Erabu")};
    demo_config_lines(system, keys, japanese);
    e[4] = text_join_lines(system);
    e[5] = demo_menu_equipment_text(japanese);
    e[6] = text_join_lines({text_number_list({300, 1}), text_number_list({301, 2}), {}});
    e[7] = text_number_list({300, 1, 0});
    e[11] = text_join_lines({text_number_list({301, 1, 3, 0})});
    e[12] = text_join_lines({text_number_list({20, 302, 4, 0})});
    e[13] = text_join_lines({text_number_list({0, 99, 5, 0})});
    e[14] = text_join_lines({text_number_list({2, 0}), text_number_list({3, 0})});
    e[8] = text_join_lines(keys);
    // Conversations: a keeper printed at once who gives the probe (item 19); an
    // engraved slate with its picture (slate 1, 150 x 110 from (40, 30), at
    // (430 + 18, 30 + 40)); a key text, the first half in the script, the second
    // in the old script.
    e[15] = text_join_lines({t("The keeper says: the crypt is dark below the well. ", "Bannin: ido no shita no haka wa kurai. ") +
                                 TextCodes{66, 19} +
                                 t("Take this probe: it strikes the gate.", "Kono saguri de mon wo utte."),
                             text_number_list({0, 0})});
    e[16] = text_join_lines({t("Here the founders carved the road of the stars, from the well to the tower, "
                               "so that those who come after may find the way when the gate is sealed.",
                               "Koko ni sosen wa hoshi no michi wo kizanda. Ido kara to made, mon ga tozasareta "
                               "toki mo ato no mono ga michi wo mitsukeru you ni."),
                             text_number_list({1, 1}), text_number_list({40, 30, 150, 110}),
                             text_number_list({430, 30})});
    e[17] = text_join_lines({t("One key sleeps under the bell.", "Hitotsu no kagi wa kane no shita ni nemuru."),
                             text_number_list({3, 0})});
    // Field 1 is named for the courtyard, where a game starts and the warp ring
    // takes a player home.
    e[18] = text_join_lines({{}, t("Courtyard", "Nakaniwa"), t("Courtyard", "Nakaniwa"),
                             t("Ruins Entry", "Iseki no Iriguchi"), t("Broken Stair", "Kuzureta Kaidan"),
                             t("Courtyard", "Nakaniwa"), t("Old Well", "Furui Ido"), t("Crypt", "Haka"),
                             t("Crypt Gate", "Haka no Mon")});
    demo_warp_texts(e, japanese);
    demo_shop_texts(e, japanese);
    demo_menu_pages_texts(system, e, japanese);
    return e;
}
