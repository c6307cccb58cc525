// The audio engine's start and shutdown, the shared reverb and the per-frame sound step.
#pragma once
#include <FAudio.h>
#include <FAudioFX.h>

#include <atomic>
#include <cstdint>

// The engine and its mastering voice (null without sound).
extern FAudio* xaudio2;
extern FAudioMasteringVoice* snd_mastering_voice;
// The one reverb setting every sound-effect voice's reverb follows, and the values
// the default setting had, which the scaled setter works from.
extern FAudioFXReverbParameters reverb_params;
extern float reverb_base_wet;
extern float reverb_base_density;
extern float reverb_base_room_size;

// The music level the quit fade lowers (the service thread steps it while the
// game thread ends); audio start-up sets it to 100.
extern std::atomic<int32_t> snd_quit_fade_level;

// Once per frame before the update pass: starts the voices asked for since the last
// step, retires finished ones, and steps the music requests and fades.
void snd_frame_update();

// Music volumes 1, the sound arena, then the engine. False when there is no sound
// (the game goes on silent).
bool snd_init();
// The engine, its mastering voice, the 16 voice records and the music thread. The
// failures print the engine's debug texts on stderr.
bool snd_engine_init();
uint32_t snd_create_engine();
// The music thread asked to quit and joined, the music voice and file closed, the
// voices destroyed and the engine released.
void snd_engine_shutdown();
// snd_engine_shutdown, then the sound arena with the banks and track lists in it.
void snd_shutdown();
// Every sound-effect voice freed, no current music track, and a stop request to a
// streaming music thread.
void snd_stop_all();

// The default reverb: a stone corridor converted to native parameters, with the
// mix, the room filter and both gains set so it is silent until raised.
void snd_default_reverb(FAudioFXReverbParameters* params);
// wet and density 0..100, room size 1..100, applied to every built voice.
void snd_set_reverb(float wet, float density, float room_size);
// Placement values from -904 to 0 for the mix, the density and the room size.
void snd_set_reverb_scaled(int32_t a, int32_t b, int32_t c);

// Shuts down what runs and puts every audio module back to its start-up state, for
// tests.
void snd_reset();
