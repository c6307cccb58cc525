#include "audio/bgm.h"

char* bgm_pack_names[BGM_PACK_MAX] = {};
uint16_t bgm_pack_count = 0;
uint16_t bgm_pack_index = 0;
int32_t bgm_current_track = -1;
int32_t bgm_requested_track = -1;
int32_t bgm_state = 0;
std::atomic<uint8_t> bgm_thread_state{0};

void bgm_reset()
{
    for (char*& name : bgm_pack_names)
        name = nullptr;
    bgm_pack_count = 0;
    bgm_pack_index = 0;
    bgm_current_track = -1;
    bgm_requested_track = -1;
    bgm_state = 0;
    bgm_thread_state.store(0);
}

// PENDING: list the music packs: every folder of "./data/music/*" whose "pack.dat"
// opens becomes a "music/<folder>" name, at most 8. Until then there are none.
void bgm_scan_packs() {}

// PENDING: free the current track list, make the pack current (0 when the index is
// not below the count) and parse its "pack.dat". Returns the number of tracks.
int32_t bgm_load_pack(int32_t)
{
    return 0;
}

// PENDING: when the music thread is streaming (2), ask it to stop (3).
int32_t bgm_request_stop()
{
    return 0;
}

// PENDING: request a track of the current pack to play, fade out, pause or resume.
void bgm_request(int32_t, int32_t, int32_t) {}

// PENDING: set the music voice's volume (0..1) when the voice exists.
void bgm_set_voice_volume(float) {}
