/*
 * Turns the current language's files into lines that can be looked up by text id and line number,
 * and keeps the glyph widths and font textures the drawer uses. lang_init picks the language,
 * loads the pictures and then the base table; text_table_load reads the image, text_index_entries
 * steps through its entries and text_index_lines cuts each one into lines. Those lines point into
 * the image instead of copying it, so a TextLine pointer is good until its table is cleared or
 * reloaded. The state is global, and language_index decides the folder that text_lang_file puts in
 * each path, so a change of language takes effect at the next load.
 */
#include "data/text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"
#include "platform/files.h"
#include "render/sprite.h"

TextTable text_base_table = {};
TextTable text_pack_table = {};
uint8_t* glyph_widths = nullptr;
uint32_t glyph_widths_size = 0;
// Borrowed, not freed here: text_load_set_table reads the string again at each load of the base
// tables, so it has to stay valid for as long as the pack owns the texts.
const char* text_table_owner = nullptr;

uint8_t language_index = 0;
char lang_names[LANG_MAX][LANG_NAME_MAX + 1] = {};
uint8_t lang_count = 0;
TextureRecord lang_banners[LANG_MAX] = {};

TextureRecord text_font_textures[3] = {};
SpriteRecord text_font_sprites[3] = {};

uint8_t text_colour[4] = {0, 0, 0, 255};
uint16_t text_default_colour[3] = {};
uint8_t text_ready = 0;

TextAsciiWork* text_ascii_work = nullptr;

namespace {

// What an unknown text or line reads as.
const TextLine text_empty_line = {};
// An entry that lies past the end of its file: no length word, one empty line.
// A file can claim 65535 of them; they share these records.
const uint16_t text_missing_entry = 0;
// Two records, the one empty line and the zero record that closes a line array. text_table_free
// knows this array by its address and leaves it alone.
TextLine text_missing_lines[2] = {};

void text_font_sprite_setup(int n)
{
    // The cell size goes in after the init, so that it stands whatever size the init takes from
    // the texture.
    sprite_init_on_texture(&text_font_sprites[n], &text_font_textures[n]);
    text_font_sprites[n].width = float(GLYPH_CELL);
    text_font_sprites[n].height = float(GLYPH_CELL);
}

// A picture of the data tree; an unusable name leaves the record empty.
void text_load_data_picture(TextureRecord* record, const std::string& name)
{
    std::string path;
    if (files_data_path(name, path))
        tex_load_path(record, path.c_str());
    else
        tex_release(record);
}

}  // namespace

const char* text_lang_name()
{
    // Before the list is built lang_count is 0, so even index 0 takes the "en" fallback.
    return language_index < lang_count ? lang_names[language_index] : "en";
}

std::string text_lang_file(const char* file)
{
    return std::string("language/") + text_lang_name() + "/" + file;
}

void text_table_clear(TextTable& table)
{
    text_table_free(table.count, table.entries);
    heap_free(table.image);
    table = TextTable{};
}

bool text_table_load(TextTable& table, const std::string& name)
{
    // The table is written on success only, and its old contents are not freed, so callers clear
    // it first. On success the table owns the image; when indexing fails the image is freed here.
    void* image = nullptr;
    uint32_t bytes = file_read_data_be16(name.c_str(), &image);
    if (!bytes)
        return false;
    int32_t count = 0;
    TextEntry* entries = nullptr;
    if (!text_index_entries(static_cast<uint16_t*>(image), bytes, &count, &entries, name.c_str())) {
        heap_free(image);
        return false;
    }
    table = TextTable{count, entries, static_cast<uint16_t*>(image), bytes};
    return true;
}

void text_reset()
{
    text_base_table = TextTable{};
    text_pack_table = TextTable{};
    glyph_widths = nullptr;
    glyph_widths_size = 0;
    text_table_owner = nullptr;
    language_index = 0;
    std::memset(lang_names, 0, sizeof lang_names);
    lang_count = 0;
    for (TextureRecord& r : lang_banners)
        r = TextureRecord{};
    for (TextureRecord& r : text_font_textures)
        r = TextureRecord{};
    for (SpriteRecord& s : text_font_sprites)
        s = SpriteRecord{};
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    text_default_colour[0] = text_default_colour[1] = text_default_colour[2] = 0;
    text_ready = 0;
    text_ascii_work = nullptr;
}

// ---- codes ----

int32_t text_code_params(uint16_t code, uint16_t next)
{
    switch (code) {
    case 64:
    case 65:
        return 2;
    case 66:
    case 67:
    case 70:
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:
    case 79:
        return 1;
    case 74:
        return 3;
    case 76:
        return 6;
    // The count word is itself a parameter: 78, 3, a, b, c has next = 3 and gives 4.
    case TEXT_CODE_NUMBERS:
        return int32_t(next) + 1;
    default:
        return 0;
    }
}

