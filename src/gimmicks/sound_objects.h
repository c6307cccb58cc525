// The placed objects that give a room its sound: the sound emitter (type 155)
// plays one sound after a delay, ramping its volume, pan and pitch; the sound
// source (type 189) keeps a sound going while its conditions hold and enters
// itself in task_channel_table, through which the source control (type 190)
// moves it to new values; the reverb object (type 188) sets the voices' shared
// reverb. None draws. Game thread only.
//
// A voice is kept as its index and the sequence it started with: a voice freed
// or reused since no longer counts as sounding and is never steered or stopped.
//
// Emitter slots (ints p0..p14): work[0] delay counter; work[1] voice; work[2] its
//   sequence; floats[0..2] volume, pan, pitch; [3..5] their ends; [6..8] steps.
// Source slots (ints p0..p6): work[0] ramp counter; work[1] ramp length;
//   work[2..4] target volume, pan, pitch; work[5] voice (-1 none); work[6] muted
//   mark; work[7] the voice's sequence; floats[0..2] volume, pan, pitch;
//   floats[3..5] steps (floats[3] also the fade-out step); floats[6] applied volume.
// Control slots (ints p0..p4): ptrs[0] the source; work[0] its serial (-1 none).
// Fade task: ints[0] voice, [1] frames, [2] the voice's sequence; floats[0]
//   volume, [1] step.
#pragma once
#include <cstdint>

struct Task;

enum : int32_t {
    GIM_EMITTER_RAMPING = 0,
    GIM_EMITTER_PLAYED = 1,
    GIM_EMITTER_REARMING = 2,
    GIM_EMITTER_WAITING = 10,
    GIM_SOURCE_SOUNDING = 0,
    GIM_SOURCE_RAMP_REQUESTED = 1,
    GIM_SOURCE_RAMPING = 2,
    GIM_SOURCE_FADING = 3,
    GIM_SOURCE_STOPPED = 4,
    GIM_SOUND_APPLY = 0,  // control and reverb
    GIM_SOUND_APPLIED = 1,
    GIM_SOUND_REARMING = 2,
    GIM_SOURCE_UNSHOPPED = 92,  // the entry that keeps its volume under the shop window
    GIM_SOUND_FADE_LIST = 59,
    GIM_SOUND_FADE_FRAMES = 30,
};

enum : int {
    GIM_EMITTER_WORK_DELAY = 0,
    GIM_EMITTER_WORK_VOICE = 1,
    GIM_EMITTER_WORK_SEQUENCE = 2,
    GIM_SOURCE_WORK_RAMP = 0,
    GIM_SOURCE_WORK_LENGTH = 1,
    GIM_SOURCE_WORK_TARGET_VOLUME = 2,
    GIM_SOURCE_WORK_TARGET_PAN = 3,
    GIM_SOURCE_WORK_TARGET_PITCH = 4,
    GIM_SOURCE_WORK_VOICE = 5,
    GIM_SOURCE_WORK_MUTED = 6,
    GIM_SOURCE_WORK_SEQUENCE = 7,
    GIM_SOURCE_FLOAT_VOLUME = 0,
    GIM_SOURCE_FLOAT_PAN = 1,
    GIM_SOURCE_FLOAT_PITCH = 2,
    GIM_SOURCE_FLOAT_STEP = 3,
    GIM_SOURCE_FLOAT_APPLIED = 6,
};

// Flag-word bits the sources read.
enum : uint32_t {
    GIM_FW0_TIME_STOPPED = 0x800,   // word 0
    GIM_FW3_SHOP_OPEN = 0x800000,   // word 3: every source but entry 92 sinks
    GIM_FW3_END_SOURCES = 0x1000000, // word 3: every source ends
};

// Whether the voice started with that sequence still sounds.
bool gim_voice_sounding(int32_t voice, int32_t sequence);

// Type 155.
void gim_sound_emitter_create(Task* task);
void gim_sound_emitter_init_ramps(Task* task);
bool gim_sound_emitter_update(Task* task);

// Type 189.
void gim_sound_source_create(Task* task);
bool gim_sound_source_check_conditions(Task* task);
bool gim_sound_source_update(Task* task);
void gim_sound_source_destroy(Task* task);
void gim_sound_fade_create(Task* task);
bool gim_sound_fade_update(Task* task);

// Type 190.
void gim_sound_source_control_create(Task* task);
bool gim_sound_source_control_update(Task* task);

// Type 188.
void gim_reverb_create(Task* task);
bool gim_reverb_update(Task* task);
