// Sound-effect voices: the allocator, starting at the next step, the voice controls,
// and what the mixer makes of volume, pan, pitch and loop points.
#include <FAPO.h>
#include <FAudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "audio/snd_memory.h"
#include "audio_fixture.h"
#include "core/maths.h"

namespace {

struct SeTest : AudioTest {
    void SetUp() override
    {
        AudioTest::SetUp();
        // Three seconds: long enough never to end during a test.
        WavSpec slow;
        slow.rate = 20000;
        slow.bits = 8;
        slow.pcm = std::vector<uint8_t>(60000, 0x80);
        for (int id = 0; id < 25; id++)
            write_wav("sound", id, slow);
        ASSERT_TRUE(snd_init());
        ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 25);
    }

    static float ratio(int voice)
    {
        float r = 0.0f;
        FAudioSourceVoice_GetFrequencyRatio(se_voices[voice].source, &r);
        return r;
    }
    static void matrix(int voice, float out[2])
    {
        FAudioVoice_GetOutputMatrix(se_voices[voice].source, se_voices[voice].submix, 1, 2, out);
    }
};

struct AllocStep {
    enum Kind { play, frame, stop } kind;
    int id;        // play: the sound; stop: the voice
    int priority;
    int expected;  // play: the voice or -1
    const char* why;
};

TEST_F(SeTest, VoicesGoFreeFirstThenOldestOfTheSameSoundThenLowestPriority)
{
    std::vector<AllocStep> steps;
    for (int i = 0; i < 16; i++)
        steps.push_back({AllocStep::play, i, i == 6 || i == 9 ? 12 : 10, i, "a free voice"});
    const AllocStep rest[] = {
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::play, 20, 5, -1, "every voice plays a higher priority"},
        {AllocStep::play, 20, 10, 0, "the first voice of the lowest priority"},
        {AllocStep::play, 20, 10, -1, "the same sound already starts this frame"},
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::play, 21, 11, 0, "lowest priority, first of equals"},
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::play, 3, 10, 3, "the same sound before a lower priority"},
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::stop, 5, 0, 0, ""},
        {AllocStep::play, 3, 10, 5, "a freed voice before the same sound"},
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::play, 3, 10, 3, "the older of two voices of the same sound"},
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::play, 3, 10, 5, "now the other one is older"},
        {AllocStep::frame, 0, 0, 0, ""},
        {AllocStep::play, 6, 11, 1, "the same sound at a higher priority is not taken"},
        {AllocStep::play, 22, 9, -1, "nothing at or below 9"},
    };
    steps.insert(steps.end(), std::begin(rest), std::end(rest));

    int n = 0;
    for (const AllocStep& s : steps) {
        n++;
        if (s.kind == AllocStep::frame) {
            snd_frame_update();
        } else if (s.kind == AllocStep::stop) {
            EXPECT_EQ(se_voice_stop(s.id), -1) << "a one-shot is freed and plays out";
            EXPECT_EQ(se_voices[s.id].state, SE_VOICE_FREE);
        } else {
            int got = se_play(s.id, s.priority);
            ASSERT_EQ(got, s.expected) << "step " << n << ": " << s.why;
            if (got >= 0) {
                EXPECT_EQ(se_voices[got].key, s.id);
                EXPECT_EQ(se_voices[got].priority, s.priority);
                EXPECT_EQ(se_voices[got].state, SE_VOICE_STARTING);
            }
        }
    }
}

TEST_F(SeTest, ASoundStartsAtTheNextStepAndOncePerFrame)
{
    int v = se_play(7, 15);
    ASSERT_GE(v, 0);
    EXPECT_EQ(se_play(7, 15), -1);
    FAudioVoiceState st{};
    FAudioSourceVoice_GetState(se_voices[v].source, &st, 0);
    uint32_t queued = st.BuffersQueued;
    EXPECT_EQ(queued, 1u);
    snd_frame_update();
    EXPECT_EQ(se_voices[v].state, SE_VOICE_PLAYING);
    // The next frame the same sound may start again, on another voice.
    int w = se_play(7, 15);
    EXPECT_GE(w, 0);
    EXPECT_NE(w, v);
}

