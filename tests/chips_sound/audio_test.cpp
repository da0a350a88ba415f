// Machine audio assembly (speech ring, sample-and-hold, volumes, clamping), the output totals
// and the WAV recording.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/audio_output.h"
#include "machine/board/machine_audio.h"
#include "shell/wav_capture.h"
#include "machine/chips/pokey/pokey.h"

namespace {

// Drives the mixer, the output totals and the WAV writer with known samples and compares what
// comes out. In the mixer tests, samples are placed straight into four POKEY rings and speech is
// queued beside them; a mix call then drains the rings into a sink, and this type records both the
// samples and the size of each block. The output tests push blocks through an audio_output, which
// counts them and passes them on to a stream callback or an open WAV file. Files are read back
// byte by byte, so the header and the data are checked as stored.
struct recorder {
    std::vector<int16_t> samples;
    std::vector<int> blocks;
    // Static so that it fits the plain function pointer of a sink; the recorder itself arrives
    // through ctx.
    static void push(void* ctx, const int16_t* s, int n) {
        auto* r = static_cast<recorder*>(ctx);
        r->samples.insert(r->samples.end(), s, s + n);
        r->blocks.push_back(n);
    }
    // The sink holds a bare pointer to this recorder, which must stay in place and outlive each
    // call that uses the sink.
    audio_sink sink() { return {&recorder::push, this}; }
};

// Four chips whose rings hold the given samples (nothing else of the chip matters here).
struct chips4 {
    pokey_state chip[4];
    chips4() {
        for (pokey_state& c : chip) pokey_init(c, 1512000, 44100);
    }
    // Appends behind whatever is still unread and moves no read position. There is no check for
    // room, so the caller must keep the total within pokey_ring_size.
    void fill(int i, const std::vector<int16_t>& v) {
        pokey_state& c = chip[i];
        for (int16_t x : v) {
            c.ring[(c.ring_read + c.ring_count) % pokey_ring_size] = x;
            ++c.ring_count;
        }
    }
    // Equal counts in all four rings, so that no chip cuts the mix short.
    void fill_all(int16_t a, int16_t b, int16_t c, int16_t d, int n) {
        fill(0, std::vector<int16_t>(n, a));
        fill(1, std::vector<int16_t>(n, b));
        fill(2, std::vector<int16_t>(n, c));
        fill(3, std::vector<int16_t>(n, d));
    }
};

struct mix_case {
    const char* name;
    int pokey_volume, speech_volume;
    int16_t p[4];
    int16_t speech;
    int16_t expected;
};

TEST(AudioMix, VolumesAndClamping) {
    // The POKEY sum is scaled by volume / 400 and speech by volume / 200, so 100 means the average
    // of the four chips but half of full-scale speech. At volume 37 the sum is -982, and -982 * 37
    // / 400 = -90.8 becomes -90. With the huge volumes the total is 5,000,000 + 10,000,000, which
    // must clamp to 32767 rather than wrap.
    const mix_case cases[] = {
        {"speech volume 0: POKEY sum x volume / 400", 100, 0, {1000, 2000, -500, 7}, 12345, (1000 + 2000 - 500 + 7) * 100 / 400},
        {"pokey volume 37", 37, 0, {-1001, 3, 5, 11}, 0, (-1001 + 3 + 5 + 11) * 37 / 400},
        {"truncation toward zero", 100, 0, {-3, 0, 0, 0}, 0, 0},
        {"four full-scale samples at 100", 100, 100, {-32767, -32767, -32767, -32767}, 0, -32767},
        {"four full-scale samples at 200 clamp", 200, 100, {-32767, -32767, -32767, -32767}, 0, -32768},
        {"positive clamp", 400, 200, {32767, 32767, 32767, 32767}, 32767, 32767},
        {"speech at half", 0, 100, {100, 100, 100, 100}, -20001, -10000},
        {"both", 100, 100, {4000, 4000, 4000, 4000}, 3000, 4000 + 1500},
        {"huge volumes do not overflow", 2000000000, 2000000000, {1, 0, 0, 0}, 1, 32767},
    };
    for (const mix_case& mc : cases) {
        static machine_audio m;
        // The static object is reused by each row, so this call has to clear the speech and the
        // output position left by the row before.
        audio_machine_init(m, mc.pokey_volume, mc.speech_volume);
        // Fifty output samples reach only speech index 49 * 8000 / 44100 = 8, so 100 queued
        // samples cannot run out.
        for (int i = 0; i < 100; ++i) audio_push_speech(m, mc.speech);
        chips4 c;
        c.fill_all(mc.p[0], mc.p[1], mc.p[2], mc.p[3], 50);
        recorder r;
        EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 50) << mc.name;
        ASSERT_EQ(r.samples.size(), 50u) << mc.name;
        for (int16_t v : r.samples) EXPECT_EQ(v, mc.expected) << mc.name;
    }
}

