// The sound emitter (155), source (189), source control (190) and reverb (188)
// on the object bench, playing on the voice engine with the dummy driver: their
// schedules, ramps, fades, mutes and replays, read back from the voices.
#include <FAudio.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "audio/bank.h"
#include "audio/se.h"
#include "audio/snd.h"
#include "core/game_flags.h"
#include "data/datafile.h"
#include "gimmicks/sound_objects.h"
#include "support/object_bench.h"
#include "support/temp_dirs.h"
#include "support/wav_writer.h"
#include "world/flags.h"

namespace {

// While it is 0 the conditions hold. Setting it to 1 makes them fail.
constexpr uint16_t HOLD_FLAG = 500;
const PlacementFlagOp HOLDS = {HOLD_FLAG, FLAG_OP_EQ, 0};

// Starts its own bench, since the voice engine has to come up after the bench and the sound files.
// Checks read the engine's voices as well as the objects, so they cover what would be heard.
struct SoundObjectTest : ::testing::Test {
    ObjectBench bench;
    TempDataDir data;

    void SetUp() override
    {
        // The last argument of 0 leaves a driver already set in the environment alone.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(bench.start({.device = false}));
        // Silent sounds of three seconds: none ends by itself during a test.
        WavSpec slow;
        slow.rate = 20000;
        slow.bits = 8;
        // 60000 samples at 20000 a second are three seconds. In unsigned 8-bit sound the middle
        // value 0x80 is silence, where 0 would be the lowest peak.
        slow.pcm = std::vector<uint8_t>(60000, 0x80);
        // The names count in hexadecimal, from se00 to se0b.
        for (int id = 0; id < 12; id++) {
            char name[24];
            std::snprintf(name, sizeof name, "sound/se%02x.wav", id);
            const std::vector<uint8_t> bytes = wav_bytes(slow);
            data.write(name, bytes.data(), bytes.size());
        }
        datafile_reset();
        file_layer_ready = 1;
        // The engine's start clears the request tap the bench logs through.
        const SeRequestTap tap = se_request_tap;
        ASSERT_TRUE(snd_init());
        // Without putting the tap back bench.sounds would stay empty, and the checks on played
        // sounds would fail.
        se_request_tap = tap;
        // The count returned shows that the twelve files were found before a test asks for one.
        ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 12);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the engine was started last and goes first.
        snd_reset();
        bench.stop();
    }

    // Frames with the sound step after each, as the game's frame runs it.
    void step(int n = 1)
    {
        // Objects are updated first and voices after, so a change an object makes reaches its
        // voice within the same frame.
        for (int i = 0; i < n; i++) {
            bench.step();
            se_voices_update();
        }
    }
    static int volume_of(int voice) { return se_voice_get_volume(voice); }
    // Asks FAudio for the ratio in force, which also covers the step from the engine's pitch to
    // the library.
    static float ratio_of(int voice)
    {
        float r = 0.0f;
        FAudioSourceVoice_GetFrequencyRatio(se_voices[voice].source, &r);
        return r;
    }
    static bool sounding(int voice) { return se_voices[voice].state != SE_VOICE_FREE; }

    // A source on entry `entry`: sound 3, priority 10, volume 100, centre, pitch 0.
    Task* source(int32_t entry, int32_t fade = 10, int32_t sound = 3)
    {
        // The conditions hold from the start, so a source sounds until a test sets HOLD_FLAG.
        return bench.place({.type = 189, .params = {entry, sound, 10, 100, 0x40, 0, fade}, .conds = {HOLDS}});
    }
    // An index into the engine's voices, or -1 once the source has given its voice up.
    static int voice(const Task* s) { return s->work[GIM_SOURCE_WORK_VOICE]; }
};

// ---------------------------------------------------------------- emitter

