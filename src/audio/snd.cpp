/*
 * Brings the audio engine up and down and holds the reverb setting that the sound-effect voices
 * share. snd_init makes the sound arena, then snd_engine_init builds the engine, the mastering
 * voice and the music stream in that order, undoing the earlier steps when a later one fails.
 * Shutdown goes the other way: music and effect voices go before the engine, and the arena goes
 * last. Placement values are scaled, then clamped and published to the voices by snd_set_reverb.
 */
#include "audio/snd.h"

#include <cstdio>

#include "audio/bank.h"
#include "audio/bgm.h"
#include "audio/bgm_stream.h"
#include "audio/se.h"
#include "audio/snd_memory.h"
#include "core/heap.h"

FAudio* xaudio2 = nullptr;
FAudioMasteringVoice* snd_mastering_voice = nullptr;
FAudioFXReverbParameters reverb_params = {};
float reverb_base_wet = 0.0f;
float reverb_base_density = 0.0f;
float reverb_base_room_size = 0.0f;
std::atomic<int32_t> snd_quit_fade_level{100};

void snd_default_reverb(FAudioFXReverbParameters* params)
{
    FAudioFXReverbI3DL2Parameters corridor = FAUDIOFX_I3DL2_PRESET_STONECORRIDOR;
    ReverbConvertI3DL2ToNative(&corridor, params);
    // These must follow the conversion, which fills the same fields; a mix of 0 leaves only the
    // dry signal.
    params->WetDryMix = 0.0f;
    params->RoomFilterMain = 0.0f;
    params->ReflectionsGain = 10.0f;
    params->ReverbGain = 10.0f;
}

uint32_t snd_create_engine()
{
    return FAudioCreateWithCustomAllocatorEXT(&xaudio2, 0, FAUDIO_DEFAULT_PROCESSOR, snd_memory_alloc,
                                              snd_memory_free, snd_memory_realloc);
}

static void snd_release_engine()
{
    // The mastering voice belongs to the engine, so it goes first; the null tests let a
    // half-finished start-up end here too.
    if (snd_mastering_voice)
        FAudioVoice_DestroyVoice(snd_mastering_voice);
    snd_mastering_voice = nullptr;
    if (xaudio2)
        FAudio_Release(xaudio2);
    xaudio2 = nullptr;
}

bool snd_engine_init()
{
    uint32_t r = snd_create_engine();
    if (r != 0) {
        std::fprintf(stderr, "Failed to init XAudio2 engine: %#X\n", r);
        xaudio2 = nullptr;
        return false;
    }
    r = FAudio_CreateMasteringVoice(xaudio2, &snd_mastering_voice, FAUDIO_DEFAULT_CHANNELS,
                                    FAUDIO_DEFAULT_SAMPLERATE, 0, 0, nullptr);
    if (r != 0) {
        std::fprintf(stderr, "Failed creating mastering voice: %#X\n", r);
        // Nulled so that snd_release_engine skips a voice that was never made.
        snd_mastering_voice = nullptr;
        snd_release_engine();
        return false;
    }
    se_reset();
    se_voices_ready = true;
    if (!bgm_stream_start()) {
        se_voices_ready = false;
        snd_release_engine();
        return false;
    }
    se_volume = 1.0f;
    snd_default_reverb(&reverb_params);
    return true;
}

void snd_engine_shutdown()
{
    bgm_stream_quit();
    bgm_close_voice();
    se_destroy_voices();
    se_reset();
    snd_release_engine();
}

bool snd_init()
{
    bgm_gain = 1.0f;
    bgm_fade_volume = 1.0f;
    bgm_volume = 1.0f;
    snd_quit_fade_level.store(100);
    bgm_tracks.count = 0;
    bgm_extra_tracks.count = 0;
    bgm_pack_index = 0;
    sound_heap = heap_create(HEAP_SOUND_SIZE);
    bool ok = snd_engine_init();
    // Read only after the engine start has filled reverb_params; snd_set_reverb_scaled takes the
    // room size as its low end.
    reverb_base_wet = reverb_params.WetDryMix;
    reverb_base_density = reverb_params.Density;
    reverb_base_room_size = reverb_params.RoomSize;
    return ok;
}

void snd_shutdown()
{
    snd_engine_shutdown();
    // The banks and track lists live in the arena.
    heap_destroy(sound_heap);
    se_bank_reset();
    bgm_tracks = MusicTrackList{};
    bgm_extra_tracks = MusicTrackList{};
    bgm_stream.current.store(nullptr);
    bgm_stream.queued.store(nullptr);
}

void snd_stop_all()
{
    se_stop_all();
    bgm_current_track = -1;
    bgm_request_stop();
}

static float snd_clamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void snd_set_reverb(float wet, float density, float room_size)
{
    reverb_params.WetDryMix = snd_clamp(wet, 0.0f, 100.0f);
    reverb_params.Density = snd_clamp(density, 0.0f, 100.0f);
    reverb_params.RoomSize = snd_clamp(room_size, 1.0f, 100.0f);
    se_publish_reverb(reverb_params);
}

void snd_set_reverb_scaled(int32_t a, int32_t b, int32_t c)
{
    // At -452 for all three, wet is 50, density is 50 and the room is halfway between its default
    // and 100. At 0 the density is 0 while the other two reach 100.
    float wet = (float(a) / 904.0f + 1.0f) * 100.0f;
    float density = float(b) * -100.0f / 904.0f;
    float room = reverb_base_room_size + (100.0f - reverb_base_room_size) * (float(c) / 904.0f + 1.0f);
    snd_set_reverb(wet, density, room);
}

void snd_reset()
{
    if (xaudio2 || bgm_thread_state.load() != BGM_THREAD_ENDED)
        snd_engine_shutdown();
    // After snd_shutdown sound_heap is already null, which heap_destroy ignores.
    heap_destroy(sound_heap);
    se_bank_reset();
    se_reset();
    bgm_reset();
    reverb_params = FAudioFXReverbParameters{};
    reverb_base_wet = reverb_base_density = reverb_base_room_size = 0.0f;
    snd_quit_fade_level.store(100);
}