TEST(AudioMix, SpeechIsHeldSampleAndHoldAt8000Hz) {
    static machine_audio m;
    audio_machine_init(m, 100, 200);   // speech at full scale
    chips4 c;
    recorder r;
    // Before any speech exists the held value is 0.
    c.fill_all(0, 0, 0, 0, 10);
    // These ten samples move the output position on although no speech has arrived, which shifts
    // what the next mix reads.
    audio_mix_blocks(m, c.chip, r.sink());
    for (int16_t v : r.samples) EXPECT_EQ(v, 0);
    // Speech samples 1, 2, 3, ...: output sample k shows speech floor(k * 8000 / 44100) + 1.
    for (int i = 0; i < 400; ++i) audio_push_speech(m, static_cast<int16_t>(i + 1));
    c.fill_all(0, 0, 0, 0, 2000);
    audio_mix_blocks(m, c.chip, r.sink());
    ASSERT_EQ(r.samples.size(), 2010u);
    for (uint64_t k = 0; k < 2010; ++k) {
        // The position counts from the first mix, not from the arrival of speech: k = 10 gives
        // index 1, so the first sample heard is 2. The last one, k = 2009, gives index 364, within
        // the 400 queued.
        const uint64_t s = k * 8000 / 44100;
        // The first ten were mixed before any speech existed.
        const int16_t expected = k < 10 ? 0 : s < 400 ? static_cast<int16_t>(s + 1) : 400;
        ASSERT_EQ(r.samples[k], expected) << "output sample " << k;
    }
    EXPECT_EQ(m.mixed_count, 2010u);
}

TEST(AudioMix, SpeechOlderThanTheRingIsReplacedByTheHeldValue) {
    static machine_audio m;
    audio_machine_init(m, 0, 200);
    for (int i = 0; i < 3; ++i) audio_push_speech(m, 777);
    chips4 c;
    recorder r;
    c.fill_all(0, 0, 0, 0, 10);   // output samples 0..9 use speech 0 and 1: 777
    audio_mix_blocks(m, c.chip, r.sink());
    EXPECT_EQ(r.samples.back(), 777);
    // With the three earlier samples, speech_ring_size + 103 have been pushed, so the oldest one
    // still in the ring has index 103. Output samples 10 to 14 ask for indexes 1 and 2, and must
    // not pick up the newer values in those slots.
    for (int i = 0; i < speech_ring_size + 100; ++i) audio_push_speech(m, static_cast<int16_t>(i % 1000));
    c.fill_all(0, 0, 0, 0, 5);   // speech 1 and 2: overwritten long ago
    r.samples.clear();
    audio_mix_blocks(m, c.chip, r.sink());
    for (int16_t v : r.samples) EXPECT_EQ(v, 777);
}

TEST(AudioMix, BlocksFollowTheShortestRing) {
    static machine_audio m;
    audio_machine_init(m, 100, 100);
    chips4 c;
    c.fill(0, std::vector<int16_t>(2048, 1));
    c.fill(1, std::vector<int16_t>(2048, 1));
    c.fill(2, std::vector<int16_t>(700, 1));
    c.fill(3, std::vector<int16_t>(2048, 1));
    recorder r;
    // The third ring holds 700 samples and limits the mix; the same number is taken from each ring
    // so that the chips stay in step.
    EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 700);
    EXPECT_EQ(r.blocks, std::vector<int>{700});
    EXPECT_EQ(pokey_samples_available(c.chip[0]), 2048 - 700);
    // The third ring is now empty, so nothing is mixed although the others still hold 1348
    // samples, and a sink without a function is harmless.
    EXPECT_EQ(audio_mix_blocks(m, c.chip, r.sink()), 0);
    EXPECT_EQ(audio_mix_blocks(m, c.chip, audio_sink{nullptr, nullptr}), 0);
}

