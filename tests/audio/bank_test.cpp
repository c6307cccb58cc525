// Sound banks: which WAVE files load, what an entry holds, and the loop points.
#include <cstring>

#include "audio_fixture.h"

namespace {

// Turns WAVE files written by the tests into bank entries and checks what each entry holds. Whole
// folders go through se_load_bank, which fills a bank indexed by sound id and returns how many
// files loaded, while single files go through se_load_wave straight from memory. Both need the
// sound arena, so the fixture makes it once the base fixture is up, and tests that want it gone
// destroy it themselves. One test goes further and plays the loaded entries through FAudio, to
// show that the stored format records are usable.
struct BankTest : AudioTest {
    void SetUp() override
    {
        AudioTest::SetUp();
        sound_heap = heap_create(HEAP_SOUND_SIZE);
    }
};

TEST_F(BankTest, LoadsTheFilesThereAreWithTheirFormatAndSamples)
{
    // 100 frames of mono 16-bit samples, so 200 bytes of data. With no extra chunks they start at
    // 12 (RIFF header) + 8 + 16 (format chunk) + 8 (data header) = 44.
    WavSpec plain = tone_wav(100);
    // Chunks before the format and between it and the data are walked over.
    WavSpec chunky = tone_wav(50, 11025);
    chunky.before_fmt = {{"LIST", std::vector<uint8_t>(14, 'x')}, {"JUNK", std::vector<uint8_t>(4, 0)}};
    chunky.before_data = {{"fact", {1, 2, 3, 4}}};
    // A chunk after the samples must not be counted into them: the entry is still expected to hold
    // 50 frames, 100 bytes.
    chunky.after_data = {{"smpl", std::vector<uint8_t>(36, 0)}};
    WavSpec stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.pcm = std::vector<uint8_t>(64, 0x80);
    write_wav("sound", 0x00, plain);
    write_wav("sound", 0x10, chunky);
    write_wav("sound", 0xA6, stereo8);
    write_wav("sound", 0xA7, plain);  // beyond the bank

    // The result counts files that loaded, not slots. Four files were written, but 0xA7 is 167 and
    // the last id of a bank is 166, so three remain.
    EXPECT_EQ(se_load_bank("sound/", &se_bank, true), 3);
    ASSERT_NE(se_bank, nullptr);

    const SoundBankEntry& a = se_bank[0x00];
    ASSERT_NE(a.data, nullptr);
    EXPECT_EQ(a.data_size, 200u);
    EXPECT_EQ(a.data_offset, 44u);
    EXPECT_EQ(std::memcmp(a.data, plain.pcm.data(), 200), 0);
    // The fields are copied to locals because EXPECT_EQ takes its arguments by reference, and a
    // reference cannot bind to a member of FAudio's packed format struct.
    uint16_t tag = a.format.wFormatTag, channels = a.format.nChannels, bits = a.format.wBitsPerSample;
    uint32_t rate = a.format.nSamplesPerSec;
    EXPECT_EQ(tag, FAUDIO_FORMAT_PCM);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(rate, 22050u);

    const SoundBankEntry& b = se_bank[0x10];
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.data_size, 100u);
    // RIFF header 12, LIST 8 + 14, JUNK 8 + 4, format 8 + 16, fact 8 + 4, then the 8 bytes of the
    // data header: the samples start at 90. The offset counts from the start of the file.
    EXPECT_EQ(b.data_offset, 12u + 22u + 12u + 24u + 12u + 8u);
    EXPECT_EQ(std::memcmp(b.data, chunky.pcm.data(), 100), 0);
    rate = b.format.nSamplesPerSec;
    EXPECT_EQ(rate, 11025u);

    EXPECT_NE(se_bank[0xA6].data, nullptr);
    channels = se_bank[0xA6].format.nChannels;
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(se_bank[0x01].data, nullptr);  // missing: plays nothing
}

