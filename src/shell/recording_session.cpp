// Recordings and playbacks: the pass hooks, the file at the ends, the checks.
#include "shell/recording_session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/log.h"
#include "base/os_files.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "shell/settings.h"
#include "shell/state_file.h"

namespace {

// Runs a recording or a playback by giving the machine two hooks, one for the controls of a pass
// and one for its checksum, with the session as their context. A prepare call sets up the session
// first; the matching begin call checks the machine and installs the hooks last. While recording,
// the hooks append to the session's recording, which recording_end completes and writes through a
// temporary file. While playing, they read from it and note the first difference, which
// playback_over turns into the end of the run.
const char* game_name() { return g_options.sequel ? "drv" : "corvane"; }

// The pass number is ignored: a snapshot's place in the list stands for its pass, so this must run
// exactly once per pass and in order.
void recorded_controls(void* context, uint32_t, control_state& out) {
  recording_session& s = *static_cast<recording_session*>(context);
  plat_poll_input(out);
  s.rec.controls.push_back(out);
}

void recorded_checksum(void* context, uint32_t pass, uint32_t crc) {
  static_cast<recording_session*>(context)->rec.checksums.push_back({pass, crc});
}

// Past the recording's end the controls rest.
void played_controls(void* context, uint32_t pass, control_state& out) {
  const recording_session& s = *static_cast<recording_session*>(context);
  // Pass first_pass + 1 gives index 0. At or before first_pass the subtraction wraps, which is why
  // the next line tests pass before it trusts i.
  const uint64_t i = static_cast<uint64_t>(pass) - s.rec.first_pass - 1;
  if (pass > s.rec.first_pass && i < s.rec.controls.size()) out = s.rec.controls[i];
  else out = control_state{0x80, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

// Steps over recorded checksums of earlier passes, then compares only when one exists for exactly
// this pass. After the first difference nothing more is compared, so differs_at keeps the earliest
// one.
void played_checksum(void* context, uint32_t pass, uint32_t crc) {
  recording_session& s = *static_cast<recording_session*>(context);
  std::vector<recording::checksum>& list = s.rec.checksums;
  while (s.next_checksum < list.size() && list[s.next_checksum].pass < pass) ++s.next_checksum;
  if (s.next_checksum >= list.size() || list[s.next_checksum].pass != pass || s.differs_at != 0) return;
  if (list[s.next_checksum].value == crc) {
    ++s.checked;
    return;
  }
  s.differs_at = pass;
}

bool read_whole(const char* path, std::vector<uint8_t>& bytes, std::string& why) {
  errno = 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    why = std::strerror(errno ? errno : ENOENT);
    return false;
  }
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // The error flag has to be read before fclose, which ends the stream's life.
  const bool error = std::ferror(f) != 0;
  std::fclose(f);
  if (error) why = "read error";
  return !error;
}

// Writes beside the target under a .tmp name and replaces the target only once everything has
// succeeded, so a failed write leaves an earlier file as it was.
bool write_whole(const char* path, const std::vector<uint8_t>& bytes, std::string& why) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The result is not looked at: if the folder could not be made, opening the file below fails and
  // reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const std::string temp = std::string(path) + ".tmp";
  errno = 0;
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr;
  if (f) {
    // The data is flushed and synced before the rename, so the final name is not given to contents
    // still waiting to be written.
    ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 && sync_file(f);
    // fclose stands first in the expression so that it runs even after a failed write, and its own
    // failure counts too.
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) ok = replace_file(temp.c_str(), path);
  if (!ok) {
    // Taken before remove, which may set errno itself.
    const int error = creation_error(path, errno);
    if (f) std::remove(temp.c_str());
    why = error ? std::strerror(error) : "?";
  }
  return ok;
}

}  // namespace

// Must run before read_display_input_settings, which applies the forced switches and wide-screen
// set here. The mode stays off unless everything succeeds.
bool playback_prepare(recording_session& s, const char* path, std::string& why) {
  s = recording_session{};
  s.path = path;
  std::vector<uint8_t> bytes;
  if (!read_whole(path, bytes, why) || !decode_recording(bytes, s.rec, why)) return false;
  if (s.rec.game != game_name()) {
    why = "it was recorded with the game '" + s.rec.game + "', not '" + game_name() + "'";
    return false;
  }
  g_options.revision = s.rec.revision;
  g_options.playback_needs_states = !s.rec.state.empty();
  g_options.forced_widescreen = s.rec.widescreen ? 1 : 0;
  g_options.forced_dsw[0] = s.rec.dsw0;
  g_options.forced_dsw[1] = s.rec.dsw1;
  std::memcpy(s.nvram, s.rec.nvram, sizeof s.nvram);
  s.mode = recording_mode::playback;
  return true;
}

