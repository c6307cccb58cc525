// The audio engine starts as the game starts it: an engine on the default
// processor, a mastering voice on the default device, and a source voice.
#include <FAudio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Voice callbacks run on the mixer thread; they only signal.
struct EndSignal {
    FAudioVoiceCallback cb{};  // first member: FAudio hands this pointer back
    std::mutex m;
    std::condition_variable cv;
    int buffers_ended = 0;
    bool stream_ended = false;
    bool error = false;
};

void FAUDIOCALL on_buffer_end(FAudioVoiceCallback* cb, void*) {
    auto* s = reinterpret_cast<EndSignal*>(cb);
    std::lock_guard<std::mutex> g(s->m);
    ++s->buffers_ended;
    s->cv.notify_all();
}

void FAUDIOCALL on_stream_end(FAudioVoiceCallback* cb) {
    auto* s = reinterpret_cast<EndSignal*>(cb);
    std::lock_guard<std::mutex> g(s->m);
    s->stream_ended = true;
    s->cv.notify_all();
}

void FAUDIOCALL on_voice_error(FAudioVoiceCallback* cb, void*, uint32_t) {
    auto* s = reinterpret_cast<EndSignal*>(cb);
    std::lock_guard<std::mutex> g(s->m);
    s->error = true;
    s->cv.notify_all();
}

class SoundStart : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // headless unless told otherwise
        ASSERT_EQ(FAudioCreate(&audio, 0, FAUDIO_DEFAULT_PROCESSOR), 0u);
        ASSERT_EQ(FAudio_CreateMasteringVoice(audio, &master, FAUDIO_DEFAULT_CHANNELS,
                                              FAUDIO_DEFAULT_SAMPLERATE, 0, 0, nullptr),
                  0u);
    }
    void TearDown() override {
        if (source) FAudioVoice_DestroyVoice(source);
        if (master) FAudioVoice_DestroyVoice(master);
        if (audio) FAudio_Release(audio);
    }

    FAudio* audio = nullptr;
    FAudioMasteringVoice* master = nullptr;
    FAudioSourceVoice* source = nullptr;
};

TEST_F(SoundStart, MasteringVoiceOnTheDefaultDevice) {
    FAudioVoiceDetails d{};
    FAudioVoice_GetVoiceDetails(master, &d);
    EXPECT_GT(d.InputChannels, 0u);
    EXPECT_GT(d.InputSampleRate, 0u);
}

TEST_F(SoundStart, SilentSourceVoicePlaysToItsEnd) {
    EndSignal sig;
    sig.cb.OnBufferEnd = on_buffer_end;
    sig.cb.OnStreamEnd = on_stream_end;
    sig.cb.OnVoiceError = on_voice_error;

    // 16-bit mono, 50 ms: short enough to finish quickly at real-time pace
    FAudioWaveFormatEx fmt{};
    fmt.wFormatTag = FAUDIO_FORMAT_PCM;
    fmt.nChannels = 1;
    fmt.nSamplesPerSec = 44100;
    fmt.wBitsPerSample = 16;
    fmt.nBlockAlign = 2;
    fmt.nAvgBytesPerSec = 44100 * 2;
    ASSERT_EQ(FAudio_CreateSourceVoice(audio, &source, &fmt, 0, FAUDIO_DEFAULT_FREQ_RATIO, &sig.cb,
                                       nullptr, nullptr),
              0u);

    const uint32_t frames = 2205;
    std::vector<int16_t> silence(frames, 0);
    FAudioBuffer buf{};
    // no end-of-stream mark: the played count would restart at the stream's end
    buf.AudioBytes = frames * 2;
    buf.pAudioData = reinterpret_cast<const uint8_t*>(silence.data());
    ASSERT_EQ(FAudioSourceVoice_SubmitSourceBuffer(source, &buf, nullptr), 0u);

    // FAudio's records are packed: copy fields out before comparing
    FAudioVoiceState st{};
    FAudioSourceVoice_GetState(source, &st, 0);
    uint32_t queued = st.BuffersQueued;
    uint64_t played = st.SamplesPlayed;
    EXPECT_EQ(queued, 1u);
    EXPECT_EQ(played, 0u);

    ASSERT_EQ(FAudioSourceVoice_Start(source, 0, FAUDIO_COMMIT_NOW), 0u);
    {
        std::unique_lock<std::mutex> lk(sig.m);
        ASSERT_TRUE(sig.cv.wait_for(lk, std::chrono::seconds(10),
                                    [&] { return sig.buffers_ended > 0 || sig.error; }))
            << "the mixer never finished the buffer";
        EXPECT_FALSE(sig.error);
        EXPECT_EQ(sig.buffers_ended, 1);
        EXPECT_FALSE(sig.stream_ended);
    }
    FAudioSourceVoice_GetState(source, &st, 0);
    queued = st.BuffersQueued;
    played = st.SamplesPlayed;
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(played, frames);
}

}  // namespace
