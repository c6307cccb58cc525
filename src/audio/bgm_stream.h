// The music thread: decodes the current track into four rotating buffers and feeds
// the music voice, looping between the track's loop points, and answers the game
// thread's requests through bgm_thread_state.
#pragma once
#include <FAudio.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "audio/bgm.h"

enum : uint32_t {
    BGM_BUFFER_SIZE = 65536,
    BGM_BUFFER_COUNT = 4,
    BGM_BUFFERS_AHEAD = 3,  // queued buffers the thread keeps at most
    BGM_TURN_MS = 30,
};

// An auto-reset event: set by the voice's buffer-end callback, taken by the thread.
struct SndEvent {
    std::mutex mutex;
    std::condition_variable cv;
    bool signalled = false;

    void signal();
    // True when it was set within ms (and takes it).
    bool wait_ms(uint32_t ms);
    void clear();
};

// The music voice's callbacks: only the buffer end does something, and that only
// signals.
struct StreamingVoiceContext {
    FAudioVoiceCallback callbacks;  // first member: FAudio hands this pointer back
    SndEvent buffer_end;
};
extern StreamingVoiceContext bgm_voice_context;

// What the game thread and the music thread share. The words are atomic; the file
// and its decoder belong to whichever side holds the stream: the game thread while
// the thread state is idle (1) and it has claimed the opening (7), the music thread
// from a start request (4) until it reports idle again.
struct MusicStream {
    std::atomic<MusicTrack*> current;
    std::atomic<MusicTrack*> queued;
    std::atomic<FAudioSourceVoice*> voice;
    std::atomic<uint32_t> voice_users;  // volume setters inside a voice call
    std::atomic<uint8_t> quit_request;
    OggVorbis_File decoder;
    bool decoder_open;
};
extern MusicStream bgm_stream;

// Starts the thread (idle) for the engine; false when it cannot be started.
bool bgm_stream_start();
// Asks the thread to quit and waits for its end.
void bgm_stream_quit();
// The thread's loop.
void bgm_stream_thread();
// Opens the current track on a new voice at volume and asks the thread to start it;
// only while the thread is idle and a current track is set.
void bgm_open_track(float volume);
// Stops and destroys the music voice and releases the decoder with its file.
void bgm_close_voice();
// The data-tree file a track path names (the path is relative to the working folder
// and must lie in its "data" folder); false for a path that leaves it.
bool bgm_track_file_path(const char* path, std::string& out);
// Opens path's file and a decoder on it; false (with nothing open) when either fails.
bool bgm_open_decoder(const char* path, OggVorbis_File* decoder);

// The music thread's position at the start of track: the first of the four buffers,
// the loop points in bytes and the fill limit in whole sample frames.
void bgm_stream_rewind(const MusicTrack* track);
// The stream's refill: decodes into buf up to the fill limit, looping at the loop
// end, and returns the bytes decoded. Ends the stream (state 3) at the end of the
// track; natural_end tells whether what was queued is to be played out. Allocates
// nothing of its own once the decoder has decoded its first blocks.
uint32_t bgm_stream_fill(uint8_t* buf, bool& natural_end);

// Start-up state of the shared words (nothing is closed), for tests.
void bgm_stream_reset();
