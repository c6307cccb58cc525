#include "audio/se.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/snd.h"
#include "core/maths.h"

SeVoice se_voices[SE_VOICE_COUNT] = {};
bool se_voices_ready = false;
float se_volume = 1.0f;
uint32_t se_next_sequence = 0;
SeRequestTap se_request_tap = nullptr;
SeReverbMaker se_reverb_maker = FAudioCreateReverb;

// ---- the reverb parameters, from the game thread to the mixer's ----
//
// An effect's own SetParameters is for the thread that runs its passes: the
// engine's effect base publishes the new block before it copies into it, with
// no lock, and reuses its three blocks in turn. The voice's route takes a lock
// but gives every voice a block of the engine's pool that destroying the voice
// never frees, and a voice is made for every sound. So the game thread
// publishes the parameters here, and each voice's effect (a thin wrapper round
// the reverb) hands them to the reverb at the start of its next pass, on the
// mixer's thread, as the engine itself does for the voice's route.

namespace {

constexpr size_t SE_REVERB_WORDS = sizeof(FAudioFXReverbParameters) / 4;
static_assert(sizeof(FAudioFXReverbParameters) % 4 == 0);

// Odd while the game thread writes the words; grows by 2 with each change.
std::atomic<uint32_t> se_reverb_sequence{0};
std::atomic<uint32_t> se_reverb_words[SE_REVERB_WORDS];

// The published parameters and the sequence they carry; false while a write is
// under way (the next pass takes them).
bool se_reverb_read(FAudioFXReverbParameters* params, uint32_t* sequence)
{
    for (int attempt = 0; attempt < 4; attempt++) {
        const uint32_t before = se_reverb_sequence.load(std::memory_order_acquire);
        if (before & 1)
            continue;
        uint32_t words[SE_REVERB_WORDS];
        for (size_t i = 0; i < SE_REVERB_WORDS; i++)
            words[i] = se_reverb_words[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (se_reverb_sequence.load(std::memory_order_relaxed) != before)
            continue;
        std::memcpy(params, words, sizeof *params);
        *sequence = before;
        return true;
    }
    return false;
}

// The effect a voice holds: the reverb, and the sequence of the parameters it
// was last given. The engine calls through fapo with this record's address.
struct SeReverbFx {
    FAPO fapo;
    FAPO* reverb;
    std::atomic<int32_t> references;
    std::atomic<uint32_t> sequence;  // the mixer's once the voice is built
};

FAPO* se_fx_reverb(void* fx) { return static_cast<SeReverbFx*>(fx)->reverb; }

int32_t se_fx_add_ref(void* fx)
{
    return static_cast<SeReverbFx*>(fx)->references.fetch_add(1) + 1;
}

int32_t se_fx_release(void* fx)
{
    auto* r = static_cast<SeReverbFx*>(fx);
    const int32_t left = r->references.fetch_sub(1) - 1;
    if (left == 0) {
        r->reverb->Release(r->reverb);
        delete r;
    }
    return left;
}

uint32_t se_fx_properties(void* fx, FAPORegistrationProperties** properties)
{
    return se_fx_reverb(fx)->GetRegistrationProperties(se_fx_reverb(fx), properties);
}

uint32_t se_fx_input_supported(void* fx, const FAudioWaveFormatEx* output, const FAudioWaveFormatEx* requested,
                               FAudioWaveFormatEx** supported)
{
    return se_fx_reverb(fx)->IsInputFormatSupported(se_fx_reverb(fx), output, requested, supported);
}

uint32_t se_fx_output_supported(void* fx, const FAudioWaveFormatEx* input, const FAudioWaveFormatEx* requested,
                                FAudioWaveFormatEx** supported)
{
    return se_fx_reverb(fx)->IsOutputFormatSupported(se_fx_reverb(fx), input, requested, supported);
}

uint32_t se_fx_initialize(void* fx, const void* data, uint32_t size)
{
    return se_fx_reverb(fx)->Initialize(se_fx_reverb(fx), data, size);
}

void se_fx_reset(void* fx) { se_fx_reverb(fx)->Reset(se_fx_reverb(fx)); }

uint32_t se_fx_lock(void* fx, uint32_t inputs, const FAPOLockForProcessBufferParameters* input, uint32_t outputs,
                    const FAPOLockForProcessBufferParameters* output)
{
    return se_fx_reverb(fx)->LockForProcess(se_fx_reverb(fx), inputs, input, outputs, output);
}

void se_fx_unlock(void* fx) { se_fx_reverb(fx)->UnlockForProcess(se_fx_reverb(fx)); }

// On the mixer's thread: newer parameters first, then the pass reads them.
void se_fx_process(void* fx, uint32_t inputs, const FAPOProcessBufferParameters* input, uint32_t outputs,
                   FAPOProcessBufferParameters* output, int32_t enabled)
{
    auto* r = static_cast<SeReverbFx*>(fx);
    if (se_reverb_sequence.load(std::memory_order_relaxed) != r->sequence.load(std::memory_order_relaxed)) {
        FAudioFXReverbParameters params;
        uint32_t sequence = 0;
        if (se_reverb_read(&params, &sequence)) {
            r->reverb->SetParameters(r->reverb, &params, sizeof params);
            r->sequence.store(sequence, std::memory_order_relaxed);
        }
    }
    r->reverb->Process(r->reverb, inputs, input, outputs, output, enabled);
}

uint32_t se_fx_input_frames(void* fx, uint32_t frames)
{
    return se_fx_reverb(fx)->CalcInputFrames(se_fx_reverb(fx), frames);
}

uint32_t se_fx_output_frames(void* fx, uint32_t frames)
{
    return se_fx_reverb(fx)->CalcOutputFrames(se_fx_reverb(fx), frames);
}

// Only the engine calls this once the effect is in a voice, from its pass (the
// voice's route); the game thread never does.
void se_fx_set_parameters(void* fx, const void* params, uint32_t size)
{
    se_fx_reverb(fx)->SetParameters(se_fx_reverb(fx), params, size);
}

void se_fx_get_parameters(void* fx, void* params, uint32_t size)
{
    se_fx_reverb(fx)->GetParameters(se_fx_reverb(fx), params, size);
}

// A reverb holding reverb_params (given here, before any voice holds it, so no
// pass can be reading them), wrapped; one reference, the caller's.
uint32_t se_reverb_create(FAPO** effect)
{
    *effect = nullptr;
    FAPO* reverb = nullptr;
    uint32_t r = se_reverb_maker(&reverb, 0);
    if (r != 0)
        return r;
    auto* fx = new (std::nothrow) SeReverbFx{};
    if (!fx) {
        reverb->Release(reverb);
        return FAUDIO_E_OUT_OF_MEMORY;
    }
    fx->fapo = FAPO{se_fx_add_ref,         se_fx_release,      se_fx_properties,     se_fx_input_supported,
                    se_fx_output_supported, se_fx_initialize,   se_fx_reset,          se_fx_lock,
                    se_fx_unlock,           se_fx_process,      se_fx_input_frames,   se_fx_output_frames,
                    se_fx_set_parameters,   se_fx_get_parameters};
    fx->reverb = reverb;
    fx->references.store(1);
    reverb->SetParameters(reverb, &reverb_params, sizeof reverb_params);
    fx->sequence.store(se_reverb_sequence.load(std::memory_order_relaxed));
    *effect = &fx->fapo;
    return 0;
}

}  // namespace

void se_publish_reverb(const FAudioFXReverbParameters& params)
{
    uint32_t words[SE_REVERB_WORDS];
    std::memcpy(words, &params, sizeof params);
    const uint32_t sequence = se_reverb_sequence.load(std::memory_order_relaxed);
    se_reverb_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i < SE_REVERB_WORDS; i++)
        se_reverb_words[i].store(words[i], std::memory_order_relaxed);
    se_reverb_sequence.store(sequence + 2, std::memory_order_release);
}