TEST_F(BankTest, OnlyTheBaseBankTakesTheLoopPoints)
{
    // Five ids that have loop points in the base bank, and 0x0B as the control that has none.
    for (int id : {0x0A, 0x37, 0x38, 0x5C, 0x9B, 0x0B}) {
        // 40000 frames is longer than the largest loop end expected below, 38662, so every loop
        // lies inside its samples.
        write_wav("sound", id, tone_wav(40000));
        write_wav("ex/pack/sound", id, tone_wav(40000));
    }
    ASSERT_EQ(se_load_bank("sound/", &se_bank, true), 6);
    // The same ids with the same samples as the base bank; the false in the last argument is what
    // asks for no loop points.
    ASSERT_EQ(se_load_bank("ex/pack/sound/", &se_pack_bank, false), 6);
    struct Loop {
        int id;
        int32_t begin, end;
    };
    // 0x9B loops from the very first frame, so a begin of 0 does not by itself mean that a sound
    // has no loop; the end tells them apart.
    for (Loop l : {Loop{0x0A, 22592, 36479}, Loop{0x37, 6512, 38662}, Loop{0x38, 10740, 31402},
                   Loop{0x5C, 1036, 15744}, Loop{0x9B, 0, 26487}, Loop{0x0B, 0, 0}}) {
        EXPECT_EQ(se_bank[l.id].loop_begin, l.begin) << l.id;
        EXPECT_EQ(se_bank[l.id].loop_end, l.end) << l.id;
        EXPECT_EQ(se_pack_bank[l.id].loop_begin, 0) << l.id;
        EXPECT_EQ(se_pack_bank[l.id].loop_end, 0) << l.id;
    }
    // Ids from 1000 address the pack's bank; ids outside both have no entry.
    EXPECT_EQ(se_entry_for_id(0x37), &se_bank[0x37]);
    EXPECT_EQ(se_entry_for_id(1000 + 0x37), &se_pack_bank[0x37]);
    // The edges of both ranges: 167 is one past the base bank, 999 one below the pack's first id,
    // and 1167 is 1000 + 167, one past the pack's last.
    for (int id : {-1, 167, 999, 1167, 5000})
        EXPECT_EQ(se_entry_for_id(id), nullptr) << id;

    // Set by hand so that the check for 0 below proves a reset and cannot pass on a count that was
    // 0 from the start.
    se_pack_bank_count = 6;
    se_free_extra_bank();
    EXPECT_EQ(se_pack_bank, nullptr);
    EXPECT_EQ(se_pack_bank_count, 0);
    EXPECT_EQ(se_entry_for_id(1000 + 0x37), nullptr);
}

// Malformed files load as nothing, with one line naming the file.
struct BadWave {
    const char* what;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // The bytes are built when the test asks for them, not when the table is initialized.
    std::vector<uint8_t> (*make)();
    // The text after the file name and ": ", without the line feed; the test adds both and
    // compares the whole output.
    const char* message;
};

std::vector<uint8_t> good()
{
    return wav_bytes(tone_wav(32));
}

// A good file with one change to its description.
template <typename Change>
std::vector<uint8_t> changed(Change change)
{
    WavSpec w = tone_wav(32);
    change(w);
    return wav_bytes(w);
}

// Changes only the size a chunk declares. The field follows the four id bytes, hence the + 4; the
// file's real length stays as it was, so header and contents disagree.
std::vector<uint8_t> patched(const char id[4], uint32_t size)
{
    std::vector<uint8_t> f = good();
    wav_patch_u32(f, size_t(wav_chunk_header(f, id)) + 4, size);
    return f;
}

