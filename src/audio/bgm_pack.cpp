// Music packs: the pack list, "pack.dat" track lists, and switching packs.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/bgm.h"
#include "audio/bgm_stream.h"
#include "core/game_flags.h"
#include "core/heap.h"
#include "data/datafile.h"
#include "platform/clock.h"

char* bgm_pack_names[BGM_PACK_MAX] = {};
uint16_t bgm_pack_count = 0;
uint16_t bgm_pack_index = 0;
MusicTrackList bgm_tracks = {};
MusicTrackList bgm_extra_tracks = {};

void bgm_scan_packs()
{
    for (uint16_t i = 0; i < bgm_pack_count; i++) {
        heap_free(bgm_pack_names[i]);
        bgm_pack_names[i] = nullptr;
    }
    bgm_pack_count = data_scan_folders("music", "pack.dat", bgm_pack_names, BGM_PACK_MAX);
}

static char* bgm_sound_string(const char* begin, size_t length)
{
    auto* s = static_cast<char*>(heap_alloc(sound_heap, uint32_t(length + 1)));
    if (s) {
        std::memcpy(s, begin, length);
        s[length] = '\0';
    }
    return s;
}

void bgm_free_track_list(MusicTrackList* list)
{
    // Never leave the music thread a record that is gone.
    for (int32_t i = 0; list->tracks && i < list->records; i++) {
        MusicTrack* t = &list->tracks[i];
        MusicTrack* expected = t;
        bgm_stream.current.compare_exchange_strong(expected, nullptr);
        expected = t;
        bgm_stream.queued.compare_exchange_strong(expected, nullptr);
    }
    if (sound_heap) {
        for (int32_t i = 0; list->tracks && i < list->records; i++)
            heap_free_into(sound_heap, list->tracks[i].path);
        heap_free_into(sound_heap, list->tracks);
        heap_free_into(sound_heap, list->title);
    }
    *list = MusicTrackList{};
}

// Stops what the music thread plays and waits until it rests; a stream that a
// pending start or resume opens meanwhile is asked to stop too.
static void bgm_stop_and_wait()
{
    bgm_request_stop();
    bgm_state = BGM_IDLE;
    for (uint8_t t = bgm_thread_state.load(); t != BGM_THREAD_IDLE && t != BGM_THREAD_ENDED;
         t = bgm_thread_state.load()) {
        clock_sleep_ms(16);
        bgm_request_stop();
    }
}

void bgm_free_extra_tracks()
{
    // A pack's music ends with the pack, or it would play on in the base game
    // (and in the next pack, which may number its tracks alike).
    if (bgm_current_track >= BGM_TRACK_MAX) {
        bgm_stop_and_wait();
        bgm_current_track = -1;
    }
    if (bgm_requested_track >= BGM_TRACK_MAX)
        bgm_requested_track = -1;
    bgm_free_track_list(&bgm_extra_tracks);
}

// A number as the game reads one: leading blanks, a sign, digits; it stops at
// anything else (a carriage return, a comma). Held to the 32-bit range.
static int32_t bgm_parse_number(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f'))
        p++;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > int64_t(INT32_MAX) + 1)
            v = int64_t(INT32_MAX) + 1;
    }
    v = negative ? -v : v;
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// "start,end" with a ";" comment: the end only when it is larger than the start,
// nothing at all without a comma.
static void bgm_parse_loop_line(const char* line, const char* end, MusicTrack* track)
{
    const char* comment = static_cast<const char*>(std::memchr(line, ';', size_t(end - line)));
    if (comment)
        end = comment;
    const char* comma = static_cast<const char*>(std::memchr(line, ',', size_t(end - line)));
    if (!comma)
        return;
    int32_t start = bgm_parse_number(line, comma);
    int32_t stop = bgm_parse_number(comma + 1, end);
    track->loop_start = start;
    track->loop_end = stop > start ? stop : 0;
}

// One line from p (without its line feed, with any carriage return); p moves past it.
struct BgmLine {
    const char* begin;
    const char* end;
};
static BgmLine bgm_next_line(const char*& p, const char* text_end)
{
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(text_end - p)));
    BgmLine line{p, lf ? lf : text_end};
    p = lf ? lf + 1 : text_end;
    return line;
}

