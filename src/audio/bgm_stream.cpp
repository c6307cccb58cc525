#include "audio/bgm_stream.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "audio/snd.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/thread_name.h"

static void FAUDIOCALL bgm_on_buffer_end(FAudioVoiceCallback* callbacks, void*)
{
    reinterpret_cast<StreamingVoiceContext*>(callbacks)->buffer_end.signal();
}

// The other callbacks do nothing: FAudio skips the empty ones.
StreamingVoiceContext bgm_voice_context{{bgm_on_buffer_end, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, {}};
MusicStream bgm_stream{};

// Joined by bgm_stream_quit. Held by pointer so that a thread still running when the
// program ends (a restart that never loaded the data skips the shutdown) does not
// end it through a joinable handle's destructor.
static std::thread* bgm_thread = nullptr;

// The four rotating buffers, written by the music thread and read by the mixer
// between their submission and their end.
static uint8_t bgm_buffers[BGM_BUFFER_COUNT][BGM_BUFFER_SIZE];

// Music-thread state of the track being streamed.
struct BgmPosition {
    uint32_t buffer;      // the next of the four to fill
    int64_t count;        // bytes decoded, as positions in the track
    int64_t loop_end;     // bytes, 0 without a loop end
    int64_t loop_start;   // bytes
    int32_t loop_start_sample;
    int64_t since_seek;   // bytes decoded since the start or the last loop back
    uint32_t fill_limit;  // whole sample frames of a buffer
};
static BgmPosition bgm_position{};

// Damaged pages in a row that the decoder is given to find its way back.
static constexpr int BGM_HOLES_MAX = 16;
// How long a wait on the buffer-end event lasts before the thread looks again at
// its state (a stop request, a voice that stopped calling back).
static constexpr uint32_t BGM_EVENT_WAIT_MS = 100;

void SndEvent::signal()
{
    std::lock_guard<std::mutex> lock(mutex);
    signalled = true;
    cv.notify_one();
}

bool SndEvent::wait_ms(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(mutex);
    bool got = cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled; });
    signalled = false;
    return got;
}

void SndEvent::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    signalled = false;
}

void bgm_stream_reset()
{
    bgm_stream.current.store(nullptr);
    bgm_stream.queued.store(nullptr);
    bgm_stream.voice.store(nullptr);
    bgm_stream.voice_users.store(0);
    bgm_stream.quit_request.store(0);
    bgm_stream.decoder_open = false;
    bgm_voice_context.buffer_end.clear();
}

// ---- files ----

static size_t bgm_file_read(void* ptr, size_t size, size_t count, void* file)
{
    return std::fread(ptr, size, count, static_cast<std::FILE*>(file));
}

static int bgm_file_seek(void* file, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<std::FILE*>(file), off_t(offset), whence);
}

static int bgm_file_close(void* file)
{
    return std::fclose(static_cast<std::FILE*>(file));
}

static long bgm_file_tell(void* file)
{
    return std::ftell(static_cast<std::FILE*>(file));
}

static const ov_callbacks bgm_stdio_callbacks = {bgm_file_read, bgm_file_seek, bgm_file_close, bgm_file_tell};

bool bgm_track_file_path(const char* path, std::string& out)
{
    std::string rel;
    if (!path || !files_confine(path, rel))
        return false;
    // "data/<name>" under the working folder is <name> under the data root.
    if (rel.size() < 6 || rel[4] != '/')
        return false;
    for (int i = 0; i < 4; i++)
        if (std::tolower(static_cast<unsigned char>(rel[i])) != "data"[i])
            return false;
    return files_data_path(rel.substr(5), out);
}

bool bgm_open_decoder(const char* path, OggVorbis_File* decoder)
{
    std::string host;
    if (!bgm_track_file_path(path, host))
        return false;
    std::FILE* file = files_open_read(host.c_str());
    if (!file)
        return false;
    // From a successful open on, the decoder owns the file and ov_clear closes it.
    if (ov_open_callbacks(file, decoder, nullptr, 0, bgm_stdio_callbacks) != 0) {
        std::fclose(file);
        return false;
    }
    return true;
}

// ---- the voice ----

void bgm_set_voice_volume(float volume)
{
    // Counted in before the voice is read, so bgm_close_voice waits for this call.
    bgm_stream.voice_users.fetch_add(1);
    if (FAudioSourceVoice* voice = bgm_stream.voice.load())
        FAudioVoice_SetVolume(voice, volume, FAUDIO_COMMIT_NOW);
    bgm_stream.voice_users.fetch_sub(1);
}

void bgm_close_voice()
{
    if (FAudioSourceVoice* voice = bgm_stream.voice.exchange(nullptr)) {
        while (bgm_stream.voice_users.load() != 0)
            std::this_thread::yield();
        FAudioSourceVoice_Stop(voice, 0, FAUDIO_COMMIT_NOW);
        FAudioVoice_DestroyVoice(voice);
    }
    if (bgm_stream.decoder_open) {
        ov_clear(&bgm_stream.decoder);
        bgm_stream.decoder_open = false;
    }
}