// Several rows break more than one rule, so the expected message also fixes the order of the
// checks. ADPCM with 4 bits, for one, must be refused for its tag before its bit depth is looked
// at.
const BadWave bad_waves[] = {
    {"no RIFF", [] { std::vector<uint8_t> f = good(); f[0] = 'X'; return f; }, "not a RIFF WAVE file"},
    {"not WAVE", [] { std::vector<uint8_t> f = good(); f[8] = 'A'; return f; }, "not a RIFF WAVE file"},
    {"too short for a header", [] { return std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0}; },
     "not a RIFF WAVE file"},
    {"format beyond the file", [] { return patched("fmt ", 4000); }, "no whole \"fmt \" chunk"},
    {"a chunk skips past the end",
     [] {
         WavSpec w = tone_wav(32);
         w.before_fmt = {{"JUNK", {0, 0, 0, 0}}};
         std::vector<uint8_t> f = wav_bytes(w);
         // A size that wraps 32-bit arithmetic: the chunk header is at 12, and 12 + 8 + 0xFFFFFFF0
         // comes to 4, back inside the file. A walk that added without a range check would go
         // backwards instead of stopping.
         wav_patch_u32(f, size_t(wav_chunk_header(f, "JUNK")) + 4, 0xFFFFFFF0u);
         return f;
     },
     "no whole \"fmt \" chunk"},
    {"no data chunk",
     [] {
         std::vector<uint8_t> f = good();
         // Bytes 20 to 35 are the 16-byte format record, after the RIFF header (12) and the
         // chunk's own header (8). The new file has a valid format and nothing else.
         return riff_bytes("WAVE", {{"fmt ", std::vector<uint8_t>(f.begin() + 20, f.begin() + 36)}});
     },
     "no \"data\" chunk"},
    {"a data chunk without one whole frame",
     [] { return changed([](WavSpec& w) { w.pcm.resize(1); }); },
     "no samples"},
    {"mu-law",
     [] {
         return changed([](WavSpec& w) {
             w.format_tag = 7;
             w.bits = 8;
         });
     },
     "not PCM or float samples"},
    {"ADPCM",
     [] {
         return changed([](WavSpec& w) {
             w.format_tag = 2;
             w.bits = 4;
         });
     },
     "not PCM or float samples"},
    {"extensible ADPCM",
     [] {
         return changed([](WavSpec& w) {
             // An extensible record keeps its real format in the sub-format, so the loader has to
             // judge that and not just accept the outer tag.
             w.format_tag = 0xFFFE;
             w.sub_format = 2;
         });
     },
     "not PCM or float samples"},
    {"float of 64 bits",
     [] {
         return changed([](WavSpec& w) {
             w.format_tag = 3;
             w.bits = 64;
         });
     },
     "float samples not of 32 bits"},
    {"12 bits",
     [] { return changed([](WavSpec& w) { w.bits = 12; }); },
     "not 8, 16, 24 or 32 bits"},
    {"three channels",
     [] { return changed([](WavSpec& w) { w.channels = 3; }); },
     "not mono or stereo"},
    {"six extensible channels",
     [] {
         return changed([](WavSpec& w) {
             w.format_tag = 0xFFFE;
             w.channels = 6;
         });
     },
     "not mono or stereo"},
    {"a cut format record",
     [] { return changed([](WavSpec& w) { w.fmt_size = 14; }); },  // ends before the bits per sample
     "not 8, 16, 24 or 32 bits"},
    {"block size off",
     [] {
         std::vector<uint8_t> f = good();
         // Past the 8-byte chunk header, the block size is at offset 12 of the record, after tag
         // (2), channels (2), rate (4) and bytes per second (4). Mono 16-bit needs 2, so 4
         // contradicts the other fields.
         f[size_t(wav_chunk_header(f, "fmt ")) + 8 + 12] = 4;
         return f;
     },
     "block size does not match the format"},
    {"rate zero",
     [] { return changed([](WavSpec& w) { w.rate = 0; }); },
     "sample rate out of range"},
};

