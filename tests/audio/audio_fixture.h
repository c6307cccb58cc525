// A clean audio start for every test: a data tree of its own, the main heap, and
// every audio module at its start-up state (the engine, when a test starts it, is
// shut down afterwards).
#pragma once
#include <FAudio.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/bgm_stream.h"
#include "audio/se.h"
#include "audio/snd.h"
#include "core/heap.h"
#include "data/datafile.h"
#include "support/temp_dirs.h"
#include "support/wav_writer.h"
#include "world/flags.h"

struct AudioTest : ::testing::Test {
    TempDataDir data;

    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless told otherwise
        snd_reset();
        heap_reset_all();
        main_heap = heap_create(8u << 20);
        datafile_reset();
        file_layer_ready = 1;
        flags_reset();
    }
    void TearDown() override
    {
        snd_reset();
        datafile_reset();
        flags_reset();
        heap_reset_all();
    }

    void write_wav(const std::string& folder, int id, const WavSpec& shape)
    {
        char name[16];
        std::snprintf(name, sizeof name, "/se%02x.wav", id);
        std::vector<uint8_t> bytes = wav_bytes(shape);
        data.write(folder + name, bytes.data(), bytes.size());
    }

    // The sound step once every 16 ms until pred holds or ms have passed.
    static bool frames_until(const std::function<bool()>& pred, int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            snd_frame_update();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return true;
    }
    // n sound steps 16 ms apart.
    static void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            snd_frame_update();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
};

// A mono 16-bit tone of frames at rate.
inline WavSpec tone_wav(uint32_t frames, uint32_t rate = 22050, double freq = 1000.0, double amplitude = 0.5)
{
    WavSpec w;
    w.rate = rate;
    w.pcm = wav_sine_pcm16(frames, 1, freq, rate, amplitude);
    return w;
}