static void se_voice_mark_free(SeVoice& v)
{
    v.priority = -1;
    v.key = -1;
    v.state = SE_VOICE_FREE;
}

void se_reset()
{
    for (SeVoice& v : se_voices) {
        v = SeVoice{};
        se_voice_mark_free(v);
    }
    se_voices_ready = false;
    se_volume = 1.0f;
    se_next_sequence = 0;
    se_request_tap = nullptr;
    se_reverb_maker = FAudioCreateReverb;
}

// The source first: a submix that is still fed cannot be destroyed. The
// engine's lock is held while it unlinks the voice, so once this returns its
// mixer reads neither the buffer nor the effect.
static void se_voice_destroy(SeVoice& v)
{
    if (v.source)
        FAudioVoice_DestroyVoice(v.source);
    if (v.submix)
        FAudioVoice_DestroyVoice(v.submix);
    v.source = nullptr;
    v.submix = nullptr;
    v.reverb = false;
}

void se_destroy_voices()
{
    for (SeVoice& v : se_voices)
        se_voice_destroy(v);
}

void se_destroy_voices_of_bank(const SoundBankEntry* bank)
{
    if (!bank)
        return;
    for (SeVoice& v : se_voices) {
        if (!v.source)
            continue;
        bool plays_bank = false;
        for (int id = 0; id < SE_BANK_SIZE && !plays_bank; id++)
            plays_bank = bank[id].data && v.buffer.pAudioData == bank[id].data;
        if (!plays_bank)
            continue;
        // A one-shot marked free may still be playing out: it goes too.
        se_voice_mark_free(v);
        FAudioSourceVoice_Stop(v.source, 0, FAUDIO_COMMIT_NOW);
        se_voice_destroy(v);
    }
}

