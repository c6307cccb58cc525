// Sound effects on the 16 prioritised voices. Game thread only, but for the
// reverb parameters, which each voice's effect takes up on the mixer's thread.
#pragma once
#include <FAPO.h>
#include <FAudio.h>
#include <FAudioFX.h>

#include <cstdint>

#include "audio/bank.h"

enum : int { SE_VOICE_COUNT = 16 };

enum : uint8_t {
    SE_VOICE_FREE = 1,
    SE_VOICE_PLAYING = 2,
    SE_VOICE_STARTING = 4,  // starts at the next sound step
};

// One voice: a source voice with its own reverb, feeding a two-channel submix that
// carries the voice's volume and pan.
struct SeVoice {
    FAudioSourceVoice* source;  // null when not built
    FAudioSubmixVoice* submix;
    FAudioBuffer buffer;
    int32_t key;       // the sound id playing, -1 when free
    int32_t priority;  // -1 when free
    uint32_t sequence; // the start counter's value when it started
    uint8_t state;     // SE_VOICE_*
    bool reverb;       // the source has its reverb effect
};

extern SeVoice se_voices[SE_VOICE_COUNT];
extern bool se_voices_ready;  // allocated with the engine
extern float se_volume;       // 0..1, every source voice
extern uint32_t se_next_sequence;

// Test tap: when set, sees every request se_play_entry gets, before it is played
// or refused (tests log sounds without an audio engine). se_reset clears it.
using SeRequestTap = void (*)(int key, int priority, float volume, float pitch, float pan);
extern SeRequestTap se_request_tap;

// Makes the reverb effect a voice wraps (FAudioCreateReverb's signature); tests
// put a spy around the real one. se_reset puts FAudioCreateReverb back.
using SeReverbMaker = uint32_t (*)(FAPO** effect, uint32_t flags);
extern SeReverbMaker se_reverb_maker;

// New reverb parameters for every built voice: each voice's effect takes them
// at the start of its next mixer pass. A voice built later starts with them.
void se_publish_reverb(const FAudioFXReverbParameters& params);

// Sound id at volume 100/127, pitch 0 and centre pan; the voice index or -1.
int se_play(int id, int priority);
// pan code 0 left, 0x40 centre, 0x7F right, else code / 127; volume 0..127; pitch
// in quarter units (16-bit).
int se_play_ex(int id, int pan_code, int priority, int volume, int pitch);
// Priority 15, centre pan and a random pitch of 0 or +-100, 200, 300 or 400.
int se_play_random_pitch(int id, int volume);
// Plays entry under key on a voice chosen by priority (volume 0..1, pitch offset in
// cents around 1200, pan 0..1); the voice index or -1.
int se_play_entry(const SoundBankEntry* entry, int key, int priority, float volume, float pitch, float pan);
bool se_voice_start(const SoundBankEntry* entry, int key, int voice, int priority, float volume, float pitch,
                    float pan);
// Once per frame from the sound step.
void se_voices_update();

// Frees the voice; a looping sound also stops at once, a one-shot plays out. 0 when
// a looping sound was stopped, -1 otherwise.
int se_voice_stop(int voice);
void se_stop_all();

void se_voice_apply_volume(int voice, float volume);
void se_voice_apply_pan(int voice, float pan);
void se_voice_apply_pitch(int voice, float pitch);
void se_voice_set_volume(int voice, int volume);
void se_voice_set_pan(int voice, int pan_code);
void se_voice_set_pitch(int pitch, int voice);
int se_voice_get_volume(int voice);
void se_set_master_volume(float volume);
void se_set_volume_percent(int percent);
int se_get_volume_percent();

float se_pan_from_code(int code);

// The records back to free and unbuilt (voices are forgotten, not destroyed), for tests.
void se_reset();
// Destroys every voice's source and submix (engine shutdown).
void se_destroy_voices();
// Stops and destroys every built voice that plays samples of bank's 167 entries,
// playing out or not, before the bank's memory goes back to the arena.
void se_destroy_voices_of_bank(const SoundBankEntry* bank);