void recording_prepare(recording_session& s, const char* path) {
  s = recording_session{};
  s.path = path;
  std::memset(s.nvram, 0xFF, sizeof s.nvram);  // a blank chip, as the machine starts without a file
  plat_nvram_read(s.nvram, sizeof s.nvram);
}

bool recording_begin(recording_session& s, const machine_api& m, std::string& why) {
  recording& r = s.rec;
  r = recording{};
  r.game = game_name();
  // Any revision other than 1 is stored as 2.
  r.revision = g_options.revision == 1 ? 1 : 2;
  r.dsw0 = plat_dip_switch(0);
  r.dsw1 = plat_dip_switch(1);
  r.widescreen = plat_widescreen();
  std::memcpy(r.nvram, s.nvram, sizeof r.nvram);
  if (m.rom_identity) m.rom_identity(r.sizes, r.crcs);
  machine_stats now{};
  m.stats(now);
  r.first_pass = now.passes;
  if (now.passes != 0) {
    // Not from power-on: the recording starts from the machine's state of now.
    std::vector<uint8_t> state;
    if (!m.save_state) {
      why = "the machine '" + std::string(m.name()) + "' keeps no save states, so it records only from its start";
      return false;
    }
    m.save_state(state);
    r.state = encode_state_file(r.game.c_str(), {now.passes, 0}, state);
  }
  if (!m.set_input) {
    why = "the machine cannot be recorded";
    return false;
  }
  // The hooks hold the session's address, so it must not move or go away until they are taken out
  // again. They are installed after the last check, so a refusal leaves the machine's input alone.
  s.hooks = {recorded_controls, recorded_checksum, &s};
  s.mode = recording_mode::recording;
  m.set_input(&s.hooks);
  return true;
}

bool playback_begin(recording_session& s, const machine_api& m, std::string& why) {
  std::vector<uint32_t> sizes, crcs;
  if (m.rom_identity) m.rom_identity(sizes, crcs);
  // The ROM set is compared before the embedded state is loaded, so a mismatch leaves the machine
  // untouched.
  why = recording_mismatch(s.rec, game_name(), sizes, crcs);
  if (!why.empty()) return false;
  if (!s.rec.state.empty()) {
    std::vector<uint8_t> state;
    char error[machine_error_size] = {};
    if (!decode_state_file(s.rec.state, game_name(), state, why)) return false;
    if (!m.load_state) {
      why = "it starts from a save state, and the machine '" + std::string(m.name()) + "' keeps none";
      return false;
    }
    if (m.load_state(state.data(), state.size(), error, sizeof error) != 0) {
      why = std::string("its save state is refused: ") + error;
      return false;
    }
  }
  machine_stats now{};
  m.stats(now);
  // played_controls finds snapshots by pass number, so a machine at any other pass would get the
  // wrong controls from the start.
  if (now.passes != s.rec.first_pass || !m.set_input) {
    why = "the machine is not at the recording's first pass";
    return false;
  }
  s.hooks = {played_controls, played_checksum, &s};
  m.set_input(&s.hooks);
  return true;
}

bool recording_end(recording_session& s, const machine_api& m, std::string& why) {
  if (s.mode != recording_mode::recording) return true;
  m.set_input(nullptr);
  // Switched off before the write, so a second call returns true without writing again, even when
  // this one fails.
  s.mode = recording_mode::off;
  recording& r = s.rec;
  m.stats(r.final_stats);
  // One snapshot was kept per pass: starting after pass 100 with 250 snapshots gives a final pass
  // of 350.
  r.final_pass = r.first_pass + static_cast<uint32_t>(r.controls.size());
  r.ended = true;
  const std::vector<uint8_t> bytes = encode_recording(r);
  if (!write_whole(s.path.c_str(), bytes, why)) {
    why = "cannot write " + s.path + ": " + why;
    return false;
  }
  LOG_INFO_F("recording: passes %lu to %lu (%lu checksums, %lu bytes) -> %s", static_cast<unsigned long>(r.first_pass),
             static_cast<unsigned long>(r.final_pass), static_cast<unsigned long>(r.checksums.size()),
             static_cast<unsigned long>(bytes.size()), s.path.c_str());
  return true;
}

bool playback_over(const recording_session& s, const machine_stats& now) {
  if (s.mode != recording_mode::playback) return false;
  return s.differs_at != 0 || now.passes >= s.rec.final_pass;
}

// Takes the lowest free number, so gaps are filled: with 0001 and 0003 present the result is 0002.
// The folder must end in a separator, as the name is joined on directly. Nothing is created here,
// and a number whose check fails is passed over.
std::string next_recording_path(const char* folder, const char* game) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "inp/%s%04d.inp", game, n);
    const std::string path = std::string(folder) + name;
    if (!fs::exists(path, ec) && !ec) return path;
  }
  return "";
}