static bool se_voice_loops(const SeVoice& v)
{
    return v.buffer.LoopCount > 0;
}

static bool se_voice_valid(int voice)
{
    return voice >= 0 && voice < SE_VOICE_COUNT;
}

static bool se_voice_in_use(int voice)
{
    return se_voice_valid(voice) && se_voices[voice].priority >= 0 && se_voices[voice].source;
}

float se_pan_from_code(int code)
{
    if (code == 0)
        return 0.0f;
    if (code == 0x40)
        return 0.5f;
    if (code == 0x7F)
        return 1.0f;
    return float(code) / 127.0f;
}

int se_play(int id, int priority)
{
    return se_play_entry(se_entry_for_id(id), id, priority, 100.0f / 127.0f, 0.0f, 0.5f);
}

int se_play_ex(int id, int pan_code, int priority, int volume, int pitch)
{
    if (volume < 0)
        volume = 0;
    if (volume > 127)
        volume = 127;
    return se_play_entry(se_entry_for_id(id), id, priority, float(volume) / 127.0f, float(int16_t(pitch)) * 0.25f,
                         se_pan_from_code(pan_code));
}

int se_play_random_pitch(int id, int volume)
{
    static constexpr int16_t sizes[9] = {100, 300, 200, 400, 100, 300, 400, 200, 0};
    int pitch = sizes[rng_below(9)];
    switch (rng_below(10)) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 8:
        pitch = -pitch;
        break;
    default:
        break;
    }
    return se_play_ex(id, 0x40, 15, volume, pitch);
}

int se_play_entry(const SoundBankEntry* entry, int key, int priority, float volume, float pitch, float pan)
{
    if (se_request_tap)
        se_request_tap(key, priority, volume, pitch, pan);
    // An id outside the banks, or a sound whose file was missing, plays nothing and
    // cuts no other sound.
    if (!se_voices_ready || !entry || !entry->data)
        return -1;
    int chosen = -1;
    int oldest = -1;
    uint32_t oldest_sequence = se_next_sequence;
    int lowest = -1;
    int32_t lowest_priority = 0xFFFF;
    for (int i = 0; i < SE_VOICE_COUNT; i++) {
        const SeVoice& v = se_voices[i];
        if (v.key == key) {
            if (v.state == SE_VOICE_STARTING)
                return -1;  // it already starts this frame
            if (v.sequence < oldest_sequence && v.priority <= priority) {
                oldest = i;
                oldest_sequence = v.sequence;
            }
        } else {
            if (v.priority < 0) {
                chosen = i;
                break;
            }
            if (v.priority < lowest_priority && v.priority <= priority) {
                lowest = i;
                lowest_priority = v.priority;
            }
        }
    }
    if (chosen < 0)
        chosen = oldest >= 0 ? oldest : lowest;
    if (chosen < 0)
        return -1;
    return se_voice_start(entry, key, chosen, priority, volume, pitch, pan) ? chosen : -1;
}