TEST_F(SeTest, IdsOutsideTheBanksAndUnknownVoicesAreIgnored)
{
    for (int id : {-1, 25, 167, 1000, 1005, 1167, 70000})
        EXPECT_EQ(se_play(id, 15), -1) << id;
    for (const SeVoice& v : se_voices)
        EXPECT_EQ(v.state, SE_VOICE_FREE);
    for (int voice : {-1, 16, 400}) {
        EXPECT_EQ(se_voice_stop(voice), -1);
        se_voice_set_volume(voice, 10);
        se_voice_set_pan(voice, 0);
        se_voice_set_pitch(100, voice);
        EXPECT_EQ(se_voice_get_volume(voice), 0);
    }
}

TEST_F(SeTest, PanVolumeAndPitchReachTheVoice)
{
    struct Case {
        int pan_code;
        int volume;
        int pitch;  // quarter units
        float left, right, ratio;
        int volume_back;
    };
    const Case cases[] = {
        {0x40, 127, 0, 0.5f, 0.5f, 1.0f, 127},
        {0x00, 64, 4800, 1.0f, 0.0f, 2.0f, 64},           // +1200: twice the frequency
        {0x7F, 300, -2400, 0.0f, 1.0f, 0.5f, 127},        // volume held to 127
        {0x20, -4, -1200, 95.0f / 127.0f, 32.0f / 127.0f, 0.75f, 0},
        {0x60, 100, 0x10000 + 400, 31.0f / 127.0f, 96.0f / 127.0f, 1300.0f / 1200.0f, 100},  // pitch is 16-bit
    };
    int id = 0;
    for (const Case& c : cases) {
        int v = se_play_ex(id++, c.pan_code, 15, c.volume, c.pitch);
        ASSERT_GE(v, 0);
        float m[2];
        matrix(v, m);
        EXPECT_FLOAT_EQ(m[0], c.left) << c.pan_code;
        EXPECT_FLOAT_EQ(m[1], c.right) << c.pan_code;
        EXPECT_FLOAT_EQ(ratio(v), c.ratio) << c.pitch;
        EXPECT_EQ(se_voice_get_volume(v), c.volume_back) << c.volume;
    }

    // The cents of se_play_entry: 1200 doubles, -1200 and below hit the floor
    // (which the mixer then holds to its own lowest ratio).
    int v = se_play_entry(se_entry_for_id(10), 10, 15, 1.0f, 1200.0f, 0.5f);
    EXPECT_FLOAT_EQ(ratio(v), 2.0f);
    v = se_play_entry(se_entry_for_id(11), 11, 15, 1.0f, -1500.0f, 0.5f);
    EXPECT_LE(ratio(v), FAUDIO_MIN_FREQ_RATIO);

    // A playing voice is changed in place.
    snd_frame_update();
    se_voice_set_pan(v, 0x7F);
    se_voice_set_volume(v, 30);
    se_voice_set_pitch(-2400, v);
    float m[2];
    matrix(v, m);
    EXPECT_FLOAT_EQ(m[0], 0.0f);
    EXPECT_FLOAT_EQ(m[1], 1.0f);
    EXPECT_EQ(se_voice_get_volume(v), 30);
    EXPECT_FLOAT_EQ(ratio(v), 0.5f);
}

TEST_F(SeTest, RandomPitchFollowsTheTwoDraws)
{
    static const int sizes[9] = {100, 300, 200, 400, 100, 300, 400, 200, 0};
    for (uint32_t seed = 1; seed < 40; seed++) {
        rng_state = seed;
        int r1 = rng_below(9);
        int r2 = rng_below(10);
        uint32_t after = rng_state;
        bool negative = r2 == 0 || r2 == 2 || r2 == 3 || r2 == 5 || r2 == 8;
        float expected = (1200.0f + (negative ? -sizes[r1] : sizes[r1]) * 0.25f) / 1200.0f;

        rng_state = seed;
        int v = se_play_random_pitch(int(seed % 20), 127);
        ASSERT_GE(v, 0);
        EXPECT_EQ(rng_state, after);
        EXPECT_FLOAT_EQ(ratio(v), expected) << seed;
        EXPECT_EQ(se_voices[v].priority, 15);
        snd_frame_update();
    }
}