int32_t text_param_words(const uint16_t* code, const uint16_t* end)
{
    // code must lie before end. The count of a 78 is read only if there is a word after it. For
    // 78, 5, 1, 2 and then the end, n is 6 but room is 3, so 3 is returned and the caller's step
    // of 1 + 3 lands exactly on end.
    const int32_t n = text_code_params(*code, *code == TEXT_CODE_NUMBERS && code + 1 < end ? code[1] : 0);
    // A count that runs past the codes would carry the walk out of the entry.
    int32_t room = int32_t(end - code) - 1;
    return n < room ? n : room;
}

bool text_glyph_metrics(int32_t j, int32_t* left, int32_t* width)
{
    // Glyph 3 has its bytes at 8 and 9, so the file must hold at least 10. The sum is 64 bits wide
    // so that a large j cannot wrap back into the buffer; a negative j is turned down below.
    uint64_t at = 2 + 2 * uint64_t(uint32_t(j));
    if (j < 0 || !glyph_widths || at + 1 >= glyph_widths_size) {
        *left = 0;
        *width = 0;
        return false;
    }
    *left = glyph_widths[at];
    *width = glyph_widths[at + 1];
    return true;
}

// ---- indexing ----

int32_t text_index_lines(TextEntry* entry)
{
    const uint16_t* codes = entry->entry + 1;
    const uint16_t* end = codes + entry->word_count;
    int32_t line_count = 1;
    // Both passes must step with text_param_words: a parameter equal to 10 is no line break, and a
    // different step in the second pass could fill more records than were counted here.
    for (const uint16_t* p = codes; p < end; p += 1 + text_param_words(p, end))
        if (*p == TEXT_CODE_NEWLINE)
            line_count++;

    entry->line_count = 0;
    entry->glyph_count = 0;
    entry->lines = static_cast<TextLine*>(heap_alloc(main_heap, uint32_t(line_count + 1) * sizeof(TextLine)));
    // The result is 0 here and also for an entry without glyphs, so a caller detects the failure
    // by the null lines, not by the return value.
    if (!entry->lines)
        return 0;
    std::memset(entry->lines, 0, size_t(line_count + 1) * sizeof(TextLine));
    entry->line_count = line_count;

    TextLine* line = entry->lines;
    bool starting = true;
    for (const uint16_t* p = codes; p < end;) {
        // first is set only once a code follows. The codes 300, 10 give two lines: the first with
        // code_count 2 and one glyph, the second with first null and both counts 0.
        if (starting) {
            line->first = p;
            starting = false;
        }
        int32_t span = 1 + text_param_words(p, end);
        line->code_count += span;
        if (*p >= TEXT_CODE_GLYPH) {
            line->glyph_count++;
            entry->glyph_count++;
        } else if (*p == TEXT_CODE_NEWLINE) {
            line++;
            starting = true;
        }
        p += span;
    }
    return entry->glyph_count;
}

bool text_index_entries(const uint16_t* image, uint32_t bytes, int32_t* out_count, TextEntry** out_entries,
                        const char* name)
{
    *out_count = 0;
    *out_entries = nullptr;
    // An image too short for the count word is a valid table without entries, not a failure.
    if (!image || bytes < 2)
        return true;
    int32_t count = image[0];
    if (count == 0)
        return true;
    TextEntry* entries = static_cast<TextEntry*>(heap_alloc(main_heap, uint32_t(count) * sizeof(TextEntry)));
    if (!entries)
        return false;
    // text_table_free runs over the full count even when the build stops halfway; zeroing gives
    // the entries not yet reached null lines instead of stray pointers.
    std::memset(entries, 0, size_t(count) * sizeof(TextEntry));

    bool cut = false;
    uint64_t offset = 2;
    for (int32_t i = 0; i < count; i++) {
        if (system_flag(SYSF_STOPPING)) {
            // A half-built table is never used.
            text_table_free(count, entries);
            return false;
        }
        TextEntry& e = entries[i];
        if (offset + 2 > bytes) {
            e.entry = &text_missing_entry;
            e.line_count = 1;
            e.lines = text_missing_lines;
            cut = true;
            continue;
        }
        e.entry = image + offset / 2;
        const uint32_t length = *e.entry;
        // This cannot wrap, as offset + 2 <= bytes was checked above. With bytes = 8, offset = 2
        // and a length of 10, room is 2, so the 5 claimed words are cut to 2.
        const uint64_t room = (bytes - offset - 2) / 2;
        e.word_count = length / 2;
        if (e.word_count > room) {
            e.word_count = uint32_t(room);
            cut = true;
        }
        text_index_lines(&e);
        if (!e.lines) {
            text_table_free(count, entries);
            return false;
        }
        // The step uses the claimed length, not the cut one: in the example above offset becomes 2
        // + 10 + 2 = 14, past the 8 bytes, and the remaining entries become missing ones. An odd
        // length is rounded down, which keeps offset even for image + offset / 2.
        offset += uint64_t(length / 2) * 2 + 2;
    }
    if (cut)
        std::fprintf(stderr, "%s: entries run past the end of the file, cut there\n", name ? name : "?");
    *out_count = count;
    *out_entries = entries;
    return true;
}