bool se_voice_start(const SoundBankEntry* entry, int key, int voice, int priority, float volume, float pitch,
                    float pan)
{
    if (!xaudio2 || !se_voice_valid(voice) || !entry || !entry->data)
        return false;
    SeVoice& v = se_voices[voice];
    if (v.priority >= 0) {
        bool looped = se_voice_loops(v);
        se_voice_mark_free(v);
        if (looped) {
            FAudioSourceVoice_Stop(v.source, 0, FAUDIO_COMMIT_NOW);
            se_voice_destroy(v);
        }
    }
    se_voice_destroy(v);

    const FAudioWaveFormatEx& format = entry->format;
    if (FAudio_CreateSubmixVoice(xaudio2, &v.submix, 2, format.nSamplesPerSec, 0, 0, nullptr, nullptr) != 0) {
        v.submix = nullptr;
        return false;
    }
    FAPO* reverb = nullptr;
    uint32_t r = se_reverb_create(&reverb);
    if (r != 0) {
        std::fprintf(stderr, "Failed creating reverb efx: %#X\n", r);
        return false;
    }
    // The reverb takes 20 to 48 kHz, mono to mono and stereo to stereo. The mixer
    // does not refuse a chain it cannot run but crashes on it later, so a sound the
    // reverb cannot take plays without one.
    v.reverb = format.nSamplesPerSec >= FAUDIOFX_REVERB_MIN_FRAMERATE &&
               format.nSamplesPerSec <= FAUDIOFX_REVERB_MAX_FRAMERATE;
    FAudioEffectDescriptor effect{reverb, 1, format.nChannels};
    FAudioEffectChain chain{1, &effect};
    FAudioSendDescriptor send{FAUDIO_SEND_USEFILTER, v.submix};
    FAudioVoiceSends sends{1, &send};
    FAudioWaveFormatEx source_format = format;
    r = FAudio_CreateSourceVoice(xaudio2, &v.source, &source_format, 0, 2.0f, nullptr, &sends,
                                 v.reverb ? &chain : nullptr);
    reverb->Release(reverb);  // the voice holds its own reference
    if (r != 0) {
        v.source = nullptr;
        v.reverb = false;
        return false;
    }

    v.priority = priority;
    v.key = key;
    v.buffer = FAudioBuffer{};
    v.buffer.Flags = FAUDIO_END_OF_STREAM;
    v.buffer.AudioBytes = entry->data_size;
    v.buffer.pAudioData = entry->data;
    v.buffer.LoopBegin = uint32_t(entry->loop_begin);
    int32_t loop_length = entry->loop_end - entry->loop_begin;
    v.buffer.LoopLength = loop_length > 0 ? uint32_t(loop_length) : 0;
    v.buffer.LoopCount = loop_length > 0 ? FAUDIO_LOOP_INFINITE : 0;
    if (loop_length <= 0)
        v.buffer.LoopBegin = 0;
    v.state = SE_VOICE_STARTING;

    FAudioVoice_SetVolume(v.source, se_volume, FAUDIO_COMMIT_NOW);
    se_voice_apply_volume(voice, volume);
    se_voice_apply_pan(voice, pan);
    se_voice_apply_pitch(voice, pitch);
    FAudioSourceVoice_SubmitSourceBuffer(v.source, &v.buffer, nullptr);
    v.sequence = se_next_sequence++;
    return true;
}