TEST_F(SoundObjectTest, EmitterPlaysAfterItsDelayAndRampsItsVoiceToTheEnds)
{
    // The delay counts whole updates before the one that plays, so 0 plays in the first and 5 in
    // the sixth.
    const struct {
        int32_t delay;
        int plays_at;
    } delays[] = {{0, 1}, {5, 6}};
    for (const auto& d : delays) {
        SCOPED_TRACE(d.delay);
        // The bench is kept between the two delays, so the log is emptied by hand.
        bench.sounds.clear();
        // The volume goes from 100 to 40 in 3 updates, 20 at a time, and the pitch from 0 to 400
        // in 2.
        Task* e = bench.place({.type = 155, .params = {2, 100, 0x40, 0, 40, 0x40, 400, 10, 0, d.delay, 0, 0, 3, 0, 2}});
        step(d.plays_at - 1);
        EXPECT_TRUE(bench.sounds.empty());
        step();
        ASSERT_EQ(bench.sound_ids(), std::vector<int>{2});
        ASSERT_EQ(e->state, GIM_EMITTER_RAMPING);
        const int v = e->work[GIM_EMITTER_WORK_VOICE];
        ASSERT_GE(v, 0);
        std::vector<int> volumes;
        // One update more than the ramp is long, to see that the volume stops at 40 and does not
        // run on to 20.
        for (int i = 0; i < 4; i++) {
            step();
            volumes.push_back(volume_of(v));
        }
        EXPECT_EQ(volumes, (std::vector<int>{80, 60, 40, 40})) << "held at the end";
        // The ratio is linear in cents, (1200 + 100) / 1200, and not the power of two that equal
        // temperament would give.
        EXPECT_NEAR(ratio_of(v), 1300.0f / 1200.0f, 1e-4f) << "pitch 400 quarter units (100 cents) after two updates";
        // The sound lasts longer than the test, so the voice is ended by hand. The emitter counts
        // as played only once its voice is gone.
        se_voice_stop(v);
        step();
        EXPECT_EQ(e->state, GIM_EMITTER_PLAYED);
        task_kill_with_destroy(e);
    }
}

TEST_F(SoundObjectTest, EmitterWithoutRampsReplaysEachTimeItsConditionsFailAndHold)
{
    // The last three parameters are 0, so there is no voice to follow and the emitter is done in
    // the update that plays.
    Task* e = bench.place({.type = 155, .params = {2, 100, 0x40, 0, 0, 0, 0, 10, 0, 0, 1, 20, 0, 0, 0},
                           .conds = {HOLDS}});
    step();
    EXPECT_EQ(e->state, GIM_EMITTER_PLAYED) << "no step: played at once";
    game_flags[HOLD_FLAG] = 1;
    step();
    EXPECT_EQ(e->state, GIM_EMITTER_REARMING);
    game_flags[HOLD_FLAG] = 0;
    // One update notices that the conditions hold again and the next one plays.
    step(2);
    EXPECT_EQ(bench.sound_ids(), (std::vector<int>{2, 2})) << "again while the first still sounds";
}

// ---------------------------------------------------------------- source