TEST(AudioMix, PendingCatchesThePokeysUpThenMixes) {
    static machine_audio m;
    audio_machine_init(m, 100, 100);
    chips4 c;
    for (pokey_state& p : c.chip) {
        // Register 15 is the POKEY's SKCTL, whose low two bits must not both be 0 or the chip
        // stays in its initialise state. Register 1 is AUDC1, here a pure tone at volume 8.
        pokey_write(p, 15, 3);
        pokey_write(p, 1, 0xA8);
    }
    // Passed by reference and moved forward by each call, so it must be kept between slices. The
    // target passed with it is an absolute cycle count, 25200 more each time.
    uint64_t pokey_time = 0;
    recorder r;
    // Three run slices of 1/60 s: every sample of each slice arrives, in blocks of <= 2048.
    for (int slice = 1; slice <= 3; ++slice) audio_mix_pending(m, c.chip, pokey_time, slice * 25200ull, r.sink());
    EXPECT_EQ(pokey_time, 75600u);
    EXPECT_EQ(r.samples.size(), 2205u);   // 75600 cycles at 44100 / 1512000
    for (int n : r.blocks) EXPECT_LE(n, 2048);
    // The sample count alone would also be right for silence; this shows that the chips really
    // ran.
    bool any = false;
    for (int16_t v : r.samples) any |= v != 0;
    EXPECT_TRUE(any);
}

// ---- output totals and WAV ---------------------------------------------------------------

std::filesystem::path temp_dir() {
    const char* e = std::getenv("CORVANE_TEST_TMP");
    std::filesystem::path p = e ? e : (std::string(CORVANE_BINARY_DIR) + "/test-tmp");
    p /= "chips_sound";
    std::filesystem::create_directories(p);
    return p;
}

std::vector<uint8_t> read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened before the shift: as an int, a value of 0x80 or more shifted by 24
    // would not fit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Checks every header field and that the file holds exactly the samples it announces.
void expect_valid_wav(const std::vector<uint8_t>& b, uint32_t frames) {
    // Guards the fixed offsets read below. A failed ASSERT leaves this helper but not the test
    // that called it.
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 + 2 * frames - 8.
    EXPECT_EQ(le32(b, 4), 2 * frames + 36);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);
    EXPECT_EQ(le16(b, 22), 1);
    EXPECT_EQ(le32(b, 24), 44100u);
    // Bytes per second: 44100 mono frames of 2 bytes each.
    EXPECT_EQ(le32(b, 28), 88200u);
    EXPECT_EQ(le16(b, 32), 2);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 2 * frames);
    EXPECT_EQ(b.size(), 44 + 2 * size_t{frames});
}

TEST(AudioOutput, TotalsCountPeakAndClipping) {
    audio_stats st{0, 0, 0};
    const int16_t a[] = {0, 5, -300, 32766, -32767};
    audio_stats_add(st, a, 5);
    EXPECT_EQ(st.frames, 5u);
    // -32767 sets the peak and counts as clipped, while 32766 does not: clipping starts at a
    // magnitude of 32767.
    EXPECT_EQ(st.peak, 32767);
    EXPECT_EQ(st.clipped, 1u);
    const int16_t b[] = {-32768, 32767, 100};
    audio_stats_add(st, b, 3);
    audio_stats_add(st, b, 0);
    audio_stats_add(st, nullptr, 3);
    EXPECT_EQ(st.frames, 8u);
    // The magnitude of -32768 does not fit in an int16_t, so the peak needs a wider type. The
    // empty and the null block leave all totals alone.
    EXPECT_EQ(st.peak, 32768);
    EXPECT_EQ(st.clipped, 3u);
}

TEST(AudioOutput, StreamGetsPiecesOfAtMost512OnlyWhileActive) {
    audio_output o;
    audio_output_init(o);
    recorder r;
    o.stream_push = &recorder::push;
    o.context = &r;
    std::vector<int16_t> block(1300);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i);
    audio_output_push(o, block.data(), 1300);
    EXPECT_TRUE(r.samples.empty());   // not active: counted only
    EXPECT_EQ(o.stats.frames, 1300u);
    o.active = true;
    audio_output_push(o, block.data(), 1300);
    EXPECT_EQ(r.blocks, (std::vector<int>{512, 512, 276}));
    EXPECT_EQ(r.samples, block);
    EXPECT_EQ(o.stats.frames, 2600u);
}

TEST(AudioWav, HeaderAtOpenCompletedAtClose) {
    const std::filesystem::path p = temp_dir() / "header.wav";
    audio_output o;
    audio_output_init(o);
    ASSERT_EQ(wav_capture_open(o.wav, p.c_str()), 0);
    // The file is still open here, so the opening call must have flushed a complete header
    // announcing zero frames.
    expect_valid_wav(read_file(p), 0);   // on disk at once
    // 700 passes of a 1/60 s slice, as the launcher's theme recording does.
    std::vector<int16_t> block(735);
    uint32_t total = 0;
    for (int pass = 0; pass < 700; ++pass) {
        // Sample k of the whole recording is k * 37 cut to 16 bits, whatever block it came in, so
        // a lost or repeated block shows up later in the file.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>((pass * 735 + i) * 37);
        audio_output_push(o, block.data(), static_cast<int>(block.size()));
        total += static_cast<uint32_t>(block.size());
    }
    EXPECT_EQ(wav_capture_close(o.wav), 0);
    EXPECT_EQ(wav_capture_close(o.wav), 0);   // nothing open: no-op
    const std::vector<uint8_t> b = read_file(p);
    expect_valid_wav(b, total);
    EXPECT_EQ(o.stats.frames, total);
    // For k = 12345 the product 456765 wraps to -1987. The last index proves that the tail was
    // written before closing.
    for (uint32_t k : {0u, 1u, 12345u, total - 1})
        EXPECT_EQ(static_cast<int16_t>(le16(b, 44 + 2 * k)), static_cast<int16_t>(k * 37)) << k;
}

