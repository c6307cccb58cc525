/*
 * Writes the same silent wave under each id's file name, then starts the audio engine and loads
 * the bank from those files; test_sound_on later looks for an id among the voices.
 */
#include "support/test_sounds.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bank.h"
#include "audio/se.h"
#include "audio/snd.h"
#include "data/datafile.h"
#include "support/temp_dirs.h"
#include "support/wav_writer.h"

void test_sounds_load(const TempDataDir& data, std::initializer_list<int> ids)
{
    // The 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    file_layer_ready = 1;
    // Two seconds, so a sound still holds its voice when a test looks.
    WavSpec wav;
    wav.rate = 20000;
    wav.bits = 8;
    wav.pcm = std::vector<uint8_t>(40000, 0x80);
    const std::vector<uint8_t> bytes = wav_bytes(wav);
    for (int id : ids) {
        char name[32];
        // The id is written in hex: 26 gives se1a.wav.
        std::snprintf(name, sizeof name, "sound/se%02x.wav", id);
        data.write(name, bytes.data(), bytes.size());
    }
    ASSERT_TRUE(snd_init());
    // Ids must differ, since a repeated one overwrites its own file yet counts twice here.
    ASSERT_EQ(se_load_bank("sound/", &se_bank, true), int(ids.size()));
}

bool test_sound_on(int id)
{
    // A matching key with a negative priority does not count.
    for (const SeVoice& v : se_voices)
        if (v.key == id && v.priority >= 0)
            return true;
    return false;
}
