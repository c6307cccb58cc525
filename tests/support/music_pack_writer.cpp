/*
 * Writes a music pack by generating a sine track for each entry and then the pack.dat that lists
 * them. music_pack_write only puts "music/" before the folder and hands over to
 * music_pack_write_in.
 */
#include "support/music_pack_writer.h"

#include <cstdio>

#include "support/ogg_writer.h"
#include "support/temp_dirs.h"

std::string pack_dat_text(const std::string& title, const std::string& prefix, const std::vector<std::string>& lines,
                          const std::string& eol)
{
    std::string text = title + eol + prefix + eol;
    for (const std::string& line : lines)
        text += line + eol;
    return text;
}

bool music_pack_write(const std::string& data_root, const std::string& folder, const std::string& title,
                      const std::vector<MusicPackTrack>& tracks)
{
    return music_pack_write_in(data_root, "music/" + folder, title, tracks);
}

bool music_pack_write_in(const std::string& data_root, const std::string& folder, const std::string& title,
                         const std::vector<MusicPackTrack>& tracks)
{
    std::string dir = data_root + "/" + folder;
    std::vector<std::string> lines;
    for (size_t k = 0; k < tracks.size(); k++) {
        const MusicPackTrack& t = tracks[k];
        // Added even when the track file is left out, so later lines keep matching their track
        // numbers, which count from 00.
        lines.push_back(t.loop_line);
        char name[32];
        std::snprintf(name, sizeof name, "/bgm%02zu.ogg", k);
        if (t.write_file && !ogg_write_file(dir + name, t.channels, t.rate, ogg_sine(t.frames, t.channels, t.freq, t.rate, 0.5)))
            return false;
    }
    // The prefix starts with "data/" whatever data_root is, so the pack reads correctly only where
    // the tree is reached as data.
    std::string text = pack_dat_text(title, "data/" + folder + "/bgm", lines);
    return temp_write_file(dir + "/pack.dat", text.data(), text.size());
}
