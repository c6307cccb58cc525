#include "data/text.h"

uint8_t language_index = 0;

void text_reset()
{
    language_index = 0;
}

// PENDING: free the base table and "grif.dat", read "language\%s\script_code.dat"
// and "language\%s\grif.dat" of the current language, index the table, reload the
// pack table and let the world copy its script values. False when the table is missing.
bool text_load_base_tables()
{
    return false;
}

// PENDING: (re)create the textures of "data/language/%s/font00.png" and "font01.png"
// of the current language and set their sprite records.
void text_load_fonts() {}

// PENDING: (re)create the picture sheet from "data/language/%s/font02.png" and set its sprite record.
void text_load_font02() {}

// PENDING: the same as text_load_font02 from the given file (an extra pack's own sheet).
void text_load_font02_from(const char*) {}

// PENDING: list the language folders ("en", "jp", then the others), take the
// current one from language_index, load its base tables and its fonts.
void lang_init() {}

// PENDING: (re)load the banner picture of every language.
void lang_load_banners() {}

// PENDING: release the textures of the fonts and the picture sheet (device loss, exit).
void text_release_textures() {}

// PENDING: allocate the work block of the system font and the ASCII text drawer
// from the main heap.
void text_alloc_work_block() {}
