// The per-frame sound step, the audio engine's start and shutdown.
#pragma once
#include <atomic>
#include <cstdint>

// The music level the quit fade lowers (the service thread steps it while the
// game thread ends); audio start-up sets it to 100.
extern std::atomic<int32_t> snd_quit_fade_level;

// PENDING: the music requests and the sound step are not built yet.
void snd_frame_update();

// PENDING: the audio engine is not built yet.
bool snd_init();
void snd_shutdown();
void snd_stop_all();
