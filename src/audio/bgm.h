// Music packs, their track lists, and the music requests stepped once per frame.
// Game thread only, but for the thread state word and the voice volume.
#pragma once
#include <FAudio.h>

#include <atomic>
#include <cstdint>

enum : int {
    BGM_PACK_MAX = 8,
    BGM_TRACK_MAX = 1000,  // track numbers from here address the extra pack's list
};

// The music thread's state word: the game thread asks for 3 to 6 and 255, the music
// thread answers with 0 to 2. 7 marks a track being opened by one of the two.
enum : uint8_t {
    BGM_THREAD_ENDED = 0,
    BGM_THREAD_IDLE = 1,
    BGM_THREAD_STREAMING = 2,
    BGM_THREAD_STOP = 3,
    BGM_THREAD_START = 4,
    BGM_THREAD_PAUSE = 5,
    BGM_THREAD_RESUME = 6,
    BGM_THREAD_OPENING = 7,
    BGM_THREAD_QUIT = 255,
};

// bgm_state, the music state of the sound step.
enum : int32_t {
    BGM_IDLE = 0,
    BGM_START = 1,
    BGM_PAUSED = 2,
    BGM_PLAYING = 4,
    BGM_FADE_OUT = 5,
    BGM_FADE_IN = 6,
};

// bgm_request modes.
enum : int32_t {
    BGM_MODE_STOP = 0,
    BGM_MODE_PLAY = 1,
    BGM_MODE_PAUSE = 2,
    BGM_MODE_PLAY_KEEP = 4,
    BGM_MODE_RESUME = 5,
    BGM_MODE_RESUME_ALT = 6,
};

// Flag word 4 bit that holds music requests to their track (a time stop).
constexpr uint32_t BGM_FW4_HOLD = 0x100;

// One track line of a pack: the file's path as formed from the pack's prefix, the
// format its decoder reports (tag 0 when it did not open), and its loop in samples.
struct MusicTrack {
    char* path;
    FAudioWaveFormatEx format;
    int32_t loop_start;
    int32_t loop_end;  // 0: no loop end
};

// A pack's tracks (sound arena): one record per track line, and the number of
// tracks that opened, which bounds the track numbers.
struct MusicTrackList {
    MusicTrack* tracks;
    int32_t records;
    int32_t count;
    char* title;  // the pack's first line
};

// The music packs: "music/<folder>" names (main-heap strings), their count and the
// current pack (the "Sound" setting).
extern char* bgm_pack_names[BGM_PACK_MAX];
extern uint16_t bgm_pack_count;
extern uint16_t bgm_pack_index;
extern MusicTrackList bgm_tracks;        // the current pack's
extern MusicTrackList bgm_extra_tracks;  // the active extra pack's

// The current and the requested track (-1 none) and the music state of the sound step.
extern int32_t bgm_current_track;
extern int32_t bgm_requested_track;
extern int32_t bgm_state;
extern int32_t bgm_follow_state;  // taken when a fade ends
extern int32_t bgm_fade_frames;
extern float bgm_fade_step;
extern float bgm_fade_volume;
extern float bgm_volume;  // the player's music volume 0..1
extern float bgm_gain;    // the extra music gain 0..1
// Shared with the music thread (BGM_THREAD_*).
extern std::atomic<uint8_t> bgm_thread_state;

// Start-up state of the music state above (pack names and track lists are forgotten,
// not freed), for tests.
void bgm_reset();

// Lists the packs: every folder of "./data/music/*" whose "pack.dat" is there, at most 8.
void bgm_scan_packs();
// Frees the current track list, makes the pack current (0 when the index is not
// below the count) and reads its "pack.dat". Returns the number of tracks.
int32_t bgm_load_pack(int32_t index);
// Reads a "pack.dat" from the data tree into list (freeing what it held) and opens
// each track for its format. Returns the number of tracks that opened.
int32_t bgm_parse_pack_list(MusicTrackList* list, const char* path);
// The lines of a "pack.dat" into list: title, track paths and loop points. Returns
// the number of track records.
int32_t bgm_pack_parse(const char* text, MusicTrackList* list);
// Frees a track list (paths, title and array) into the sound arena.
void bgm_free_track_list(MusicTrackList* list);
// Frees the extra pack's list; a track of it that plays or is asked for is
// stopped first (waiting until the music thread rests) and forgotten.
void bgm_free_extra_tracks();
// Changes the current pack while the game runs and restarts the current track
// number from it.
void bgm_switch_pack(int32_t index);
// The record a track number plays (the extra pack's list from 1000), or null.
MusicTrack* bgm_track_record(int32_t track);

// Asks a streaming music thread to stop; 1 when it was asked.
int32_t bgm_request_stop();
// Test tap: when set, sees every bgm_request before it is carried out (tests log
// music requests without an audio engine). bgm_reset clears it.
using BgmRequestTap = void (*)(int32_t track, int32_t mode, int32_t fade_frames);
extern BgmRequestTap bgm_request_tap;

// Play (1, 4), fade out and stop (0), fade out and pause (2) or resume (5, 6).
void bgm_request(int32_t track, int32_t mode, int32_t fade_frames);
// True while the music thread plays (not paused, not idle).
bool bgm_is_active();
int32_t bgm_get_volume_percent();
void bgm_set_volume_percent(int32_t percent);
// gain x volume x fade volume onto the music voice while the thread streams.
void bgm_apply_volume(float volume);
void bgm_set_gain(float gain);
float bgm_get_gain();
// Sets the music voice's volume (0..1) when the voice exists; any thread.
void bgm_set_voice_volume(float volume);