TEST_F(SoundObjectTest, SourcePlaysAtCreationAndEntersItsTableEntry)
{
    // Entry 255 is turned into 0, while 40 and -1 get no place in the table. All four still play.
    const struct {
        int32_t entry;
        int table;  // -1 none
    } cases[] = {{4, 4}, {255, 0}, {40, -1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Task* s = source(c.entry);
        // Read before a step: the voice is taken when the source is made, not at its first update.
        ASSERT_GE(voice(s), 0);
        EXPECT_EQ(volume_of(voice(s)), 100);
        if (c.table >= 0) {
            EXPECT_EQ(task_channel_table[c.table], s);
            // The task keeps the place it was given, so 255 reads 0 here.
            EXPECT_EQ(s->ints[0], c.table);
        }
        task_kill_with_destroy(s);
        step();  // its fade task's voice goes on: the next source takes another
        // Removing the source has to empty its entry, or the table would point to a task that no
        // longer exists.
        for (int i = 0; i < TASK_CHANNEL_COUNT; i++)
            EXPECT_EQ(task_channel_table[i], nullptr) << i;
    }
}

TEST_F(SoundObjectTest, TimeStopMutesASourceAndKeepsItsState)
{
    Task* s = source(1);
    step();
    flag_words[0] |= GIM_FW0_TIME_STOPPED;
    // Would start a fade at once if the source read its conditions now.
    game_flags[HOLD_FLAG] = 1;  // not even read while muted
    step(3);
    EXPECT_EQ(volume_of(voice(s)), 0);
    EXPECT_EQ(s->state, GIM_SOURCE_SOUNDING);
    // Put back before time runs on, so the source does not see the failure at all.
    game_flags[HOLD_FLAG] = 0;
    flag_words[0] &= ~GIM_FW0_TIME_STOPPED;
    step();
    // The volume returns in one update, without a climb, because the mute left the source's own
    // volume as it was.
    EXPECT_EQ(volume_of(voice(s)), 100);
}

TEST_F(SoundObjectTest, ShopWindowSinksEverySourceButEntry92)
{
    Task* sinking = source(1);
    Task* kept = source(GIM_SOURCE_UNSHOPPED, 10, 4);
    step();
    flag_words[3] |= GIM_FW3_SHOP_OPEN;
    step(2);
    // Each update keeps 97.5 % of the volume, so 100 becomes 97.5 and then 95.0625. The voice
    // takes whole numbers and gets 95.
    EXPECT_FLOAT_EQ(sinking->floats[GIM_SOURCE_FLOAT_APPLIED], 100.0f * 0.975f * 0.975f);
    EXPECT_EQ(volume_of(voice(sinking)), 95);
    EXPECT_EQ(volume_of(voice(kept)), 100);
    flag_words[3] &= ~GIM_FW3_SHOP_OPEN;
    step();
    // The gap is 4.9375, of which 2.5 % is about 0.123, so the first update back gives roughly
    // 95.186.
    const float back = 95.0625f + (100.0f - 95.0625f) * 0.025f;
    EXPECT_NEAR(sinking->floats[GIM_SOURCE_FLOAT_APPLIED], back, 1e-3f) << "climbs back by 2.5 % of the gap";
}

TEST_F(SoundObjectTest, FailingConditionsFadeTheSourceOutAndHoldingAgainKeepsTheLowerVolume)
{
    // A fade of 4 takes 100 / 4 = 25 off in each update.
    Task* s = source(1, 4);
    const int v = voice(s);
    step();
    game_flags[HOLD_FLAG] = 1;
    // This update only changes the state. The volume starts to fall in the next, so two more bring
    // it to 50.
    step();
    EXPECT_EQ(s->state, GIM_SOURCE_FADING);
    step(2);
    EXPECT_EQ(volume_of(v), 50);
    game_flags[HOLD_FLAG] = 0;
    step(3);
    EXPECT_EQ(s->state, GIM_SOURCE_SOUNDING);
    EXPECT_EQ(volume_of(v), 50) << "only a control brings it back";

    // p6 = 0: the whole volume in one frame, the voice stopped at the next update.
    Task* quick = source(2, 0, 5);
    // Kept aside because the source forgets its voice when it stops, and the test still has to
    // look at that voice.
    const int qv = voice(quick);
    step();
    game_flags[HOLD_FLAG] = 1;
    step();
    EXPECT_EQ(quick->state, GIM_SOURCE_FADING);
    step();
    EXPECT_EQ(volume_of(qv), 0) << "the whole volume in one frame";
    EXPECT_TRUE(sounding(qv));
    // Silence and release are two updates: the first brings the volume to 0, the second frees the
    // voice.
    step();
    EXPECT_EQ(quick->state, GIM_SOURCE_STOPPED);
    EXPECT_FALSE(sounding(qv));
    EXPECT_EQ(voice(quick), -1);
}

TEST_F(SoundObjectTest, AnEndedOrReusedVoiceIsReplayedNeverSteered)
{
    Task* s = source(1);
    const int v = voice(s);
    step();
    // Its voice freed and taken by another sound at once.
    se_voice_stop(v);
    const int other = se_play_ex(7, 0x40, 10, 30, 0);
    // The test means nothing unless the new sound got the same voice, so this is made sure of
    // before going on.
    ASSERT_EQ(other, v);
    bench.sounds.clear();
    step();
    EXPECT_EQ(bench.sound_ids(), std::vector<int>{3}) << "played again";
    // The source notices that the voice is no longer its own and takes a new one, leaving the
    // index it held to the other sound.
    EXPECT_NE(voice(s), v);
    EXPECT_EQ(volume_of(other), 30) << "the other sound untouched";
    // The new voice starts from the volume the source had reached, here the full 100.
    EXPECT_EQ(s->floats[GIM_SOURCE_FLOAT_VOLUME], 100.0f);
    EXPECT_EQ(s->state, GIM_SOURCE_SOUNDING);
}

TEST_F(SoundObjectTest, DestroyedSourceLeavesAThirtyFrameFadeOfItsVoice)
{
    Task* s = source(1);
    const int v = voice(s);
    step();
    task_kill_with_destroy(s);
    // The removal makes this task at once. It owns the voice from now on, as the source is gone.
    Task* fade = ObjectBench::only(gim_sound_fade_create);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->list, GIM_SOUND_FADE_LIST);
    // Half of the thirty frames, so half of the volume. The margin of 1 allows for rounding to
    // whole numbers.
    step(15);
    EXPECT_NEAR(volume_of(v), 50, 1);
    EXPECT_EQ(bench.frames_until_end(fade, 40), 15);
    EXPECT_FALSE(sounding(v));
}