TEST(AudioWav, OtherToolsReadIt) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
    const std::filesystem::path p = temp_dir() / "sox.wav";
    wav_capture w;
    wav_capture_init(w);
    ASSERT_EQ(wav_capture_open(w, p.c_str()), 0);
    std::vector<int16_t> tone(44100);
    // The sign flips every 50 samples, which makes a 441 Hz square wave.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i / 50) % 2 ? 8000 : -8000);
    ASSERT_EQ(wav_capture_append(w, tone.data(), 44100), wav_status::ok);
    ASSERT_EQ(wav_capture_close(w), 0);
    const std::filesystem::path info = temp_dir() / "sox.txt";
    const std::string cmd = "sox --i '" + p.string() + "' > '" + info.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(info);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Channels       : 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample Rate    : 44100"), std::string::npos) << text;
    EXPECT_NE(text.find("Precision      : 16-bit"), std::string::npos) << text;
    EXPECT_NE(text.find("44100 samples"), std::string::npos) << text;
    EXPECT_NE(text.find("Signed Integer PCM"), std::string::npos) << text;
}

TEST(AudioWav, AFileThatCannotBeCreatedRecordsNothing) {
    // The first two names fail to open. On Linux /dev/full opens but refuses writes, so the header
    // write has to be checked as part of opening.
    for (const char* bad : {"/nonexistent-dir/x/y.wav", "", "/dev/full"}) {
        audio_output o;
        audio_output_init(o);
        EXPECT_NE(wav_capture_open(o.wav, bad), 0) << bad;
        EXPECT_EQ(o.wav.file, nullptr) << bad;
        const int16_t s[4] = {1, 2, 3, 4};
        audio_output_push(o, s, 4);   // still counted, nothing written
        EXPECT_EQ(o.stats.frames, 4u);
        EXPECT_EQ(wav_capture_close(o.wav), 0);
    }
    wav_capture w;
    wav_capture_init(w);
    EXPECT_NE(wav_capture_open(w, nullptr), 0);
    // With nothing open, append returns ok before it looks at the samples, so a null pointer does
    // no harm.
    EXPECT_EQ(wav_capture_append(w, nullptr, 5), wav_status::ok);
}

TEST(AudioWav, RecordingStopsAtTheSizeLimitAndStaysValid) {
    const std::filesystem::path p = temp_dir() / "limit.wav";
    audio_output o;
    audio_output_init(o);
    std::vector<wav_status> notes;
    o.wav_note = [](void* ctx, wav_status s) { static_cast<std::vector<wav_status>*>(ctx)->push_back(s); };
    o.context = &notes;
    ASSERT_EQ(wav_capture_open(o.wav, p.c_str()), 0);
    o.wav.frame_limit = 1000;   // stands for wav_max_frames, which a test cannot afford to fill
    std::vector<int16_t> block(300, 5);
    // Three blocks make 900 frames, the fourth adds only its first 100, and the fifth is dropped
    // without a second note.
    for (int i = 0; i < 5; ++i) audio_output_push(o, block.data(), 300);
    EXPECT_EQ(notes, std::vector<wav_status>{wav_status::limit_reached});   // told once
    EXPECT_EQ(o.stats.frames, 1500u);   // the totals go on
    ASSERT_EQ(wav_capture_close(o.wav), 0);
    expect_valid_wav(read_file(p), 1000);
    // The largest count whose RIFF size fits in 32 bits: (4294967295 - 36) / 2, rounded down.
    EXPECT_EQ(wav_max_frames, 2147483629u);
    EXPECT_LE(2ull * wav_max_frames + 36, 0xFFFFFFFFull);
}

TEST(AudioWav, HeaderOfTheLargestFile) {
    uint8_t h[44];
    // Building the header in memory checks the largest sizes without writing a file of 4 GB.
    wav_header(h, wav_max_frames);
    const std::vector<uint8_t> b(h, h + 44);
    EXPECT_EQ(le32(b, 4), 0xFFFFFFFEu);
    EXPECT_EQ(le32(b, 40), 0xFFFFFFDAu);
}

} // namespace
