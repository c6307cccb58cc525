// Languages, text tables and fonts.
#pragma once
#include <cstdint>

// The "Language" setting: index into the language list (0 "en", 1 "jp", ...).
extern uint8_t language_index;

// Start-up state, for tests.
void text_reset();

// PENDING: the text tables and fonts are not built yet.
bool text_load_base_tables();
void text_load_fonts();
void text_load_font02();
void text_load_font02_from(const char* path);
void lang_init();
void lang_load_banners();
void text_release_textures();
void text_alloc_work_block();
