// The shell's audio output: totals, stream pieces and the WAV recording.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/audio_output.h"
#include "shell/wav_capture.h"
#include "support/test_util.h"

namespace {

// Copying into unsigned bytes matters for le16 and le32: a plain char of 0x80 or more may be
// negative and would spoil the bits joined above it.
std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
  const std::string s = read_file(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  // The lowest byte comes first, so 24 00 00 00 reads as 36. The top byte is widened to unsigned
  // before the shift, since 0x80 or more moved up by 24 does not fit a signed int. The caller
  // makes sure that at + 3 lies inside the vector.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Records what reaches the stream.
struct stream_recorder {
  // Static, because push is handed over as a function address without an object. What one test
  // records therefore stays until the lists are cleared.
  static inline std::vector<int16_t> samples;
  static inline std::vector<int> pieces;
  static void push(const int16_t* s, int n) {
    samples.insert(samples.end(), s, s + n);
    pieces.push_back(n);
  }
};

// Checks every header field and that the file holds exactly the samples it announces.
void expect_valid_wav(const std::vector<uint8_t>& b, uint32_t frames) {
  // Guards the header reads below, the last of which ends at byte 43. A failed ASSERT leaves this
  // helper only, and the calling test goes on.
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 of header, plus 2 bytes for each
  // mono 16-bit frame.
  EXPECT_EQ(le32(b, 4), 2 * frames + 36);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1);
  EXPECT_EQ(le16(b, 22), 1);
  EXPECT_EQ(le32(b, 24), 44100u);
  // Bytes per second: 44100 frames of 2 bytes.
  EXPECT_EQ(le32(b, 28), 88200u);
  EXPECT_EQ(le16(b, 32), 2);
  EXPECT_EQ(le16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), 2 * frames);
  // Widened to size_t because the sum can pass 32 bits: the largest data size, 4294967258, plus 44
  // is 4294967302.
  EXPECT_EQ(b.size(), 44 + 2 * size_t{frames});
}

TEST(AudioOutput, TotalsCountPeakAndClipping) {
  audio_totals st{0, 0, 0};
  const int16_t a[] = {0, 5, -300, 32766, -32767};
  audio_stats_add(st, a, 5);
  // Clipping starts at a magnitude of 32767: 32766 is not counted, -32767 is.
  EXPECT_EQ(st.frames, 5u);
  EXPECT_EQ(st.peak, 32767);
  EXPECT_EQ(st.clipped, 1u);
  const int16_t b[] = {-32768, 32767, 100};
  audio_stats_add(st, b, 3);
  audio_stats_add(st, b, 0);
  // A count of zero or a null pointer leaves the totals alone, so frames end at 5 + 3 = 8 and not
  // 11.
  audio_stats_add(st, nullptr, 3);
  EXPECT_EQ(st.frames, 8u);
  // The magnitude of -32768 does not fit an int16_t, so the peak has to be held in a wider type.
  EXPECT_EQ(st.peak, 32768);
  EXPECT_EQ(st.clipped, 3u);
}

TEST(AudioOutput, StreamGetsPiecesOfAtMost512OnlyWhileActive) {
  audio_output o;
  audio_output_init(o);
  stream_recorder::samples.clear();
  stream_recorder::pieces.clear();
  o.stream_push = &stream_recorder::push;
  std::vector<int16_t> block(1300);
  // Rising values make a lost, repeated or swapped piece show up in the comparison with the whole
  // block.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i);
  audio_output_push(o, block.data(), 1300);
  EXPECT_TRUE(stream_recorder::samples.empty());  // not active: counted only
  EXPECT_EQ(o.stats.frames, 1300u);
  o.active = true;
  audio_output_push(o, block.data(), 1300);
  // 1300 = 512 + 512 + 276: the last piece is short and is not padded.
  EXPECT_EQ(stream_recorder::pieces, (std::vector<int>{512, 512, 276}));
  EXPECT_EQ(stream_recorder::samples, block);
  EXPECT_EQ(o.stats.frames, 2600u);
}

