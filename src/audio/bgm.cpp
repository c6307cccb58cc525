// Music requests and the per-frame sound step that carries them out.
#include "audio/bgm.h"

#include <cmath>

#include "audio/bgm_stream.h"
#include "audio/se.h"
#include "audio/snd.h"
#include "core/game_flags.h"

// Drives the music as a state machine stepped once per frame. bgm_request records the wanted
// track, a state, the state to follow and a fade, and asks nothing of the music thread itself.
// snd_frame_update then moves the fade, and the step functions send stop, pause and resume through
// a compare-exchange on the thread's state word. Answers arrive in that same word, so a state that
// waits on the thread is simply run again on the next frame.
int32_t bgm_current_track = -1;
int32_t bgm_requested_track = -1;
int32_t bgm_state = BGM_IDLE;
int32_t bgm_follow_state = BGM_IDLE;
int32_t bgm_fade_frames = 0;
float bgm_fade_step = 1.0f;
float bgm_fade_volume = 1.0f;
float bgm_volume = 1.0f;
float bgm_gain = 1.0f;
std::atomic<uint8_t> bgm_thread_state{BGM_THREAD_ENDED};
BgmRequestTap bgm_request_tap = nullptr;

void bgm_reset()
{
    for (char*& name : bgm_pack_names)
        name = nullptr;
    bgm_pack_count = 0;
    bgm_pack_index = 0;
    bgm_tracks = MusicTrackList{};
    bgm_extra_tracks = MusicTrackList{};
    bgm_current_track = -1;
    bgm_requested_track = -1;
    bgm_state = BGM_IDLE;
    bgm_follow_state = BGM_IDLE;
    bgm_fade_frames = 0;
    bgm_fade_step = 1.0f;
    bgm_fade_volume = 1.0f;
    bgm_volume = 1.0f;
    bgm_gain = 1.0f;
    // A plain store, unlike the exchange in bgm_thread_ask: it overwrites whatever the thread last
    // answered, so no music thread may be running here.
    bgm_thread_state.store(BGM_THREAD_ENDED);
    bgm_request_tap = nullptr;
    bgm_stream_reset();
}

// The game thread's requests: each from the state it saw, so that an answer the
// music thread gave meanwhile is not overwritten.
static bool bgm_thread_ask(uint8_t from, uint8_t to)
{
    // False means the word had already moved on and was left as it is; callers that still need the
    // change ask again on a later frame.
    return bgm_thread_state.compare_exchange_strong(from, to);
}

int32_t bgm_request_stop()
{
    // Only a streaming thread takes the stop. A pending start or resume gives 0 and keeps its
    // word, so whoever waits for the thread to rest has to repeat the call.
    return bgm_thread_ask(BGM_THREAD_STREAMING, BGM_THREAD_STOP) ? 1 : 0;
}

static bool bgm_thread_playing(uint8_t t)
{
    // A stop still counts as playing until the thread answers it. A paused thread and a track
    // being opened do not count.
    return t == BGM_THREAD_STREAMING || t == BGM_THREAD_STOP || t == BGM_THREAD_START || t == BGM_THREAD_RESUME;
}

bool bgm_is_active()
{
    return bgm_thread_playing(bgm_thread_state.load());
}

void bgm_set_gain(float gain)
{
    bgm_gain = gain;
    bgm_apply_volume(bgm_volume);
}

float bgm_get_gain()
{
    return bgm_gain;
}

void bgm_apply_volume(float volume)
{
    // With gain 0.5, volume 0.8 and fade 0.25 the voice gets 0.1. In other thread states nothing
    // is sent; bgm_step_start hands gain and volume to the track it opens.
    if (bgm_thread_state.load() == BGM_THREAD_STREAMING)
        bgm_set_voice_volume(bgm_gain * volume * bgm_fade_volume);
}

int32_t bgm_get_volume_percent()
{
    // Adding a half before the floor rounds to the nearest percent, so a product just under 29
    // still reads back as 29.
    return int32_t(std::floor(bgm_volume * 100.0f + 0.5f));
}

void bgm_set_volume_percent(int32_t percent)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    bgm_volume = float(percent) / 100.0f;
    bgm_apply_volume(bgm_volume);
}