TEST_F(BankTest, MalformedFilesLoadAsNothingAndSaySo)
{
    for (const BadWave& bad : bad_waves) {
        std::vector<uint8_t> f = bad.make();
        SoundBankEntry entry;
        // Captured per case, because googletest allows one stderr capture at a time and each has
        // to be fetched before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(se_load_wave(f.data(), uint32_t(f.size()), &entry, "sound/se05.wav", -1)) << bad.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(entry.data, nullptr) << bad.what;
        // Compared whole, so a second line or a missing file name fails too. The name is only
        // passed for the message; the bytes come from memory.
        EXPECT_EQ(err, std::string("sound/se05.wav: ") + bad.message + "\n") << bad.what;
    }
}

TEST_F(BankTest, FormatRecordsOfOtherLengthsAndTornFrames)
{
    // A longer format record is read as far as the plain one goes and kept with
    // extra size 0; a 16-byte one the same; a torn last frame is not kept.
    for (uint32_t fmt_size : {16u, 18u, 40u}) {
        WavSpec w = tone_wav(10);
        w.fmt_size = fmt_size;
        // Makes the data 21 bytes long; the loader rounds down to whole 2-byte frames and keeps
        // 20.
        w.pcm.push_back(0x7F);  // half a frame
        std::vector<uint8_t> f = wav_bytes(w);
        SoundBankEntry entry;
        ASSERT_TRUE(se_load_wave(f.data(), uint32_t(f.size()), &entry, "x.wav", -1)) << fmt_size;
        uint16_t extra = entry.format.cbSize;
        EXPECT_EQ(extra, 0) << fmt_size;
        EXPECT_EQ(entry.data_size, 20u) << fmt_size;
    }
}

// A file cut short, or one whose writer never went back to fill in the size of
// its "data" chunk, keeps the whole frames the file holds.
TEST_F(BankTest, ADataChunkRunningPastTheFileIsCutAtItsEnd)
{
    struct Case {
        const char* what;
        uint32_t declared;
        uint16_t channels;
        size_t extra_bytes;  // after the frames of the file
        uint32_t kept;
    };
    const Case cases[] = {
        {"one byte more than the file", 65, 1, 0, 64},
        {"a size that wraps", 0xFFFFFFF8u, 1, 0, 64},
        {"the streaming writer's size", 0xFFFFFFFFu, 2, 3, 64},  // 3 bytes of a torn stereo frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavSpec w = tone_wav(32);
        w.channels = c.channels;
        // 32 mono frames or 16 stereo ones, 64 bytes either way, so each case keeps the same
        // amount. With the 3 extra bytes the stereo file holds 67, and 67 / 4 gives 16 whole
        // frames.
        w.pcm = wav_sine_pcm16(64 / (2 * c.channels), c.channels, 1000.0, 22050, 0.5);
        w.pcm.resize(w.pcm.size() + c.extra_bytes, 0x11);
        std::vector<uint8_t> f = wav_bytes(w);
        // Patched after the file is built, so only the declared size is untrue and the samples are
        // all there to compare.
        wav_patch_u32(f, size_t(wav_chunk_header(f, "data")) + 4, c.declared);
        SoundBankEntry entry;
        ASSERT_TRUE(se_load_wave(f.data(), uint32_t(f.size()), &entry, "x.wav", -1));
        EXPECT_EQ(entry.data_size, c.kept);
        EXPECT_EQ(std::memcmp(entry.data, w.pcm.data(), c.kept), 0);
    }
}