void se_voices_update()
{
    if (!se_voices_ready)
        return;
    for (int i = 0; i < SE_VOICE_COUNT; i++) {
        SeVoice& v = se_voices[i];
        if (v.state == SE_VOICE_STARTING) {
            FAudioSourceVoice_Start(v.source, 0, FAUDIO_COMMIT_NOW);
            v.state = SE_VOICE_PLAYING;
        } else if (v.state == SE_VOICE_PLAYING) {
            FAudioVoiceState st{};
            FAudioSourceVoice_GetState(v.source, &st, FAUDIO_VOICE_NOSAMPLESPLAYED);
            if (st.BuffersQueued == 0)
                se_voice_stop(i);
        }
    }
}

int se_voice_stop(int voice)
{
    if (!se_voice_valid(voice))
        return -1;
    SeVoice& v = se_voices[voice];
    if (v.priority < 0)
        return -1;
    se_voice_mark_free(v);
    if (!se_voice_loops(v))
        return -1;
    if (v.source)
        FAudioSourceVoice_Stop(v.source, 0, FAUDIO_COMMIT_NOW);
    se_voice_destroy(v);
    return 0;
}

void se_stop_all()
{
    for (int i = 0; i < SE_VOICE_COUNT; i++)
        se_voice_stop(i);
}

void se_voice_apply_volume(int voice, float volume)
{
    if (se_voice_valid(voice) && se_voices[voice].submix)
        FAudioVoice_SetVolume(se_voices[voice].submix, volume, FAUDIO_COMMIT_NOW);
}

void se_voice_apply_pan(int voice, float pan)
{
    if (!se_voice_valid(voice) || !se_voices[voice].source || !se_voices[voice].submix)
        return;
    SeVoice& v = se_voices[voice];
    FAudioVoiceDetails details{};
    FAudioVoice_GetVoiceDetails(v.source, &details);
    // Left gets 1 - pan and right pan; a stereo sound keeps its sides apart.
    float mono[2] = {1.0f - pan, pan};
    float stereo[4] = {1.0f - pan, 0.0f, 0.0f, pan};
    uint32_t channels = details.InputChannels == 2 ? 2 : 1;
    FAudioVoice_SetOutputMatrix(v.source, v.submix, channels, 2, channels == 2 ? stereo : mono, FAUDIO_COMMIT_NOW);
}

void se_voice_apply_pitch(int voice, float pitch)
{
    if (!se_voice_valid(voice) || !se_voices[voice].source)
        return;
    float cents = pitch + 1200.0f;
    if (cents < 0.0001f)
        cents = 0.0001f;
    FAudioSourceVoice_SetFrequencyRatio(se_voices[voice].source, cents / 1200.0f, FAUDIO_COMMIT_NOW);
}

void se_voice_set_volume(int voice, int volume)
{
    if (volume < 0)
        volume = 0;
    if (volume > 127)
        volume = 127;
    if (se_voice_in_use(voice))
        se_voice_apply_volume(voice, float(volume) / 127.0f);
}

void se_voice_set_pan(int voice, int pan_code)
{
    if (se_voice_in_use(voice))
        se_voice_apply_pan(voice, se_pan_from_code(pan_code));
}

void se_voice_set_pitch(int pitch, int voice)
{
    if (se_voice_in_use(voice))
        se_voice_apply_pitch(voice, float(int16_t(pitch)) * 0.25f);
}

int se_voice_get_volume(int voice)
{
    if (!se_voice_valid(voice) || !se_voices[voice].submix)
        return 0;
    float volume = 0.0f;
    FAudioVoice_GetVolume(se_voices[voice].submix, &volume);
    int v = int(std::floor(volume * 127.0f + 0.5f));
    return v > 127 ? 127 : v;
}

void se_set_master_volume(float volume)
{
    if (volume < 0.0f)
        volume = 0.0f;
    if (volume > 1.0f)
        volume = 1.0f;
    se_volume = volume;
    for (int i = 0; i < SE_VOICE_COUNT; i++)
        if (se_voice_in_use(i))
            FAudioVoice_SetVolume(se_voices[i].source, se_volume, FAUDIO_COMMIT_NOW);
}

void se_set_volume_percent(int percent)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    se_set_master_volume(float(percent) / 100.0f);
}

int se_get_volume_percent()
{
    return int(std::floor(se_volume * 100.0f + 0.5f));
}