static uint32_t bgm_buffers_queued(FAudioSourceVoice* voice)
{
    if (!voice)
        return 0;
    FAudioVoiceState st{};
    FAudioSourceVoice_GetState(voice, &st, FAUDIO_VOICE_NOSAMPLESPLAYED);
    return st.BuffersQueued;
}

// The caller holds the opening (state 7).
static void bgm_open_claimed(float volume)
{
    bgm_close_voice();
    MusicTrack* track = bgm_stream.current.load();
    FAudioSourceVoice* voice = nullptr;
    FAudioWaveFormatEx format{};
    if (track)
        format = track->format;
    // A track that did not open when its pack was read has no format to play.
    if (!xaudio2 || format.wFormatTag != FAUDIO_FORMAT_PCM ||
        FAudio_CreateSourceVoice(xaudio2, &voice, &format, FAUDIO_VOICE_MUSIC, FAUDIO_DEFAULT_FREQ_RATIO,
                                 &bgm_voice_context.callbacks, nullptr, nullptr) != 0) {
        bgm_thread_state.store(BGM_THREAD_IDLE);
        return;
    }
    if (!bgm_open_decoder(track->path, &bgm_stream.decoder)) {
        FAudioVoice_DestroyVoice(voice);
        bgm_stream.current.store(nullptr);
        bgm_thread_state.store(BGM_THREAD_IDLE);
        return;
    }
    bgm_stream.decoder_open = true;
    FAudioVoice_SetVolume(voice, volume, FAUDIO_COMMIT_NOW);
    bgm_stream.voice.store(voice);
    bgm_thread_state.store(BGM_THREAD_START);
}

void bgm_open_track(float volume)
{
    if (!bgm_stream.current.load())
        return;
    // Claimed from idle, so the game thread and a resume on the music thread never
    // open at once.
    uint8_t expected = BGM_THREAD_IDLE;
    if (bgm_thread_state.compare_exchange_strong(expected, BGM_THREAD_OPENING))
        bgm_open_claimed(volume);
}

// ---- the stream ----

// The thread's own end of a stream: a request of the game thread that came first wins.
static void bgm_stream_end_request()
{
    uint8_t expected = BGM_THREAD_STREAMING;
    bgm_thread_state.compare_exchange_strong(expected, BGM_THREAD_STOP);
}

static bool bgm_streaming()
{
    return bgm_thread_state.load() == BGM_THREAD_STREAMING && !bgm_stream.quit_request.load();
}

static bool bgm_seek_loop_start()
{
    if (ov_pcm_seek(&bgm_stream.decoder, bgm_position.loop_start_sample) != 0)
        return false;
    bgm_position.count = bgm_position.loop_start;
    bgm_position.since_seek = 0;
    return true;
}

uint32_t bgm_stream_fill(uint8_t* buf, bool& natural_end)
{
    BgmPosition& pos = bgm_position;
    uint32_t got = 0;
    int holes = 0;
    while (got < pos.fill_limit) {
        uint32_t want = pos.fill_limit - got;
        if (pos.loop_end > 0 && pos.loop_end - pos.count < int64_t(want))
            want = uint32_t(pos.loop_end - pos.count);
        int bitstream = 0;
        long r = want > 0 ? ov_read(&bgm_stream.decoder, reinterpret_cast<char*>(buf + got), int(want), 0, 2, 1,
                                    &bitstream)
                          : 0;
        if (r > 0) {
            got += uint32_t(r);
            pos.count += r;
            pos.since_seek += r;
            holes = 0;
        }
        if (pos.loop_end > 0 && pos.count >= pos.loop_end) {
            // The loop end: the buffer is cut here. With loop start 0 the track ends
            // there, and like any end it is heard to the last queued sample.
            if (pos.loop_start_sample != 0 && bgm_seek_loop_start())
                continue;
            natural_end = true;
            bgm_stream_end_request();
            break;
        }
        if (r > 0)
            continue;
        // A damaged page: the decoder finds the next good one.
        if (r == OV_HOLE && ++holes < BGM_HOLES_MAX)
            continue;
        // The end of the file, or a stream that cannot be decoded further. A loop
        // end beyond the file loops from the file's end; a seek that leads straight
        // back here ends the track.
        if (pos.loop_end > 0 && pos.loop_start_sample > 0 && pos.since_seek > 0 && bgm_seek_loop_start())
            continue;
        natural_end = true;
        bgm_stream_end_request();
        break;
    }
    return got;
}