int32_t bgm_pack_parse(const char* text, MusicTrackList* list)
{
    bgm_free_track_list(list);
    if (!sound_heap || !text)
        return 0;
    // Lines end at a line feed; a carriage return before it stays in the line.
    const char* end = text + std::strlen(text);
    int64_t line_feeds = 0;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); p++)
        line_feeds++;
    int64_t records = line_feeds > 2 ? line_feeds - 2 : 0;
    if (records > BGM_TRACK_MAX) {
        std::fprintf(stderr, "pack.dat: %lld track lines, only the first %d are read\n", (long long)records,
                     BGM_TRACK_MAX);
        records = BGM_TRACK_MAX;
    }
    const char* p = text;
    BgmLine title = bgm_next_line(p, end);
    BgmLine prefix = bgm_next_line(p, end);
    list->title = bgm_sound_string(title.begin, size_t(title.end - title.begin));
    if (records == 0)
        return 0;
    auto* tracks = static_cast<MusicTrack*>(heap_alloc(sound_heap, uint32_t(records) * sizeof(MusicTrack)));
    if (!tracks)
        return 0;
    std::memset(tracks, 0, size_t(records) * sizeof(MusicTrack));
    list->tracks = tracks;
    list->records = int32_t(records);
    std::string path(prefix.begin, size_t(prefix.end - prefix.begin));
    const size_t prefix_length = path.size();
    for (int32_t k = 0; k < records; k++) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d.ogg", k);
        path.resize(prefix_length);
        path += number;
        tracks[k].path = bgm_sound_string(path.c_str(), path.size());
        BgmLine line = bgm_next_line(p, end);
        bgm_parse_loop_line(line.begin, line.end, &tracks[k]);
    }
    return int32_t(records);
}

// The format of a track as its decoder reports it, for the music voice.
static void bgm_track_format(const vorbis_info* info, FAudioWaveFormatEx* format)
{
    uint32_t channels = uint32_t(info->channels);
    uint32_t rate = uint32_t(info->rate);
    format->wFormatTag = FAUDIO_FORMAT_PCM;
    format->nChannels = uint16_t(channels);
    format->nSamplesPerSec = rate;
    format->wBitsPerSample = 16;
    format->nBlockAlign = uint16_t(channels * 2);
    format->nAvgBytesPerSec = rate * channels * 2;
    format->cbSize = 18;
}

int32_t bgm_parse_pack_list(MusicTrackList* list, const char* path)
{
    bgm_free_track_list(list);
    void* text = nullptr;
    if (!file_read_data_text(&text, path))
        return 0;
    int32_t records = bgm_pack_parse(static_cast<const char*>(text), list);
    heap_free(text);
    int32_t opened = 0;
    for (int32_t k = 0; k < records; k++) {
        MusicTrack* t = &list->tracks[k];
        OggVorbis_File decoder;
        if (!t->path || !bgm_open_decoder(t->path, &decoder)) {
            // Skipped: it keeps its place, without a format, and its loop line is
            // passed over.
            if (t->path)
                std::fprintf(stderr, "%s: missing or not an Ogg Vorbis file, the track is skipped\n", t->path);
            t->loop_start = t->loop_end = 0;
            continue;
        }
        if (const vorbis_info* info = ov_info(&decoder, -1)) {
            bgm_track_format(info, &t->format);
            opened++;
        }
        ov_clear(&decoder);
    }
    list->count = opened;
    return opened;
}

int32_t bgm_load_pack(int32_t index)
{
    bgm_free_track_list(&bgm_tracks);
    if (index < 0 || index >= bgm_pack_count)
        index = 0;
    bgm_pack_index = uint16_t(index);
    if (index >= bgm_pack_count || !bgm_pack_names[index])
        return 0;
    std::string path = std::string(bgm_pack_names[index]) + "/pack.dat";
    return bgm_parse_pack_list(&bgm_tracks, path.c_str());
}

MusicTrack* bgm_track_record(int32_t track)
{
    const MusicTrackList* list = &bgm_tracks;
    if (track >= BGM_TRACK_MAX) {
        list = &bgm_extra_tracks;
        track -= BGM_TRACK_MAX;
    }
    if (track < 0 || track >= list->count || track >= list->records)
        return nullptr;
    return &list->tracks[track];
}

void bgm_switch_pack(int32_t index)
{
    if (index < 0 || index >= bgm_pack_count)
        index = 0;
    if (index == bgm_pack_index)
        return;
    bgm_stop_and_wait();
    bgm_load_pack(index);
    if (bgm_current_track >= 0 && !(flag_words[4] & BGM_FW4_HOLD)) {
        bgm_requested_track = -1;
        bgm_state = BGM_FADE_IN;
        bgm_fade_frames = 1;
        bgm_fade_step = 1.0f;
        bgm_follow_state = BGM_START;
    }
}
