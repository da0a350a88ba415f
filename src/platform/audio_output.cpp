// The shell's audio output: statistics, WAV recording and stream hand-off of the mixed output.
#include "shell/audio_output.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/log.h"
#include "base/os_files.h"
#include "shell/options.h"
#include "shell/platform.h"

// Each block of mixed samples is counted in the statistics, appended to the WAV recording and,
// while a stream is active, handed to the platform in pieces. Functions taking an audio_output do
// the work; the others apply it to the process-wide g_audio, which is initialized before first
// use. Statistics and recording do not depend on the stream, so they continue when plat_audio_open
// returns -1.
void audio_output_init(audio_output& o) {
  o.stats = {0, 0, 0};
  wav_capture_init(o.wav);
  o.active = false;
  o.stream_push = nullptr;
  std::fill(std::begin(o.chip_overruns), std::end(o.chip_overruns), 0);
  o.chip_count = 0;
}

void audio_stats_add(audio_totals& st, const int16_t* samples, int count) {
  if (samples == nullptr || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    // Widened before negation because -32768 becomes 32768, which int16_t cannot hold. The peak
    // can therefore reach 32768, and that sample counts as clipped just as 32767 does.
    const int32_t a = samples[i] < 0 ? -int32_t{samples[i]} : int32_t{samples[i]};
    st.peak = std::max(st.peak, a);
    if (a >= 32767) ++st.clipped;
  }
  st.frames += static_cast<uint64_t>(count);
}

void audio_output_note_overruns(audio_output& o, const uint64_t* per_chip, int count) {
  if (per_chip == nullptr || count < 0) return;
  // The new figures replace the old ones rather than adding to them, and chips beyond the array's
  // size are dropped.
  o.chip_count = std::min(count, audio_max_sound_chips);
  std::copy(per_chip, per_chip + o.chip_count, o.chip_overruns);
}

wav_status audio_output_push(audio_output& o, const int16_t* samples, int count) {
  if (samples == nullptr || count <= 0) return wav_status::ok;
  audio_stats_add(o.stats, samples, count);
  // The result is kept for the caller, but a failed append does not hold back the stream below.
  const wav_status ws = wav_capture_append(o.wav, samples, count);
  if (o.active && o.stream_push != nullptr) {
    // The last piece takes the remainder: with pieces of 100, 250 samples would go out as 100, 100
    // and 50.
    for (int done = 0; done < count; done += audio_stream_piece)
      o.stream_push(samples + done, std::min(audio_stream_piece, count - done));
  }
  return ws;
}

// ---- the program's output -------------------------------------------------------------------
namespace {

struct program_output {
  audio_output out;
  char wav_path[max_path + 1];
};

// The process's one audio output: every machine of the run hands its mixed blocks here.
program_output g_audio = [] {
  program_output p{};
  audio_output_init(p.out);
  return p;
}();

}  // namespace

int audio_output_wav_open(const char* path) {
  // An earlier recording is completed before wav_path is overwritten, so an error in completing it
  // still names the right file.
  audio_output_wav_complete();
  std::snprintf(g_audio.wav_path, sizeof g_audio.wav_path, "%s", path ? path : "");
  // Cleared so that a value left by an earlier call is not taken for the cause of this failure.
  errno = 0;
  if (wav_capture_open(g_audio.out.wav, path) != 0) {
    const int error = creation_error(path, errno);
    LOG_ERROR_CONSOLE_F("wav: cannot create %s: %s", g_audio.wav_path,
                        g_audio.wav_path[0] ? std::strerror(error) : "no file name given");
    return 1;
  }
  return 0;
}

void audio_output_wav_complete() {
  if (g_audio.out.wav.file == nullptr) return;
  errno = 0;
  if (wav_capture_close(g_audio.out.wav) != 0)
    LOG_ERROR_CONSOLE_F("wav: completing %s failed: %s", g_audio.wav_path, errno ? std::strerror(errno) : "?");
}

audio_totals audio_output_totals() { return g_audio.out.stats; }

void audio_output_log_totals() {
  const audio_output& o = g_audio.out;
  // The text stays "0" when no chip has reported; counts of 3 and 5 print as "3/5".
  char chips[96] = "0";
  int at = 0;
  for (int i = 0; i < o.chip_count; ++i)
    at += std::snprintf(chips + at, sizeof chips - static_cast<size_t>(at), "%s%" PRIu64, i ? "/" : "",
                        o.chip_overruns[i]);
  LOG_INFO_F("audio: %" PRIu64 " frames, peak %d, %" PRIu64 " clipped, POKEY ring overruns %s", o.stats.frames,
             static_cast<int>(o.stats.peak), o.stats.clipped, chips);
}

int plat_audio_open(int rate) {
  // Turbo or zero volume also gives -1, without an error in the log.
  if (g_options.turbo || plat_volume() <= 0) return -1;
  if (plat_stream_open(rate) != 0) {
    LOG_ERROR_F("audio: stream_open(%d Hz mono) failed; no sound", rate);
    return -1;
  }
  g_audio.out.stream_push = plat_stream_push;
  g_audio.out.active = true;
  return 0;
}

void plat_audio_push(const int16_t* samples, int n) {
  const wav_status ws = audio_output_push(g_audio.out, samples, n);
  if (ws == wav_status::limit_reached)
    LOG_WARN_F("wav: the file is full (%u frames); recording ended", static_cast<unsigned>(g_audio.out.wav.frames));
  else if (ws == wav_status::write_failed)
    LOG_ERROR_CONSOLE_F("wav: writing %s failed: %s; recording ended after %u frames", g_audio.wav_path,
                        g_audio.out.wav.error ? std::strerror(g_audio.out.wav.error) : "?",
                        static_cast<unsigned>(g_audio.out.wav.frames));
}

void plat_audio_overruns(const uint64_t* per_chip, int count) {
  audio_output_note_overruns(g_audio.out, per_chip, count);
}

void plat_audio_close() {
  if (!g_audio.out.active) return;
  plat_stream_close();
  // stream_push stays set after closing; this flag is what stops audio_output_push from using it.
  g_audio.out.active = false;
}