TEST_F(SoundObjectTest, EndBitEndsEverySource)
{
    Task* s = source(1);
    flag_words[3] |= GIM_FW3_END_SOURCES;
    EXPECT_EQ(bench.frames_until_end(s, 3), 1);
    // A source ended by the bit leaves the same fade behind as one that was removed.
    EXPECT_EQ(ObjectBench::count_made_by(gim_sound_fade_create), 1);
    flag_words[3] &= ~GIM_FW3_END_SOURCES;
}

// ---------------------------------------------------------------- control and reverb

TEST_F(SoundObjectTest, ControlMovesItsSourceToTheTargetsOverItsLength)
{
    Task* s = source(6);
    const int v = voice(s);
    // The control has a flag of its own, 501, so it can fail and hold again without starting the
    // source's fade.
    Task* c = bench.place({.type = 190, .params = {6, 10, 50, 0x40, 200}, .conds = {{501, FLAG_OP_EQ, 0}}});
    // The control writes its request in this update and the source takes it up in the next, so the
    // ramp proper starts two updates after placing.
    step();
    EXPECT_EQ(s->state, GIM_SOURCE_RAMP_REQUESTED) << "written at the control's first update";
    step();
    EXPECT_EQ(s->state, GIM_SOURCE_RAMPING);
    std::vector<float> volumes;
    for (int i = 0; i < 10; i++) {
        step();
        volumes.push_back(s->floats[GIM_SOURCE_FLOAT_VOLUME]);
    }
    // From 100 to 50 in ten updates is 5 at a time: 95 after the first, 55 after the ninth.
    EXPECT_FLOAT_EQ(volumes[0], 95.0f);
    EXPECT_FLOAT_EQ(volumes[8], 55.0f);
    EXPECT_EQ(volumes[9], 50.0f) << "exact on the tenth";
    EXPECT_EQ(volume_of(v), 50);
    // Pitch 200 is 50 cents in quarter units, hence 1250 / 1200.
    EXPECT_NEAR(ratio_of(v), 1250.0f / 1200.0f, 1e-4f);

    // Fail and hold again: the targets are written again.
    game_flags[501] = 1;
    step();
    EXPECT_EQ(c->state, GIM_SOUND_REARMING);
    game_flags[501] = 0;
    // One update to notice that the conditions hold and one to write the request.
    step(2);
    EXPECT_EQ(s->state, GIM_SOURCE_RAMP_REQUESTED);
}

TEST_F(SoundObjectTest, ControlOfAnEmptyOrReusedEntryEnds)
{
    // Entry 7 is still empty when this control is made, and the source that fills it a moment
    // later does not count.
    Task* early = bench.place({.type = 190, .params = {7, 0, 50, 0x40, 0}});
    Task* s = source(7);
    EXPECT_EQ(bench.frames_until_end(early, 3), 1) << "made before its source";
    // The control ended without touching the newcomer: no ramp was asked for.
    EXPECT_EQ(s->state, GIM_SOURCE_SOUNDING);

    Task* late = bench.place({.type = 190, .params = {7, 0, 50, 0x40, 0}});
    // This time the source was there when the control was made, but it is gone before the
    // control's first update.
    task_kill_with_destroy(s);
    EXPECT_EQ(bench.frames_until_end(late, 3), 1) << "its source gone";
}

TEST_F(SoundObjectTest, ReverbAppliesItsScaledValuesAndAgainAfterFailAndHold)
{
    Task* r = bench.place({.type = 188, .params = {2, 0, 40, 0, 0}, .conds = {HOLDS}});
    EXPECT_EQ(r->pause_mask, 0u);
    // Cleared before each look, so the value can only come from an update made after this.
    reverb_params.WetDryMix = 0.0f;
    step();
    // 40 / 904 + 1 is about 1.044, so the scaled value would be 104.4 and is cut to 100.
    EXPECT_NEAR(reverb_params.WetDryMix, 100.0f, 1e-3f) << "(40 / 904 + 1) x 100, clamped";
    reverb_params.WetDryMix = 0.0f;
    // A second update with the conditions still holding writes nothing, so a value set elsewhere
    // would last.
    step();
    EXPECT_EQ(reverb_params.WetDryMix, 0.0f) << "once";
    game_flags[HOLD_FLAG] = 1;
    step();
    game_flags[HOLD_FLAG] = 0;
    step(2);
    EXPECT_NEAR(reverb_params.WetDryMix, 100.0f, 1e-3f);
    // The first parameter decides what pauses the object: with 0 it stops during transitions, with
    // 2, as above, nothing stops it.
    EXPECT_EQ(bench.place({.type = 188, .params = {0}})->pause_mask, TASK_PAUSE_TRANSITION);
}

}  // namespace