TEST(AudioWav, HeaderAtOpenCompletedAtClose) {
  const std::filesystem::path p = fresh_dir(test_name()) / "header.wav";
  audio_output o;
  audio_output_init(o);
  ASSERT_EQ(wav_capture_open(o.wav, p.generic_string().c_str()), 0);
  // Read while the capture is still open: with no frames yet the file is already a valid, empty
  // WAV with a RIFF size of 36.
  expect_valid_wav(read_bytes(p), 0);  // on disk at once
  // 700 passes of a 1/60 s slice, as the launcher's theme recording does.
  std::vector<int16_t> block(735);
  uint32_t total = 0;
  for (int pass = 0; pass < 700; ++pass) {
    // Each sample is its index in the whole recording times 37, cut to 16 bits. The check at the
    // end can thus work out any sample from its position alone, across block borders: pass 1
    // starts at index 735 with 27195.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>((pass * 735 + i) * 37);
    audio_output_push(o, block.data(), static_cast<int>(block.size()));
    total += static_cast<uint32_t>(block.size());
  }
  EXPECT_EQ(wav_capture_close(o.wav), 0);
  EXPECT_EQ(wav_capture_close(o.wav), 0);  // nothing open: no-op
  const std::vector<uint8_t> b = read_bytes(p);
  expect_valid_wav(b, total);
  EXPECT_EQ(o.stats.frames, total);
  // The first two samples, one inside a later block and the very last of the 514500. Sample k
  // starts at byte 44 + 2 * k.
  for (uint32_t k : {0u, 1u, 12345u, total - 1})
    EXPECT_EQ(static_cast<int16_t>(le16(b, 44 + 2 * k)), static_cast<int16_t>(k * 37)) << k;
}

TEST(AudioWav, OtherToolsReadIt) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox not installed";
  const std::filesystem::path p = fresh_dir(test_name()) / "sox.wav";
  wav_capture w;
  wav_capture_init(w);
  ASSERT_EQ(wav_capture_open(w, p.generic_string().c_str()), 0);
  std::vector<int16_t> tone(44100);
  // A square wave that changes sign every 50 samples, one second long in all.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i / 50) % 2 ? 8000 : -8000);
  ASSERT_EQ(wav_capture_append(w, tone.data(), 44100), wav_status::ok);
  ASSERT_EQ(wav_capture_close(w), 0);
  const std::filesystem::path info = p.parent_path() / "sox.txt";
  // The quotes keep a path with blanks in one piece for the shell. Error output goes to the same
  // file, so it appears in the failure messages below.
  const std::string cmd = "sox --i '" + p.generic_string() + "' > '" + info.generic_string() + "' 2>&1";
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
  // A missing folder and an empty name fail when the file is opened. /dev/full can be opened but
  // refuses the data, so there it is the header write that fails.
  for (const char* bad : {"/nonexistent-dir/x/y.wav", "", "/dev/full"}) {
    audio_output o;
    audio_output_init(o);
    EXPECT_NE(wav_capture_open(o.wav, bad), 0) << bad;
    EXPECT_EQ(o.wav.file, nullptr) << bad;
    const int16_t s[4] = {1, 2, 3, 4};
    audio_output_push(o, s, 4);  // still counted, nothing written
    EXPECT_EQ(o.stats.frames, 4u);
    EXPECT_EQ(wav_capture_close(o.wav), 0);
  }
  wav_capture w;
  wav_capture_init(w);
  EXPECT_NE(wav_capture_open(w, nullptr), 0);
  // With no file open, append reports ok and does not touch the null samples.
  EXPECT_EQ(wav_capture_append(w, nullptr, 5), wav_status::ok);
}

TEST(AudioWav, RecordingStopsAtTheSizeLimitAndStaysValid) {
  const std::filesystem::path p = fresh_dir(test_name()) / "limit.wav";
  audio_output o;
  audio_output_init(o);
  std::vector<wav_status> notes;
  ASSERT_EQ(wav_capture_open(o.wav, p.generic_string().c_str()), 0);
  o.wav.frame_limit = 1000;  // stands for wav_max_frames, which a test cannot afford to fill
  std::vector<int16_t> block(300, 5);
  for (int i = 0; i < 5; ++i)
    if (const wav_status s = audio_output_push(o, block.data(), 300); s != wav_status::ok) notes.push_back(s);
  // Blocks one to three bring 900 frames and the fourth is cut to its first 100. That call reports
  // the limit, and the fifth is dropped with an ok.
  EXPECT_EQ(notes, std::vector<wav_status>{wav_status::limit_reached});  // told once
  EXPECT_EQ(o.stats.frames, 1500u);                                      // the totals go on
  ASSERT_EQ(wav_capture_close(o.wav), 0);
  expect_valid_wav(read_bytes(p), 1000);
  // The most frames whose RIFF size still fits 32 bits: (4294967295 - 36) / 2, rounded down.
  EXPECT_EQ(wav_max_frames, 2147483629u);
  EXPECT_LE(2ull * wav_max_frames + 36, 0xFFFFFFFFull);
}

TEST(AudioWav, HeaderOfTheLargestFile) {
  uint8_t h[44];
  wav_header(h, wav_max_frames);
  const std::vector<uint8_t> b(h, h + 44);
  // 2 * 2147483629 + 36 = 4294967294, one below the 32-bit maximum. The data size is 36 less.
  EXPECT_EQ(le32(b, 4), 0xFFFFFFFEu);
  EXPECT_EQ(le32(b, 40), 0xFFFFFFDAu);
}

}  // namespace