void bgm_request(int32_t track, int32_t mode, int32_t fade_frames)
{
    if (bgm_request_tap)
        bgm_request_tap(track, mode, fade_frames);
    // -1 means no new track. A number past its list falls back to track 0 of the base pack: with
    // 12 base tracks 40 becomes 0, and with 3 extra tracks 1003 becomes 0 too, while 1002 stays.
    if (track < 0 || track == bgm_current_track)
        bgm_requested_track = -1;
    else if (track < BGM_TRACK_MAX)
        bgm_requested_track = track < bgm_tracks.count ? track : 0;
    else  // the active extra pack's tracks, within its list
        bgm_requested_track = track - BGM_TRACK_MAX < bgm_extra_tracks.count ? track : 0;
    // The requested track is already recorded at this point; a hold keeps only the state and the
    // fade from changing.
    if (flag_words[4] & BGM_FW4_HOLD)
        return;

    uint8_t t = bgm_thread_state.load();
    bool playing = bgm_thread_playing(t);
    bool paused = t == BGM_THREAD_PAUSE;
    switch (mode) {
    case BGM_MODE_STOP:
        if (playing) {
            bgm_state = BGM_FADE_OUT;
            bgm_follow_state = BGM_IDLE;
        } else if (paused) {
            bgm_follow_state = BGM_IDLE;
        }
        break;
    case BGM_MODE_PLAY:
    case BGM_MODE_PLAY_KEEP:
        switch (bgm_state) {
        case BGM_IDLE:
        case BGM_PAUSED:
            // The track starts when this (silent) fade ends.
            bgm_state = BGM_FADE_IN;
            bgm_fade_volume = 0.0f;
            bgm_follow_state = BGM_START;
            break;
        case BGM_START:
        case BGM_PLAYING:
        case BGM_FADE_IN:
            // Asking for the track that already plays arrives here as -1 and lets it play on
            // without a restart.
            if (bgm_requested_track < 0) {
                if (bgm_current_track >= 0) {
                    bgm_follow_state = BGM_PLAYING;
                } else {
                    bgm_state = BGM_FADE_OUT;
                    bgm_follow_state = BGM_IDLE;
                }
            } else if (bgm_requested_track != bgm_current_track) {
                bgm_state = BGM_FADE_OUT;
                bgm_follow_state = BGM_START;
            } else {
                // Reached when an out-of-range number fell back to 0 while track 0 is current.
                bgm_follow_state = BGM_PLAYING;
            }
            break;
        case BGM_FADE_OUT:
            // A request for the current track has become -1 and so differs as well: the fade-out
            // runs to its end and bgm_step_start begins that track anew.
            if (bgm_requested_track != bgm_current_track || t == BGM_THREAD_IDLE || t == BGM_THREAD_STOP) {
                bgm_follow_state = BGM_START;
            } else {
                bgm_state = BGM_FADE_IN;
                bgm_follow_state = BGM_PLAYING;
            }
            break;
        default:
            break;
        }
        break;
    case BGM_MODE_PAUSE:
        if (playing) {
            bgm_state = BGM_FADE_OUT;
            bgm_follow_state = BGM_PAUSED;
        }
        break;
    case BGM_MODE_RESUME:
    case BGM_MODE_RESUME_ALT:
        if (!playing)
            bgm_state = BGM_FADE_IN;
        break;
    default:
        break;
    }
    bgm_fade_frames = fade_frames;
    // 30 frames give a step of 1/30; zero or fewer give 1, which completes the fade on the next
    // frame.
    bgm_fade_step = fade_frames > 0 ? 1.0f / float(fade_frames) : 1.0f;
}

// State 1: start the requested (or the current) track once the thread is idle.
static void bgm_step_start(uint8_t t)
{
    switch (t) {
    case BGM_THREAD_ENDED:
    case BGM_THREAD_QUIT:
        bgm_state = BGM_IDLE;
        break;
    case BGM_THREAD_IDLE: {
        // Without a new request the current track is started again from its record.
        int32_t track = bgm_requested_track >= 0 ? bgm_requested_track : bgm_current_track;
        MusicTrack* record = track >= 0 ? bgm_track_record(track) : nullptr;
        // A number the loaded lists do not hold starts nothing.
        if (!record) {
            bgm_state = BGM_IDLE;
            break;
        }
        bgm_current_track = track;
        // The fade that led here may have left 0. The track opens at gain times volume, and later
        // volume changes match that only with a fade factor of 1.
        bgm_fade_volume = 1.0f;
        // bgm_open_track is given only a volume, so the record has to be in place before the call.
        bgm_stream.current.store(record);
        bgm_stream.queued.store(nullptr);
        bgm_open_track(bgm_gain * bgm_volume);
        if (record->loop_start == 0)
            bgm_requested_track = -1;
        bgm_state = BGM_PLAYING;
        break;
    }
    case BGM_THREAD_STREAMING:
        if (bgm_current_track == bgm_requested_track)
            bgm_state = BGM_PLAYING;
        else
            bgm_request_stop();
        break;
    case BGM_THREAD_PAUSE:
        // If the exchange fails the state stays BGM_START and the next frame tries again.
        if (bgm_requested_track == bgm_current_track && bgm_thread_ask(BGM_THREAD_PAUSE, BGM_THREAD_RESUME))
            bgm_state = BGM_PLAYING;
        break;
    default:
        break;
    }
}

// Nothing plays any more: the current track is what is asked for, and the step rests.
static void bgm_settle_idle()
{
    bgm_requested_track = bgm_current_track;
    bgm_state = BGM_IDLE;
}