// State 2 until it changes: fill, wait while three buffers are queued, submit.
static void bgm_stream_run()
{
    FAudioSourceVoice* voice = bgm_stream.voice.load();
    bool natural_end = false;
    while (voice && bgm_streaming()) {
        uint8_t* buf = bgm_buffers[bgm_position.buffer];
        std::memset(buf, 0, BGM_BUFFER_SIZE);
        uint32_t got = bgm_stream_fill(buf, natural_end);
        while (bgm_buffers_queued(voice) >= BGM_BUFFERS_AHEAD && bgm_streaming())
            bgm_voice_context.buffer_end.wait_ms(BGM_EVENT_WAIT_MS);
        if (got > 0) {
            FAudioBuffer buffer{};
            buffer.Flags = natural_end ? FAUDIO_END_OF_STREAM : 0;
            buffer.AudioBytes = got;
            buffer.pAudioData = buf;
            FAudioSourceVoice_SubmitSourceBuffer(voice, &buffer, nullptr);
        }
        bgm_position.buffer = (bgm_position.buffer + 1) % BGM_BUFFER_COUNT;
    }
    // Whatever ended the stream (its end, a stop, pause or resume request), the
    // thread closes it and reports idle; a paused track keeps no position.
    if (natural_end) {
        while (bgm_buffers_queued(voice) > 0 && !bgm_stream.quit_request.load())
            bgm_voice_context.buffer_end.wait_ms(BGM_EVENT_WAIT_MS);
    }
    bgm_close_voice();
    if (MusicTrack* queued = bgm_stream.queued.exchange(nullptr))
        bgm_stream.current.store(queued);
    bgm_thread_state.store(BGM_THREAD_IDLE);
}

void bgm_stream_rewind(const MusicTrack* track)
{
    uint32_t channels = track->format.nChannels;
    uint32_t frame = channels * 2;  // 16-bit samples
    BgmPosition& pos = bgm_position;
    pos.buffer = 0;
    pos.count = 0;
    pos.since_seek = 0;
    pos.loop_end = track->loop_end > 0 ? int64_t(track->loop_end) * channels * 16 / 8 : 0;
    pos.loop_start_sample = track->loop_start;
    pos.loop_start = int64_t(track->loop_start) * frame;
    pos.fill_limit = BGM_BUFFER_SIZE - BGM_BUFFER_SIZE % frame;
}

// State 4: the opened track starts from its beginning.
static void bgm_stream_begin()
{
    MusicTrack* track = bgm_stream.current.load();
    FAudioSourceVoice* voice = bgm_stream.voice.load();
    if (!track || !voice || !bgm_stream.decoder_open) {
        bgm_close_voice();
        bgm_thread_state.store(BGM_THREAD_IDLE);
        return;
    }
    bgm_stream_rewind(track);
    bgm_voice_context.buffer_end.clear();
    FAudioSourceVoice_Start(voice, 0, FAUDIO_COMMIT_NOW);
    bgm_thread_state.store(BGM_THREAD_STREAMING);
    bgm_stream_run();
}

void bgm_stream_thread()
{
    crash_thread_install();
    for (;;) {
        switch (bgm_thread_state.load()) {
        case BGM_THREAD_START:
            bgm_stream_begin();
            break;
        case BGM_THREAD_STREAMING:
        case BGM_THREAD_STOP:
            bgm_stream_run();
            break;
        case BGM_THREAD_RESUME: {
            // Seen outside a stream: the current track again from its beginning.
            uint8_t expected = BGM_THREAD_RESUME;
            if (!bgm_stream.current.load())
                bgm_thread_state.compare_exchange_strong(expected, BGM_THREAD_IDLE);
            else if (bgm_thread_state.compare_exchange_strong(expected, BGM_THREAD_OPENING))
                bgm_open_claimed(1.0f);
            break;
        }
        case BGM_THREAD_QUIT:
            bgm_close_voice();
            bgm_thread_state.store(BGM_THREAD_ENDED);
            break;
        default:
            break;
        }
        if (bgm_thread_state.load() == BGM_THREAD_ENDED)
            break;
        if (bgm_stream.quit_request.exchange(0))
            bgm_thread_state.store(BGM_THREAD_QUIT);
        // Real time, whatever clock the game runs on: the turns pace the device.
        std::this_thread::sleep_for(std::chrono::milliseconds(BGM_TURN_MS));
    }
    bgm_close_voice();
}

bool bgm_stream_start()
{
    bgm_stream.quit_request.store(0);
    bgm_thread_state.store(BGM_THREAD_IDLE);
    try {
        bgm_thread = new std::thread(bgm_stream_thread);
        thread_name(*bgm_thread, "music");
    } catch (const std::system_error&) {
        bgm_thread = nullptr;
        bgm_thread_state.store(BGM_THREAD_ENDED);
        return false;
    }
    return true;
}

void bgm_stream_quit()
{
    if (!bgm_thread)
        return;
    bgm_stream.quit_request.store(1);
    bgm_thread->join();
    delete bgm_thread;
    bgm_thread = nullptr;
    bgm_thread_state.store(BGM_THREAD_ENDED);
}