TEST_F(SeTest, MasterVolumeAndReverbReachEveryBuiltVoice)
{
    int a = se_play(1, 15), b = se_play(2, 15);
    se_set_volume_percent(150);
    EXPECT_EQ(se_get_volume_percent(), 100);
    se_set_volume_percent(37);
    EXPECT_EQ(se_get_volume_percent(), 37);
    for (int v : {a, b}) {
        float volume = 0.0f;
        FAudioVoice_GetVolume(se_voices[v].source, &volume);
        EXPECT_FLOAT_EQ(volume, 0.37f);
    }
    // A new voice starts at the master volume.
    int c = se_play(3, 15);
    float volume = 0.0f;
    FAudioVoice_GetVolume(se_voices[c].source, &volume);
    EXPECT_FLOAT_EQ(volume, 0.37f);

    // Silent until raised: the default mix is dry.
    EXPECT_FLOAT_EQ(reverb_params.WetDryMix, 0.0f);
    EXPECT_FLOAT_EQ(reverb_params.ReflectionsGain, 10.0f);
    EXPECT_FLOAT_EQ(reverb_base_room_size, 100.0f);
    snd_set_reverb_scaled(-452, -904, -904);
    EXPECT_FLOAT_EQ(reverb_params.WetDryMix, 50.0f);
    EXPECT_FLOAT_EQ(reverb_params.Density, 100.0f);
    EXPECT_FLOAT_EQ(reverb_params.RoomSize, 100.0f);
    snd_set_reverb(150.0f, -3.0f, 0.0f);
    EXPECT_FLOAT_EQ(reverb_params.WetDryMix, 100.0f);
    EXPECT_FLOAT_EQ(reverb_params.Density, 0.0f);
    EXPECT_FLOAT_EQ(reverb_params.RoomSize, 1.0f);
    for (int v : {a, b, c}) {
        ASSERT_TRUE(se_voices[v].reverb);
        FAudioFXReverbParameters p{};
        FAudioVoice_GetEffectParameters(se_voices[v].source, 0, &p, sizeof p);
        EXPECT_FLOAT_EQ(p.WetDryMix, 100.0f);
    }

    // The reverb takes 20 to 48 kHz: sounds outside play without it.
    WavSpec low;
    low.rate = 11025;
    low.pcm = wav_level_pcm16(100, 1, 0);
    write_wav("sound", 0x40, low);
    ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 26);
    int d = se_play(0x40, 15);
    ASSERT_GE(d, 0);
    EXPECT_FALSE(se_voices[d].reverb);
    snd_set_reverb(20.0f, 20.0f, 20.0f);
    snd_frame_update();
    EXPECT_EQ(se_voices[d].state, SE_VOICE_PLAYING);
}

// Every sound builds its voices anew; what they take from the engine's block
// pool goes back with them, reverb and all, so a long game never fills the pool
// and its queue entries stay off the C heap. Reverb changes while they play
// keep nothing either.
TEST_F(SeTest, VoicesMadeForEverySoundGiveTheirPoolBlocksBack)
{
    const SoundBankEntry* entry = se_entry_for_id(1);
    ASSERT_NE(entry, nullptr);
    const size_t before = snd_memory_pool_used();
    constexpr int STARTS = 100;
    for (int i = 0; i < STARTS; i++) {
        ASSERT_TRUE(se_voice_start(entry, 1, i % SE_VOICE_COUNT, 15, 1.0f, 0.0f, 0.5f)) << i;
        ASSERT_TRUE(se_voices[i % SE_VOICE_COUNT].reverb) << i;
        snd_frame_update();
        if (i >= STARTS - 2 * SE_VOICE_COUNT) {  // the last voices play through changes
            snd_set_reverb(float(i % 50), 50.0f, 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(12));  // a mixer pass or so
        }
    }
    se_destroy_voices();
    EXPECT_LE(snd_memory_pool_used(), before) << "blocks kept after " << STARTS << " sounds";
}

