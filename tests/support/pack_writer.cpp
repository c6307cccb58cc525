/*
 * Turns a pack description into the files of one folder under ex/. The two entry builders shape
 * text tables for a caller to put in the description, and pack_write_table encodes such a table in
 * memory before writing it. extra_pack_write makes the folder first, then writes each part in turn
 * and stops at the first failure, leaving the files already written in place.
 */
#include "support/pack_writer.h"

#include <cstdio>

#include "support/list_writer.h"
#include "support/png_writer.h"
#include "support/temp_dirs.h"

std::vector<TextCodes> extra_pack_stage_entries(const ExtraPackStage& stage)
{
    // Indexes past the end read as 0, so a short list still fills its places: with three items,
    // run(0, 5) gives those three values and two zeros.
    auto item = [&](size_t n) { return n < stage.items.size() ? stage.items[n] : uint16_t(0); };
    auto run = [&](size_t first, size_t count) {
        std::vector<uint16_t> values;
        for (size_t n = first; n < first + count; n++)
            values.push_back(item(n));
        return text_number_list(values);
    };
    // run takes a first index and a count, so the first entry holds life, then settings 1 to 5, 6
    // to 15 and 16 to 25, each group on its own line.
    std::vector<TextCodes> entries = {
        text_join_lines({text_number_list({stage.life}), run(0, 5), run(5, 10), run(15, 10)}),
        text_join_lines({text_number_list({stage.field, stage.room, stage.screen}),
                         text_number_list({stage.x, stage.y}), text_number_list({stage.switch_a}),
                         text_number_list({stage.separate_fields})}),
    };
    // The flag decides, not the list: with item_entry set and no extra items, a third entry is
    // still added.
    if (stage.item_entry) {
        std::vector<TextCodes> lines;
        for (const auto& [id, mode] : stage.extra_items)
            lines.push_back(text_number_list({id, mode}));
        entries.push_back(text_join_lines(lines));
    }
    return entries;
}

std::vector<TextCodes> extra_pack_title_entries(const std::string& title, const std::string& description)
{
    return {text_ascii_codes(title), text_ascii_codes(description)};
}

static bool pack_write_table(const std::string& path, const std::vector<TextCodes>& entries)
{
    std::vector<uint8_t> bytes = text_table_bytes(entries);
    return temp_write_file(path, bytes.data(), bytes.size());
}

bool extra_pack_write(const std::string& data_root, const ExtraPackDesc& pack)
{
    const std::string rel = "ex/" + pack.folder;
    const std::string dir = data_root + "/" + rel;
    if (!temp_make_folders(dir))
        return false;
    if (!pack.stage.empty() && !pack_write_table(dir + "/data/stage.dat", pack.stage))
        return false;
    for (const auto& [lang, entries] : pack.titles)
        if (!pack_write_table(dir + "/language/" + lang + "/title.dat", entries))
            return false;
    for (const auto& [lang, entries] : pack.texts)
        if (!pack_write_table(dir + "/language/" + lang + "/script_code.dat", entries))
            return false;
    for (const std::string& lang : pack.sheets) {
        std::vector<uint8_t> px = png_solid_pixels(64, 64, 0x40C0A0FF);
        if (!png_write_file(dir + "/language/" + lang + "/font02.png", 64, 64, px.data()))
            return false;
    }
    if (!pack.list_rows.empty()) {
        std::string text = list_dat_text(pack.list_rows);
        if (!temp_write_file(dir + "/data/list.dat", text.data(), text.size()))
            return false;
    }
    auto write_map = [&](const std::string& name, const MapFieldDesc& field) {
        std::vector<uint8_t> bytes = map_msd_bytes(field);
        return temp_write_file(dir + "/mapdata/" + name, bytes.data(), bytes.size());
    };
    if (!pack.maps.empty()) {
        MapWorldDesc world;
        for (size_t i = 0; i < pack.maps.size(); i++) {
            char name[32];
            std::snprintf(name, sizeof name, "map%02zu.msd", i);
            if (!write_map(name, pack.maps[i]))
                return false;
            world.fields.push_back(pack.maps[i]);
        }
        // Added after the loop so that each field's index keeps matching its map file's number:
        // two maps give map00.msd and map01.msd but three fields, the last a copy of field 0.
        world.fields.push_back(pack.maps[0]);
        std::vector<uint8_t> rcd = map_rcd_bytes(world);
        if (!temp_write_file(dir + "/mapdata/script.rcd", rcd.data(), rcd.size()))
            return false;
    }
    if (pack.shop) {
        MapFieldDesc shop;
        shop.rooms.push_back(map_room(1, 1));
        if (!write_map("shop.msd", shop))
            return false;
    }
    for (size_t i = 0; i < pack.anims.size(); i++)
        if (!mdd_write_file(dir + "/anime/" + std::to_string(1000 + i) + ".mdd", pack.anims[i]))
            return false;
    for (const auto& [id, wav] : pack.sounds) {
        char name[32];
        // The id is written in hexadecimal, so 26 becomes se1a.wav, while the animation numbers
        // above are decimal.
        std::snprintf(name, sizeof name, "/sound/se%02x.wav", id);
        if (!wav_write_file(dir + name, wav))
            return false;
    }
    if (!pack.music.empty() && !music_pack_write_in(data_root, rel + "/music", pack.folder, pack.music))
        return false;
    return true;
}