void text_table_free(int32_t count, TextEntry* entries)
{
    if (!entries)
        return;
    for (int32_t i = 0; i < count; i++)
        if (entries[i].lines != text_missing_lines)
            heap_free(entries[i].lines);
    heap_free(entries);
}

// ---- lookup ----

static const TextEntry* text_table_entry(const TextTable& table, int32_t index)
{
    if (index < 0 || index >= table.count || !table.entries)
        return nullptr;
    return &table.entries[index];
}

static const TextEntry* text_find_entry(int32_t text_id)
{
    // Id 10003 is entry 3 of the pack table. While no pack owns the texts that table is empty, and
    // such ids find nothing.
    if (text_id >= TEXT_PACK_ID_FIRST)
        return text_table_entry(text_pack_table, text_id - TEXT_PACK_ID_FIRST);
    return text_table_entry(text_base_table, text_id);
}

static const TextLine* text_entry_line(const TextEntry* e, int32_t line)
{
    // The result is never null, but its first may be, so callers test first before reading codes.
    // line == line_count is refused too, which keeps the closing zero record out of reach.
    if (!e || !e->lines || line < 0 || line >= e->line_count)
        return &text_empty_line;
    return &e->lines[line];
}

const TextLine* text_get_line(int32_t text_id, int32_t line)
{
    return text_entry_line(text_find_entry(text_id), line);
}

const TextLine* text_table_line(const TextTable& table, int32_t index, int32_t line)
{
    return text_entry_line(text_table_entry(table, index), line);
}

int32_t text_get_line_count(int32_t text_id)
{
    const TextEntry* e = text_find_entry(text_id);
    return e ? e->line_count : 0;
}

// ---- loading ----

bool text_load_base_tables()
{
    // The old table and widths go before the new ones are read. If the read fails, the widths stay
    // null, text_glyph_metrics knows no glyph, and the pack table and world_script_shorts keep
    // what they had.
    text_table_clear(text_base_table);
    heap_free(glyph_widths);
    glyph_widths = nullptr;
    glyph_widths_size = 0;

    std::string name = text_lang_file("script_code.dat");
    if (!text_table_load(text_base_table, name)) {
        if (!data_fault_found.load())
            std::fprintf(stderr, "%s: missing or unreadable, no texts\n", name.c_str());
        return false;
    }
    void* widths = nullptr;
    glyph_widths_size = file_read_data(&widths, text_lang_file("grif.dat").c_str());
    glyph_widths = static_cast<uint8_t*>(widths);
    text_load_set_table();
    // Reads text 4 through text_get_line, so it has to come after the base table is in place.
    world_copy_script_shorts();
    return true;
}

bool scriptdata_get_number(const TextLine* line, int32_t v, uint16_t* value)
{
    *value = 0;
    if (!line || !line->first || v < 1)
        return false;
    const uint16_t* codes = line->first;
    const int32_t count = line->code_count;
    // For 78, 3, 10, 20, 30 and v = 2 the value is codes[3] = 20. The last test covers a list cut
    // short by the end of its entry; it comes after codes[1] < v, which bounds v to 65535, so v +
    // 1 cannot overflow.
    if (count < 2 || codes[0] != TEXT_CODE_NUMBERS || codes[1] < v || v + 1 >= count)
        return false;
    *value = codes[1 + v];
    return true;
}

uint16_t world_script_shorts[10] = {};

void world_copy_script_shorts()
{
    for (int i = 0; i < 10; i++) {
        const TextLine* line = text_get_line(4, 20 + i);
        world_script_shorts[i] = line && line->first && line->code_count > 0 ? line->first[0] : 0;
    }
}

void text_load_set_table()
{
    // Cleared even without an owner, which is how a pack's texts go away once it is left. With the
    // owner "ex/a" and English the file is "ex/a/language/en/script_code.dat"; if it cannot be
    // loaded the table stays empty.
    text_table_clear(text_pack_table);
    if (text_table_owner)
        text_table_load(text_pack_table, std::string(text_table_owner) + "/" + text_lang_file("script_code.dat"));
}

void text_load_fonts()
{
    text_load_data_picture(&text_font_textures[FONT_SPRITE_ATLAS0], text_lang_file("font00.png"));
    text_load_data_picture(&text_font_textures[FONT_SPRITE_ATLAS1], text_lang_file("font01.png"));
    text_font_sprite_setup(FONT_SPRITE_ATLAS0);
    text_font_sprite_setup(FONT_SPRITE_ATLAS1);
}