// The end of a fade-out, by the follow-up state.
static void bgm_step_fade_out_end(uint8_t t)
{
    // An ended or quitting thread will not reach idle, so waiting for it would hold the fade-out
    // state forever.
    bool gone = t == BGM_THREAD_ENDED || t == BGM_THREAD_QUIT;
    switch (bgm_follow_state) {
    case BGM_START:
    case BGM_PLAYING:
        if (gone) {
            bgm_settle_idle();
        } else if (t == BGM_THREAD_IDLE) {
            bgm_state = bgm_follow_state;
        } else if (t == BGM_THREAD_STREAMING) {
            bgm_request_stop();  // stays here until the thread is idle
        }
        break;
    case BGM_PAUSED:
        if (gone || t == BGM_THREAD_IDLE) {
            bgm_settle_idle();
        } else {
            if (t == BGM_THREAD_STREAMING)
                bgm_thread_ask(BGM_THREAD_STREAMING, BGM_THREAD_PAUSE);
            // Set even if the exchange failed; the next frame's step corrects the state from the
            // thread's word.
            bgm_state = BGM_PAUSED;
        }
        break;
    case BGM_IDLE:
        if (gone) {
            bgm_settle_idle();
        } else if (t == BGM_THREAD_IDLE) {
            bgm_current_track = bgm_requested_track;
            bgm_state = BGM_IDLE;
        } else if (t == BGM_THREAD_STREAMING) {
            bgm_request_stop();
            // Forgotten as soon as the stop is asked, so a new request for the same number counts
            // as a new track. Stopping track 5 with track -1 gives -1 here, and the state turns
            // idle once the thread does.
            bgm_current_track = -1;
        } else if (t == BGM_THREAD_STOP) {
            bgm_current_track = bgm_requested_track;
        }
        break;
    default:
        break;
    }
}

// The end of a fade-in: the follow-up state, as far as the thread allows.
static void bgm_step_fade_in_end(uint8_t t)
{
    bgm_fade_volume = 1.0f;
    // Provisional: the cases below replace it where the thread cannot follow.
    bgm_state = bgm_follow_state;
    switch (t) {
    case BGM_THREAD_ENDED:
    case BGM_THREAD_QUIT:
        bgm_settle_idle();
        break;
    case BGM_THREAD_PAUSE:
        if (bgm_requested_track == bgm_current_track) {
            bgm_thread_ask(BGM_THREAD_PAUSE, BGM_THREAD_RESUME);
        } else {
            bgm_request_stop();
            bgm_state = BGM_START;
        }
        break;
    case BGM_THREAD_IDLE:
        // An idle thread has nothing to fade in. A play request from rest takes this path: silent
        // fade-in, then BGM_START, then the track opens on the following frame.
        bgm_state = BGM_START;
        break;
    default:
        break;
    }
}

void snd_frame_update()
{
    se_voices_update();
    // Read once, so the whole step decides from one view of the thread; the exchanges still test
    // the live word.
    uint8_t t = bgm_thread_state.load();
    switch (bgm_state) {
    case BGM_IDLE:
    case BGM_PAUSED:
    case BGM_PLAYING:
        // Follow the thread; no volume changes here.
        if (t == BGM_THREAD_ENDED || t == BGM_THREAD_IDLE || t == BGM_THREAD_QUIT)
            bgm_state = BGM_IDLE;
        else if (bgm_thread_playing(t))
            bgm_state = BGM_PLAYING;
        else if (t == BGM_THREAD_PAUSE)
            bgm_state = BGM_PAUSED;
        break;
    case BGM_START:
        bgm_step_start(t);
        break;
    case BGM_FADE_OUT:
        bgm_fade_volume -= bgm_fade_step;
        if (bgm_fade_volume < 0.0f)
            bgm_fade_volume = 0.0f;
        // A 4-frame fade from 1 gives 0.75, 0.5 and 0.25, and the fourth frame ends it. Later
        // frames find the count at or below zero and run the end step again until it leaves this
        // state.
        if (--bgm_fade_frames > 0) {
            bgm_apply_volume(bgm_volume);
            break;
        }
        bgm_fade_volume = 0.0f;
        // Must come before the end step, which may change the streaming word and so turn this call
        // into nothing.
        bgm_apply_volume(bgm_volume);
        bgm_step_fade_out_end(t);
        break;
    case BGM_FADE_IN:
        bgm_fade_volume += bgm_fade_step;
        if (bgm_fade_volume > 1.0f)
            bgm_fade_volume = 1.0f;
        // Without a current track there is nothing to wait for.
        if (--bgm_fade_frames <= 0 || bgm_current_track < 0)
            bgm_step_fade_in_end(t);
        // Comes after the end step so that the final fade factor of 1 is what reaches the voice.
        bgm_apply_volume(bgm_volume);
        break;
    default:
        break;
    }
}