// ---- the reverb's parameters and the mixer's thread ----

// Wraps the real reverb and sees which thread gives it parameters and which runs
// its passes. Kept until the test ends, so the test can read it after the voice
// is gone.
struct ReverbSpy {
    FAPO fapo;
    FAPO* reverb = nullptr;
    std::atomic<int32_t> references{1};
    std::atomic<int> passes{0};
    std::atomic<std::thread::id> pass_thread{};
    std::atomic<int> sets_off_the_pass_thread{0};  // once passes began
    std::atomic<float> wet{-1.0f}, density{-1.0f}, room_size{-1.0f};  // as last given
};

std::vector<std::unique_ptr<ReverbSpy>> reverb_spies;

FAPO* spied(void* fx) { return static_cast<ReverbSpy*>(fx)->reverb; }

uint32_t spy_reverb(FAPO** effect, uint32_t flags)
{
    auto spy = std::make_unique<ReverbSpy>();
    if (uint32_t r = FAudioCreateReverb(&spy->reverb, flags))
        return r;
    spy->fapo = FAPO{
        [](void* fx) { return ++static_cast<ReverbSpy*>(fx)->references; },
        [](void* fx) {
            int32_t left = --static_cast<ReverbSpy*>(fx)->references;
            if (left == 0)
                spied(fx)->Release(spied(fx));
            return left;
        },
        [](void* fx, FAPORegistrationProperties** p) { return spied(fx)->GetRegistrationProperties(spied(fx), p); },
        [](void* fx, const FAudioWaveFormatEx* o, const FAudioWaveFormatEx* r, FAudioWaveFormatEx** s) {
            return spied(fx)->IsInputFormatSupported(spied(fx), o, r, s);
        },
        [](void* fx, const FAudioWaveFormatEx* i, const FAudioWaveFormatEx* r, FAudioWaveFormatEx** s) {
            return spied(fx)->IsOutputFormatSupported(spied(fx), i, r, s);
        },
        [](void* fx, const void* d, uint32_t n) { return spied(fx)->Initialize(spied(fx), d, n); },
        [](void* fx) { spied(fx)->Reset(spied(fx)); },
        [](void* fx, uint32_t ni, const FAPOLockForProcessBufferParameters* i, uint32_t no,
           const FAPOLockForProcessBufferParameters* o) { return spied(fx)->LockForProcess(spied(fx), ni, i, no, o); },
        [](void* fx) { spied(fx)->UnlockForProcess(spied(fx)); },
        [](void* fx, uint32_t ni, const FAPOProcessBufferParameters* i, uint32_t no, FAPOProcessBufferParameters* o,
           int32_t on) {
            auto* spy = static_cast<ReverbSpy*>(fx);
            spy->pass_thread.store(std::this_thread::get_id());
            spy->passes++;
            spy->reverb->Process(spy->reverb, ni, i, no, o, on);
        },
        [](void* fx, uint32_t n) { return spied(fx)->CalcInputFrames(spied(fx), n); },
        [](void* fx, uint32_t n) { return spied(fx)->CalcOutputFrames(spied(fx), n); },
        [](void* fx, const void* d, uint32_t n) {
            auto* spy = static_cast<ReverbSpy*>(fx);
            if (spy->passes.load() > 0 && spy->pass_thread.load() != std::this_thread::get_id())
                spy->sets_off_the_pass_thread++;
            const auto* p = static_cast<const FAudioFXReverbParameters*>(d);
            spy->wet.store(p->WetDryMix);
            spy->density.store(p->Density);
            spy->room_size.store(p->RoomSize);
            spy->reverb->SetParameters(spy->reverb, d, n);
        },
        [](void* fx, void* d, uint32_t n) { spied(fx)->GetParameters(spied(fx), d, n); },
    };
    *effect = &spy->fapo;
    reverb_spies.push_back(std::move(spy));
    return 0;
}