void text_load_font02()
{
    // lang_init does not load this sheet. It shares its slot with text_load_font02_from, so
    // calling this again brings the language's own sheet back after a pack's.
    text_load_data_picture(&text_font_textures[FONT_SPRITE_SHEET], text_lang_file("font02.png"));
    text_font_sprite_setup(FONT_SPRITE_SHEET);
}

void text_load_font02_from(const char* path)
{
    tex_load_path(&text_font_textures[FONT_SPRITE_SHEET], path);
    text_font_sprite_setup(FONT_SPRITE_SHEET);
}

void lang_load_banners()
{
    // The list must be built first, since the loop below runs over lang_names.
    text_load_fonts();
    for (int i = 0; i < lang_count; i++)
        text_load_data_picture(&lang_banners[i], std::string("language/") + lang_names[i] + "/_banner.png");
}

void text_release_textures()
{
    for (TextureRecord& r : text_font_textures)
        tex_release(&r);
    for (TextureRecord& r : lang_banners)
        tex_release(&r);
}

// "en", "jp", then the other folders of the data tree's "language" in folder
// order, at most 8.
static void lang_build_list()
{
    std::memset(lang_names, 0, sizeof lang_names);
    std::strcpy(lang_names[0], "en");
    std::strcpy(lang_names[1], "jp");
    lang_count = 2;
    std::string folder;
    std::vector<FileEntry> found;
    if (!files_data_path("language", folder) || !files_list(folder.c_str(), "*", found))
        return;
    for (const FileEntry& f : found) {
        // The tree comes from Windows, where "EN" is the folder "en".
        if (!f.is_folder || strcasecmp(f.name.c_str(), "en") == 0 || strcasecmp(f.name.c_str(), "jp") == 0)
            continue;
        // strncpy writes no terminator for a name of 32 characters or more; the 33rd byte, zeroed
        // above, ends it.
        std::strncpy(lang_names[lang_count], f.name.c_str(), LANG_NAME_MAX);
        lang_count++;
        // Checked after each addition, so the next index is at most 7: two fixed names and up to
        // six folders.
        if (lang_count > LANG_MAX - 1)
            break;
    }
}

// The language list and the current language within it.
static void lang_choose()
{
    lang_build_list();
    if (language_index >= lang_count)
        language_index = 0;
}

bool lang_texts_present()
{
    // More than a query: it rebuilds the list and may set language_index back to 0, but loads
    // nothing.
    lang_choose();
    std::string path;
    return files_data_path(text_lang_file("script_code.dat"), path) && files_exists(path.c_str());
}

bool lang_init()
{
    // Comes first because the paths of the fonts and tables are made from the language chosen
    // here.
    lang_choose();
    lang_load_banners();
    bool loaded = text_load_base_tables();
    text_colour[0] = text_colour[1] = text_colour[2] = 0;
    text_colour[3] = 255;
    // If the table could not be read this is the empty line, the three reads give 0 and the
    // default colour is black.
    const TextLine* colour = text_get_line(4, 50);
    for (int i = 0; i < 3; i++) {
        uint16_t v = 0;
        scriptdata_get_number(colour, i + 1, &v);
        text_default_colour[i] = v;
    }
    // Set even when the table failed to load. Until then the drawer ignores colour code 74.
    text_ready = 1;
    return loaded;
}

// ---- sprite records of callers ----

void lang_banner_sprite_init(SpriteRecord* sprite, int32_t language)
{
    // Static, so that the address handed to the sprite stays valid after the call.
    static TextureRecord none = {};
    sprite_init_on_texture(sprite, language >= 0 && language < LANG_MAX ? &lang_banners[language] : &none);
}

void text_font_sprite_init(SpriteRecord* sprite)
{
    // Unlike text_font_sprite_setup, this leaves the caller's sprite with the size the init gives
    // it, not the 21 x 21 cell.
    sprite_init_on_texture(sprite, &text_font_textures[FONT_SPRITE_ATLAS0]);
}

void text_font_sprite_init_ex(SpriteRecord* sprite, int32_t second_atlas)
{
    sprite_init_on_texture(sprite, &text_font_textures[second_atlas ? FONT_SPRITE_ATLAS1 : FONT_SPRITE_ATLAS0]);
}

// ---- the ASCII drawer's work block ----

void text_alloc_work_block()
{
    // Needs main_heap to exist already. If the block stays null, text_set_ascii_colour does
    // nothing and the ASCII drawer leaves gx_font_colour as it is.
    text_ascii_work = main_heap ? static_cast<TextAsciiWork*>(heap_alloc(main_heap, sizeof(TextAsciiWork))) : nullptr;
    if (text_ascii_work)
        *text_ascii_work = TextAsciiWork{255, 255, 255, 0x00FFFFFFu};
}
