// Music packs, the streaming thread and the music requests.
#pragma once
#include <atomic>
#include <cstdint>

enum : int { BGM_PACK_MAX = 8 };

// The music packs: "music/<folder>" names (main-heap strings), their count and the
// current pack (the "Sound" setting).
extern char* bgm_pack_names[BGM_PACK_MAX];
extern uint16_t bgm_pack_count;
extern uint16_t bgm_pack_index;

// The current and the requested track (-1 none) and the music state of the sound step.
extern int32_t bgm_current_track;
extern int32_t bgm_requested_track;
extern int32_t bgm_state;
// Shared with the music thread: 0 ended, 1 idle, 2 streaming, 3 stop requested,
// 4 start requested, 5 pause requested, 6 resume requested, 255 quit requested.
extern std::atomic<uint8_t> bgm_thread_state;

// Start-up state of the storage above (the names are forgotten, not freed), for tests.
void bgm_reset();

// PENDING: the music packs, the streaming thread and the music requests are not built yet.
void bgm_scan_packs();
int32_t bgm_load_pack(int32_t index);
int32_t bgm_request_stop();
void bgm_request(int32_t track, int32_t mode, int32_t fade_frames);
void bgm_set_voice_volume(float volume);