struct SeReverbTest : SeTest {
    void SetUp() override
    {
        SeTest::SetUp();
        reverb_spies.clear();
        se_reverb_maker = spy_reverb;
    }
    void TearDown() override
    {
        SeTest::TearDown();  // the voices go with the engine
        reverb_spies.clear();
    }
    // Plays id; the voice and the spy on the reverb made for it.
    static std::pair<int, ReverbSpy*> play(int id)
    {
        const size_t made = reverb_spies.size();
        int voice = se_play(id, 15);
        EXPECT_GE(voice, 0) << id;
        EXPECT_EQ(reverb_spies.size(), made + 1) << id;
        return {voice, reverb_spies.size() > made ? reverb_spies.back().get() : nullptr};
    }
    static bool given(const ReverbSpy* spy, float wet, float density, float room_size)
    {
        return spy->wet.load() == wet && spy->density.load() == density && spy->room_size.load() == room_size;
    }
};

TEST_F(SeTest, AFinishedOneShotIsRetiredAndStopAllFreesEveryVoice)
{
    WavSpec blip = tone_wav(441, 44100);  // 10 ms
    write_wav("sound", 0x30, blip);
    ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 26);
    int v = se_play(0x30, 15);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(frames_until([&] { return se_voices[v].state == SE_VOICE_FREE; }, 3000));
    EXPECT_EQ(se_voices[v].key, -1);

    se_play(1, 15);
    se_play(2, 20);
    snd_stop_all();
    for (const SeVoice& s : se_voices) {
        EXPECT_EQ(s.priority, -1);
        EXPECT_EQ(s.state, SE_VOICE_FREE);
    }
}

// ---- what the mixer makes of it (the disk driver writes the mixed output) ----

struct MixedOutput {
    std::vector<float> left, right;
    uint32_t rate = 0;
};

struct SeMixTest : AudioTest {
    TempDir out{"vt-mix"};
    std::string file;
    uint32_t rate = 0, channels = 0;

    void start(const char* name)
    {
        file = out.at(name);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ASSERT_TRUE(snd_init());
        FAudioVoiceDetails d{};
        FAudioVoice_GetVoiceDetails(snd_mastering_voice, &d);
        rate = d.InputSampleRate;
        channels = d.InputChannels;
        ASSERT_GE(channels, 2u);
    }
    void TearDown() override
    {
        snd_reset();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        AudioTest::TearDown();
    }

    // Ends the engine (closing the file) and reads what was mixed: float samples.
    MixedOutput finish()
    {
        snd_shutdown();
        MixedOutput m;
        m.rate = rate;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(temp_read_file(file, bytes));
        size_t frames = bytes.size() / (4 * channels);
        for (size_t i = 0; i < frames; i++) {
            float s[2];
            std::memcpy(s, &bytes[i * 4 * channels], 8);
            m.left.push_back(s[0]);
            m.right.push_back(s[1]);
        }
        return m;
    }
};

float peak(const std::vector<float>& s)
{
    float p = 0.0f;
    for (float v : s)
        p = std::fmax(p, std::fabs(v));
    return p;
}

