// Extra packs ("ex/<folder>" of a data tree) for fixtures and the demo data tree:
// start settings, titles, the picture list, maps, animations, sounds, music,
// texts and picture sheets, each written only when the description holds it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/map_writer.h"
#include "support/mdd_writer.h"
#include "support/music_pack_writer.h"
#include "support/text_writer.h"
#include "support/wav_writer.h"

// What "data/stage.dat" holds, as the values of its number lists.
struct ExtraPackStage {
    uint16_t life = 0;
    std::vector<uint16_t> items;  // settings 1 to 25 in order; the missing ones 0
    uint16_t field = 0, room = 0, screen = 0;
    uint16_t x = 0, y = 0;
    uint16_t switch_a = 0;
    uint16_t separate_fields = 0;
    bool item_entry = true;  // false writes two entries only
    std::vector<std::pair<uint16_t, uint16_t>> extra_items;  // item, mode
};

// The entries of a "stage.dat".
std::vector<TextCodes> extra_pack_stage_entries(const ExtraPackStage& stage);
// The entries of a "title.dat": the title, then the description.
std::vector<TextCodes> extra_pack_title_entries(const std::string& title, const std::string& description);

struct ExtraPackDesc {
    std::string folder;
    std::vector<TextCodes> stage;  // "data/stage.dat"
    std::vector<std::pair<std::string, std::vector<TextCodes>>> titles;  // language, "title.dat"
    std::vector<std::pair<std::string, std::string>> list_rows;          // "data/list.dat"
    // "mapdata/map%02u.msd"; the placement file gets one field more, a copy of
    // the first, as the pack world reads the first map once more.
    std::vector<MapFieldDesc> maps;
    bool shop = true;  // "mapdata/shop.msd", one empty screen
    std::vector<MddFileDesc> anims;                   // "anime/1000.mdd" onward
    std::vector<std::pair<int, WavSpec>> sounds;      // id, "sound/se%02x.wav"
    std::vector<MusicPackTrack> music;                // "music/pack.dat" and its tracks
    std::vector<std::pair<std::string, std::vector<TextCodes>>> texts;  // language, "script_code.dat"
    std::vector<std::string> sheets;  // languages with a "font02.png" of their own
};

// Writes the pack under data_root; false when a file cannot be written.
bool extra_pack_write(const std::string& data_root, const ExtraPackDesc& pack);
