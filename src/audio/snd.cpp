#include "audio/snd.h"

std::atomic<int32_t> snd_quit_fade_level{100};

// PENDING: once per frame: start pending voices and retire finished ones
// (se_voices_update), then step the music requests and fades.
void snd_frame_update() {}

// PENDING: music gain, fade volume and music volume 1; the quit fade level 100;
// track counts 0, pack index 0; create the 16 MB sound arena; start the engine
// (snd_engine_init: engine, mastering voice, 16 voice records, the music thread,
// se_volume 1, the reverb parameters); keep the reverb base values. Until then
// there is no sound and start-up goes on without it.
bool snd_init()
{
    snd_quit_fade_level.store(100);
    return false;
}

// PENDING: snd_engine_shutdown (the music thread asked to quit and waited for,
// the music voice and file closed, the engine released, the voice records freed),
// then destroy the sound arena.
void snd_shutdown() {}

// PENDING: se_stop_all, current music track -1, and a stop request to a
// streaming music thread.
void snd_stop_all() {}
