// Music packs for fixtures: a "pack.dat" and its Ogg Vorbis tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MusicPackTrack {
    uint32_t frames = 22050;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    double freq = 440.0;
    std::string loop_line;  // "start,end", as the pack file has it
    bool write_file = true; // false leaves the track file missing
};

// "pack.dat": the title, the prefix and one line per track, each ended by eol.
std::string pack_dat_text(const std::string& title, const std::string& prefix, const std::vector<std::string>& lines,
                          const std::string& eol = "\n");

// Writes data_root/music/<folder>/pack.dat and the tracks "bgm%02d.ogg" beside it,
// named from the working folder as the game names them ("data/music/<folder>/bgm").
bool music_pack_write(const std::string& data_root, const std::string& folder, const std::string& title,
                      const std::vector<MusicPackTrack>& tracks);
// The same in any folder of the data tree (an extra pack's "ex/<pack>/music").
bool music_pack_write_in(const std::string& data_root, const std::string& folder, const std::string& title,
                         const std::vector<MusicPackTrack>& tracks);