// Every format the voices play loads as the plain record the voice engine takes,
// and plays.
TEST_F(BankTest, EveryFormatTheVoicesPlayLoadsAsAPlainRecordAndPlays)
{
    struct Case {
        const char* what;
        uint16_t tag, sub_format, bits, channels;
        // The tag expected in the loaded entry: for an extensible file it comes from the
        // sub-format, otherwise it equals the file's own tag.
        uint16_t plain_tag;
    };
    const Case cases[] = {
        {"PCM 8 bits", 1, 0, 8, 1, 1},
        {"PCM 16 bits stereo", 1, 0, 16, 2, 1},
        {"PCM 24 bits", 1, 0, 24, 1, 1},
        {"PCM 32 bits stereo", 1, 0, 32, 2, 1},
        {"float", 3, 0, 32, 1, 3},
        {"extensible PCM 24 bits stereo", 0xFFFE, 1, 24, 2, 1},
        {"extensible PCM 16 bits", 0xFFFE, 1, 16, 1, 1},
        {"extensible float stereo", 0xFFFE, 3, 32, 2, 3},
    };
    constexpr uint32_t FRAMES = 4410;
    std::vector<std::vector<uint8_t>> samples;
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        WavSpec w;
        w.format_tag = c.tag;
        w.sub_format = c.sub_format;
        w.bits = c.bits;
        w.channels = c.channels;
        w.pcm = c.bits == 8 ? wav_sine_pcm8(FRAMES, 440.0, w.rate, 0.5)
                            : wav_sine_samples(FRAMES, c.channels, c.bits, c.plain_tag == 3, 440.0, w.rate, 0.5);
        // The 8-bit generator takes no channel count, so a stereo 8-bit row added to the table
        // would silently get mono samples; this stops the test instead.
        if (c.bits == 8 && c.channels == 2)
            FAIL() << "8-bit fixtures are mono";
        samples.push_back(w.pcm);
        // The row's index doubles as the sound id, which is how the loop below finds the entry and
        // what it passes to se_play.
        write_wav("sound", int(i), w);
    }
    // The fixture's arena goes before the sound system starts. The load below cannot work without
    // one, so it relies on snd_init having made its own.
    heap_destroy(sound_heap);
    ASSERT_TRUE(snd_init());
    ASSERT_EQ(se_load_bank("sound/", &se_bank, false), int(std::size(cases)));
    std::vector<int> voices;
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const SoundBankEntry& e = se_bank[i];
        ASSERT_NE(e.data, nullptr);
        const uint16_t tag = e.format.wFormatTag, bits = e.format.wBitsPerSample, channels = e.format.nChannels,
                       block = e.format.nBlockAlign, extra = e.format.cbSize;
        EXPECT_EQ(tag, c.plain_tag);
        EXPECT_EQ(extra, 0);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(channels, c.channels);
        // Worked out from the record's own rule: 24-bit stereo, for example, gives 2 * 24 / 8 = 6
        // bytes a frame.
        EXPECT_EQ(block, c.channels * c.bits / 8);
        ASSERT_EQ(e.data_size, samples[i].size());
        EXPECT_EQ(std::memcmp(e.data, samples[i].data(), e.data_size), 0);
        const int v = se_play(int(i), 15);
        EXPECT_GE(v, 0) << "the voice engine takes the record";
        voices.push_back(v);
    }
    // True once each voice has played at least one sample. A negative voice number is tested
    // first, since it must not index se_voices.
    const auto all_heard = [&] {
        for (int v : voices) {
            FAudioVoiceState st{};
            if (v < 0 || !se_voices[v].source)
                return false;
            FAudioSourceVoice_GetState(se_voices[v].source, &st, 0);
            if (st.SamplesPlayed == 0)
                return false;
        }
        return true;
    };
    // Polled up to a limit, because FAudio mixes on its own thread and the counts may still be
    // zero right after se_play.
    EXPECT_TRUE(frames_until(all_heard, 2000)) << "every voice is mixed";
}

TEST_F(BankTest, WithoutTheSoundArenaNothingLoads)
{
    // A file that would load otherwise, so the 0 below is due to the missing arena and not to an
    // empty folder.
    write_wav("sound", 0, tone_wav(10));
    heap_destroy(sound_heap);
    EXPECT_EQ(se_load_bank("sound/", &se_bank, true), 0);
    // No bank is left behind at all, unlike a load with some files missing, which gives a bank
    // with empty entries.
    EXPECT_EQ(se_bank, nullptr);
}

}  // namespace