// The span from the first to the last sample above the threshold.
std::pair<size_t, size_t> sounding(const std::vector<float>& s, float threshold = 0.01f)
{
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (std::fabs(s[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    }
    return {first, last};
}

double frequency(const std::vector<float>& s, uint32_t rate)
{
    auto [first, last] = sounding(s);
    size_t crossings = 0;
    for (size_t i = first + 1; i <= last; i++)
        crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return crossings / 2.0 / (double(last - first) / rate);
}

TEST_F(SeMixTest, VolumePanAndPitchAsMixed)
{
    struct Case {
        const char* name;
        int pan_code, volume, pitch;
        float left, right;  // peak, for a tone of amplitude 0.5
        double freq;
    };
    const Case cases[] = {
        {"centre", 0x40, 127, 0, 0.25f, 0.25f, 1000.0},
        {"left-half-volume", 0x00, 64, 0, 0.5f * 64 / 127, 0.0f, 1000.0},
        {"right-octave-up", 0x7F, 127, 4800, 0.0f, 0.5f, 2000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.name);
        write_wav("sound", 1, tone_wav(11025, 22050, 1000.0, 0.5));  // half a second
        ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 1);
        ASSERT_GE(se_play_ex(1, c.pan_code, 15, c.volume, c.pitch), 0);
        int played = se_voices[0].state;
        EXPECT_TRUE(frames_until([] { return se_voices[0].state == SE_VOICE_FREE; }, 3000)) << played;
        frames(4);
        MixedOutput m = finish();
        EXPECT_NEAR(peak(m.left), c.left, 0.02);
        EXPECT_NEAR(peak(m.right), c.right, 0.02);
        const std::vector<float>& loud = c.left > c.right ? m.left : m.right;
        EXPECT_NEAR(frequency(loud, m.rate), c.freq, c.freq * 0.02);
        auto [first, last] = sounding(loud);
        EXPECT_NEAR(double(last - first) / m.rate, 0.5 * 1000.0 / c.freq, 0.02);
        snd_reset();
    }
}

TEST_F(SeMixTest, TheBaseBankLoopsBetweenItsPointsAndThePackBankPlaysOnce)
{
    // Silence up to the loop begin, a tone from there: looping from the right place
    // keeps the tone going without gaps.
    const uint32_t rate = 44100;
    WavSpec w;
    w.rate = rate;
    w.pcm = wav_level_pcm16(22592, 1, 0);
    std::vector<uint8_t> tone = wav_sine_pcm16(36480 - 22592, 1, 1000.0, rate, 0.5);
    w.pcm.insert(w.pcm.end(), tone.begin(), tone.end());
    write_wav("sound", 0x0A, w);
    write_wav("ex/pack/sound", 0x0A, w);

    for (bool base : {true, false}) {
        SCOPED_TRACE(base ? "base bank" : "pack bank");
        start(base ? "base" : "pack");
        if (base)
            ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 1);
        else
            ASSERT_EQ(se_load_bank("ex/pack/sound/", &se_pack_bank, false), 1);
        int v = se_play(base ? 0x0A : 1000 + 0x0A, 15);
        ASSERT_GE(v, 0);
        frames(100);  // 1.6 s: twice the sound's length
        EXPECT_EQ(se_voices[v].state, base ? SE_VOICE_PLAYING : SE_VOICE_FREE);
        if (base) {
            FAudioVoiceState st{};
            FAudioSourceVoice_GetState(se_voices[v].source, &st, 0);
            uint64_t played = st.SamplesPlayed;
            EXPECT_GT(played, 36480u);
            EXPECT_EQ(se_voice_stop(v), 0) << "a looping sound stops at once";
            EXPECT_EQ(se_voices[v].source, nullptr);
        }
        MixedOutput m = finish();
        auto [first, last] = sounding(m.left);
        ASSERT_LT(first, m.left.size());
        // The longest quiet run after the tone began (a sine crosses zero, so runs
        // of a few samples are normal).
        size_t run = 0, longest = 0;
        for (size_t i = first; i <= last; i++) {
            run = std::fabs(m.left[i]) < 0.01f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        double seconds = double(last - first) / m.rate;
        if (base) {
            EXPECT_GT(seconds, 0.8);
            EXPECT_LT(longest, m.rate / 100) << "a gap in the loop";
        } else {
            EXPECT_NEAR(seconds, (36480.0 - 22592.0) / rate, 0.02);
        }
        snd_reset();
    }
}

// The engine's effect base is not safe to give parameters off the thread that
// runs its passes; a change while sounds play reaches every built voice there,
// at its next pass, and a voice built later starts with it.
TEST_F(SeReverbTest, AChangeWhileVoicesPlayReachesEveryVoiceOnTheMixersThread)
{
    std::vector<std::pair<int, ReverbSpy*>> playing;
    for (int id = 1; id <= 4; id++)
        playing.push_back(play(id));
    snd_frame_update();  // they start
    for (auto [voice, spy] : playing) {
        ASSERT_NE(spy, nullptr);
        ASSERT_TRUE(se_voices[voice].reverb);
        EXPECT_TRUE(given(spy, 0.0f, reverb_params.Density, reverb_params.RoomSize)) << "dry from its start";
    }
    ASSERT_TRUE(frames_until(
        [&] { return std::all_of(playing.begin(), playing.end(), [](auto& p) { return p.second->passes > 0; }); },
        2000));
    auto pending = play(9);  // built, starts at the next step
    ASSERT_NE(pending.second, nullptr);
    playing.push_back(pending);

    snd_set_reverb(70.0f, 30.0f, 40.0f);
    EXPECT_TRUE(frames_until(
        [&] {
            return std::all_of(playing.begin(), playing.end(),
                               [](auto& p) { return given(p.second, 70.0f, 30.0f, 40.0f); });
        },
        2000))
        << "a voice never got the change";
    for (auto [voice, spy] : playing) {
        EXPECT_EQ(spy->sets_off_the_pass_thread.load(), 0) << "voice " << voice;
        // What the voice's passes now use.
        frames_until([&, s = spy, n = spy->passes.load()] { return s->passes > n; }, 1000);
        FAudioFXReverbParameters used{};
        FAudioVoice_GetEffectParameters(se_voices[voice].source, 0, &used, sizeof used);
        EXPECT_FLOAT_EQ(used.WetDryMix, 70.0f) << "voice " << voice;
        EXPECT_FLOAT_EQ(used.Density, 30.0f) << "voice " << voice;
        EXPECT_FLOAT_EQ(used.RoomSize, 40.0f) << "voice " << voice;
    }

    auto later = play(10);
    ASSERT_NE(later.second, nullptr);
    EXPECT_EQ(later.second->passes.load(), 0);
    EXPECT_TRUE(given(later.second, 70.0f, 30.0f, 40.0f)) << "built after the change, it starts with it";
}

// Leaving a pack gives its bank's samples back to the arena: every voice that
// plays one of them, started, pending or playing out after being freed, goes
// first, so the mixer never reads them afterwards. The base bank's sounds play
// on.
TEST_F(SeTest, FreeingThePackBankDestroysTheVoicesPlayingItsSounds)
{
    WavSpec slow;  // three seconds
    slow.rate = 20000;
    slow.bits = 8;
    slow.pcm = std::vector<uint8_t>(60000, 0x90);
    for (int id = 0; id < 3; id++)
        write_wav("ex/pack/sound", id, slow);
    ASSERT_EQ(se_load_bank("ex/pack/sound/", &se_pack_bank, false), 3);

    const int started = se_play(1000, 15), played_out = se_play(1001, 15), base = se_play(1, 15);
    snd_frame_update();
    const int pending = se_play(1002, 15);
    EXPECT_EQ(se_voice_stop(played_out), -1) << "a one-shot is freed and plays out";
    ASSERT_NE(se_voices[played_out].source, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the mixer reads them

    se_free_extra_bank();
    const struct {
        int voice;
        const char* what;
    } gone[] = {{started, "playing"}, {played_out, "freed, playing out"}, {pending, "starting at the next step"}};
    for (const auto& g : gone) {
        ASSERT_GE(g.voice, 0) << g.what;
        EXPECT_EQ(se_voices[g.voice].source, nullptr) << g.what;
        EXPECT_EQ(se_voices[g.voice].submix, nullptr) << g.what;
        EXPECT_EQ(se_voices[g.voice].key, -1) << g.what;
        EXPECT_EQ(se_voices[g.voice].state, SE_VOICE_FREE) << g.what;
    }
    frames(3);
    ASSERT_NE(se_voices[base].source, nullptr);
    EXPECT_EQ(se_voices[base].state, SE_VOICE_PLAYING);
    FAudioVoiceState st{};
    FAudioSourceVoice_GetState(se_voices[base].source, &st, 0);
    const uint32_t queued = st.BuffersQueued;
    const uint64_t played = st.SamplesPlayed;  // the record is packed
    EXPECT_EQ(queued, 1u);
    EXPECT_GT(played, 0u);
}

}  // namespace
