// The demo's sound: a bank of short generated tones (the five looping sounds long
// enough for their loop points) and the music pack: the fields' two short looping
// tracks and the tracks the other writers claim (the guardian rooms' among them).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/demo/claims.h"
#include "support/music_pack_writer.h"
#include "support/ogg_writer.h"
#include "support/temp_dirs.h"
#include "support/wav_writer.h"

static constexpr uint32_t DEMO_RATE = 22050;

// A decaying blip, higher for higher ids, 8-bit so the bank stays small.
static WavSpec demo_blip(int id)
{
    WavSpec w;
    w.rate = DEMO_RATE;
    w.bits = 8;
    const uint32_t frames = DEMO_RATE / 16;
    double freq = 220.0 * std::pow(2.0, (id % 36) / 12.0);
    for (uint32_t i = 0; i < frames; i++) {
        double env = 1.0 - double(i) / frames;
        w.pcm.push_back(uint8_t(128 + std::lround(90.0 * env * std::sin(2.0 * M_PI * freq * i / DEMO_RATE))));
    }
    return w;
}

// A steady hum with a soft start, as long as its loop end needs.
static WavSpec demo_hum(int id, uint32_t frames)
{
    WavSpec w;
    w.rate = DEMO_RATE;
    w.bits = 8;
    double freq = 110.0 + id;
    for (uint32_t i = 0; i < frames; i++) {
        double env = i < 2000 ? i / 2000.0 : 1.0;
        w.pcm.push_back(uint8_t(128 + std::lround(50.0 * env * std::sin(2.0 * M_PI * freq * i / DEMO_RATE))));
    }
    return w;
}

// notes (semitones above A3, -1 a rest), each a quarter second, as 16-bit mono.
static std::vector<int16_t> demo_tune(const std::vector<int>& notes)
{
    const uint32_t note_frames = DEMO_RATE / 4;
    std::vector<int16_t> out;
    for (int n : notes) {
        double freq = 220.0 * std::pow(2.0, n / 12.0);
        for (uint32_t i = 0; i < note_frames; i++) {
            double env = n < 0 ? 0.0 : std::exp(-3.0 * i / note_frames);
            out.push_back(int16_t(std::lround(9000.0 * env * std::sin(2.0 * M_PI * freq * i / DEMO_RATE))));
        }
    }
    return out;
}

// A second pack for the configuration page to switch to: the same two tunes an
// octave higher.
static bool demo_write_second_music_pack(const std::string& data, const std::vector<int>& first,
                                         const std::vector<int>& second)
{
    auto up = [](std::vector<int> notes) {
        for (int& n : notes)
            n = n < 0 ? n : n + 12;
        return notes;
    };
    const std::string dir = data + "/music/bright";
    if (!ogg_write_file(dir + "/bgm00.ogg", 1, DEMO_RATE, demo_tune(up(first))) ||
        !ogg_write_file(dir + "/bgm01.ogg", 1, DEMO_RATE, demo_tune(up(second))))
        return false;
    std::string pack = pack_dat_text("Bright", "data/music/bright/bgm", {"44100,88200", "22050,66150"});
    return temp_write_file(dir + "/pack.dat", pack.data(), pack.size());
}

bool demo_write_audio(const std::string& data, DemoClaims& claims)
{
    struct Loop {
        int id;
        uint32_t end;
    };
    const Loop loops[] = {{0x0A, 36479}, {0x37, 38662}, {0x38, 31402}, {0x5C, 15744}, {0x9B, 26487}};
    for (int id = 0; id < 167; id++) {
        WavSpec w = demo_blip(id);
        for (const Loop& l : loops)
            if (l.id == id)
                w = demo_hum(id, l.end + 1);
        char name[32];
        std::snprintf(name, sizeof name, "/sound/se%02x.wav", id);
        if (!wav_write_file(data + name, w))
            return false;
    }

    // Two tracks of a few seconds, each looping back past its first bar; the
    // tracks other writers claim follow, each looping over its second half. The
    // pack's lines run to the last claimed track; a line nobody claims has no file.
    const std::vector<int> first = {0, 4, 7, 12, 7, 4, 0, -1, 2, 5, 9, 14, 9, 5, 2, -1};
    const std::vector<int> second = {12, 11, 9, 7, 9, 11, 12, -1, 7, 5, 4, 2};
    claims.track(0, first, "the fields' music");
    claims.track(1, second, "the fields' music");
    const std::string dir = data + "/music/standard";
    std::vector<std::string> lines(size_t(claims.tracks.rbegin()->first + 1), "0,0");
    lines[0] = "44100,88200";
    lines[1] = "22050,66150";
    for (const auto& [number, track] : claims.tracks) {
        char name[32];
        std::snprintf(name, sizeof name, "/bgm%02d.ogg", number);
        if (!ogg_write_file(dir + name, 1, DEMO_RATE, demo_tune(track.notes)))
            return false;
        if (number > 1) {
            const uint32_t frames = uint32_t(track.notes.size()) * (DEMO_RATE / 4);
            lines[size_t(number)] = std::to_string(frames / 2) + "," + std::to_string(frames);
        }
    }
    std::string pack = pack_dat_text("Standard", "data/music/standard/bgm", lines);
    return temp_write_file(dir + "/pack.dat", pack.data(), pack.size()) &&
           demo_write_second_music_pack(data, first, second);
}
